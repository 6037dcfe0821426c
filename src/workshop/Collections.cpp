/*
 * Finds the mods of a Steam collection, including those of the collections nested in it, and
 * selects their rows in the mod list. SelectCollectionMods reads an id from the typed text with
 * CollectionIdOf and hands it to CollectionWalk. CollectionWalk asks Steam about one level of
 * collections at a time through a single FetchPool. OnAnswer adds each child item to the Walk and
 * queues each child collection for the next level; seenCollections_ ensures that no collection is
 * asked about twice. The result then replaces the list's selection, and a note reports the counts,
 * the ids not in the index, and the collections that were too deep or unanswered.
 */
#include "workshop/Collections.h"

#include <set>
#include <unordered_map>
#include <vector>

#include "index/Fields.h"
#include "text/Encoding.h"
#include "window/Progress.h"
#include "workshop/WebApi.h"

namespace quorvane::workshop {
namespace {

using text::Decimal;
using text::Gbk;
using text::Text;

// What a walk found: the items in the order first met, and what could not be walked.
struct Walk {
  std::vector<std::string> items;
  std::set<std::string> seenItems;
  std::vector<std::string> tooDeep;     // collections below the deepest level walked
  std::vector<std::string> unreadable;  // collections whose answer did not come
  bool typedIsCollection = false;
};

class CollectionWalk {
 public:
  CollectionWalk(index::Workspace& workspace, const FetchOptions& options, window::Progress& progress)
      : workspace_(workspace), pool_(workspace.events, options), progress_(progress) {}

  Walk Run(const std::string& typed) {
    typed_ = typed;
    std::vector<std::string> level{typed};
    seenCollections_.insert(typed);
    // The typed collection is depth 1. When depth reaches kDeepestCollectionLevel + 1, the
    // remaining level is recorded in tooDeep without being asked.
    for (int depth = 1; !level.empty(); ++depth) {
      if (depth > kDeepestCollectionLevel) {
        walk_.tooDeep.insert(walk_.tooDeep.end(), level.begin(), level.end());
        break;
      }
      level = AskLevel(level, depth);
      // On a stop or an early end, the next level just returned is dropped: its collections appear
      // in neither tooDeep nor unreadable.
      if (pool_.EndedEarly() || workspace_.events.StopRequested()) break;
    }
    return std::move(walk_);
  }

  Text RefusalNote() const { return pool_.RefusalNote(); }

 private:
  // Asks about the collections of one level, a hundred a request; answers the next level's.
  std::vector<std::string> AskLevel(const std::vector<std::string>& collections, int depth) {
    std::vector<std::string> next;
    size_t at = 0;
    // The bar counts requests: those made, and this level's.
    requests_ += static_cast<int>((collections.size() + kIdsPerRequest - 1) / kIdsPerRequest);
    progress_.SetTotal(requests_);
    // The pool calls this source whenever it can start a job, and each call takes the next slice
    // of collections. The done callback can safely capture next by reference because pool_.Run
    // returns only after every transfer has finished or been abandoned.
    pool_.Run([&]() -> std::optional<FetchPool::Job> {
      if (at >= collections.size() || workspace_.events.StopRequested()) return std::nullopt;
      const size_t count = std::min(kIdsPerRequest, collections.size() - at);
      std::vector<std::string> ids(collections.begin() + static_cast<long>(at),
                                   collections.begin() + static_cast<long>(at + count));
      at += count;
      progress_.Item(Gbk("正在查询合集，第") + Decimal(depth) + Gbk("层，共") +
                     Decimal(static_cast<long long>(count)) + Gbk("个"));
      std::string form = CollectionsForm(ids);
      return FetchPool::Job{CollectionsAddress(workspace_.steam.webApi),
                            [this, ids = std::move(ids), &next](HttpResult&& result) {
                              OnAnswer(result, ids, next);
                              progress_.Done();
                            },
                            -1, std::move(form)};
    });
    return next;
  }

  void OnAnswer(const HttpResult& result, const std::vector<std::string>& asked,
                std::vector<std::string>& next) {
    // An empty optional here means the whole request failed or could not be parsed. In that case
    // every asked id stays in waiting and is reported as unreadable.
    const auto answer = result.Storable() ? ParseCollections(result.body) : std::nullopt;
    std::set<std::string> waiting(asked.begin(), asked.end());
    for (const CollectionDetails& collection : answer.value_or(std::vector<CollectionDetails>{})) {
      // Each collection asked is read once, from its own answer.
      if (waiting.erase(collection.id) == 0 || !SaysAvailable(collection.result)) continue;
      // The typed id counts as a collection only if it was answered as available and has at least
      // one child.
      if (collection.id == typed_) walk_.typedIsCollection = !collection.children.empty();
      for (const CollectionChild& child : collection.children) {
        if (!child.collection) {
          // seenItems removes duplicates found across collections, while items keeps the order in
          // which they were first met.
          if (walk_.seenItems.insert(child.id).second) walk_.items.push_back(child.id);
        } else if (seenCollections_.insert(child.id).second) {
          // A collection that holds itself, or one met before, is not asked again.
          next.push_back(child.id);
        }
      }
    }
    // Unanswered ones, when the call failed: a collection Steam answered as gone is no collection.
    if (!answer) walk_.unreadable.insert(walk_.unreadable.end(), waiting.begin(), waiting.end());
  }

  index::Workspace& workspace_;
  FetchPool pool_;
  window::Progress& progress_;
  std::set<std::string> seenCollections_;
  std::string typed_;
  int requests_ = 0;
  Walk walk_;
};

}  // namespace

// Leading and trailing spaces and tabs are trimmed first. A bare id is returned whole; otherwise
// the result is the digits after the first "id=" that IsItemId accepts.
std::optional<std::string> CollectionIdOf(std::string_view typed) {
  while (!typed.empty() && (typed.front() == ' ' || typed.front() == '\t')) typed.remove_prefix(1);
  while (!typed.empty() && (typed.back() == ' ' || typed.back() == '\t')) typed.remove_suffix(1);
  if (IsItemId(typed)) return std::string(typed);
  for (size_t at = typed.find("id="); at != std::string_view::npos; at = typed.find("id=", at + 1)) {
    // "id=" that starts a query field, not the end of another name ("appid=").
    if (at > 0 && typed[at - 1] != '?' && typed[at - 1] != '&') continue;
    std::string_view digits = typed.substr(at + 3);
    // When only digits follow, find_first_not_of returns npos, and min keeps the whole rest of the
    // string.
    digits = digits.substr(0, std::min(digits.size(), digits.find_first_not_of("0123456789")));
    if (IsItemId(digits)) return std::string(digits);
  }
  return std::nullopt;
}

void SelectCollectionMods(index::Workspace& workspace, const FetchOptions& options) {
  window::LongOperation guard(workspace.feedback);
  if (!guard) return;
  const Text typed =
      workspace.dialogs.AskText(Gbk("选择合集中的MOD"), Gbk("合集的编号或创意工坊地址（含有id=编号）："));
  if (typed.empty()) return;
  const std::optional<std::string> id = CollectionIdOf(typed);
  if (!id) {
    workspace.dialogs.ShowMessage(
        Gbk("没有找到合集的编号：请输入合集的编号（数字），或含有id=编号的创意工坊地址。"));
    return;
  }

  window::Progress progress(workspace.events, workspace.feedback, workspace.controls, 1);
  FetchOptions oneAtATime = options;
  // Each request of the walk runs alone, one after the other.
  oneAtATime.parallel = 1;
  CollectionWalk walker(workspace, oneAtATime, progress);
  const Walk walk = walker.Run(*id);

  Text note;
  // The first level holds only the typed id, so a failed first request puts that id at the front
  // of unreadable.
  if (!walk.unreadable.empty() && walk.unreadable.front() == *id) {
    note = Gbk("\r\n没有得到Steam的回答，请稍后再试。");
  } else if (!walk.typedIsCollection) {
    note = Gbk("\r\n") + *id + Gbk("不是合集（Steam上没有这个编号的合集，或合集是空的），没有改变选择。");
  } else {
    // The list shows the records in index order: each id's row, found once for the whole list.
    window::ModList& list = workspace.list;
    std::unordered_map<std::string, int> rowOf;
    // Walking the rows upward means a duplicated id ends up mapped to its lowest row.
    for (int row = list.RowCount() - 1; row >= 0; --row)
      rowOf[list.CellText(row, index::ColumnOf(index::kItemId))] = row;
    std::vector<int> rows;
    std::vector<std::string> missing;
    for (const std::string& item : walk.items) {
      const auto found = rowOf.find(item);
      if (found == rowOf.end()) {
        missing.push_back(item);
      } else {
        rows.push_back(found->second);
      }
    }
    // Sorting puts the rows in list order, so EnsureVisible scrolls to the topmost selected row.
    std::sort(rows.begin(), rows.end());
    for (int row : list.SelectedRows()) list.DeselectRow(row);
    for (int row : rows) list.SelectRow(row);
    if (!rows.empty()) {
      list.EnsureVisible(rows.front());
      workspace.controls.GiveFocus(window::Control::ModListView);
    }
    note = Gbk("\r\n合集") + *id + Gbk("中共有MOD") + Decimal(static_cast<long long>(walk.items.size())) +
           Gbk("个（含其中合集里的MOD）");
    note += Gbk("\r\n在索引中并已选中：") + Decimal(static_cast<long long>(rows.size())) + Gbk("个");
    for (size_t i = 0; i < rows.size(); ++i)
      note += (i == 0 ? Gbk("，行号：") : Gbk("，")) + Decimal(rows[i] + 1);
    if (!missing.empty()) {
      note += Gbk("\r\n不在索引中（没有订阅）：") + Decimal(static_cast<long long>(missing.size())) +
              Gbk("个，编号：") + text::JoinWithComma(missing);
    }
    if (!walk.tooDeep.empty())
      note += Gbk("\r\n超过5层、没有查询的合集：") + text::JoinWithComma(walk.tooDeep);
    if (!walk.unreadable.empty())
      note += Gbk("\r\n没有得到回答的合集（其中的MOD不在上面）：") + text::JoinWithComma(walk.unreadable);
  }
  // The refusal note is empty unless the pool ended the run early.
  note += walker.RefusalNote();
  progress.Finish(Gbk("选择合集中的MOD完成"), Gbk("\r\n\r\n选择合集中的MOD完成") + note);
}

}  // namespace quorvane::workshop

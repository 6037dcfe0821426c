/*
 * Reads Steam's installed-items record for the Workshop folder, then asks the Web API about every
 * record whose id passes IsItemId. It reports three row lists: items the API says are gone, which
 * are also marked invalid; items with a newer version than the one on disk; and folders that are
 * present but absent from the record. The record is read once before any request, and
 * AskForDetails's callback fills the gone and updated lists from the answers. Afterwards the
 * reported rows become the list's only selection.
 */
#include "workshop/RemovedAndUpdated.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "files/WholeFile.h"
#include "text/Encoding.h"
#include "text/KeyValues.h"
#include "workshop/ItemDetails.h"
#include "workshop/PageDownload.h"

namespace quorvane::workshop {
namespace {

namespace fs = std::filesystem;
using text::Decimal;
using text::Gbk;
using text::Text;

// An .acf of thousands of items is a few hundred kilobytes; anything far larger is not Steam's.
constexpr std::uintmax_t kLargestAcf = 64ull << 20;

long long Seconds(const text::KeyValues::Node* node) {
  // A missing node, a block, a non-digit value or one longer than 18 digits reads as 0. Eighteen
  // digits stay below the long long maximum of about 9.22e18, so stoll cannot overflow.
  if (!node || node->block || !text::AllDigits(node->value) || node->value.size() > 18) return 0;
  return std::stoll(node->value);
}

// "：N个，行号：a，b，c" for the rows of one kind.
Text CountAndRows(const std::vector<long long>& rows) {
  Text line = Gbk("：") + Decimal(static_cast<long long>(rows.size())) + Gbk("个");
  // Rows {3, 7} give "：2个，行号：3，7", while no rows give just "：0个".
  for (size_t i = 0; i < rows.size(); ++i) line += (i == 0 ? Gbk("，行号：") : Gbk("，")) + Decimal(rows[i]);
  return line;
}

}  // namespace

std::optional<std::map<std::string, InstalledItem>> ParseInstalledItems(std::string_view acf) {
  const auto roots = text::KeyValues(acf).ReadAll();
  if (!roots) return std::nullopt;
  std::map<std::string, InstalledItem> items;
  for (const text::KeyValues::Node& root : *roots) {
    if (!root.block) continue;
    // Subscripting creates the entry, so an id listed twice keeps the later timeupdated, and
    // entries that are not blocks are skipped.
    if (const auto* installed = root.Child("WorkshopItemsInstalled")) {
      for (const auto& item : installed->children) {
        if (item.block) items[item.key].timeUpdated = Seconds(item.Child("timeupdated"));
      }
    }
    if (const auto* details = root.Child("WorkshopItemDetails")) {
      for (const auto& item : details->children) {
        // Details only fill entries already created from WorkshopItemsInstalled, so an id found
        // only among the details adds nothing.
        const auto found = items.find(item.key);
        if (item.block && found != items.end())
          found->second.latestTimeUpdated = Seconds(item.Child("latest_timeupdated"));
      }
    }
  }
  return items;
}

fs::path InstalledItemsFile(const Text& workshopFolder) {
  fs::path content = text::ToNativePath(workshopFolder);
  // A trailing separator leaves an empty filename, so it is dropped first. For example,
  // ".../workshop/content/255710/" becomes ".../workshop/content/255710", and two parents up is
  // ".../workshop".
  if (content.filename().empty()) content = content.parent_path();
  return content.parent_path().parent_path() / "appworkshop_255710.acf";
}

void CheckRemovedAndUpdated(index::Workspace& workspace, const FetchOptions& options) {
  index::TableRun run(workspace, {.writes = true});
  if (!run) return;
  const fs::path acfPath = InstalledItemsFile(run.workshopFolder());
  std::string acf;
  const bool readAcf = files::ReadWholeFile(acfPath, acf, kLargestAcf);
  // readAcf and haveAcf separate a missing file from one that was read but did not parse whole,
  // and the log explains each case differently.
  const auto parsed = readAcf ? ParseInstalledItems(acf) : std::nullopt;
  const bool haveAcf = parsed.has_value();
  const std::map<std::string, InstalledItem> installed =
      parsed.value_or(std::map<std::string, InstalledItem>{});

  std::vector<RecordToAsk> records;
  std::vector<long long> notSubscribed;
  const long long count = run.table().RecordCount();
  for (long long r = 1; r <= count; ++r) {
    std::optional<index::Record> fields = run.table().ReadRecord(r);
    if (!fields) continue;
    const Text id = index::TextOf(*fields, index::kItemId);
    std::error_code error;
    // The not-subscribed check needs the record file. The error_code overload of is_directory does
    // not throw, and a failed check counts as no folder.
    if (haveAcf && !installed.contains(id) && !id.empty() &&
        fs::is_directory(text::ToNativePath(text::JoinPath(run.workshopFolder(), id)), error)) {
      notSubscribed.push_back(r);
    }
    // Only these records are asked about, and the progress bar counts just them.
    if (IsItemId(id)) records.push_back({r, std::move(*fields)});
  }
  run.StartProgress(static_cast<int>(records.size()));

  FetchOptions oneAtATime = PacedForWorkshop(workspace, options);
  oneAtATime.parallel = 1;
  FetchPool pool(workspace.events, oneAtATime);
  std::vector<long long> gone;
  std::set<long long> updated;
  const DetailsAsked details = AskForDetails(
      run, pool, workspace.steam.webApi, records, [&](const RecordToAsk& asked, const ItemDetails& item) {
        if (SaysGone(item.result)) {
          gone.push_back(asked.record);
          if (!index::BoolOf(asked.fields, index::kInvalid))
            run.WriteFields(asked.record, {{index::kInvalid, true}});
          return;
        }
        const auto local = installed.find(index::TextOf(asked.fields, index::kItemId));
        // An item absent from the record is never counted as updated, because there is no local
        // time to compare against.
        if (local != installed.end() && item.timeUpdated > local->second.timeUpdated)
          updated.insert(asked.record);
      });
  // What Steam itself last knew of the newest version needs no answer from the API.
  for (const RecordToAsk& asked : records) {
    const auto local = installed.find(index::TextOf(asked.fields, index::kItemId));
    // updated is a set, so a row found both through the API and through the record is reported
    // once.
    if (local != installed.end() && local->second.latestTimeUpdated > local->second.timeUpdated)
      updated.insert(asked.record);
  }
  // Sorted so the log lists gone rows in ascending order, whatever order the answers arrived in.
  std::sort(gone.begin(), gone.end());
  const std::vector<long long> updatedRows(updated.begin(), updated.end());

  Text note = Gbk("\r\n创意工坊上已不可用（已删除、隐藏或被封禁，已标记为失效）") + CountAndRows(gone);
  // The updated and not-subscribed lists exist only when the record parsed, so otherwise the log
  // says why just availability was checked.
  if (haveAcf) {
    note += Gbk("\r\n创意工坊上有更新，本地不是最新版本") + CountAndRows(updatedRows);
    note +=
        Gbk("\r\n在文件夹中但不在订阅记录中（可能已退订，Steam可能会删除）") + CountAndRows(notSubscribed);
  } else if (readAcf) {
    note += Gbk("\r\nSteam的订阅记录文件") + text::FromNativePath(acfPath) +
            Gbk("无法完整读取（可能已损坏或正被Steam写入），只检查了创意工坊上是否可用。");
  } else {
    note += Gbk("\r\n没有找到Steam的订阅记录文件") + text::FromNativePath(acfPath) +
            Gbk("，只检查了创意工坊上是否可用。");
  }
  note += details.Note();
  note += pool.RefusalNote();

  if (!run.WriteFailed()) {
    // As a search leaves them: only the reported rows selected, ready to be check-marked and copied away.
    window::ModList& list = workspace.list;
    for (int row : list.SelectedRows()) list.DeselectRow(row);
    // Merging the three lists into a set selects a row only once, even if it appears in several
    // lists, and its first element is the lowest row, which is scrolled into view.
    std::set<long long> reported(gone.begin(), gone.end());
    reported.insert(updatedRows.begin(), updatedRows.end());
    reported.insert(notSubscribed.begin(), notSubscribed.end());
    for (long long r : reported) list.SelectRow(index::RowOf(r));
    if (!reported.empty()) {
      list.EnsureVisible(index::RowOf(*reported.begin()));
      workspace.controls.GiveFocus(window::Control::ModListView);
    }
  }
  run.Finish(Gbk("检查失效和更新完成"), note);
}

}  // namespace quorvane::workshop

#include "workshop/PageDownload.h"

#include "files/WholeFile.h"
#include "index/TableRun.h"

namespace quorvane::workshop {

namespace {

// An item id is a folder name, so it may hold spaces or any character; those go into the address
// percent-encoded, since curl refuses an address that holds them raw. Digits, the ids of real items, are
// unchanged.
std::string AddressPart(const text::Text& id) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string part;
  for (unsigned char c : id) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      part += static_cast<char>(c);
    } else {
      part += '%';
      part += kHex[c >> 4];
      part += kHex[c & 0x0F];
    }
  }
  return part;
}

// A record whose page is still to be fetched. A zero-byte page is what a failed fetch of an older run
// left: fetched again.
bool NeedsPage(index::TableRun& run, const index::Record& fields) {
  return !index::BoolOf(fields, index::kInvalid) &&
         files::FileSize(run.PageFile(index::TextOf(fields, index::kItemId))) <= 0;
}

}  // namespace

FetchOptions PacedForWorkshop(const index::Workspace& workspace, FetchOptions options) {
  options.pacing.origin = OriginOf(workspace.PagePrefix());
  options.pacing.intervalMs = workspace.steam.intervalMs;
  return options;
}

text::Text TimeLeftNote(long long items, long long intervalMs) {
  const long long seconds = items * intervalMs / 1000;
  if (seconds < 60) return text::Gbk("，预计还需约") + text::Decimal(seconds) + text::Gbk("秒");
  return text::Gbk("，预计还需约") + text::Decimal((seconds + 59) / 60) + text::Gbk("分钟");
}

void DownloadPages(index::Workspace& workspace, const FetchOptions& options) {
  using text::Gbk;
  using text::Text;

  index::TableRun run(
      workspace,
      {.question =
           "      "
           "现在将连接到Steam创意工坊页面下载相关文档，根据网速和下载量的不同会需要相当长一段时间，期间会"
           "有假死现象。如果继续，将下载相应MOD编号的*.info.txt文件到相应目录，是否继续？"});
  if (!run) return;
  const long long count = run.table().RecordCount();
  window::Progress& progress = run.StartProgress(static_cast<int>(count));
  long long stored = 0;
  long long failed = 0;
  const FetchOptions paced = PacedForWorkshop(workspace, options);
  // The records still without a page, taken in one pass before the first request, so that the progress line
  // can say how long the pacing will make the run; the others count as done at once.
  struct Item {
    Text serial;
    Text id;
  };
  std::vector<Item> toFetch;
  for (long long r = 1; r <= count; ++r) {
    const std::optional<index::Record> fields = run.table().ReadRecord(r);
    if (fields && NeedsPage(run, *fields)) {
      toFetch.push_back({index::TextOf(*fields, index::kSerial), index::TextOf(*fields, index::kItemId)});
    } else {
      progress.Done();
    }
  }

  size_t next = 0;
  FetchPool pool(workspace.events, paced);
  files::UnwrittenFiles unwritten;
  pool.Run([&]() -> std::optional<FetchPool::Job> {
    if (next < toFetch.size()) {
      const Item& item = toFetch[next++];
      const Text& id = item.id;
      const Text path = run.PageFile(id);
      // Read at each item: a prefix edited during the run applies from the next item on.
      const Text address = workspace.PagePrefix() + AddressPart(id);
      const long long left = static_cast<long long>(toFetch.size()) - static_cast<long long>(next) + 1;
      progress.Item(index::ItemLine("正在下载网页文档，序号：", item.serial, id) +
                    TimeLeftNote(left, paced.pacing.intervalMs));
      return FetchPool::Job{address, [&, path](HttpResult&& result) {
                              // Only a 200 answer with a body is the item's page: a refusal or an error page
                              // stored here would mark the mod invalid and never be fetched again.
                              if (result.Storable() && unwritten.Write(path, result.body)) {
                                ++stored;
                              } else {
                                ++failed;
                              }
                              progress.Done();
                            }};
    }
    return std::nullopt;
  });

  Text line = Gbk("下载网页文档完成，共下载文档") + text::Decimal(stored) + Gbk("个");
  if (failed > 0) line += Gbk("，失败") + text::Decimal(failed) + Gbk("个");
  run.Finish(line, pool.RefusalNote() + unwritten.Note());
}

}  // namespace quorvane::workshop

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

}  // namespace

bool IsLastingAnswer(const HttpResult& result) {
  if (!result.Complete()) return false;
  return !(result.status >= 500 || result.status == 408 || result.status == 429 || result.status < 100);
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

  long long r = 0;
  FetchPool pool(workspace.events, options);
  pool.Run([&]() -> std::optional<FetchPool::Job> {
    while (++r <= count) {
      const std::optional<index::Record> fields = run.table().ReadRecord(r);
      if (!fields || index::BoolOf(*fields, index::kInvalid)) {
        progress.Done();
        continue;
      }
      const Text id = index::TextOf(*fields, index::kItemId);
      const Text path = run.PageFile(id);
      // A zero-byte page is what a failed fetch of an older run left: fetched again.
      if (files::FileSize(path) > 0) {
        progress.Done();
        continue;
      }
      // Read at each item: a prefix edited during the run applies from the next item on.
      const Text address = workspace.PagePrefix() + AddressPart(id);
      progress.Item(index::ItemLine("正在下载网页文档，序号：", *fields));
      return FetchPool::Job{address, [&, path](HttpResult&& result) {
                              if (IsLastingAnswer(result) && files::WriteWholeFile(path, result.body)) {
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
  run.Finish(line, pool.RefusalNote());
}

}  // namespace quorvane::workshop

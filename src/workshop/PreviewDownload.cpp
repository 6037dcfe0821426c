#include "workshop/PreviewDownload.h"

#include "files/WholeFile.h"
#include "index/TableRun.h"
#include "workshop/PageDownload.h"

namespace quorvane::workshop {
namespace {

using text::Text;

// Today's image service, which the Web API's addresses name without a query.
constexpr std::string_view kTodaysImageHost = "images.steamusercontent.com";

bool OnTodaysImageHost(const Text& address) {
  const std::string origin = OriginOf(address);
  if (origin.empty()) return false;
  const size_t start = origin.find("://") + 3;
  return std::string_view(origin).substr(start, origin.find(':', start) - start) == kTodaysImageHost;
}

}  // namespace

PreviewForms PreviewAddressForms(const Text& address) {
  const size_t query = address.find('?');
  if (query == Text::npos && !OnTodaysImageHost(address))
    return {address + "637x358.resizedimage", address + "512x0.resizedimage", address};
  const Text path = address.substr(0, query);
  return {path + "?imw=637&imh=358&ima=fit&impolicy=Letterbox&imcolor=%23000000&letterbox=true",
          path + "?imw=512&ima=fit&impolicy=Letterbox&imcolor=%23000000&letterbox=false", path};
}

namespace {

// Only a whole 200 answer with a body is a picture worth keeping; anything else leaves the file empty, the
// state from which later runs try the other address forms.
std::string_view PictureOf(const HttpResult& result) {
  return result.Storable() ? std::string_view(result.body) : std::string_view();
}

// A server that refused (429, 503, 403) said nothing of the address: the next run asks for the first form
// again instead of moving on to the smaller one.
bool Refused(const HttpResult& result) {
  return AsksToBackOff(result) || (result.Complete() && result.status == 403);
}

}  // namespace

void DownloadPreviews(index::Workspace& workspace, const FetchOptions& options) {
  using text::Gbk;

  index::TableRun run(workspace,
                      {.question = "      "
                                   "现在将连接到Steam创意工坊页面下载预览图，根据网速和下载量的"
                                   "不同会需要相当长一段时间，期间会有假死现象"
                                   ".如果继续，将下载相应MOD编号的*.jpg文件到相应目录，是否继续？"});
  if (!run) return;
  const long long count = run.table().RecordCount();
  window::Progress& progress = run.StartProgress(static_cast<int>(count));
  long long firstDownloads = 0;

  FetchPool pool(workspace.events, PacedForWorkshop(workspace, options));
  files::UnwrittenFiles unwritten;
  // The retry of an empty file: the second form, then, while the file is still empty, the bare address. The
  // two are the item's two requests of this run, so neither is asked again after a refusal, and a refused
  // second form is not followed by the bare address.
  auto retry = [&](const PreviewForms& forms, const Text& path) {
    return FetchPool::Job{forms.second,
                          [&, bare = forms.bare, path](HttpResult&& second) {
                            const bool stored =
                                !PictureOf(second).empty() && unwritten.Write(path, second.body);
                            if (stored || Refused(second)) {
                              progress.Done();
                              return;
                            }
                            pool.Submit({bare,
                                         [&, path](HttpResult&& last) {
                                           if (!PictureOf(last).empty()) unwritten.Write(path, last.body);
                                           progress.Done();
                                         },
                                         0});
                          },
                          0};
  };

  long long r = 0;
  pool.Run([&]() -> std::optional<FetchPool::Job> {
    while (++r <= count) {
      const std::optional<index::Record> fields = run.table().ReadRecord(r);
      const Text address = fields ? index::TextOf(*fields, index::kPreviewUrl) : Text();
      if (address.empty()) {
        progress.Done();
        continue;
      }
      const Text path = run.PreviewFile(index::TextOf(*fields, index::kItemId));
      const long long size = files::FileSize(path);
      if (size < 0) {
        const bool invalid = index::BoolOf(*fields, index::kInvalid);
        progress.Item(index::ItemLine("正在下载预览图，序号：", *fields));
        ++firstDownloads;
        if (invalid) {
          progress.Done();
          continue;
        }
        return FetchPool::Job{PreviewAddressForms(address).first, [&, path](HttpResult&& result) {
                                if (!Refused(result)) unwritten.Write(path, PictureOf(result));
                                progress.Done();
                              }};
      }
      if (size == 0) return retry(PreviewAddressForms(address), path);
      progress.Done();
    }
    return std::nullopt;
  });

  const Text line = Gbk("下载预览图完成，共下载预览图") + text::Decimal(firstDownloads) + Gbk("个");
  run.Finish(line, pool.RefusalNote() + unwritten.Note());
}

}  // namespace quorvane::workshop

#include "workshop/StoredPage.h"

#include <filesystem>

#include "files/WholeFile.h"
#include "text/Encoding.h"

namespace quorvane::workshop {

bool ReadStoredPage(index::TableRun& run, const text::Text& id, std::string& page) {
  const text::Text path = run.PageFile(id);
  if (files::ReadWholeFile(path, page, kLargestPageBytes)) return !page.empty();
  std::error_code error;
  const auto native = text::ToNativePath(path);
  if (std::filesystem::is_regular_file(native, error) &&
      std::filesystem::file_size(native, error) > kLargestPageBytes && !error)
    run.Log(text::Gbk("\r\n\r\n网页文档过大（超过32MB），不是创意工坊页面，已跳过：") + path);
  return false;
}

}  // namespace quorvane::workshop

/*
 * Lists the sub-folders of a folder through std::filesystem and turns each native name into GBK
 * text. ForEachItemFolder hands each usable name to a visitor that can stop the walk.
 * ItemFolderNames collects those names in listing order, and the names passed over into an
 * optional vector.
 */
#include "index/ItemFolders.h"

#include <filesystem>
#include <system_error>

#include "text/Encoding.h"

namespace quorvane::index {

void ForEachItemFolder(const Text& folder, const std::function<bool(const Text& name)>& visit,
                       const std::function<void(const Text& shown)>& passOver) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::directory_iterator entry(text::ToNativePath(folder), error);
  // One error_code serves the opening and every increment, so a failure in either ends the loop
  // without throwing.
  for (const fs::directory_iterator end; !error && entry != end; entry.increment(error)) {
    // Follows links, so a link to a folder counts; a broken link reads as no folder.
    std::error_code statError;
    if (!entry->is_directory(statError)) continue;
    const std::filesystem::path native = entry->path().filename();
    const Text name = text::FromNativePath(native);
    // A name that converts back to different native bytes could not reach its own folder, so only
    // exact round trips are visited.
    if (text::ToNativePath(name) != native) {
      if (passOver) passOver(name);
      continue;
    }
    if (name.empty() || name == "." || name == "..") continue;
    if (!visit(name)) return;
  }
}

std::vector<Text> ItemFolderNames(const Text& folder, std::vector<Text>* passedOver) {
  std::vector<Text> names;
  ForEachItemFolder(
      folder,
      [&names](const Text& name) {
        names.push_back(name);
        return true;
      },
      [passedOver](const Text& shown) {
        if (passedOver) passedOver->push_back(shown);
      });
  return names;
}

}  // namespace quorvane::index

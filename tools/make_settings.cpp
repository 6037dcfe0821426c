// Writes a first settings file beside the program: this machine's Workshop folder of the game (or the one
// given, for a program folder made for another machine) and the page prefix. An existing file is kept as
// it is: the user may have edited it.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "ProgramFolder.h"
#include "index/SteamLibraries.h"
#include "text/Encoding.h"

int main(int argc, char** argv) {
  namespace index = quorvane::index;
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: make_settings <path of CSLinfo.txt> [<Workshop folder>]\n");
    return 2;
  }
  const std::filesystem::path path = std::filesystem::u8path(argv[1]);
  std::error_code error;
  if (std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found) return 0;
  const quorvane::text::Text folder =
      argc == 3 ? quorvane::text::Utf8ToGbk(argv[2]) : quorvane::text::FromNativePath([] {
        const auto found = index::FindWorkshopFolder(index::ThisSystemsSteamPlaces());
        return found ? found->folder : index::UsualWorkshopFolder();
      }());
  if (folder.empty()) {
    std::fprintf(stderr, "make_settings: the Workshop folder is empty or not UTF-8\n");
    return 2;
  }
  std::string reason;
  if (!index::WriteNewFile(path, index::SettingsText(folder), &reason)) {
    std::fprintf(stderr, "make_settings: %s\n", reason.c_str());
    return 1;
  }
  return 0;
}

#include "ProgramFolder.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "files/WholeFile.h"
#include "index/Workspace.h"
#include "text/Encoding.h"

namespace quorvane::index {
namespace fs = std::filesystem;

Text SettingsText(const Text& workshopFolder) {
  return workshopFolder + "\r\n" + std::string(kTodaysPagePrefix) +
         "\r\nwebapi=" + std::string(kDefaultWebApi) +
         "\r\ninterval_ms=" + std::to_string(kDefaultIntervalMs) + "\r\n";
}

bool WriteNewFile(const fs::path& path, std::string_view bytes, std::string* error) {
  auto fail = [&](const std::string& reason) {
    if (error) *error = reason + ": " + text::GbkToUtf8(text::FromNativePath(path));
    return false;
  };
  std::error_code status;
  if (fs::symlink_status(path, status).type() != fs::file_type::not_found) return fail("already exists");
    // Exclusive creation: a file that appears in the meantime is not written over either.
#ifdef _WIN32
  std::FILE* file = _wfopen(path.c_str(), L"wbx");
#else
  std::FILE* file = std::fopen(path.c_str(), "wbx");
#endif
  if (!file) return fail("cannot create");
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    fs::remove(path, status);  // no half-written file is left to be mistaken for a whole one
    return fail("cannot write");
  }
  return true;
}

}  // namespace quorvane::index

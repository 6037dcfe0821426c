#include "ProgramFolder.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "files/WholeFile.h"
#include "index/Workspace.h"
#include "text/Encoding.h"
#include "text/KeyValues.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace quorvane::index {
namespace {

namespace fs = std::filesystem;

// A libraryfolders.vdf is a few kilobytes; anything far larger is not one.
constexpr std::uintmax_t kLargestVdf = 4 << 20;
using text::AllDigits;
using text::KeyValues;
using text::SameAscii;

std::string ReadSmallFile(const fs::path& path) {
  std::string bytes;
  files::ReadWholeFile(path, bytes, kLargestVdf);
  return bytes;
}

fs::path Utf8Path(std::string_view utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

fs::path WorkshopFolderOf(const fs::path& library) {
  return library / "steamapps" / "workshop" / "content" / std::string(kGameAppId);
}

#ifndef _WIN32
fs::path Home() {
  const char* home = std::getenv("HOME");
  return home && *home ? Utf8Path(home) : fs::path();
}
#endif

#ifdef _WIN32
// The Steam client records where it is installed; the usual place when it has not.
fs::path SteamInstallFolder() {
  wchar_t buffer[MAX_PATH * 2];
  DWORD size = sizeof(buffer);
  if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Valve\\Steam", L"SteamPath", RRF_RT_REG_SZ, nullptr, buffer,
                   &size) == ERROR_SUCCESS) {
    return fs::path(buffer).make_preferred();
  }
  const wchar_t* programs = _wgetenv(L"ProgramFiles(x86)");
  return fs::path(programs && *programs ? programs : L"C:\\Program Files (x86)") / "Steam";
}
#endif

}  // namespace

std::vector<SteamLibrary> ParseLibraryFolders(std::string_view vdf) {
  std::vector<SteamLibrary> libraries;
  // A file that does not read whole is as good as none: what was read before a fault may be any part of it.
  const auto roots = KeyValues(vdf).ReadAll();
  if (!roots) return libraries;
  for (const KeyValues::Node& root : *roots) {
    if (!root.block || !SameAscii(root.key, "libraryfolders")) continue;
    for (const KeyValues::Node& entry : root.children) {
      if (!AllDigits(entry.key)) continue;  // the older layout mixes in other settings
      SteamLibrary library;
      if (!entry.block) {
        library.path = entry.value;
      } else {
        for (const KeyValues::Node& field : entry.children) {
          if (!field.block && SameAscii(field.key, "path")) library.path = field.value;
          if (field.block && SameAscii(field.key, "apps")) {
            for (const KeyValues::Node& app : field.children) library.apps.push_back(app.key);
          }
        }
      }
      if (!library.path.empty()) libraries.push_back(std::move(library));
    }
  }
  return libraries;
}

std::vector<fs::path> SteamAppsFolders() {
#ifdef _WIN32
  return {SteamInstallFolder() / "steamapps"};
#else
  const fs::path home = Home();
  if (home.empty()) return {};
#ifdef __APPLE__
  return {home / "Library" / "Application Support" / "Steam" / "steamapps"};
#else
  return {home / ".steam" / "steam" / "steamapps", home / ".local" / "share" / "Steam" / "steamapps"};
#endif
#endif
}

std::optional<fs::path> FindWorkshopFolder(const std::vector<fs::path>& steamAppsFolders) {
  std::vector<fs::path> candidates;
  for (const fs::path& steamApps : steamAppsFolders) {
    for (const SteamLibrary& library : ParseLibraryFolders(ReadSmallFile(steamApps / "libraryfolders.vdf"))) {
      const fs::path folder = WorkshopFolderOf(Utf8Path(library.path));
      for (const std::string& app : library.apps) {
        if (app == kGameAppId) return folder;
      }
      candidates.push_back(folder);
    }
    // A steamapps folder is a library of its own even where no file lists it.
    candidates.push_back(WorkshopFolderOf(steamApps.parent_path()));
  }
  for (const fs::path& folder : candidates) {
    std::error_code error;
    if (fs::is_directory(folder, error)) return folder;
  }
  return std::nullopt;
}

fs::path UsualWorkshopFolder() {
#ifdef _WIN32
  return WorkshopFolderOf(SteamInstallFolder());
#elif defined(__APPLE__)
  return WorkshopFolderOf(Home() / "Library" / "Application Support" / "Steam");
#else
  return WorkshopFolderOf(Home() / ".local" / "share" / "Steam");
#endif
}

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

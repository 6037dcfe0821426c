/*
 * Finds the game's Workshop content folder from Steam's installation without asking the player.
 * Candidate Steam folders come from the registry, read through the Registry interface so that
 * another implementation can be given, or from $HOME. The places are tried in order until one has
 * a readable libraryfolders.vdf. That file's libraries are parsed, Steam's own folder is added
 * when the file does not list it, and the libraries are ranked. The first place with a vdf decides
 * the answer, even when none of its libraries qualifies.
 */
#include "index/SteamLibraries.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include <cstdlib>
#include <system_error>

#include "files/Folders.h"
#include "files/WholeFile.h"
#include "text/Encoding.h"
#include "text/KeyValues.h"

namespace quorvane::index {
namespace {

namespace fs = std::filesystem;
using text::AllDigits;
using text::Gbk;
using text::KeyValues;
using text::SameAscii;

// A libraryfolders.vdf is a few kilobytes; anything far larger is not one.
constexpr std::uintmax_t kLargestVdf = 4 << 20;

// Going through u8string makes fs::path take the bytes as UTF-8, whatever the system's narrow
// encoding is.
fs::path Utf8Path(std::string_view utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

fs::path WorkshopFolderOf(const fs::path& library) {
  return library / "steamapps" / "workshop" / "content" / std::string(kGameAppId);
}

bool IsFolder(const fs::path& path) {
  // Only an existing folder counts; a file or a missing path gives false.
  return files::StateOf(text::WithinPathLimit(path)).kind == files::PathKind::kFolder;
}

// Counts subfolders only, one per Workshop item; files are ignored, and a listing that yields no
// entries counts 0.
long long ItemFolders(const fs::path& workshop) {
  std::vector<files::FolderEntry> entries;
  files::ListFolder(text::WithinPathLimit(workshop), entries);
  long long folders = 0;
  for (const files::FolderEntry& entry : entries) folders += entry.folder ? 1 : 0;
  return folders;
}

#ifdef _WIN32
class WindowsRegistry : public Registry {
 public:
  std::optional<std::wstring> ReadString(Hive hive, const std::wstring& key,
                                         const std::wstring& name) const override {
    const HKEY root = hive == Hive::kCurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    DWORD bytes = 0;
    // This first call passes no buffer, so it only reports the size in bytes, terminator included;
    // RRF_RT_REG_SZ makes a value of any other type fail, which answers nothing.
    if (::RegGetValueW(root, key.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &bytes) !=
        ERROR_SUCCESS)
      return std::nullopt;
    // One wchar_t of slack beyond the reported size: 20 bytes give a buffer of 11 wide characters,
    // all zero.
    std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
    // The second call is told the whole buffer's size; a value that grew past it since the first
    // call makes that call fail, and nothing is answered.
    bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (::RegGetValueW(root, key.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, value.data(), &bytes) !=
        ERROR_SUCCESS)
      return std::nullopt;
    // Cuts at the first null, which drops the terminator and the zero-filled slack.
    value.resize(value.find(L'\0'));
    return value;
  }
};
#endif

// What Steam writes as "c:/program files (x86)/steam": the system's separators, the drive in capitals.
fs::path Normalised(std::wstring path) {
  // Example: "c:/program files (x86)/steam/" becomes "C:\program files (x86)\steam"; trailing
  // separators go, but never below three characters, so "C:\" keeps its root.
  for (wchar_t& c : path) c = c == L'/' ? L'\\' : c;
  if (path.size() >= 2 && path[1] == L':' && path[0] >= L'a' && path[0] <= L'z')
    path[0] = path[0] - L'a' + L'A';
  while (path.size() > 3 && path.back() == L'\\') path.pop_back();
#ifdef _WIN32
  return fs::path(path);
#else
  // Off Windows the wide text reaches fs::path through UTF-8.
  return Utf8Path(text::WideToUtf8(path));
#endif
}

// The libraries of Steam's folder: its libraryfolders.vdf (config/ first), the folder itself among them.
std::optional<std::vector<SteamLibrary>> LibrariesOf(const fs::path& steam) {
  // config/ is tried first; a missing or unreadable file, or one larger than kLargestVdf, moves on
  // to the next.
  for (const fs::path& vdf :
       {steam / "config" / "libraryfolders.vdf", steam / "steamapps" / "libraryfolders.vdf"}) {
    std::string bytes;
    if (!files::ReadWholeFile(text::WithinPathLimit(vdf), bytes, kLargestVdf)) continue;
    std::vector<SteamLibrary> libraries = ParseLibraryFolders(bytes);
    bool listsItself = false;
    std::error_code error;
    for (const SteamLibrary& library : libraries) {
      // equivalent with an error_code gives false instead of throwing when either path is missing,
      // so a library on an absent drive simply does not match.
      listsItself = listsItself || fs::equivalent(Utf8Path(library.path), steam, error);
    }
    // Steam's own folder is put first, mounted and with no apps, so it ranks below any library
    // that lists the game.
    if (!listsItself) libraries.insert(libraries.begin(), SteamLibrary{text::NativeToUtf8(steam), {}, true});
    return libraries;
  }
  // With neither file readable the caller moves on to its next place.
  return std::nullopt;
}

}  // namespace

std::vector<SteamLibrary> ParseLibraryFolders(std::string_view vdf) {
  std::vector<SteamLibrary> libraries;
  // A file that does not read whole is as good as none: what was read before a fault may be any part of it.
  const auto roots = KeyValues(vdf).ReadAll();
  if (!roots) return libraries;
  for (const KeyValues::Node& root : *roots) {
    // Only top-level blocks whose key SameAscii matches with libraryfolders are read; other roots
    // and bare values are skipped.
    if (!root.block || !SameAscii(root.key, "libraryfolders")) continue;
    for (const KeyValues::Node& entry : root.children) {
      if (!AllDigits(entry.key)) continue;  // the older layout mixes in other settings
      SteamLibrary library;
      if (!entry.block) {
        // The older layout's bare entry such as "1" "D:\\Games" is the path itself.
        library.path = entry.value;
      } else {
        for (const KeyValues::Node& field : entry.children) {
          if (!field.block && SameAscii(field.key, "path")) library.path = field.value;
          // Any value but "0" counts as mounted; a library with no mounted field stays mounted.
          if (!field.block && SameAscii(field.key, "mounted")) library.mounted = field.value != "0";
          if (field.block && SameAscii(field.key, "apps")) {
            // Only the app keys are kept; their values are ignored.
            for (const KeyValues::Node& app : field.children) library.apps.push_back(app.key);
          }
        }
      }
      // An entry with no path, or with an empty one, is dropped.
      if (!library.path.empty()) libraries.push_back(std::move(library));
    }
  }
  return libraries;
}

#ifdef _WIN32
std::unique_ptr<Registry> SystemRegistry() {
  return std::make_unique<WindowsRegistry>();
}
#endif

std::vector<SteamPlace> WindowsSteamPlaces(const Registry& registry,
                                           const std::optional<fs::path>& programFilesX86,
                                           const std::wstring& valveKey) {
  std::vector<SteamPlace> places;
  const std::wstring steamKey = valveKey + L"\\Steam";
  if (const auto path = registry.ReadString(Registry::Hive::kCurrentUser, steamKey, L"SteamPath")) {
    places.push_back({Normalised(*path), Gbk("注册表HKEY_CURRENT_USER\\") +
                                             text::Utf8ToGbkLenient(text::WideToUtf8(steamKey)) +
                                             Gbk("的SteamPath")});
  }
  // Valve's key under the machine's hive: "SOFTWARE\Valve" where valveKey is the usual one.
  const std::wstring machineValve = valveKey == L"Software\\Valve" ? L"SOFTWARE\\Valve" : valveKey;
  // substr(9) removes "SOFTWARE\" (nine characters), so "SOFTWARE\Valve" becomes
  // "SOFTWARE\WOW6432Node\Valve"; a key outside SOFTWARE only gets "WOW6432Node\" in front.
  const std::wstring wow = machineValve.starts_with(L"SOFTWARE\\")
                               ? L"SOFTWARE\\WOW6432Node\\" + machineValve.substr(9)
                               : L"WOW6432Node\\" + machineValve;
  // The WOW6432Node key is read before the native one, so its InstallPath comes first in the list.
  for (const std::wstring& key : {wow + L"\\Steam", machineValve + L"\\Steam"}) {
    if (const auto path = registry.ReadString(Registry::Hive::kLocalMachine, key, L"InstallPath")) {
      places.push_back({Normalised(*path), Gbk("注册表HKEY_LOCAL_MACHINE\\") +
                                               text::Utf8ToGbkLenient(text::WideToUtf8(key)) +
                                               Gbk("的InstallPath")});
    }
  }
  // An absent or empty programFilesX86 adds no fallback place.
  if (programFilesX86 && !programFilesX86->empty()) {
    places.push_back({*programFilesX86 / "Steam", Gbk("%ProgramFiles(x86)%\\Steam")});
  }
  return places;
}

std::vector<SteamPlace> LinuxSteamPlaces(const fs::path& home) {
  // Without a home folder there is no place to try.
  if (home.empty()) return {};
  return {{home / ".steam" / "steam", "~/.steam/steam"},
          {home / ".local" / "share" / "Steam", "~/.local/share/Steam"},
          {home / ".var" / "app" / "com.valvesoftware.Steam" / ".local" / "share" / "Steam",
           Gbk("Flatpak版Steam（~/.var/app/com.valvesoftware.Steam/.local/share/Steam）")}};
}

std::vector<SteamPlace> ThisSystemsSteamPlaces() {
#ifdef _WIN32
  const wchar_t* programs = _wgetenv(L"ProgramFiles(x86)");
  // An unset or empty variable falls back to the usual Program Files (x86) path.
  return WindowsSteamPlaces(*SystemRegistry(),
                            fs::path(programs && *programs ? programs : L"C:\\Program Files (x86)"));
#else
  const char* home = std::getenv("HOME");
  return LinuxSteamPlaces(home && *home ? Utf8Path(home) : fs::path());
#endif
}

std::optional<FoundWorkshop> FindWorkshopFolder(const std::vector<SteamPlace>& places) {
  for (const SteamPlace& place : places) {
    // A stale registry value, or a place Steam never was, has no libraryfolders.vdf.
    const std::optional<std::vector<SteamLibrary>> libraries = LibrariesOf(place.folder);
    if (!libraries) continue;
    struct Candidate {
      fs::path folder;
      bool listsGame;
      long long items;
    };
    std::vector<Candidate> candidates;
    for (const SteamLibrary& library : *libraries) {
      const fs::path folder = WorkshopFolderOf(Utf8Path(library.path));
      // Unmounted libraries, and libraries without the game's Workshop folder, are not candidates.
      if (!library.mounted || !IsFolder(folder)) continue;
      bool listsGame = false;
      for (const std::string& app : library.apps) listsGame = listsGame || app == kGameAppId;
      candidates.push_back({folder, listsGame, ItemFolders(folder)});
    }
    // This place had a vdf, so later places are not tried even though no library qualified.
    if (candidates.empty()) return std::nullopt;
    const Candidate* best = &candidates.front();
    for (const Candidate& candidate : candidates) {
      // Pairs compare listsGame first, then the item count: (true, 3) beats (false, 50). The
      // strict comparison keeps the earliest candidate on a tie.
      if (std::make_pair(candidate.listsGame, candidate.items) > std::make_pair(best->listsGame, best->items))
        best = &candidate;
    }
    // The other candidates keep their file order, without the chosen one.
    FoundWorkshop found{best->folder, place.from, {}};
    for (const Candidate& candidate : candidates) {
      if (&candidate != best) found.others.push_back(candidate.folder);
    }
    return found;
  }
  return std::nullopt;
}

fs::path UsualWorkshopFolder() {
  const std::vector<SteamPlace> places = ThisSystemsSteamPlaces();
#ifdef _WIN32
  // On Windows this is the first place, the registry's SteamPath when it is set; with no places it
  // is the default Program Files path.
  return WorkshopFolderOf(places.empty() ? fs::path(L"C:\\Program Files (x86)\\Steam")
                                         : places.front().folder);
#else
  // LinuxSteamPlaces gives three places or none, so index 1 is ~/.local/share/Steam; without HOME
  // the path is empty.
  return places.size() > 1 ? WorkshopFolderOf(places[1].folder) : fs::path();
#endif
}

}  // namespace quorvane::index

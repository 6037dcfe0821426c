// Where Steam keeps the game's Workshop items on this machine, found without asking the player: Steam's
// folder (from the registry on Windows, the usual places elsewhere), its libraryfolders.vdf, and the
// libraries that file lists. Used by start-up when the settings name no existing folder, and by the build's
// tool that writes a first settings file.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/Text.h"

namespace quorvane::index {

inline constexpr std::string_view kGameAppId = "255710";

// One library of a Steam installation, as libraryfolders.vdf describes it.
struct SteamLibrary {
  std::string path;               // as written in the file, escapes undone
  std::vector<std::string> apps;  // the app ids its "apps" block lists
  bool mounted = true;            // false where the file says "mounted" "0" (a drive not attached)
  bool operator==(const SteamLibrary&) const = default;
};

// The libraries of a libraryfolders.vdf text, in file order. Both layouts are read: the current one (each
// library a block with "path", "apps" and sometimes "mounted") and the older one (each library a bare
// "n" "path" entry). Text that does not read whole gives none: any part of it may be missing.
std::vector<SteamLibrary> ParseLibraryFolders(std::string_view vdf);

// A folder Steam may be installed in, and how it was learnt (for the log), GBK.
struct SteamPlace {
  std::filesystem::path folder;
  text::Text from;
};

// The registry's string values, read through this so that the tests give their own.
class Registry {
 public:
  enum class Hive { kCurrentUser, kLocalMachine };
  virtual ~Registry() = default;
  // Nothing when the key or the value is absent or not a string.
  virtual std::optional<std::wstring> ReadString(Hive hive, const std::wstring& key,
                                                 const std::wstring& name) const = 0;
};

#ifdef _WIN32
// This machine's registry.
std::unique_ptr<Registry> SystemRegistry();
#endif

// Steam's folder on Windows, most likely first: HKCU\Software\Valve\Steam SteamPath (Steam writes it in
// lower case with forward slashes: normalised), then InstallPath under HKLM\SOFTWARE\WOW6432Node\Valve\Steam
// and HKLM\SOFTWARE\Valve\Steam, then <programFilesX86>\Steam. valveKey is "Software\Valve" but in tests.
std::vector<SteamPlace> WindowsSteamPlaces(const Registry& registry,
                                           const std::optional<std::filesystem::path>& programFilesX86,
                                           const std::wstring& valveKey = L"Software\\Valve");

// Steam's folder on Linux: ~/.steam/steam, ~/.local/share/Steam, then Flatpak's.
std::vector<SteamPlace> LinuxSteamPlaces(const std::filesystem::path& home);

// This system's places: from its registry and %ProgramFiles(x86)% on Windows, from $HOME elsewhere.
std::vector<SteamPlace> ThisSystemsSteamPlaces();

struct FoundWorkshop {
  std::filesystem::path folder;               // <library>/steamapps/workshop/content/255710
  text::Text from;                            // how Steam's folder was found
  std::vector<std::filesystem::path> others;  // the other libraries' Workshop folders of the game
};

// The game's Workshop folder: Steam is the first place with a libraryfolders.vdf (under config/, else
// steamapps/); of its libraries (itself among them) that are mounted and exist, those whose Workshop
// folder of the game exists qualify, those listing the game first; of these, the one holding the most item
// folders. Nothing when no place or no library qualifies.
std::optional<FoundWorkshop> FindWorkshopFolder(const std::vector<SteamPlace>& places);

// Where the folder usually is, for a settings file when none was found.
std::filesystem::path UsualWorkshopFolder();

}  // namespace quorvane::index

// What an operation works on: the table, the list, the window, and the program's folder.
#pragma once

#include <string>
#include <utility>

#include "index/ModIndex.h"
#include "text/Encoding.h"
#include "window/ModList.h"
#include "window/Window.h"

namespace quorvane::index {

// The page-address prefix pages are fetched from when the prefix box is empty.
inline constexpr std::string_view kDefaultPagePrefix =
    "http://steamcommunity.com//sharedfiles/filedetails/?id=";
// The address the Workshop serves its item pages from today (over TLS, one slash): what a new settings file
// gives on line 2.
inline constexpr std::string_view kTodaysPagePrefix =
    "https://steamcommunity.com/sharedfiles/filedetails/?id=";
// What the Workshop folder box holds until the settings file is read.
inline constexpr std::string_view kDefaultWorkshopFolder = "F:\\Steam\\SteamApps\\workshop\\content\\255710";

// How the program asks Steam: the Web API's base address and the pause between two requests to the
// Workshop's host. Settings file lines after the second may change both.
inline constexpr std::string_view kDefaultWebApi = "https://api.steampowered.com";
inline constexpr long long kDefaultIntervalMs = 2'000;
struct SteamAccess {
  std::string webApi{kDefaultWebApi};
  long long intervalMs = kDefaultIntervalMs;
  // The player's own Web API key, a secret: empty when none is given or it may not be sent to webApi. It is
  // sent to webApi alone and never shown or written.
  std::string webApiKey;
};

// The window is taken by role: an operation reaches the controls, the dialogs, the feedback and the event
// loop through the member that names what it uses.
struct Workspace {
  Workspace(ModIndex& t, window::ModList& l, window::Window& w, Text dir)
      : table(t), list(l), events(w), feedback(w), controls(w), dialogs(w), programDir(std::move(dir)) {}

  ModIndex& table;
  window::ModList& list;
  window::EventLoop& events;
  window::Feedback& feedback;
  window::Controls& controls;
  window::Dialogs& dialogs;
  Text programDir;  // GBK, no trailing separator
  SteamAccess steam;

  Text TablePath() const { return text::JoinPath(programDir, "CSLmod.edb"); }
  Text SettingsPath() const { return text::JoinPath(programDir, "CSLinfo.txt"); }
  // The current text of the Workshop folder box.
  Text WorkshopFolder() const { return controls.GetText(window::Control::WorkshopFolderBox); }
  // The page-address prefix the prefix box gives, or the default when it is empty.
  Text PagePrefix() const {
    Text prefix = controls.GetText(window::Control::PagePrefixBox);
    return prefix.empty() ? Text(kDefaultPagePrefix) : prefix;
  }
  // Opens the table (a table left open stays current).
  void OpenTable() { table.Open(TablePath()); }
};

// Where an item's stored page and picture are: <folder>/<id>/<id>.info.txt and <folder>/<id>/<id>.jpg.
inline Text PageFile(const Text& workshopFolder, const Text& id) {
  return text::JoinPath(text::JoinPath(workshopFolder, id), id + ".info.txt");
}
inline Text PreviewFile(const Text& workshopFolder, const Text& id) {
  return text::JoinPath(text::JoinPath(workshopFolder, id), id + ".jpg");
}

}  // namespace quorvane::index

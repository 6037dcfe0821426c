/*
 * Brings the program from a created window to a filled list. StartUp first writes the default
 * folder and prefix, so those stay in the boxes if start-up stops early. It then needs both the
 * index table and the settings file to exist, lays the settings over the defaults and logs their
 * complaints. Next it looks for a Workshop folder when the named one is missing, and loads the
 * list through LoadModList. programDir is stored before either path is checked.
 */
#include "app/StartUp.h"

#include <filesystem>

#include "app/Settings.h"
#include "index/ListFill.h"

namespace quorvane::app {
namespace {

using window::Control;

// A file or a folder of that name both count.
bool Exists(const text::Text& path) {
  // The error_code form makes a path that cannot be examined count as missing instead of throwing.
  std::error_code error;
  return std::filesystem::exists(text::ToNativePath(path), error);
}

}  // namespace

bool StartUp(index::Workspace& workspace, const text::Text& programDir,
             const std::function<void()>& endProcess, const SteamPlaces& steamPlaces) {
  window::Controls& controls = workspace.controls;
  window::Dialogs& dialogs = workspace.dialogs;
  controls.SetVisible(Control::NoPreviewLabel, false);
  controls.SetText(Control::WorkshopFolderBox, text::Text(index::kDefaultWorkshopFolder));
  controls.SetText(Control::PagePrefixBox, text::Text(index::kDefaultPagePrefix));
  workspace.programDir = programDir;

  if (!Exists(workspace.TablePath())) {
    dialogs.ShowMessage(text::Gbk("CSLmod.edb文件不存在，现在将退出！"));
    endProcess();
    return false;
  }
  if (!Exists(workspace.SettingsPath())) {
    dialogs.ShowMessage(text::Gbk("CSLinfo.txt文件不存在，现在将退出！"));
    endProcess();
    return false;
  }
  // An unreadable settings file gives empty lines here, which blank both boxes; an empty folder
  // line is then handled by the search below.
  const Settings settings = ReadSettings(workspace.SettingsPath());
  controls.SetText(Control::WorkshopFolderBox, settings.workshopFolder);
  controls.SetText(Control::PagePrefixBox, settings.pagePrefix);
  workspace.steam = settings.steam;
  for (const text::Text& complaint : settings.complaints) workspace.feedback.AppendLog(complaint);
  // Runs only after the box holds the settings' folder, since it decides from what the box names.
  FindWorkshopFolderWhenMissing(workspace, steamPlaces);

  if (!LoadModList(workspace)) {
    // An empty list over a file that later writes would miss is worse than not starting.
    dialogs.ShowMessage(text::Gbk("索引文件 ") + workspace.TablePath() + text::Gbk(" 无法作为索引读取（") +
                        workspace.table.LastError() + text::Gbk("），现在将退出！"));
    endProcess();
    return false;
  }
  return true;
}

bool LoadModList(index::Workspace& workspace) {
  index::ModIndex& table = workspace.table;
  // Only kNotAnIndex refuses; any other open result still fills the list from whatever the table
  // yields.
  if (table.Open(workspace.TablePath()) == index::OpenResult::kNotAnIndex) return false;
  index::FillListFromTable(table, workspace.list);
  // The table is closed after filling; showing a mod's details opens it again through OpenTable.
  table.CloseAll();
  return true;
}

void BrowseWorkshopFolder(index::Workspace& workspace) {
  const text::Text chosen = workspace.dialogs.PickFolder(text::Gbk("浏览创意工坊下载MOD所在的文件夹"));
  // An empty choice is a cancelled picker, so the box keeps its text.
  if (!chosen.empty()) workspace.controls.SetText(Control::WorkshopFolderBox, chosen);
}

}  // namespace quorvane::app

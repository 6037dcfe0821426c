/*
 * Keeps the folder box when it names an existing folder. Otherwise it builds a phrase saying
 * whether the line was empty or its folder absent, and asks places, then FindWorkshopFolder, for
 * the game's Workshop folder. A found folder goes into the box with a log line naming where
 * Steam's location came from and any other libraries holding one. When nothing is found, the log
 * explains how to set it by hand. CSLinfo.txt is never written.
 */
#include "app/WorkshopDiscovery.h"

#include "files/Folders.h"
#include "text/Encoding.h"

namespace quorvane::app {

using text::Gbk;
using text::Text;
using window::Control;

void FindWorkshopFolderWhenMissing(index::Workspace& workspace, const SteamPlaces& places) {
  const Text line1 = workspace.WorkshopFolder();
  // Only a folder counts: a file of that name, or a missing path, leads to the search.
  if (!line1.empty() && files::StateOf(text::ToNativePath(line1)).kind == files::PathKind::kFolder) {
    return;
  }
  const Text named = line1.empty() ? Gbk("CSLinfo.txt的第一行是空的")
                                   : Gbk("CSLinfo.txt第一行的文件夹") + line1 + Gbk("不存在");
  // places() is called only here, once per call, and only when the configured folder is unusable.
  const std::optional<index::FoundWorkshop> found = index::FindWorkshopFolder(places());
  if (!found) {
    workspace.feedback.AppendLog(
        Gbk("\r\n\r\n") + named +
        Gbk("，也没有在本机找到Steam的Cities: "
            "Skylines创意工坊MOD文件夹。请点击“打开”选择它（通常是Steam库中的"
            "steamapps\\workshop\\content\\255710），或把它写在CSLinfo.txt的第一行。"));
    return;
  }
  const Text folder = text::FromNativePath(found->folder);
  workspace.controls.SetText(Control::WorkshopFolderBox, folder);
  Text line = Gbk("\r\n\r\n") + named + Gbk("，已自动找到Cities: Skylines的创意工坊MOD文件夹：") + folder +
              Gbk("（Steam的位置来自") + found->from +
              Gbk("），本次就用它。CSLinfo.txt没有改动；要一直用这个文件夹，请把它写在CSLinfo.txt的第一行。");
  // The first other folder follows a heading on a new line, each later one a comma; two others A
  // and B give the heading, then "A，B".
  for (size_t i = 0; i < found->others.size(); ++i) {
    line += (i == 0 ? Gbk("\r\n其他Steam库中也有创意工坊MOD文件夹：") : Gbk("，")) +
            text::FromNativePath(found->others[i]);
  }
  workspace.feedback.AppendLog(line);
}

}  // namespace quorvane::app

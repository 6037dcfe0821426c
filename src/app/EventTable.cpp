/*
 * Lists every route the window has. Each route pairs a control's objectName, spelled in UTF-8
 * exactly as the widget carries it, and one of its events with a lambda that adapts the common
 * handler signature to the subsystem function it calls. The lambdas pass on only what their
 * handler needs: the whole workspace, one of its parts such as list, feedback or controls, or the
 * whole window. The int argument is used only where the event supplies it: a key code for key-down
 * routes and the menu's row for the three row-bound menu items; every other route ignores it.
 */
#include "app/EventTable.h"

#include "app/StartUp.h"

#include "browse/CheckMarks.h"
#include "browse/Details.h"
#include "browse/Navigation.h"
#include "browse/RowJump.h"
#include "copy/CopyMods.h"
#include "copy/ExportList.h"
#include "index/IndexBuilding.h"
#include "search/AuthorWorks.h"
#include "search/FieldSearch.h"
#include "workshop/BatchModInfo.h"
#include "workshop/Collections.h"
#include "workshop/ModInfo.h"
#include "workshop/PageDownload.h"
#include "workshop/PreviewAddress.h"
#include "workshop/PreviewDownload.h"
#include "workshop/RemovedAndUpdated.h"

namespace quorvane::app {

// The function-local static is initialised once, on the first call, in a thread-safe way, and
// every call returns a reference to that same vector.
const std::vector<Route>& EventRoutes() {
  using index::Workspace;
  // Each control and event pair appears once here. The picture box and the no-preview label run
  // the same GoToShownRow and differ only by the lead constant they pass. The menu items all share
  // kMenuChosen and are told apart by control name alone.
  static const std::vector<Route> routes = {
      // Each subsystem adds its routes here, one line per control event.
      {"按钮_浏览创意工坊位置", Event::kClicked,
       [](Workspace& w, window::Window&, int) { app::BrowseWorkshopFolder(w); }},
      {"超级列表框1", Event::kFocusedRowChanged,
       [](Workspace& w, window::Window&, int) { browse::ShowCurrentRowDetails(w); }},
      {"超级列表框1", Event::kDoubleClicked,
       [](Workspace& w, window::Window&, int) { browse::OpenModFolder(w); }},
      {"图片框_预览图", Event::kDoubleClicked,
       [](Workspace& w, window::Window&, int) { browse::GoToShownRow(w, browse::kPictureLead); }},
      {"超级链接框_无预览图", Event::kDoubleClicked,
       [](Workspace& w, window::Window&, int) { browse::GoToShownRow(w, browse::kNoPreviewLabelLead); }},
      {"编辑框_跳转", Event::kKeyDown,
       [](Workspace& w, window::Window&, int key) { browse::OnJumpBoxKey(w, key); }},
      {"编辑框_跳转", Event::kLeftButtonReleased,
       [](Workspace& w, window::Window&, int) { browse::SelectAllJumpText(w.controls); }},
      {"按钮_跳转", Event::kClicked, [](Workspace& w, window::Window&, int) { browse::JumpToRow(w); }},
      {"按钮_全部选择", Event::kClicked,
       [](Workspace& w, window::Window&, int) { browse::CheckAllRows(w.list, w.feedback); }},
      {"按钮_选择", Event::kClicked,
       [](Workspace& w, window::Window& whole, int) { browse::CheckSelectedRows(w.list, whole); }},
      {"按钮_取消选择", Event::kClicked,
       [](Workspace& w, window::Window&, int) { browse::UncheckAllRows(w.list, w.feedback); }},
      {"编辑框_查找条件", Event::kKeyDown,
       [](Workspace& w, window::Window& whole, int key) { search::OnSearchBoxKey(w.list, whole, key); }},
      {"编辑框_查找条件", Event::kLeftButtonReleased,
       [](Workspace&, window::Window& whole, int) { search::SelectAllSearchText(whole); }},
      {"按钮_文本输入查找", Event::kClicked,
       [](Workspace& w, window::Window& whole, int) { search::FindByField(w.list, whole); }},
      {"按钮_选中作者查作品", Event::kClicked,
       [](Workspace& w, window::Window& whole, int) { search::FindAuthorWorks(w.list, whole); }},
      {"按钮_复制", Event::kClicked,
       [](Workspace& w, window::Window& whole, int) { copy::CopyCheckedMods(w.list, whole); }},
      {"按钮_新建索引", Event::kClicked, [](Workspace& w, window::Window&, int) { index::BuildNewIndex(w); }},
      {"按钮_追加索引", Event::kClicked, [](Workspace& w, window::Window&, int) { index::AppendIndex(w); }},
      {"按钮_下载网页源码", Event::kClicked,
       [](Workspace& w, window::Window&, int) { workshop::DownloadPages(w); }},
      {"按钮_导入说明", Event::kClicked,
       [](Workspace& w, window::Window&, int) { workshop::ExtractModInfo(w); }},
      {"按钮_获取预览图信息", Event::kClicked,
       [](Workspace& w, window::Window&, int) { workshop::ExtractPreviewAddresses(w); }},
      {"按钮_下载预览图", Event::kClicked,
       [](Workspace& w, window::Window&, int) { workshop::DownloadPreviews(w); }},
      {"菜单_打开创意工坊页面", Event::kMenuChosen,
       [](Workspace& w, window::Window&, int row) { browse::OpenWorkshopPage(w, row); }},
      {"菜单_打开MOD文件夹", Event::kMenuChosen,
       [](Workspace& w, window::Window&, int row) { browse::OpenModFolderOf(w, row); }},
      {"菜单_复制编码", Event::kMenuChosen,
       [](Workspace& w, window::Window&, int row) { browse::CopyItemId(w, row); }},
      {"菜单_批量获取MOD信息", Event::kMenuChosen,
       [](Workspace& w, window::Window&, int) { workshop::FetchModInfoInBatches(w); }},
      {"菜单_检查失效和更新", Event::kMenuChosen,
       [](Workspace& w, window::Window&, int) { workshop::CheckRemovedAndUpdated(w); }},
      {"菜单_选择合集中的MOD", Event::kMenuChosen,
       [](Workspace& w, window::Window&, int) { workshop::SelectCollectionMods(w); }},
      {"菜单_导出选中的MOD列表", Event::kMenuChosen,
       [](Workspace& w, window::Window&, int) { copy::ExportCheckedList(w); }},
  };
  // The reference stays valid until the program ends, since the vector is static.
  return routes;
}

}  // namespace quorvane::app

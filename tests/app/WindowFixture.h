// A real main window, shown offscreen, whose events go to routes that record them.
#pragma once

#include <gtest/gtest.h>

#include <QTest>

#include <ostream>
#include <string>
#include <vector>

#include "RecordingDialogs.h"
#include "app/MainWindow.h"
#include "app/ModListView.h"
#include "index/ModIndex.h"

namespace quorvane::testing {

// One handler call as a route records it: the control's name, the event, the key argument the
// handler got, and the list's current row read at that moment. The defaulted == lets tests compare
// whole vectors of these, and PrintTo makes gtest print a failed one as control/event/key/row.
struct RaisedEvent {
  std::string control;
  app::Event event;
  int key;
  int currentRow;  // the list's current row when the handler ran
  bool operator==(const RaisedEvent&) const = default;
  friend void PrintTo(const RaisedEvent& e, std::ostream* out) {
    *out << e.control << "/" << static_cast<int>(e.event) << "/" << e.key << "/" << e.currentRow;
  }
};

class WindowFixture : public ::testing::Test {
 protected:
  // The window is built from the recording dialogs and routes. The workspace is attached before
  // show() so that handlers fired once the window is visible have it to act on. Waiting for
  // exposure gives the offscreen window real geometry, which RowCentre and the mouse clicks rely
  // on; a failed wait is recorded but does not stop the test.
  WindowFixture() : window(dialogs, RecordingRoutes()) {
    window.AttachWorkspace(&workspace);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  // Builds one route for every pair of listed control and event: 26 controls times 6 events gives
  // 156 routes. Each route only appends to raised, so a test sees exactly which control and event
  // the window dispatched and in what order.
  std::vector<app::Route> RecordingRoutes() {
    std::vector<app::Route> routes;
    for (const char* control : kControlsWithEvents) {
      for (app::Event event :
           {app::Event::kClicked, app::Event::kKeyDown, app::Event::kLeftButtonReleased,
            app::Event::kDoubleClicked, app::Event::kFocusedRowChanged, app::Event::kMenuChosen}) {
        routes.push_back(
            {control, event, [this, control, event](index::Workspace& w, window::Window&, int key) {
               raised.push_back({control, event, key, w.list.CurrentRow()});
             }});
      }
    }
    return routes;
  }

  // Looks a child widget up by its object name and type; Qt's findChild gives null when no child
  // matches either.
  template <typename W = QWidget>
  W* Find(const char* name) {
    return window.findChild<W*>(QString::fromUtf8(name));
  }

  app::ModListView& list() { return window.List(); }

  // Row r gets "r+1" from InsertRow and "1000+r" in column 1, so a fill of 3 gives 1/1001, 2/1002
  // and 3/1003; the rows are flushed once, after the last insert.
  void Fill(int rows) {
    for (int row = 0; row < rows; ++row) {
      const int added = list().InsertRow(std::to_string(row + 1));
      list().SetCellText(added, 1, std::to_string(1000 + row));
    }
    list().Flush();
  }

  // The centre of the row's cell in viewport coordinates, by default in column 2; clicks go to the
  // viewport because that is where an item view takes mouse input.
  QPoint RowCentre(int row, int column = 2) {
    return list().visualRect(list().model()->index(row, column)).center();
  }
  void ClickRow(int row, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(list().viewport(), Qt::LeftButton, modifiers, RowCentre(row));
  }

  static constexpr const char* kControlsWithEvents[] = {"按钮_浏览创意工坊位置",
                                                        "按钮_新建索引",
                                                        "按钮_追加索引",
                                                        "按钮_下载网页源码",
                                                        "按钮_导入说明",
                                                        "按钮_获取预览图信息",
                                                        "按钮_下载预览图",
                                                        "按钮_全部选择",
                                                        "按钮_选择",
                                                        "按钮_取消选择",
                                                        "按钮_文本输入查找",
                                                        "按钮_选中作者查作品",
                                                        "按钮_复制",
                                                        "按钮_跳转",
                                                        "编辑框_查找条件",
                                                        "编辑框_跳转",
                                                        "图片框_预览图",
                                                        "超级链接框_无预览图",
                                                        "超级列表框1",
                                                        "菜单_打开创意工坊页面",
                                                        "菜单_打开MOD文件夹",
                                                        "菜单_复制编码",
                                                        "菜单_批量获取MOD信息",
                                                        "菜单_检查失效和更新",
                                                        "菜单_选择合集中的MOD",
                                                        "菜单_导出选中的MOD列表"};

  // Declaration order matters: workspace's initializer uses table and window.List(), so both must
  // be built before it.
  RecordingDialogs dialogs;
  index::ModIndex table;
  app::MainWindow window;
  index::Workspace workspace{table, window.List(), window, {}};
  std::vector<RaisedEvent> raised;
};

}  // namespace quorvane::testing

/*
 * Tests Application's start-up: it fills the real main window from the CSLmod.edb table and the
 * CSLinfo.txt settings in a folder, and it ends the program after an information box when the
 * table is missing. The fixture writes the table into a temporary folder. Each test builds an
 * Application with the recording dialogs, that folder, an end callback that counts into ends, and
 * a Steam-place lister that returns no places. Launch leaves the filling to the event loop, so the
 * first test has to wait for the rows. StartUpNow has reported the missing file by the time it
 * returns.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "EmptyIndexFile.h"
#include "RecordingDialogs.h"
#include "TempDir.h"
#include "app/Application.h"
#include "app/ModListView.h"
#include "text/Encoding.h"

namespace quorvane::app {
namespace {

using text::Gbk;

class ApplicationTest : public ::testing::Test {
 protected:
  // Creates an empty table file, opens it and adds records with serials 1 to records, ids 500 +
  // serial and GBK names 模组 + serial; MakeTable(3) gives ids 501, 502 and 503.
  void MakeTable(int records) {
    ASSERT_TRUE(index::CreateEmptyIndexFile(dir.path().string() + "/CSLmod.edb"));
    index::ModIndex writer;
    ASSERT_EQ(writer.Open(text::JoinPath(dir.text(), "CSLmod.edb")), index::OpenResult::kOpened);
    for (int serial = 1; serial <= records; ++serial) {
      ASSERT_TRUE(writer.AddRecord(serial, std::to_string(500 + serial)));
      writer.WriteField(index::kName, Gbk("模组") + std::to_string(serial));
    }
  }

  testing::TempDir dir;
  testing::RecordingDialogs dialogs;
  int ends = 0;
};

TEST_F(ApplicationTest, StartUpFillsTheRealWindowOnceTheEventLoopHasIt) {
  MakeTable(3);
  // Two CRLF-separated lines: the workshop folder and the page prefix, which the test expects in
  // the two boxes below.
  dir.WriteFile("CSLinfo.txt", "/games/255710\r\nhttp://p/?id=");
  Application application(
      dialogs, dir.text(), [this] { ++ends; }, [] { return std::vector<index::SteamPlace>{}; });
  application.Launch();
  // Start-up waits for the created window and the event loop.
  EXPECT_EQ(application.Window().List().RowCount(), 0);
  // qWaitFor runs the event loop until the model holds all three records, or gives up and fails
  // the assertion.
  ASSERT_TRUE(QTest::qWaitFor([&] { return application.Window().List().model()->rowCount() == 3; }));
  MainWindow& window = application.Window();
  EXPECT_EQ(window.findChild<QLineEdit*>(QStringLiteral("编辑框_创意工坊位置"))->text(),
            QStringLiteral("/games/255710"));
  EXPECT_EQ(window.findChild<QLineEdit*>(QStringLiteral("编辑框_创意工坊页面"))->text(),
            QStringLiteral("http://p/?id="));
  EXPECT_FALSE(window.IsVisible(window::Control::NoPreviewLabel));
  const QAbstractItemModel& model = *window.List().model();
  // Row 2 is serial 3: column 0 shows the serial and column 2 the GBK name decoded.
  EXPECT_EQ(model.data(model.index(2, 0)).toString(), QStringLiteral("3"));
  EXPECT_EQ(model.data(model.index(2, 2)).toString(), QStringLiteral("模组3"));
  // Column 5 of a record whose field MakeTable never wrote.
  EXPECT_EQ(model.data(model.index(2, 5)).toString(), QStringLiteral("假"));
  EXPECT_TRUE(dialogs.asked.isEmpty());
  EXPECT_EQ(ends, 0);
  // The program's own icon, in the sizes a title bar and a task bar take.
  const QList<QSize> sizes = window.windowIcon().availableSizes();
  EXPECT_TRUE(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(32, 32)) &&
              sizes.contains(QSize(256, 256)));
}

TEST_F(ApplicationTest, AMissingFileIsReportedInABoxTitledInformation) {
  Application application(
      dialogs, dir.text(), [this] { ++ends; }, [] { return std::vector<index::SteamPlace>{}; });
  // No table was created in this folder, so start-up fails at once, with exactly one box and one
  // call to the end callback.
  EXPECT_FALSE(application.StartUpNow());
  EXPECT_EQ(dialogs.asked, QStringList{QStringLiteral("信息：|CSLmod.edb文件不存在，现在将退出！")});
  EXPECT_EQ(ends, 1);
}

}  // namespace
}  // namespace quorvane::app

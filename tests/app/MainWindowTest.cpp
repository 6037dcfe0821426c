/*
 * Drives the main window through its fixture, and through windows built here with their own route
 * tables, and checks what the user and the program's code each see. The checks cover each listed
 * control's name, class, parent, geometry and text, the start-up settings and log, and GBK text
 * going in and out. They also cover the picture box, the dialogs, event pumping, the one-at-a-time
 * long operation with its Esc stop and deferred close, and the delivery of widget events to route
 * handlers. Texts passed to and from the window are GBK byte strings, so sizes and offsets below
 * count bytes, two per Chinese character. Each route test builds a Workspace around a table, the
 * window's list and the window, and attaches it before any click, because route handlers receive
 * that workspace.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>

#include "EmptyIndexFile.h"
#include "TempDir.h"
#include "WindowFixture.h"
#include "app/EventTable.h"
#include "app/StartUp.h"
#include "app/Version.h"
#include "index/TableRun.h"
#include "text/Encoding.h"

namespace quorvane::app {
namespace {

using text::Gbk;
using window::Control;

// Gives each test the fixture's window, its recording dialogs, the events the window raised and
// the Find and list() helpers; the if around Find<QPushButton> in a later test treats a null
// result as a name that is no push button.
class MainWindowTest : public testing::WindowFixture {};

// One expected control: name is its object name, kind a class it must inherit, parent the object
// name of its parent widget or an empty string for the window itself, and place its geometry in
// the parent's coordinates.
struct ControlCase {
  const char* name;
  const char* kind;
  const char* parent;
  QRect place;
  const char* text;  // caption, title or text; nullptr where it is not checked
};

// Places are relative to the parent, so nesting adds up: the no-picture label at (103, 71) sits
// inside the picture label at (8, 16), which sits inside the preview group at (616, 16). A nullptr
// text marks the search-result log, the table and the progress bar, whose shown text is not
// compared.
const ControlCase kControls[] = {
    {"分组框_基本信息", "QGroupBox", "", {16, 16, 584, 224}, "基本信息"},
    {"分组框_预览图", "QGroupBox", "", {616, 16, 368, 224}, "预览图"},
    {"分组框_索引编排", "QGroupBox", "", {16, 256, 968, 536}, "索引编排"},
    {"标签1", "QLabel", "分组框_基本信息", {8, 24, 120, 16}, "创意工坊MOD文件位置"},
    {"编辑框_创意工坊位置", "QLineEdit", "分组框_基本信息", {128, 16, 376, 24}, ""},
    {"按钮_浏览创意工坊位置", "QPushButton", "分组框_基本信息", {512, 16, 56, 24}, "打开"},
    {"标签2", "QLabel", "分组框_基本信息", {8, 56, 120, 16}, "创意工坊访问页面前缀"},
    {"编辑框_创意工坊页面", "QLineEdit", "分组框_基本信息", {136, 48, 368, 24}, ""},
    {"编辑框_MOD信息", "QPlainTextEdit", "分组框_基本信息", {8, 80, 336, 136}, ""},
    {"编辑框_查找结果", "QPlainTextEdit", "分组框_基本信息", {352, 80, 224, 136}, nullptr},
    {"图片框_预览图", "QLabel", "分组框_预览图", {8, 16, 352, 200}, ""},
    {"超级链接框_无预览图", "QLabel", "图片框_预览图", {103, 71, 160, 48}, "无预览图！"},
    {"按钮_新建索引", "QPushButton", "分组框_索引编排", {16, 24, 96, 24}, "新建索引"},
    {"按钮_追加索引", "QPushButton", "分组框_索引编排", {120, 24, 96, 24}, "追加索引"},
    {"按钮_下载网页源码", "QPushButton", "分组框_索引编排", {224, 24, 96, 24}, "下载网页文档"},
    {"按钮_导入说明", "QPushButton", "分组框_索引编排", {336, 24, 96, 24}, "获取MOD信息"},
    {"按钮_获取预览图信息", "QPushButton", "分组框_索引编排", {440, 24, 96, 24}, "获取预览图地址"},
    {"按钮_下载预览图", "QPushButton", "分组框_索引编排", {544, 24, 96, 24}, "下载预览图片"},
    {"按钮_全部选择", "QPushButton", "分组框_索引编排", {648, 24, 96, 24}, "全部选择"},
    {"按钮_选择", "QPushButton", "分组框_索引编排", {752, 24, 96, 24}, "选择"},
    {"按钮_取消选择", "QPushButton", "分组框_索引编排", {856, 24, 96, 24}, "取消选择"},
    {"编辑框_复制框", "QLineEdit", "分组框_索引编排", {184, 48, 600, 22}, ""},
    {"分组框_操作控制", "QGroupBox", "分组框_索引编排", {16, 56, 936, 48}, "Go!"},
    {"超级列表框1", "QTableView", "分组框_索引编排", {16, 112, 936, 408}, nullptr},
    {"进度条", "QProgressBar", "分组框_索引编排", {792, 48, 160, 22}, nullptr},
    {"组合框_查找项目", "QComboBox", "分组框_操作控制", {8, 18, 80, 24}, "编码"},
    {"编辑框_查找条件", "QLineEdit", "分组框_操作控制", {96, 16, 208, 24}, ""},
    {"选择框_模糊查找", "QCheckBox", "分组框_操作控制", {312, 16, 80, 24}, "模糊查找"},
    {"选择框_进度显示", "QCheckBox", "分组框_操作控制", {384, 16, 72, 24}, "进度显示"},
    {"按钮_文本输入查找", "QPushButton", "分组框_操作控制", {456, 16, 96, 24}, "文本输入查找"},
    {"按钮_选中作者查作品", "QPushButton", "分组框_操作控制", {560, 16, 96, 24}, "选中作者查作品"},
    {"按钮_复制", "QPushButton", "分组框_操作控制", {664, 16, 96, 24}, "复制到..."},
    {"编辑框_跳转", "QLineEdit", "分组框_操作控制", {768, 16, 64, 24}, ""},
    {"按钮_跳转", "QPushButton", "分组框_操作控制", {840, 16, 88, 24}, "跳转到..."},
};

// Reads the text a user sees: a group box's title, a button's or check box's caption, an editor's
// contents, a combo box's current item or a label's text; any other widget gives an empty string.
// One branch serves QPushButton and QCheckBox alike, as both derive from QAbstractButton.
QString Shown(QWidget* widget) {
  if (auto* w = qobject_cast<QGroupBox*>(widget)) return w->title();
  if (auto* w = qobject_cast<QAbstractButton*>(widget)) return w->text();
  if (auto* w = qobject_cast<QLineEdit*>(widget)) return w->text();
  if (auto* w = qobject_cast<QPlainTextEdit*>(widget)) return w->toPlainText();
  if (auto* w = qobject_cast<QComboBox*>(widget)) return w->currentText();
  if (auto* w = qobject_cast<QLabel*>(widget)) return w->text();
  return {};
}

TEST_F(MainWindowTest, EveryControlHasItsNameKindPlaceAndText) {
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Quorvane（Mellisk V1.12）"));
  EXPECT_EQ(window.size(), QSize(1004, 834));
  EXPECT_EQ(window.pos(), QPoint(50, 50));
  for (const ControlCase& control : kControls) {
    SCOPED_TRACE(control.name);
    // A missing widget ends the whole test here, since the lines after it would dereference null;
    // SCOPED_TRACE names the control in any failure.
    QWidget* widget = Find(control.name);
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->inherits(control.kind)) << widget->metaObject()->className();
    QWidget* parent = widget->parentWidget();
    // The window as parent is written as an empty name, so top-level group boxes compare against
    // "" rather than the window's own object name.
    EXPECT_EQ(parent == &window ? std::string() : parent->objectName().toStdString(), control.parent);
    EXPECT_EQ(widget->geometry(), control.place);
    if (control.text) {
      EXPECT_EQ(Shown(widget), QString::fromUtf8(control.text));
    }
  }
}

TEST_F(MainWindowTest, ControlSettingsAtStart) {
  auto* combo = Find<QComboBox>("组合框_查找项目");
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  EXPECT_EQ(items,
            (QStringList{QStringLiteral("序号"), QStringLiteral("编码"), QStringLiteral("名称"),
                         QStringLiteral("作者"), QStringLiteral("是否失效"), QStringLiteral("MOD信息")}));
  EXPECT_FALSE(combo->isEditable());
  // GetText on the combo returns its current item as GBK bytes; the selection starts on the second
  // item, not the first.
  EXPECT_EQ(window.GetText(Control::SearchFieldCombo), Gbk("编码"));
  EXPECT_TRUE(window.IsTicked(Control::FuzzyCheck));
  EXPECT_FALSE(window.IsTicked(Control::ProgressCheck));
  // The progress box, the progress bar and the no-picture label all start hidden.
  EXPECT_FALSE(window.IsVisible(Control::ProgressBox));
  EXPECT_FALSE(Find("进度条")->isVisible());
  EXPECT_FALSE(window.IsVisible(Control::NoPreviewLabel));
  EXPECT_TRUE(Find<QLineEdit>("编辑框_创意工坊位置")->isReadOnly());
  EXPECT_FALSE(Find<QLineEdit>("编辑框_创意工坊页面")->isReadOnly());
  EXPECT_TRUE(Find<QLineEdit>("编辑框_复制框")->isReadOnly());
  EXPECT_TRUE(Find<QPlainTextEdit>("编辑框_MOD信息")->isReadOnly());
  // The result log stays writable, so the user can type into it, as a later test does, and it
  // wraps at the widget's width.
  EXPECT_FALSE(Find<QPlainTextEdit>("编辑框_查找结果")->isReadOnly());
  EXPECT_EQ(Find<QPlainTextEdit>("编辑框_查找结果")->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_TRUE(Find<QLineEdit>("编辑框_跳转")->alignment() & Qt::AlignHCenter);
  EXPECT_TRUE(Find<QLabel>("图片框_预览图")->hasScaledContents());
  // The list starts with no rows.
  EXPECT_EQ(list().RowCount(), 0);
}

TEST_F(MainWindowTest, TheInitialLogTextByteForByte) {
  // The text itself, written out here, so that a slip in the window's copy of it shows.
  const char* const kInitialLog =
      "初次使用说明：\r\n\r\n"
      "1.先建立索引，然后下载网页文档，导入MOD说明，再获取预览图地址，然后下载预览图。\r\n\r\n"
      "2.如有新的MOD，可追加索引，再从下载网页文档开始直到下载预览图。\r\n\r\n"
      "3.已经下载的页面文档和图片不会再重复下载。\r\n\r\n"
      "4.点击列表中的MOD可在上方显示图片和相关说明，同时会把相应的MOD编号复制到剪贴板。\r\n\r\n"
      "5.双击右上角的图片可转到列表中对应MOD行。\r\n\r\n"
      "6.双击列表中对应MOD行会在资源管理器中打开相应MOD目录。\r\n\r\n"
      "7.注意创意工坊MOD文件位置要正确，可自己选择位置，创意工坊访问页面前缀可手动修改。\r\n\r\n"
      "8.可按Go分组中最左边的分类手工输入查找条件查找，支持精确搜索和模糊搜索。\r\n\r\n"
      "9.可以列表中选择多项，按不同作者查找MOD作品，支持模糊搜索。\r\n\r\n"
      "10.在跳转栏内直接输入行号可直接跳转到对应行，或按跳转到进行跳转。\r\n\r\n"
      "11."
      "在进行操作时，可选择是否显示进度框，如果不显示进度框，处理速度会比较快，但在处理大数据量的时候会出现假"
      "死现象；显示进度框则处理速度慢，但不会出现追赶死现象。\r\n\r\n"
      "12.在列表上点右键（或按菜单键、Shift+"
      "F10）可打开菜单：在浏览器中打开创意工坊页面、打开MOD文件夹、复制编码；"
      "批量获取MOD信息通过Steam的Web API一次查询许多MOD，比逐个下载网页文档快得多，也不会被Steam限制；"
      "检查失效和更新会找出创意工坊上已删除或已更新的MOD以及已退订的MOD并选中它们，可先选择再复制到别处保存；"
      "选择合集中的MOD输入Steam合集的编号或地址，选中合集中已订阅的MOD并列出未订阅的；"
      "导出选中的MOD列表把打勾的MOD（没有打勾时为全部）保存为CSV文件。"
      "\r\n\r\n"
      "\r\n2015.03.118.1130 V1.12"
      "\r\nQuorvane ";
  // GetText returns the log as GBK bytes with CR LF line ends, as the expected text spells them;
  // the build's version string follows the trailing "Quorvane " unconverted.
  const Text log = window.GetText(Control::LogBox);
  EXPECT_EQ(log, Gbk(kInitialLog) + Text(kVersion));
  // 18 bytes: seven double-byte characters, the full-width colon among them, plus two CR LF pairs;
  // checking the prefix apart from the whole compare reports a mismatch at the very start on its
  // own.
  EXPECT_EQ(log.substr(0, 18), Gbk("初次使用说明：\r\n\r\n"));
  // The version the build holds, as major.minor.patch.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$"))
                  .match(QString::fromUtf8(kVersion.data(), kVersion.size()))
                  .hasMatch());
}

TEST_F(MainWindowTest, AppendLogGoesAfterTypedTextWithTheCaretAndViewAtTheEnd) {
  auto* log = Find<QPlainTextEdit>("编辑框_查找结果");
  log->setFocus();
  QTextCursor start = log->textCursor();
  // Position 3 counts characters, so the typing lands after the log's first three characters,
  // which are six bytes in GBK.
  start.setPosition(3);
  log->setTextCursor(start);
  QTest::keyClicks(log, QStringLiteral("typed"));
  // Scrolling back to the top shows that AppendLog brings the view down by itself.
  log->verticalScrollBar()->setValue(0);
  window.AppendLog(Gbk("\r\n\r\n索引完成"));
  const Text all = window.GetText(Control::LogBox);
  // 11 bytes: the three double-byte characters before the caret and the five typed letters; the
  // typed text stays where it was typed and the append goes after the end.
  EXPECT_EQ(all.substr(0, 11), Gbk("初次使") + "typed");
  // 12 bytes: two CR LF pairs and four double-byte characters.
  EXPECT_EQ(all.substr(all.size() - 12), Gbk("\r\n\r\n索引完成"));
  // The log grows by exactly the 5 typed bytes and the 12 appended ones, so nothing was
  // overwritten or lost.
  EXPECT_EQ(all.size(), InitialLogText().size() + 5 + 12);
  // The caret ends after the last character, the scroll bar has left the top and the caret's
  // rectangle lies inside the viewport, so the new lines are in view.
  EXPECT_TRUE(log->textCursor().atEnd());
  EXPECT_GT(log->verticalScrollBar()->value(), 0);
  EXPECT_TRUE(log->viewport()->rect().contains(log->cursorRect()));
}

TEST_F(MainWindowTest, TextsRoundTripAsGbk) {
  const Text name = Gbk("创意工坊\xF0\x9F\x98\x80");  // a character outside GBK keeps its GB18030 code
  // Each of these controls takes GBK bytes in and gives the same bytes back, the line edits and
  // the preview group's title alike.
  for (Control control : {Control::WorkshopFolderBox, Control::PagePrefixBox, Control::SearchTextBox,
                          Control::JumpBox, Control::ProgressBox, Control::PreviewGroup}) {
    window.SetText(control, name);
    EXPECT_EQ(window.GetText(control), name);
  }
  // The description editor holds plain LF line ends, as the check after next shows, and GetText
  // turns them back into CR LF, so the bytes come back unchanged.
  window.SetText(Control::DescriptionBox, "a\r\n\r\nb\r\n");
  EXPECT_EQ(window.GetText(Control::DescriptionBox), "a\r\n\r\nb\r\n");
  EXPECT_EQ(Find<QPlainTextEdit>("编辑框_MOD信息")->toPlainText(), QStringLiteral("a\n\nb\n"));
  // ShowProgress writes its text into the copy box without making the progress box visible.
  window.ShowProgress("3/10");
  EXPECT_EQ(Find<QLineEdit>("编辑框_复制框")->text(), QStringLiteral("3/10"));
  EXPECT_FALSE(window.IsVisible(Control::ProgressBox));
}

TEST_F(MainWindowTest, SelectTextCountsBytes) {
  // In GBK this is four bytes, two for the Chinese character, so byte offset 2 with length 2
  // covers exactly the two digits; SelectText maps byte offsets to characters.
  window.SetText(Control::JumpBox, Gbk("中12"));
  window.SelectText(Control::JumpBox, 2, 2);
  EXPECT_EQ(Find<QLineEdit>("编辑框_跳转")->selectedText(), QStringLiteral("12"));
  // A length past the end selects up to the end of the text.
  window.SelectText(Control::JumpBox, 0, 100);
  EXPECT_EQ(Find<QLineEdit>("编辑框_跳转")->selectedText(), QStringLiteral("中12"));
}

TEST_F(MainWindowTest, ThePictureIsStretchedAndBytesThatDoNotDecodeShowNothing) {
  // A 2×1 picture, red on the left and blue on the right, saved as PNG bytes in memory.
  QImage image(2, 1, QImage::Format_RGB32);
  image.setPixel(0, 0, qRgb(255, 0, 0));
  image.setPixel(1, 0, qRgb(0, 0, 255));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  window.SetPicture(png.toStdString());
  auto* picture = Find<QLabel>("图片框_预览图");
  // grab paints the label as shown. With scaled contents the two pixels fill the 352×200 label, so
  // a point near the lower left falls in the red half and one near the upper right in the blue
  // half, both far from the middle column where the halves may blend.
  const QImage shown = picture->grab().toImage();
  EXPECT_EQ(QColor(shown.pixel(10, 190)), QColor(255, 0, 0));
  EXPECT_EQ(QColor(shown.pixel(340, 10)), QColor(0, 0, 255));

  // Bytes that do not decode clear the picture, and so does an empty string after a valid picture,
  // so no earlier image stays on show.
  window.SetPicture("not an image");
  EXPECT_TRUE(picture->pixmap().isNull());
  window.SetPicture(png.toStdString());
  window.SetPicture("");
  EXPECT_TRUE(picture->pixmap().isNull());
}

TEST_F(MainWindowTest, DialogsCarryTheirTitlesAndAnswers) {
  // The dialogs object records each question in order: "title|text" for messages and
  // confirmations, the prompt alone for folder pickers; Confirm answers come from dialogs.answers
  // in order.
  window.ShowMessage(Gbk("完成"));
  dialogs.answers = {true, false};
  EXPECT_TRUE(window.Confirm(Gbk("继续？")));
  EXPECT_FALSE(window.Confirm(Gbk("继续？")));
  dialogs.folder = QStringLiteral("/tmp/创意");
  // The chosen folder comes back as GBK bytes; an empty answer gives an empty string.
  EXPECT_EQ(window.PickFolder(Gbk("选")), Gbk("/tmp/创意"));
  dialogs.folder.clear();
  EXPECT_EQ(window.PickFolder(Gbk("选")), "");
  // Messages carry the title 信息： and confirmations 提示, so the record tells the two kinds apart.
  EXPECT_EQ(dialogs.asked,
            (QStringList{QStringLiteral("信息：|完成"), QStringLiteral("提示|继续？"),
                         QStringLiteral("提示|继续？"), QStringLiteral("选"), QStringLiteral("选")}));
  // Half a UTF-16 pair, which NTFS allows in a name, neither throws nor loses the rest of the path.
  dialogs.folder = QStringLiteral("/tmp/创意/a") + QChar(0xD800);
  // Only the prefix is checked; how the lone surrogate itself comes out in GBK is left open.
  EXPECT_TRUE(window.PickFolder(Gbk("选")).starts_with(Gbk("/tmp/创意/a")));
  // OpenFolder goes through the dialogs object, which records the path converted back from GBK.
  window.OpenFolder(Gbk("/w/创意/123"));
  EXPECT_EQ(dialogs.opened, QStringList{QStringLiteral("/w/创意/123")});
  // SetClipboard writes the system clipboard, read back here through Qt.
  window.SetClipboard("123456");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("123456"));
}

TEST_F(MainWindowTest, PumpEventsRunsPendingEventsOnlyForAPositivePause) {
  int ran = 0;
  // A zero-delay timer is a pending event that runs only when the event loop is pumped.
  QTimer::singleShot(0, &window, [&] { ++ran; });
  // A pause of zero or less returns without processing anything, so the timer has not yet run.
  window.PumpEvents(0);
  window.PumpEvents(-5);
  EXPECT_EQ(ran, 0);
  window.PumpEvents(1);
  EXPECT_EQ(ran, 1);
  QTimer::singleShot(0, &window, [&] { ++ran; });
  // ProcessPendingEvents runs the pending events without taking a pause.
  window.ProcessPendingEvents();
  EXPECT_EQ(ran, 2);
  // TickMs is a millisecond clock; it must advance by more than 2, so PumpEvents(2) lasts its
  // whole pause rather than returning once the queue is empty.
  const long long before = window.TickMs();
  window.PumpEvents(2);
  EXPECT_GT(window.TickMs(), before + 2);
}

TEST_F(MainWindowTest, OneLongOperationAtATimeWithABarAndAStopOnEsc) {
  auto* bar = Find<QProgressBar>("进度条");
  // Outside a long operation the bar ignores the values and stays hidden.
  window.SetProgressBar(1, 10);
  EXPECT_FALSE(bar->isVisible());  // no operation runs
  ASSERT_TRUE(window.BeginLongOperation());
  // A second begin while one operation runs is refused, so two operations cannot overlap.
  EXPECT_FALSE(window.BeginLongOperation());
  // A maximum of zero hides the bar even during an operation.
  window.SetProgressBar(0, 0);
  EXPECT_FALSE(bar->isVisible());
  window.SetProgressBar(3, 10);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->value(), 3);
  EXPECT_EQ(bar->maximum(), 10);
  EXPECT_FALSE(window.StopRequested());
  // Esc typed into the search box during an operation sets the stop request.
  QTest::keyClick(Find("编辑框_查找条件"), Qt::Key_Escape);
  EXPECT_TRUE(window.StopRequested());
  // Ending the operation hides the bar, and beginning the next one clears the old stop request.
  window.EndLongOperation();
  EXPECT_FALSE(bar->isVisible());
  ASSERT_TRUE(window.BeginLongOperation());
  EXPECT_FALSE(window.StopRequested());
  window.EndLongOperation();
  // Once the operation has ended, Esc no longer requests a stop.
  QTest::keyClick(Find("编辑框_查找条件"), Qt::Key_Escape);
  EXPECT_FALSE(window.StopRequested());
}

TEST_F(MainWindowTest, ClosingDuringALongOperationStopsItAndClosesOnceItReturns) {
  ASSERT_TRUE(window.BeginLongOperation());
  // close is refused while an operation runs; it only requests the stop, and the window stays
  // open.
  EXPECT_FALSE(window.close());
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(window.StopRequested());
  // After the operation ends, the deferred close runs on the next turn of the event loop, which
  // qWait(0) gives it.
  window.EndLongOperation();
  QTest::qWait(0);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(MainWindowTest, ClosingWithoutAnOperationClosesAtOnce) {
  // With no operation running, close succeeds straight away.
  EXPECT_TRUE(window.close());
  EXPECT_FALSE(window.isVisible());
}

TEST_F(MainWindowTest, EveryControlEventReachesItsRoute) {
  // Clicks each push button among the names of kControlsWithEvents; the other names are skipped
  // here and driven by hand below.
  for (const char* name : kControlsWithEvents) {
    if (auto* button = Find<QPushButton>(name)) QTest::mouseClick(button, Qt::LeftButton);
  }
  std::vector<testing::RaisedEvent> clicks;
  for (const char* name : kControlsWithEvents) {
    // Each button is expected once, in table order, with key 0 and row -1, since no list row is
    // involved.
    if (Find<QPushButton>(name)) clicks.push_back({name, Event::kClicked, 0, -1});
  }
  EXPECT_EQ(raised, clicks);
  raised.clear();

  auto* search = Find<QLineEdit>("编辑框_查找条件");
  search->setFocus();
  // A raises code 65, and Return and Enter both raise 13, so a handler sees one code for either
  // Enter key.
  QTest::keyClick(search, Qt::Key_A);
  QTest::keyClick(search, Qt::Key_Return);
  QTest::keyClick(search, Qt::Key_Enter);
  EXPECT_EQ(search->text(), QStringLiteral("a"));  // the box still gets every key
  auto* jump = Find<QLineEdit>("编辑框_跳转");
  QTest::keyClick(jump, Qt::Key_1);
  // The left click raises a left-button-released event on the jump box; the right click raises
  // nothing.
  QTest::mouseClick(jump, Qt::LeftButton);
  QTest::mouseClick(jump, Qt::RightButton);
  // The picture label takes its double click at (5, 5), inside its area, and the no-picture label
  // takes one at its centre.
  QTest::mouseDClick(Find("图片框_预览图"), Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseDClick(Find("超级链接框_无预览图"), Qt::LeftButton);
  EXPECT_EQ(jump->text(), QStringLiteral("1"));
  const std::vector<testing::RaisedEvent> expected = {
      {"编辑框_查找条件", Event::kKeyDown, 65, -1},          {"编辑框_查找条件", Event::kKeyDown, 13, -1},
      {"编辑框_查找条件", Event::kKeyDown, 13, -1},          {"编辑框_跳转", Event::kKeyDown, 49, -1},
      {"编辑框_跳转", Event::kLeftButtonReleased, 0, -1},    {"图片框_预览图", Event::kDoubleClicked, 0, -1},
      {"超级链接框_无预览图", Event::kDoubleClicked, 0, -1},
  };
  EXPECT_EQ(raised, expected);
}

// An operation that meets an exception mid-run (memory exhausted, say) ends with a line in the log: its
// progress box goes, its table is closed, and the next operation starts as usual.
TEST(MainWindowRoutesTest, AnExceptionInAnOperationIsLoggedAndTheWindowStaysUsable) {
  testing::RecordingDialogs dialogs;
  testing::TempDir program;
  // An empty index file named CSLmod.edb in the program folder lets TableRun open the table for
  // writing.
  ASSERT_TRUE(index::CreateEmptyIndexFile((program.path() / "CSLmod.edb").string()));
  index::ModIndex table;
  int started = 0;
  const std::vector<Route> routes = {
      {"按钮_导入说明", Event::kClicked, [&started](index::Workspace& w, window::Window&, int) {
         index::TableRun run(w, {.writes = true});
         // A run that fails to open the table returns without counting, so started counts only
         // operations that really began.
         if (!run) return;
         ++started;
         // StartProgress runs before the throw with progress display ticked below, so the box
         // check after each click tests the recovery, not a box that was never shown.
         run.StartProgress(3);
         // The first click throws std::bad_alloc and the second a runtime_error whose message is
         // UTF-8 text.
         if (started == 1) throw std::bad_alloc();
         // The library's texts are UTF-8; a path in them may be Chinese.
         throw std::runtime_error("cannot open /tmp/\xE5\x88\x9B\xE6\x84\x8F");
       }}};
  MainWindow window(dialogs, routes);
  index::Workspace workspace{table, window.List(), window, program.text()};
  // AttachWorkspace takes the workspace's address; the route handler receives this workspace as w.
  window.AttachWorkspace(&workspace);
  auto* button = window.findChild<QPushButton*>(QStringLiteral("按钮_导入说明"));
  auto* box = window.findChild<QWidget*>(QStringLiteral("编辑框_复制框"));
  window.findChild<QCheckBox*>(QStringLiteral("选择框_进度显示"))->setChecked(true);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  // The reason goes into the log in brackets, in GBK, with the second exception's UTF-8 text
  // converted along with it.
  const char* reasons[] = {"std::bad_alloc", "cannot open /tmp/创意"};
  for (int click = 1; click <= 2; ++click) {
    QTest::mouseClick(button, Qt::LeftButton);
    // The second click reaches its handler only if the first operation was ended, so started equal
    // to click shows the window stayed usable.
    EXPECT_EQ(started, click);
    EXPECT_TRUE(window.GetText(Control::LogBox)
                    .ends_with(text::Gbk("\r\n\r\n操作因意外错误已停止（") + text::Gbk(reasons[click - 1]) +
                               text::Gbk("），已写入的内容都已保存。")));
    // After each failure the progress box is hidden and the table is closed.
    EXPECT_FALSE(box->isVisible());
    EXPECT_FALSE(table.IsOpen());
  }
}

TEST(MainWindowRoutesTest, TheBrowseButtonChoosesTheWorkshopFolder) {
  testing::RecordingDialogs dialogs;
  index::ModIndex table;
  MainWindow window(dialogs);
  index::Workspace workspace{table, window.List(), window, {}};
  window.AttachWorkspace(&workspace);
  window.SetText(Control::WorkshopFolderBox, "old");
  auto* browse = window.findChild<QPushButton*>(QStringLiteral("按钮_浏览创意工坊位置"));
  // No folder is set in dialogs, so the picker gives back nothing and the old text stays.
  QTest::mouseClick(browse, Qt::LeftButton);
  EXPECT_EQ(window.GetText(Control::WorkshopFolderBox), "old");
  // A chosen folder replaces the box's text, and the picker's prompt is recorded as the first
  // question.
  dialogs.folder = QStringLiteral("/games/255710");
  QTest::mouseClick(browse, Qt::LeftButton);
  EXPECT_EQ(window.GetText(Control::WorkshopFolderBox), "/games/255710");
  EXPECT_EQ(dialogs.asked.value(0), QStringLiteral("浏览创意工坊下载MOD所在的文件夹"));
}

}  // namespace
// The table the program runs with, not a copy of its names: each of its routes is given to a window whose
// handlers only record, and the route's own event is raised on the widget its name finds.
TEST(MainWindowRoutesTest, EveryRouteOfTheProgramsTableIsRaisedByTheWidgetItNames) {
  testing::RecordingDialogs dialogs;
  std::vector<std::pair<std::string, Event>> raised;
  std::vector<Route> recording;
  for (const Route& route : EventRoutes()) {
    recording.push_back(
        {route.control, route.event, [&raised, route](index::Workspace&, window::Window&, int) {
           raised.emplace_back(std::string(route.control), route.event);
         }});
  }
  index::ModIndex table;
  MainWindow window(dialogs, recording);
  index::Workspace workspace{table, window.List(), window, {}};
  window.AttachWorkspace(&workspace);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Three rows, flushed so the view shows them before row 2 is clicked or its menu opened.
  for (int row = 0; row < 3; ++row) window.List().InsertRow(std::to_string(row + 1));
  window.List().Flush();

  std::set<std::string> routedButtons;
  for (const Route& route : EventRoutes()) {
    const std::string name(route.control);
    SCOPED_TRACE(name);
    // Routes name controls in UTF-8; the lookup finds the object of that name among the window's
    // children, widgets and menu actions alike.
    QObject* named =
        window.findChild<QObject*>(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
    ASSERT_NE(named, nullptr) << "nothing has this name";
    raised.clear();
    if (route.event == Event::kMenuChosen) {
      // The list's right-click menu, opened over a row, and its item chosen.
      auto* item = qobject_cast<QAction*>(named);
      ASSERT_NE(item, nullptr);
      ModListView& list = window.List();
      const QPoint rowPoint = list.visualRect(list.model()->index(2, 1)).center();
      QContextMenuEvent menu(QContextMenuEvent::Mouse, rowPoint, list.viewport()->mapToGlobal(rowPoint));
      QApplication::sendEvent(list.viewport(), &menu);
      // Opened over a row, the item must be enabled, or triggering it would raise nothing.
      ASSERT_TRUE(item->isEnabled());
      item->trigger();
      // Contains rather than equality, since one action may raise more than its own route.
      EXPECT_THAT(raised, ::testing::Contains(std::make_pair(name, route.event)));
      continue;
    }
    auto* widget = qobject_cast<QWidget*>(named);
    ASSERT_NE(widget, nullptr);
    auto* list = qobject_cast<ModListView*>(widget);
    // The list takes its clicks on its viewport at the centre of row 2, column 1; other widgets
    // take theirs at (5, 5).
    const QPoint rowPoint = list ? list->visualRect(list->model()->index(2, 1)).center() : QPoint(5, 5);
    QWidget* target = list ? list->viewport() : widget;
    switch (route.event) {
      case Event::kClicked:
        ASSERT_NE(qobject_cast<QPushButton*>(widget), nullptr);
        // Clicked buttons are collected for the reverse check after the loop.
        routedButtons.insert(name);
        QTest::mouseClick(widget, Qt::LeftButton);
        break;
      case Event::kKeyDown:
        // A key route needs the focus on its widget before Return is sent.
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key_Return);
        break;
      case Event::kLeftButtonReleased:
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(5, 5));
        break;
      case Event::kDoubleClicked:
        // A double click on a list row also moves the focused row, one reason the check below
        // looks for the route's event instead of comparing the whole record.
        QTest::mouseDClick(target, Qt::LeftButton, {}, rowPoint);
        break;
      case Event::kFocusedRowChanged:
        QTest::mouseClick(target, Qt::LeftButton, {}, rowPoint);
        break;
      case Event::kMenuChosen:
        break;
    }
    EXPECT_THAT(raised, ::testing::Contains(std::make_pair(name, route.event)));
  }
  // And the other way round: no button of the window is left without a route.
  for (const QPushButton* button : window.findChildren<QPushButton*>()) {
    // A button with no clicked route in the program's table fails here with its name.
    EXPECT_TRUE(routedButtons.count(button->objectName().toStdString()))
        << button->objectName().toStdString();
  }
}

}  // namespace quorvane::app

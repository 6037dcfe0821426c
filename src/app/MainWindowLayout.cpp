/*
 * Lays out the fixed window: BuildControls creates each control with an absolute place and size
 * and the object name that event routes match on, then fills controls_ so the window's accessors
 * reach each one by its Control value. Every widget is created under its parent, which owns it. A
 * caption that does not fit is drawn in a smaller font, and the log starts with what
 * InitialLogText returns.
 */
#include "app/MainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include "app/Controls.h"
#include "app/LogPane.h"
#include "app/ModListView.h"
#include "app/QtText.h"
#include "app/Version.h"
#include "search/FieldSearch.h"

// The window's fixed layout: every control by its name, place and size, and the log's first text.
namespace quorvane::app {
namespace {

template <typename Widget>
Widget* Make(QWidget* parent, const QString& name, int left, int top, int width, int height) {
  // Qt's object tree owns and deletes each widget through its parent; the object name set here is
  // what Raise looks routes up by.
  auto* widget = new Widget(parent);
  widget->setObjectName(name);
  widget->setGeometry(left, top, width, height);
  return widget;
}

// A caption wider than its control (fonts differ between systems) is drawn smaller rather than cut off.
void FitCaption(QWidget* widget, const QString& caption) {
  // Polishing first applies the window's style sheet, so the font measured is the one the control
  // will really use.
  widget->ensurePolished();
  QFont font = widget->font();
  int pixels = kWindowFontPixels;
  // Sizes from 12 down to 10 are tried and the first that fits with 4 pixels to spare wins.
  // Example: a caption 100 pixels wide at 12 and 92 at 11, in a 96-pixel control, fails at 12
  // (104) and fits at 11 (96). If none fits, the loop leaves pixels at 9, which is set without
  // measuring.
  for (; pixels > 9; --pixels) {
    font.setPixelSize(pixels);
    if (QFontMetrics(font).horizontalAdvance(caption) + 4 <= widget->width()) break;
  }
  // A control whose caption fits at full size gets no style sheet of its own and keeps the
  // window's font.
  if (pixels != kWindowFontPixels) widget->setStyleSheet(QStringLiteral("font-size: %1px;").arg(pixels));
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width,
                  int height) {
  auto* label = Make<QLabel>(parent, name, left, top, width, height);
  label->setText(caption);
  FitCaption(label, caption);
  return label;
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption, int left, int top,
                        int width, int height) {
  auto* button = Make<QPushButton>(parent, name, left, top, width, height);
  button->setText(caption);
  button->setAutoDefault(false);
  // Two spaces are added to the measured caption, so a button's caption must fit with that much
  // more width than a label's.
  FitCaption(button, caption + QStringLiteral("  "));
  return button;
}

// The template lets LogPane, a QPlainTextEdit subclass, get the same setup as the plain boxes.
template <typename Box = QPlainTextEdit>
Box* MakeMultiLine(QWidget* parent, const QString& name, int left, int top, int width, int height,
                   bool readOnly) {
  auto* box = Make<Box>(parent, name, left, top, width, height);
  box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  box->setReadOnly(readOnly);
  // Read-only boxes keep keyboard as well as mouse selection, so their text can be selected and
  // copied without a pointer.
  if (readOnly) box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  return box;
}

}  // namespace

Text InitialLogText() {
  // The Chinese text becomes GBK Text, and the version string is appended after its last line.
  return text::Gbk(
             "初次使用说明：\r\n\r\n1."
             "先建立索引，然后下载网页文档，导入MOD说明，再获取预览图地址，然后下载预览图。\r\n\r\n"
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
             "在进行操作时，可选择是否显示进度框，如果不显示进度框，处理速度会比较快，但在处理大数据量的时候"
             "会出现假"
             "死现象；显示进度框则处理速度慢，但不会出现追赶死现象。\r\n\r\n"
             "12.在列表上点右键（或按菜单键、Shift+"
             "F10）可打开菜单：在浏览器中打开创意工坊页面、打开MOD文件夹、复制编码；"
             "批量获取MOD信息通过Steam的Web API一次查询许多MOD，比逐个下载网页文档快得多，也不会被Steam限制；"
             "检查失效和更新会找出创意工坊上已删除或已更新的MOD以及已退订的MOD并选中它们，可先选择再复制到别"
             "处保存；选择合集中的MOD输入Steam合集的编号或地址，选中合集中已订阅的MOD并列出未订阅的；"
             "导出选中的MOD列表把打勾的MOD（没有打勾时为全部）保存为CSV文件。"
             "\r\n\r\n\r\n"
             "2015.03.118.1130 V1.12\r\nQuorvane ") +
         Text(kVersion);
}

void MainWindow::BuildControls() {
  auto* basics = Make<QGroupBox>(this, QStringLiteral("分组框_基本信息"), 16, 16, 584, 224);
  basics->setTitle(QStringLiteral("基本信息"));
  auto* preview = Make<QGroupBox>(this, QStringLiteral("分组框_预览图"), 616, 16, 368, 224);
  preview->setTitle(QStringLiteral("预览图"));
  auto* indexing = Make<QGroupBox>(this, QStringLiteral("分组框_索引编排"), 16, 256, 968, 536);
  indexing->setTitle(QStringLiteral("索引编排"));

  MakeLabel(basics, QStringLiteral("标签1"), QStringLiteral("创意工坊MOD文件位置"), 8, 24, 120, 16);
  auto* folder = Make<EditBox>(basics, QStringLiteral("编辑框_创意工坊位置"), 128, 16, 376, 24);
  folder->setReadOnly(true);
  MakeButton(basics, QStringLiteral("按钮_浏览创意工坊位置"), QStringLiteral("打开"), 512, 16, 56, 24);
  MakeLabel(basics, QStringLiteral("标签2"), QStringLiteral("创意工坊访问页面前缀"), 8, 56, 120, 16);
  auto* prefix = Make<EditBox>(basics, QStringLiteral("编辑框_创意工坊页面"), 136, 48, 368, 24);
  auto* description = MakeMultiLine(basics, QStringLiteral("编辑框_MOD信息"), 8, 80, 336, 136, true);
  log_ = MakeMultiLine<LogPane>(basics, QStringLiteral("编辑框_查找结果"), 352, 80, 224, 136, false);
  // The first text goes through MultiLineDisplay, the same conversion SetText uses for multi-line
  // boxes.
  log_->setPlainText(MultiLineDisplay(InitialLogText()));

  picture_ = Make<DoubleClickLabel>(preview, QStringLiteral("图片框_预览图"), 8, 16, 352, 200);
  picture_->setScaledContents(true);
  auto* noPreview = Make<DoubleClickLabel>(picture_, QStringLiteral("超级链接框_无预览图"), 103, 71, 160, 48);
  noPreview->setText(QStringLiteral("无预览图！"));
  noPreview->setAlignment(Qt::AlignCenter);
  noPreview->setStyleSheet(QStringLiteral("color: #0000ff; text-decoration: underline;"));
  // Start-up hides it before anything is shown; hidden from the start, the first frame does not show it
  // either, however long the list takes to load.
  noPreview->setVisible(false);

  MakeButton(indexing, QStringLiteral("按钮_新建索引"), QStringLiteral("新建索引"), 16, 24, 96, 24);
  MakeButton(indexing, QStringLiteral("按钮_追加索引"), QStringLiteral("追加索引"), 120, 24, 96, 24);
  MakeButton(indexing, QStringLiteral("按钮_下载网页源码"), QStringLiteral("下载网页文档"), 224, 24, 96, 24);
  MakeButton(indexing, QStringLiteral("按钮_导入说明"), QStringLiteral("获取MOD信息"), 336, 24, 96, 24);
  MakeButton(indexing, QStringLiteral("按钮_获取预览图信息"), QStringLiteral("获取预览图地址"), 440, 24, 96,
             24);
  MakeButton(indexing, QStringLiteral("按钮_下载预览图"), QStringLiteral("下载预览图片"), 544, 24, 96, 24);
  MakeButton(indexing, QStringLiteral("按钮_全部选择"), QStringLiteral("全部选择"), 648, 24, 96, 24);
  MakeButton(indexing, QStringLiteral("按钮_选择"), QStringLiteral("选择"), 752, 24, 96, 24);
  MakeButton(indexing, QStringLiteral("按钮_取消选择"), QStringLiteral("取消选择"), 856, 24, 96, 24);
  auto* go = Make<QGroupBox>(indexing, QStringLiteral("分组框_操作控制"), 16, 56, 936, 48);
  go->setTitle(QStringLiteral("Go!"));
  // The list fills the indexing box under the Go! box, from 112 to 520 within it.
  list_ = Make<ModListView>(indexing, QStringLiteral("超级列表框1"), 16, 112, 936, 408);
  // The progress line and bar lie over the Go! box while an operation runs.
  auto* progress = Make<EditBox>(indexing, QStringLiteral("编辑框_复制框"), 184, 48, 600, 22);
  progress->setReadOnly(true);
  progress->hide();
  // raise() stacks the line above the Go! box, an earlier sibling, so it is drawn on top when
  // shown.
  progress->raise();
  progressBar_ = Make<QProgressBar>(indexing, QStringLiteral("进度条"), 792, 48, 160, 22);
  progressBar_->setTextVisible(true);
  progressBar_->hide();
  progressBar_->raise();

  auto* field = Make<QComboBox>(go, QStringLiteral("组合框_查找项目"), 8, 18, 80, 24);
  field->setEditable(false);
  for (const text::Text& item : search::SearchFieldNames()) field->addItem(ToQString(item));
  // Index 1 selects the second search field name at start.
  field->setCurrentIndex(1);
  auto* searchText = Make<EditBox>(go, QStringLiteral("编辑框_查找条件"), 96, 16, 208, 24);
  auto* fuzzy = Make<QCheckBox>(go, QStringLiteral("选择框_模糊查找"), 312, 16, 80, 24);
  fuzzy->setText(QStringLiteral("模糊查找"));
  // Fuzzy search starts on, the progress display off.
  fuzzy->setChecked(true);
  auto* showProgress = Make<QCheckBox>(go, QStringLiteral("选择框_进度显示"), 384, 16, 72, 24);
  showProgress->setText(QStringLiteral("进度显示"));
  showProgress->setChecked(false);
  MakeButton(go, QStringLiteral("按钮_文本输入查找"), QStringLiteral("文本输入查找"), 456, 16, 96, 24);
  MakeButton(go, QStringLiteral("按钮_选中作者查作品"), QStringLiteral("选中作者查作品"), 560, 16, 96, 24);
  MakeButton(go, QStringLiteral("按钮_复制"), QStringLiteral("复制到..."), 664, 16, 96, 24);
  auto* jump = Make<EditBox>(go, QStringLiteral("编辑框_跳转"), 768, 16, 64, 24);
  jump->setAlignment(Qt::AlignCenter);
  MakeButton(go, QStringLiteral("按钮_跳转"), QStringLiteral("跳转到..."), 840, 16, 88, 24);

  // Only these controls are reachable through Widget(Control); buttons and labels are reached only
  // by their object names in the event routes.
  controls_ = {
      {Control::WorkshopFolderBox, folder},
      {Control::PagePrefixBox, prefix},
      {Control::DescriptionBox, description},
      {Control::LogBox, log_},
      {Control::PreviewGroup, preview},
      {Control::PreviewPicture, picture_},
      {Control::NoPreviewLabel, noPreview},
      {Control::ProgressBox, progress},
      {Control::SearchFieldCombo, field},
      {Control::SearchTextBox, searchText},
      {Control::FuzzyCheck, fuzzy},
      {Control::ProgressCheck, showProgress},
      {Control::JumpBox, jump},
      {Control::ModListView, list_},
  };
}

}  // namespace quorvane::app

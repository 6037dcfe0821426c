/*
 * Implements the window side of the operations on Qt widgets and routes each control's signals to
 * the event table's handlers. ConnectEvents turns signals into Raise calls keyed by the control's
 * object name and event. Raise runs every matching route against the attached workspace and turns
 * any exception into a log line. Text accessors pick their widget by class and convert between GBK
 * Text and QString, with byte positions turned into characters. BeginLongOperation and
 * EndLongOperation bracket an operation: they install and remove an application-wide filter that
 * turns Esc into a stop request, and a close during it waits until it ends.
 */
#include "app/MainWindow.h"

#include <exception>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <chrono>

#include "app/Controls.h"
#include "app/Dialogs.h"
#include "app/LogPane.h"
#include "app/ModListView.h"
#include "app/QtText.h"

namespace quorvane::app {
namespace {

// The length in characters of the first bytes of a GBK text, for a selection given in bytes.
int CharactersIn(std::string_view gbk, long long bytes, bool multiLine) {
  // Bytes outside [0, size] are clamped, so a negative start counts from 0 and a selection past
  // the end stops there. The count is of the converted prefix: two ASCII bytes and one two-byte
  // character, 4 bytes, give 3 characters. Multi-line boxes get their text through
  // MultiLineDisplay, so measuring with it keeps the count in step with their displayed positions.
  bytes = std::clamp<long long>(bytes, 0, static_cast<long long>(gbk.size()));
  const std::string_view prefix = gbk.substr(0, static_cast<size_t>(bytes));
  return static_cast<int>(multiLine ? MultiLineDisplay(prefix).size() : ToQString(prefix).size());
}

}  // namespace

MainWindow::MainWindow(app::Dialogs& dialogs, const std::vector<Route>& routes, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs) {
  // A multimap keeps every route with the same control name and event, in the order given, so one
  // event may run several handlers.
  for (const Route& route : routes)
    routes_.emplace(std::make_pair(std::string(route.control), route.event), route);
  setWindowTitle(QStringLiteral("Quorvane（Mellisk V1.12）"));
  // The controls' sizes are made for a 12-pixel font; group boxes as their places assume them, with the
  // caption on the frame's top line.
  setStyleSheet(
      QStringLiteral("* { font-size: %1px; }"
                     "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
                     "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 2px; }")
          .arg(kWindowFontPixels));
  setFixedSize(1004, 834);
  move(50, 50);
  // BuildControls must come first: ConnectEvents finds the controls with findChildren, and a
  // control made later would get no connection.
  BuildControls();
  ConnectEvents();
}

MainWindow::~MainWindow() {
  // The filter sits on the application object, which outlives this window, so it is removed here
  // if the window goes away while an operation still runs.
  if (longOperationRunning_) qApp->removeEventFilter(this);
}

void MainWindow::ConnectEvents() {
  // Every control that can raise an event is connected; the event table decides which ones lead anywhere.
  for (QPushButton* button : findChildren<QPushButton*>()) {
    connect(button, &QPushButton::clicked, this, [this, button] { Raise(button, Event::kClicked); });
  }
  for (EditBox* box : findChildren<EditBox*>()) {
    connect(box, &EditBox::keyDown, this, [this, box](int key) { Raise(box, Event::kKeyDown, key); });
    connect(box, &EditBox::leftButtonReleased, this, [this, box] { Raise(box, Event::kLeftButtonReleased); });
  }
  for (DoubleClickLabel* label : findChildren<DoubleClickLabel*>()) {
    connect(label, &DoubleClickLabel::doubleClicked, this,
            [this, label] { Raise(label, Event::kDoubleClicked); });
  }
  connect(list_, &ModListView::focusedRowChanged, this, [this] { Raise(list_, Event::kFocusedRowChanged); });
  connect(list_, &ModListView::listDoubleClicked, this, [this] { Raise(list_, Event::kDoubleClicked); });
  // A menu choice is routed under the chosen item's object name, with the row passed as the key
  // argument.
  connect(list_, &ModListView::menuChosen, this,
          [this](const QObject* item, int row) { Raise(item, Event::kMenuChosen, row); });
}

void MainWindow::Raise(const QObject* control, Event event, int key) {
  if (!workspace_) return;
  // Routes match on object names, so a control is found by the name BuildControls gave it.
  const auto [first, last] = routes_.equal_range({control->objectName().toStdString(), event});
  for (auto route = first; route != last; ++route) {
    // Nothing a handler meets may end the program: what was written stays written (each operation's runner
    // closes what it opened as the exception passes), the user is told, and the window stays usable.
    try {
      route->second.handler(*workspace_, *this, key);
    } catch (const std::exception& error) {
      // An exception ends only the handler that threw; later routes for the same event still run.
      EndFailedOperation(error.what());
    } catch (...) {
      EndFailedOperation("unknown error");
    }
  }
}

void MainWindow::EndFailedOperation(const char* reason) {
  // SetProgressBar(0, 0) hides the bar, as a total of zero always does.
  SetVisible(Control::ProgressBox, false);
  SetProgressBar(0, 0);
  // The reason is the library's text, in UTF-8 (a path in it may be Chinese).
  AppendLog(text::Gbk("\r\n\r\n操作因意外错误已停止（") + text::Utf8ToGbkLenient(reason) +
            text::Gbk("），已写入的内容都已保存。"));
}

QWidget* MainWindow::Widget(Control control) const {
  // A control missing from controls_ gives nullptr, and each caller here then does nothing or
  // returns an empty or false value.
  auto it = controls_.find(control);
  return it == controls_.end() ? nullptr : it->second;
}

Text MainWindow::GetText(Control control) const {
  QWidget* widget = Widget(control);
  if (auto* line = qobject_cast<QLineEdit*>(widget)) return FromQString(line->text());
  // LogPane derives from QPlainTextEdit, so it must be tested before the plain box, or the text
  // would carry a paragraph break at each cut.
  if (auto* pane = qobject_cast<LogPane*>(widget)) return MultiLineText(pane->LogicalText());
  if (auto* box = qobject_cast<QPlainTextEdit*>(widget)) return MultiLineText(box->toPlainText());
  if (auto* group = qobject_cast<QGroupBox*>(widget)) return FromQString(group->title());
  if (auto* combo = qobject_cast<QComboBox*>(widget)) return FromQString(combo->currentText());
  if (auto* check = qobject_cast<QCheckBox*>(widget)) return FromQString(check->text());
  if (auto* label = qobject_cast<QLabel*>(widget)) return FromQString(label->text());
  return {};
}

void MainWindow::SetText(Control control, const Text& value) {
  QWidget* widget = Widget(control);
  if (auto* line = qobject_cast<QLineEdit*>(widget)) {
    line->setText(ToQString(value));
  } else if (auto* pane = qobject_cast<LogPane*>(widget)) {
    pane->SetLogicalText(MultiLineDisplay(value));
  } else if (auto* box = qobject_cast<QPlainTextEdit*>(widget)) {
    box->setPlainText(MultiLineDisplay(value));
  } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    group->setTitle(ToQString(value));
  } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    // A drop-down list shows only its own items.
    const int item = combo->findText(ToQString(value), Qt::MatchExactly);
    // A value not among the items leaves the selection as it was.
    if (item >= 0) combo->setCurrentIndex(item);
  } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
    check->setText(ToQString(value));
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(ToQString(value));
  }
}

bool MainWindow::IsVisible(Control control) const {
  QWidget* widget = Widget(control);
  // isHidden reports only the widget's own hidden state, so a control counts as visible while its
  // window is not yet shown or a parent is hidden.
  return widget && !widget->isHidden();
}

void MainWindow::SetVisible(Control control, bool visible) {
  if (QWidget* widget = Widget(control)) widget->setVisible(visible);
}

bool MainWindow::IsTicked(Control control) const {
  auto* check = qobject_cast<QCheckBox*>(Widget(control));
  return check && check->isChecked();
}

void MainWindow::SelectText(Control control, int start, int length) {
  QWidget* widget = Widget(control);
  const Text value = GetText(control);
  // start and length are bytes of the GBK text; the end is summed in long long so a large start
  // plus length cannot overflow, and a negative length selects nothing.
  const long long end = static_cast<long long>(start) + std::max(0, length);
  if (auto* line = qobject_cast<QLineEdit*>(widget)) {
    const int first = CharactersIn(value, start, false);
    // Example: on ab, one two-byte character and d, start 2 and length 3 give characters 2 to 4, a
    // two-character selection.
    line->setSelection(first, CharactersIn(value, end, false) - first);
  } else if (auto* box = qobject_cast<QPlainTextEdit*>(widget)) {
    // The log pane's positions are in its logical text, which joins the blocks of a cut paragraph.
    auto* pane = qobject_cast<LogPane*>(box);
    const auto place = [pane](int logical) { return pane ? pane->DocumentPosition(logical) : logical; };
    QTextCursor cursor = box->textCursor();
    // The anchor goes first and the second call keeps it, so the caret ends at the selection's
    // end.
    cursor.setPosition(place(CharactersIn(value, start, true)));
    cursor.setPosition(place(CharactersIn(value, end, true)), QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
  }
}

void MainWindow::GiveFocus(Control control) {
  if (QWidget* widget = Widget(control)) widget->setFocus(Qt::OtherFocusReason);
}

void MainWindow::SetPicture(const std::string& bytes) {
  QPixmap picture;
  if (!bytes.empty() &&
      picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<uint>(bytes.size()))) {
    picture_->setPixmap(picture);
  } else {
    picture_->clear();
  }
}

void MainWindow::ShowProgress(const Text& line) {
  SetText(Control::ProgressBox, line);
}

void MainWindow::AppendLog(const Text& entry) {
  // After anything the user typed, wherever the caret was.
  log_->Append(MultiLineDisplay(entry));
}

void MainWindow::PumpEvents(int ms) {
  // A pause of zero or less returns at once, without a single pass over events.
  if (ms <= 0) return;
  list_->Flush();
  // Example: 50 ms asked at tick 1000 gives deadline 1050; a pass ending at 1010 arms the timer
  // for 41 ms, so the wait ends by about 1051 and the loop stops.
  const long long deadline = TickMs() + ms;
  QTimer wake;
  wake.setSingleShot(true);
  wake.setTimerType(Qt::PreciseTimer);
  for (;;) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    const long long now = TickMs();
    if (now > deadline) break;
    // Sleeps until an event comes or the pause is over, instead of spinning.
    wake.start(static_cast<int>(deadline + 1 - now));
    // The timer's timeout is itself an event, so this wait returns by the end of the pause even if
    // nothing else happens.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void MainWindow::ProcessPendingEvents() {
  list_->Flush();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

long long MainWindow::TickMs() const {
  using namespace std::chrono;
  // steady_clock does not go back when the system clock is changed, so PumpEvents' deadlines hold.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void MainWindow::ShowMessage(const Text& message) {
  list_->Flush();
  dialogs_.Message(this, QStringLiteral("信息："), ToQString(message));
}

bool MainWindow::Confirm(const Text& question) {
  list_->Flush();
  return dialogs_.Question(this, QStringLiteral("提示"), ToQString(question));
}

Text MainWindow::PickFolder(const Text& title) {
  list_->Flush();
  const QString chosen = dialogs_.PickFolder(this, ToQString(title));
  if (chosen.isEmpty()) return {};
  return text::FromNativePath(NativePathOf(chosen));
}

Text MainWindow::AskText(const Text& title, const Text& label) {
  list_->Flush();
  return FromQString(dialogs_.AskText(this, ToQString(title), ToQString(label)));
}

Text MainWindow::PickSaveFile(const Text& title, const Text& suggestedName) {
  list_->Flush();
  const QString chosen = dialogs_.PickSaveFile(this, ToQString(title), ToQString(suggestedName));
  if (chosen.isEmpty()) return {};
  return text::FromNativePath(NativePathOf(chosen));
}

void MainWindow::SetClipboard(const Text& value) {
  QGuiApplication::clipboard()->setText(ToQString(value));
}

void MainWindow::OpenAddress(const Text& address) {
  dialogs_.OpenAddress(ToQString(address));
}

void MainWindow::OpenFolder(const Text& path) {
  dialogs_.OpenFolder(QStringOf(text::ToNativePath(path)));
}

bool MainWindow::BeginLongOperation() {
  // One long operation at a time: a second Begin returns false and leaves the running one's stop
  // flag untouched.
  if (longOperationRunning_) return false;
  longOperationRunning_ = true;
  stopRequested_ = false;
  // Esc anywhere in the window asks the operation to stop.
  qApp->installEventFilter(this);
  return true;
}

void MainWindow::EndLongOperation() {
  if (!longOperationRunning_) return;
  longOperationRunning_ = false;
  qApp->removeEventFilter(this);
  progressBar_->hide();
  // The window was closed while the operation ran: it has returned, so the program may end now.
  if (closeWhenDone_) QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void MainWindow::SetProgressBar(int done, int total) {
  // Outside an operation, or with no total, the bar is hidden; done is clamped, so 120 of 100
  // shows full and -5 shows empty.
  if (!longOperationRunning_ || total <= 0) {
    progressBar_->hide();
    return;
  }
  progressBar_->setRange(0, total);
  progressBar_->setValue(std::clamp(done, 0, total));
  progressBar_->show();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The close is refused during an operation; the operation is asked to stop, and EndLongOperation
  // closes the window once it has returned.
  if (longOperationRunning_) {
    stopRequested_ = true;
    closeWhenDone_ = true;
    event->ignore();
    return;
  }
  event->accept();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only keys aimed at this window count; a dialog is its own window, so Esc in it does not stop
    // the operation.
    if (widget && widget->window() == this) stopRequested_ = true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace quorvane::app

/*
 * Implements FakeWindow by storing every change in public maps and vectors that tests inspect. A
 * control with no entry reads as visible, not ticked and with empty text. The constructor hides
 * the progress box and the no-preview label, ticks the fuzzy check, and sets two captions. Dialogs
 * take the next queued answer, or a fixed default when none is queued. PumpEvents advances a clock
 * of its own and runs onPump, so a test can act during a pause.
 */
#include "FakeWindow.h"

#include <utility>

namespace quorvane::testing {

namespace {

// The next answer queued for a dialog, or what it gives when none is queued.
template <typename T>
T NextAnswer(std::deque<T>& answers, T none) {
  if (answers.empty()) return none;
  // Answers are used in the order they were queued, each once.
  T answer = std::move(answers.front());
  answers.pop_front();
  return answer;
}

}  // namespace

FakeWindow::FakeWindow() {
  visible[Control::ProgressBox] = false;
  visible[Control::NoPreviewLabel] = false;
  ticked_[Control::FuzzyCheck] = true;
  ticked_[Control::ProgressCheck] = false;
  texts[Control::SearchFieldCombo] = text::Gbk("编码");
  texts[Control::PreviewGroup] = text::Gbk("预览图");
}

Text FakeWindow::GetText(Control control) const {
  auto it = texts.find(control);
  return it == texts.end() ? Text() : it->second;
}

void FakeWindow::SetText(Control control, const Text& value) {
  texts[control] = value;
}

bool FakeWindow::IsVisible(Control control) const {
  auto it = visible.find(control);
  // Controls never set count as visible, so only a control that was hidden reads false.
  return it == visible.end() ? true : it->second;
}

void FakeWindow::SetVisible(Control control, bool v) {
  visible[control] = v;
}

bool FakeWindow::IsTicked(Control control) const {
  auto it = ticked_.find(control);
  return it != ticked_.end() && it->second;
}

void FakeWindow::SelectText(Control control, int start, int length) {
  selections[control] = {start, length};
}

void FakeWindow::GiveFocus(Control control) {
  focus = control;
}

void FakeWindow::SetPicture(const std::string& bytes) {
  picture = bytes;
  ++pictureWrites;
}

void FakeWindow::ShowProgress(const Text& line) {
  texts[Control::ProgressBox] = line;
  progressLines.push_back(line);
  // Recording visibility at each call lets a test check that the progress box was shown before a
  // line went into it.
  progressBoxVisibleAt.push_back(IsVisible(Control::ProgressBox));
}

void FakeWindow::AppendLog(const Text& entry) {
  // The pane holds all entries joined together, on top of any text a test placed there first.
  texts[Control::LogBox] += entry;
  logEntries.push_back(entry);
}

void FakeWindow::PumpEvents(int ms) {
  pumps.push_back(ms);
  // A pause of zero or less is recorded but does not move the clock.
  if (ms > 0) clockMs += ms;
  if (onPump) onPump(ms);
}

void FakeWindow::ProcessPendingEvents() {
  ++pendingEventRuns;
  if (onPendingEvents) onPendingEvents();
}

void FakeWindow::ShowMessage(const Text& message) {
  messages.push_back(message);
}

bool FakeWindow::Confirm(const Text& question) {
  questions.push_back(question);
  // With no answer queued, a confirmation counts as OK.
  return NextAnswer(confirmAnswers_, true);
}

Text FakeWindow::AskText(const Text& title, const Text& label) {
  textQuestions.push_back(title + "|" + label);
  return NextAnswer(textAnswers_, Text());
}

Text FakeWindow::PickSaveFile(const Text& title, const Text& suggestedName) {
  saveDialogs.push_back(title + "|" + suggestedName);
  return NextAnswer(saveAnswers_, Text());
}

Text FakeWindow::PickFolder(const Text& title) {
  folderPickerTitles.push_back(title);
  return NextAnswer(folderAnswers_, Text());
}

void FakeWindow::SetClipboard(const Text& value) {
  clipboardWrites.push_back(value);
}

void FakeWindow::OpenFolder(const Text& path) {
  openedFolders.push_back(path);
}

bool FakeWindow::BeginLongOperation() {
  // A second BeginLongOperation while one is running is refused. A new operation clears any stop
  // left over from the previous one.
  if (longOperationRunning) return false;
  longOperationRunning = true;
  stopRequested_ = false;
  return true;
}

void FakeWindow::EndLongOperation() {
  longOperationRunning = false;
}

bool FakeWindow::StopRequested() const {
  return stopRequested_;
}

void FakeWindow::SetProgressBar(int done, int total) {
  progressBar = {done, total};
}

const Text& FakeWindow::Log() const {
  // The static empty Text keeps the returned reference valid when the log pane was never written.
  static const Text kEmpty;
  auto it = texts.find(Control::LogBox);
  return it == texts.end() ? kEmpty : it->second;
}

}  // namespace quorvane::testing

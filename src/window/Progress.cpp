/*
 * Holds the one-long-operation guard and the progress display that long operations share.
 * LongOperation releases the slot on destruction only if its own claim succeeded, so a refused
 * guard never ends another running operation. Progress keeps the bar at done out of total through
 * Done and SetTotal, and pauses before each item while the check box is ticked.
 */
#include "window/Progress.h"

namespace quorvane::window {

LongOperation::LongOperation(Feedback& feedback)
    : feedback_(feedback), started_(feedback.BeginLongOperation()) {
  if (!started_) feedback_.AppendLog(text::Gbk("\r\n\r\n另一个操作正在进行，请等它完成或按Esc停止后再试。"));
}

LongOperation::~LongOperation() {
  if (started_) feedback_.EndLongOperation();
}

Progress::Progress(EventLoop& events, Feedback& feedback, Controls& controls, int total, bool showBox)
    : events_(events), feedback_(feedback), controls_(controls), total_(total) {
  if (showBox && controls_.IsTicked(Control::ProgressCheck)) controls_.SetVisible(Control::ProgressBox, true);
  feedback_.SetProgressBar(0, total_);
}

void Progress::Pause() {
  if (controls_.IsTicked(Control::ProgressCheck)) events_.PumpEvents(1);
}

void Progress::Item(const Text& line) {
  Pause();
  feedback_.ShowProgress(line);
}

void Progress::Done() {
  ++done_;
  feedback_.SetProgressBar(done_, total_);
}

void Progress::SetTotal(int total) {
  total_ = total;
  feedback_.SetProgressBar(done_, total_);
}

void Progress::Finish(const Text& finalLine, const Text& summary) {
  feedback_.ShowProgress(finalLine);
  // The stop request is read only here, so a stop asked at any point of the run adds the note.
  feedback_.AppendLog(events_.StopRequested() ? summary + StoppedNote() : summary);
  events_.PumpEvents(1000);
  controls_.SetVisible(Control::ProgressBox, false);
  feedback_.SetProgressBar(0, 0);
}

Text StoppedNote() {
  return text::Gbk("\r\n（已中止）");
}

}  // namespace quorvane::window

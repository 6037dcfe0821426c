/*
 * Turns Qt key and mouse events into the signals the event table routes. KeyCode maps Qt keys to
 * the codes handlers compare against, EditBox reports every key and each left-button release, and
 * DoubleClickLabel reports left double-clicks.
 */
#include "app/Controls.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "window/Control.h"

namespace quorvane::app {

int KeyCode(const QKeyEvent& event) {
  const int key = event.key();
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return window::kEnterKey;
    case Qt::Key_Escape:
      return 27;
    case Qt::Key_Backspace:
      return 8;
    case Qt::Key_Tab:
      return 9;
    case Qt::Key_Space:
      return 32;
    case Qt::Key_Delete:
      return 46;
    default:
      break;
  }
  // Qt codes digits and letters as ASCII, letters as upper case, so A is 65 with or without Shift.
  if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) return key;
  return 0;
}

void EditBox::keyPressEvent(QKeyEvent* event) {
  // The signal goes out before the line edit applies the key.
  emit keyDown(KeyCode(*event));
  QLineEdit::keyPressEvent(event);
}

void EditBox::mouseReleaseEvent(QMouseEvent* event) {
  QLineEdit::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) emit leftButtonReleased();
}

void DoubleClickLabel::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QLabel::mouseDoubleClickEvent(event);
    return;
  }
  // Taken here, so that a double-click on the no-preview link is not also one on the picture under it.
  event->accept();
  emit doubleClicked();
}

}  // namespace quorvane::app

#pragma once

class QWidget;

namespace app {

// The focus that the program gives a control while the window is not
// active (right after a message box or the preview closes, before the
// window manager has handed the window back) is only noted by Qt, and
// reaches the control when the window is activated as if the operator had
// come back to it. It then arrives as what it is, the program's own move
// (Qt::OtherFocusReason), so that the control takes it as it takes any
// other: the case-number box selects what it holds, ready to be typed over.
// Coming back to the window without such a move leaves the control as it was.
void deliverDeferredFocus(QWidget* window);

} // namespace app

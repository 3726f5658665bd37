#pragma once

class QWidget;

namespace app {

// The window's one rule for a control that the program hides while the
// keyboard is on it (or inside it): the focus goes to the home control, the
// box where the operator goes on. Qt would leave it on the hidden control in
// places (a grid or an editable memo keeps it), where keys would then act
// unseen. A window that is minimised, covered or on another desktop hides
// no control: its focus stays where it is.
void installFocusHome(QWidget* window, QWidget* home);

} // namespace app

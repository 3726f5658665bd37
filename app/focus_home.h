#pragma once

class QWidget;

namespace app {

// The window's one rule for a control that is hidden while the keyboard is
// on it (or inside it): the focus goes to the home control, the box where
// the operator goes on. Qt would leave it on the hidden control in places
// (a grid or an editable memo keeps it), where keys would then act unseen.
void installFocusHome(QWidget* window, QWidget* home);

} // namespace app

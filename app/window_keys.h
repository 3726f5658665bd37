#pragma once

class QWidget;

namespace app {

// The window's keyboard rules that Qt does not give a plain widget:
// a plain Enter on a control that does not take Enter itself (an edit box,
// a check box) clicks the button the definition makes the default one; a button's access key works
// without Alt while the focus is on a button or a check box.
void installWindowKeys(QWidget* window);

} // namespace app

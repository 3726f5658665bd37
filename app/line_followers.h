#pragma once

#include <QList>

class QWidget;

namespace app {

// definedControls that stand on one line after a control that sizes itself (the
// date, then "48/" and the case number): while the leader ends clear of
// them they keep their places; when it grows into them they move right as
// a group, by as much as keeps a gap of two blanks, and come back when it
// shrinks again.
void keepFollowersClear(QWidget* leader, const QList<QWidget*>& followers);

} // namespace app

#pragma once

#include <functional>

class QAbstractItemView;

namespace app {

// Runs the action on every double-click anywhere in the view: on a row,
// on a title, or on the empty area below the rows.
void onDoubleClick(QAbstractItemView* view, std::function<void()> action);

} // namespace app

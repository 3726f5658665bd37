#pragma once

#include <functional>

namespace app {

// Wraps a handler so that an error it raises ends it and is shown in the
// standard error box; the program goes on.
std::function<void()> guarded(std::function<void()> handler);

} // namespace app

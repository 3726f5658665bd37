/*
 * Returns a closure that owns the handler and shows a std::exception's text, read as UTF-8; other
 * exceptions pass to the caller.
 */
#include "app/handler_guard.h"

#include "app/message_boxes.h"

#include <QString>
#include <exception>

namespace app {

std::function<void()> guarded(std::function<void()> handler)
{
    return [handler = std::move(handler)] {
        try {
            handler();
        } catch (const std::exception& error) {
            showStandardError(QString::fromUtf8(error.what()));
        }
    };
}

} // namespace app

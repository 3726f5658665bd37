#pragma once

#include <QString>

#include <stdexcept>

namespace common {

// The base of the errors the program's libraries raise: an error that ends
// the handler that raised it, shown in the standard error box. what() is
// the message in UTF-8 and ends at the first NUL the message may hold;
// message() is the text whole, as it was given.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}

    QString message() const { return message_; }

private:
    QString message_;
};

} // namespace common

#pragma once

#include <QString>

#include <stdexcept>

namespace report {

// Every failure the report engine raises. what() is the message the
// operator sees, in UTF-8.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}

    const QString& message() const noexcept { return message_; }

private:
    QString message_;
};

} // namespace report

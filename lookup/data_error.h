#pragma once

#include <QString>
#include <stdexcept>

namespace lookup {

// An error that ends the handler that raised it; the application shows
// what() in its standard error box. Always UTF-8. message() is the text as
// it was given: what() ends at the first NUL that the text may hold.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    QString message() const { return message_; }

private:
    QString message_;
};

// Raised by a database component; the message carries the component's
// name in front, "ADOcart: ...".
class DataError : public Error {
public:
    DataError(const QString& component, const QString& text)
        : Error(component + QStringLiteral(": ") + text) {}
};

// A value that cannot be turned into the type asked for.
class ConversionError : public Error {
public:
    using Error::Error;
};

} // namespace lookup

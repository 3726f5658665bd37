#pragma once

#include "common/error.h"

namespace lookup {

// An error of the record source and the searches (see common::Error).
class Error : public common::Error {
public:
    using common::Error::Error;
};

// Raised by a database component; the message carries the component's
// name in front, "ADOcart: ...".
class DataError : public Error {
public:
    DataError(const QString& component, const QString& text) : Error(component + QStringLiteral(": ") + text) {}
};

// A value that cannot be turned into the type asked for.
class ConversionError : public Error {
public:
    using Error::Error;
};

} // namespace lookup

#pragma once

#include "common/error.h"

namespace report {

// Every failure the report engine raises; its message is what the operator
// sees (see common::Error).
class ReportError : public common::Error {
public:
    using common::Error::Error;
};

// The operator stopped the work (Cancel in the status window): nothing of
// it is left.
class Cancelled : public ReportError {
public:
    Cancelled() : ReportError(QStringLiteral("отменено")) {}
};

} // namespace report

#pragma once

#include "common/error.h"

namespace report {

// Every failure the report engine raises; its message is what the operator
// sees (see common::Error).
class ReportError : public common::Error {
public:
    using common::Error::Error;
};

} // namespace report

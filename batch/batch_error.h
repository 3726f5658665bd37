#pragma once

#include "common/error.h"

namespace batch {

// A fault of a run of letters by list that ends it: a list that cannot be
// read as asked, an output that cannot be written (see common::Error).
class Error : public common::Error {
public:
    using common::Error::Error;
};

} // namespace batch

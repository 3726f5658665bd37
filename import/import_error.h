#pragma once

#include <stdexcept>

namespace nadbavka::import {

// Anything that stops an import; its text is the one line the tool says.
class ImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace nadbavka::import

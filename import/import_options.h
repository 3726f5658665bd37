#pragma once
// The command line of nadbavka-import.

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nadbavka::import {

extern const std::string_view importUsage;

struct ImportOptions {
    std::string source;
    std::string target;
    std::optional<std::string> table;   // an Access file's table; cartN when not given
    std::array<std::string, 4> columns; // the source column of delo, nampns, adres, pstind
    std::optional<std::string> charset; // of Jet 3 text; CP1251 when not given
    std::string schema = "public";      // PostgreSQL
    bool schemaGiven = false;
    std::vector<std::string> readers; // PostgreSQL roles that may read the table
    // How long the reading of an Access file may go without a row.
    std::chrono::seconds watchdog = std::chrono::seconds(30);
    // The new cards may differ from the old ones as no nightly refresh does.
    bool accept = false;

    bool targetIsPostgres() const;
};

// Throws a tools::CommandLineError, saying why, when the command line
// makes no sense.
ImportOptions parseImportOptions(const std::vector<std::string_view>& args);

} // namespace nadbavka::import

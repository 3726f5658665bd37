#pragma once

#include <string>

struct sqlite3;

namespace lookup {

// What the statements about to be prepared will look for, so that the
// planner can pick the cheaper of two plans that give the same rows.
struct NamePatternHint {
    bool patternsHavePrefix = true; // every name pattern begins with a literal character
};

// Puts a virtual table in front of a table of the main database, under
// the same name in the temp schema, which an unqualified name finds first.
// It answers "number column = value" from that column's index and
// "name column LIKE pattern" by walking the name index over every way the
// pattern's first letters can be written (upper or lower case, Ё or Е),
// so neither needs a scan of the table; anything else reads the table in
// name order. The rows are always those the table itself would give.
// Nothing is written to the database file.
// Returns an empty text once installed, else why it was not; queries then
// read the table directly.
std::string installIndexedTable(sqlite3* db, const std::string& table, const std::string& nameColumn,
                                const std::string& numberColumn, const NamePatternHint* hint);

} // namespace lookup

#pragma once

#include "lookup/sqlite/search_hint.h"

#include <string>

struct sqlite3;

namespace lookup {

// Puts a virtual table in front of a table of the main database, under
// the same name in the temp schema, which an unqualified name finds first.
// It answers "number column = value" from that column's index and
// "name column LIKE pattern" by walking the name index over every way the
// pattern's beginning can be written (upper or lower case, Ё or Е, any
// character for "_"), reading each index entry at most once and only ever
// forward; anything else reads the table in name order. A statement told
// beforehand by the hint (the pensioner query) is served by one walk that
// gives its rows in name order, so the engine stops after the rows it takes;
// its cards of the case number are those of the program's rule
// (case_number_match.h), which the query itself names.
// The rows are always those the table itself would give, in the order its
// name index gives them. Nothing is written to the database file.
// Returns an empty text once installed, else why the table's file does not
// allow it; queries then read the table directly.
// The walk reads on towards a place it could seek to until this many
// entries in a row lay before it, as reading a few dozen costs a seek; 1
// seeks at once (which shows every seek's target at work, in the tests).
constexpr int defaultEntriesBeforeSeeking = 32;
std::string installIndexedTable(sqlite3* db, const std::string& table, const std::string& nameColumn,
                                const std::string& numberColumn, SearchHint* hint,
                                int entriesBeforeSeeking = defaultEntriesBeforeSeeking);

} // namespace lookup

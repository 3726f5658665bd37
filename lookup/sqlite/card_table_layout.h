#pragma once

#include "lookup/sqlite/name_index_walk.h"

#include <string>
#include <vector>

struct sqlite3;

namespace lookup {

// What the indexed table needs to know of the card table in a file: its
// columns as the engine compares them, and the indexes it reads.
struct CardTableLayout {
    struct Column {
        std::string name;
        std::string type;      // a declared type of the same affinity
        std::string collation; // as declared; BINARY when none is
    };
    std::vector<Column> columns;
    int name = -1;   // the name column's place among the columns
    int number = -1; // the number column's place
    NameCollation nameOrder = NameCollation::Binary;
    bool nameHoldsNumbers = false;   // no text affinity: a number stored there stays a number
    std::string nameIndex;           // an index that holds every row in name order
    bool nameIndexHasNumber = false; // equal names in it come in the number's order, else the rowid's
    std::string rowid;               // a name that reaches the rowid (a column may be called "rowid")
};

// Reads the layout of `table` in the main database. Gives why the name index
// cannot be walked exactly for this file (in words for the administrator),
// or an empty text.
std::string readCardTableLayout(sqlite3* db, const std::string& table, const std::string& nameColumn,
                                const std::string& numberColumn, CardTableLayout& layout);

// "name", quoted for SQL.
std::string quotedName(const std::string& identifier);

} // namespace lookup

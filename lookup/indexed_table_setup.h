#pragma once

#include <QString>

namespace lookup {

class AdoConnection;

// On SQLite, serves the searches of this table through its indexes, by the
// number column and by a case-blind LIKE on the name column: the connection
// puts the indexed table (indexed_card_table.h) in front of it at each open,
// with the program's rule for case numbers, and tells it the values of each
// statement before it is prepared, so that a statement of the pensioner
// query's form is served by one walk of the name index. Where the file does
// not allow the indexed table, the connection says why once, and searches
// read the table itself.
void serveThroughIndexes(AdoConnection& connection, const QString& table, const QString& nameColumn,
                         const QString& numberColumn);

} // namespace lookup

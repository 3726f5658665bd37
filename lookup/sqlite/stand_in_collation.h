#pragma once

struct sqlite3;

namespace lookup {

// A file made by another program may order its names by a collation of
// that program's own (an ICU collation, say), which this engine lacks, and
// every statement that sorts by such a column would be refused. Each
// collation the engine is asked for and does not know is answered with a
// stand-in: the names compare case-blind as the search matches them, then
// byte by byte. Only the order of the rows depends on it (where the file
// has an index on the names, the engine takes their order from there, as
// the maker's collation put them); which rows a search finds does not,
// since the program's LIKE never seeks by the column's collation.
bool standInForUnknownCollations(sqlite3* db);

} // namespace lookup

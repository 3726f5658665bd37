#pragma once

#include <QString>

namespace lookup {

class AdoConnection;

// The pensioner query: every card whose case number is :PD or whose name
// is like :PF, in name order; its current row is the current pensioner.
QString pensionerQuerySql();
// The same query as SQLite runs it: the case number compared by the
// program's rule (case_number_is), which SQLite's "=" cannot say.
QString sqlitePensionerQuerySql();
constexpr int pensionerRowLimit = 5;

// Lets the connection run that query on SQLite in its SQLite form, and
// serve its searches from the table's indexes.
void indexPensionerTable(AdoConnection& connection);

} // namespace lookup

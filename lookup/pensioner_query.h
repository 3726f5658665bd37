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
// The same query as a PostgreSQL server runs it where the table's loader
// gave the search (cartn_search).
QString postgresPensionerQuerySql();
constexpr const char* postgresSearchFunction = "cartn_search";
constexpr int pensionerRowLimit = 5;

// Lets the connection run that query on SQLite in its SQLite form, and
// serve its searches from the table's indexes; on a server, in the form
// the server's schema offers.
void indexPensionerTable(AdoConnection& connection);

} // namespace lookup

#pragma once

#include <QString>

namespace lookup {

class AdoConnection;

// The pensioner query: every card whose case number is :PD or whose name
// is like :PF, in name order; its current row is the current pensioner.
QString pensionerQuerySql();
constexpr int PensionerRowLimit = 5;

// Lets the connection serve that query's searches from the table's indexes.
void indexPensionerTable(AdoConnection& connection);

} // namespace lookup

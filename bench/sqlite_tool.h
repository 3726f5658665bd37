#pragma once

#include <QString>
#include <vector>

// Runs one statement `times` times in the stock sqlite3 command-line tool on
// a file and gives the time of each run in seconds, as the tool's own
// timer reports it (".timer on"), results sent to /dev/null.
std::vector<double> sqliteToolTimes(const QString& database, const QString& statement, int times);

// The pensioner query with its values written in, the way one types it
// into the tool. `notIndexed` makes the tool scan the table.
QString literalPensionerQuery(double pd, const QString& pf, bool notIndexed, int limit);

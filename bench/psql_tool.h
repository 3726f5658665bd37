#pragma once

#include <QString>
#include <vector>

// Runs one statement `times` times in one session of the stock psql tool
// and gives the time of each run in seconds, as its own timer reports it
// ("\timing"), results sent to /dev/null. A first run, which warms the
// caches, is not counted.
std::vector<double> psqlTimes(const QString& connectionString, const QString& statement, int times);

// The pensioner query on the plain table as one types it into psql: the
// name matched by ILIKE, the values written in.
QString plainIlikeQuery(qlonglong pd, const QString& pf, int limit);

#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// Runs one statement `times` times in the stock sqlite3 command-line tool on
// a file and gives the time of each run in seconds, as the tool's own
// timer reports it (".timer on"), results sent to /dev/null. `setup` runs
// first (".load" of a module, say).
std::vector<double> sqliteToolTimes(const QString& database, const QString& statement, int times,
                                    const QString& setup = {});
// The rows the tool gives for the statement, each as its columns joined by "|".
QStringList sqliteToolRows(const QString& database, const QString& statement, const QString& setup = {});

// The pensioner query with its values written in, the way one types it
// into the tool. `notIndexed` makes the tool scan the table.
QString literalPensionerQuery(double pd, const QString& pf, bool notIndexed, int limit);

// ".load" of the like() that folds as the program does (bench/folding_like.cpp).
QString foldingLikeSetup();

#pragma once

#include <QString>

// Card databases of the sizes the benchmarks use, made once with the card
// generator and kept in a folder between runs.
QString benchDatabase(const QString& folder, int cards);

// A case number that some card of the file has, near the middle of the table.
qlonglong existingCaseNumber(const QString& database);

// A file where the card of case number sameNameCaseNumber shares its name
// with 100,000 others, of lower case numbers: a case-number search must
// not read the cards of that name before it.
QString sameNameDatabase(const QString& folder);
constexpr int sameNameCards = 100000;
constexpr qlonglong sameNameCaseNumber = 99999;

#pragma once

#include <QString>

// Card databases of the sizes the benchmarks use, made once with the card
// generator and kept in a folder between runs.
QString benchDatabase(const QString& folder, int cards);

// A case number that some card of the file has, near the middle of the table.
qlonglong existingCaseNumber(const QString& database);

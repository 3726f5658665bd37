#pragma once

#include <QString>

// The server the PostgreSQL benchmarks use (NADBAVKA_BENCH_POSTGRES,
// postgresql://USER@HOST:PORT), empty when none is given.
QString postgresBenchServer();
// postgresql://USER@HOST:PORT/nadbavka_bench_N: the generated cards of the
// SQLite benchmarks, as nadbavka-load-postgres loads them (cartn), and the
// same cards in a plain table with no index (plain_cards).
QString postgresBenchDatabase(int cards);
// Makes that database unless it holds both tables whole from an earlier
// run, with the loader's present schema. Throws on the server's errors.
void preparePostgresBenchDatabase(int cards);

// The case number of the card in the middle of the generated sequence.
qlonglong generatedCaseNumber(int cards);

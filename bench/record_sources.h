#pragma once

#include <QString>
#include <benchmark/benchmark.h>
#include <vector>

namespace lookup {
class AdoQuery;
}

// The five searches every search benchmark runs.
struct BenchSearch {
    const char* name;
    bool byCaseNumber;
    QString pattern; // PF; PD is the case number, or 0 for a name search
    bool missing = false;
    bool fromIndex = true; // answered from an index; else the table must be read
};
const std::vector<BenchSearch>& benchSearches();
// Name patterns of other shapes: short beginnings, wildcards first, no match.
const std::vector<BenchSearch>& patternSearches();

// The program's record source on a database, opened once as the program
// does and kept; all of them closed by closeRecordSources(), which must run
// before the application object goes.
lookup::AdoQuery& recordSourceOn(const QString& connectionString);
void closeRecordSources();

// Runs one search on the record source for every benchmark iteration,
// keeping each time under `resultKey` for the summary.
void timeSearch(benchmark::State& state, lookup::AdoQuery& query, const BenchSearch& search, double caseNumber,
                const QString& resultKey);

// The card counts to measure: NADBAVKA_BENCH_SIZES (comma-separated), or these.
std::vector<int> benchSizes(const QString& byDefault);

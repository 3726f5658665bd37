// Search latency through the program's own record source, beside the stock
// sqlite3 tool running the same query on the same file.
#include "bench_data.h"
#include "lookup/ado_query.h"
#include "lookup/pensioner_query.h"
#include "record_sources.h"
#include "results.h"
#include "sqlite_tool.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

using Search = BenchSearch;

double caseNumberFor(const Search& search, const QString& database)
{
    if (!search.byCaseNumber)
        return 0;
    return search.missing ? 0.0 : double(existingCaseNumber(database));
}

QString key(int cards, const Search& search, const char* who)
{
    return QStringLiteral("%1|%2|%3").arg(cards).arg(QString::fromLatin1(search.name), QString::fromLatin1(who));
}

void ours(benchmark::State& state, int cards, Search search, QString database)
{
    timeSearch(state, recordSourceOn(database), search, caseNumberFor(search, database), key(cards, search, "ours"));
}

void tool(benchmark::State& state, int cards, Search search, QString database, bool notIndexed)
{
    const QString sql
        = literalPensionerQuery(caseNumberFor(search, database), search.pattern, notIndexed, lookup::pensionerRowLimit);
    const std::vector<double> times = sqliteToolTimes(database, sql, int(state.max_iterations));
    Results::instance().addAll(key(cards, search, notIndexed ? "scan" : "tool"), times);
    size_t i = 0;
    for (auto _ : state)
        state.SetIterationTime(times.empty() ? 0 : times[i++ % times.size()]);
}

std::vector<int> sizes()
{
    return benchSizes(QStringLiteral("10000,100000,1000000"));
}

std::vector<Search> searches()
{
    std::vector<Search> all = benchSearches();
    all.insert(all.end(), patternSearches().begin(), patternSearches().end());
    return all;
}

void registerAll(const QString& folder)
{
    for (const int cards : sizes()) {
        const QString database = benchDatabase(folder, cards);
        for (const Search& search : searches()) {
            const std::string name
                = QStringLiteral("search/%1/%2").arg(cards).arg(QString::fromLatin1(search.name)).toStdString();
            benchmark::RegisterBenchmark((name + "/ours").c_str(), ours, cards, search, database)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(cards >= 1000000 ? 1.0 : 0.3);
            benchmark::RegisterBenchmark((name + "/sqlite3 same SQL").c_str(), tool, cards, search, database, false)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(cards >= 1000000 ? 5 : 15);
            benchmark::RegisterBenchmark((name + "/sqlite3 table scan").c_str(), tool, cards, search, database, true)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(cards >= 1000000 ? 5 : 15);
        }
    }
}

// Every search: no slower than the engine's own scan of the table. One
// that an index answers: 10 ms at the most (at 100,000 and 1,000,000
// cards), and an existing case number 1 ms at 1,000,000.
QString verdict(int cards, const Search& search, double ours, double scan)
{
    if (cards < 100000)
        return QStringLiteral("-");
    QStringList targets;
    bool met = true;
    const auto target = [&](bool ok, const QString& what) {
        targets << what;
        met = met && ok;
    };
    target(scan > 0 && ours <= scan, QStringLiteral("<= 1.0x scan"));
    if (search.byCaseNumber && !search.missing && cards >= 1000000)
        target(ours <= 1, QStringLiteral("<= 1 ms"));
    else if (search.fromIndex)
        target(ours <= 10, QStringLiteral("<= 10 ms"));
    return QStringLiteral("%1 (%2)").arg(met ? QStringLiteral("met") : QStringLiteral("MISSED"), targets.join(", "));
}

// The search's name, padded to a width in characters, not bytes.
QByteArray padded(const char* name, int width)
{
    return QString::fromUtf8(name).leftJustified(width).toUtf8();
}

void printSummary()
{
    std::printf("\n%-9s %s %10s %14s %16s %10s  %s\n", "cards", padded("search", 34).constData(), "ours ms",
                "sqlite3 ms", "sqlite3 scan ms", "ours/scan", "target");
    for (const int cards : sizes()) {
        for (const Search& search : searches()) {
            const Results& r = Results::instance();
            const double o = r.medianMs(key(cards, search, "ours"));
            const double t = r.medianMs(key(cards, search, "tool"));
            const double s = r.medianMs(key(cards, search, "scan"));
            if (o < 0)
                continue;
            std::printf("%-9d %s %10.3f %14.3f %16.3f %10.2f  %s\n", cards, padded(search.name, 34).constData(), o, t,
                        s, s > 0 ? o / s : 0.0, qPrintable(verdict(cards, search, o, s)));
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    registerAll(qEnvironmentVariable("NADBAVKA_BENCH_DATA", QStringLiteral("bench-data")));
    runBenchmarks(argc, argv, printSummary);
    closeRecordSources();
    return 0;
}

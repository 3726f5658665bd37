// Search latency on a PostgreSQL server through the program's own record
// source: the pensioner table as nadbavka-load-postgres makes it, beside the
// same cards in a plain table with no index, searched with ILIKE through
// one persistent psql session (the obvious schema, and the scan that every
// search would be without the loader's). Skipped unless
// NADBAVKA_BENCH_POSTGRES names a server and a role that may create
// databases: postgresql://USER@HOST:PORT.
#include "lookup/ado_query.h"
#include "lookup/pensioner_query.h"
#include "postgres_bench_data.h"
#include "psql_tool.h"
#include "record_sources.h"
#include "results.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

using Search = BenchSearch;

QString key(int cards, const Search& search, const char* who)
{
    return QStringLiteral("%1|%2|%3").arg(cards).arg(QString::fromLatin1(search.name), QString::fromLatin1(who));
}

std::vector<Search> searches()
{
    std::vector<Search> all = benchSearches();
    all.insert(all.end(), patternSearches().begin(), patternSearches().end());
    return all;
}

double caseNumberFor(const Search& search, int cards)
{
    return search.byCaseNumber && !search.missing ? double(generatedCaseNumber(cards)) : 0.0;
}

void ours(benchmark::State& state, int cards, Search search)
{
    timeSearch(state, recordSourceOn(postgresBenchDatabase(cards)), search, caseNumberFor(search, cards),
               key(cards, search, "ours"));
}

void plainScan(benchmark::State& state, int cards, Search search)
{
    const std::vector<double> times
        = psqlTimes(postgresBenchDatabase(cards),
                    plainIlikeQuery(qlonglong(caseNumberFor(search, cards)), search.pattern, lookup::pensionerRowLimit),
                    int(state.max_iterations));
    Results::instance().addAll(key(cards, search, "scan"), times);
    size_t i = 0;
    for (auto _ : state)
        state.SetIterationTime(times.empty() ? 0 : times[i++ % times.size()]);
}

std::vector<int> sizes()
{
    return benchSizes(QStringLiteral("1000000,10000000"));
}

void registerAll()
{
    for (const int cards : sizes()) {
        preparePostgresBenchDatabase(cards);
        for (const Search& search : searches()) {
            const std::string name
                = QStringLiteral("postgres/%1/%2").arg(cards).arg(QString::fromLatin1(search.name)).toStdString();
            auto* own = benchmark::RegisterBenchmark((name + "/ours").c_str(), ours, cards, search)
                            ->Unit(benchmark::kMillisecond);
            if (search.fromIndex)
                own->MinTime(0.5);
            else
                own->Iterations(3);
            benchmark::RegisterBenchmark((name + "/plain ILIKE scan").c_str(), plainScan, cards, search)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(cards >= 10000000 ? 3 : 5);
        }
    }
}

// A search that an index can answer: 10 ms at the most; any other no
// slower than the plain table's scan.
QString verdict(const Search& search, double ours, double scan)
{
    const bool met = search.fromIndex ? ours <= 10 : scan > 0 && ours <= scan;
    return QStringLiteral("%1 (%2)").arg(met ? QStringLiteral("met") : QStringLiteral("MISSED"),
                                         search.fromIndex ? QStringLiteral("<= 10 ms")
                                                          : QStringLiteral("<= 1.0x scan"));
}

void printSummary()
{
    std::printf("\n%-9s %s %10s %12s %10s  %s\n", "cards",
                QString::fromLatin1("search").leftJustified(34).toUtf8().data(), "ours ms", "scan ms", "ours/scan",
                "target");
    for (const int cards : sizes()) {
        for (const Search& search : searches()) {
            const double o = Results::instance().medianMs(key(cards, search, "ours"));
            const double s = Results::instance().medianMs(key(cards, search, "scan"));
            if (o < 0)
                continue;
            std::printf("%-9d %s %10.3f %12.3f %10.3f  %s\n", cards,
                        QString::fromUtf8(search.name).leftJustified(34).toUtf8().constData(), o, s,
                        s > 0 ? o / s : 0.0, qPrintable(verdict(search, o, s)));
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (postgresBenchServer().isEmpty()) {
        std::printf("bench_search_postgres: skipped: set NADBAVKA_BENCH_POSTGRES=postgresql://USER@HOST:PORT "
                    "(a role that may create databases) to measure the searches on a PostgreSQL server\n");
        return 0;
    }
    try {
        registerAll();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_search_postgres: %s\n", e.what());
        return 1;
    }
    runBenchmarks(argc, argv, printSummary);
    closeRecordSources();
    return 0;
}

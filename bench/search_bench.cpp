// Search latency through the program's own record source, beside the stock
// sqlite3 tool running the same query on the same file: with its built-in
// LIKE, which folds ASCII letters only and so finds no Cyrillic name (a
// floor of the cost, not the same search), as written and as a table scan;
// and with a loadable like() that folds as the program does, which is the
// same search and is checked to give the same rows.
#include "bench_data.h"
#include "lookup/ado_query.h"
#include "lookup/pensioner_query.h"
#include "lookup/record_set.h"
#include "record_sources.h"
#include "results.h"
#include "sqlite_tool.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

using Search = BenchSearch;

// One card file and what it is called in the tables: a size, or a name.
struct Table {
    QString label;
    int cards;
    QString database;
    std::vector<Search> searches;
    qlonglong caseNumber; // of an existing card
};

enum class Tool { BuiltIn, Scan, FoldingLike };

double caseNumberFor(const Search& search, const Table& table)
{
    if (!search.byCaseNumber)
        return 0;
    return search.missing ? 0.0 : double(table.caseNumber);
}

QString key(const Table& table, const Search& search, const char* who)
{
    return QStringLiteral("%1|%2|%3").arg(table.label, QString::fromLatin1(search.name), QString::fromLatin1(who));
}

const char* toolKey(Tool tool)
{
    return tool == Tool::BuiltIn ? "tool" : tool == Tool::Scan ? "scan" : "like";
}

// Whether the shell with the folding like() gave the program's rows.
std::map<QString, bool>& sameRows()
{
    static std::map<QString, bool> all;
    return all;
}

// Case number and name of each row (an address may run over lines).
QStringList programRows(lookup::AdoQuery& query)
{
    QStringList rows;
    for (int r = 0; r < query.rowCount(); ++r)
        rows << query.records()->value(r, 0).toString() + QLatin1Char('|') + query.records()->value(r, 1).toString();
    return rows;
}

void ours(benchmark::State& state, Table table, Search search)
{
    lookup::AdoQuery& query = recordSourceOn(table.database);
    timeSearch(state, query, search, caseNumberFor(search, table), key(table, search, "ours"));
    const QString sql
        = literalPensionerQuery(caseNumberFor(search, table), search.pattern, false, lookup::pensionerRowLimit)
              .replace(QLatin1String("delo,nampns,adres,pstind"), QLatin1String("delo,nampns"));
    sameRows()[key(table, search, "like")]
        = sqliteToolRows(table.database, sql, foldingLikeSetup()) == programRows(query);
}

void tool(benchmark::State& state, Table table, Search search, Tool kind)
{
    const QString sql = literalPensionerQuery(caseNumberFor(search, table), search.pattern, kind == Tool::Scan,
                                              lookup::pensionerRowLimit);
    const std::vector<double> times = sqliteToolTimes(table.database, sql, int(state.max_iterations),
                                                      kind == Tool::FoldingLike ? foldingLikeSetup() : QString());
    Results::instance().addAll(key(table, search, toolKey(kind)), times);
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

std::vector<Table>& tables()
{
    static std::vector<Table> all;
    return all;
}

void makeTables(const QString& folder)
{
    for (const int cards : sizes()) {
        const QString database = benchDatabase(folder, cards);
        tables().push_back({QString::number(cards), cards, database, searches(), existingCaseNumber(database)});
    }
    tables().push_back({QStringLiteral("same name"),
                        sameNameCards + 1,
                        sameNameDatabase(folder),
                        {{"case number, 100,000 equal names", true, QStringLiteral("SOS")}},
                        sameNameCaseNumber});
}

void registerAll()
{
    for (const Table& table : tables()) {
        const bool large = table.cards >= 1000000;
        for (const Search& search : table.searches) {
            const std::string name
                = QStringLiteral("search/%1/%2").arg(table.label, QString::fromLatin1(search.name)).toStdString();
            auto* own = benchmark::RegisterBenchmark((name + "/ours").c_str(), ours, table, search)
                            ->Unit(benchmark::kMillisecond);
            if (table.cards >= 10000000 && !search.fromIndex)
                own->Iterations(3); // seconds each: a median of three, as the tool's
            else
                own->MinTime(large ? 1.0 : 0.3);
            const std::pair<const char*, Tool> tools[] = {
                {"/sqlite3 same SQL", Tool::BuiltIn},
                {"/sqlite3 table scan", Tool::Scan},
                {"/sqlite3 folding like()", Tool::FoldingLike},
            };
            for (const auto& [suffix, kind] : tools)
                benchmark::RegisterBenchmark((name + suffix).c_str(), tool, table, search, kind)
                    ->Unit(benchmark::kMillisecond)
                    ->UseManualTime()
                    ->Iterations(table.cards >= 10000000 ? 3
                                     : large             ? 5
                                                         : 15);
        }
    }
}

// Every search at 100,000 and 1,000,000 cards: no slower than the
// engine's own scan of the table. One that an index answers: 10 ms at the
// most (from 100,000 cards on), and an existing case number 1 ms from
// 1,000,000 on and among equal names.
QString verdict(const Table& table, const Search& search, double ours, double scan)
{
    if (table.cards < 100000)
        return QStringLiteral("-");
    QStringList targets;
    bool met = true;
    const auto target = [&](bool ok, const QString& what) {
        targets << what;
        met = met && ok;
    };
    if (table.cards <= 1000000)
        target(scan > 0 && ours <= scan, QStringLiteral("<= 1.0x scan"));
    if (search.byCaseNumber && !search.missing && table.cards >= sameNameCards)
        target(ours <= 1, QStringLiteral("<= 1 ms"));
    else if (search.fromIndex)
        target(ours <= 10, QStringLiteral("<= 10 ms"));
    if (targets.isEmpty())
        return QStringLiteral("-");
    return QStringLiteral("%1 (%2)").arg(met ? QStringLiteral("met") : QStringLiteral("MISSED"), targets.join(", "));
}

// A text padded to a width in characters, not bytes.
QByteArray padded(const QString& text, int width)
{
    return text.leftJustified(width).toUtf8();
}

void printSummary()
{
    std::printf("\n%s %s %9s %11s %11s %11s %5s %9s %9s  %s\n", padded(QStringLiteral("cards"), 9).constData(),
                padded(QStringLiteral("search"), 34).constData(), "ours ms", "sqlite3 ms", "scan ms", "like() ms",
                "rows", "ours/scan", "ours/like", "target");
    for (const Table& table : tables()) {
        for (const Search& search : table.searches) {
            const Results& r = Results::instance();
            const double o = r.medianMs(key(table, search, "ours"));
            const double t = r.medianMs(key(table, search, "tool"));
            const double s = r.medianMs(key(table, search, "scan"));
            const double l = r.medianMs(key(table, search, "like"));
            if (o < 0)
                continue;
            const auto same = sameRows().find(key(table, search, "like"));
            const char* rows = same == sameRows().end() ? "-" : same->second ? "same" : "DIFF";
            std::printf("%s %s %9.3f %11.3f %11.3f %11.3f %5s %9.2f %9.3f  %s\n", padded(table.label, 9).constData(),
                        padded(QString::fromUtf8(search.name), 34).constData(), o, t, s, l, rows, s > 0 ? o / s : 0.0,
                        l > 0 ? o / l : 0.0, qPrintable(verdict(table, search, o, s)));
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    makeTables(qEnvironmentVariable("NADBAVKA_BENCH_DATA", QStringLiteral("bench-data")));
    registerAll();
    runBenchmarks(argc, argv, printSummary);
    closeRecordSources();
    return 0;
}

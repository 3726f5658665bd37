/*
 * Keeps one open connection and query per database and times searches on them. A benchmark takes
 * its query from recordSourceOn() and hands it to timeSearch(), which runs the search once
 * unmeasured and then once per iteration, storing the times in Results. The queries stay open
 * between benchmarks until closeRecordSources() drops them all.
 */
#include "record_sources.h"

#include "lookup/ado_connection.h"
#include "lookup/ado_query.h"
#include "lookup/pensioner_query.h"
#include "results.h"

#include <QElapsedTimer>

#include <map>
#include <memory>

const std::vector<BenchSearch>& benchSearches()
{
    static const std::vector<BenchSearch> all{
        {"case number, existing", true, QStringLiteral("SOS")},
        {"case number, missing", true, QStringLiteral("SOS"), true}, // 00000: no card has it
        {"name, common beginning", false, QStringLiteral("смирнов%")},
        {"name, rare beginning", false, QStringLiteral("федотов антон михайлович%")},
        {"every name (%)", false, QStringLiteral("%")},
    };
    return all;
}

const std::vector<BenchSearch>& patternSearches()
{
    // Where two flags end an entry, they are missing and fromIndex; the second false marks a
    // pattern that an index cannot answer, so the table is read.
    static const std::vector<BenchSearch> all{
        {"one letter (с%)", false, QStringLiteral("с%")},
        {"letter, %, letter (с%в%)", false, QStringLiteral("с%в%")},
        {"no name begins so (щщщ%)", false, QStringLiteral("щщщ%")},
        {"_ then letters (_мирнов%)", false, QStringLiteral("_мирнов%")},
        {"_ then no match (_щщщ%)", false, QStringLiteral("_щщщ%")},
        {"% then letters (%ильич%)", false, QStringLiteral("%ильич%"), false, false},
        {"% then no match (%щщщ%)", false, QStringLiteral("%щщщ%"), false, false},
        {"% then no ending (%щщщ)", false, QStringLiteral("%щщщ"), false, false},
        {"many _ then no match (15 _, щ%)", false, QStringLiteral("_______________щ%"), false, false},
    };
    return all;
}

namespace {

// Members are destroyed in reverse order, so the query goes before the connection it was made on.
struct Source {
    std::unique_ptr<lookup::AdoConnection> connection;
    std::unique_ptr<lookup::AdoQuery> query;
};

// Keyed by connection string. A std::map does not move its entries when others are added, so
// references to them hold until the map is cleared.
std::map<QString, Source>& sources()
{
    static std::map<QString, Source> all;
    return all;
}

} // namespace

lookup::AdoQuery& recordSourceOn(const QString& connectionString)
{
    Source& source = sources()[connectionString];
    // operator[] has just inserted an empty Source if the string is new, so a null query means
    // first use.
    if (!source.query) {
        source.connection = std::make_unique<lookup::AdoConnection>(QStringLiteral("ADOCon"), connectionString);
        lookup::indexPensionerTable(*source.connection);
        source.query = std::make_unique<lookup::AdoQuery>(*source.connection, QStringLiteral("ADOcart"),
                                                          lookup::pensionerQuerySql(), lookup::pensionerRowLimit);
        source.connection->open();
    }
    return *source.query;
}

void closeRecordSources()
{
    // References that recordSourceOn() gave out are invalid from here on; a later call would build
    // a new source.
    sources().clear();
}

namespace {

void runSearch(lookup::AdoQuery& query, const BenchSearch& search, double caseNumber)
{
    query.setParameter(0, search.byCaseNumber ? QVariant(caseNumber) : QVariant(0));
    query.setParameter(1, search.pattern);
    // The query is reused, so the previous search is closed before the next one opens.
    query.close();
    query.open();
    benchmark::DoNotOptimize(query.rowCount());
}

} // namespace

void timeSearch(benchmark::State& state, lookup::AdoQuery& query, const BenchSearch& search, double caseNumber,
                const QString& resultKey)
{
    runSearch(query, search, caseNumber); // warms the page cache, as the stock tool's first run does; not counted
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        runSearch(query, search, caseNumber);
        // Stored in seconds: 2,500,000 ns becomes 0.0025. The clock is read before add() runs, so
        // storing is not timed.
        Results::instance().add(resultKey, double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["rows"] = query.rowCount();
}

std::vector<int> benchSizes(const QString& byDefault)
{
    std::vector<int> all;
    // "10000,,100000" gives two sizes, as empty parts are skipped. A variable that is set but
    // empty gives none, not the default.
    for (const QString& size :
         qEnvironmentVariable("NADBAVKA_BENCH_SIZES", byDefault).split(QLatin1Char(','), Qt::SkipEmptyParts))
        all.push_back(size.toInt());
    return all;
}

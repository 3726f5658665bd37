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

namespace {

struct Source {
    std::unique_ptr<lookup::AdoConnection> connection;
    std::unique_ptr<lookup::AdoQuery> query;
};

std::map<QString, Source>& sources()
{
    static std::map<QString, Source> all;
    return all;
}

} // namespace

lookup::AdoQuery& recordSourceOn(const QString& connectionString)
{
    Source& source = sources()[connectionString];
    if (!source.query) {
        source.connection = std::make_unique<lookup::AdoConnection>(QStringLiteral("ADOCon"), connectionString);
        lookup::indexPensionerTable(*source.connection);
        source.query = std::make_unique<lookup::AdoQuery>(*source.connection, QStringLiteral("ADOcart"),
                                                          lookup::pensionerQuerySql(), lookup::PensionerRowLimit);
        source.connection->open();
    }
    return *source.query;
}

void closeRecordSources() { sources().clear(); }

void timeSearch(benchmark::State& state, lookup::AdoQuery& query, const BenchSearch& search, double caseNumber,
                const QString& resultKey)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        query.setParameter(0, search.byCaseNumber ? QVariant(caseNumber) : QVariant(0));
        query.setParameter(1, search.pattern);
        query.close();
        query.open();
        benchmark::DoNotOptimize(query.rowCount());
        Results::instance().add(resultKey, double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["rows"] = query.rowCount();
}

std::vector<int> benchSizes(const QString& byDefault)
{
    std::vector<int> all;
    for (const QString& size : qEnvironmentVariable("NADBAVKA_BENCH_SIZES", byDefault).split(QLatin1Char(','), Qt::SkipEmptyParts))
        all.push_back(size.toInt());
    return all;
}

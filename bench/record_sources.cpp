#include "record_sources.h"

#include "lookup/ado_connection.h"
#include "lookup/ado_query.h"
#include "lookup/pensioner_query.h"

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

#include "lookup/indexed_table_setup.h"

#include "lookup/ado_connection.h"
#include "lookup/sqlite/case_number_match.h"
#include "lookup/sqlite/indexed_card_table.h"
#include "lookup/sqlite/search_hint.h"

#include <memory>

namespace lookup {

void serveThroughIndexes(AdoConnection& connection, const QString& table, const QString& nameColumn,
                         const QString& numberColumn)
{
    // The indexed tables of every database the connection opens read the
    // values from here; the connection keeps it as long as them.
    auto hint = std::make_shared<SearchHint>();
    connection.addSqliteSetup([=](sqlite3* db, const QString& path, QString& notice) {
        if (!registerCaseNumberMatch(db))
            return false;
        const QString reason = QString::fromStdString(installIndexedTable(
            db, table.toStdString(), nameColumn.toStdString(), numberColumn.toStdString(), hint.get()));
        if (!reason.isEmpty())
            notice = QStringLiteral("поиск читает всю таблицу %1 в «%2»: %3").arg(table, path, reason);
        return true;
    });
    connection.addPrepareHook([hint](const std::vector<QVariant>& parameters) { *hint = searchHintFor(parameters); });
}

} // namespace lookup

#include "lookup/pensioner_query.h"

#include "common/card_table.h"
#include "lookup/ado_connection.h"
#include "lookup/indexed_table_setup.h"
#include "lookup/sqlite/case_number_match.h"

namespace lookup {
namespace {

QString latin1(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// SELECT delo,nampns,adres,pstind
// FROM cartN
// WHERE (<the case number is :PD> OR nampns LIKE :PF)
// ORDER BY nampns
QString pensionerQueryWhere(const QString& caseNumberIsPd)
{
    using namespace common::cardtable;
    return QStringLiteral("SELECT %1\nFROM %2\nWHERE (%3 OR %4 LIKE :PF) \nORDER BY %4")
        .arg(latin1(columnList(",")), latin1(sqliteTableName), caseNumberIsPd, latin1(column(Nampns)));
}

} // namespace

QString pensionerQuerySql()
{
    return pensionerQueryWhere(latin1(common::cardtable::column(common::cardtable::Delo)) + QStringLiteral("=:PD"));
}

// SQLite compares a column with a number by the column's affinity: in a
// TEXT column the number 123.0 becomes the text '123.0', and in a column
// of no type a text is never equal to a number, so a card file made
// elsewhere (a CSV file imported by the sqlite3 shell makes every column
// TEXT) would find no card by its case number. The program's own rule
// says what is equal instead (lookup/case_number_match.h); a server keeps
// delo an integer and compares as it is.
QString sqlitePensionerQuerySql()
{
    return pensionerQueryWhere(
        QStringLiteral("%1(%2,:PD)")
            .arg(QLatin1String(caseNumberFunction), latin1(common::cardtable::column(common::cardtable::Delo))));
}

// On a server, the table's loader gives the search as a function of the
// two values and the row limit (postgres/pg_card_schema.h), which
// reads each side of the OR in name order and stops at the rows wanted.
QString postgresPensionerQuerySql()
{
    using namespace common::cardtable;
    return QStringLiteral("SELECT %1\nFROM %2(:PD,:PF,%3)\nORDER BY %4")
        .arg(latin1(columnList(",")), QLatin1String(postgresSearchFunction))
        .arg(pensionerRowLimit)
        .arg(latin1(column(Nampns)));
}

void indexPensionerTable(AdoConnection& connection)
{
    using namespace common::cardtable;
    serveThroughIndexes(connection, latin1(sqliteTableName), latin1(column(Nampns)), latin1(column(Delo)));
    connection.runOnSqliteAs(pensionerQuerySql(), sqlitePensionerQuerySql());
    // The function of the table's own schema: one of another schema on the
    // search path would search the table of an older loader.
    connection.runOnPostgresAs(
        pensionerQuerySql(), postgresPensionerQuerySql(),
        QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_proc p JOIN pg_class c ON c.relnamespace = p.pronamespace "
                       "WHERE p.oid = to_regprocedure('%1(integer,text,integer)') AND c.oid = to_regclass('%2'))")
            .arg(QLatin1String(postgresSearchFunction), latin1(postgresTableName)),
        QStringLiteral(
            "в базе данных %1 нет функции поиска %2, которую пишет nadbavka-load-postgres: поиск читает "
            "таблицу cartn как есть и медленнее; загрузите таблицу заново (nadbavka-load-postgres --replace)")
            .arg(QStringLiteral("%1"), QLatin1String(postgresSearchFunction)));
}

} // namespace lookup

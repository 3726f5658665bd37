#include "lookup/pensioner_query.h"

#include "lookup/ado_connection.h"
#include "lookup/indexed_table_setup.h"
#include "lookup/sqlite/case_number_match.h"

namespace lookup {

QString pensionerQuerySql()
{
    return QStringLiteral("SELECT delo,nampns,adres,pstind\n"
                          "FROM cartN\n"
                          "WHERE (delo=:PD OR nampns LIKE :PF) \n"
                          "ORDER BY nampns");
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
    return QStringLiteral("SELECT delo,nampns,adres,pstind\n"
                          "FROM cartN\n"
                          "WHERE (%1(delo,:PD) OR nampns LIKE :PF) \n"
                          "ORDER BY nampns")
        .arg(QLatin1String(CaseNumberFunction));
}

void indexPensionerTable(AdoConnection& connection)
{
    serveThroughIndexes(connection, QStringLiteral("cartN"), QStringLiteral("nampns"), QStringLiteral("delo"));
    connection.runOnSqliteAs(pensionerQuerySql(), sqlitePensionerQuerySql());
}

} // namespace lookup

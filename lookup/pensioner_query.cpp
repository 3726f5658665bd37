#include "lookup/pensioner_query.h"

#include "lookup/ado_connection.h"

namespace lookup {

QString pensionerQuerySql()
{
    return QStringLiteral("SELECT delo,nampns,adres,pstind\n"
                          "FROM cartN\n"
                          "WHERE (delo=:PD OR nampns LIKE :PF) \n"
                          "ORDER BY nampns");
}

void indexPensionerTable(AdoConnection& connection)
{
    connection.indexTable(QStringLiteral("cartN"), QStringLiteral("nampns"), QStringLiteral("delo"));
}

} // namespace lookup

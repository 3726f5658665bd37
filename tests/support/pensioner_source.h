#pragma once
// A connection and the pensioner query on it, as the window makes them,
// for the tests of the record source and of what binds to it. The query's
// text is written out here, as the window's definition gives it, rather
// than taken from the program, so that a change to the program's text is
// seen by the tests.

#include "lookup/ado_connection.h"
#include "lookup/ado_query.h"

#include <QString>
#include <QStringList>
#include <QVariant>

inline const QString pensionerSql = QStringLiteral("SELECT delo,nampns,adres,pstind\n"
                                                   "FROM cartN\n"
                                                   "WHERE (delo=:PD OR nampns LIKE :PF) \n"
                                                   "ORDER BY nampns");

struct PensionerSource {
    explicit PensionerSource(const QString& database)
        : connection(QStringLiteral("ADOCon"), database), query(connection, QStringLiteral("ADOcart"), pensionerSql, 5)
    {
    }
    void search(const QVariant& pd, const QString& pf)
    {
        query.setParameter(0, pd);
        query.setParameter(1, pf);
        query.open();
    }
    QStringList names()
    {
        QStringList all;
        const int column = query.records()->columnOf(QStringLiteral("nampns"));
        for (int row = 0; row < query.records()->rowCount(); ++row)
            all << query.records()->value(row, column).toString();
        return all;
    }
    lookup::AdoConnection connection;
    lookup::AdoQuery query;
};

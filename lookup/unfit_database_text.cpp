/*
 * Turns an error from a statement that could not be prepared into one Russian sentence. The engine
 * decides how the error is read: by the wording of the message for SQLite, by SQLSTATE and the
 * quoted name for PostgreSQL. The finding then picks the phrase, and for a missing column the
 * statement's own text supplies the table. An error that fits neither kind still gets a general
 * phrase.
 */
#include "lookup/unfit_database_text.h"

#include "lookup/sql_error_text.h"

#include <QSqlError>
#include <QStringList>

namespace lookup {
namespace {

enum class Missing { Nothing, Table, Column };

struct Finding {
    Missing missing = Missing::Nothing;
    QString name;
};

// SQLite: "no such table: cartN", "no such column: pstind".
Finding fromSqlite(const QString& text)
{
    for (const auto& [prefix, missing] : {std::pair{QLatin1String("no such table: "), Missing::Table},
                                          std::pair{QLatin1String("no such column: "), Missing::Column}}) {
        // The name is the first word after the prefix, so anything that follows it is dropped: "no
        // such column: pstind" gives Column and "pstind".
        const qsizetype at = text.indexOf(prefix);
        if (at >= 0)
            return {missing, text.mid(at + prefix.size()).section(QLatin1Char(' '), 0, 0).trimmed()};
    }
    return {};
}

// PostgreSQL, in whatever language the server speaks: the SQLSTATE says
// what is missing, and the message quotes its name.
Finding fromPostgres(const QSqlError& error)
{
    const QString code = error.nativeErrorCode();
    const Missing missing = code == QLatin1String("42P01") ? Missing::Table
        : code == QLatin1String("42703")                   ? Missing::Column
                                                           : Missing::Nothing;
    const QString text = error.databaseText();
    const qsizetype open = text.indexOf(QLatin1Char('"'));
    // Stays -1 when there is no opening quote, so the one test of close below covers both quotes.
    const qsizetype close = open >= 0 ? text.indexOf(QLatin1Char('"'), open + 1) : -1;
    if (missing == Missing::Nothing || close < 0)
        return {};
    // In 'relation "cart1" does not exist' the quotes stand at 9 and 15, so five characters are
    // taken from 10 on.
    return {missing, text.mid(open + 1, close - open - 1)};
}

// The table a one-table statement reads: the name after FROM.
QString tableOf(const QString& sql)
{
    // simplified() turns line breaks and runs of spaces into single spaces, so a statement laid
    // out over several lines splits into the same words.
    const QStringList words = sql.simplified().split(QLatin1Char(' '));
    // Stops one word short of the end, so a FROM with nothing after it gives an empty name.
    for (qsizetype i = 0; i + 1 < words.size(); ++i) {
        if (words[i].compare(QLatin1String("FROM"), Qt::CaseInsensitive) == 0)
            return words[i + 1];
    }
    return {};
}

QString whatIsMissing(const Finding& finding, const QString& sql)
{
    switch (finding.missing) {
    case Missing::Table:
        return QStringLiteral("в ней нет таблицы %1").arg(finding.name);
    case Missing::Column: {
        const QString table = tableOf(sql);
        return table.isEmpty() ? QStringLiteral("в ней нет столбца %1").arg(finding.name)
                               : QStringLiteral("в таблице %1 нет столбца %2").arg(table, finding.name);
    }
    case Missing::Nothing:
        break;
    }
    return QStringLiteral("запрос программы к ней не готовится");
}

} // namespace

QString unfitDatabaseText(const DatabaseTarget& target, const QString& sql, const QSqlError& error)
{
    const bool sqlite = target.engine == DatabaseTarget::Engine::Sqlite;
    const Finding finding = sqlite ? fromSqlite(error.databaseText()) : fromPostgres(error);
    // The engine's words alone, without the driver's own line after them.
    const QString detail
        = sqlErrorText(QSqlError(QString(), error.databaseText(), error.type(), error.nativeErrorCode()));
    // One arg() call with four texts fills all the places at once, so a "%1" inside a name or
    // message is not taken for a place to fill.
    return QStringLiteral("база данных «%1» не подходит программе: %2 (сообщение %3: %4)")
        .arg(target.describe(), whatIsMissing(finding, sql),
             sqlite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL"), detail);
}

} // namespace lookup

#include "lookup/sql_error_text.h"

#include <QSqlError>
#include <QStringList>

namespace lookup {
namespace {

// "LINE 2: FROM cartN" and the caret line under it only point into the
// statement, which the reader of the box never wrote.
bool pointsIntoTheStatement(const QString& line, bool afterStatementLine)
{
    if (line.startsWith(QLatin1String("LINE ")))
        return true;
    return afterStatementLine && !line.isEmpty()
        && line.count(QLatin1Char('^')) + line.count(QLatin1Char(' ')) == line.size();
}

} // namespace

QString sqlErrorText(const QSqlError& error)
{
    QStringList kept;
    bool afterStatementLine = false;
    for (const QString& raw : error.text().split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        const bool drop
            = line.isEmpty() || line == QLatin1String("()") || pointsIntoTheStatement(line, afterStatementLine);
        afterStatementLine = line.startsWith(QLatin1String("LINE "));
        if (!drop)
            kept << line;
    }
    const QString text = kept.join(QLatin1Char(' '));
    return text.isEmpty() ? QStringLiteral("соединение с базой данных потеряно") : text;
}

} // namespace lookup

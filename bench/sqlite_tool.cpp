/*
 * Writes a script of dot-commands and SQL to the standard input of a sqlite3 process and works on
 * the text it prints. The timing and the row functions each put the caller's setup text first and
 * hand the script to one shared runner, which blocks until the process ends.
 */
#include "sqlite_tool.h"

#include <QProcess>
#include <QRegularExpression>

namespace {

QString runTool(const QString& database, const QString& script)
{
    QProcess tool;
    tool.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), database});
    tool.write(script.toUtf8());
    // End of input is what makes the tool quit; without it the wait below, which has no time
    // limit, would not return.
    tool.closeWriteChannel();
    tool.waitForFinished(-1);
    return QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
}

} // namespace

std::vector<double> sqliteToolTimes(const QString& database, const QString& statement, int times, const QString& setup)
{
    // The setup text has to end in a newline, as the next dot-command follows it directly.
    QString script = setup + QStringLiteral(".output /dev/null\n");
    script += statement + QStringLiteral(";\n"); // a first run to warm the page cache, not counted
    // Switched on after the warming run, so that run prints no time: with times = 3 the statement
    // runs four times and gives three numbers.
    script += QStringLiteral(".timer on\n");
    for (int i = 0; i < times; ++i)
        script += statement + QStringLiteral(";\n");
    static const QRegularExpression runTime(QStringLiteral("Run Time: real ([0-9.]+)"));
    std::vector<double> seconds;
    const QString output = runTool(database, script);
    for (auto it = runTime.globalMatch(output); it.hasNext();)
        seconds.push_back(it.next().captured(1).toDouble());
    return seconds;
}

QStringList sqliteToolRows(const QString& database, const QString& statement, const QString& setup)
{
    return runTool(database, setup + QStringLiteral(".mode list\n.separator |\n") + statement + QStringLiteral(";\n"))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString literalPensionerQuery(double pd, const QString& pf, bool notIndexed, int limit)
{
    QString pattern = pf;
    // A quote is doubled to stay inside the SQL literal; % and _ keep their meaning for LIKE.
    pattern.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral("SELECT delo,nampns,adres,pstind FROM cartN%1 WHERE (delo=%2 OR nampns LIKE '%3') "
                          "ORDER BY nampns LIMIT %4")
        .arg(notIndexed ? QStringLiteral(" NOT INDEXED") : QString())
        .arg(pd, 0, 'f', 1)
        .arg(pattern)
        .arg(limit);
}

QString foldingLikeSetup()
{
    return QStringLiteral(".load %1\n").arg(QStringLiteral(NADBAVKA_BENCH_FOLDING_LIKE));
}

/*
 * Feeds a script to a single psql process through its standard input and picks the run times out
 * of what it prints. The query builder beside it gives SQL text without a closing semicolon, which
 * the script adds itself.
 */
#include "psql_tool.h"

#include <QProcess>
#include <QRegularExpression>

std::vector<double> psqlTimes(const QString& connectionString, const QString& statement, int times)
{
    // The order matters: results are redirected before anything runs, and the timer is switched on
    // only after the warming run, so that run prints no time.
    QString script = QStringLiteral("\\o /dev/null\n");
    script += statement + QStringLiteral(";\n");
    script += QStringLiteral("\\timing on\n");
    for (int i = 0; i < times; ++i)
        script += statement + QStringLiteral(";\n");
    QProcess tool;
    tool.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), connectionString});
    tool.write(script.toUtf8());
    // Ends psql's input so that it exits; without this the unlimited wait below would not return.
    tool.closeWriteChannel();
    tool.waitForFinished(-1);
    static const QRegularExpression runTime(QStringLiteral("Time: ([0-9.]+) ms"));
    std::vector<double> seconds;
    const QString output = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
    for (auto it = runTime.globalMatch(output); it.hasNext();)
        seconds.push_back(it.next().captured(1).toDouble() / 1000);
    return seconds;
}

QString plainIlikeQuery(qlonglong pd, const QString& pf, int limit)
{
    QString pattern = pf;
    pattern.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral("SELECT delo,nampns,adres,pstind FROM plain_cards WHERE (delo=%1 OR nampns ILIKE '%2') "
                          "ORDER BY nampns LIMIT %3")
        .arg(pd)
        .arg(pattern)
        .arg(limit);
}

#include "sqlite_tool.h"

#include <QProcess>
#include <QRegularExpression>

std::vector<double> sqliteToolTimes(const QString& database, const QString& statement, int times)
{
    QString script = QStringLiteral(".output /dev/null\n");
    script += statement + QStringLiteral(";\n"); // a first run to warm the page cache, not counted
    script += QStringLiteral(".timer on\n");
    for (int i = 0; i < times; ++i)
        script += statement + QStringLiteral(";\n");
    QProcess tool;
    tool.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), database});
    tool.write(script.toUtf8());
    tool.closeWriteChannel();
    tool.waitForFinished(-1);
    static const QRegularExpression runTime(QStringLiteral("Run Time: real ([0-9.]+)"));
    std::vector<double> seconds;
    const QString output = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
    for (auto it = runTime.globalMatch(output); it.hasNext();)
        seconds.push_back(it.next().captured(1).toDouble());
    return seconds;
}

QString literalPensionerQuery(double pd, const QString& pf, bool notIndexed, int limit)
{
    QString pattern = pf;
    pattern.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral("SELECT delo,nampns,adres,pstind FROM cartN%1 WHERE (delo=%2 OR nampns LIKE '%3') "
                          "ORDER BY nampns LIMIT %4")
        .arg(notIndexed ? QStringLiteral(" NOT INDEXED") : QString())
        .arg(pd, 0, 'f', 1)
        .arg(pattern)
        .arg(limit);
}

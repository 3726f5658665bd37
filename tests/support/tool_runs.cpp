/*
 * Helpers for tests that run a command-line tool as a child process and read a database back as
 * text; a failure in either ends the whole test program through qFatal.
 */
#include "support/tool_runs.h"

#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>

ToolRun runTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    // Two minutes at most. A crash or a failed start ends here too, but a nonzero exit code goes
    // back to the caller.
    if (!tool.waitForFinished(120000) || tool.exitStatus() != QProcess::NormalExit)
        qFatal("%s did not finish", qPrintable(program));
    return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardError())};
}

QStringList tableRows(const QSqlDatabase& database, const QString& sql)
{
    QSqlQuery query(database);
    if (!query.exec(sql))
        qFatal("cannot read the table back: %s", qPrintable(sql));
    QStringList rows;
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < query.record().count(); ++i)
            values << (query.isNull(i) ? QStringLiteral("NULL") : query.value(i).toString());
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

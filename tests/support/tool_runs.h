#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// One run of a command-line tool to its end: its exit status and what it
// said on standard error.
struct ToolRun {
    int exitCode;
    QString errors;
};
ToolRun runTool(const QString& program, const QStringList& arguments);

// The rows a query gives, each as its values' text joined by '|', a NULL
// as "NULL".
QStringList tableRows(const QSqlDatabase& database, const QString& sql);

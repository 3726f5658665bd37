/*
 * Builds SQLite card files for the benchmarks and picks a case number to search for in one. Both
 * builders put the card count in the file name and return at once when that file exists, so
 * changed card contents show only after the old file is deleted. The lookup opens a file
 * read-only, under its own connection name.
 */
#include "bench_data.h"

#include "cards/card_file_writer.h"
#include "cards/card_generator.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>

QString benchDatabase(const QString& folder, int cards)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("cards-%1.db").arg(cards));
    if (QFileInfo::exists(path))
        return path;
    std::fprintf(stderr, "making %s (%d cards)...\n", qPrintable(path), cards);
    nadbavka::cards::CardGenerator generator(7);
    nadbavka::cards::CardFileWriter writer(path.toStdString());
    for (int i = 0; i < cards; ++i)
        writer.add(generator.next());
    writer.finish();
    return path;
}

qlonglong existingCaseNumber(const QString& database)
{
    // Stays 0 when the file does not open or the query gives no row.
    qlonglong number = 0;
    {
        // The inner scope destroys the query and the handle first, as removeDatabase needs the
        // connection to be out of use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-sample"));
        db.setDatabaseName(database);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            query.exec(QStringLiteral("SELECT delo FROM cartN WHERE rowid = (SELECT count(*) / 2 FROM cartN)"));
            if (query.next())
                number = query.value(0).toLongLong();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-sample"));
    return number;
}

QString sameNameDatabase(const QString& folder)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("same-name-%1.db").arg(sameNameCards));
    if (QFileInfo::exists(path))
        return path;
    std::fprintf(stderr, "making %s...\n", qPrintable(path));
    nadbavka::cards::CardFileWriter writer(path.toStdString());
    const std::string name = "Смирнов Иван Петрович";
    for (int i = 0; i <= sameNameCards; ++i) {
        // Card 50,000 gets 99999. The others cycle through 1 to 99,998 (i = 99,997 gives 99,998, i
        // = 99,998 gives 1 again), so none repeats it.
        const long long delo = i == sameNameCards / 2 ? sameNameCaseNumber : i % (sameNameCaseNumber - 1) + 1;
        writer.add({.delo = delo, .nampns = name, .adres = "г. Тальвинск", .pstind = "990099"});
    }
    writer.finish();
    return path;
}

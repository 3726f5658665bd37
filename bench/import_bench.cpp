// nadbavka-import on a million cards, as whole processes: from a CSV file
// as mdb-export writes it, from a Jet 4 and a Jet 3 Access file, each
// beside its floor in the same run. The floor is the same work done with
// the stock tools, the way the README once did it by hand: mdb-export
// reads the Access file (through the same libmdb), and the sqlite3 shell
// makes the table from the CSV file, builds the two indexes and runs
// PRAGMA integrity_check on the file (mapped, as the tool does). The
// largest Access file the writer can make (Jet 4 ends at 2 GB: ten
// million cards) runs only when NADBAVKA_BENCH_IMPORT_LARGEST=1 (about ten
// minutes, 6 GB of disk).

#include "child_process.h"
#include "recorded_runs.h"
#include "results.h"
#include "tools/cards/card_schema.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int cardsMeasured = 1000000;
constexpr int largestMeasured = 10000000;

std::string text(const QString& s)
{
    return s.toStdString();
}

std::vector<std::string> shell(const QString& command)
{
    return {"/bin/sh", "-c", text(command)};
}

QString quoted(const QString& path)
{
    return QLatin1Char('\'') + path + QLatin1Char('\'');
}

QString folder()
{
    static const QString path = [] {
        const QString base = qEnvironmentVariable("NADBAVKA_BENCH_DATA", QStringLiteral("bench-data"));
        const QString dir = QDir(base).filePath(QStringLiteral("import"));
        QDir().mkpath(dir);
        return QDir(dir).absolutePath();
    }();
    return path;
}

QString file(const QString& name)
{
    return QDir(folder()).filePath(name);
}

// Made once and kept between runs.
void make(const QString& path, const QString& command)
{
    if (QFileInfo::exists(path))
        return;
    std::fprintf(stderr, "making %s...\n", qPrintable(path));
    const ChildRun run = runChild(shell(command));
    if (run.status != 0)
        qFatal("cannot make %s", qPrintable(path));
}

QString accessFile(const char* format, int cards)
{
    const QString path = file(QStringLiteral("cards-%1-%2.mdb").arg(cards).arg(QLatin1String(format)));
    make(path,
         QStringLiteral("%1 --%2 --cards %3 %4")
             .arg(QStringLiteral(NADBAVKA_MAKE_MDB), QLatin1String(format))
             .arg(cards)
             .arg(quoted(path)));
    return path;
}

QString csvFile(int cards)
{
    const QString path = file(QStringLiteral("cards-%1.csv").arg(cards));
    make(path,
         QStringLiteral("mdb-export %1 cartN > %2.part && mv %2.part %2")
             .arg(quoted(accessFile("jet4", cards)), quoted(path)));
    return path;
}

// The stock sqlite3 shell doing to a new file what the tool does to its own.
QString sqliteFloor(const QString& csv, const QString& database)
{
    QStringList statements{QStringLiteral("PRAGMA mmap_size=2147418112"),
                           QString::fromLatin1(nadbavka::cards::createCardTable.data(),
                                               static_cast<qsizetype>(nadbavka::cards::createCardTable.size())),
                           QStringLiteral(".import --csv --skip 1 %1 cartN").arg(csv)};
    for (const std::string_view index : nadbavka::cards::createCardIndexes)
        statements << QString::fromLatin1(index.data(), static_cast<qsizetype>(index.size()));
    statements << QStringLiteral("PRAGMA integrity_check");
    QString command = QStringLiteral("rm -f %1 && sqlite3 %1").arg(quoted(database));
    for (const QString& statement : statements)
        command += QLatin1Char(' ') + quoted(statement);
    return command + QStringLiteral(" >/dev/null");
}

void add(const std::string& name, const QString& key, const std::vector<std::string>& command, int iterations)
{
    benchmark::RegisterBenchmark(name.c_str(), runAndRecord, key, command, std::string())
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(iterations);
}

void registerSize(int cards, int iterations, bool jet3)
{
    const QString n = QString::number(cards);
    const std::string label = "import/" + text(n) + " cards/";
    const QString tool = QStringLiteral(NADBAVKA_IMPORT);
    const QString csv = csvFile(cards);
    const QString target = file(QStringLiteral("carta-%1.db").arg(n));
    add(label + "CSV/ours", QStringLiteral("csv%1|ours").arg(n), {text(tool), text(csv), text(target)}, iterations);
    add(label + "CSV/sqlite3 shell", QStringLiteral("csv%1|floor").arg(n),
        shell(sqliteFloor(csv, file(QStringLiteral("floor-%1.db").arg(n)))), iterations);
    QStringList formats{QStringLiteral("jet4")};
    if (jet3)
        formats << QStringLiteral("jet3");
    for (const QString& format : formats) {
        const QString mdb = accessFile(qPrintable(format), cards);
        add(label + text(format) + "/ours", QStringLiteral("%1%2|ours").arg(format, n),
            {text(tool), text(mdb), text(target)}, iterations);
        add(label + text(format) + "/mdb-export", QStringLiteral("%1%2|export").arg(format, n),
            shell(QStringLiteral("mdb-export %1 cartN >/dev/null").arg(quoted(mdb))), iterations);
    }
}

void registerAll()
{
    registerSize(cardsMeasured, 5, true);
    if (qEnvironmentVariable("NADBAVKA_BENCH_IMPORT_LARGEST") == QLatin1String("1"))
        registerSize(largestMeasured, 1, false);
}

void line(const QString& what, double ours, double floor, double peak, double floorPeak)
{
    if (ours < 0 || floor <= 0)
        return; // not run this time
    const bool met = ours <= 1.2 * floor;
    std::printf("%-30s %9.1f %9.1f %7.2f %10.0f %10.0f  %s\n", qPrintable(what), ours / 1000, floor / 1000,
                ours / floor, peak, floorPeak, met ? "met (<= 1.2x floor)" : "MISSED (<= 1.2x floor)");
}

void printSummary()
{
    const Results& r = Results::instance();
    const auto ms = [&](const QString& key) { return r.medianMs(key); };
    const auto mib = [&](const QString& key) { return r.medianMs(key + QStringLiteral("|peak")); };
    std::printf("\n%-30s %9s %9s %7s %10s %10s  %s\n", "import into carta.db", "ours s", "floor s", "ratio", "ours MiB",
                "floor MiB", "target");
    for (const int cards : {cardsMeasured, largestMeasured}) {
        const QString n = QString::number(cards);
        const double sqlite = ms(QStringLiteral("csv%1|floor").arg(n));
        line(QStringLiteral("%1 cards, CSV").arg(n), ms(QStringLiteral("csv%1|ours").arg(n)), sqlite,
             mib(QStringLiteral("csv%1|ours").arg(n)), mib(QStringLiteral("csv%1|floor").arg(n)));
        for (const char* format : {"jet4", "jet3"}) {
            const QString key = QLatin1String(format) + n;
            const double exporter = ms(key + QStringLiteral("|export"));
            if (exporter > 0)
                line(QStringLiteral("%1 cards, %2").arg(n, QLatin1String(format)), ms(key + QStringLiteral("|ours")),
                     exporter + sqlite, mib(key + QStringLiteral("|ours")),
                     std::max(mib(key + QStringLiteral("|export")), mib(QStringLiteral("csv%1|floor").arg(n))));
        }
    }
    std::printf("floor: the sqlite3 shell making the same file from the CSV file (table, .import, both indexes,\n"
                "integrity_check), and for an Access file mdb-export reading it first; peak memory counts\n"
                "the file's pages mapped for integrity_check\n");
}

} // namespace

int main(int argc, char** argv)
{
    registerAll();
    runBenchmarks(argc, argv, printSummary);
    return 0;
}

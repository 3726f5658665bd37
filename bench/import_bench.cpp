// nadbavka-import on a million cards, as whole processes: from a CSV file
// as mdb-export writes it, from a Jet 4 and a Jet 3 Access file, each
// beside its floor in the same run. The floor is the same work done with
// the stock tools, the way the README once did it by hand: for a CSV file
// the sqlite3 shell makes the table from it, builds the two indexes and
// runs PRAGMA integrity_check on the file (mapped); for an Access file the
// same, in one pipeline from mdb-export (through the same libmdb), which
// reads while the shell writes. Peak memory is that of the largest process
// of each (ours: the tool, or the child that reads the Access file). The
// largest Access file the writer can make (Jet 4 ends at 2 GB: ten million
// cards) runs only when NADBAVKA_BENCH_IMPORT_LARGEST=1 (about ten
// minutes, 6 GB of disk).

#include "cards/card_schema.h"
#include "child_process.h"
#include "recorded_runs.h"
#include "results.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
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

// The stock sqlite3 shell doing to a new file what the tool does to its
// own, from a CSV file or, with "/dev/stdin", from a pipe.
QString sqliteFloor(const QString& csv, const QString& database)
{
    QStringList statements{QStringLiteral("PRAGMA mmap_size=2147418112"),
                           QString::fromLatin1(nadbavka::cards::createCardTable.data(),
                                               static_cast<qsizetype>(nadbavka::cards::createCardTable.size())),
                           QStringLiteral(".import --csv --skip 1 %1 cartN").arg(csv)};
    for (const std::string_view index : nadbavka::cards::createCardIndexes)
        statements << QString::fromLatin1(index.data(), static_cast<qsizetype>(index.size()));
    statements << QStringLiteral("PRAGMA integrity_check");
    QString command = QStringLiteral("sqlite3 %1").arg(quoted(database));
    for (const QString& statement : statements)
        command += QLatin1Char(' ') + quoted(statement);
    return QStringLiteral("rm -f %1 && ").arg(quoted(database)) + command + QStringLiteral(" >/dev/null");
}

QString pipelineFloor(const QString& mdb, const QString& database)
{
    return QStringLiteral("mdb-export %1 cartN | ").arg(quoted(mdb))
        + sqliteFloor(QStringLiteral("/dev/stdin"), database)
              .replace(QStringLiteral("rm -f %1 && ").arg(quoted(database)), QString());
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
        const QString floorFile = file(QStringLiteral("pipeline-%1.db").arg(n));
        add(label + text(format) + "/mdb-export | sqlite3", QStringLiteral("%1%2|pipeline").arg(format, n),
            shell(QStringLiteral("rm -f %1 && ").arg(quoted(floorFile)) + pipelineFloor(mdb, floorFile)), iterations);
    }
}

void registerAll()
{
    registerSize(cardsMeasured, 5, true);
    if (qEnvironmentVariable("NADBAVKA_BENCH_IMPORT_LARGEST") == QLatin1String("1"))
        registerSize(largestMeasured, 1, false);
}

void line(const QString& what, double ours, double floor, double peak, double floorPeak, double timeTarget)
{
    if (ours < 0 || floor <= 0)
        return; // not run this time
    const bool fast = ours <= timeTarget * floor;
    const bool small = peak <= 100;
    std::printf("%-24s %8.1f %8.1f %6.2f %9.0f %9.0f  %s, %s\n", qPrintable(what), ours / 1000, floor / 1000,
                ours / floor, peak, floorPeak,
                qPrintable(QStringLiteral("%1 (<= %2x)").arg(QLatin1String(fast ? "met" : "MISSED")).arg(timeTarget)),
                small ? "met (<= 100 MiB)" : "MISSED (<= 100 MiB)");
}

void printSummary()
{
    const Results& r = Results::instance();
    const auto ms = [&](const QString& key) { return r.medianMs(key); };
    const auto mib = [&](const QString& key) { return r.medianMs(key + QStringLiteral("|peak")); };
    double load[3] = {};
    getloadavg(load, 3);
    std::printf("\n%-24s %8s %8s %6s %9s %9s  %s\n", "import into carta.db", "ours s", "floor s", "ratio", "ours MiB",
                "floor MiB", "targets: time, peak memory");
    for (const int cards : {cardsMeasured, largestMeasured}) {
        const QString n = QString::number(cards);
        line(QStringLiteral("%1 cards, CSV").arg(n), ms(QStringLiteral("csv%1|ours").arg(n)),
             ms(QStringLiteral("csv%1|floor").arg(n)), mib(QStringLiteral("csv%1|ours").arg(n)),
             mib(QStringLiteral("csv%1|floor").arg(n)), 1.2);
        for (const char* format : {"jet4", "jet3"}) {
            const QString key = QLatin1String(format) + n;
            line(QStringLiteral("%1 cards, %2").arg(n, QLatin1String(format)), ms(key + QStringLiteral("|ours")),
                 ms(key + QStringLiteral("|pipeline")), mib(key + QStringLiteral("|ours")),
                 mib(key + QStringLiteral("|pipeline")), 1.0);
        }
    }
    std::printf("floor: for CSV the sqlite3 shell making the same file from it (table, .import, both indexes,\n"
                "integrity_check on the mapped file); for an Access file the same from mdb-export through a pipe.\n"
                "Peak memory: the largest process of each. Load average at the end: %.2f %.2f %.2f\n",
                load[0], load[1], load[2]);
}

} // namespace

int main(int argc, char** argv)
{
    registerAll();
    runBenchmarks(argc, argv, printSummary);
    return 0;
}

// Letters by list as whole processes: nadbavka-letters making 1, 1,000 and
// 10,000 letters from a card file of a million into one PDF, with its peak
// memory; beside it, where it is installed, LibreOffice converting one
// OpenDocument text that holds the same 1,000 letters. The cost of a
// letter beyond the first and the growth of memory with the number of
// letters are figures of this run.
#include "bench_data.h"
#include "child_process.h"
#include "libreoffice_letter.h"
#include "libreoffice_letters.h"
#include "recorded_runs.h"
#include "results.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int cards = 1000000;
const int letterCounts[] = {1, 1000, 10000};

const QString& scratch()
{
    static QTemporaryDir dir;
    return *new QString(dir.path());
}

// The first `count` case numbers of the file, each once, and the name of
// the card each one's letter goes to (the first in name order).
struct CaseNumbers {
    QStringList numbers;
    QStringList names;
};

// Asked of the sqlite3 shell: a query over a million cards would leave this
// process large, and a child started from it would report its peak memory
// as its own (exec keeps the high-water mark of the memory it replaces).
CaseNumbers caseNumbers(const QString& database, int count)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"),
                {QStringLiteral("-batch"), QStringLiteral("-readonly"), QStringLiteral("-separator"),
                 QStringLiteral("|"), database,
                 QStringLiteral("SELECT delo, min(nampns) FROM cartN WHERE delo BETWEEN 1 AND 99999 "
                                "GROUP BY delo ORDER BY delo LIMIT %1")
                     .arg(count)});
    shell.waitForFinished(-1);
    CaseNumbers found;
    for (const QString& row : QString::fromUtf8(shell.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        found.numbers << row.section(u'|', 0, 0);
        found.names << row.section(u'|', 1);
    }
    return found;
}

QString writeList(const QStringList& numbers)
{
    const QString path = QDir(scratch()).filePath(QStringLiteral("list-%1.txt").arg(numbers.size()));
    QFile list(path);
    if (list.open(QIODevice::WriteOnly))
        list.write(numbers.join(u'\n').toUtf8());
    return path;
}

// The letters of the students' reminder: two documents, as a department sends them twice a year.
std::vector<std::string> lettersCommand(const QString& database, const QString& list)
{
    return {NADBAVKA_LETTERS_TOOL,
            "--database",
            database.toStdString(),
            "--project",
            NADBAVKA_LETTER_PROJECT,
            "-d",
            "rod",
            "-d",
            "uch",
            "--pdf",
            QDir(scratch()).filePath(QStringLiteral("letters.pdf")).toStdString(),
            list.toStdString()};
}

void registerAll()
{
    const QString folder = qEnvironmentVariable("NADBAVKA_BENCH_DATA", QStringLiteral("bench-data"));
    const QString database = benchDatabase(folder, cards);
    for (const int count : letterCounts) {
        const CaseNumbers numbers = caseNumbers(database, count);
        const std::string name = "letters/" + std::to_string(count) + " of " + std::to_string(cards) + " cards";
        // Exit status 1: letters made, with the numbers that several cards share told of.
        benchmark::RegisterBenchmark((name + "/ours").c_str(), runAndRecordUpTo,
                                     QStringLiteral("letters%1|ours").arg(count),
                                     lettersCommand(database, writeList(numbers.numbers)), 1)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(count >= 10000      ? 1
                             : count >= 1000 ? 3
                                             : 10);
        if (count == 1000 && !LibreOfficeLetter::soffice().isEmpty()) {
            const LibreOfficeLetters letters(scratch(), numbers.names, 2);
            runChild(letters.command()); // the first conversion sets up the private profile: not timed
            benchmark::RegisterBenchmark((name + "/LibreOffice").c_str(), runAndRecord,
                                         QStringLiteral("letters%1|libreoffice").arg(count), letters.command(),
                                         std::string("writer_pdf_Export"))
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(1);
        }
    }
}

QString within(bool met, const char* target)
{
    return (met ? QStringLiteral("met (") : QStringLiteral("MISSED (")) + QString::fromLatin1(target) + ")";
}

void printSummary()
{
    const Results& r = Results::instance();
    const auto ms = [&](int count) { return r.medianMs(QStringLiteral("letters%1|ours").arg(count)); };
    const auto mib = [&](int count) { return r.medianMs(QStringLiteral("letters%1|ours|peak").arg(count)); };
    const double one = ms(1);
    if (one < 0)
        return;
    std::printf("\n%-34s %10s %12s %9s  %s\n", "whole process, one PDF", "ms", "ms a letter", "peak MiB", "target");
    std::printf("%-34s %10.0f %12s %9.1f  %s\n", "1 letter", one, "", mib(1), "the first letter: for reference");
    for (const int count : {1000, 10000}) {
        const double t = ms(count);
        if (t < 0)
            continue;
        const double perLetter = (t - one) / (count - 1);
        const double growth = mib(count) / mib(1);
        std::printf("%-34s %10.0f %12.2f %9.1f  %s; %s\n",
                    qPrintable(QStringLiteral("%1 letters of %2 cards").arg(count).arg(cards)), t, perLetter,
                    mib(count), qPrintable(within(perLetter <= 3.0, "<= 3 ms a letter beyond the first")),
                    qPrintable(within(growth <= 1.25, "peak memory within 1.25x of one letter's")
                               + QStringLiteral(", %1x").arg(growth, 0, 'f', 2)));
    }
    const double libreOffice = r.medianMs(QStringLiteral("letters1000|libreoffice"));
    if (libreOffice < 0) {
        std::printf("%-34s  %s\n", "LibreOffice, the same 1000 letters",
                    LibreOfficeLetter::soffice().isEmpty()
                        ? "not measured: not installed (apt-get install libreoffice-writer-nogui)"
                        : "not measured in this run");
        return;
    }
    std::printf("%-34s %10.0f %12.2f %9.1f  ours %.1fx faster\n", "LibreOffice, the same 1000 letters", libreOffice,
                libreOffice / 1000, r.medianMs(QStringLiteral("letters1000|libreoffice|peak")), libreOffice / ms(1000));
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv); // the LibreOffice letters are written as a text document
    registerAll();
    runBenchmarks(argc, argv, printSummary);
    return 0;
}

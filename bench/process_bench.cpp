// Whole processes: the program's start-up and the letter written to PDF,
// each beside a bare Qt program doing the same as its floor, with the
// peak memory of each; the letter beside LibreOffice converting the same
// letter, where it is installed; and long reports, for growth with the
// page count. Every ratio printed is between figures of this run.
#include "bench_data.h"
#include "child_process.h"
#include "libreoffice_letter.h"
#include "recorded_runs.h"
#include "results.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

QString program(const char* name)
{
    // The directory is a string literal set by the build and joined to the slash at compile time,
    // so the macro must expand to a quoted string.
    return QStringLiteral(NADBAVKA_BENCH_BIN_DIR "/") + QString::fromLatin1(name);
}

std::string text(const QString& s)
{
    return s.toStdString();
}

const QString& scratch()
{
    // Static, so that all calls share one directory, which stays until the process ends and is
    // then removed by Qt with the PDFs in it.
    static QTemporaryDir dir;
    return *new QString(dir.path());
}

// Prepares the data and registers each command under a key such as "letter5|ours". printSummary
// builds the same keys again to find the figures, so a key, a row count or a page count changed
// here must be changed there as well.
void registerAll()
{
    const QString folder = qEnvironmentVariable("NADBAVKA_BENCH_DATA", QStringLiteral("bench-data"));
    const QString startupData = QDir(folder).filePath(QStringLiteral("startup"));
    QDir().mkpath(startupData);
    const QString database = QDir(startupData).filePath(QStringLiteral("carta.db"));
    // The start-up program is given a folder, not a file, so the 10000-card database is copied
    // there as carta.db. A copy already there is kept as it is.
    if (!QFile::exists(database))
        QFile::copy(benchDatabase(folder, 10000), database);

    // The iterations are fixed, so the library doesn't choose a count by itself, and manual time
    // makes it use the time reported for each run instead of its own clock around the call.
    const auto add = [](const std::string& name, const QString& key, std::vector<std::string> command,
                        const char* expected, int iterations) {
        benchmark::RegisterBenchmark(name.c_str(), runAndRecord, key, command, expected)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(iterations);
    };
    add("process/start-up/ours", "startup|ours", {text(program("bench_startup")), text(startupData)}, "activated", 15);
    add("process/start-up/bare Qt controls", "startup|controls", {text(program("bench_bare_controls"))}, "activated",
        15);
    add("process/start-up/bare Qt window", "startup|bare", {text(program("bench_bare_window"))}, "activated", 15);
    const QString pdf = scratch() + QStringLiteral("/letter.pdf");
    const bool libreOffice = !LibreOfficeLetter::soffice().isEmpty();
    // The two sizes of letter that printSummary has lines for.
    for (const int rows : {5, 19}) {
        const std::string r = std::to_string(rows);
        // A letter is expected to report "pages 1"; the reports further down pass only "pages", as
        // their length is approximate.
        add("process/letter to PDF, " + r + " rows/ours", QStringLiteral("letter%1|ours").arg(rows),
            {text(program("bench_letter_pdf")), NADBAVKA_LETTER_PROJECT, text(pdf), r}, "pages 1", 15);
        add("process/letter to PDF, " + r + " rows/bare Qt PDF", QStringLiteral("letter%1|bare").arg(rows),
            {text(program("bench_bare_pdf")), text(pdf), r}, "", 15);
        // The command is copied into the benchmark as strings, so it outlasts the letter object,
        // which ends with this turn of the loop. The files stay in the scratch folder until the
        // process ends.
        if (libreOffice) {
            // The first conversion sets up the private profile: not timed.
            const LibreOfficeLetter letter(scratch(), rows);
            runChild(letter.command());
            add("process/letter to PDF, " + r + " rows/LibreOffice", QStringLiteral("letter%1|libreoffice").arg(rows),
                letter.command(), "writer_pdf_Export", 5);
        }
    }
    for (const int pages : {50, 100, 200}) {
        // Reckons 46 table rows to a page: 50 pages ask for 2300 rows and 200 pages for 9200.
        const std::string rows = std::to_string(pages * 46);
        add("process/report of about " + std::to_string(pages) + " pages/ours",
            QStringLiteral("pages%1|ours").arg(pages),
            {text(program("bench_letter_pdf")), NADBAVKA_LETTER_PROJECT, text(pdf), rows}, "pages", 3);
    }
}

// Prints one row of the summary. A negative time for ours marks a benchmark that has no figures,
// for instance one that was filtered out, and its row is dropped. A floor of 0 means there is none
// to compare with, and the ratio is then printed as 0.00 instead of dividing by it.
void line(const char* what, double ours, double floor, double oursPeak, double floorPeak, const QString& target)
{
    if (ours < 0)
        return; // not run this time
    std::printf("%-28s %9.1f %9.1f %7.2f %11.1f %11.1f  %s\n", what, ours, floor, floor > 0 ? ours / floor : 0.0,
                oursPeak, floorPeak, qPrintable(target));
}

QString within(bool met, const char* target)
{
    return (met ? QStringLiteral("met (") : QStringLiteral("MISSED (")) + QString::fromLatin1(target) + ")";
}

// The letter's margin over LibreOffice, or why there is none this run.
QString besideLibreOffice(double ours, double libreOffice)
{
    // Zero or less means no figure: either the program is not there or its benchmark did not run,
    // and the text tells the two apart.
    if (libreOffice <= 0)
        return LibreOfficeLetter::soffice().isEmpty()
            ? QStringLiteral("LibreOffice not measured: not installed (apt-get install libreoffice-writer-nogui)")
            : QStringLiteral("LibreOffice not measured in this run");
    // With 40 ms for ours and 1200 ms for LibreOffice this says 30.0x faster and "met", since 40 *
    // 25 = 1000 is within 1200.
    return QStringLiteral("%1x faster than LibreOffice (%2 ms), ")
               .arg(libreOffice / ours, 0, 'f', 1)
               .arg(libreOffice, 0, 'f', 0)
        + within(ours * 25 <= libreOffice, ">= 25x");
}

void printSummary()
{
    const Results& r = Results::instance();
    const auto ms = [&](const QString& key) { return r.medianMs(key); };
    // Peaks are kept in the same store as the times, under the key with "|peak" added, so medianMs
    // gives MiB here despite its name.
    const auto mib = [&](const QString& key) { return r.medianMs(key + QStringLiteral("|peak")); };
    std::printf("\n%-28s %9s %9s %7s %11s %11s  %s\n", "whole process", "ours ms", "floor ms", "ratio", "ours MiB",
                "floor MiB", "target");
    const double start = ms(QStringLiteral("startup|ours")), floor = ms(QStringLiteral("startup|controls"));
    const double startPeak = mib(QStringLiteral("startup|ours")), floorPeak = mib(QStringLiteral("startup|controls"));
    // Time and memory are judged apart: with 100 ms for the controls, start-up may take up to 130
    // ms, whatever the memory says.
    line("start-up to activated", start, floor, startPeak, floorPeak,
         within(start <= 1.3 * floor, "<= 1.3x time") + QStringLiteral("; ")
             + within(startPeak <= 1.3 * floorPeak, "<= 1.3x memory")
             + QStringLiteral(" of the same controls built in code"));
    // The empty window is the lower of the two floors in content, so this row carries no target.
    line("  the same, beside a window", start, ms(QStringLiteral("startup|bare")), startPeak,
         mib(QStringLiteral("startup|bare")), QStringLiteral("empty: for reference"));
    for (const int rows : {5, 19}) {
        const double ours = ms(QStringLiteral("letter%1|ours").arg(rows));
        const double bare = ms(QStringLiteral("letter%1|bare").arg(rows));
        line(qPrintable(QStringLiteral("letter to PDF, %1 rows").arg(rows)), ours, bare,
             mib(QStringLiteral("letter%1|ours").arg(rows)), mib(QStringLiteral("letter%1|bare").arg(rows)),
             within(ours <= 1.5 * bare, "<= 1.5x bare") + QStringLiteral("; ")
                 + besideLibreOffice(ours, ms(QStringLiteral("letter%1|libreoffice").arg(rows))));
    }
    // The 50-page report is the yardstick for the longer ones. Without its figure the value is not
    // positive, and the whole report section is left out even if the others ran.
    const double perPage50 = ms(QStringLiteral("pages50|ours")) / 50;
    if (perPage50 <= 0)
        return;
    for (const int pages : {50, 100, 200}) {
        const double t = ms(QStringLiteral("pages%1|ours").arg(pages));
        const double peak = mib(QStringLiteral("pages%1|ours").arg(pages));
        // Growth is the time per page against that of the 50-page report. If 50 pages take 500 ms,
        // the rate is 10 ms; 200 pages in 2400 ms take 12 ms each, a growth of 1.20, which is
        // still under 1.25. The division is by the nominal page count, not by pages counted in the
        // PDF, and for 50 pages the result is 1 by definition.
        const double growth = (t / pages) / perPage50;
        line(qPrintable(QStringLiteral("report, about %1 pages").arg(pages)), t, 0, peak, 0,
             QStringLiteral("%1 ms a page, %2x the 50-page rate; ").arg(t / pages, 0, 'f', 2).arg(growth, 0, 'f', 2)
                 + within(peak < 100 && growth < 1.25, "< 100 MiB, linear"));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv); // the LibreOffice letter is written as a text document
    // Registration must come first, as the runner only knows what is registered by then. It takes
    // no notice of the command line, so the database copy and LibreOffice's untimed conversions
    // happen whatever the filter selects.
    registerAll();
    runBenchmarks(argc, argv, printSummary);
    return 0;
}

// nadbavka-letters: the same letter to every pensioner of a list of case
// numbers, as the window would print it for each of them, into one PDF
// file, one print job or a PDF file for each letter, with a register of
// what was made.

#include "app/letter_texts.h"
#include "app/locations.h"
#include "batch/batch_error.h"
#include "batch/card_lookup.h"
#include "batch/case_list.h"
#include "batch/document_choice.h"
#include "batch/letter_plan.h"
#include "batch/letter_register.h"
#include "batch/letter_run.h"
#include "batch/pdf_folder_sink.h"
#include "batch/pdf_sink.h"
#include "batch/print_sink.h"
#include "batch/progress_line.h"
#include "batch/stop_request.h"
#include "letter/letter_pages.h"
#include "lookup/data_error.h"
#include "report/project_loader.h"
#include "report/report_error.h"
#include "report/system_settings.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

// As nadbavka-report's.
enum ExitStatus { Sound = 0, Warnings = 1, Errors = 2, BadCommandLine = 3 };

const char* const tool = "nadbavka-letters";
const QString usageLine = QStringLiteral("usage: nadbavka-letters [options] LIST\n");
const QString exitStatuses
    = QStringLiteral("\nExit status: 0 every case number of the list has its letter, 1 the letters are\n"
                     "made but the list had lines to say something of (numbers that no card has,\n"
                     "that several cards share, given twice, or bad lines skipped), 2 no letter was\n"
                     "made or the output could not be written or the run was stopped (a folder keeps\n"
                     "the letters written before, as the register says), 3 the command line is wrong.\n");

// A list larger than this is no list of case numbers.
constexpr qint64 largestList = 256LL * 1024 * 1024;
// Lines of each kind said on standard error; the register has them all.
constexpr int linesSaidOfEachKind = 20;

QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

struct Options {
    QCommandLineOption pdf{QStringLiteral("pdf"),
                           QStringLiteral("All the letters into one PDF file, each beginning on a new page. An "
                                          "existing file is replaced only if it is a PDF."),
                           QStringLiteral("FILE.pdf")};
    QCommandLineOption pdfFolder{QStringLiteral("pdf-folder"),
                                 QStringLiteral("Each letter into a PDF file of its own in FOLDER (made if it is not "
                                                "there), named by the report project's pdf-name pattern."),
                                 QStringLiteral("FOLDER")};
    QCommandLineOption print{QStringLiteral("print"),
                             QStringLiteral("All the letters as one print job on the default printer.")};
    QCommandLineOption printer{QStringLiteral("printer"),
                               QStringLiteral("All the letters as one print job on the printer NAME (lpstat -p lists "
                                              "them)."),
                               QStringLiteral("NAME")};
    QCommandLineOption duplex{
        QStringLiteral("duplex"),
        QStringLiteral("Each letter begins on the front of a sheet: a blank page follows a letter of an odd number "
                       "of pages. A print job is also printed on both sides.")};
    QCommandLineOption document{QStringList{QStringLiteral("d"), QStringLiteral("document")},
                                QStringLiteral("A document the letter asks for, by its key or as the window's check "
                                               "box names it; once for each. Keys: %1."),
                                QStringLiteral("KEY")};
    QCommandLineOption text{QStringLiteral("text"),
                            QStringLiteral("The free text of the letter, after the documents, from a text file (- "
                                           "for standard input), as typed into the widened free-text box."),
                            QStringLiteral("FILE")};
    QCommandLineOption csv{QStringLiteral("csv"),
                           QStringLiteral("The list is a CSV table with a header row; the case numbers are in its "
                                          "first column. A LIST whose name ends in .csv is read so too.")};
    QCommandLineOption column{QStringLiteral("column"),
                              QStringLiteral("The column of the CSV table that holds the case numbers, by its "
                                             "header (implies --csv)."),
                              QStringLiteral("NAME")};
    QCommandLineOption encoding{QStringLiteral("encoding"),
                                QStringLiteral("The list's and the free text's encoding, utf-8 or windows-1251, "
                                               "where it is not recognised."),
                                QStringLiteral("NAME")};
    QCommandLineOption skipBad{QStringLiteral("skip-bad"),
                               QStringLiteral("A line that is no case number is listed and skipped instead of "
                                              "stopping the run before any letter is made.")};
    QCommandLineOption registerFile{QStringLiteral("register"),
                                    QStringLiteral("The register of the run, a CSV table, into FILE. By default "
                                                   "FILE.csv beside --pdf FILE.pdf, реестр.csv in the folder of "
                                                   "--pdf-folder, none for a print job."),
                                    QStringLiteral("FILE")};
    QCommandLineOption database{QStringLiteral("database"),
                                QStringLiteral("The pensioner database, an SQLite file or "
                                               "postgresql://user@host:port/dbname (no password), instead of the "
                                               "program's: %1."),
                                QStringLiteral("DATABASE")};
    QCommandLineOption project{QStringLiteral("project"),
                               QStringLiteral("The letter's report project instead of the program's: %1."),
                               QStringLiteral("FILE.rav")};
    QCommandLineOption help{QStringList{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Print the usage and exit.")};
};

int badCommandLine(const QString& why)
{
    err() << tool << ": " << why << '\n' << usageLine << "Try nadbavka-letters --help.\n";
    err().flush();
    return BadCommandLine;
}

int failed(const QString& why)
{
    err() << tool << ": error: " << why << '\n';
    err().flush();
    return Errors;
}

QString helpText(QCommandLineParser& parser)
{
    QString text = parser.helpText();
    text.remove(0, text.indexOf(u'\n') + 1);
    return usageLine + text + exitStatuses;
}

std::optional<QByteArray> readInput(const QString& path, qint64 largest)
{
    QFile file;
    const bool opened = path == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                   : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened)
        return std::nullopt;
    QByteArray bytes = file.read(largest + 1);
    if (bytes.size() > largest)
        return QByteArray(); // too large: the caller says so
    return bytes;
}

// The words a message says of a line the run did something about, or
// nothing for a line that has its letter and nothing more.
QString saidOf(const batch::LineOutcome& line, bool skipBad, bool& isError)
{
    using Kind = batch::LineOutcome::Kind;
    isError = false;
    const QString number = QString::number(line.caseNumber);
    switch (line.kind) {
    case Kind::Letter:
        if (line.sharedWith.isEmpty())
            return {};
        return QStringLiteral("%1: %2 cards share this case number (%3); the letter goes to the first, as in the "
                              "window")
            .arg(number)
            .arg(line.sharedWith.size())
            .arg(line.sharedWith.join(QStringLiteral("; ")));
    case Kind::NoCard:
        return QStringLiteral("%1: no card has this case number; no letter").arg(number);
    case Kind::Repeated:
        return QStringLiteral("%1: given again, as on line %2; one letter").arg(number).arg(line.firstLine);
    case Kind::UnfitCard:
        return QStringLiteral("%1: the card of %2 makes no letter: %3").arg(number, line.name, line.text);
    case Kind::NotReached:
        return {};
    case Kind::NotACaseNumber: {
        isError = !skipBad;
        const QString why = line.listKind == batch::ListLine::Kind::TooManyDigits
            ? QStringLiteral("has more than five digits")
            : line.listKind == batch::ListLine::Kind::NulByte ? QStringLiteral("holds a NUL byte")
                                                              : QStringLiteral("is not a case number");
        return QStringLiteral("\"%1\" %2 (one to five digits)%3").arg(line.text, why, skipBad ? "; skipped" : "");
    }
    }
    return {};
}

// Says each line of the list that the run did something about, at most
// linesSaidOfEachKind of each kind. Returns how many there were.
int sayLines(const QString& list, const batch::LetterPlan& plan, bool skipBad, bool onlyErrors, bool registered)
{
    int said = 0;
    int kinds[6] = {};
    int untold = 0;
    for (const batch::LineOutcome& line : plan.lines) {
        bool isError = false;
        const QString text = saidOf(line, skipBad, isError);
        if (text.isEmpty() || (onlyErrors && !isError))
            continue;
        ++said;
        if (++kinds[int(line.kind)] > linesSaidOfEachKind) {
            ++untold;
            continue;
        }
        err() << list << ':' << line.line << ": " << (isError ? "error: " : "warning: ") << text << '\n';
    }
    if (untold > 0)
        err() << tool << ": and " << untold << " more such lines" << (registered ? ", in the register" : "") << '\n';
    err().flush();
    return said;
}

std::optional<std::vector<int>> chosenDocuments(const app::LetterTexts& texts, const QStringList& names,
                                                QString& unknown)
{
    std::vector<int> chosen;
    for (const QString& name : names) {
        const std::optional<int> index = batch::documentNamed(texts.documents(), name);
        if (!index) {
            unknown = name;
            return std::nullopt;
        }
        chosen.push_back(*index);
    }
    return chosen;
}

QString documentKeys(const app::LetterTexts& texts)
{
    QStringList keys;
    for (const app::LetterTexts::Document& document : texts.documents())
        keys << QStringLiteral("%1 (%2)").arg(document.key, document.shortName);
    return keys.join(QStringLiteral(", "));
}

bool hasPassword(const QString& database)
{
    const qsizetype scheme = database.indexOf(QLatin1String("://"));
    if (scheme < 0)
        return false;
    const QString authority = database.mid(scheme + 3).section(u'/', 0, 0);
    const qsizetype at = authority.lastIndexOf(u'@');
    return at >= 0 && authority.left(at).contains(u':');
}

// What the run is to make, from the command line.
struct Run {
    QString list;
    QString listName; // for messages
    batch::ListOptions listOptions;
    std::vector<int> documents;
    QString freeText;
    bool skipBad = false;
    bool duplex = false;
    QString pdf;
    QString pdfFolder;
    bool print = false;
    QString printer;
    QString registerFile;
    QString database;
    QString project;
};

std::unique_ptr<batch::LetterSink> sinkFor(const Run& run, const report::Project& project)
{
    const QString title = report::SystemSettings().printerTitle;
    const QPageLayout layout = project.activeReport().page;
    if (!run.pdf.isEmpty()) {
        if (!report::mayWritePdfAt(run.pdf))
            throw batch::Error(QStringLiteral("%1 is there and is not a PDF; it is left as it is").arg(run.pdf));
        return std::make_unique<batch::PdfSink>(run.pdf, layout, title, run.duplex);
    }
    if (!run.pdfFolder.isEmpty())
        return std::make_unique<batch::PdfFolderSink>(run.pdfFolder, project.pdfName, title);
    return std::make_unique<batch::PrintSink>(report::PrintTarget{run.printer, run.duplex}, layout, title);
}

QString registerFor(const Run& run)
{
    if (!run.registerFile.isEmpty())
        return run.registerFile;
    if (!run.pdf.isEmpty())
        return batch::registerBesidePdf(run.pdf);
    if (!run.pdfFolder.isEmpty())
        return batch::registerInFolder(run.pdfFolder);
    return {};
}

bool writeRegisterFor(const Run& run, const batch::LetterPlan& plan)
{
    const QString path = registerFor(run);
    if (path.isEmpty())
        return true;
    try {
        batch::writeRegister(plan, path);
        return true;
    } catch (const common::Error& error) {
        failed(error.message());
        return false;
    }
}

int execute(const Run& run, const app::LetterTexts& texts)
{
    QElapsedTimer clock;
    clock.start();
    const std::optional<QByteArray> bytes = readInput(run.list, largestList);
    if (!bytes)
        return failed(QStringLiteral("cannot read the list %1").arg(run.listName));
    if (bytes->isEmpty() && QFileInfo(run.list).size() > largestList)
        return failed(QStringLiteral("the list %1 is larger than %2 MiB: it is no list of case numbers")
                          .arg(run.listName)
                          .arg(largestList / (1024 * 1024)));
    batch::CaseList list;
    try {
        list = batch::readCaseList(*bytes, run.listOptions);
    } catch (const batch::Error& error) {
        return failed(QStringLiteral("%1: %2").arg(run.listName, error.message()));
    }
    if (list.lines.empty())
        return failed(QStringLiteral("%1: the list holds no case number").arg(run.listName));

    report::Project project;
    try {
        project = report::loadProjectFile(run.project);
    } catch (const report::ReportError& error) {
        return failed(error.message());
    }
    const letter::LetterPages pages(project, texts.documentLines(run.documents, run.freeText));

    // Bad lines stop the run before anything is looked up or made.
    batch::LetterPlan badOnly;
    for (const batch::ListLine& line : list.lines) {
        if (line.kind == batch::ListLine::Kind::CaseNumber)
            continue;
        batch::LineOutcome bad;
        bad.line = line.line;
        bad.kind = batch::LineOutcome::Kind::NotACaseNumber;
        bad.listKind = line.kind;
        bad.text = line.text;
        badOnly.lines.push_back(bad);
    }
    if (!run.skipBad && !badOnly.lines.empty()) {
        sayLines(run.listName, badOnly, false, true, false);
        return failed(QStringLiteral("%1: %2 lines are no case numbers; no letter is made (--skip-bad skips them)")
                          .arg(run.listName)
                          .arg(badOnly.lines.size()));
    }

    std::unique_ptr<batch::CardLookup> cards;
    std::unique_ptr<batch::LetterSink> sink;
    try {
        cards = std::make_unique<batch::CardLookup>(run.database);
        sink = sinkFor(run, project);
    } catch (const common::Error& error) {
        return failed(error.message());
    }

    batch::ProgressLine progress(QString::fromLatin1(tool));
    batch::LetterPlanner planner(list, *cards);
    batch::LetterPlan& plan = planner.plan();
    bool finished = false;
    QString fault;
    try {
        finished = batch::lookUpAndMakeLetters(planner, pages, *sink, [&](int done, int total) {
            progress.show("lines", done, total);
            return !batch::stopRequested();
        });
    } catch (const lookup::Error& error) {
        fault = QStringLiteral("%1:%2: the pensioner database could not be read: %3")
                    .arg(run.listName)
                    .arg(list.lines[std::size_t(planner.done())].line)
                    .arg(error.message());
    } catch (const common::Error& error) {
        fault = error.message();
    }
    progress.clear();
    planner.markTheRestNotReached();
    const bool registered = !registerFor(run).isEmpty();
    const int toldOf = sayLines(run.listName, plan, run.skipBad, false, registered);
    const bool registerWritten = writeRegisterFor(run, plan);
    const int made = plan.madeCount();
    if (fault.isEmpty() && finished && plan.letters.empty())
        return failed(
            QStringLiteral("%1: no card has any case number of the list; no letter is made").arg(run.listName));
    if (!fault.isEmpty() || !finished) {
        const QString kept = made > 0
            ? QStringLiteral("%1 %2 in %3, as the register says")
                  .arg(made)
                  .arg(made == 1 ? QStringLiteral("letter is") : QStringLiteral("letters are"))
                  .arg(sink->where())
            : QStringLiteral("no letter is made");
        return failed(fault.isEmpty() ? QStringLiteral("stopped; %1").arg(kept)
                                      : QStringLiteral("%1; %2").arg(fault, kept));
    }
    int pageCount = 0;
    for (const batch::LineOutcome& line : plan.lines)
        pageCount += line.made ? line.pages : 0;
    err() << tool << ": " << made << (made == 1 ? " letter" : " letters") << " (" << pageCount
          << (pageCount == 1 ? " page" : " pages") << ") to " << sink->where() << " in "
          << QString::number(double(clock.elapsed()) / 1000.0, 'f', 1) << " s";
    if (registered)
        err() << "; the register is " << QDir::toNativeSeparators(registerFor(run));
    err() << '\n';
    err().flush();
    if (!registerWritten)
        return Errors;
    return toldOf > 0 ? Warnings : Sound;
}

} // namespace

int main(int argc, char** argv)
{
    // The tool shows no window: it needs no display, on a server over ssh too.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(tool));
    const app::Locations fixed = app::Locations::fixed();
    const app::LetterTexts texts;

    Options options;
    options.document.setDescription(options.document.description().arg(documentKeys(texts)));
    options.database.setDescription(options.database.description().arg(fixed.database));
    options.project.setDescription(options.project.description().arg(fixed.reportProject));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Makes the same letter for every pensioner of a list of case numbers, as the program's window would print "
        "it for each of them: the same documents, free text and signature, the same report project, the card "
        "found as the window finds it. A register of what was made goes beside the output."));
    parser.addOptions({options.pdf, options.pdfFolder, options.print, options.printer, options.duplex, options.document,
                       options.text, options.csv, options.column, options.encoding, options.skipBad,
                       options.registerFile, options.database, options.project, options.help});
    parser.addPositionalArgument(QStringLiteral("LIST"),
                                 QStringLiteral("The case numbers, one a line, or a CSV table; - for standard input."));
    if (!parser.parse(QApplication::arguments()))
        return badCommandLine(parser.errorText());
    if (parser.isSet(options.help)) {
        QTextStream(stdout) << helpText(parser);
        return Sound;
    }
    if (parser.positionalArguments().size() != 1)
        return badCommandLine(QStringLiteral("give one list"));

    Run run;
    run.list = parser.positionalArguments().constFirst();
    run.listName = run.list == QLatin1String("-") ? QStringLiteral("standard input") : run.list;
    run.pdf = parser.value(options.pdf);
    run.pdfFolder = parser.value(options.pdfFolder);
    run.printer = parser.value(options.printer);
    run.print = parser.isSet(options.print) || parser.isSet(options.printer);
    if (int(!run.pdf.isEmpty()) + int(!run.pdfFolder.isEmpty()) + int(run.print) != 1)
        return badCommandLine(QStringLiteral("give one output: --pdf, --pdf-folder, --print or --printer"));
    run.duplex = parser.isSet(options.duplex);
    run.skipBad = parser.isSet(options.skipBad);
    run.registerFile = parser.value(options.registerFile);
    run.listOptions.column = parser.value(options.column);
    run.listOptions.csv = parser.isSet(options.csv) || parser.isSet(options.column)
        || run.list.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
    if (parser.isSet(options.encoding)) {
        run.listOptions.encoding = batch::encodingNamed(parser.value(options.encoding));
        if (!run.listOptions.encoding)
            return badCommandLine(
                QStringLiteral("--encoding: utf-8 or windows-1251, not %1").arg(parser.value(options.encoding)));
    }
    QString unknown;
    const auto documents = chosenDocuments(texts, parser.values(options.document), unknown);
    if (!documents)
        return badCommandLine(QStringLiteral("--document: no document is called \"%1\"; the documents are %2")
                                  .arg(unknown, documentKeys(texts)));
    run.documents = *documents;
    if (parser.isSet(options.text)) {
        const QString path = parser.value(options.text);
        if (path == QLatin1String("-") && run.list == QLatin1String("-"))
            return badCommandLine(QStringLiteral("the list and --text cannot both be standard input"));
        const std::optional<QByteArray> bytes = readInput(path, largestList);
        if (!bytes)
            return badCommandLine(QStringLiteral("--text: cannot read %1").arg(path));
        run.freeText = batch::decodeText(*bytes, run.listOptions.encoding).text;
        run.freeText.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    }
    run.database = parser.isSet(options.database) ? parser.value(options.database) : fixed.database;
    if (hasPassword(run.database))
        return badCommandLine(QStringLiteral("--database: a password does not go on the command line, where ps and "
                                             "the shell's history show it; ~/.pgpass holds it"));
    run.project = parser.isSet(options.project) ? parser.value(options.project) : fixed.reportProject;

    batch::catchStopRequests();
    return execute(run, texts);
}

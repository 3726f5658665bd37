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
#include "batch/list_input.h"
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
#include <variant>

namespace {

using batch::LineOutcome;
using batch::ProgressLine;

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

// One stream for the whole tool, so that messages come out in the order they were written. It
// buffers, which is why each message is followed by a flush.
QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

// The option objects serve twice: the parser is given them, and main() asks the parser about them
// afterwards. The descriptions of document, database and project hold a %1 that main() must fill
// in before the options are added, because the parser keeps copies.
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
    QCommandLineOption progress{QStringLiteral("progress"),
                                QStringLiteral("Show how far the run has got also where standard error is no "
                                               "terminal, a line every second and whenever the list is awaited.")};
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

// Says what is wrong and returns the exit status, so that main() can report and leave in one
// statement.
int badCommandLine(const QString& why)
{
    err() << tool << ": " << why << '\n' << usageLine << "Try nadbavka-letters --help.\n";
    err().flush();
    return BadCommandLine;
}

// Returns the status as well as printing the message. Most callers pass it on; execute() ignores
// it once, for a register that failed at the end, and returns the status later.
int failed(const QString& why)
{
    err() << tool << ": error: " << why << '\n';
    err().flush();
    return Errors;
}

QString helpText(QCommandLineParser& parser)
{
    QString text = parser.helpText();
    // Cuts off the parser's own first line, the usage, so that usageLine can stand in its place.
    // Without a line break indexOf() gives -1, and nothing is removed.
    text.remove(0, text.indexOf(u'\n') + 1);
    return usageLine + text + exitStatuses;
}

std::optional<QByteArray> readInput(const QString& path, qint64 largest)
{
    QFile file;
    // Standard input is opened from the existing stdin handle. For a path, the comma expression
    // sets the name first and the result of open() is what counts.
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
QString saidOf(const LineOutcome& line, bool skipBad, bool& isError)
{
    using Kind = LineOutcome::Kind;
    // Set before the switch so that it is defined on every return; only a bad line in a run that
    // does not skip them turns it on.
    isError = false;
    const QString number = QString::number(line.caseNumber);
    switch (line.kind) {
    case Kind::Letter:
        if (line.sharedWith.isEmpty())
            return {};
        // The letter itself is made here, so this is only a warning, but it still counts towards
        // exit status 1.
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
        // All three values go in with one call, so a %3 that happens to stand in a card's name is
        // not mistaken for the next place. Chained calls would replace it.
        return QStringLiteral("%1: the card of %2 makes no letter: %3").arg(number, line.name, line.text);
    // LetterRun does not report such lines through its callback; execute() writes them straight to
    // the register.
    case Kind::NotReached:
        return {};
    case Kind::NotACaseNumber: {
        isError = !skipBad;
        // The two special kinds get their own wording, and whatever other kind a bad line has
        // falls to the general one.
        const QString why = line.listKind == batch::ListLine::Kind::TooManyDigits
            ? QStringLiteral("has more than five digits")
            : line.listKind == batch::ListLine::Kind::NulByte ? QStringLiteral("holds a NUL byte")
                                                              : QStringLiteral("is not a case number");
        return QStringLiteral("\"%1\" %2 (one to five digits)%3").arg(line.text, why, skipBad ? "; skipped" : "");
    }
    }
    return {};
}

// Says each line of the list that the run did something about, as the
// run gets to it, at most linesSaidOfEachKind of each kind.
class LineTeller {
public:
    // With onlyErrors, warnings are neither printed nor counted. The progress line is held by
    // reference and must outlive the teller.
    LineTeller(const QString& list, bool skipBad, bool onlyErrors, ProgressLine& progress)
        : list_(list), skipBad_(skipBad), onlyErrors_(onlyErrors), progress_(progress)
    {
    }

    void tell(const LineOutcome& line)
    {
        bool isError = false;
        const QString text = saidOf(line, skipBad_, isError);
        if (text.isEmpty() || (onlyErrors_ && !isError))
            return;
        // Counted before the limit is applied, since the exit status depends on told(). With 25
        // numbers that no card has, 20 are printed, untold_ ends at 5 and told_ at 25.
        ++told_;
        if (++kinds_[int(line.kind)] > linesSaidOfEachKind) {
            ++untold_;
            return;
        }
        // The progress display is cleared first, so that the message does not run into it.
        progress_.clear();
        err() << list_ << ':' << line.line << ": " << (isError ? "error: " : "warning: ") << text << '\n';
        err().flush();
    }

    // Of the run rather than of the line.
    void warn(int line, const QString& text)
    {
        // Counts as something said, so a run with such a warning ends with status 1 at best. The
        // limit for each kind does not apply here.
        ++told_;
        progress_.clear();
        err() << list_ << ':' << line << ": warning: " << text << '\n';
        err().flush();
    }

    // After the last: how many more there were.
    void sayUntold(bool registered)
    {
        // Sums up the lines beyond the limit for all kinds together. The register is mentioned
        // only when the caller says that the run has one.
        if (untold_ == 0)
            return;
        err() << tool << ": and " << untold_ << " more such lines" << (registered ? ", in the register" : "") << '\n';
        err().flush();
    }

    // Lines there was something to say of.
    int told() const { return told_; }

private:
    QString list_;
    bool skipBad_;
    bool onlyErrors_;
    ProgressLine& progress_;
    // Indexed by the value of LineOutcome::Kind, with one slot for each of its six values. A kind
    // added there needs this array to grow, as the index is not checked.
    int kinds_[6] = {};
    int told_ = 0;
    int untold_ = 0;
};

// The indices come in the order the names were given. The first name that fits no document ends
// the search and is handed back in unknown; no names at all give an empty vector, which is not a
// failure.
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

// Gives each key with its check box text in brackets, for the help and for the message about an
// unknown document; documentNamed() accepts either of the two.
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
    bool progress = false;
    bool duplex = false;
    // Of pdf, pdfFolder and print exactly one is set; main() refuses other command lines, and
    // sinkFor() relies on it.
    QString pdf;
    QString pdfFolder;
    bool print = false;
    // Empty when --print was given without --printer, which by the help means the default printer.
    QString printer;
    // Only what --register gave; registerFor() works out the place when this is empty.
    QString registerFile;
    QString database;
    QString project;
};

// Tests the PDF file first, then the folder, and takes printing as what is left, so it must not be
// called for a run without an output. Throws when the output cannot be set up.
std::unique_ptr<batch::LetterSink> sinkFor(const Run& run, const report::Project& project)
{
    const QString title = report::SystemSettings().printerTitle;
    const QPageLayout layout = project.activeReport().page;
    if (!run.pdf.isEmpty()) {
        // Asked before the sink is created, so that a file which is no PDF is refused while it is
        // still untouched.
        if (!report::mayWritePdfAt(run.pdf))
            throw batch::Error(QStringLiteral("%1 is there and is not a PDF; it is left as it is").arg(run.pdf));
        return std::make_unique<batch::PdfSink>(run.pdf, layout, title, run.duplex);
    }
    if (!run.pdfFolder.isEmpty())
        return std::make_unique<batch::PdfFolderSink>(run.pdfFolder, project.pdfName, title);
    return std::make_unique<batch::PrintSink>(report::PrintTarget{run.printer, run.duplex}, layout, title);
}

// An explicit --register wins over the place beside the output. A print job has no such place, and
// the empty string returned for it tells RegisterOfRun to keep no register.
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

// What the list holds, read whole before the first letter where it can
// be read again: how many lines, and whether any is no case number.
// Returns the lines' count, or the exit status that ends the run.
std::variant<int, ExitStatus> checkWhole(const Run& run, batch::ListInput& input, ProgressLine& progress)
{
    // Set to treat bad lines as errors and to say nothing else. It is used only when bad lines
    // stop the run.
    LineTeller bad(run.listName, false, true, progress);
    int lines = 0;
    int badLines = 0;
    try {
        // This reader is used up here; execute() asks the input for a second one to make the
        // letters, so this function suits only a list that can be read twice.
        const std::unique_ptr<batch::CaseListReader> reader = input.reader();
        while (const std::optional<batch::ListLine> line = reader->next()) {
            ++lines;
            if (line->kind == batch::ListLine::Kind::CaseNumber)
                continue;
            ++badLines;
            // With --skip-bad the lines are only counted here, because the run itself will name
            // them as skipped; telling them now would say everything twice.
            if (!run.skipBad)
                bad.tell(batch::badLine(*line));
        }
    } catch (const batch::ListError& error) {
        // failed() returns an int, which the variant would take for a count of lines. The cast to
        // ExitStatus is what makes it a status.
        return ExitStatus(failed(QStringLiteral("%1: %2").arg(run.listName, error.message())));
    }
    if (lines == 0)
        return ExitStatus(failed(QStringLiteral("%1: the list holds no case number").arg(run.listName)));
    // Decided after the whole list is read, so that one attempt names the bad lines together, up
    // to the limit, and not just the first.
    if (!run.skipBad && badLines > 0) {
        bad.sayUntold(false);
        return ExitStatus(
            failed(QStringLiteral("%1: %2 lines are no case numbers; no letter is made (--skip-bad skips them)")
                       .arg(run.listName)
                       .arg(badLines)));
    }
    return lines;
}

// The register of a run, if it has one, while it can be written: a
// register that cannot is said once, and the letters go on.
class RegisterOfRun {
public:
    // Does not let a common::Error out: the message is kept in fault(), which the caller must look
    // at. An empty path leaves register_ unset, and add() and finish() then do nothing.
    RegisterOfRun(const QString& path, bool lettersWholeAtEnd)
    {
        if (path.isEmpty())
            return;
        try {
            register_.emplace(path, lettersWholeAtEnd);
        } catch (const common::Error& error) {
            fault_ = error.message();
        }
    }

    void add(const LineOutcome& line, bool inOutput)
    {
        if (!register_)
            return;
        try {
            register_->add(line, inOutput);
        } catch (const common::Error& error) {
            fault_ = error.message();
            // Destroying the register cancels what it had open, so an earlier file at the path
            // stays. Later calls find no register and return, which keeps the first message in
            // fault_.
            register_.reset();
        }
    }

    void finish(bool outputFinished)
    {
        if (!register_)
            return;
        try {
            register_->finish(outputFinished);
        } catch (const common::Error& error) {
            fault_ = error.message();
        }
        // Reset after success too, so a second call has nothing left to finish.
        register_.reset();
    }

    // Throws the register away, for a run that had nothing to register.
    void drop() { register_.reset(); }

    // Empty while nothing has gone wrong. It outlives the register itself, so that it can be asked
    // after finish().
    const QString& fault() const { return fault_; }

private:
    std::optional<batch::RunRegister> register_;
    QString fault_;
};

// Only 1 takes the singular, so none reads as 0 letters.
QString letterCount(int count)
{
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? QStringLiteral("letter") : QStringLiteral("letters"));
}

// The order matters: the list is checked before an output is opened, the output and the register
// are opened before the first letter, and the sink is finished before the register, whose rows
// depend on whether that worked. Returns the exit status of the tool.
int execute(const Run& run, const app::LetterTexts& texts)
{
    QElapsedTimer clock;
    clock.start();
    // Declared before the input and the teller, which refer to it, so that it is destroyed after
    // them.
    ProgressLine progress(QString::fromLatin1(tool), run.progress);
    std::unique_ptr<batch::ListInput> input;
    try {
        input = std::make_unique<batch::ListInput>(run.list, run.listOptions, run.skipBad, largestList,
                                                   [&progress] { progress.showNow(); });
    } catch (const batch::ListError& error) {
        return failed(QStringLiteral("%1: %2").arg(run.listName, error.message()));
    } catch (const batch::Stopped&) {
        return failed(QStringLiteral("stopped; no letter is made"));
    }
    int total = -1; // not known of a list that comes as it is written
    // A list that comes as it is written cannot be read twice. It goes unchecked here, its total
    // stays -1, and its bad lines come up only during the run.
    if (!input->comesAsWritten()) {
        const std::variant<int, ExitStatus> checked = checkWhole(run, *input, progress);
        if (const ExitStatus* status = std::get_if<ExitStatus>(&checked))
            return *status;
        total = std::get<int>(checked);
    }

    report::Project project;
    try {
        project = report::loadProjectFile(run.project);
    } catch (const report::ReportError& error) {
        return failed(error.message());
    }
    // The documents and the free text are turned into lines once, since they are the same for all
    // letters; only the pensioner's parameters change from one to the next.
    const letter::LetterPages pages(project, texts.documentLines(run.documents, run.freeText));

    std::unique_ptr<batch::CardLookup> cards;
    std::unique_ptr<batch::LetterSink> sink;
    // The database comes first, so that one that cannot be opened ends the run before an output is
    // begun.
    try {
        cards = std::make_unique<batch::CardLookup>(run.database);
        sink = sinkFor(run, project);
    } catch (const common::Error& error) {
        return failed(error.message());
    }
    const QString registerPath = registerFor(run);
    // An output that is whole only at its end needs the register written both ways; a folder,
    // whose letters are whole one by one, needs it once.
    RegisterOfRun book(registerPath, !sink->eachLetterWhole());
    // At this point a register that cannot be opened still ends the run, because no letter has
    // been made. A fault that comes later does not stop the letters.
    if (!book.fault().isEmpty())
        return failed(book.fault());

    batch::LineJudge judge(*cards);
    const std::unique_ptr<batch::CaseListReader> list = input->reader();
    batch::LetterRun letters(*list, judge, pages, *sink);
    LineTeller teller(run.listName, run.skipBad, false, progress);
    bool finished = false;
    // Reading on in a list that is still being written could mean waiting for lines that have not
    // come yet.
    bool listReadOn = !input->comesAsWritten(); // the lines not reached can be listed
    QString fault;
    try {
        finished = letters.run(
            [&] {
                // Called before each line is read, so the numbers shown are those of finished
                // lines, and a stop request takes effect between two letters and not in the middle
                // of one.
                progress.show(letters.linesDone(), total, letters.lettersMade());
                return !batch::stopRequested();
            },
            [&](const LineOutcome& line, bool inOutput) {
                // Asked after the line was looked up, so the warning carries the number of the
                // line at which the new copy was noticed, and comes before anything said of the
                // line itself.
                if (cards->takeReplacement())
                    teller.warn(line.line,
                                QStringLiteral("the pensioner database was replaced during the run; the "
                                               "cards from this line on are from the new copy"));
                teller.tell(line);
                book.add(line, inOutput);
            });
    } catch (const batch::Stopped&) {
        // No fault is set: an unfinished run without one is reported below as stopped. The list is
        // not read further.
        listReadOn = false;
    } catch (const batch::ListError& error) {
        fault = QStringLiteral("%1: %2").arg(run.listName, error.message());
        // The reader itself failed, so there is no sense in asking it for the remaining lines.
        listReadOn = false;
    } catch (const lookup::Error& error) {
        // The line that was being looked up is still current(), which gives its number. The list
        // is not at fault, so listReadOn stays as it is and the remaining lines can be registered.
        fault = QStringLiteral("%1:%2: the pensioner database could not be read: %3")
                    .arg(run.listName)
                    .arg(letters.current() ? letters.current()->line : 0)
                    .arg(error.message());
    } catch (const common::Error& error) {
        // A letter that could not be built or handed over ends here. Its line has already been
        // told and registered as not made.
        fault = error.message();
    }
    progress.clear();
    if (!finished) {
        // Set when the look-up failed, and empty when the run was stopped between lines or a
        // letter failed, so the line gets exactly one row.
        if (letters.current())
            book.add(batch::notReached(*letters.current()), false);
        try {
            // Goes on with the same reader, from the line after the last one read. An error here
            // ends the reading quietly, since the run already has its reason to fail.
            while (listReadOn)
                if (const std::optional<batch::ListLine> line = list->next())
                    book.add(batch::notReached(*line), false);
                else
                    listReadOn = false;
        } catch (const common::Error&) {
            // the lines that could be read are there
        }
    }
    bool outputFinished = false;
    // An output that did not get through the whole list is never finished; it is given up when the
    // sink is reset below.
    if (finished) {
        try {
            sink->finish();
            outputFinished = true;
        } catch (const common::Error& error) {
            fault = error.message();
        }
    }
    // A list that was read beforehand has been refused by checkWhole() if it was empty, so this is
    // for one that comes as it is written. The register is dropped, and an earlier one at its path
    // stays.
    if (finished && letters.linesDone() == 0) {
        book.drop();
        return failed(QStringLiteral("%1: the list holds no case number").arg(run.listName));
    }
    teller.sayUntold(!registerPath.isEmpty());
    // Both answers are taken now because the sink is gone before they are used.
    const QString where = sink->where();
    const bool eachLetterWhole = sink->eachLetterWhole();
    sink.reset(); // what an unfinished output wrote is gone, and its room with it
    // Tells a register written both ways which version to keep. For a folder there is only one,
    // and it is kept even when the run was cut short.
    book.finish(outputFinished);
    // Only printed here. The letters may be sound, so their summary still follows, and the status
    // for the failed register is returned at the end.
    if (!book.fault().isEmpty())
        failed(book.fault());
    // Stopped after 3 letters, a folder still has its 3, while one PDF file or print job has 0,
    // since its letters exist only once the output is finished.
    const int made = outputFinished || eachLetterWhole ? letters.lettersMade() : 0;
    // The list was read to its end but gave no letter. That is an error and not a warning, and the
    // register, already finished, shows what became of the lines.
    if (fault.isEmpty() && finished && letters.lettersMade() == 0)
        return failed(
            QStringLiteral("%1: no card has any case number of the list; no letter is made").arg(run.listName));
    if (!fault.isEmpty() || !finished) {
        // Says what is left of a run that failed, so that nobody sends the same letters twice or
        // takes a partial folder for a full one.
        const QString kept = made > 0 ? QStringLiteral("%1 %2 in %3, as the register says")
                                            .arg(letterCount(made))
                                            .arg(made == 1 ? QStringLiteral("is") : QStringLiteral("are"))
                                            .arg(where)
                                      : QStringLiteral("no letter is made");
        return failed(fault.isEmpty() ? QStringLiteral("stopped; %1").arg(kept)
                                      : QStringLiteral("%1; %2").arg(fault, kept));
    }
    err() << tool << ": " << letterCount(made) << " (" << letters.pagesMade()
          << (letters.pagesMade() == 1 ? " page" : " pages") << ") to " << where << " in "
          << QString::number(double(clock.elapsed()) / 1000.0, 'f', 1) << " s";
    // The register is named only if it was asked for and written in full.
    if (!registerPath.isEmpty() && book.fault().isEmpty())
        err() << "; the register is " << QDir::toNativeSeparators(registerPath);
    err() << '\n';
    err().flush();
    // Comes after the summary, so that the user learns that the letters were made although the
    // status is an error.
    if (!book.fault().isEmpty())
        return Errors;
    // One warning of whatever kind is enough for status 1, printed or beyond the limit.
    return teller.told() > 0 ? Warnings : Sound;
}

} // namespace

int main(int argc, char** argv)
{
    // The tool shows no window: it needs no display, on a server over ssh too.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt chooses its platform when this object is constructed, so the variable above has to be set
    // before.
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(tool));
    const app::Locations fixed = app::Locations::fixed();
    const app::LetterTexts texts;

    Options options;
    // These three replacements must come before addOptions(), or the help would show a bare %1.
    options.document.setDescription(options.document.description().arg(documentKeys(texts)));
    options.database.setDescription(options.database.description().arg(fixed.database));
    options.project.setDescription(options.project.description().arg(fixed.reportProject));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Makes the same letter for every pensioner of a list of case numbers, as the program's window would print "
        "it for each of them: the same documents, free text and signature, the same report project, the card "
        "found as the window finds it. A register of what was made goes beside the output."));
    parser.addOptions({options.pdf, options.pdfFolder, options.print, options.printer, options.duplex, options.document,
                       options.text, options.csv, options.column, options.encoding, options.skipBad, options.progress,
                       options.registerFile, options.database, options.project, options.help});
    parser.addPositionalArgument(QStringLiteral("LIST"),
                                 QStringLiteral("The case numbers, one a line, or a CSV table; - for standard input."));
    // parse() and not process(), which would print an error and exit by itself; this way a wrong
    // command line ends with this tool's status 3.
    if (!parser.parse(QApplication::arguments()))
        return badCommandLine(parser.errorText());
    // Asked before the list and the output are checked, so that --help works alone.
    if (parser.isSet(options.help)) {
        QTextStream(stdout) << helpText(parser);
        return Sound;
    }
    if (parser.positionalArguments().size() != 1)
        return badCommandLine(QStringLiteral("give one list"));

    Run run;
    run.list = parser.positionalArguments().constFirst();
    // Messages begin with this name and a line number, where a bare dash would tell the reader
    // little.
    run.listName = run.list == QLatin1String("-") ? QStringLiteral("standard input") : run.list;
    run.pdf = parser.value(options.pdf);
    run.pdfFolder = parser.value(options.pdfFolder);
    run.printer = parser.value(options.printer);
    // Naming a printer is enough to ask for printing, so --print and --printer together count as
    // one output.
    run.print = parser.isSet(options.print) || parser.isSet(options.printer);
    // Adds up three conditions as 0 or 1, so both no output and two outputs are refused. An option
    // given with an empty value counts as not given.
    if (int(!run.pdf.isEmpty()) + int(!run.pdfFolder.isEmpty()) + int(run.print) != 1)
        return badCommandLine(QStringLiteral("give one output: --pdf, --pdf-folder, --print or --printer"));
    run.duplex = parser.isSet(options.duplex);
    run.skipBad = parser.isSet(options.skipBad);
    run.progress = parser.isSet(options.progress);
    run.registerFile = parser.value(options.registerFile);
    run.listOptions.column = parser.value(options.column);
    // Three ways lead to a CSV table: --csv, a named column, or the file's ending in any letter
    // case. Standard input has no ending and needs one of the options.
    run.listOptions.csv = parser.isSet(options.csv) || parser.isSet(options.column)
        || run.list.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
    // Without the option the encoding is left unset. It is settled before --text is read, because
    // the free text is decoded with it too.
    if (parser.isSet(options.encoding)) {
        run.listOptions.encoding = batch::encodingNamed(parser.value(options.encoding));
        if (!run.listOptions.encoding)
            return badCommandLine(
                QStringLiteral("--encoding: utf-8 or windows-1251, not %1").arg(parser.value(options.encoding)));
    }
    QString unknown;
    // No --document at all is allowed and gives an empty choice; nullopt means that one of the
    // names fits nothing.
    const auto documents = chosenDocuments(texts, parser.values(options.document), unknown);
    if (!documents)
        return badCommandLine(QStringLiteral("--document: no document is called \"%1\"; the documents are %2")
                                  .arg(unknown, documentKeys(texts)));
    run.documents = *documents;
    if (parser.isSet(options.text)) {
        const QString path = parser.value(options.text);
        // Standard input can be read only once, so it cannot serve both.
        if (path == QLatin1String("-") && run.list == QLatin1String("-"))
            return badCommandLine(QStringLiteral("the list and --text cannot both be standard input"));
        const std::optional<QByteArray> bytes = readInput(path, largestList);
        if (!bytes)
            return badCommandLine(QStringLiteral("--text: cannot read %1").arg(path));
        run.freeText = batch::decodeText(*bytes, run.listOptions.encoding).text;
        // The pairs are replaced first. The other way round, the CR of each CR LF would become a
        // line break of its own, and a single break would turn into two.
        run.freeText.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    }
    run.database = parser.isSet(options.database) ? parser.value(options.database) : fixed.database;
    // Checked before the run starts, so that such an address is neither opened nor repeated in a
    // message.
    if (hasPassword(run.database))
        return badCommandLine(QStringLiteral("--database: a password does not go on the command line, where ps and "
                                             "the shell's history show it; ~/.pgpass holds it"));
    run.project = parser.isSet(options.project) ? parser.value(options.project) : fixed.reportProject;

    // Placed after the command line has been read. From here on execute() asks stopRequested()
    // between lines, so that a stopped run can still put its register in order.
    batch::catchStopRequests();
    return execute(run, texts);
}

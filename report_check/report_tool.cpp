// nadbavka-report: checks a report project, such as the letter's Lomb.rav,
// against what the letter window hands it, and renders a sample letter
// from it, so that an edited project can be tried before it goes on the
// share. It writes nothing but the PDF file it is told to.

#include "report/font_for.h"
#include "report/pdf_output.h"
#include "report/report_error.h"
#include "report_check/letter_window_check.h"
#include "report_check/project_check.h"
#include "report_check/sample_letter.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

using nadbavka::reportcheck::Diagnostic;

// A plain enum, so that its values convert to the int that main() returns. The numbers are also
// written out in exitStatuses, and the two must agree.
enum ExitStatus { Sound = 0, Warnings = 1, Errors = 2, BadCommandLine = 3 };

const QString usageLine = QStringLiteral("usage: nadbavka-report [options] PROJECT.rav\n");

const QString exitStatuses
    = QStringLiteral("\nExit status: 0 the project is sound (and the PDF is written), 1 there are\n"
                     "warnings only (the PDF is written all the same), 2 there are errors (no PDF\n"
                     "is written) or the PDF could not be written, 3 the command line is wrong.\n");

// The same objects are registered with the parser and later used to ask for the values, so each
// option's name is spelled in one place.
struct Options {
    QCommandLineOption pdf{QStringLiteral("pdf"),
                           QStringLiteral("Render a sample letter from the project into FILE.pdf. An existing file is "
                                          "replaced only if it is a PDF."),
                           QStringLiteral("FILE.pdf")};
    QCommandLineOption param{
        QStringList{QStringLiteral("p"), QStringLiteral("param")},
        QStringLiteral("A parameter of the sample letter (nampns, adr, delo). Given again for the same NAME, it adds a "
                       "line to the value: one --param adr=... for each line of the address."),
        QStringLiteral("NAME=VALUE")};
    QCommandLineOption row{QStringList{QStringLiteral("r"), QStringLiteral("row")},
                           QStringLiteral("A line of the document list (the field stroka), as is, blanks included; "
                                          "once for each line, in order."),
                           QStringLiteral("TEXT")};
    QCommandLineOption rows{QStringLiteral("rows"),
                            QStringLiteral("Lines of the document list from a UTF-8 text file, one a line (- for "
                                           "standard input), after those of --row."),
                            QStringLiteral("FILE")};
};

// One stream for the whole run, made on first use. It buffers, and what is left is written when
// the static is destroyed at normal exit; an abort would lose it.
QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Buffered apart from out(), so on a terminal the two may not appear in the order they were
// written.
QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

// Gives back the exit status, so that main() can report and leave in one statement.
int badCommandLine(const QString& why)
{
    err() << "nadbavka-report: " << why << '\n' << usageLine << "Try nadbavka-report --help.\n";
    return BadCommandLine;
}

QString helpText(QCommandLineParser& parser)
{
    // Qt's own text begins with "Usage: " and the path the tool was started by.
    QString text = parser.helpText();
    // Drops that first line in favour of usageLine. Without a line break indexOf() gives -1 and
    // nothing is removed.
    text.remove(0, text.indexOf(u'\n') + 1);
    return usageLine + text + exitStatuses;
}

// NAME=VALUE, once or more for a name: the values become its lines.
std::optional<report::Params> sampleParams(const QStringList& given)
{
    report::Params params;
    for (const QString& item : given) {
        const qsizetype equals = item.indexOf(u'=');
        // Refuses both a missing sign (-1) and an empty name (0): "adr" and "=x" fail, while
        // "adr=" is a parameter with an empty value.
        if (equals <= 0)
            return std::nullopt;
        const QString name = item.left(equals);
        // Only the first sign divides, so "delo=a=b" gives delo the value "a=b".
        const QString value = item.mid(equals + 1);
        // Asks whether the name is there, not whether its value is empty, so an empty first line
        // is kept: "adr=" followed by "adr=B" gives a blank line and then B.
        params.insert(name, params.contains(name) ? params.value(name) + u'\n' + value : value);
    }
    return params;
}

// Gives nullopt only when the file cannot be opened; an empty file gives an empty list.
std::optional<QStringList> rowsFromFile(const QString& path)
{
    QFile file;
    const bool opened = path == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                   : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened)
        return std::nullopt;
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    // A final line break ends the last row and starts no new one: "a\nb\n" splits into a, b and an
    // empty string, which goes. Only one is dropped, so "a\n\n" keeps its blank row after a.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    for (QString& line : lines) {
        // Files with Windows line ends leave a carriage return on each line, which would otherwise
        // become part of the row.
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines;
}

void say(const QString& file, const Diagnostic& diagnostic)
{
    // A finding without a line number is shown with the file's name alone.
    const QString where = diagnostic.pos.line > 0
        ? QStringLiteral("%1:%2:%3").arg(file).arg(diagnostic.pos.line).arg(diagnostic.pos.column)
        : file;
    const char* severity = diagnostic.severity == Diagnostic::Severity::Error ? "error" : "warning";
    out() << where << ": " << severity << ": " << diagnostic.message << '\n';
}

// A family that this machine lacks is replaced here, by whatever face the
// system finds closest (a script face, it may be, that has no bold): said,
// with that face, but no fault, since a workstation may have the family.
void warnOfMissingFonts(const report::Project& project)
{
    // Several fonts of a project may share a family; it is told once, with the replacement found
    // for the first of them.
    QStringList told;
    for (const report::FontDef& font : project.fonts) {
        if (QFontDatabase::hasFamily(font.family) || told.contains(font.family))
            continue;
        told << font.family;
        // QFontInfo describes the face the system really matched, where the QFont would only
        // repeat what was asked for.
        const QFontInfo replacement(report::fontFor(font));
        out() << "nadbavka-report: note: the font \"" << font.family
              << "\" is not installed here; letters set here, the "
              << "sample among them, show \"" << replacement.family() << "\" (" << replacement.styleName()
              << ") in its place\n";
    }
}

} // namespace

// Runs in three stages: the command line, the check of the project, and the sample letter if --pdf
// is given. Each can end the run with its own status, so a wrong command line stops it before the
// project is read, and an error in the project before anything is written.
int main(int argc, char** argv)
{
    // The tool shows no window: it needs no display, on a server over ssh too.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is chosen while the application object is constructed, so the variable above
    // must be set before this line.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("nadbavka-report"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Checks a report project, such as the letter's Lomb.rav: each error with the line and column of the "
        "attribute at fault, and a warning for each parameter, connection and field that the letter window does "
        "not provide. With --pdf it also renders a sample letter, as the program would print it, from the "
        "parameters and rows given."));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Print the usage and exit."));
    const Options options;
    parser.addOptions({options.pdf, options.param, options.row, options.rows, help});
    parser.addPositionalArgument(QStringLiteral("PROJECT.rav"), QStringLiteral("The report project to check."));

    // parse() leaves errors to the caller. process() would end the program itself with status 1,
    // which here means warnings only.
    if (!parser.parse(QApplication::arguments()))
        return badCommandLine(parser.errorText());
    // Asked before the project is counted, so that --help works without one.
    if (parser.isSet(help)) {
        out() << helpText(parser);
        return Sound;
    }
    if (parser.positionalArguments().size() != 1)
        return badCommandLine(QStringLiteral("give one report project"));
    const bool render = parser.isSet(options.pdf);
    // Without --pdf these options would have no effect, so they are refused instead of silently
    // ignored.
    if (!render && (parser.isSet(options.param) || parser.isSet(options.row) || parser.isSet(options.rows)))
        return badCommandLine(QStringLiteral("--param, --row and --rows make the sample letter of --pdf"));
    nadbavka::reportcheck::SampleLetter letter;
    if (const auto params = sampleParams(parser.values(options.param)))
        letter.params = *params;
    else
        return badCommandLine(QStringLiteral("--param wants NAME=VALUE"));
    letter.rows = parser.values(options.row);
    if (parser.isSet(options.rows)) {
        const auto more = rowsFromFile(parser.value(options.rows));
        if (!more)
            return badCommandLine(QStringLiteral("--rows: cannot read %1").arg(parser.value(options.rows)));
        // Rows from the file follow those of --row, wherever the options stood on the command
        // line.
        letter.rows += *more;
    }

    const QString projectPath = parser.positionalArguments().constFirst();
    auto checked = nadbavka::reportcheck::checkProject(projectPath);
    for (const Diagnostic& diagnostic : checked.diagnostics)
        say(projectPath, diagnostic);
    // The findings join the project's own, so a misspelt --param alone raises the exit status to
    // 1.
    for (const Diagnostic& diagnostic : nadbavka::reportcheck::checkSampleParameters(letter.params.keys())) {
        say(QStringLiteral("nadbavka-report"), diagnostic);
        checked.diagnostics.push_back(diagnostic);
    }
    // There is no project to look at after a syntax or file error. The font notes are not added to
    // the diagnostics and so do not affect the counts or the status.
    if (checked.project)
        warnOfMissingFonts(*checked.project);
    const qsizetype errors = std::count_if(checked.diagnostics.begin(), checked.diagnostics.end(),
                                           [](auto& d) { return d.severity == Diagnostic::Severity::Error; });
    const qsizetype warnings = qsizetype(checked.diagnostics.size()) - errors;
    out() << projectPath << ": " << errors << (errors == 1 ? " error, " : " errors, ") << warnings
          << (warnings == 1 ? " warning\n" : " warnings\n");
    // Rendering below relies on this return: checkProject() leaves the project empty only together
    // with an error, so past this point it is present.
    if (errors > 0)
        return Errors;

    if (render) {
        const QString pdf = parser.value(options.pdf);
        // Asked before rendering starts, so that a file of another kind under that name is not
        // overwritten.
        if (!report::mayWritePdfAt(pdf)) {
            out() << pdf << ": error: the file is there and is not a PDF; it is left as it is\n";
            return Errors;
        }
        try {
            const int pages = nadbavka::reportcheck::renderSampleLetter(*checked.project, letter, pdf);
            out() << pdf << ": " << pages << (pages == 1 ? " page\n" : " pages\n");
        } catch (const report::ReportError& error) {
            out() << pdf << ": error: " << error.message() << '\n';
            return Errors;
        }
    }
    // Reached with the PDF already written if one was asked for: warnings change the status but do
    // not hold back the letter.
    return warnings > 0 ? Warnings : Sound;
}

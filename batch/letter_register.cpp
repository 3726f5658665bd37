/*
 * Writes the outcomes of a run as rows of a CSV table. rowOf() turns a LineOutcome into bytes, and
 * RegisterFile passes them to a CheckedSaveFile, which replaces the target only when finish()
 * succeeds. RunRegister sits on top and, for an output that is whole only at its end, keeps two
 * such files going until finish() knows which one tells the truth. A RegisterFile that is
 * destroyed while still open cancels itself.
 */
#include "batch/letter_register.h"

#include "batch/batch_error.h"
#include "report/checked_save_file.h"

#include <QDir>
#include <QFileInfo>

namespace batch {
namespace {

// A spreadsheet that opens the register takes a value beginning so for a
// formula, which a list's line or a card's name could hold: it is kept as
// text by the apostrophe that spreadsheets read as "text follows".
bool readAsFormula(const QString& value)
{
    return !value.isEmpty() && QStringLiteral("=+-@\t\r").contains(value.front());
}

// The apostrophe goes in first, so that it ends up inside the quotes. The value =1,"a" becomes
// '=1,"a" and then, for its comma and quotes, "'=1,""a""".
QString csvField(QString value)
{
    if (readAsFormula(value))
        value.prepend(u'\'');
    if (!value.contains(u',') && !value.contains(u'"') && !value.contains(u'\n') && !value.contains(u'\r'))
        return value;
    return u'"' + QString(value).replace(QLatin1String("\""), QLatin1String("\"\"")) + u'"';
}

QString notACaseNumber(const LineOutcome& line)
{
    switch (line.listKind) {
    case ListLine::Kind::TooManyDigits:
        return QStringLiteral("не номер дела: больше пяти цифр");
    case ListLine::Kind::NulByte:
        return QStringLiteral("не номер дела: в строке нулевой байт");
    default:
        return QStringLiteral("не номер дела");
    }
}

// A line that gave no number has caseNumber -1, and the column then shows the line's own text.
QString caseNumberText(const LineOutcome& line)
{
    return line.caseNumber >= 0 ? QString::number(line.caseNumber) : line.text;
}

QString sharedText(const LineOutcome& line)
{
    // The names go in last, so a percent sign with a digit in one of them is not taken for a place
    // still to be filled.
    return QStringLiteral("этот номер у %1 карточек: %2; письмо первой")
        .arg(line.sharedWith.size())
        .arg(line.sharedWith.join(QStringLiteral("; ")));
}

} // namespace

QString plannedText(const LineOutcome& line)
{
    return line.kind == LineOutcome::Kind::Letter && !line.sharedWith.isEmpty() ? sharedText(line) : outcomeText(line);
}

QString outcomeText(const LineOutcome& line)
{
    switch (line.kind) {
    case LineOutcome::Kind::Letter: {
        QString text = line.made ? QStringLiteral("письмо") : QStringLiteral("письмо не сделано");
        if (!line.sharedWith.isEmpty())
            text += QStringLiteral("; ") + sharedText(line);
        return text;
    }
    case LineOutcome::Kind::NoCard:
        return QStringLiteral("нет карточки с этим номером");
    case LineOutcome::Kind::Repeated:
        return QStringLiteral("повтор строки %1: письмо одно").arg(line.firstLine);
    case LineOutcome::Kind::NotACaseNumber:
        return notACaseNumber(line);
    case LineOutcome::Kind::UnfitCard:
        return QStringLiteral("письмо не сделано: %1").arg(line.text);
    case LineOutcome::Kind::NotReached:
        return QStringLiteral("письмо не сделано: работа кончилась раньше этой строки");
    }
    return {};
}

namespace {

QByteArray rowOf(const LineOutcome& line)
{
    const QString pages = line.made ? QString::number(line.pages) : QString();
    return (QStringList{QString::number(line.line), csvField(caseNumberText(line)), csvField(line.name), pages,
                        csvField(outcomeText(line))}
                .join(u',')
            + QLatin1String("\r\n"))
        .toUtf8();
}

} // namespace

RegisterFile::RegisterFile(const QString& path) : path_(path), file_(std::make_unique<report::CheckedSaveFile>(path))
{
    // A constructor that throws gets no destructor call, so fail() does the cancelling itself
    // before it throws.
    if (!file_->open(QIODevice::WriteOnly))
        fail();
    write(QStringLiteral("строка,номер дела,Ф.И.О.,страниц,итог\r\n").toUtf8());
}

RegisterFile::~RegisterFile()
{
    if (file_->isOpen())
        cancel();
}

void RegisterFile::write(const QByteArray& bytes)
{
    // One short write spoils the file for good: written_ stays false, and a later call fails
    // without writing.
    written_ = written_ && file_->write(bytes) == bytes.size();
    if (!written_)
        fail();
}

void RegisterFile::add(const LineOutcome& line)
{
    write(rowOf(line));
}

void RegisterFile::fail()
{
    // The reason is fetched before cancel(), which works on the same file object and could change
    // what it reports.
    const QString why = file_->failure();
    cancel();
    throw Error(QStringLiteral("cannot write the register %1: %2").arg(QDir::toNativeSeparators(path_), why));
}

void RegisterFile::finish()
{
    if (!file_->finish())
        fail();
}

void RegisterFile::cancel()
{
    file_->cancelWriting();
    file_->commit(); // with the writing cancelled, this only removes the file beside the target
}

void writeRegister(const LetterPlan& plan, const QString& path)
{
    RegisterFile file(path);
    for (const LineOutcome& line : plan.lines)
        file.add(line);
    file.finish();
}

RunRegister::RunRegister(const QString& path, bool lettersWholeAtEnd)
    : wholeAtEnd_(lettersWholeAtEnd), ifFinished_(path)
{
    if (wholeAtEnd_)
        ifNot_.emplace(path);
}

void RunRegister::add(const LineOutcome& line, bool inOutput)
{
    // The row is a copy because made differs between the two files. The page count may stay in it,
    // since rowOf() leaves it out when made is false.
    LineOutcome row = line;
    row.made = line.kind == LineOutcome::Kind::Letter && inOutput;
    ifFinished_.add(row);
    if (ifNot_) {
        row.made = false;
        ifNot_->add(row);
    }
}

void RunRegister::finish(bool outputFinished)
{
    if (!ifNot_) {
        ifFinished_.finish();
        return;
    }
    // Both files are meant for the same path, so exactly one may be finished; the other is
    // cancelled and never takes the target's place.
    RegisterFile& kept = outputFinished ? ifFinished_ : *ifNot_;
    RegisterFile& dropped = outputFinished ? *ifNot_ : ifFinished_;
    dropped.cancel();
    kept.finish();
}

QString registerBesidePdf(const QString& pdfPath)
{
    const QFileInfo pdf(pdfPath);
    // Only a pdf ending is cut off, in any letter case: a.b.PDF gives a.b.csv, while letters.out
    // keeps its ending and gives letters.out.csv.
    const QString base = pdf.suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0 ? pdf.completeBaseName()
                                                                                              : pdf.fileName();
    return QDir::cleanPath(pdf.dir().filePath(base + QStringLiteral(".csv")));
}

QString registerInFolder(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("реестр.csv"));
}

} // namespace batch

/*
 * Turns the bytes of a list into numbered entries, each a case number or the reason why it is
 * none. Physical lines come from TextLines; for a table the header is read first and settles the
 * delimiter and column for the rows after it, and one row may take several physical lines. A
 * malformed value becomes an entry of the result, while a header that is absent or lacks the
 * wanted column throws ListError.
 */
#include "batch/case_list.h"

#include "batch/batch_error.h"

#include <QStringList>

#include <algorithm>
#include <cstring>

namespace batch {
namespace {

constexpr int digitsInACaseNumber = 5;

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView trimmedBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

bool skipped(QStringView trimmed)
{
    return trimmed.isEmpty() || trimmed.front() == u'#';
}

// Leading zeros go before the digits are counted, so "000123" gives 123 while "123456" is
// TooManyDigits. The whole line serves only the message and the search for a NUL byte.
ListLine lineOf(int number, QStringView whole, QStringView value)
{
    ListLine line;
    line.line = number;
    const bool digitsOnly
        = !value.isEmpty() && std::all_of(value.begin(), value.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (digitsOnly) {
        QStringView digits = value;
        // The last digit stays even when it is a zero, so "000" becomes case number 0.
        while (digits.size() > 1 && digits.front() == u'0')
            digits = digits.mid(1);
        if (digits.size() <= digitsInACaseNumber) {
            line.caseNumber = digits.toInt();
            return line;
        }
    }
    line.kind = whole.contains(QChar(u'\0')) ? ListLine::Kind::NulByte
        : digitsOnly                         ? ListLine::Kind::TooManyDigits
                                             : ListLine::Kind::NotACaseNumber;
    line.text = shownText(whole);
    line.length = whole.size();
    return line;
}

// The delimiter the header has most of, outside quotes.
QChar delimiterOf(QStringView header)
{
    const QChar candidates[] = {u';', u',', u'\t'};
    QChar best = u',';
    qsizetype most = 0;
    for (const QChar candidate : candidates) {
        qsizetype count = 0;
        bool quoted = false;
        for (const QChar c : header) {
            if (c == u'"')
                quoted = !quoted;
            else if (!quoted && c == candidate)
                ++count;
        }
        // Only a larger count replaces the best, so a tie goes to the earlier candidate: in
        // "a;b,c" the semicolon wins. A header with none of them leaves the comma.
        if (count > most) {
            most = count;
            best = candidate;
        }
    }
    return best;
}

QString delimiterName(QChar delimiter)
{
    return delimiter == u'\t' ? QStringLiteral("tab") : QString(delimiter);
}

int columnIndex(const QStringList& header, const QString& wanted)
{
    if (wanted.isEmpty())
        return 0;
    for (qsizetype i = 0; i < header.size(); ++i) {
        if (trimmedBlanks(header[i]).compare(trimmedBlanks(wanted), Qt::CaseInsensitive) == 0)
            return int(i);
    }
    QStringList shown;
    for (const QString& name : header)
        shown << QStringLiteral("\"%1\"").arg(shownText(trimmedBlanks(name)));
    throw ListError(QStringLiteral("the header of the list has no column \"%1\"; its columns are %2")
                        .arg(wanted, shown.join(QStringLiteral(", "))));
}

} // namespace

int CaseList::badCount() const
{
    return int(std::count_if(lines.begin(), lines.end(),
                             [](const ListLine& line) { return line.kind != ListLine::Kind::CaseNumber; }));
}

QString shownText(QStringView line, qsizetype longest)
{
    QString shown;
    const qsizetype kept = std::min(line.size(), longest);
    shown.reserve(kept + 1);
    for (qsizetype i = 0; i < kept; ++i) {
        const char16_t c = line[i].unicode();
        // The control pictures follow the order of the codes, so a tab (0x09) shows as U+2409; DEL
        // has its picture apart. The controls from 0x80 and invisible format characters, such as
        // those that turn the direction of text, become U+FFFD.
        if (c < 0x20)
            shown += QChar(char16_t(0x2400 + c));
        else if (c == 0x7F)
            shown += QChar(u'\u2421');
        else if ((c >= 0x80 && c < 0xA0) || line[i].category() == QChar::Other_Format)
            shown += QChar(u'\uFFFD');
        else
            shown += line[i];
    }
    if (line.size() > longest)
        shown += QChar(u'…');
    return shown;
}

CaseListReader::CaseListReader(ByteSource source, const ListOptions& options)
    : lines_(std::move(source), options.encoding), options_(options)
{
}

// Lines are counted here alone, so skipped lines and those inside a quoted value count too.
std::optional<TextLine> CaseListReader::nextPhysical()
{
    std::optional<TextLine> line = lines_.next();
    if (line)
        ++number_;
    return line;
}

// The tables a spreadsheet writes: values apart by the delimiter, a value
// in double quotes may hold delimiters, line ends and "" for a quote. The
// record begins with `first` and takes as many lines as its quotes do.
QStringList CaseListReader::record(TextLine first)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    TextLine line = std::move(first);
    for (;;) {
        const QString& text = line.text;
        for (qsizetype pos = 0; pos < text.size(); ++pos) {
            const QChar c = text[pos];
            // Inside quotes the doubled quote is looked for before the single one, which would
            // close the value. With a semicolon as delimiter, the row "a;""b";5 gives the fields
            // a;"b and 5.
            if (quoted && c == u'"' && pos + 1 < text.size() && text[pos + 1] == u'"') {
                field += u'"';
                ++pos;
            } else if (c == u'"') {
                quoted = !quoted;
            } else if (!quoted && c == delimiter_) {
                fields << field;
                field.clear();
            } else {
                field += c;
            }
        }
        // A quote still open takes the line end and the next line into the value; at the end of
        // the list the value stays as far as it got.
        if (!quoted || line.end == TextLine::End::None)
            break;
        field += line.endText();
        std::optional<TextLine> more = nextPhysical();
        if (!more)
            break;
        line = std::move(*more);
    }
    fields << field;
    return fields;
}

void CaseListReader::readHeader()
{
    headerRead_ = true;
    std::optional<TextLine> header = nextPhysical();
    while (header && skipped(trimmedBlanks(header->text)))
        header = nextPhysical();
    if (!header)
        throw ListError(QStringLiteral("the list is a table without a header row"));
    // record() splits by delimiter_, so it is set before the header is taken apart.
    delimiter_ = delimiterOf(header->text);
    column_ = columnIndex(record(std::move(*header)), options_.column);
}

std::optional<ListLine> CaseListReader::next()
{
    if (options_.csv && !headerRead_)
        readHeader();
    while (std::optional<TextLine> physical = nextPhysical()) {
        // record() may read past this line, so the number and text of the row's first line are
        // kept before it runs.
        const int number = number_;
        const QStringView trimmed = trimmedBlanks(physical->text);
        if (skipped(trimmed))
            continue;
        if (!options_.csv)
            return lineOf(number, physical->text, trimmed);
        const QString first = physical->text;
        const QStringList fields = record(std::move(*physical));
        // A row too short to reach the column gives an empty value and is skipped like a blank
        // one.
        const QString value = fields.value(column_);
        const QStringView inColumn = trimmedBlanks(value);
        if (inColumn.isEmpty())
            continue; // a row with nothing in the column, as a spreadsheet ends its tables
        // A NUL byte in the value may lie on a later line of the row than the first, so the value
        // itself is then handed over.
        return lineOf(number, value.contains(QChar(u'\0')) ? value : first, inColumn);
    }
    return std::nullopt;
}

QString CaseListReader::delimiter() const
{
    return delimiterName(delimiter_);
}

ByteSource bytesOf(const QByteArray& bytes)
{
    // The source holds its own QByteArray, so it does not depend on the caller's; once all bytes
    // are given it returns 0.
    return [bytes, at = qsizetype(0)](char* buffer, qint64 size) mutable {
        const qint64 part = std::min<qint64>(size, bytes.size() - at);
        std::memcpy(buffer, bytes.constData() + at, std::size_t(part));
        at += part;
        return part;
    };
}

CaseList readCaseList(const QByteArray& bytes, const ListOptions& options)
{
    Utf8Check check;
    check.add(bytes);
    ListOptions recognised = options;
    // An encoding asked for wins; otherwise the check over all the bytes decides for the whole
    // list before a line is decoded.
    if (!recognised.encoding)
        recognised.encoding = check.valid() ? TextEncoding::Utf8 : TextEncoding::Windows1251;
    CaseListReader reader(bytesOf(bytes), recognised);
    CaseList list;
    while (std::optional<ListLine> line = reader.next())
        list.lines.push_back(std::move(*line));
    list.encoding = reader.encoding();
    list.delimiter = options.csv ? reader.delimiter() : QString();
    list.column = reader.column();
    return list;
}

} // namespace batch

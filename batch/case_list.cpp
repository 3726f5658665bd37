#include "batch/case_list.h"

#include "batch/batch_error.h"

#include <QStringList>

#include <algorithm>
#include <functional>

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

ListLine lineOf(int number, QStringView whole, QStringView value)
{
    ListLine line;
    line.line = number;
    const bool digitsOnly
        = !value.isEmpty() && std::all_of(value.begin(), value.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (digitsOnly) {
        QStringView digits = value;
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

// Each physical line with its number, whatever its line end.
void forEachLine(QStringView text, const std::function<void(int, QStringView)>& take)
{
    int number = 0;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        take(++number, text.mid(start, end - start));
        if (end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
}

// The tables a spreadsheet writes: values apart by the delimiter, a value
// in double quotes may hold delimiters, line ends and "" for a quote.
class CsvReader {
public:
    CsvReader(QStringView text) : text_(text) {}

    bool atEnd() const { return pos_ >= text_.size(); }
    int line() const { return line_; }

    // The physical line that starts here, without taking it.
    QStringView restOfLine() const
    {
        qsizetype end = pos_;
        while (end < text_.size() && text_[end] != u'\n' && text_[end] != u'\r')
            ++end;
        return text_.mid(pos_, end - pos_);
    }

    void skipLine()
    {
        pos_ += restOfLine().size();
        takeLineEnd();
    }

    QStringList record(QChar delimiter)
    {
        QStringList fields;
        QString field;
        bool quoted = false;
        while (pos_ < text_.size()) {
            const QChar c = text_[pos_];
            if (quoted) {
                if (c == u'"' && pos_ + 1 < text_.size() && text_[pos_ + 1] == u'"') {
                    field += u'"';
                    pos_ += 2;
                } else if (c == u'"') {
                    quoted = false;
                    ++pos_;
                } else {
                    if (c == u'\n' || (c == u'\r' && !(pos_ + 1 < text_.size() && text_[pos_ + 1] == u'\n')))
                        ++line_;
                    field += c;
                    ++pos_;
                }
            } else if (c == u'"') {
                quoted = true;
                ++pos_;
            } else if (c == delimiter) {
                fields << field;
                field.clear();
                ++pos_;
            } else if (c == u'\n' || c == u'\r') {
                break;
            } else {
                field += c;
                ++pos_;
            }
        }
        fields << field;
        takeLineEnd();
        return fields;
    }

private:
    void takeLineEnd()
    {
        if (pos_ < text_.size() && text_[pos_] == u'\r') {
            ++pos_;
            if (pos_ < text_.size() && text_[pos_] == u'\n')
                ++pos_;
        } else if (pos_ < text_.size() && text_[pos_] == u'\n') {
            ++pos_;
        }
        ++line_;
    }

    QStringView text_;
    qsizetype pos_ = 0;
    int line_ = 1;
};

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
    throw Error(QStringLiteral("the header of the list has no column \"%1\"; its columns are %2")
                    .arg(wanted, shown.join(QStringLiteral(", "))));
}

void readTable(QStringView text, const ListOptions& options, CaseList& list)
{
    CsvReader reader(text);
    while (!reader.atEnd() && skipped(trimmedBlanks(reader.restOfLine())))
        reader.skipLine();
    if (reader.atEnd())
        throw Error(QStringLiteral("the list is a table without a header row"));
    const QChar delimiter = delimiterOf(reader.restOfLine());
    list.delimiter = delimiterName(delimiter);
    list.column = columnIndex(reader.record(delimiter), options.column);
    while (!reader.atEnd()) {
        const QStringView physical = reader.restOfLine();
        if (skipped(trimmedBlanks(physical))) {
            reader.skipLine();
            continue;
        }
        const int number = reader.line();
        const QStringList record = reader.record(delimiter);
        const QString value = record.value(list.column);
        const QStringView trimmed = trimmedBlanks(value);
        if (trimmed.isEmpty())
            continue; // a row with nothing in the column, as a spreadsheet ends its tables
        list.lines.push_back(lineOf(number, value.contains(QChar(u'\0')) ? value : physical, trimmed));
    }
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

CaseList readCaseList(const QByteArray& bytes, const ListOptions& options)
{
    const DecodedText decoded = decodeText(bytes, options.encoding);
    CaseList list;
    list.encoding = decoded.encoding;
    if (options.csv) {
        readTable(decoded.text, options, list);
        return list;
    }
    forEachLine(decoded.text, [&](int number, QStringView line) {
        const QStringView trimmed = trimmedBlanks(line);
        if (!skipped(trimmed))
            list.lines.push_back(lineOf(number, line, trimmed));
    });
    return list;
}

} // namespace batch

#pragma once

#include "batch/batch_error.h"
#include "batch/text_lines.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace batch {

// The list cannot be read as asked, or cannot be read at all.
class ListError : public Error {
public:
    using Error::Error;
};

// How the list is to be read.
struct ListOptions {
    bool csv = false;                     // a table with a header row, its first column or the one named
    QString column;                       // the header of the column that holds the case numbers; empty: the first
    std::optional<TextEncoding> encoding; // none: recognised (decodeText)
};

// One line of the list that holds something: a case number, or what is
// there instead.
struct ListLine {
    enum class Kind : quint8 {
        CaseNumber,
        NotACaseNumber, // anything but one to five digits: "48/123", "12a"
        TooManyDigits,  // "123456": the case-number box holds five
        NulByte,        // the line holds a NUL byte
    };

    int line = 0; // from 1, as an editor counts them
    Kind kind = Kind::CaseNumber;
    int caseNumber = -1;  // for a case number: 0 to 99999
    QString text;         // for the others: the line, shortened and safe to print (shownText)
    qsizetype length = 0; // for the others: the line's length in characters
};

struct CaseList {
    std::vector<ListLine> lines; // in the list's order
    TextEncoding encoding = TextEncoding::Utf8;
    QString delimiter; // of a CSV list, for messages
    int column = 0;    // of a CSV list: the column read, from 0

    int badCount() const;
};

// Reads a list of pension case numbers a line at a time, as its bytes
// come (see TextLines), as readCaseList describes. Throws ListError from
// next() when the list cannot be read as asked, and what the source
// throws.
class CaseListReader {
public:
    CaseListReader(ByteSource source, const ListOptions& options);

    // The next line that holds something; nothing after the last.
    std::optional<ListLine> next();

    TextEncoding encoding() const { return lines_.encoding(); }
    QString delimiter() const; // of a table, for messages
    int column() const { return column_; }

private:
    std::optional<TextLine> nextPhysical();
    void readHeader();
    QStringList record(TextLine first);

    TextLines lines_;
    ListOptions options_;
    int number_ = 0; // of the last physical line read
    bool headerRead_ = false;
    QChar delimiter_ = u',';
    int column_ = 0;
};

// The bytes as a source, from the first.
ByteSource bytesOf(const QByteArray& bytes);

// Reads a list of pension case numbers: one a line, or in a column of a CSV
// table whose first row is its header (the delimiter, comma, semicolon or
// tab, is the one the header has most of; quoted values as spreadsheets
// write them). Lines of blanks, and lines whose first character other than
// a blank is "#", are skipped, in a table too. A case number is one to
// five digits, blanks around them allowed and zeros before them not
// counting, as the window's case-number box takes it. Line ends may be
// LF, CR LF or CR. Throws ListError when the list cannot be read as
// asked: a table whose header lacks the column named, or no header.
CaseList readCaseList(const QByteArray& bytes, const ListOptions& options);

// A line of the list as a message may show it: at most `longest`
// characters, control characters as their pictures (U+2400...).
QString shownText(QStringView line, qsizetype longest = 40);

} // namespace batch

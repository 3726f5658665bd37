#pragma once

#include "batch/text_decoding.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace batch {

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

// Reads a list of pension case numbers: one a line, or in a column of a CSV
// table whose first row is its header (the delimiter, comma, semicolon or
// tab, is the one the header has most of; quoted values as spreadsheets
// write them). Lines of blanks, and lines whose first character other than
// a blank is "#", are skipped, in a table too. A case number is one to
// five digits, blanks around them allowed and zeros before them not
// counting, as the window's case-number box takes it. Line ends may be
// LF, CR LF or CR. Throws batch::Error when the list cannot be read as
// asked: a table whose header lacks the column named, or no header.
CaseList readCaseList(const QByteArray& bytes, const ListOptions& options);

// A line of the list as a message may show it: at most `longest`
// characters, control characters as their pictures (U+2400...).
QString shownText(QStringView line, qsizetype longest = 40);

} // namespace batch

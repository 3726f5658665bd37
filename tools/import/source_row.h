#pragma once
// One row of a card file as its source gives it: the text of the four
// columns the program reads, before any rule is applied to them.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace nadbavka::import {

// The pensioner table's columns, in the order every row holds them.
inline constexpr std::array<std::string_view, 4> kCardColumns = {"delo", "nampns", "adres", "pstind"};
enum CardColumn { Delo, Nampns, Adres, Pstind };

struct SourceRow {
    // UTF-8 text, or no value (NULL), apart from an empty text. In a CSV
    // file only "" (in quotes) is an empty text.
    std::array<std::optional<std::string>, 4> fields;
};

// Where the rows come from, read one after another.
class RowSource {
public:
    virtual ~RowSource() = default;
    // False at the end of the rows; throws ImportError when the source
    // cannot be read.
    virtual bool next(SourceRow& row) = 0;
    // Where the row last read lies, for the reports: "row 17", "row 17 (line 20)".
    virtual std::string position() const = 0;
    // How far the reading has got, from 0 to 1.
    virtual double progress() const = 0;
    // The number of rows the source says it holds, once all are read.
    virtual std::optional<long long> declaredRows() const { return std::nullopt; }
    // "carta.mdb, table cartN", for the summary.
    virtual std::string description() const = 0;
};

} // namespace nadbavka::import

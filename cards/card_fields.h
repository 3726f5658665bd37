#pragma once
// One row of a card file as its source gives it: the text of the four
// columns the program reads, before any rule is applied to them, and where
// the row lies, for the messages that name it.

#include "common/card_table.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace nadbavka::cards {

// The pensioner table's columns, in the order every row holds them.
using CardColumn = common::cardtable::ColumnNumber;
using enum common::cardtable::ColumnNumber;
inline constexpr std::array<std::string_view, 4> cardColumns
    = {common::cardtable::column(Delo), common::cardtable::column(Nampns), common::cardtable::column(Adres),
       common::cardtable::column(Pstind)};

// UTF-8 text, or no value (NULL), apart from an empty text.
using CardFields = std::array<std::optional<std::string>, 4>;

// Where the row last read lies: "row 17", "row 17 (line 20)".
class RowPlace {
public:
    virtual ~RowPlace() = default;
    virtual std::string position() const = 0;
};

} // namespace nadbavka::cards

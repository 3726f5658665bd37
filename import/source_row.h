#pragma once
// The rows of a card file as the import's sources give them, one after
// another (what a row holds: cards/card_fields.h).

#include "cards/card_fields.h"

#include <optional>
#include <string>

namespace nadbavka::import {

using cards::Adres;
using cards::CardColumn;
using cards::cardColumns;
using cards::Delo;
using cards::Nampns;
using cards::Pstind;

struct SourceRow {
    // In a CSV file only "" (in quotes) is an empty text.
    cards::CardFields fields;
};

// Where the rows come from, read one after another.
class RowSource : public cards::RowPlace {
public:
    // False at the end of the rows; throws ImportError when the source
    // cannot be read.
    virtual bool next(SourceRow& row) = 0;
    // How far the reading has got, from 0 to 1.
    virtual double progress() const = 0;
    // The number of rows the source says it holds, once all are read.
    virtual std::optional<long long> declaredRows() const { return std::nullopt; }
    // "carta.mdb, table cartN", for the summary.
    virtual std::string description() const = 0;
};

} // namespace nadbavka::import

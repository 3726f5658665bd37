/*
 * Maps a card to table columns; cardRow gives its values in the order of cardColumns, so both
 * lists must change together.
 */
#include "tests/support/mdb/card_table.h"

namespace nadbavka::mdb {

std::vector<Column> cardColumns()
{
    return {{"delo", ColumnType::LongInteger},
            {"nampns", ColumnType::Text, 100},
            {"adres", ColumnType::Memo},
            {"pstind", ColumnType::Text, 6}};
}

std::vector<Value> cardRow(const cards::Card& card)
{
    return {card.delo ? Value(std::to_string(*card.delo)) : std::nullopt, card.nampns, card.adres, card.pstind};
}

} // namespace nadbavka::mdb

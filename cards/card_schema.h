#pragma once
// The statements that write a pensioner database file, made from the
// table's definition.

#include "common/card_table.h"

#include <string>

namespace nadbavka::cards {

inline const std::string createCardTable = common::cardtable::createTable(common::cardtable::Dialect::Sqlite);

// Built after the bulk insert, which is much faster than keeping them up to date
// row by row. Add an index to the table's definition and every writer builds it.
inline const auto createCardIndexes = common::cardtable::createIndexes(common::cardtable::Dialect::Sqlite);

// INSERT INTO cartN (delo, nampns, adres, pstind) VALUES (?1, ?2, ?3, ?4)
inline const std::string insertCard = [] {
    std::string values;
    for (std::size_t i = 1; i <= common::cardtable::tableColumns.size(); ++i)
        values += (i > 1 ? ", ?" : "?") + std::to_string(i);
    return "INSERT INTO " + std::string(common::cardtable::sqliteTableName) + " (" + common::cardtable::columnList()
        + ") VALUES (" + values + ")";
}();

} // namespace nadbavka::cards

#pragma once
// The pensioner table, the one place that defines it: its name, its four
// columns with their types, and the two indexes that the program's
// searches read. The program's query, the card files' writers and reader,
// the import, the table on a PostgreSQL server and the letter take them
// from here. Plain C++: the tools use it without Qt.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace common::cardtable {

enum class Dialect { Sqlite, Postgres };

// PostgreSQL folds a name written without quotes to lower case: there the
// table is cartn, which the program's query, naming cartN, finds.
inline constexpr std::string_view sqliteTableName = "cartN";
inline constexpr std::string_view postgresTableName = "cartn";

constexpr std::string_view tableName(Dialect dialect)
{
    return dialect == Dialect::Sqlite ? sqliteTableName : postgresTableName;
}

enum ColumnNumber { Delo, Nampns, Adres, Pstind };

struct Column {
    std::string_view name;
    std::string_view sqliteType;
    std::string_view postgresType; // nampns_text: see postgres/pg_card_schema.h

    constexpr std::string_view type(Dialect dialect) const
    {
        return dialect == Dialect::Sqlite ? sqliteType : postgresType;
    }
};

// In the order every row holds them.
inline constexpr std::array<Column, 4> tableColumns{{
    {"delo", "INTEGER", "integer"},    // the case number
    {"nampns", "TEXT", "nampns_text"}, // surname, name and patronymic
    {"adres", "TEXT", "text"},         // the postal address, possibly several lines
    {"pstind", "TEXT", "text"},        // the postcode
}};

constexpr std::string_view column(ColumnNumber number)
{
    return tableColumns[number].name;
}

// Each is named after the table and its first key: the case number is
// found by cartN_delo, the beginning of a name by cartN_nampns, which
// carries the case number as well, so that a search by name needs the
// table itself only for the rows it shows.
struct Index {
    ColumnNumber key;
    std::optional<ColumnNumber> nextKey;
};
inline constexpr Index caseNumberIndex{Delo, std::nullopt};
inline constexpr Index nameIndex{Nampns, Delo};
inline constexpr std::array tableIndexes{caseNumberIndex, nameIndex};

// "delo, nampns, adres, pstind", with the separator given.
inline std::string columnList(std::string_view separator = ", ")
{
    std::string list;
    for (const Column& each : tableColumns) {
        if (!list.empty())
            list += separator;
        list += each.name;
    }
    return list;
}

// CREATE TABLE cartN (delo INTEGER, nampns TEXT, adres TEXT, pstind TEXT)
inline std::string createTable(Dialect dialect)
{
    std::string columns;
    for (const Column& each : tableColumns) {
        if (!columns.empty())
            columns += ", ";
        columns.append(each.name).append(" ").append(each.type(dialect));
    }
    return "CREATE TABLE " + std::string(tableName(dialect)) + " (" + columns + ")";
}

// CREATE INDEX cartN_nampns ON cartN(nampns, delo)
inline std::string createIndex(Dialect dialect, const Index& index)
{
    const std::string table(tableName(dialect));
    const std::string key(column(index.key));
    std::string keys = key;
    if (index.nextKey)
        keys.append(", ").append(column(*index.nextKey));
    return "CREATE INDEX " + table + "_" + key + " ON " + table + "(" + keys + ")";
}

// The statements that build the indexes, in the order of tableIndexes.
inline std::array<std::string, tableIndexes.size()> createIndexes(Dialect dialect)
{
    std::array<std::string, tableIndexes.size()> sql;
    for (std::size_t i = 0; i < tableIndexes.size(); ++i)
        sql[i] = createIndex(dialect, tableIndexes[i]);
    return sql;
}

} // namespace common::cardtable

#pragma once
// The layout of a pensioner database file: the one place that defines it.

#include <array>
#include <string_view>

namespace nadbavka::cards {

inline constexpr std::string_view kCreateCardTable =
    "CREATE TABLE cartN (delo INTEGER, nampns TEXT, adres TEXT, pstind TEXT)";

// Built after the bulk insert, which is much faster than keeping them up to date
// row by row. Add an index here and every writer builds it. The program's
// searches read them: the case number from cartN_delo, the beginning of a
// name from cartN_nampns, which carries the case number as well so that a
// search by name needs the table itself only for the rows it shows.
inline constexpr std::array kCreateCardIndexes = {
    std::string_view{"CREATE INDEX cartN_delo ON cartN(delo)"},
    std::string_view{"CREATE INDEX cartN_nampns ON cartN(nampns, delo)"},
};

inline constexpr std::string_view kInsertCard =
    "INSERT INTO cartN (delo, nampns, adres, pstind) VALUES (?1, ?2, ?3, ?4)";

}  // namespace nadbavka::cards

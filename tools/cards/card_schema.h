#pragma once
// The layout of a pensioner database file: the one place that defines it.

#include <array>
#include <string_view>

namespace nadbavka::cards {

inline constexpr std::string_view kCreateCardTable =
    "CREATE TABLE cartN (delo INTEGER, nampns TEXT, adres TEXT, pstind TEXT)";

// Built after the bulk insert, which is much faster than keeping them up to date
// row by row. Add an index here and every writer builds it.
inline constexpr std::array kCreateCardIndexes = {
    std::string_view{"CREATE INDEX cartN_delo ON cartN(delo)"},
    std::string_view{"CREATE INDEX cartN_nampns ON cartN(nampns)"},
};

inline constexpr std::string_view kInsertCard =
    "INSERT INTO cartN (delo, nampns, adres, pstind) VALUES (?1, ?2, ?3, ?4)";

}  // namespace nadbavka::cards

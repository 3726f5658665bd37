#pragma once

#include "common/card_table.h"

#include <array>
#include <string_view>

namespace letter {

// What the program hands the letter's report project, under the names the
// project refers to them by: three text parameters taken from the current
// pensioner record, and the data connection with its one field, one row per
// document list line. The program and nadbavka-report, which checks a
// project against it, both take the names from here.
struct PensionerParameter {
    const char* parameter;   // the report's name for it
    std::string_view column; // the pensioner record's column it is taken from
};

inline constexpr std::array<PensionerParameter, 3> pensionerParameters{{
    {"nampns", common::cardtable::column(common::cardtable::Nampns)},
    {"adr", common::cardtable::column(common::cardtable::Adres)},
    {"delo", common::cardtable::column(common::cardtable::Delo)},
}};

inline constexpr const char* documentConnection = "Con";
inline constexpr const char* documentField = "stroka";
inline constexpr int documentFieldWidth = 80;

} // namespace letter

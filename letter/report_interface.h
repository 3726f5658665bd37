#pragma once

#include <array>

namespace letter {

// What the program hands the letter's report project, under the names the
// project refers to them by: three text parameters taken from the current
// pensioner record, and the data connection with its one field, one row per
// document list line. The program and nadbavka-report, which checks a
// project against it, both take the names from here.
struct PensionerParameter {
    const char* parameter; // the report's name for it
    const char* column;    // the pensioner record's column it is taken from
};

inline constexpr std::array<PensionerParameter, 3> PensionerParameters{{
    {"nampns", "nampns"}, // surname, name and patronymic
    {"adr", "adres"},     // the postal address, possibly several lines
    {"delo", "delo"},     // the case number
}};

inline constexpr const char* DocumentConnection = "Con";
inline constexpr const char* DocumentField = "stroka";
inline constexpr int DocumentFieldWidth = 80;

} // namespace letter

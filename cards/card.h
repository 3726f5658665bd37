#pragma once
// One row of the pensioner table cartN, as the card-file tools write it.

#include <optional>
#include <string>

namespace nadbavka::cards {

// An empty optional is SQL NULL. Strings are UTF-8 bytes and go into the file
// as TEXT exactly as given, so a fixture may even hold invalid UTF-8.
struct Card {
    std::optional<long long> delo;     // pension case number
    std::optional<std::string> nampns; // "Фамилия Имя Отчество"
    std::optional<std::string> adres;  // postal address, lines joined with '\n'
    std::optional<std::string> pstind; // postal index, six digits as text

    friend bool operator==(const Card&, const Card&) = default;
};

} // namespace nadbavka::cards

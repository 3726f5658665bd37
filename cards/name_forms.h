#pragma once
// Gender forms of Russian names: patronymics from a father's name, feminine
// surnames from masculine ones. Works on UTF-8 text.

#include <string>
#include <string_view>

namespace nadbavka::cards {

struct Patronymic {
    std::string male;   // Иван → Иванович
    std::string female; // Иван → Ивановна
};

Patronymic patronymicOf(std::string_view fatherName);

// Иванов → Иванова, Покровский → Покровская, Черных → Черных.
std::string feminineSurname(std::string_view maleSurname);

} // namespace nadbavka::cards

#include "cards/name_forms.h"

#include <array>

namespace nadbavka::cards {
namespace {

// Names whose patronymic no ending rule gives: a vowel drops out (Павел,
// Лев), Ё turns into Е (Пётр), or custom prefers the full stem (Дмитрий).
struct IrregularPatronymic {
    std::string_view father;
    std::string_view male;
    std::string_view female;
};

constexpr std::array irregularPatronymics = {
    IrregularPatronymic{"Пётр", "Петрович", "Петровна"},
    IrregularPatronymic{"Павел", "Павлович", "Павловна"},
    IrregularPatronymic{"Лев", "Львович", "Львовна"},
    IrregularPatronymic{"Михаил", "Михайлович", "Михайловна"},
    IrregularPatronymic{"Яков", "Яковлевич", "Яковлевна"},
    IrregularPatronymic{"Дмитрий", "Дмитриевич", "Дмитриевна"},
    IrregularPatronymic{"Георгий", "Георгиевич", "Георгиевна"},
    IrregularPatronymic{"Илья", "Ильич", "Ильинична"},
};

// Endings are tried in this order, so "ий" is seen before "й".
struct EndingRule {
    std::string_view ending;
    std::string_view male;
    std::string_view female;
};

constexpr std::array endingRules = {
    EndingRule{"ий", "ьевич", "ьевна"}, // Юрий → Юрьевич
    EndingRule{"й", "евич", "евна"},    // Сергей → Сергеевич
    EndingRule{"ь", "евич", "евна"},    // Игорь → Игоревич
    EndingRule{"а", "ич", "ична"},      // Никита → Никитич
};

std::string stemPlus(std::string_view name, std::string_view ending, std::string_view suffix)
{
    std::string result(name.substr(0, name.size() - ending.size()));
    result += suffix;
    return result;
}

} // namespace

Patronymic patronymicOf(std::string_view fatherName)
{
    for (const IrregularPatronymic& irregular : irregularPatronymics)
        if (fatherName == irregular.father)
            return {std::string(irregular.male), std::string(irregular.female)};
    for (const EndingRule& rule : endingRules)
        if (fatherName.ends_with(rule.ending))
            return {stemPlus(fatherName, rule.ending, rule.male), stemPlus(fatherName, rule.ending, rule.female)};
    return {stemPlus(fatherName, "", "ович"), stemPlus(fatherName, "", "овна")};
}

std::string feminineSurname(std::string_view maleSurname)
{
    for (const std::string_view adjectival : {"ский", "цкий"})
        if (maleSurname.ends_with(adjectival))
            return stemPlus(maleSurname, "ий", "ая");
    for (const std::string_view possessive : {"ов", "ев", "ёв", "ин", "ын"})
        if (maleSurname.ends_with(possessive))
            return stemPlus(maleSurname, "", "а");
    return std::string(maleSurname); // Черных, Седых: the same for both
}

} // namespace nadbavka::cards

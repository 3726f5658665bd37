/*
 * Keeps one table from case number to odd name and builds the cards from it, so name() and all()
 * agree. The map puts the cards in ascending order of case number; their other fields are the same
 * on each card.
 */
#include "support/odd_cards.h"

#include <map>

namespace oddcards {
namespace {

using namespace std::string_literals;

const std::map<long long, std::string>& names()
{
    // The s suffix keeps the text after the NUL, where a plain literal would be cut. The seven
    // letters of the longest name's first word plus 99,993 j's make 100,000 characters, though
    // more bytes in UTF-8.
    static const std::map<long long, std::string> byCase = {
        {quotes, "O'Нил \"Бык\"; -- Иван"},
        {tab, "Табов\tТаб Табович"},
        {lineBreaks, "Строков\nСтрок\r\nСтрокович"},
        {nul, "Нулёв\0Символ"s},
        {nulDecoy, "Нулёвкин Пётр"}, // what a pattern cut at its NUL would find too
        {invalidUtf8, "Бит\xFF\xFE Байтович"},
        {veryLong, "Длинный" + std::string(100000 - 7, 'j')},
    };
    return byCase;
}

} // namespace

std::string name(long long caseNumber)
{
    // An unknown number throws std::out_of_range.
    return names().at(caseNumber);
}

std::vector<nadbavka::cards::Card> all()
{
    std::vector<nadbavka::cards::Card> cards;
    for (const auto& [delo, nampns] : names())
        cards.push_back(
            {.delo = delo, .nampns = nampns, .adres = "ул. Странная, д. '1'; --\nг. Тальвинск", .pstind = "990099"});
    return cards;
}

} // namespace oddcards

/*
 * Makes a card from a case number, a name and an address that all draw on one generator, in a
 * fixed order. A draw added, dropped or moved in any of them changes the later cards for the same
 * seed.
 */
#include "cards/card_generator.h"

#include "cards/address_maker.h"
#include "cards/name_forms.h"
#include "cards/name_lists.h"

namespace nadbavka::cards {

CardGenerator::CardGenerator(std::uint64_t seed) : random_(seed), caseNumbers_(seed) {}

Card CardGenerator::next()
{
    Card card;
    card.delo = caseNumbers_.next(random_);
    card.nampns = personName();
    PostalAddress address = makeAddress(random_);
    card.adres = std::move(address.lines);
    card.pstind = std::move(address.postalIndex);
    return card;
}

std::string CardGenerator::personName()
{
    const bool female = random_.chance(3, 5); // women outnumber men among pensioners
    const std::string_view surname = random_.pick(maleSurnames());
    const std::string_view firstName = female ? random_.pick(femaleFirstNames()) : random_.pick(maleFirstNames());
    // The patronymic comes from a second male first name, the father's, whatever the pensioner's
    // own gender.
    const Patronymic patronymic = patronymicOf(random_.pick(maleFirstNames()));

    std::string name = female ? feminineSurname(surname) : std::string(surname);
    name += ' ';
    name += firstName;
    name += ' ';
    name += female ? patronymic.female : patronymic.male;
    return name;
}

} // namespace nadbavka::cards

/*
 * Composes a made-up address from the fixed tables below, drawing from the caller's random
 * generator. The town or village choice and the region choice come first; the chosen town or
 * district then supplies both its name and the prefix of the index, so the two agree. Since every
 * draw moves the shared generator on, an added, dropped or moved draw changes the addresses that
 * follow for the same seed.
 */
#include "cards/address_maker.h"

#include <array>
#include <span>
#include <string_view>

namespace nadbavka::cards {
namespace {

constexpr std::string_view regionLine = "Тальвинская обл.";

// The avenue comes last: villages take their streets from all but it.
constexpr auto streetNames = std::to_array<std::string_view>({
    "ул. Свирельная",  "ул. Центральная", "ул. Школьная",     "ул. Садовая",   "ул. Молодёжная", "ул. Лесная",
    "ул. Советская",   "ул. Набережная",  "ул. Заречная",     "ул. Полевая",   "ул. Мира",       "ул. Луговая",
    "ул. Строителей",  "ул. Октябрьская", "ул. Первомайская", "ул. Рабочая",   "ул. Вокзальная", "ул. Озёрная",
    "ул. Тальвинская", "ул. Пушкина",     "ул. Чехова",       "ул. Берёзовая", "ул. Солнечная",  "ул. Новая",
    "пер. Почтовый",   "пер. Садовый",    "пр-т Победы",
});

// The first four digits of a postal index belong to a town or a district.
struct Locality {
    std::string_view name;
    std::string_view indexPrefix;
};

// The order counts: pickTown treats the first entry apart, giving it three draws in four, and the
// other three share the rest, about one in twelve each.
constexpr std::array towns = {
    Locality{"г. Тальвинск", "9900"},
    Locality{"г. Нижнетальвинск", "9912"},
    Locality{"г. Свирельск", "9915"},
    Locality{"г. Усть-Тальвинск", "9918"},
};

constexpr std::array districts = {
    Locality{"Тальвинский р-н", "9920"},
    Locality{"Свирельский р-н", "9925"},
    Locality{"Нижнетальвинский р-н", "9930"},
};

constexpr auto villageNames = std::to_array<std::string_view>({
    "с. Берёзовка",
    "с. Покровское",
    "с. Никольское",
    "с. Сосновка",
    "с. Александровка",
    "с. Михайловка",
    "с. Знаменка",
    "дер. Заречье",
    "дер. Луговое",
    "дер. Ключи",
    "пос. Лесной",
    "пос. Озёрный",
});

std::string number(SplitMix64& random, std::uint64_t highest)
{
    // below() stops short of its argument, so the 1 shifts the range: 99 gives 1 to 99, never a
    // house number 0.
    return std::to_string(1 + random.below(highest));
}

std::string postalIndex(SplitMix64& random, std::string_view prefix)
{
    // The two digits are written one by one to keep a leading zero: prefix "9912" and 7 give
    // "991207".
    const std::uint64_t lastTwo = random.below(100);
    std::string index(prefix);
    index += static_cast<char>('0' + lastTwo / 10);
    index += static_cast<char>('0' + lastTwo % 10);
    return index;
}

// The flat number is drawn only when it is wanted, so a line with a flat takes one draw more than
// a line without.
std::string streetLine(SplitMix64& random, std::span<const std::string_view> streets, bool withFlat)
{
    std::string line(random.pick(streets));
    line += ", д. " + number(random, 99);
    if (withFlat)
        line += ", кв. " + number(random, 180);
    return line;
}

// Most pensioners live in the regional centre.
const Locality& pickTown(SplitMix64& random)
{
    return random.chance(3, 4) ? towns[0] : towns[1 + random.below(towns.size() - 1)];
}

} // namespace

PostalAddress makeAddress(SplitMix64& random)
{
    const bool inTown = random.chance(7, 10);
    // Drawn before the branches although it is used last; moving it down would shift the draws for
    // street and index.
    const bool withRegion = random.chance(3, 5);
    PostalAddress address;
    if (inTown) {
        const Locality& town = pickTown(random);
        address.lines = streetLine(random, streetNames, random.chance(4, 5)) + "\n" + std::string(town.name);
        address.postalIndex = postalIndex(random, town.indexPrefix);
    } else {
        // A view of the table without its last entry, so a street added after the avenue would let
        // the avenue into the villages.
        const auto villageStreets = std::span(streetNames).first(streetNames.size() - 1);
        const Locality& district = random.pick(districts);
        // Village and district are picked independently, so one village name can turn up in
        // several districts. Village houses get no flat.
        address.lines = streetLine(random, villageStreets, false) + "\n" + std::string(random.pick(villageNames)) + ", "
            + std::string(district.name);
        address.postalIndex = postalIndex(random, district.indexPrefix);
    }
    if (withRegion)
        address.lines += "\n" + std::string(regionLine);
    return address;
}

} // namespace nadbavka::cards

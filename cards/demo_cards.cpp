#include "cards/demo_cards.h"

#include <algorithm>
#include <vector>

namespace nadbavka::cards {
namespace {

Card card(long long delo, const char* name, const char* address, const char* index)
{
    return Card{delo, name, address, index};
}

// Eight cards under one surname: a name search for "Ромашк" finds them all and
// shows only the first five. No generated card has this surname.
void addSurnameGroup(std::vector<Card>& cards)
{
    const char* const names[] = {
        "Ромашкин Алексей Иванович", "Ромашкина Вера Павловна",  "Ромашкин Глеб Сергеевич", "Ромашкина Дарья Олеговна",
        "Ромашкин Егор Петрович",    "Ромашкина Зоя Николаевна", "Ромашкин Илья Андреевич", "Ромашкина Нина Юрьевна",
    };
    long long delo = 2001;
    for (const char* name : names)
        cards.push_back(card(delo++, name,
                             "ул. Луговая, д. 8\nс. Берёзовка, Тальвинский р-н\n"
                             "Тальвинская обл.",
                             "992014"));
}

std::vector<Card> buildMemorableCards()
{
    std::vector<Card> cards = {
        card(1, "Смирнова Анна Петровна", "ул. Свирельная, д. 1, кв. 1\nг. Тальвинск\nТальвинская обл.", "990001"),
        card(123, "Королёв Пётр Семёнович", "ул. Озёрная, д. 12\nс. Сосновка, Свирельский р-н\nТальвинская обл.",
             "992512"),
        card(4711, "Кузнецов Андрей Николаевич", "пр-т Победы, д. 47, кв. 11\nг. Тальвинск", "990047"),
        // Written in capitals, as older card files often are.
        card(1000, "ЗАЙЦЕВА НИНА ФЁДОРОВНА", "ул. Советская, д. 10, кв. 5\nг. Нижнетальвинск\nТальвинская обл.",
             "991210"),
        // One case number on two cards: the search shows the first by name.
        card(500, "Белова Ольга Викторовна", "ул. Школьная, д. 5, кв. 50\nг. Тальвинск\nТальвинская обл.", "990050"),
        card(500, "Белов Игорь Андреевич", "ул. Школьная, д. 5, кв. 50\nг. Тальвинск\nТальвинская обл.", "990050"),
    };
    addSurnameGroup(cards);
    return cards;
}

bool takesMemorableNumber(const Card& candidate)
{
    const auto memorable = memorableCards();
    return std::any_of(memorable.begin(), memorable.end(),
                       [&](const Card& known) { return known.delo == candidate.delo; });
}

} // namespace

std::span<const Card> memorableCards()
{
    static const std::vector<Card> cards = buildMemorableCards();
    return cards;
}

Card DemoCardSource::next()
{
    const auto memorable = memorableCards();
    if (memorableGiven_ < memorable.size())
        return memorable[memorableGiven_++];
    Card generated = generator_.next();
    while (takesMemorableNumber(generated))
        generated = generator_.next();
    return generated;
}

} // namespace nadbavka::cards

/*
 * Counts a set of cards and how many lack a name or an address, then judges whether new figures
 * differ suspiciously from old ones. The figures come either from one query over a card file or
 * card by card through add(). unusualChange() compares two such sets and words the first excess it
 * meets; an empty string means nothing stood out.
 */
#include "import/card_figures.h"

#include "common/card_table.h"

#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace nadbavka::import {
namespace {

constexpr double fewestKept = 0.9;   // of the old cards
constexpr double shareGrowth = 0.05; // of the cards without a name, or without an address

// Null and empty count alike, as in the query of figuresOf(); the two must agree or the shares
// cannot be compared.
bool missing(const std::optional<std::string>& value)
{
    return !value || value->empty();
}

double share(long long part, long long whole)
{
    return whole > 0 ? static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

std::string percent(long long part, long long whole)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", 100 * share(part, whole));
    return text;
}

std::string lacking(const char* what, long long nowPart, long long nowWhole, long long oldPart, long long oldWhole,
                    const std::string& oldName)
{
    return std::to_string(nowPart) + " of the " + std::to_string(nowWhole) + " new cards (" + percent(nowPart, nowWhole)
        + ") have no " + what + ", where " + std::to_string(oldPart) + " of the " + std::to_string(oldWhole) + " in "
        + oldName + " (" + percent(oldPart, oldWhole) + ") have none";
}

} // namespace

std::optional<CardFigures> figuresOf(const std::filesystem::path& cardFile)
{
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(cardFile.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr);
    // Owned before the result is checked, because SQLite usually hands out a handle even when
    // opening fails, and it must still be closed.
    const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
    if (opened != SQLITE_OK)
        return std::nullopt;
    sqlite3_busy_timeout(db.get(), 5000);
    const std::string table(common::cardtable::sqliteTableName);
    // sum() over no rows is NULL, so coalesce turns it into 0 for an empty table.
    const std::string sql = "SELECT count(*), coalesce(sum(nampns IS NULL OR nampns = ''), 0),"
                            " coalesce(sum(adres IS NULL OR adres = ''), 0) FROM "
        + table;
    sqlite3_stmt* raw_statement = nullptr;
    if (sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &raw_statement, nullptr) != SQLITE_OK)
        return std::nullopt;
    // Declared after db and so finalized before it: sqlite3_close refuses a connection with open
    // statements.
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(raw_statement, &sqlite3_finalize);
    if (sqlite3_step(statement.get()) != SQLITE_ROW)
        return std::nullopt;
    return CardFigures{sqlite3_column_int64(statement.get(), 0), sqlite3_column_int64(statement.get(), 1),
                       sqlite3_column_int64(statement.get(), 2)};
}

void CardFigures::add(const cards::Card& card)
{
    ++cards;
    withoutName += missing(card.nampns);
    withoutAddress += missing(card.adres);
}

std::string unusualChange(const CardFigures& before, const CardFigures& now, const std::string& oldName)
{
    if (before.cards == 0)
        return {};
    // With 1000 old cards, 900 new ones pass and 899 are reported.
    if (static_cast<double>(now.cards) < fewestKept * static_cast<double>(before.cards))
        return "the source has " + std::to_string(now.cards) + " cards, where " + oldName + " holds "
            + std::to_string(before.cards) + ": more than a tenth of them would go";
    // The growth is in percentage points: from 2 % without a name, 6 % passes and 8 % is reported.
    if (share(now.withoutName, now.cards) > share(before.withoutName, before.cards) + shareGrowth)
        return lacking("name (nampns)", now.withoutName, now.cards, before.withoutName, before.cards, oldName);
    if (share(now.withoutAddress, now.cards) > share(before.withoutAddress, before.cards) + shareGrowth)
        return lacking("address (adres)", now.withoutAddress, now.cards, before.withoutAddress, before.cards, oldName);
    return {};
}

} // namespace nadbavka::import

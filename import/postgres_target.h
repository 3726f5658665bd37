#pragma once
// The pensioner table on a PostgreSQL server, made anew in one transaction
// by the card loader. The cards are held until the whole source has been
// read, so the server's table is locked only while they are written.

#include "import/card_target.h"
#include "postgres/card_loader.h"
#include "postgres/pg_session.h"

#include <cstdio>
#include <vector>

namespace nadbavka::import {

class PostgresTarget : public CardTarget {
public:
    explicit PostgresTarget(const ImportOptions& options)
        : session_(options.target), load_{options.schema, true, options.readers}
    {
    }

    void add(cards::Card&& card) override { cards_.push_back(std::move(card)); }
    void finish(long long, Progress& progress) override
    {
        progress.step("writing to the server");
        pgcards::CardLoader loader(session_, load_);
        for (const cards::Card& card : cards_)
            loader.add(card);
        progress.step("building the indexes");
        replaced_ = loader.finish().bytesReplaced;
    }
    std::string description() const override { return load_.schema + ".cartn"; }
    std::optional<CardFigures> oldCards() override
    {
        const std::string table = session_.identifier(load_.schema) + ".cartn";
        if (session_.scalar("SELECT to_regclass(" + session_.literal(table) + ") IS NOT NULL", "looking for the table")
            != "t")
            return std::nullopt;
        const std::string figures = session_.scalar(
            "SELECT count(*) || ' ' || count(*) FILTER (WHERE nampns IS NULL OR nampns = '') || ' ' ||"
            " count(*) FILTER (WHERE adres IS NULL OR adres = '') FROM "
                + table,
            "counting the cards there");
        CardFigures old;
        if (std::sscanf(figures.c_str(), "%lld %lld %lld", &old.cards, &old.withoutName, &old.withoutAddress) != 3)
            return std::nullopt;
        return old;
    }
    std::string remark() const override
    {
        return replaced_ == 0 ? std::string()
                              : std::to_string(replaced_) + " NULs became U+FFFD: the server's text cannot hold them";
    }

private:
    pgcards::PgSession session_; // connected at once: a server out of reach is said before the reading
    pgcards::LoadOptions load_;
    std::vector<cards::Card> cards_;
    std::size_t replaced_ = 0;
};

} // namespace nadbavka::import

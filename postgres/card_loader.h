#pragma once
// Writes a pensioner table into a PostgreSQL database: schema, cards by
// COPY, indexes, in one transaction, beside the table it replaces, which
// stays readable until the new one takes its place at the commit.

#include "cards/card.h"
#include "postgres/pg_session.h"

#include <string>
#include <vector>

namespace nadbavka::pgcards {

struct LoadOptions {
    std::string schema = "public";    // made if missing
    bool replace = false;             // else an existing cartn is an error
    std::vector<std::string> readers; // roles given USAGE on the schema and SELECT on the table
};

struct LoadSummary {
    long long cards = 0;
    std::size_t bytesReplaced = 0; // NULs and bytes that are not UTF-8
};

// Nothing is visible to others before finish() commits; dropping the
// loader without it rolls everything back, the table it replaced included.
class CardLoader {
public:
    CardLoader(PgSession& session, LoadOptions options);
    ~CardLoader();
    CardLoader(const CardLoader&) = delete;
    CardLoader& operator=(const CardLoader&) = delete;

    void add(const cards::Card& card);
    LoadSummary finish();

private:
    bool tableExists();
    void createTable();
    void takePlace();
    void flush();
    void grantReaders();
    void abandon() noexcept;

    PgSession& session_;
    LoadOptions options_;
    std::string buffer_;
    LoadSummary summary_;
    bool copying_ = false;
    bool finished_ = false;
};

} // namespace nadbavka::pgcards

#pragma once

#include "cards/card.h"

#include <QString>
#include <vector>

// A schema of the test's own on the tests' PostgreSQL server, holding a
// pensioner table with exactly the cards given, and a role of the same
// name that may only read it. The role's search_path is that schema, so
// the program's unqualified cartN is this table.
// Both go when the fixture does.
class PostgresCards {
public:
    explicit PostgresCards(const std::vector<nadbavka::cards::Card>& cards);
    ~PostgresCards();

    // postgresql://role@host:port/database, as the program is given it.
    QString connectionString() const;
    QString connectionStringFor(const QString& role) const;
    const QString& role() const { return name_; }

    // A new table with other cards in the old one's place, in one transaction.
    void replaceWith(const std::vector<nadbavka::cards::Card>& cards);
    // Runs statements as the server's superuser, in the fixture's schema.
    void asAdmin(const QString& sql);

    // The tests' server itself: "stop", "start" or "restart".
    static void controlServer(const char* action);

private:
    void load(const std::vector<nadbavka::cards::Card>& cards, bool replace);

    QString name_;
};

#pragma once

#include "support/card_files.h"
#include "support/postgres_cards.h"
#include "support/test_engine.h"

#include <QString>
#include <optional>
#include <vector>

// The cards a test searches, in the engine under test: a data folder of the
// test's own with its SQLite file, or a schema of its own on the server
// (the data folder is then there all the same, empty).
class CardStore {
public:
    explicit CardStore(const std::vector<Card>& cards);
    ~CardStore();

    Engine engine() const { return postgres_ ? Engine::Postgres : Engine::Sqlite; }
    // What the program is given as its database.
    QString database() const;
    QString folder() const { return folder_.folder(); }
    void replaceWith(const std::vector<Card>& cards);

    // The database out of reach, then back: the file moved aside, or the
    // server stopped. A store that goes out of reach comes back at its end.
    void goAway();
    void comeBack();

    // Only on PostgreSQL.
    PostgresCards& server() { return *postgres_; }

private:
    CardFolder folder_;
    std::optional<PostgresCards> postgres_;
    bool gone_ = false;
};

#pragma once

#include "report/params.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

namespace lookup {
class AdoConnection;
class AdoQuery;
} // namespace lookup

namespace batch {

// What the pensioner database holds for one case number.
struct CardsFound {
    int count = 0;     // cards with this number, at most the query's five
    QStringList names; // theirs, in the query's name order
    // The letter's parameters from the first of them, as the window's print
    // command reads them; empty, with `problem` saying why, when its values
    // are null.
    report::Params letter;
    QString problem;
};

// Finds the cards of case numbers as the window's search by case number
// does: one connection, the window's own query with the window's
// parameters, its indexed search for each number. Only cards whose case
// number is the one searched for count, whatever else the query brings
// (a card whose name is the query's fixed pattern "SOS" comes with every
// search): a letter to the wrong pensioner is worse than none.
class CardLookup {
public:
    // SQLite file, or postgresql://user@host:port/dbname. Opens at once;
    // throws lookup::Error naming the database when it cannot.
    explicit CardLookup(const QString& database);
    ~CardLookup();

    // Throws lookup::Error when the database cannot be read now.
    CardsFound find(int caseNumber);

    // Whether a search since the last call found the database file
    // replaced (a new copy moved into its place), and so read the new one.
    bool takeReplacement() { return std::exchange(replaced_, false); }

private:
    void keepTheCacheSmall();
    QString fileState() const;

    std::unique_ptr<lookup::AdoConnection> connection_;
    std::unique_ptr<lookup::AdoQuery> query_;
    QString file_; // of SQLite
    QString fileState_;
    bool replaced_ = false;
};

} // namespace batch

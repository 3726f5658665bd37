/*
 * Gives a test one card database in the engine that engineUnderTest() selects: postgres_ is filled
 * only for PostgreSQL, and later calls branch on whether it is. gone_ remembers an outage for the
 * destructor.
 */
#include "support/card_store.h"

#include <QFile>

CardStore::CardStore(const std::vector<Card>& cards)
    : folder_(engineUnderTest() == Engine::Sqlite ? cards : std::vector<Card>{})
{
    if (engineUnderTest() == Engine::Postgres)
        postgres_.emplace(cards);
}

CardStore::~CardStore()
{
    // This runs before the members are destroyed, so the folder and the schema still exist when
    // the database comes back.
    if (gone_)
        comeBack();
}

QString CardStore::database() const
{
    return postgres_ ? postgres_->connectionString() : folder_.database();
}

void CardStore::replaceWith(const std::vector<Card>& cards)
{
    if (postgres_)
        postgres_->replaceWith(cards);
    else
        folder_.replaceWith(cards);
}

void CardStore::goAway()
{
    gone_ = true;
    if (postgres_)
        PostgresCards::controlServer("stop");
    else if (!QFile::rename(folder_.database(), folder_.database() + QStringLiteral(".away")))
        qFatal("cannot move %s aside", qPrintable(folder_.database()));
}

void CardStore::comeBack()
{
    gone_ = false;
    if (postgres_)
        PostgresCards::controlServer("start");
    else if (!QFile::rename(folder_.database() + QStringLiteral(".away"), folder_.database()))
        qFatal("cannot put %s back", qPrintable(folder_.database()));
}

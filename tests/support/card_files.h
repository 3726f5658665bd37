#pragma once

#include "cards/card.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <initializer_list>
#include <vector>

using nadbavka::cards::Card;

// A data folder of a test's own: a card file with exactly the cards given.
class CardFolder {
public:
    explicit CardFolder(const std::vector<Card>& cards);
    CardFolder() : CardFolder(std::vector<Card>{}) {}

    QString folder() const { return dir_.path(); }
    QString database() const { return dir_.filePath(QStringLiteral("carta.db")); }

    // Rewrites the file in place with other cards (a new file moved over it).
    void replaceWith(const std::vector<Card>& cards);

private:
    QTemporaryDir dir_;
};

// The bytes of a file, to show it was left as it was.
QByteArray fileDigest(const QString& path);

// A small set of cards that the search and record source tests share.
std::vector<Card> sampleCards();

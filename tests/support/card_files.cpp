/*
 * Puts known cards into card files and fingerprints the result. A CardFolder owns a temporary
 * directory; its constructor writes the database there through writeCardFile, and replaceWith
 * writes to the same path again. A test can take fileDigest before and after an action and compare
 * the two.
 */
#include "support/card_files.h"

#include "cards/card_file_writer.h"

#include <QCryptographicHash>
#include <QFile>

CardFolder::CardFolder(const std::vector<Card>& cards)
{
    nadbavka::cards::writeCardFile(database().toStdString(), cards);
}

void CardFolder::replaceWith(const std::vector<Card>& cards)
{
    // The constructor has already put a file at this path, so replacing it is asked for
    // explicitly.
    nadbavka::cards::writeCardFile(database().toStdString(), cards, nadbavka::cards::ExistingFile::Replace);
}

QByteArray fileDigest(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, unlike an empty file, whose digest is
    // still 64 hex digits.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

std::vector<Card> sampleCards()
{
    // Two cards share case number 500 and an address, seven share index 990010, one has no name,
    // and one address spans three lines.
    return {
        {.delo = 123,
         .nampns = "Иванов Иван Иванович",
         .adres = "ул. Свирельная, д. 1\nг. Тальвинск\nТальвинская обл.",
         .pstind = "990001"},
        {.delo = 4711, .nampns = "ПЕТРОВА МАРИЯ СЕРГЕЕВНА", .adres = "ул. Лесная, д. 5", .pstind = "990002"},
        {.delo = 99999, .nampns = "Сидоров Пётр Ильич", .adres = "с. Ключи", .pstind = "990003"},
        {.delo = 500, .nampns = "Белов Игорь Андреевич", .adres = "ул. Речная, д. 7", .pstind = "990004"},
        {.delo = 500, .nampns = "Белова Ольга Викторовна", .adres = "ул. Речная, д. 7", .pstind = "990004"},
        {.delo = 7, .nampns = "Ромашкин Алексей Петрович", .adres = "а", .pstind = "990010"},
        {.delo = 8, .nampns = "Ромашкин Глеб Петрович", .adres = "б", .pstind = "990010"},
        {.delo = 9, .nampns = "Ромашкина Анна Петровна", .adres = "в", .pstind = "990010"},
        {.delo = 10, .nampns = "Ромашкина Вера Петровна", .adres = "г", .pstind = "990010"},
        {.delo = 11, .nampns = "Ромашкина Галина Петровна", .adres = "д", .pstind = "990010"},
        {.delo = 12, .nampns = "Ромашкина Дарья Петровна", .adres = "е", .pstind = "990010"},
        {.delo = 13, .nampns = "Ромашкина Елена Петровна", .adres = "ж", .pstind = "990010"},
        {.delo = 14, .nampns = std::nullopt, .adres = "без имени", .pstind = "990011"},
        {.delo = 123456, .nampns = "Долгов Степан Ильич", .adres = "ул. Длинная, д. 6", .pstind = "990012"},
    };
}

#pragma once
// The texts of the sample letter that the floors of the letter benchmark
// write (a bare Qt program painting it, LibreOffice converting it), so that
// both set the same words as the program's letter.

#include <QString>
#include <QStringList>

namespace sampleletter {

// The sender's block; the line at boldLine stands in bold, as on the letter.
inline const QStringList head{"КРЭ РОССИИ",
                              "УПРАВЛЕНИЕ МИНИСТЕРСТВА",
                              "ОРДЕВИНСКИХ",
                              "ПО ТАЛЬВИНСКОЙ ОБЛАСТИ",
                              "Центр финансового обеспечения",
                              "Отдел пенсионного обслуживания",
                              "990077 г. Тальвинск ул. Свирельная д. 23",
                              "18.12.2026    № 48/123"};
inline constexpr int boldLine = 5;

inline const QStringList address{"Иванов Иван Иванович", "ул. Свирельная, д. 1", "г. Тальвинск", "Тальвинская обл."};

inline const QStringList body{"Центр пенсионного обслуживания ЛСК по Тальвинской области",
                              "сообщает, что для выплаты надбавки к пенсии на иждивенцев Вам",
                              "необходимо представить в наш адрес следующие документы:"};

// The document list's line `number`, counted from 1.
inline QString row(int number)
{
    return QStringLiteral("- строка документа номер %1;").arg(number);
}

} // namespace sampleletter

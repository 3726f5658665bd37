#include "lookup/shown_text.h"

#include <QLocale>

namespace lookup {

QString shownText(const QString& text)
{
    if (!tooLongToShow(text))
        return text;
    // Never half a character: a surrogate pair stays whole or goes.
    const qsizetype end = text[ShownLength - 1].isHighSurrogate() ? ShownLength - 1 : ShownLength;
    return text.left(end) + QChar(0x2026);
}

QString cutNote(qsizetype length, bool editable)
{
    const QLocale russian(QLocale::Russian);
    QString note = QStringLiteral("Показаны первые %1 знаков из %2.")
                       .arg(russian.toString(ShownLength), russian.toString(length));
    if (editable)
        note += QStringLiteral(" Значение слишком длинное, чтобы менять его здесь; в письмо оно войдёт целиком.");
    return note;
}

} // namespace lookup

/*
 * Shortens long values for display and words the Russian notice that tells how much is shown.
 */
#include "lookup/shown_text.h"

#include <QLocale>

namespace lookup {

QString shownText(const QString& text)
{
    if (!tooLongToShow(text))
        return text;
    // Never half a character: a surrogate pair stays whole or goes.
    const qsizetype end = text[shownLength - 1].isHighSurrogate() ? shownLength - 1 : shownLength;
    // With 10001 characters the result is the first 10000 and an ellipsis, or 9999 and an ellipsis
    // if text[9999] is a high surrogate.
    return text.left(end) + QChar(0x2026);
}

QString cutNote(qsizetype length, bool editable)
{
    const QLocale russian(QLocale::Russian);
    QString note = QStringLiteral("Показаны первые %1 знаков из %2.")
                       .arg(russian.toString(shownLength), russian.toString(length));
    if (editable)
        note += QStringLiteral(" Значение слишком длинное, чтобы менять его здесь; в письмо оно войдёт целиком.");
    return note;
}

} // namespace lookup

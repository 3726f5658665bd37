#include "app/pensioner_search.h"

#include "app/message_boxes.h"
#include "app/system_beep.h"
#include "lookup/ado_query.h"
#include "lookup/data_error.h"
#include "lookup/float_text.h"
#include "lookup/grid_case_number.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLineEdit>

namespace app {
namespace {

// Leading and trailing characters of code 32 and below go; blanks inside stay.
QString trimControlCharacters(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

void PensionerSearch::byCaseNumber()
{
    const double caseNumber = lookup::textToFloat(area_.caseNumber->displayText());
    query_.setParameter(0, caseNumber);
    query_.setParameter(1, QStringLiteral("SOS"));
    reopen();
    if (query_.rowCount() == 0)
        notFound("Номер дела не существует", area_.caseNumber);
}

void PensionerSearch::byName()
{
    query_.setParameter(0, 0);
    query_.setParameter(1, trimControlCharacters(area_.name->text()) + QLatin1Char('%'));
    reopen();
    if (query_.rowCount() != 0)
        area_.grid->show();
    else
        notFound("Нет такого пенсионера в ЛСК!", area_.name);
}

void PensionerSearch::answerYes()
{
    area_.questionPanel->hide();
    area_.namePanel->show();
    area_.name->setFocus();
}

void PensionerSearch::answerNo()
{
    area_.questionPanel->hide();
    area_.caseNumber->setFocus();
}

void PensionerSearch::takeFromGrid()
{
    const QVariant delo = query_.fieldValue(QStringLiteral("delo"));
    QString number;
    try {
        // Only what the box holds as itself: cut or filtered by the box,
        // another card's number would reach the next search.
        number = lookup::caseNumberForBox(delo);
    } catch (const lookup::ConversionError&) {
        // The card is chosen all the same, for its letter; the number of an
        // earlier search must not stay in the box, where the next Enter
        // would put that other card in its place.
        if (!delo.isNull())
            area_.caseNumber->clear();
        throw;
    }
    area_.caseNumber->setText(number);
    area_.namePanel->hide();
    area_.grid->hide();
}

// A failed open is said in words; the row count that follows then
// reports the closed query in the error box. The box does not say why:
// the data layer's reason goes to standard error, for the administrator.
void PensionerSearch::reopen()
{
    if (query_.isOpen())
        query_.close();
    try {
        query_.open();
    } catch (const std::exception& error) {
        const QString said = QStringLiteral("Ошибка при открытии базы CART");
        const auto* ours = dynamic_cast<const lookup::Error*>(&error);
        // One line, as the standard error box's: no carriage return for a terminal to overprint.
        const QString why = (ours ? ours->message() : QString::fromUtf8(error.what())).replace(u'\r', u' ');
        qWarning().noquote().nospace() << QCoreApplication::applicationName() << ": " << said << ": " << why;
        showMessage(said);
    }
}

void PensionerSearch::notFound(const char* message, QWidget* focus)
{
    beep();
    showMessage(QString::fromUtf8(message));
    focus->setFocus();
}

} // namespace app

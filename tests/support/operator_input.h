#pragma once

#include "app/tfm_exampl.h"

#include <QCheckBox>
#include <QString>
#include <vector>

// What the operator has put into the letter window: the ticks, the free
// text, the typed case number. A failed search or letter must leave it all.
struct OperatorInput {
    std::vector<bool> ticks;
    QString freeText;
    QString caseNumber;

    static OperatorInput of(const app::TfmExampl& w)
    {
        OperatorInput input{{}, w.Mem->toPlainText(), w.Edinput->displayText()};
        for (const QCheckBox* box : boxes(w))
            input.ticks.push_back(box->isChecked());
        return input;
    }

    // Two ticks, two lines of free text and the case number given.
    static void fillIn(app::TfmExampl& w, const QString& caseNumber)
    {
        w.CBrod->setChecked(true);
        w.CBPF->setChecked(true);
        w.Mem->setPlainText(QStringLiteral("Дополнительно: копия паспорта\nи справка о браке"));
        w.Edinput->setText(caseNumber);
    }

    bool operator==(const OperatorInput&) const = default;

private:
    static std::vector<const QCheckBox*> boxes(const app::TfmExampl& w)
    {
        return {w.CBrod, w.CBtrud, w.CBobz, w.CBPF, w.CBPFr, w.CBuch};
    }
};

/*
 * Looks every 5 ms for an active modal message box. The timer still fires while the box's own
 * event loop holds up the code that opened it, so the box is recorded, passed to the check and
 * closed from within that loop.
 */
#include "support/modal_boxes.h"

#include <QAbstractButton>
#include <QApplication>

ModalBoxes::ModalBoxes()
{
    connect(&timer_, &QTimer::timeout, this, &ModalBoxes::answerOpenBox);
    timer_.start(5);
}

QStringList ModalBoxes::texts() const
{
    QStringList all;
    for (const Box& box : boxes_)
        all << box.text;
    return all;
}

void ModalBoxes::answerOpenBox()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box->property("answered").toBool())
        return;
    // Marked before the check runs: if the check spins the event loop, the timer would otherwise
    // record the same box twice.
    box->setProperty("answered", true);
    QList<QMessageBox::StandardButton> buttons;
    for (QAbstractButton* b : box->buttons())
        buttons << box->standardButton(b);
    boxes_.push_back({box->windowTitle(), box->text(), box->icon(), box->objectName(), buttons});
    if (check_)
        check_(box);
    box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
}

#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

// Answers every modal message box that opens while it lives, the way an
// operator would (OK), and keeps what each box said, in order.
class ModalBoxes : public QObject {
public:
    struct Box {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QString name;
        QList<QMessageBox::StandardButton> buttons;
    };

    ModalBoxes();

    const QList<Box>& boxes() const { return boxes_; }
    QStringList texts() const;
    void clear() { boxes_.clear(); }
    // Called with each box before it is answered, for checks of its own.
    void onBox(std::function<void(QMessageBox*)> check) { check_ = std::move(check); }

private:
    void answerOpenBox();

    QTimer timer_;
    QList<Box> boxes_;
    std::function<void(QMessageBox*)> check_;
};

#pragma once

#include <QDialog>

class QLabel;

namespace report {

// The small window that says which page is being generated or printed.
// Work runs on the GUI thread, so each update lets the window repaint.
class StatusWindow : public QDialog {
    Q_OBJECT

public:
    StatusWindow(const QString& title, QWidget* parent);

    void showStatus(const QString& text);
    QString text() const;

private:
    QLabel* label_;
};

} // namespace report

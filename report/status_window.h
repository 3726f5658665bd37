#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace report {

// The small window that says which page is being generated or printed.
// Work runs on the GUI thread, so each update lets the window repaint.
// For long work it may offer Cancel (or Esc), which the work asks after.
class StatusWindow : public QDialog {
    Q_OBJECT

public:
    StatusWindow(const QString& title, QWidget* parent);

    void offerCancel();
    void showStatus(const QString& text);
    QString text() const;
    bool cancelRequested() const { return cancelRequested_; }

    void reject() override;

private:
    QLabel* label_;
    QPushButton* cancel_ = nullptr;
    bool cancelRequested_ = false;
};

} // namespace report

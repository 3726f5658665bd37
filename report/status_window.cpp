/*
 * Shows progress of work that runs on the same thread, without returning to the main event loop:
 * each showStatus() call handles pending events itself. The cancel_ button doubles as the mode
 * switch: once it exists, user input is let through and reject() becomes a request instead of
 * closing the window.
 */
#include "report/status_window.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace report {

StatusWindow::StatusWindow(const QString& title, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint), label_(new QLabel(this))
{
    setObjectName(QStringLiteral("reportStatusWindow"));
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
    label_->setObjectName(QStringLiteral("statusText"));
    label_->setAlignment(Qt::AlignCenter);
    label_->setMinimumWidth(260);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
}

void StatusWindow::offerCancel()
{
    if (cancel_)
        return;
    cancel_ = new QPushButton(QStringLiteral("Отмена"), this);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    layout()->addWidget(cancel_);
    layout()->setAlignment(cancel_, Qt::AlignHCenter);
    connect(cancel_, &QPushButton::clicked, this, &StatusWindow::reject);
}

// The window is application-modal: what the operator can reach while the
// work runs is the Cancel it offers, and nothing when it offers none.
void StatusWindow::showStatus(const QString& text)
{
    label_->setText(text);
    if (!isVisible())
        show();
    // Without this call the new text would not be painted until the work ends.
    QCoreApplication::processEvents(cancel_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

void StatusWindow::reject()
{
    if (!cancel_) {
        QDialog::reject();
        return;
    }
    // Escape arrives here too. The window stays open, and the flag alone records the request.
    cancelRequested_ = true;
    cancel_->setEnabled(false);
}

QString StatusWindow::text() const
{
    return label_->text();
}

} // namespace report

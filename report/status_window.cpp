#include "report/status_window.h"

#include <QCoreApplication>
#include <QLabel>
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

void StatusWindow::showStatus(const QString& text)
{
    label_->setText(text);
    if (!isVisible())
        show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString StatusWindow::text() const
{
    return label_->text();
}

} // namespace report

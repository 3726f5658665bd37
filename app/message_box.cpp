#include "app/message_box.h"

#include "app/application_title.h"

#include <QMessageBox>

namespace app {

void showMessage(const QString& text)
{
    // No parent: the box is centred on the screen, not on the window.
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(), text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("plainMessageBox"));
    box.exec();
}

} // namespace app

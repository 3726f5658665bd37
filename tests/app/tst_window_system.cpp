// What the X server is told of the program's windows and what it tells
// them: each caption exactly as defined, with nothing that Qt might add,
// and the focus coming back from a popup menu. Runs on the xcb platform,
// under a virtual X server of its own (see CMakeLists.txt).
#include "app/message_boxes.h"
#include "report/report_system.h"
#include "support/application_test_main.h"
#include "support/modal_boxes.h"
#include "window_fixture.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

namespace {

xcb_connection_t* xConnection()
{
    return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_atom_t atom(const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        xConnection(), xcb_intern_atom(xConnection(), 0, static_cast<uint16_t>(qstrlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// The window's _NET_WM_NAME as the X server holds it: what a window
// manager shows in the title bar and the task bar.
QString captionOf(const QWidget* window)
{
    xcb_get_property_reply_t* reply
        = xcb_get_property_reply(xConnection(),
                                 xcb_get_property(xConnection(), 0, static_cast<xcb_window_t>(window->winId()),
                                                  atom("_NET_WM_NAME"), atom("UTF8_STRING"), 0, 4096),
                                 nullptr);
    if (!reply)
        return QStringLiteral("<no reply>");
    const QString caption = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                              xcb_get_property_value_length(reply));
    free(reply);
    return caption;
}

} // namespace

class TestWindowSystem : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Not a skip: elsewhere this test would prove nothing.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }

    void theWindowsCaptionIsItsDefinitionsText()
    {
        ShownWindow w;
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QCOMPARE(captionOf(w.window.get()), QStringLiteral("Запрос документов для назначения надбавки на иждивенцев."));
    }

    // The letter's status window and preview, as the print command opens them.
    void theReportWindowsCaptionsAreTheirSettings()
    {
        ShownWindow w;
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QDir(w.data.folder()).mkdir(QStringLiteral("RAV"));
        QVERIFY(QFile::copy(qEnvironmentVariable("NADBAVKA_SOURCE_DIR") + QStringLiteral("/letter/rav/Lomb.rav"),
                            app::Locations::inFolder(w.data.folder()).reportProject));
        w->Edinput->setText(QStringLiteral("123"));
        QTest::mouseClick(w->bbFind, Qt::LeftButton);
        QString status;
        QString preview;
        connect(w->RvSystem1, &report::ReportSystem::statusShown, this,
                [&](QWidget* window) { status = captionOf(window); });
        connect(w->RvSystem1, &report::ReportSystem::previewShown, this, [&](QDialog* window) {
            preview = captionOf(window);
            QTimer::singleShot(0, window, &QWidget::close);
        });
        QTimer guard; // should the preview never show, the test still ends
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, this, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        guard.start(60000);
        QTest::mouseClick(w->BBPrint, Qt::LeftButton);
        QCOMPARE(status, QStringLiteral("Report Status"));
        QCOMPARE(preview, QStringLiteral("Report Preview"));
    }

    // A popup menu (here the case-number box's own, opened by a right-click)
    // is no window of the program that the letter window gets the focus
    // back from: its closing does not activate the window again. On a real
    // X server, where the menu takes the focus and gives it back.
    void closingAPopupMenuDoesNotActivateAgain()
    {
        ShownWindow w;
        QVERIFY(w.active());
        QTRY_COMPARE(QApplication::focusWidget(), w->Edinput);
        w->Lbdata->setText(QStringLiteral("was"));
        QTest::mouseClick(w->windowHandle(), Qt::RightButton, {},
                          w->Edinput->mapTo(w.window.get(), w->Edinput->rect().center()));
        QTRY_VERIFY(QApplication::activePopupWidget());
        QTRY_COMPARE(QGuiApplication::focusWindow(), QApplication::activePopupWidget()->windowHandle());
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTRY_COMPARE(QGuiApplication::focusWindow(), w->windowHandle());
        QTest::qWait(20);
        QCOMPARE(w->Lbdata->text(), QStringLiteral("was"));
        QCOMPARE(QApplication::focusWidget(), w->Edinput);
    }

    // The program's boxes keep the application's title as their caption.
    void aMessageBoxIsCaptionedWithTheApplicationsTitle()
    {
        ModalBoxes boxes;
        QString caption;
        boxes.onBox([&](QMessageBox* box) { caption = captionOf(box); });
        app::showMessage(QStringLiteral("Номер дела не существует"));
        QCOMPARE(boxes.texts(), QStringList{"Номер дела не существует"});
        QCOMPARE(caption, QStringLiteral("tst_window_system"));
    }
};

APPLICATION_TEST_MAIN(TestWindowSystem)
#include "tst_window_system.moc"

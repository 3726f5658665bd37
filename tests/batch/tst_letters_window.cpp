// "Письма по списку" as the operator meets it, on the xcb platform under a
// virtual X server of its own: its caption, the letter window's documents,
// the counts of a checked list, every letter in the preview, Cancel, and
// the keyboard alone.
#include "app/tfm_kolm.h"
#include "batch/letters_window.h"
#include "report/page_view.h"
#include "report/preview_dialog.h"
#include "support/application_test_main.h"
#include "support/card_store.h"
#include "support/modal_boxes.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGraphicsView>
#include <QSignalSpy>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <optional>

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

// The window over cards of the test's own and the shipped report project.
struct Shown {
    explicit Shown(const std::vector<Card>& cards = sampleCards()) : data(cards)
    {
        QDir(data.folder()).mkdir(QStringLiteral("RAV"));
        QFile::copy(qEnvironmentVariable("NADBAVKA_SOURCE_DIR") + QStringLiteral("/letter/rav/Lomb.rav"),
                    data.folder() + QStringLiteral("/RAV/Lomb.rav"));
        window.emplace(app::Locations{data.database(), data.folder() + QStringLiteral("/RAV/Lomb.rav")});
        window->show();
        window->activateWindow();
        active = QTest::qWaitForWindowActive(&*window);
    }
    batch::LettersWindow* operator->() { return &*window; }

    CardStore data;
    std::optional<batch::LettersWindow> window;
    bool active = false;
};

// Closes a preview that should never stay, so that the test still ends.
struct PreviewGuard {
    PreviewGuard()
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        timer.start(60000);
    }
    QTimer timer;
};

// Case numbers from 1 on: the demo data has cards for about one in twenty.
QString demoNumbers(int count)
{
    QStringList numbers;
    for (int n = 1; numbers.size() < count && n < 100000; ++n)
        numbers << QString::number(n);
    return numbers.join(u'\n');
}

} // namespace

class TestLettersWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    // The caption as defined; the letter window's six boxes with its texts,
    // in its order; the free text box as wide as the widened free text.
    void showsTheLetterWindowsDocuments()
    {
        Shown shown;
        QVERIFY(shown.active);
        QCOMPARE(captionOf(&*shown.window), QStringLiteral("Письма по списку"));
        CardStore none({});
        app::TFmkolm letterWindow(app::Locations{none.database(), QString()});
        QStringList expected;
        for (QCheckBox* box : {letterWindow.CBrod, letterWindow.CBtrud, letterWindow.CBobz, letterWindow.CBPF,
                               letterWindow.CBPFr, letterWindow.CBuch})
            expected << box->text();
        QStringList texts;
        for (QCheckBox* box : shown->documentBoxes())
            texts << box->text();
        QCOMPARE(texts, expected);
        QCOMPARE(shown->freeText->viewport()->width(), 625);
        QCOMPARE(shown->freeText->font(), letterWindow.Mem->font());
    }

    void checkingCountsTheList()
    {
        Shown shown;
        QVERIFY(shown.active);
        shown->listEdit->setPlainText(QStringLiteral("123\n500\n99998\n123\n48/123\n4711\n"));
        QSignalSpy checked(&*shown.window, &batch::LettersWindow::listChecked);
        QTest::mouseClick(shown->check, Qt::LeftButton);
        QVERIFY(checked.wait(20000));
        QCOMPARE(shown->counts->text(),
                 QStringLiteral("Писем: 3. Нет в базе: 1. Номер у нескольких карточек: 1. "
                                "Повторов: 1. Строк не с номером дела: 1."));
        QStringList lines;
        for (int i = 0; i < shown->listing->count(); ++i)
            lines << shown->listing->item(i)->text();
        QCOMPARE(lines,
                 (QStringList{"строка 2: 500 — этот номер у 2 карточек: Белов Игорь "
                              "Андреевич; Белова Ольга Викторовна; письмо первой",
                              "строка 3: 99998 — нет карточки с этим номером",
                              "строка 4: 123 — повтор строки 1: письмо одно", "строка 5: 48/123 — не номер дела"}));
        QVERIFY(shown->saveRegister->isEnabled());
        QVERIFY(shown->preview->isEnabled());
    }

    // Every letter in the preview, the last page too, with duplex a blank
    // back after each one-page letter; the pages are drawn as shown.
    void thePreviewPagesThroughEveryLetter()
    {
        Shown shown;
        QVERIFY(shown.active);
        shown->listEdit->setPlainText(QStringLiteral("123\n4711\n99999\n7\n8\n"));
        shown->documentBoxes()[5]->setChecked(true);
        shown->duplex->setChecked(true);
        int pages = 0;
        int lastPage = 0;
        QImage lastShown;
        PreviewGuard guard;
        connect(&*shown.window, &batch::LettersWindow::previewShown, this, [&](QDialog* dialog) {
            auto* preview = qobject_cast<report::PreviewDialog*>(dialog);
            pages = preview->previewWidget()->pageCount();
            for (QAction* action : preview->actions()) {
                if (action->text() == QStringLiteral("Последняя страница"))
                    action->trigger();
            }
            QTest::qWait(50);
            lastPage = preview->previewWidget()->currentPage();
            lastShown = preview->previewWidget()->view()->viewport()->grab().toImage();
            QTimer::singleShot(0, preview, &QWidget::close);
        });
        QTest::mouseClick(shown->preview, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(pages, 9, 30000);
        QCOMPARE(lastPage, 9);
        int ink = 0;
        for (int y = 0; y < lastShown.height(); y += 2)
            for (int x = 0; x < lastShown.width(); x += 2)
                ink += qGray(lastShown.pixel(x, y)) < 100 ? 1 : 0;
        QVERIFY2(ink > 200, "the last letter's page shows no text");
        QCOMPARE(shown->focusWidget(), shown->preview);
    }

    // Composing thousands of letters goes bit by bit: the window answers,
    // and Cancel stops it with no preview.
    void cancelStopsComposing()
    {
        Shown shown(std::vector<Card>{});
        shown.window.reset();
        shown.window.emplace(app::Locations::inFolder(qEnvironmentVariable("NADBAVKA_DEMO_DATA")));
        shown.window->show();
        shown.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&*shown.window));
        shown->listEdit->setPlainText(demoNumbers(20000));
        bool previewed = false;
        connect(&*shown.window, &batch::LettersWindow::previewShown, this, [&](QDialog* dialog) {
            previewed = true;
            dialog->close();
        });
        QTest::mouseClick(shown->preview, Qt::LeftButton);
        QVERIFY(shown->progress->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(shown->progress->format().startsWith(QStringLiteral("Письма составляются")), 30000);
        const int before = shown->progress->value();
        QTRY_VERIFY(shown->progress->value() > before); // it goes on, between the window's events
        QVERIFY(!shown->listEdit->isEnabled());
        QTest::keyClick(&*shown.window, Qt::Key_Escape);
        QVERIFY(!shown->progress->isVisible());
        QVERIFY(shown->listEdit->isEnabled());
        QTest::qWait(100);
        QVERIFY(!previewed);
    }

    // Tab reaches every control; the access keys and Enter do the work.
    void theKeyboardAloneWorksIt()
    {
        Shown shown;
        QVERIFY(shown.active);
        QSet<QWidget*> reached;
        shown->listEdit->setFocus();
        for (int i = 0; i < 20; ++i) {
            reached.insert(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        for (QWidget* w :
             std::initializer_list<QWidget*>{shown->listEdit, shown->openList, shown->freeText, shown->duplex,
                                             shown->check, shown->preview, shown->closeButton})
            QVERIFY2(reached.contains(w), qPrintable(w->objectName()));
        for (QCheckBox* box : shown->documentBoxes())
            QVERIFY2(reached.contains(box), qPrintable(box->objectName()));

        // Alt+Н: to the list; Alt+П: "Проверить список".
        shown->duplex->setFocus();
        QTest::sendKeyEvent(QTest::Click, shown->duplex, Qt::Key(u'Н'), QStringLiteral("н"), Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), shown->listEdit);
        QTest::keyClicks(shown->listEdit, QStringLiteral("123"));
        QSignalSpy checked(&*shown.window, &batch::LettersWindow::listChecked);
        QTest::sendKeyEvent(QTest::Click, shown->listEdit, Qt::Key(u'П'), QStringLiteral("п"), Qt::AltModifier);
        QVERIFY(checked.count() == 1 || checked.wait(20000));
        QCOMPARE(shown->counts->text().left(9), QStringLiteral("Писем: 1."));
        bool previewed = false;
        PreviewGuard guard;
        connect(&*shown.window, &batch::LettersWindow::previewShown, this, [&](QDialog* dialog) {
            previewed = true;
            QTimer::singleShot(0, dialog, [dialog] { QTest::keyClick(dialog, Qt::Key_Escape); });
        });
        shown->duplex->setFocus();
        QTest::keyClick(shown->duplex, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(previewed, 30000);
    }
};

APPLICATION_TEST_MAIN(TestLettersWindow)
#include "tst_letters_window.moc"

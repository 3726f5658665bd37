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
#include "support/pdf_words.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <functional>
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

// The window over the demo data's 5,000 cards.
struct OnDemoData {};

// The window over cards of the test's own and the shipped report project.
struct Shown {
    explicit Shown(const std::vector<Card>& cards = sampleCards()) : data(cards)
    {
        QDir(data.folder()).mkdir(QStringLiteral("RAV"));
        QFile::copy(qEnvironmentVariable("NADBAVKA_SOURCE_DIR") + QStringLiteral("/letter/rav/Lomb.rav"),
                    data.folder() + QStringLiteral("/RAV/Lomb.rav"));
        show(app::Locations{data.database(), data.folder() + QStringLiteral("/RAV/Lomb.rav")});
    }
    explicit Shown(OnDemoData) : data({})
    {
        show(app::Locations::inFolder(qEnvironmentVariable("NADBAVKA_DEMO_DATA")));
    }
    void show(const app::Locations& locations)
    {
        window.emplace(locations);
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

// Does `act` to the first modal window that `matches`, once it is there:
// looked for whenever events are handled, as the status window lets them
// be before each page.
void whenModal(const std::function<bool(QWidget*)>& matches, const std::function<void(QWidget*)>& act)
{
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll, matches, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !matches(modal))
            return;
        poll->stop();
        poll->deleteLater();
        act(modal);
    });
    poll->start(0);
}

// Answers the preview's "Сохранить в PDF" with this file, and Yes to
// replacing the one that is there.
void saveAs(const QString& path)
{
    whenModal([](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
              [path](QWidget* w) {
                  whenModal([](QWidget* box) { return qobject_cast<QMessageBox*>(box) != nullptr; },
                            [](QWidget* box) { qobject_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click(); });
                  auto* edit = w->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                  edit->setText(path);
                  QTest::keyClick(edit, Qt::Key_Return);
              });
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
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
        Shown shown{OnDemoData{}};
        QVERIFY(shown.active);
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

    // Saving many letters from the preview shows the status window with
    // Cancel; Cancel leaves no file, and an earlier one as it was.
    void savingManyLettersShowsTheStatusAndCancels()
    {
        Shown shown{OnDemoData{}};
        QVERIFY(shown.active);
        shown->listEdit->setPlainText(demoNumbers(1000));
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("март.pdf"));
        QFile earlier(pdf);
        QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("%PDF-1.4 earlier\n") > 0);
        earlier.close();
        int pages = 0;
        QStringList said;
        QStringList statusSeen;
        QStringList leftByCancel;
        QByteArray earlierAfterCancel;
        bool statusGone = false;
        PreviewGuard guard;
        connect(&*shown.window, &batch::LettersWindow::previewShown, this, [&](QDialog* dialog) {
            auto* preview = qobject_cast<report::PreviewDialog*>(dialog);
            pages = preview->previewWidget()->pageCount();
            // Cancel at the third page: the file there stays as it was.
            saveAs(pdf);
            whenModal([](QWidget* w) { return w->objectName() == QStringLiteral("reportStatusWindow"); },
                      [&](QWidget* w) {
                          statusSeen << w->windowTitle() << w->findChild<QLabel*>()->text();
                          QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
                      });
            preview->savePdfAction()->trigger();
            said << preview->outcomeLine()->text();
            leftByCancel = QDir(out.path()).entryList(QDir::Files);
            earlierAfterCancel = contentsOf(pdf);
            const QWidgetList windows = QApplication::topLevelWidgets();
            statusGone = std::none_of(windows.begin(), windows.end(), [](QWidget* w) {
                return w->isVisible() && w->objectName() == QStringLiteral("reportStatusWindow");
            });
            // To the end: the whole file, every page.
            saveAs(pdf);
            preview->savePdfAction()->trigger();
            said << preview->outcomeLine()->text();
            QTimer::singleShot(0, preview, &QWidget::close);
        });
        QTest::mouseClick(shown->preview, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(said.size(), 2, 60000);
        QVERIFY2(pages > 10, qPrintable(QString::number(pages)));
        QCOMPARE(statusSeen.value(0), QStringLiteral("Report Status"));
        QVERIFY2(statusSeen.value(1).startsWith(QStringLiteral("Generating page ")), qPrintable(statusSeen.join(u' ')));
        QVERIFY2(said[0].contains(QStringLiteral("сохранение отменено")), qPrintable(said[0]));
        QCOMPARE(leftByCancel, QStringList{"март.pdf"});
        QCOMPARE(earlierAfterCancel, QByteArray("%PDF-1.4 earlier\n"));
        QVERIFY(statusGone);
        QVERIFY2(said[1].startsWith(QStringLiteral("Сохранено")), qPrintable(said[1]));
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{"март.pdf"});
        QCOMPARE(pdfPageCount(pdf), pages);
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

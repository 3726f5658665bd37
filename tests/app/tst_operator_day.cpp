// The operator's day on a desktop with a window manager, the keys and the
// mouse going where the X server sends them: letter after letter, each case
// number typed over the one before it, and the focus staying where the
// operator left it when the window is minimised and restored or left for
// another application. Runs on the xcb platform, under a virtual X server
// of its own (see CMakeLists.txt).
#include "report/report_system.h"
#include "support/application_test_main.h"
#include "window_fixture.h"
#include "x_desktop.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace {

constexpr xcb_keysym_t keyReturn = 0xff0d;
constexpr xcb_keysym_t keyEscape = 0xff1b;
constexpr xcb_keysym_t keyDown = 0xff54;
constexpr xcb_keysym_t keySpace = 0x20;

QString focusName()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("<none>");
}

// The operator answers the program's modal windows with the keys, once
// each window has the keyboard: Enter for a message box, Esc for the
// preview. What each message box said is kept.
class ModalAnswers : public QObject {
public:
    ModalAnswers(XDesktop& desktop, report::ReportSystem* reports) : desktop_(desktop)
    {
        connect(reports, &report::ReportSystem::previewShown, this, [this](QDialog* preview) { preview_ = preview; });
        connect(&timer_, &QTimer::timeout, this, &ModalAnswers::answer);
        timer_.start(20);
    }

    QStringList messages;
    int previewsClosed = 0;

private:
    void answer()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isActiveWindow() || modal == answered_)
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            messages << box->text();
            desktop_.press(keyReturn);
        } else if (modal == preview_) {
            ++previewsClosed;
            desktop_.press(keyEscape);
        } else {
            return;
        }
        answered_ = modal;
    }

    XDesktop& desktop_;
    QTimer timer_;
    QPointer<QDialog> preview_;
    QPointer<QWidget> answered_;
};

// A window whose report project is the shipped letter, so that
// "Печатать" opens the real preview.
struct PrintingWindow : ShownWindow {
    PrintingWindow()
    {
        QDir(data.folder()).mkdir(QStringLiteral("RAV"));
        if (!QFile::copy(qEnvironmentVariable("NADBAVKA_SOURCE_DIR") + QStringLiteral("/letter/rav/Lomb.rav"),
                         app::Locations::inFolder(data.folder()).reportProject))
            qFatal("cannot copy the letter's report project");
    }
};

// What the operator left in a control: its text, cursor and selection.
QString stateOf(const QWidget* control)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return QStringLiteral("«%1» at %2, «%3» selected")
            .arg(edit->displayText())
            .arg(edit->cursorPosition())
            .arg(edit->selectedText());
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(control))
        return QStringLiteral("«%1» at %2").arg(memo->toPlainText()).arg(memo->textCursor().position());
    if (const auto* grid = qobject_cast<const QTableView*>(control))
        return QStringLiteral("row %1").arg(grid->currentIndex().row());
    if (const auto* box = qobject_cast<const QCheckBox*>(control))
        return box->isChecked() ? QStringLiteral("ticked") : QStringLiteral("not ticked");
    return {};
}

QString textOf(const QWidget* control)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->displayText();
    return qobject_cast<const QPlainTextEdit*>(control)->toPlainText();
}

} // namespace

class TestOperatorDay : public QObject {
    Q_OBJECT
    XDesktop desktop;

private Q_SLOTS:
    void initTestCase()
    {
        // Not a skip: elsewhere this test would prove nothing.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        const QString why = desktop.startWindowManager();
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    // Each number typed as it is, with nothing selected by hand first: what
    // the program put into the box, or left there, is replaced whole,
    // after a letter, after a message box and after a card taken from the grid.
    void letterAfterLetter()
    {
        PrintingWindow w;
        QVERIFY(w.active());
        ModalAnswers answers(desktop, w->RvSystem1);
        const struct {
            const char* typed;
            const char* found; // none: "Номер дела не существует"
            QCheckBox* tick;
        } day[] = {{"123", "Иванов Иван Иванович", w->CBrod},   {"4711", "ПЕТРОВА МАРИЯ СЕРГЕЕВНА", w->CBtrud},
                   {"99999", "Сидоров Пётр Ильич", nullptr},    {"777", nullptr, nullptr},
                   {"500", "Белов Игорь Андреевич", nullptr},   {"grid", "Белова Ольга Викторовна", nullptr},
                   {"7", "Ромашкин Алексей Петрович", w->CBuch}};
        int letters = 0;
        for (const auto& [typed, found, tick] : day) {
            if (qstrcmp(typed, "grid") == 0) {
                // The name search lists every card; the second row is taken.
                desktop.click(w->BBOk);
                QTRY_VERIFY(w->PFIO1->isVisible());
                desktop.click(w->BBFIO);
                QTRY_VERIFY(w->DBFIO->isVisible());
                desktop.doubleClick(w->DBFIO->viewport(),
                                    w->DBFIO->visualRect(w->DBFIO->model()->index(1, 1)).center());
                QTRY_VERIFY(!w->DBFIO->isVisible());
                QCOMPARE(w->Edinput->displayText(), QStringLiteral("500  "));
                QCOMPARE(w->DBENampns->text(), QString::fromUtf8(found));
                QTRY_COMPARE(focusName(), QStringLiteral("Edinput"));
                continue; // the next number is typed over the one taken
            }
            desktop.type(QString::fromLatin1(typed));
            QTRY_COMPARE(w->Edinput->displayText(), QString::fromLatin1(typed).leftJustified(5));
            desktop.press(keyReturn);
            if (!found) {
                QTRY_COMPARE(answers.messages, QStringList{"Номер дела не существует"});
            } else {
                QTRY_COMPARE(w->DBENampns->text(), QString::fromUtf8(found));
                if (tick) {
                    desktop.click(tick);
                    QTRY_VERIFY(tick->isChecked());
                }
                desktop.click(w->BBPrint);
                ++letters;
                // The pages are made and shown first: give a slow machine time.
                QTRY_COMPARE_WITH_TIMEOUT(answers.previewsClosed, letters, 30000);
            }
            QTRY_VERIFY(w->isActiveWindow());
            QTRY_COMPARE(focusName(), QStringLiteral("Edinput"));
        }
        QCOMPARE(answers.messages, QStringList{"Номер дела не существует"});
    }

    // Minimising and restoring the window, or working in another
    // application and coming back, leaves the focus in the control that had
    // it, as it was, and the next key acts there; the window is not
    // activated anew (its date line is not rewritten).
    void theFocusStaysWhereTheOperatorLeftIt_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("minimised");
        for (const char* control : {"Edinput", "EditFIO", "Mem", "DBMemo1", "CBtrud", "BBEdit", "DBFIO"}) {
            QTest::addRow("%s, minimised and restored", control) << QString::fromLatin1(control) << true;
            QTest::addRow("%s, another application and back", control) << QString::fromLatin1(control) << false;
        }
    }
    void theFocusStaysWhereTheOperatorLeftIt()
    {
        QFETCH(QString, control);
        QFETCH(bool, minimised);
        ShownWindow w;
        QVERIFY(w.active());
        // A card shown and the grid listed, so that every kind of control is there.
        desktop.type(QStringLiteral("123"));
        desktop.press(keyReturn);
        QTRY_COMPARE(w->DBENampns->text(), QStringLiteral("Иванов Иван Иванович"));
        desktop.click(w->BBOk);
        QTRY_VERIFY(w->EditFIO->hasFocus());
        desktop.click(w->BBFIO); // an empty name lists the first cards of all
        QTRY_VERIFY(w->DBFIO->isVisible());

        auto* target = w->findChild<QWidget*>(control);
        const bool typesText = qobject_cast<QLineEdit*>(target) || qobject_cast<QPlainTextEdit*>(target);
        if (qobject_cast<QTableView*>(target)) {
            desktop.click(w->DBFIO->viewport(), w->DBFIO->visualRect(w->DBFIO->model()->index(0, 1)).center());
        } else {
            target->setFocus();
            if (typesText) {
                QTRY_COMPARE(QApplication::focusWidget(), target);
                const QString untyped = textOf(target);
                desktop.type(QStringLiteral("12"));
                QTRY_VERIFY(textOf(target) != untyped && textOf(target).contains(QStringLiteral("12")));
            }
        }
        QTRY_COMPARE(QApplication::focusWidget(), target);
        const QString before = stateOf(target);
        w->Lbdata->setText(QStringLiteral("was"));

        if (minimised) {
            desktop.minimise(w.window.get());
            QTRY_VERIFY(w->isMinimized());
        } else {
            desktop.activateOtherApplication();
        }
        QTRY_VERIFY(!w->isActiveWindow());
        desktop.activate(w.window.get());
        QTRY_VERIFY(w->isActiveWindow());
        QTest::qWait(50);
        QCOMPARE(focusName(), control);
        QCOMPARE(stateOf(target), before);
        QCOMPARE(w->Lbdata->text(), QStringLiteral("was"));

        // The next key acts where the focus is.
        if (typesText) {
            desktop.type(QStringLiteral("5"));
            QTRY_VERIFY2(textOf(target).contains(QStringLiteral("125")), qPrintable(textOf(target)));
        } else if (auto* grid = qobject_cast<QTableView*>(target)) {
            desktop.press(keyDown);
            QTRY_COMPARE(grid->currentIndex().row(), 1);
        } else if (auto* box = qobject_cast<QCheckBox*>(target)) {
            desktop.press(keySpace);
            QTRY_VERIFY(box->isChecked());
        } else {
            desktop.press(keySpace); // "Редактировать" widens the free text
            QTRY_COMPARE(w->Mem->width(), 625);
        }
    }

    // Coming back by a click into the case-number box is the operator's
    // own move: the cursor goes where the click put it, nothing is selected.
    void comingBackByAClickInTheCaseNumberBox()
    {
        ShownWindow w;
        QVERIFY(w.active());
        desktop.type(QStringLiteral("123"));
        QTRY_COMPARE(w->Edinput->displayText(), QStringLiteral("123  "));
        w->Mem->setFocus();
        desktop.activateOtherApplication();
        QTRY_VERIFY(!w->isActiveWindow());
        desktop.click(w->Edinput, QPoint(w->Edinput->width() - 3, w->Edinput->height() / 2));
        QTRY_VERIFY(w->isActiveWindow());
        QTRY_COMPARE(focusName(), QStringLiteral("Edinput"));
        QTest::qWait(50);
        QCOMPARE(stateOf(w->Edinput), QStringLiteral("«123  » at 3, «» selected"));
        desktop.type(QStringLiteral("4"));
        QTRY_COMPARE(w->Edinput->displayText(), QStringLiteral("1234 "));
    }
};

APPLICATION_TEST_MAIN(TestOperatorDay)
#include "tst_operator_day.moc"

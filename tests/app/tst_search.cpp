// Searching by case number and by name, through the real window, over
// SQLite files and (NADBAVKA_TEST_ENGINE=postgres) over the tests' server.
#include "app/system_beep.h"
#include "lookup/ado_query.h"
#include "lookup/shown_text.h"
#include "support/application_test_main.h"
#include "support/modal_boxes.h"
#include "support/odd_cards.h"
#include "support/operator_input.h"
#include "support/stalled_database.h"
#include "window_fixture.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>

namespace {

// Types text as keys, one character at a time (Cyrillic included).
void type(QWidget* widget, const QString& text)
{
    // Each character goes out as a key of its own. The key code comes from the upper-case letter,
    // while the text sent along keeps the letter as given, so "иванов" arrives in lower case. An
    // empty text sends nothing.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(ch.toUpper().unicode()), QString(ch), Qt::NoModifier);
}

// Presses at the widget's centre, since no position is given. The handlers run inside the call, so
// a test may compare results on its next line. A box opened by the press appears inside the call
// too, so a test that expects one creates its ModalBoxes first.
void click(QWidget* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// Puts text into a box the way an operator brings in what no key types:
// through the clipboard.
void paste(QLineEdit* box, const QString& text)
{
    // This replaces whatever the clipboard held. The text stays there after the call.
    QGuiApplication::clipboard()->setText(text);
    box->setFocus();
    // With the old text selected the paste replaces it. Without this the pasted text would join
    // what the box already held.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

// Reads column 0 from top to bottom, so the list keeps the grid's order and a comparison checks
// order as well as content. A value that is not a number would come out as 0.
QList<qlonglong> gridCaseNumbers(const app::TFmkolm* w)
{
    QList<qlonglong> numbers;
    const QAbstractItemModel* model = w->DBFIO->model();
    for (int row = 0; row < model->rowCount(); ++row)
        numbers << model->index(row, 0).data().toLongLong();
    return numbers;
}

// Returns no bytes when the file cannot be opened, just as for an empty file. A caller that needs
// the difference must check for itself.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes into the file itself, as a copy over it does: same file, new bytes.
void overwriteInPlace(const QString& path, const QByteArray& bytes)
{
    // The file is opened where it stands, cut to nothing and filled again, so a program that has
    // it open still has the same file. The conditions run from left to right: nothing is cut if
    // the open fails, and nothing is written if the cut fails. QFile's destructor closes the file
    // on return and so writes out what is still buffered.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.resize(0) || file.write(bytes) != bytes.size())
        qFatal("cannot overwrite %s", qPrintable(path));
}

// Puts a file with these bytes in the path's place, as a new file moved there.
void replaceByRename(const QString& path, const QByteArray& bytes)
{
    // The new bytes are first written beside the target, under the same name with ".new" added.
    // The target is touched only when they have been accepted.
    QFile file(path + QStringLiteral(".new"));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write beside %s", qPrintable(path));
    // Closing writes out what is buffered, so the file is whole before it takes the old one's
    // name.
    file.close();
    // QFile::rename does not overwrite an existing file, so the old one must go first. The result
    // is ignored on purpose of use: after the "deleted" fault there is no old file, and the rename
    // must still go ahead.
    QFile::remove(path);
    if (!QFile::rename(file.fileName(), path))
        qFatal("cannot move over %s", qPrintable(path));
}

// Reads column 1 from top to bottom, in the grid's order. Comparing the list therefore also checks
// the sorting and the number of rows shown.
QStringList gridNames(const app::TFmkolm* w)
{
    QStringList names;
    const QAbstractItemModel* model = w->DBFIO->model();
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 1).data().toString();
    return names;
}

// The state of the search area: question, name entry, results, case number only.
QString searchState(const app::TFmkolm* w)
{
    // isHidden tells whether the widget itself was hidden, whatever the state of its window, so a
    // panel is judged by what the program did to it.
    const bool q = !w->PFIO->isHidden(), n = !w->PFIO1->isHidden(), g = !w->DBFIO->isHidden();
    if (q && !n && !g)
        return QStringLiteral("question");
    if (!q && n && !g)
        return QStringLiteral("name entry");
    if (!q && n && g)
        return QStringLiteral("results");
    if (!q && !n && !g)
        return QStringLiteral("case number only");
    // Three widgets give eight combinations, of which four are named above. Another one, such as
    // question and name panel shown together, ends here, and the comparison in the test then fails
    // with this word.
    return QStringLiteral("impossible");
}

// Adds the two cards that match the part of the query a search does not use. A name search passes
// 0 as the number, so the card numbered 0 comes with each name search. A case-number search passes
// "SOS" as the name, so card 777 comes with each number. Tests that need an empty result must
// leave the matching card out.
std::vector<Card> withZeroAndSos(bool sos)
{
    std::vector<Card> cards = sampleCards();
    cards.push_back({.delo = 0, .nampns = "Нулев Ноль Нулевич", .adres = "x", .pstind = "1"});
    if (sos)
        cards.push_back({.delo = 777, .nampns = "SOS", .adres = "y", .pstind = "2"});
    return cards;
}

// Opens the name panel and searches for the name text.
void searchName(app::TFmkolm* w, const QString& name)
{
    // The question is answered only while it is still shown. In a later state the name panel is
    // already there, so the same call serves a second search in one window.
    if (!w->PFIO->isHidden())
        click(w->BBOk);
    // Typing adds to what the box holds, so an earlier name must go first.
    w->EditFIO->clear();
    type(w->EditFIO, name);
    click(w->BBFIO);
}

} // namespace

// Drives the real window from outside: a test fills the boxes, presses buttons or keys, and then
// reads the boxes, the grid, the query's parameters and the messages shown. Each test row builds a
// window of its own, so no state passes from row to row. A slot ending in _data supplies the rows
// for the slot of the same name, and Qt Test finds both through the private slots.
class TestSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each row of each test, not once for the class, so the condition is
    // looked at again after a test that stopped the server.
    void init() { REQUIRE_SERVER_IF_POSTGRES(); }

    // Each typed text is exactly five characters long, blanks included, because the test compares
    // it with what the box displays. A row names either the card found or the error expected, and
    // leaves the other empty.
    void byCaseNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found");
        QTest::addColumn<QString>("error");
        // The message quotes the box as displayed, with its blanks: five blanks give five blanks
        // between the quotes.
        const QString notANumber = QStringLiteral("'%1' is not a valid floating point value.");
        QTest::newRow("five blanks") << "     "
                                     << "" << notANumber.arg("     ");
        // Only blanks around the digits are forgiven. "  123" is read as 123, while "12 45" is
        // refused rather than joined into 1245.
        QTest::newRow("blank between digits") << "12 45"
                                              << "" << notANumber.arg("12 45");
        QTest::newRow("two blanks first") << "  123"
                                          << "Иванов Иван Иванович"
                                          << "";
        QTest::newRow("two blanks last") << "123  "
                                         << "Иванов Иван Иванович"
                                         << "";
        QTest::newRow("leading zeros") << "00123"
                                       << "Иванов Иван Иванович"
                                       << "";
        QTest::newRow("five nines") << "99999"
                                    << "Сидоров Пётр Ильич"
                                    << "";
        QTest::newRow("a single zero") << "0    "
                                       << "Нулев Ноль Нулевич"
                                       << "";
        QTest::newRow("five zeros") << "00000"
                                    << "Нулев Ноль Нулевич"
                                    << "";
        // Two sample cards carry the number 500, Белов Игорь and Белова Ольга. The boxes show the
        // first row of the result, which is the first by name.
        QTest::newRow("shared number: first in name order") << "500  "
                                                            << "Белов Игорь Андреевич"
                                                            << "";
    }
    void byCaseNumber()
    {
        QFETCH(QString, typed);
        QFETCH(QString, found);
        QFETCH(QString, error);
        // The SOS card is left out, as it would match each number and could be the card shown. The
        // card numbered 0 is needed for the rows with zeros.
        ShownWindow w(withZeroAndSos(false));
        QVERIFY(w.active());
        w->Edinput->setText(typed);
        // Checked before the search, so that a box that changed the text on entry is not mistaken
        // for a search that did.
        QCOMPARE(w->Edinput->displayText(), typed);
        ModalBoxes boxes;
        click(w->bbFind);
        QCOMPARE(w->DBENampns->text(), found);
        if (error.isEmpty()) {
            QVERIFY(boxes.boxes().isEmpty());
            // The number goes to the query as a double taken from the trimmed text: "  123" and
            // "00123" both become 123.0. The second parameter is the fixed name "SOS", which
            // stands in the pattern's place when no name is searched.
            QCOMPARE(w->ADOcart->parameter(0), QVariant(typed.trimmed().toDouble()));
            QCOMPARE(w->ADOcart->parameter(1), QVariant(QStringLiteral("SOS")));
            QCOMPARE(w->DBEDelo1->text().toInt(), typed.trimmed().toInt());
        } else {
            QCOMPARE(boxes.texts(), QStringList{error});
            QCOMPARE(boxes.boxes().first().icon, QMessageBox::Critical);
            // The text is converted before the query is prepared. In a fresh window a refused
            // number therefore leaves the query closed and its first parameter never set.
            QVERIFY(!w->ADOcart->isOpen()); // nothing was touched
            QVERIFY(!w->ADOcart->parameter(0).isValid());
        }
        // Neither outcome rewrites the box or moves the search area: the typed blanks and zeros
        // stay, and the question is still there to answer.
        QCOMPARE(w->Edinput->displayText(), typed);
        QCOMPARE(searchState(w.window.get()), QStringLiteral("question"));
    }

    void enterRunsTheCaseNumberSearch()
    {
        ShownWindow w(withZeroAndSos(false));
        QVERIFY(w.active());
        // Activation and focus arrive through the event loop, so this waits for them. It also
        // checks that a new window puts the keyboard in the case-number box by itself.
        QTRY_COMPARE(QApplication::focusWidget(), w->Edinput);
        QTest::qWait(1);
        type(w->Edinput, QStringLiteral("4711"));
        QTest::keyClick(w->Edinput, Qt::Key_Return);
        QCOMPARE(w->DBENampns->text(), QStringLiteral("ПЕТРОВА МАРИЯ СЕРГЕЕВНА"));
        QCOMPARE(w->DBEind->text(), QStringLiteral("990002"));
        QCOMPARE(w->DBMemo1->toPlainText(), QStringLiteral("ул. Лесная, д. 5"));
    }

    // An unknown number gives one box without an icon and one beep. The focus returns to the
    // case-number box with the number still in it, ready to be corrected.
    void nothingFoundBeepsAndSaysSo()
    {
        ShownWindow w(withZeroAndSos(false));
        QVERIFY(w.active());
        w->Edinput->setText(QStringLiteral("31337"));
        // The focus is moved to another box first. Otherwise the check below would pass even if
        // the search never set the focus.
        w->Mem->setFocus();
        // The spy counts only beeps sounded after it is made, so it must exist before the click.
        const QSignalSpy beeps(&app::SystemBeep::of(*qApp), &app::SystemBeep::sounded);
        ModalBoxes boxes;
        click(w->bbFind);
        QCOMPARE(boxes.texts(), QStringList{"Номер дела не существует"});
        const ModalBoxes::Box box = boxes.boxes().first();
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.title, QStringLiteral("tst_search"));
        QCOMPARE(box.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
        QCOMPARE(beeps.count(), 1);
        QCOMPARE(w->focusWidget(), w->Edinput);
        QCOMPARE(w->Edinput->displayText(), QStringLiteral("31337"));
        QCOMPARE(w->DBENampns->text(), QString());
        // Finding nothing is a search that worked, so the query stays open with no rows. After a
        // failed open it is closed.
        QVERIFY(w->ADOcart->isOpen());
    }

    // The number 31337 belongs to no card, yet no "not found" box appears, because the SOS card
    // matches by its name. For a real number the result holds both cards.
    void theSosCardComesWithEveryCaseNumber()
    {
        ShownWindow w(withZeroAndSos(true));
        QVERIFY(w.active());
        ModalBoxes boxes;
        w->Edinput->setText(QStringLiteral("31337"));
        click(w->bbFind);
        QVERIFY(boxes.boxes().isEmpty());
        QCOMPARE(w->DBENampns->text(), QStringLiteral("SOS"));
        w->Edinput->setText(QStringLiteral("123"));
        click(w->bbFind);
        // Two rows: card 123 by its number and card 777 by its name. Which one is shown depends on
        // the engine's order. SQLite puts the Latin S first, as its code is lower than that of the
        // Cyrillic letters.
        QCOMPARE(w->ADOcart->rowCount(), 2);
        // The first in name order: Latin after Cyrillic in Russian order.
        QCOMPARE(w->DBENampns->text(),
                 engineUnderTest() == Engine::Sqlite ? QStringLiteral("SOS") : QStringLiteral("Иванов Иван Иванович"));
    }

    // A row holds the typed text, the pattern the query must receive, and the names expected in
    // the grid. The card numbered 0 is in each list, since a name search passes 0 as the number.
    // The lists are in name order except the last, which the test sorts itself.
    void byName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("grid");
        // The pattern keeps the operator's letters as typed, yet finds "Иванов" from "иванов" and
        // from "ИВАНОВ" alike. The difference in case is therefore ignored in the query, not
        // removed from the text beforehand.
        QTest::newRow("lower-case cyrillic") << "иванов"
                                             << "иванов%" << QStringList{"Иванов Иван Иванович", "Нулев Ноль Нулевич"};
        QTest::newRow("upper-case cyrillic") << "ИВАНОВ"
                                             << "ИВАНОВ%" << QStringList{"Иванов Иван Иванович", "Нулев Ноль Нулевич"};
        QTest::newRow("capitals in the file")
            << "петрова"
            << "петрова%" << QStringList{"Нулев Ноль Нулевич", "ПЕТРОВА МАРИЯ СЕРГЕЕВНА"};
        // The limit of five counts the card numbered 0 too. It sorts before the letter Р, so four
        // places are left for the names that begin with "Ромашк".
        QTest::newRow("more than five: the first five")
            << "Ромашк"
            << "Ромашк%"
            << QStringList{"Нулев Ноль Нулевич", "Ромашкин Алексей Петрович", "Ромашкин Глеб Петрович",
                           "Ромашкина Анна Петровна", "Ромашкина Вера Петровна"};
        // An empty text becomes the pattern "%", which matches any name. The limit still holds, so
        // the list ends with the fifth name in order.
        QTest::newRow("empty: every card")
            << ""
            << "%"
            << QStringList{"Белов Игорь Андреевич", "Белова Ольга Викторовна", "Долгов Степан Ильич",
                           "Иванов Иван Иванович", "Нулев Ноль Нулевич"};
        QTest::newRow("blanks only: every card")
            << "   "
            << "%"
            << QStringList{"Белов Игорь Андреевич", "Белова Ольга Викторовна", "Долгов Степан Ильич",
                           "Иванов Иван Иванович", "Нулев Ноль Нулевич"};
        // "  белов и " is trimmed to "белов и". The inner blank still counts: it fits "Белов
        // Игорь" but not "Белова Ольга", which has a letter in that place.
        QTest::newRow("blanks around go, inner stay")
            << "  белов и "
            << "белов и%" << QStringList{"Белов Игорь Андреевич", "Нулев Ноль Нулевич"};
        // The characters reach the query unchanged, as part of a parameter's value, so they are
        // compared with names and do not act as SQL. No name fits, and only the card numbered 0 is
        // left.
        QTest::newRow("quote, semicolon, comment") << "O'Neil\"; --"
                                                   << "O'Neil\"; --%" << QStringList{"Нулев Ноль Нулевич"};
        // An underscore stands for exactly one character. "Б_лова" fits "Белова" but not "Белов
        // Игорь", which has a blank where the pattern wants the last letter.
        QTest::newRow("underscore is a wildcard")
            << "Б_лова"
            << "Б_лова%" << QStringList{"Белова Ольга Викторовна", "Нулев Ноль Нулевич"};
        // The leading "%" lets the text stand anywhere in the name, so cards are found by
        // patronymic.
        QTest::newRow("percent is a wildcard")
            << "%Ильич"
            << "%Ильич%" << QStringList{"Долгов Степан Ильич", "Сидоров Пётр Ильич", "Нулев Ноль Нулевич"};
    }
    void byName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, pattern);
        QFETCH(QStringList, grid);
        ShownWindow w(withZeroAndSos(false));
        QVERIFY(w.active());
        ModalBoxes boxes;
        searchName(w.window.get(), typed);
        QVERIFY(boxes.boxes().isEmpty());
        // A name search sets the number to 0, just as a number search sets the name to "SOS". Both
        // parameters are filled each time, so nothing of an earlier search remains in the other
        // one.
        QCOMPARE(w->ADOcart->parameter(0), QVariant(0));
        QCOMPARE(w->ADOcart->parameter(1), QVariant(pattern));
        QStringList expected = grid;
        if (typed.startsWith(QLatin1Char('%'))) // "%Ильич%" sorts the whole table: check membership
            std::sort(expected.begin(), expected.end());
        QStringList shown = gridNames(w.window.get());
        if (typed.startsWith(QLatin1Char('%')))
            std::sort(shown.begin(), shown.end());
        QCOMPARE(shown, expected);
        QCOMPARE(searchState(w.window.get()), QStringLiteral("results"));
        // The grid is read again because the list above may have been sorted for the comparison.
        // The boxes show the grid's own first row.
        QCOMPARE(w->DBENampns->text(), gridNames(w.window.get()).first());
    }

    void aClickInTheGridMakesTheRowCurrent()
    {
        ShownWindow w(withZeroAndSos(false));
        QVERIFY(w.active());
        // "Бел" finds Белов Игорь and Белова Ольга, in that order, so the second row is a card
        // other than the one shown first.
        searchName(w.window.get(), QStringLiteral("Бел"));
        QTableView* grid = w->DBFIO;
        // visualRect gives coordinates within the viewport, so the click must go to the viewport
        // and not to the grid itself.
        const QRect second = grid->visualRect(grid->model()->index(1, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(w->DBENampns->text(), QStringLiteral("Белова Ольга Викторовна"));
        // Both cards have the number 500, so it is the name above that tells which row became
        // current.
        QCOMPARE(w->DBEDelo1->text(), QStringLiteral("500"));
    }

    // The expected number is padded to five characters, as the case-number box displays it.
    void aDoubleClickTakesTheCard_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<QString>("caseNumber");
        QTest::newRow("on the second row") << "row"
                                           << "Бел"
                                           << "500  ";
        QTest::newRow("on a title takes the current row") << "title"
                                                          << "Иван"
                                                          << "123  ";
        QTest::newRow("below the rows takes the current row") << "below"
                                                              << "Иван"
                                                              << "123  ";
    }
    // A double click anywhere on the grid takes the current card: its number goes into the box and
    // the grid and name panel disappear. No query runs for this.
    void aDoubleClickTakesTheCard()
    {
        QFETCH(QString, where);
        QFETCH(QString, typedName);
        QFETCH(QString, caseNumber);
        ShownWindow w;
        QVERIFY(w.active());
        searchName(w.window.get(), typedName);
        QTableView* grid = w->DBFIO;
        // Only the case "row" uses this index.
        const QModelIndex second = grid->model()->index(1, 1);
        // The title row is a widget of its own, so that case replaces the target. Its point lies
        // 20 pixels inside the second column. The case "below" aims 3 pixels above the viewport's
        // lower edge, past the last row of a short list.
        QWidget* target = grid->viewport();
        QPoint at;
        if (where == QLatin1String("row"))
            at = grid->visualRect(second).center();
        else if (where == QLatin1String("title"))
            target = grid->horizontalHeader()->viewport(), at = QPoint(grid->columnViewportPosition(1) + 20, 5);
        else
            at = QPoint(20, grid->viewport()->height() - 3);
        // The pattern shows whether a search ran: a search by number would have changed it to
        // "SOS". It must be read before the double click.
        const QString searched = w->ADOcart->parameter(1).toString();
        QTest::mouseDClick(target, Qt::LeftButton, {}, at);
        QCOMPARE(w->Edinput->displayText(), caseNumber);
        QCOMPARE(searchState(w.window.get()), QStringLiteral("case number only"));
        QCOMPARE(w->ADOcart->parameter(1).toString(), searched); // no search ran
    }

    // The grid is gone once a card is taken, and so is the keyboard from
    // it: the keys that follow act where the operator sees them, and the
    // card stays the one taken.
    void afterACardIsTakenTheKeysActOnlyOnWhatIsShown()
    {
        // The three names begin alike and sort in this order, so the card taken is the first of
        // three rows. If a key still moved the hidden grid, the boxes would show another name and
        // number.
        ShownWindow w({{.delo = 87934, .nampns = "Белов Антон Матвеевич", .adres = "а", .pstind = "1"},
                       {.delo = 65645, .nampns = "Белов Григорий Борисович", .adres = "б", .pstind = "2"},
                       {.delo = 31000, .nampns = "Белов Дмитрий Ильич", .adres = "в", .pstind = "3"}});
        QVERIFY(w.active());
        app::TFmkolm* window = w.window.get();
        searchName(window, QStringLiteral("Белов"));
        QTest::mouseDClick(w->DBFIO->viewport(), Qt::LeftButton, {},
                           w->DBFIO->visualRect(w->DBFIO->model()->index(0, 1)).center());
        QCOMPARE(searchState(window), QStringLiteral("case number only"));
        // The program itself must hand the keyboard to the case-number box. If it stayed with the
        // hidden grid, the arrow keys would choose another card unseen.
        QCOMPARE(QApplication::focusWidget(), w->Edinput);
        const QString taken = QStringLiteral("Белов Антон Матвеевич");
        // The list mixes keys that move through a grid with Tab and Shift+Tab, so the arrows are
        // also tried from another widget. Enter comes last because it starts a search.
        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
        } keys[] = {{Qt::Key_Down, {}},  {Qt::Key_Down, {}}, {Qt::Key_Up, {}},   {Qt::Key_PageDown, {}},
                    {Qt::Key_End, {}},   {Qt::Key_Tab, {}},  {Qt::Key_Down, {}}, {Qt::Key_Tab, Qt::ShiftModifier},
                    {Qt::Key_Return, {}}};
        for (const auto& [key, modifiers] : keys) {
            // The key is sent to the window, not to a chosen widget, so it reaches whatever has
            // the focus, as from a real keyboard.
            QTest::keyClick(window->windowHandle(), key, modifiers);
            const QWidget* focus = QApplication::focusWidget();
            // Checked after each key: the focus must be on something, and on something visible.
            // The message names the widget that had it.
            QVERIFY2(focus && focus->isVisible(), qPrintable(focus ? focus->objectName() : QStringLiteral("none")));
            QCOMPARE(w->DBENampns->text(), taken);
            QCOMPARE(w->DBEDelo1->text(), QStringLiteral("87934"));
            QCOMPARE(w->Edinput->displayText(), QStringLiteral("87934"));
        }
        // The last key, Enter, searched for the card taken.
        QCOMPARE(w->ADOcart->parameter(0), QVariant(87934.0));
        // The name search had found three cards. One row now proves that Enter ran a new search by
        // number.
        QCOMPARE(w->ADOcart->rowCount(), 1);
    }

    // Case numbers that a card file made elsewhere may hold, each beside the
    // card that the case-number box would have turned it into. The box
    // takes only what it holds as itself, a number or a text of plain
    // digits, which the search then finds; the rest is refused, and the
    // search area, the box and the chosen card stay.
    void caseNumbersFromCardFilesMadeElsewhere_data()
    {
        // The literal is put into the INSERT statement as it stands, so its form decides what the
        // file stores: 123456 is a number, '123456' is text.
        QTest::addColumn<QString>("delo"); // an SQL literal
        // Five characters, padded with blanks, for a number the box takes. Empty for a refused
        // one.
        QTest::addColumn<QString>("inTheBox");
        QTest::addColumn<QString>("refusal");
        // The reason is filled in first and then placed in this sentence, which also says that the
        // card remains chosen although its number cannot be entered.
        const QString refused = QStringLiteral("Номер дела этой карточки %1, и в поле номера дела его не ввести. "
                                               "Карточка выбрана: письмо можно печатать.");
        const QString notWhole = QStringLiteral("«%1» — не целое число от 0 до 99999");
        const QString text = QStringLiteral("«%1» записан в базе данных текстом не из одних цифр");
        // Most refused values have a decoy with the digits the box would have kept: 12.5 would
        // become 125, -5 would become 5, 1e+20 would become 120, 123456 would become 12345, and
        // 12a45 would become 1245.
        QTest::newRow("a fraction") << "12.5"
                                    << "" << refused.arg(notWhole.arg("12.5"));
        QTest::newRow("negative") << "-5"
                                  << "" << refused.arg(notWhole.arg("-5"));
        QTest::newRow("1e20") << "1e20"
                              << "" << refused.arg(notWhole.arg("1e+20"));
        // The range ends at 99999, since the box holds five characters. A sixth digit would be
        // lost, and 123456 would then find card 12345.
        QTest::newRow("six digits") << "123456"
                                    << "" << refused.arg(notWhole.arg("123456"));
        QTest::newRow("one more than five nines") << "100000"
                                                  << "" << refused.arg(notWhole.arg("100000"));
        QTest::newRow("text with a letter") << "'12a45'"
                                            << "" << refused.arg(text.arg("12a45"));
        QTest::newRow("text with a blank first") << "' 123'"
                                                 << "" << refused.arg(text.arg(" 123"));
        QTest::newRow("text with a point") << "'123.0'"
                                           << "" << refused.arg(text.arg("123.0"));
        // Thirty digits pass as digits only, so the refusal is about the range and not about text.
        // The message quotes the first 20 characters followed by an ellipsis.
        QTest::newRow("a long text of digits")
            << "'" + QString(30, QLatin1Char('7')) + "'"
            << "" << refused.arg(notWhole.arg(QString(20, QLatin1Char('7')) + QChar(u'…')));
        // Text of digits is judged by its number, so this gets the same refusal as the number
        // 123456.
        QTest::newRow("text of six digits") << "'123456'"
                                            << "" << refused.arg(notWhole.arg("123456"));
        QTest::newRow("text of digits only") << "'4711'"
                                             << "4711 "
                                             << "";
        // The zeros in front carry no value: the box receives 4711, and the search by that number
        // still finds the card stored as '004711'.
        QTest::newRow("text of digits, zeros first") << "'004711'"
                                                     << "4711 "
                                                     << "";
        // Binary data is refused for its kind, and the message does not quote the content.
        QTest::newRow("bytes") << "x'313233'"
                               << ""
                               << refused.arg(QStringLiteral("записан в базе данных не числом, а двоичными данными"));
        // An empty field fails in the conversion to text, before the checks of range and digits,
        // so it has another message. The test expects the box to keep its old number here.
        QTest::newRow("null") << "NULL"
                              << ""
                              << "Could not convert variant of type (Null) into type (String)";
        QTest::newRow("five nines") << "99999"
                                    << "99999"
                                    << "";
        QTest::newRow("zero") << "0"
                              << "0    "
                              << "";
        // What counts is the value: 77.0 is whole and goes into the box as 77, while 12.5 is
        // refused.
        QTest::newRow("a whole number stored as a real") << "77.0"
                                                         << "77   "
                                                         << "";
    }
    // Makes a file with one strange card and nine decoys, leaves an earlier number in the box,
    // then takes the strange card by double click. A refused number must leave the grid shown and
    // the card chosen. An accepted one must find the same card again by Enter.
    void caseNumbersFromCardFilesMadeElsewhere()
    {
        REQUIRE_ENGINE(Engine::Sqlite, "a card file of its own; the server's column is an integer");
        QFETCH(QString, delo);
        QFETCH(QString, inTheBox);
        QFETCH(QString, refusal);
        // Written by the sqlite3 shell into a column of no type, which keeps
        // each value as given; the decoys hold what the box would have made of it.
        QTemporaryDir folder;
        // Needs the sqlite3 command-line program where the system looks for programs.
        QProcess shell;
        // The arguments go to the program as a list, with no command shell between, so the quotes
        // in the SQL need no further escaping. SQLite names the column of a VALUES list column1,
        // which gives each decoy a name with its own number, such as "Ловушка 123".
        shell.start(
            QStringLiteral("sqlite3"),
            {folder.filePath(QStringLiteral("carta.db")),
             QStringLiteral("CREATE TABLE cartN(delo, nampns TEXT, adres TEXT, pstind TEXT);"
                            "INSERT INTO cartN VALUES(%1, 'Странный Номер', 'ул. Иная, 1', '990100');"
                            "INSERT INTO cartN SELECT column1, 'Ловушка ' || column1, 'ул. Ложная, 2', '990101' "
                            "FROM (VALUES (125), (5), (120), (12345), (10000), (1245), (123), (777), (1230));")
                 .arg(delo)});
        QVERIFY(shell.waitForFinished(30000));
        QVERIFY2(shell.exitCode() == 0, shell.readAllStandardError().constData());
        // The window is built directly on the folder with the file just written. It is declared
        // after the folder and so destroyed before it, which ends its use of the file before the
        // folder is removed.
        app::TFmkolm window(app::Locations::inFolder(folder.path()));
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // An earlier search leaves a decoy's number in the box.
        window.Edinput->setText(QStringLiteral("123"));
        click(window.bbFind);
        QCOMPARE(window.DBENampns->text(), QStringLiteral("Ловушка 123"));
        searchName(&window, QStringLiteral("Странный"));
        // A single row: no decoy has the number 0, so none slips in with the name search.
        QCOMPARE(gridNames(&window), QStringList{"Странный Номер"});

        ModalBoxes boxes;
        QTest::mouseDClick(window.DBFIO->viewport(), Qt::LeftButton, {},
                           window.DBFIO->visualRect(window.DBFIO->model()->index(0, 1)).center());
        // The double click makes the row current even when its number is then refused.
        QCOMPARE(window.DBENampns->text(), QStringLiteral("Странный Номер"));
        if (!refusal.isEmpty()) {
            QCOMPARE(boxes.texts(), QStringList{refusal});
            QCOMPARE(boxes.boxes().first().icon, QMessageBox::Critical);
            QCOMPARE(searchState(&window), QStringLiteral("results"));
            // The failed conversion stops the work before the box is touched, so the number of the
            // earlier search is still there.
            if (delo == QLatin1String("NULL")) { // the strict conversion's error: nothing changes
                QCOMPARE(window.Edinput->displayText(), QStringLiteral("123  "));
                return;
            }
            // The other refusals empty the box, so the earlier number 123 does not stand beside a
            // card that it does not belong to.
            QCOMPARE(window.Edinput->displayText(), QStringLiteral("     "));
            // Enter in the name box searches by case number: with the box
            // empty it is refused, and the chosen card stays for its letter.
            boxes.clear();
            // The focus is set because the key goes to the window and acts on the widget that has
            // it.
            window.EditFIO->setFocus();
            QTest::keyClick(window.windowHandle(), Qt::Key_Return);
            QCOMPARE(boxes.texts(), QStringList{"'     ' is not a valid floating point value."});
            QCOMPARE(window.DBENampns->text(), QStringLiteral("Странный Номер"));
            return;
        }
        QCOMPARE(boxes.texts(), QStringList{});
        QCOMPARE(window.Edinput->displayText(), inTheBox);
        QCOMPARE(searchState(&window), QStringLiteral("case number only"));
        // The number in the box finds the card it came from.
        QTest::keyClick(window.windowHandle(), Qt::Key_Return);
        QCOMPARE(boxes.texts(), QStringList{});
        // The result holds the strange card alone, so the value in the box is its number and not
        // that of a decoy.
        QCOMPARE(window.ADOcart->rowCount(), 1);
        QCOMPARE(window.DBENampns->text(), QStringLiteral("Странный Номер"));
    }

    // Both rows end with a grid of no rows, but for different reasons. After a search without a
    // match the field exists and holds nothing. After a failed open the query is closed and has no
    // such field.
    void aDoubleClickThatCannotReadTheCaseNumber_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty grid") << false << "Could not convert variant of type (Null) into type (String)";
        QTest::newRow("closed query") << true << "ADOcart: Field 'delo' not found.";
    }
    void aDoubleClickThatCannotReadTheCaseNumber()
    {
        QFETCH(bool, closed);
        QFETCH(QString, error);
        ShownWindow w;
        QVERIFY(w.active());
        searchName(w.window.get(), QStringLiteral("Иван"));
        // A number unlike those of the cards used here, so any change to the box by the failed
        // double click would show.
        w->Edinput->setText(QStringLiteral("42"));
        ModalBoxes boxes;
        if (closed) {
            // The first search already succeeded, so the grid is on screen when the database goes
            // away.
            w.data.goAway();
            click(w->BBFIO); // the open fails: two boxes, the grid stays
        } else {
            w->EditFIO->setText(QStringLiteral("Никогонет"));
            click(w->BBFIO); // nothing found, the grid stays
        }
        QCOMPARE(w->DBFIO->model()->rowCount(), 0);
        // The search before has put up boxes of its own. They are dropped so that only the double
        // click's error is compared.
        boxes.clear();
        QTest::mouseDClick(w->DBFIO->viewport(), Qt::LeftButton, {}, QPoint(20, 30));
        QCOMPARE(boxes.texts(), QStringList{error});
        QCOMPARE(w->Edinput->displayText(), QStringLiteral("42   "));
        QCOMPARE(searchState(w.window.get()), QStringLiteral("results"));
    }

    // The first box reports the failed open. The search then goes on with the closed query, which
    // raises the second error. Both searches, by number and by name, behave this way.
    void aFailedOpenGivesTwoBoxesInOrder()
    {
        ShownWindow w;
        QVERIFY(w.active());
        w.data.goAway();
        // Made before the loop, so the count at the end covers both searches. A failed open is
        // silent, while a search that finds nothing beeps.
        const QSignalSpy beeps(&app::SystemBeep::of(*qApp), &app::SystemBeep::sounded);
        // The box does not say why; standard error does, for the administrator.
        const QString why = engineUnderTest() == Engine::Sqlite
            ? QStringLiteral("файл базы данных «%1» не найден").arg(w.data.database())
            : QStringLiteral("не удалось подключиться к базе данных ");
        // The pattern is fixed at the start only, since the server's own explanation may follow
        // the reason. The reason is escaped because a path may hold characters with a meaning in a
        // regular expression.
        const QRegularExpression said(QStringLiteral("^tst_search: Ошибка при открытии базы CART: ADOcart: ADOCon: ")
                                      + QRegularExpression::escape(why));
        for (const bool byName : {false, true}) {
            ModalBoxes boxes;
            // Must stand before the search. It also makes the test fail if the expected warning
            // never comes.
            QTest::ignoreMessage(QtWarningMsg, said);
            if (byName) {
                searchName(w.window.get(), QStringLiteral("Иван"));
            } else {
                w->Edinput->setText(QStringLiteral("123"));
                click(w->bbFind);
            }
            QCOMPARE(boxes.texts(),
                     (QStringList{"Ошибка при открытии базы CART",
                                  "ADOcart: Cannot perform this operation on a closed dataset."}));
            QCOMPARE(boxes.boxes()[0].icon, QMessageBox::NoIcon);
            QCOMPARE(boxes.boxes()[1].icon, QMessageBox::Critical);
            QVERIFY(!w->ADOcart->isOpen());
            QVERIFY(w->DBFIO->isHidden());
        }
        QCOMPARE(beeps.count(), 0);
    }

    // Why a search failed goes on one line of standard error, whatever the
    // path of the database holds.
    void theReasonOfAFailedSearchIsOneLine()
    {
        REQUIRE_ENGINE(Engine::Sqlite, "a folder of its own");
        // The folder's name holds a carriage return, which printed as it is would break the
        // message apart. QTemporaryDir replaces the six X with characters of its own.
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/carriage\rreturn-XXXXXX"));
        ModalBoxes boxes;
        app::TFmkolm window(app::Locations::inFolder(dir.path()));
        window.Edinput->setText(QStringLiteral("123"));
        // The expected path has a blank in place of the carriage return: one character for one,
        // nothing dropped.
        const QString path = QString(dir.filePath(QStringLiteral("carta.db"))).replace(u'\r', u' ');
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QRegularExpression::escape(
                                 QStringLiteral("tst_search: Ошибка при открытии базы CART: ADOcart: ADOCon: "
                                                "файл базы данных «%1» не найден")
                                     .arg(path))));
        click(window.bbFind);
        // The box about the failed open is the second one here, and only that one is compared. mid
        // gives an empty list if there are fewer boxes, so the comparison fails without reading
        // past the end.
        QCOMPARE(boxes.texts().mid(1, 1), QStringList{"Ошибка при открытии базы CART"});
    }

    // Follows one window through the states in order: question, name entry, results, case number
    // only. Each step relies on the state left by the one before, so the steps cannot be
    // reordered.
    void theSearchAreaStates()
    {
        ShownWindow w;
        QVERIFY(w.active());
        app::TFmkolm* window = w.window.get();
        QCOMPARE(searchState(window), QStringLiteral("question"));

        // A case-number search changes no state.
        w->Edinput->setText(QStringLiteral("123"));
        click(w->bbFind);
        QCOMPARE(searchState(window), QStringLiteral("question"));

        click(w->BBOk);
        QCOMPARE(searchState(window), QStringLiteral("name entry"));
        QCOMPARE(window->focusWidget(), w->EditFIO);

        {
            // Nothing found for a first name search leaves the name entry as it is and puts the
            // keyboard back in the name box. The block gives this step a ModalBoxes of its own.
            ModalBoxes boxes;
            type(w->EditFIO, QStringLiteral("Никогонет"));
            click(w->BBFIO);
            QCOMPARE(boxes.texts(), QStringList{"Нет такого пенсионера в ЛСК!"});
            QCOMPARE(searchState(window), QStringLiteral("name entry"));
            QCOMPARE(window->focusWidget(), w->EditFIO);
        }

        w->EditFIO->clear();
        type(w->EditFIO, QStringLiteral("Бел"));
        click(w->BBFIO);
        QCOMPARE(searchState(window), QStringLiteral("results"));

        // Enter in the name box searches by case number, not by name.
        {
            ModalBoxes boxes;
            // The emptied box displays five blanks, which the message below quotes.
            w->Edinput->setText(QString());
            w->EditFIO->setFocus();
            QTest::keyClick(w->EditFIO, Qt::Key_Return);
            QCOMPARE(boxes.texts(), QStringList{"'     ' is not a valid floating point value."});
            // The pattern is still that of the name search, so the refused number left the query
            // alone.
            QCOMPARE(w->ADOcart->parameter(1).toString(), QStringLiteral("Бел%"));
            w->Edinput->setText(QStringLiteral("4711"));
            QTest::keyClick(w->EditFIO, Qt::Key_Return);
            // A search by number refills the grid that is already shown, but the state stays
            // "results".
            QCOMPARE(gridNames(window), QStringList{"ПЕТРОВА МАРИЯ СЕРГЕЕВНА"});
            QCOMPARE(w->ADOcart->parameter(1).toString(), QStringLiteral("SOS"));
            QCOMPARE(searchState(window), QStringLiteral("results"));
        }

        // The name search again, then a card taken from the grid: final.
        click(w->BBFIO);
        // The name box still holds "Бел", so the button repeats that search. The sample cards have
        // no number 0, hence two rows and not three.
        QCOMPARE(gridNames(window), (QStringList{"Белов Игорь Андреевич", "Белова Ольга Викторовна"}));
        QTest::mouseDClick(w->DBFIO->viewport(), Qt::LeftButton, {},
                           w->DBFIO->visualRect(w->DBFIO->model()->index(0, 1)).center());
        QCOMPARE(searchState(window), QStringLiteral("case number only"));
        QCOMPARE(w->Edinput->displayText(), QStringLiteral("500  "));
        click(w->bbFind);
        QCOMPARE(searchState(window), QStringLiteral("case number only"));
    }

    // Answering no leads straight to the state that otherwise follows the taking of a card, and a
    // later search by number does not bring the question back.
    void answeringNo()
    {
        ShownWindow w;
        QVERIFY(w.active());
        w->Mem->setFocus();
        click(w->BBNo);
        QCOMPARE(searchState(w.window.get()), QStringLiteral("case number only"));
        QCOMPARE(w->focusWidget(), w->Edinput);
        // Nothing offers the name search again.
        w->Edinput->setText(QStringLiteral("123"));
        click(w->bbFind);
        QCOMPARE(searchState(w.window.get()), QStringLiteral("case number only"));
    }

    void aSearchByNameThatFindsNothingWhileTheGridIsShown()
    {
        // A card numbered 0 would come with each name search, and the grid could never become
        // empty.
        ShownWindow w(sampleCards()); // no card numbered 0 here
        QVERIFY(w.active());
        app::TFmkolm& window = *w.window;
        searchName(&window, QStringLiteral("Бел"));
        QCOMPARE(searchState(&window), QStringLiteral("results"));
        const QSignalSpy beeps(&app::SystemBeep::of(*qApp), &app::SystemBeep::sounded);
        ModalBoxes boxes;
        // The question is already gone, so the helper goes straight to the name box.
        searchName(&window, QStringLiteral("Никогонет"));
        QCOMPARE(boxes.texts(), QStringList{"Нет такого пенсионера в ЛСК!"});
        QCOMPARE(beeps.count(), 1);
        // The grid stays on screen without rows. It is not hidden again as it was before the first
        // successful name search.
        QCOMPARE(searchState(&window), QStringLiteral("results"));
        QCOMPARE(window.DBFIO->model()->rowCount(), 0);
        QCOMPARE(window.focusWidget(), window.EditFIO);
    }

    void aVeryLongNameSearches()
    {
        ShownWindow w;
        QVERIFY(w.active());
        // The input is filled in and recorded before the search, then recorded again and compared
        // after it, so any change to what the operator entered shows.
        OperatorInput::fillIn(*w.window, QStringLiteral("123"));
        const OperatorInput before = OperatorInput::of(*w.window);
        click(w->BBOk);
        w->EditFIO->setText(QString(100000, QChar(u'ж')));
        ModalBoxes boxes;
        click(w->BBFIO);
        QCOMPARE(boxes.texts(), QStringList{"Нет такого пенсионера в ЛСК!"});
        // A QLineEdit takes at most 32767 characters by default. The full length here shows that
        // the name box allows more and that the search did not shorten the text.
        QCOMPARE(w->EditFIO->text().size(), 100000);
        QVERIFY(OperatorInput::of(*w.window) == before);
    }

    // Names that no key types but a paste brings, searched for in the shared
    // file of cards with such names, read in place.
    void oddNamesArePastedAndFound_data()
    {
        using namespace oddcards;
        // The expected values are case numbers, named in oddcards. An empty list means that no
        // card is to be found.
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QList<qlonglong>>("found");
        QTest::newRow("quotes, semicolon, comment") << QStringLiteral("O'Нил \"Бык\"; --") << QList<qlonglong>{quotes};
        QTest::newRow("a tab inside") << QStringLiteral("Табов\tТаб") << QList<qlonglong>{tab};
        QTest::newRow("line breaks inside") << QStringLiteral("Строков\nСтрок\r\nС") << QList<qlonglong>{lineBreaks};
        // The length is given because the text has a NUL inside: five letters, the NUL and three
        // more make 9. If the text ended at the NUL, the pattern would also fit the decoy, whose
        // name begins with "Нулёвк".
        QTest::newRow("a NUL inside: the text after it counts")
            << QString::fromUtf16(u"Нулёв\u0000Сим", 9) << QList<qlonglong>{nul};
        // Tabs and line breaks go from both ends just as blanks do, which leaves "Нулёвк". Those
        // in the middle of a name, as in the rows above, are kept.
        QTest::newRow("tabs and line breaks around are trimmed")
            << QStringLiteral("\t\r\nНулёвк \n\t") << QList<qlonglong>{nulDecoy};
        QTest::newRow("invalid UTF-8 in the file") << QStringLiteral("Бит") << QList<qlonglong>{invalidUtf8};
        QTest::newRow("100,000 characters, all of a name")
            << QString::fromUtf8(name(veryLong)) << QList<qlonglong>{veryLong};
        QTest::newRow("100,000 characters of no name") << QString(100000, QChar(u'ж')) << QList<qlonglong>{};
    }
    void oddNamesArePastedAndFound()
    {
        REQUIRE_ENGINE(Engine::Sqlite, "the shared file of odd names");
        QFETCH(QString, pasted);
        QFETCH(QList<qlonglong>, found);
        // The folder of the shared file comes from the environment, so the variable must be set
        // before the test starts.
        app::TFmkolm window(app::Locations::inFolder(qEnvironmentVariable("NADBAVKA_ODD_DATA")));
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        OperatorInput::fillIn(window, QStringLiteral("42"));
        const OperatorInput before = OperatorInput::of(window);
        click(window.BBOk);
        paste(window.EditFIO, pasted);
        // The box must hold the pasted text unchanged, with its tabs, line breaks and NUL.
        // Otherwise the search would be for another name.
        QCOMPARE(window.EditFIO->text(), pasted);
        ModalBoxes boxes;
        click(window.BBFIO);
        QCOMPARE(boxes.texts(), found.isEmpty() ? QStringList{"Нет такого пенсионера в ЛСК!"} : QStringList{});
        // Compared by number and not by name, which also works for the name that is not valid
        // UTF-8. The comparison fails if an extra card appears.
        QCOMPARE(gridCaseNumbers(&window), found);
        // A name too long to show whole shows its beginning (tst_long_values).
        if (!found.isEmpty() && found.first() != oddcards::invalidUtf8)
            QCOMPARE(window.DBENampns->text(), lookup::shownText(QString::fromUtf8(oddcards::name(found.first()))));
        QVERIFY(OperatorInput::of(window) == before);
    }

    // Between two searches the file goes away or goes bad, then comes back:
    // the search in between says so, the next one finds the card again, and
    // the operator's ticks, free text and case number stay throughout.
    void theDatabaseGoesAwayBetweenSearchesAndComesBack_data()
    {
        // The fault's text is both the row's name and the value the test chooses its action by, so
        // a change here needs the same change there.
        QTest::addColumn<QString>("fault");
        for (const char* fault : {"deleted", "moved away", "replaced by a text file", "emptied in place",
                                  "cut short in place", "overwritten in place with text"})
            QTest::newRow(fault) << QString::fromLatin1(fault);
    }
    void theDatabaseGoesAwayBetweenSearchesAndComesBack()
    {
        REQUIRE_ENGINE(Engine::Sqlite, "a file of its own");
        QFETCH(QString, fault);
        ShownWindow w;
        QVERIFY(w.active());
        const QString path = w.data.database();
        // The good bytes are read before the file is harmed, as some of the repairs write them
        // back.
        const QByteArray good = readAll(path);
        // The line is 23 bytes long. It is repeated once more than fits and then cut to the
        // database's size: for 8192 bytes, 357 copies make 8211, of which 8192 are kept. The size
        // therefore does not give the bad file away.
        const QByteArray text = QByteArray("Not a database at all.\n").repeated(good.size() / 23 + 1).left(good.size());
        OperatorInput::fillIn(*w.window, QStringLiteral("123"));
        click(w->bbFind);
        QCOMPARE(w->DBENampns->text(), QStringLiteral("Иванов Иван Иванович"));
        const OperatorInput before = OperatorInput::of(*w.window);

        // The faults differ in what an open connection sees. Removing, moving or replacing leaves
        // it with a file no longer found under the path. The faults "in place" change the contents
        // of the very file it has open.
        if (fault == QLatin1String("deleted"))
            QVERIFY(QFile::remove(path));
        else if (fault == QLatin1String("moved away"))
            QVERIFY(QFile::rename(path, path + QStringLiteral(".away")));
        else if (fault == QLatin1String("replaced by a text file"))
            replaceByRename(path, text);
        else if (fault == QLatin1String("emptied in place"))
            overwriteInPlace(path, {});
        else if (fault == QLatin1String("cut short in place"))
            overwriteInPlace(path, good.left(good.size() / 2));
        else
            overwriteInPlace(path, text);
        {
            ModalBoxes boxes;
            click(w->bbFind);
            QCOMPARE(boxes.texts(),
                     (QStringList{"Ошибка при открытии базы CART",
                                  "ADOcart: Cannot perform this operation on a closed dataset."}));
            // The card of the earlier search disappears, so it cannot be taken for the result of
            // the failed one.
            QCOMPARE(w->DBENampns->text(), QString());
            QVERIFY(OperatorInput::of(*w.window) == before);
        }

        // Each repair fits its fault: a moved file moves back, one changed in place is rewritten
        // in place, and a deleted or replaced one is put there as a new file.
        if (fault == QLatin1String("moved away"))
            QVERIFY(QFile::rename(path + QStringLiteral(".away"), path));
        else if (fault.contains(QLatin1String("in place")))
            overwriteInPlace(path, good);
        else
            replaceByRename(path, good);
        ModalBoxes boxes;
        click(w->bbFind);
        // A failed search closed the connection, so this one opens the file
        // afresh rather than keeping the view it had while it was empty.
        QCOMPARE(boxes.texts(), QStringList{});
        QCOMPARE(w->DBENampns->text(), QStringLiteral("Иванов Иван Иванович"));
        QVERIFY(OperatorInput::of(*w.window) == before);
    }

    // The server stopped between two searches, then started again, or
    // restarted in between: the search while it is down says so, the
    // search after it finds the card (after a restart with no box at all),
    // and the operator's input stays throughout.
    void theServerGoesAwayBetweenSearchesAndComesBack_data()
    {
        // With true the search is tried while the server is down. With false the program first
        // notices at its next search, when the server is up again but the old connection is dead.
        QTest::addColumn<bool>("downMeanwhile");
        QTest::newRow("stopped, then started") << true;
        QTest::newRow("restarted") << false;
    }
    void theServerGoesAwayBetweenSearchesAndComesBack()
    {
        REQUIRE_ENGINE(Engine::Postgres, "a server to stop");
        QFETCH(bool, downMeanwhile);
        ShownWindow w;
        QVERIFY(w.active());
        OperatorInput::fillIn(*w.window, QStringLiteral("123"));
        click(w->bbFind);
        QCOMPARE(w->DBENampns->text(), QStringLiteral("Иванов Иван Иванович"));
        const OperatorInput before = OperatorInput::of(*w.window);
        if (downMeanwhile) {
            w.data.goAway();
            ModalBoxes boxes;
            click(w->bbFind);
            QCOMPARE(boxes.texts(),
                     (QStringList{"Ошибка при открытии базы CART",
                                  "ADOcart: Cannot perform this operation on a closed dataset."}));
            QCOMPARE(w->DBENampns->text(), QString());
            w.data.comeBack();
        } else {
            PostgresCards::controlServer("restart");
        }
        ModalBoxes boxes;
        // Another number than before, so the name expected below cannot be left over from the
        // first search.
        w->Edinput->setText(QStringLiteral("4711"));
        click(w->bbFind);
        QCOMPARE(boxes.texts(), QStringList{});
        QCOMPARE(w->DBENampns->text(), QStringLiteral("ПЕТРОВА МАРИЯ СЕРГЕЕВНА"));
        // The case number is part of the recorded input, so the first number is put back before
        // the comparison.
        w->Edinput->setText(QStringLiteral("123"));
        QVERIFY(OperatorInput::of(*w.window) == before);
    }

    // Another program holds the file locked, or the server stops answering:
    // its process for the program's session stopped, or the session ended
    // and the server stopped before a new one could start. Each search
    // waits no longer than its limit (on a file the one busy timeout of 5 s
    // in all, also when the connection must open again), then says so as
    // for a database that is gone; the search after the stall finds the
    // card, and the operator's input stays throughout.
    void aStalledDatabaseEndsTheSearch_data()
    {
        // The columns say which search to run, whether the whole server or only the session
        // stalls, how many searches to try, and how long each may take.
        QTest::addColumn<bool>("byName");
        QTest::addColumn<bool>("serverStopped");
        QTest::addColumn<int>("searches");
        QTest::addColumn<int>("withinSeconds");
        if (engineUnderTest() == Engine::Sqlite) {
            // One busy timeout of 5 s fits within the 9 s allowed, while two in a row would take
            // 10 s and fail.
            QTest::newRow("locked, by case number") << false << false << 1 << 9;
            // The second search starts after the first has failed and closed the connection, so it
            // must open the file again while the lock is still held.
            QTest::newRow("locked, by name, twice") << true << false << 2 << 9;
        } else {
            QTest::newRow("session stopped, by name") << true << false << 1 << 30;
            QTest::newRow("server stopped, by case number") << false << true << 1 << 30;
        }
    }
    void aStalledDatabaseEndsTheSearch()
    {
        QFETCH(bool, byName);
        QFETCH(bool, serverStopped);
        QFETCH(int, searches);
        QFETCH(int, withinSeconds);
        ShownWindow w;
        QVERIFY(w.active());
        OperatorInput::fillIn(*w.window, QStringLiteral("123"));
        // One function for both kinds of search, so the same steps run before, during and after
        // the stall.
        const auto search = [&] { byName ? searchName(w.window.get(), QStringLiteral("Иван")) : click(w->bbFind); };
        search();
        QCOMPARE(w->DBENampns->text(), QStringLiteral("Иванов Иван Иванович"));
        const OperatorInput before = OperatorInput::of(*w.window);
        {
            // The stall lasts as long as this object. The inner block ends it before the last
            // search below.
            StalledDatabase stalled(w.data,
                                    serverStopped ? StalledDatabase::What::Server : StalledDatabase::What::Session);
            for (int i = 0; i < searches; ++i) {
                // New for each search, so the second one is compared with its own two boxes only.
                ModalBoxes boxes;
                QElapsedTimer clock;
                clock.start();
                search();
                // The time is measured around the whole search, boxes included, and printed if it
                // is too long.
                QVERIFY2(clock.elapsed() < withinSeconds * 1000,
                         qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
                QCOMPARE(boxes.texts(),
                         (QStringList{"Ошибка при открытии базы CART",
                                      "ADOcart: Cannot perform this operation on a closed dataset."}));
                QCOMPARE(w->DBENampns->text(), QString());
            }
        }
        ModalBoxes boxes;
        // The first search after the stall must succeed, with no further try and no box.
        search();
        QCOMPARE(boxes.texts(), QStringList{});
        QCOMPARE(w->DBENampns->text(), QStringLiteral("Иванов Иван Иванович"));
        QVERIFY(OperatorInput::of(*w.window) == before);
    }

    // A corrected file copied over the old one (the same file, new bytes)
    // while the program runs: the next search reads the correction.
    void aCorrectedCopyPutInPlaceIsReadAfresh()
    {
        REQUIRE_ENGINE(Engine::Sqlite, "a file of its own");
        ShownWindow w;
        QVERIFY(w.active());
        w->Edinput->setText(QStringLiteral("123"));
        click(w->bbFind);
        QCOMPARE(w->DBENampns->text(), QStringLiteral("Иванов Иван Иванович"));

        std::vector<Card> corrected = sampleCards();
        // Both patronymics have eight Cyrillic letters, 16 bytes in UTF-8, so the row takes the
        // same room. The first sample card must be the one numbered 123, as that is the number
        // searched for.
        corrected.front().nampns = "Иванов Иван Петрович"; // as long as before: the file keeps its size
        // The corrected file is built as a database of its own in another folder. Only its bytes
        // are then copied over the old file.
        CardFolder correction(corrected);
        overwriteInPlace(w.data.database(), readAll(correction.database()));
        click(w->bbFind);
        // Same inode, same size: the new modification time tells the
        // connection to reopen, or the engine would keep the pages it read.
        QCOMPARE(w->DBENampns->text(), QStringLiteral("Иванов Иван Петрович"));
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so the output of moc has to be included
// here, after the class it refers to.
APPLICATION_TEST_MAIN(TestSearch)
#include "tst_search.moc"

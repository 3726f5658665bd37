// The list of documents the print command assembles, and the memo lines it reads.
#include "app/tfm_kolm.h"
#include "letter/document_list.h"
#include "letter/memo_lines.h"
#include "support/application_test_main.h"
#include "support/card_files.h"

#include <QCheckBox>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

namespace {

// Calls the print handler of a real form and compares the list it composes, line by line, with the
// constants below. Ticks and free text go in through the form's widgets; print() catches the error
// that ends the command and returns the list as it stood then. Free text is cut into lines by the
// memo's width, so the tests either widen the memo first or compare the cut with Qt's own layout.
// The last test works on the list alone, without the form.
const QString rod = QStringLiteral("- заверенную копию свидительства о рождении ребенка (детей);");
const QString trud = QStringLiteral("- заверенную копию трудовой книжки;");
const QString obz = QStringLiteral("- заполненное обязательство (прилагается);");
const QStringList PFot{
    QStringLiteral("- выписку из лицевого счета застрахованного лица (за данной выпиской обращаться в "),
    QStringLiteral("орган пенсионного фонда России по месту жительства);")};
const QStringList PFr{
    QStringLiteral("- справку из органа пенсионного фонда России по месту жительства о том, что Вашему "),
    QStringLiteral("ребенку (детям) не выплачивается пенсия (пособие) по линии ПФ;")};
const QStringList uch{
    QStringLiteral("- справку из учебного заведения на ребенка (детей) старше 18 лет с указанием даты "),
    QStringLiteral("окончания учебного заведения."),
    QStringLiteral("!!! Указанную справку в дальнейшем необходимо представлять ежегодно в марте и "),
    QStringLiteral("сентябре в отдел пенсионного обслуживания ЦФО ГКРЭ России по Тальвинской "),
    QStringLiteral("области.")};
// Ten letters and 107 blanks make a last line of 117 characters, the size ticksAndFreeText checks.
// With the four empty lines the signature is five lines long, the 5 that the wrapping test takes
// off the end.
const QStringList signature{QString(), QString(), QString(), QString(),
                            QStringLiteral("Специалист") + QString(107, QLatin1Char(' '))};

// The lines a shown QPlainTextEdit lays its text out in.
QStringList shownLines(const QPlainTextEdit& memo)
{
    QStringList lines;
    // A block not laid out yet reports no lines and would drop out silently, so the caller shows
    // the widget and waits for it first.
    for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i)
            lines << block.text().mid(layout->lineAt(i).textStart(), layout->lineAt(i).textLength());
    }
    // A final line break opens one more, empty block: "a\n" gives "a" and "". Dropping the last
    // entry makes the break end a line instead of starting another.
    if (memo.toPlainText().endsWith(QLatin1Char('\n')))
        lines.removeLast();
    return lines;
}

struct LetterWindow {
    LetterWindow() : window(app::Locations::inFolder(data.folder())) {}

    // The print command as far as the list goes; with no pensioner found
    // it stops right after composing.
    QStringList print()
    {
        // The handler is called directly, not through a click, so its exception comes straight
        // back here. A command that runs to its end empties the list; stopping early is what
        // leaves lines to read.
        try {
            window.BBPrintClick(window.BBPrint);
        } catch (const std::exception&) {
        }
        return window.documentList().lines();
    }
    // Declared before the window: members are built in this order, and the window's constructor
    // needs the folder. It is also destroyed after the window.
    CardFolder data;
    app::TFmkolm window;
};

} // namespace

class TestDocumentList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ticksAndFreeText_data()
    {
        QTest::addColumn<QStringList>("ticked"); // in the order they are ticked
        QTest::addColumn<QString>("freeText");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("nothing") << QStringList{} << "" << signature;
        // Ticked in reverse, yet expected in a fixed order: 3 single lines, 2 + 2 for the fund
        // papers and 5 for the school make 12, then 2 of free text and 5 of signature, 19
        // together.
        QTest::newRow("all six, two lines of free text")
            << QStringList{"CBuch", "CBPFr", "CBPF", "CBobz", "CBtrud", "CBrod"} << "Первая строка\nВторая"
            << (QStringList{rod, trud, obz} + PFot + PFr + uch + QStringList{"Первая строка", "Вторая"} + signature);
        QTest::newRow("only the school") << QStringList{"CBuch"} << "" << uch + signature;
        QTest::newRow("fund statement, then birth")
            << QStringList{"CBPF", "CBrod"} << "" << QStringList{rod} + PFot + signature;
        QTest::newRow("birth, then fund statement")
            << QStringList{"CBrod", "CBPF"} << "" << QStringList{rod} + PFot + signature;
        QTest::newRow("left column before the right, not tab order")
            << QStringList{"CBuch", "CBobz"} << "" << QStringList{obz} + uch + signature;
        QTest::newRow("one word and a line break") << QStringList{} << "Слово\n" << QStringList{"Слово"} + signature;
        // A break ends a line, so a lone one gives one empty line, while the empty text of the
        // first row gives none.
        QTest::newRow("a lone line break") << QStringList{} << "\n" << QStringList{QString()} + signature;
        QTest::newRow("blank lines and trailing blanks stay")
            << QStringList{} << "a  \n\nb" << QStringList{"a  ", "", "b"} + signature;
    }
    void ticksAndFreeText()
    {
        QFETCH(QStringList, ticked);
        QFETCH(QString, freeText);
        QFETCH(QStringList, lines);
        LetterWindow w;
        for (const QString& box : ticked)
            w.window.findChild<QCheckBox*>(box)->setChecked(true);
        w.window.Mem->setPlainText(freeText);
        // Widened before printing, because the lines are cut by the width the memo has at that
        // moment.
        w.window.BBEditClick(w.window.BBEdit); // wide enough for every line here
        QCOMPARE(w.print(), lines);
        QCOMPARE(w.window.documentList().count(), lines.size());
        QCOMPARE(w.window.documentList().line(lines.size() - 1).size(), 117);
    }

    void theSameLinesAgainAndTheTicksStay()
    {
        LetterWindow w;
        w.window.CBtrud->setChecked(true);
        w.window.Mem->setPlainText(QStringLiteral("Ещё"));
        const QStringList first = w.print();
        // The first run stopped early and left its 7 lines in the list; the second must replace
        // them, not add 7 more.
        QCOMPARE(w.print(), first);
        QCOMPARE(first, (QStringList{trud, "Ещё"} + signature));
        QVERIFY(w.window.CBtrud->isChecked());
        QCOMPARE(w.window.Mem->toPlainText(), QStringLiteral("Ещё"));
    }

    void aTextChangedInTheDefinitionChangesTheLetter()
    {
        LetterWindow w;
        w.window.CBobz->setChecked(true);
        w.window.Lbobz->setText(QStringLiteral("- другое обязательство;"));
        QCOMPARE(w.print().first(), QStringLiteral("- другое обязательство;"));
    }

    void aParagraphWrapsByTheMemosWidth()
    {
        LetterWindow w;
        const QString paragraph = QStringLiteral(
            "Просим также приложить справку о составе семьи и копию паспорта заявителя с отметкой о регистрации");
        w.window.Mem->setPlainText(paragraph);
        // print() is evaluated before the arguments of mid(), so count() is already that of the
        // new list. Taking off 5 removes the signature.
        const QStringList narrow = w.print().mid(0, w.window.documentList().count() - 5);
        w.window.BBEditClick(w.window.BBEdit);
        const QStringList wide = w.print().mid(0, w.window.documentList().count() - 5);
        QVERIFY2(narrow.size() > wide.size(), qPrintable(narrow.join('|')));
        QVERIFY(wide.size() >= 2);
        // Joined without a separator, the lines must give the paragraph back: a cut loses nothing,
        // and the blank at a cut stays.
        QCOMPARE(narrow.join(QString()), paragraph);
        QCOMPARE(wide.join(QString()), paragraph);
        for (const QString& line : narrow)
            QVERIFY(line.size() < 30);
    }

    void layoutAgreesWithAShownMemo_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        const QString paragraph
            = QStringLiteral("Просим также приложить справку о составе семьи и копию паспорта заявителя");
        QTest::newRow("narrow") << paragraph << 105;
        QTest::newRow("wide") << paragraph << 625;
        QTest::newRow("a word wider than the memo")
            << QStringLiteral("Сверхдлиннословоненавлезающеевстроку и ещё") << 105;
        QTest::newRow("trailing blanks and breaks") << QStringLiteral("раз два   \n\nтри четыре пять\n") << 105;
    }
    void layoutAgreesWithAShownMemo()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        LetterWindow w;
        QPlainTextEdit shown;
        // Font, frame, document margin and scroll bars each affect the width left for the text.
        // They are set alike or switched off, so that equal widgets give equal cuts.
        shown.setFont(w.window.Mem->font());
        shown.setFrameShape(QFrame::NoFrame);
        shown.document()->setDocumentMargin(w.window.Mem->document()->documentMargin());
        shown.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        shown.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        shown.resize(width, 400);
        shown.setPlainText(text);
        shown.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown));
        w.window.Mem->setPlainText(text);
        // The form is not shown in this test, so memoLines must find the cuts for a memo that has
        // not been on screen.
        w.window.Mem->resize(width, w.window.Mem->height());
        QCOMPARE(letter::memoLines(w.window.Mem), shownLines(shown));
    }

    void theEditButton()
    {
        LetterWindow w;
        w.window.show();
        w.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.window.Mem->setPlainText(QStringLiteral("текст"));
        const QRect before = w.window.Mem->geometry();
        for (int i = 0; i < 3; ++i) {
            // Focus is moved away before each click, so that finding it in the memo proves the
            // click put it there. Three rounds show that the width is set to 625, not added to.
            w.window.bbFind->setFocus();
            QTest::mouseClick(w.window.BBEdit, Qt::LeftButton);
            QCOMPARE(w.window.Mem->geometry(), QRect(before.topLeft(), QSize(625, before.height())));
            QCOMPARE(QApplication::focusWidget(), w.window.Mem);
            QCOMPARE(w.window.Mem->toPlainText(), QStringLiteral("текст"));
        }
    }

    void theListKeepsLinesAsAppended()
    {
        QPlainTextEdit holder;
        letter::DocumentList list(&holder);
        QVERIFY(list.isEmpty());
        list.append({QString(), QStringLiteral(" a "), QString()});
        QCOMPARE(list.count(), 3);
        QCOMPARE(list.line(1), QStringLiteral(" a "));
        QCOMPARE(list.line(2), QString());
        list.clear();
        QVERIFY(list.isEmpty());
        QCOMPARE(holder.toPlainText(), QString());
    }
};

APPLICATION_TEST_MAIN(TestDocumentList)
#include "tst_document_list.moc"

// The program over the shared demo data folder itself, not a copy: the
// searches the README offers, a letter, and writes through the window's own
// connection, which the engine refuses. The fixture "shared_data" then
// finds every byte of the folder as it was.
#include "app/tfm_kolm.h"
#include "lookup/ado_connection.h"
#include "lookup/ado_query.h"
#include "report/report_system.h"
#include "support/application_test_main.h"
#include "support/modal_boxes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An unset variable gives an empty string, so initTestCase() would look for "/carta.db" and fail
// there.
QString demoFolder()
{
    return qEnvironmentVariable("NADBAVKA_DEMO_DATA");
}

// A program window opened on the demo folder, with the operator's two searches as methods. The
// constructor keeps the outcome of the wait in a field because QVERIFY there would return from the
// constructor only; the test function has to check it.
struct DemoWindow {
    DemoWindow() : window(app::Locations::inFolder(demoFolder()))
    {
        window.show();
        window.activateWindow();
        active = QTest::qWaitForWindowActive(&window);
    }
    // QTest::mouseClick delivers the click before it returns, so callers can read the search's
    // outcome on the next line.
    void findCase(const QString& number)
    {
        window.Edinput->setText(number);
        QTest::mouseClick(window.bbFind, Qt::LeftButton);
    }
    void findName(const QString& beginning)
    {
        // The switch to the name search is clicked only while PFIO is not hidden, so a second name
        // search in a row goes straight to the text box.
        if (!window.PFIO->isHidden())
            QTest::mouseClick(window.BBOk, Qt::LeftButton);
        window.EditFIO->setText(beginning);
        QTest::mouseClick(window.BBFIO, Qt::LeftButton);
    }

    app::TFmkolm window;
    bool active = false;
};

// Runs the external pdftotext tool, where "-" sends the text to standard output. If the tool can't
// be started the result is empty, and the caller's contains() checks fail.
QString pdfText(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class TestDemoData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A failure here makes QTest skip the test functions, so a wrong folder is reported once, with
    // its path.
    void initTestCase()
    {
        QVERIFY2(QFile::exists(demoFolder() + QStringLiteral("/carta.db")), qPrintable(demoFolder()));
        QVERIFY(QFile::exists(demoFolder() + QStringLiteral("/RAV/Lomb.rav")));
    }

    void theReadmeSearchesAndALetter()
    {
        DemoWindow demo;
        QVERIFY(demo.active);
        // Created before the first search, so that its list covers the whole test.
        ModalBoxes boxes;
        // A null name means that only the row count is checked: case 500 has two cards.
        const struct {
            const char* caseNumber;
            const char* name;
            int rows;
        } byCase[] = {{"123", "Королёв Пётр Семёнович", 1},
                      {"4711", "Кузнецов Андрей Николаевич", 1},
                      {"1000", "ЗАЙЦЕВА НИНА ФЁДОРОВНА", 1},
                      {"500", nullptr, 2}};
        for (const auto& search : byCase) {
            demo.findCase(QString::fromLatin1(search.caseNumber));
            QCOMPARE(demo.window.ADOcart->rowCount(), search.rows);
            if (search.name)
                QCOMPARE(demo.window.DBENampns->text(), QString::fromUtf8(search.name));
        }
        demo.findCase(QStringLiteral("99998"));
        // Comparing the whole list also shows that the four searches before this one raised no
        // message.
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Номер дела не существует")});

        demo.findName(QStringLiteral("ромашк"));
        QCOMPARE(demo.window.DBFIO->model()->rowCount(), 5);
        // Typed in small letters, yet it finds the card stored in capitals, so the search ignores
        // case for Cyrillic too.
        demo.findName(QStringLiteral("зайцева нина"));
        QCOMPARE(demo.window.DBENampns->text(), QStringLiteral("ЗАЙЦЕВА НИНА ФЁДОРОВНА"));

        // The letter goes to a file of the test's own; the data folder gets nothing.
        QTemporaryDir out;
        // The destination and file name must be set before the print click, which runs the report.
        demo.window.RvSystem1->setDefaultDest(report::Destination::File);
        demo.window.RvSystem1->setOutputFileName(out.filePath(QStringLiteral("letter.pdf")));
        // The name search left another card current, so 123 is searched again to be the letter's
        // subject.
        demo.findCase(QStringLiteral("123"));
        // This tick is what the "трудовой книжки" check below looks for in the PDF.
        demo.window.CBtrud->setChecked(true);
        QTest::mouseClick(demo.window.BBPrint, Qt::LeftButton);
        const QString letter = pdfText(out.filePath(QStringLiteral("letter.pdf")));
        QVERIFY2(letter.contains(QStringLiteral("Королёв Пётр Семёнович")), qPrintable(letter));
        QVERIFY(letter.contains(QStringLiteral("трудовой книжки")));
        // Still only the message for 99998: neither the name searches nor the printing raised
        // another.
        QCOMPARE(boxes.texts().size(), 1);
    }

    // Each row runs the test once, in a window of its own: a statement and a piece of the error
    // text it must fail with. Matching the text tells a refused write from a mere syntax error.
    void writesThroughTheWindowsConnectionAreRefused_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("refusal");
        // Each names the file's own schema, "main": what the connection may
        // keep in memory beside it is no part of the file.
        const QString readOnly = QStringLiteral("readonly");
        QTest::newRow("delete") << "DELETE FROM main.cartN" << readOnly;
        // Changes the very card that is looked up at the end, so a write that got through would
        // show as "x".
        QTest::newRow("update") << "UPDATE main.cartN SET nampns = 'x' WHERE delo = 123" << readOnly;
        QTest::newRow("insert") << "INSERT INTO main.cartN(delo, nampns) VALUES (1, 'x')" << readOnly;
        QTest::newRow("create table") << "CREATE TABLE main.t(x)" << readOnly;
        QTest::newRow("drop table") << "DROP TABLE main.cartN" << readOnly;
        QTest::newRow("create index") << "CREATE INDEX main.i ON cartN(adres)" << readOnly;
        QTest::newRow("a pragma that writes") << "PRAGMA main.user_version = 7" << readOnly;
        QTest::newRow("vacuum") << "VACUUM main" << readOnly;
        // Attaching opens read-only too: a missing file is not created.
        QTest::newRow("attach a new file") << "ATTACH DATABASE '%1' AS other"
                                           << "unable to open";
    }
    void writesThroughTheWindowsConnectionAreRefused()
    {
        QFETCH(QString, sql);
        QFETCH(QString, refusal);
        // Outside the data folder and new for each row, so the file can't exist beforehand.
        QTemporaryDir elsewhere;
        const QString newFile = elsewhere.filePath(QStringLiteral("new.db"));
        DemoWindow demo;
        QVERIFY(demo.window.ADOCon->isOpen()); // opened as the window loaded
        // Uses the window's own connection, since a second one could be opened with other rights
        // and prove nothing about the program.
        QSqlQuery write(demo.window.ADOCon->database());
        // Only the attach row has a "%1" to fill; calling arg() on the other statements would make
        // Qt warn of a missing place marker.
        QVERIFY2(!write.exec(sql.contains(QLatin1String("%1")) ? sql.arg(newFile) : sql), qPrintable(sql));
        QVERIFY2(write.lastError().text().contains(refusal), qPrintable(write.lastError().text()));
        // Matters for the attach row, as SQLite creates a missing file when it attaches with write
        // access.
        QVERIFY(!QFile::exists(newFile));
        // After the refusal the same window must still search, and card 123 must still have its
        // name.
        demo.findCase(QStringLiteral("123"));
        QCOMPARE(demo.window.DBENampns->text(), QStringLiteral("Королёв Пётр Семёнович"));
    }
};

APPLICATION_TEST_MAIN(TestDemoData)
#include "tst_demo_data.moc"

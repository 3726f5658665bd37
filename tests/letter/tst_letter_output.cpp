// The letter from the print button to the report: parameters, rows, errors, PDF.
#include "app/tfm_kolm.h"
#include "letter/document_list.h"
#include "letter/letter_output.h"
#include "letter/memo_lines.h"
#include "lookup/ado_query.h"
#include "report/custom_connection.h"
#include "report/page_builder.h"
#include "report/project_loader.h"
#include "report/report_project.h"
#include "report/report_system.h"
#include "support/application_test_main.h"
#include "support/card_files.h"
#include "support/modal_boxes.h"
#include "support/operator_input.h"
#include "support/pdf_words.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <cups/cups.h>
#include <optional>

namespace {

// Drives the form as an operator would, from the search through the ticks to the print button, and
// checks the result at three points: the rows handed to the report, the words and boxes in the
// finished PDF, and the message boxes on failure. A Letter sets up the form over its own cards and
// project copy; a test finds a card before it prints, since printing without one ends in an error.
// A finished command empties its parameters and list, so the rows are recorded as they pass.
// Failing prints are also checked for what they leave of the operator's input.
QString pdfText(const QString& path)
{
    QProcess process;
    // The "-" sends the text to standard output, where it can be read back. If the program cannot
    // be started, the result is an empty string, which shows up in the caller as a missing text.
    process.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString shippedProject()
{
    return qEnvironmentVariable("NADBAVKA_SOURCE_DIR") + QStringLiteral("/letter/rav/Lomb.rav");
}

// The window over its own data folder, the shipped letter project in RAV/,
// and the report written to a PDF file instead of the preview.
struct Letter {
    explicit Letter(const std::vector<Card>& cards = sampleCards())
        : data(cards), window(app::Locations::inFolder(data.folder()))
    {
        // The folder has to exist before the copy, since QFile::copy creates none. The window is
        // already built at this point: it needs the project at the first print, which is why tests
        // can still remove or replace the file after construction.
        QDir(data.folder()).mkdir(QStringLiteral("RAV"));
        QFile::copy(shippedProject(), project());
        window.RvSystem1->setDefaultDest(report::Destination::File);
        window.RvSystem1->setOutputFileName(pdf());
        // Keep what the handlers hand over, row by row.
        auto getRow = window.Con->onGetRow;
        // Wraps the window's own handler. That one runs first, because it fills the row values
        // read afterwards. A call that writes no value is recorded as "<nothing>", so the size of
        // rows is the number of calls. The lambda holds this, so a Letter must stay where it was
        // built.
        window.Con->onGetRow = [this, getRow](report::CustomConnection& c) {
            getRow(c);
            rows << (c.rowValues().isEmpty() ? QStringLiteral("<nothing>") : c.rowValues().first());
        };
        window.show();
        window.activateWindow();
        // Kept as a flag for the test to verify: a QVERIFY here would leave the constructor but
        // not the test. Clicks and focus checks depend on the window being active.
        active = QTest::qWaitForWindowActive(&window);
    }
    QString project() const { return data.folder() + QStringLiteral("/RAV/Lomb.rav"); }
    QString pdf() const { return data.folder() + QStringLiteral("/letter.pdf"); }
    void find(const QString& caseNumber)
    {
        window.Edinput->setText(caseNumber);
        QTest::mouseClick(window.bbFind, Qt::LeftButton);
    }
    void print()
    {
        // Clears the traces of the print before, so that rows and PDF found afterwards come from
        // this one. Tests that expect no PDF after a failure rely on it.
        rows.clear();
        QFile::remove(pdf());
        // A real click, so an error ends up in a message box instead of coming back as an
        // exception.
        QTest::mouseClick(window.BBPrint, Qt::LeftButton);
    }

    // Built before the window, which opens its files in this folder, and destroyed after it.
    CardFolder data;
    app::TFmkolm window;
    QStringList rows;
    bool active = false;
};

// The lines the program writes to its log (standard error) while it lives.
class LoggedLines {
public:
    // The handler applies to the whole process, so the one before is remembered and put back by
    // the destructor. Keep the object's scope as small as the print it listens to, and use one at
    // a time, since the lines are shared.
    LoggedLines() { previous_ = qInstallMessageHandler(&LoggedLines::keep); }
    ~LoggedLines()
    {
        qInstallMessageHandler(previous_);
        kept().clear();
    }
    LoggedLines(const LoggedLines&) = delete;
    LoggedLines& operator=(const LoggedLines&) = delete;

    // Those of the program's own, which begin with its name.
    QStringList lines() const
    {
        // The name is escaped because it becomes part of a pattern. Messages without the "name: "
        // prefix, such as Qt's own, are left out.
        return kept().filter(QRegularExpression(
            QStringLiteral("^%1: ").arg(QRegularExpression::escape(QCoreApplication::applicationName()))));
    }

private:
    // Qt takes a plain function as message handler, which cannot carry an object, so the lines
    // live in a static list. The destructor empties it, or the next LoggedLines would start with
    // old lines.
    static QStringList& kept()
    {
        static QStringList lines;
        return lines;
    }
    // Messages are kept here and not passed on to the previous handler, so they do not appear in
    // the test's output meanwhile.
    static void keep(QtMsgType, const QMessageLogContext&, const QString& message) { kept() << message; }

    QtMessageHandler previous_ = nullptr;
};

// A name of exactly `length` characters, of long Russian names.
QString nameOfLength(int length)
{
    const QString names = QStringLiteral("Милославский-Оболенский Константин Всеволодович Рождественская-Тальвинская "
                                         "Аглая Феоктистовна Преображенский Христофор Апполинариевич ");
    QString name = names.repeated(2).left(length);
    // A cut can fall on the blank between two words, and a name ending in a blank would look one
    // character shorter. At length 24, for example, the cut falls right after the first double
    // surname, and its blank becomes a letter.
    if (name.endsWith(u' '))
        name[length - 1] = u'а';
    return name;
}

// An address of `count` lines, the first one long enough to wrap.
QString addressOfLines(int count)
{
    const QStringList lines = {QStringLiteral("ул. Героев Тальвинского ополчения, д. 118, корп. 3, кв. 241"),
                               QStringLiteral("микрорайон Заречный"),
                               QStringLiteral("с. Берёзовка"),
                               QStringLiteral("Тальвинский р-н"),
                               QStringLiteral("Тальвинская обл."),
                               QStringLiteral("Россия"),
                               QStringLiteral("а/я 17"),
                               QStringLiteral("получатель: Иванова Мария")};
    // mid() stops at the end of the list, so a count above 8 still gives 8 lines. The texts differ
    // from each other, which keeps every line recognisable in the PDF.
    return lines.mid(0, count).join(u'\n');
}

// The letter's pages as the report engine builds them from the project,
// the parameters and the rows.
report::PageList letterPages(const QString& project, const report::Params& params, const QStringList& rows)
{
    QObject owner;
    auto* connection = new report::CustomConnection(&owner);
    // The lookup passed to buildPages searches the owner's children by object name; without this
    // name it would find nothing. The owner also deletes the connection at the end, after the
    // pages are built.
    connection->setObjectName(QStringLiteral("Con"));
    connection->onOpen = [&](report::CustomConnection& c) { c.setDataRows(int(rows.size())); };
    connection->onGetCols = [](report::CustomConnection& c) { letter::declareDocumentColumns(c); };
    // value() gives an empty string for an index past the end, so a row too many would come out
    // blank instead of failing.
    connection->onGetRow = [&](report::CustomConnection& c) { c.writeStrData(QString(), rows.value(c.dataIndex())); };
    const report::Project loaded = report::loadProjectFile(project);
    return report::buildPages({loaded,
                               loaded.activeReport(),
                               params,
                               [&](const QString& name) { return owner.findChild<report::CustomConnection*>(name); },
                               {},
                               QDate::currentDate()});
}

// Text operations of one page whose boxes overlap.
QStringList overlappingTexts(const report::Page& page)
{
    QStringList found;
    // Starting j after i compares each pair once and no operation with itself.
    for (std::size_t i = 0; i < page.size(); ++i) {
        for (std::size_t j = i + 1; j < page.size(); ++j) {
            if (page[i].kind != report::PageOp::Kind::Text || page[j].kind != report::PageOp::Kind::Text)
                continue;
            const QRectF common = page[i].rect().intersected(page[j].rect());
            // Boxes that merely touch share an edge of no width or height, and rounding may add a
            // little; 0.01 in both directions is the least that counts as an overlap. Stacked
            // lines therefore pass.
            if (common.width() > 0.01 && common.height() > 0.01)
                found << page[i].text.left(30) + QStringLiteral(" / ") + page[j].text.left(30);
        }
    }
    return found;
}

} // namespace

class TestLetterOutput : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theLetterCarriesThePensionerAndTheRows_data()
    {
        QTest::addColumn<bool>("allTicked");
        QTest::addColumn<int>("rowCount");
        // With nothing ticked the signature's 5 rows remain. With all six, the documents take 3 +
        // 2 + 2 + 5 = 12 rows, and two lines of free text and the signature bring them to 19.
        QTest::newRow("nothing ticked") << false << 5;
        QTest::newRow("all six and two lines") << true << 19;
    }
    void theLetterCarriesThePensionerAndTheRows()
    {
        QFETCH(bool, allTicked);
        QFETCH(int, rowCount);
        Letter letter;
        QVERIFY(letter.active);
        letter.find(QStringLiteral("123"));
        if (allTicked) {
            for (QCheckBox* box : {letter.window.CBrod, letter.window.CBtrud, letter.window.CBobz, letter.window.CBPF,
                                   letter.window.CBPFr, letter.window.CBuch})
                box->setChecked(true);
            letter.window.Mem->setPlainText(QStringLiteral("Дополнительно: копия паспорта\nи справка о браке"));
            // The wider memo keeps each of the two free lines in one piece; a wrapped one would
            // raise the row count above 19.
            QTest::mouseClick(letter.window.BBEdit, Qt::LeftButton);
        }
        ModalBoxes boxes;
        letter.print();
        QVERIFY2(boxes.boxes().isEmpty(), qPrintable(boxes.texts().join('|')));
        QCOMPARE(letter.window.Con->dataRows(), rowCount);
        // Equal numbers mean that the report asked for each announced row once, with no second
        // pass over the data.
        QCOMPARE(letter.rows.size(), rowCount);
        QCOMPARE(letter.rows.last(), "Специалист" + QString(107, QLatin1Char(' ')));
        if (allTicked) {
            QCOMPARE(letter.rows[0], QStringLiteral("- заверенную копию свидительства о рождении ребенка (детей);"));
            // Rows 0 to 11 are the documents, so the free text begins at 12.
            QCOMPARE(letter.rows[12], QStringLiteral("Дополнительно: копия паспорта"));
        } else {
            QCOMPARE(letter.rows.mid(0, 4), (QStringList{QString(), QString(), QString(), QString()}));
        }

        const QString text = pdfText(letter.pdf());
        for (const QString& expected : {QStringLiteral("Иванов Иван Иванович"), QStringLiteral("ул. Свирельная, д. 1"),
                                        QStringLiteral("г. Тальвинск"), QStringLiteral("Тальвинская обл."),
                                        QStringLiteral("48/123"), QStringLiteral("Специалист")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in:\n") + text));
        if (allTicked) {
            // Each search starts where the last row was found, so a row printed out of order is
            // not found. The first 14 rows are the 12 of documents and 2 of free text; they are
            // trimmed because blanks at a line's end need not survive in extracted text.
            qsizetype at = 0;
            for (const QString& row : letter.rows.mid(0, 14)) {
                at = text.indexOf(row.trimmed(), at);
                QVERIFY2(at >= 0, qPrintable(row));
            }
        }
        // The command ran to its end.
        QVERIFY(letter.window.Rv->paramNames().isEmpty());
        QVERIFY(letter.window.documentList().isEmpty());
        // A successful print sends the focus back to the case number, ready for the next search.
        // After an error it stays on the button, as printingStopsWithTheRightError checks.
        QCOMPARE(letter.window.focusWidget(), letter.window.Edinput);
    }

    void printingStopsWithTheRightError_data()
    {
        QTest::addColumn<QString>("caseNumber"); // empty: no search at all
        QTest::addColumn<QString>("error");
        QTest::newRow("before any search") << ""
                                           << "ADOcart: Field 'nampns' not found.";
        // No card has this number, so the search comes back empty and the first value read is
        // Null. Card 42 exists but has no address, and fails with the same message.
        QTest::newRow("nobody found") << "31337"
                                      << "Could not convert variant of type (Null) into type (String)";
        QTest::newRow("no address on the card") << "42"
                                                << "Could not convert variant of type (Null) into type (String)";
    }
    void printingStopsWithTheRightError()
    {
        QFETCH(QString, caseNumber);
        QFETCH(QString, error);
        CardFolder data({{.delo = 42, .nampns = "Безадресный", .adres = std::nullopt, .pstind = "1"},
                         {.delo = 1, .nampns = "Первый", .adres = "a", .pstind = "1"}});
        app::TFmkolm window(app::Locations::inFolder(data.folder()));
        int statusWindows = 0;
        // Counts the report system's status windows. The count must stay 0: the error has to come
        // before the report starts, while the parameters are still being gathered.
        connect(window.RvSystem1, &report::ReportSystem::statusShown, this, [&] { ++statusWindows; });
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        ModalBoxes boxes;
        if (!caseNumber.isEmpty()) {
            window.Edinput->setText(caseNumber);
            QTest::mouseClick(window.bbFind, Qt::LeftButton);
        }
        // Drops any box raised by the search, so that the comparison below sees those of the print
        // command alone.
        boxes.clear();
        window.CBobz->setChecked(true);
        // Puts the focus somewhere other than the print button, so that the check at the end shows
        // the effect of the click.
        window.Mem->setFocus();
        QTest::mouseClick(window.BBPrint, Qt::LeftButton);
        QCOMPARE(boxes.texts(), QStringList{error});
        QCOMPARE(boxes.boxes().first().icon, QMessageBox::Critical);
        QCOMPARE(statusWindows, 0);
        QVERIFY(window.CBobz->isChecked());
        QCOMPARE(window.focusWidget(), window.BBPrint); // where the click left it
    }

    void aMissingProjectIsNamedAndTriedAgain()
    {
        Letter letter;
        QVERIFY(letter.active);
        // Removed after the window was built: the project is looked for when printing, not at
        // start.
        QFile::remove(letter.project());
        letter.find(QStringLiteral("123"));
        letter.window.CBobz->setChecked(true);
        ModalBoxes boxes;
        {
            // Lives in a block of its own, so that the previous message handler is back before the
            // second print.
            const LoggedLines log;
            letter.print();
            // The box keeps the carriage return; the log line holds none that
            // a terminal would overprint it with.
            QCOMPARE(log.lines(),
                     QStringList{QStringLiteral("The following reporting project does not exist: \"%1\"")
                                     .arg(letter.project())
                                     .prepend(QCoreApplication::applicationName() + QStringLiteral(": "))});
        }
        QCOMPARE(boxes.texts(),
                 QStringList{
                     QStringLiteral("The following reporting project does not exist:\r\"%1\"").arg(letter.project())});
        QVERIFY(!QFile::exists(letter.pdf()));

        // Back in its place: the next letter is made, and only its own lines go out.
        QVERIFY(QFile::copy(shippedProject(), letter.project()));
        letter.window.CBobz->setChecked(false);
        letter.print();
        QVERIFY(QFile::exists(letter.pdf()));
        // The box is unticked again, so the 5 rows of the signature are what remains.
        QCOMPARE(letter.rows.size(), 5);
        // The boxes are not cleared between the prints: still one means that the second print
        // raised none.
        QVERIFY(boxes.boxes().size() == 1);
    }

    // A project file that cannot give a letter: the print button names the
    // file and what is wrong with it, the operator's ticks, free text and
    // case number stay, and once the shipped project is back in its place
    // the next print makes the letter, without a restart.
    void aBrokenProjectIsNamedAndNothingIsLost_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("problem");
        const QByteArray head = "<project version=\"1\"><report name=\"R\"><title height=\"10\">\n";
        const QByteArray tail = "\n</title></report></project>\n";
        QTest::newRow("empty") << QByteArray() << "line 1, column 1: ";
        // The text is 21 + 17 + 10 = 48 characters long, so column 49 is just past the project's
        // closing tag, which comes while the report is still open.
        QTest::newRow("invalid XML") << QByteArray("<project version=\"1\"><report name=\"R\"></project>")
                                     << "line 1, column 49: ";
        // The filler of 5242880 bytes sits in an XML comment, so the file passes the limit of
        // 4194304 by size and not by what it contains.
        QTest::newRow("huge") << head + "<!--" + QByteArray(5 * 1024 * 1024, 'x') + "-->" + tail
                              << "larger than 4194304 bytes";
        // The first box takes columns 1 to 5, so the error points at the second of the 100000.
        QTest::newRow("deeply nested") << head + QByteArray("<box>").repeated(100000) + tail
                                       << "line 2, column 6: <box> cannot contain <box>";
        // The tag's name, width and height with their blanks take 28 characters, so column 29 is
        // where the file attribute starts.
        QTest::newRow("a missing image") << head + "<image width=\"9\" height=\"9\" file=\"logo.png\"/>" + tail
                                         << "line 2, column 29: the image file";
        // The project names itself as the image: a file that does exist beside the project, but
        // holds XML.
        QTest::newRow("not an image") << head + "<image width=\"9\" height=\"9\" file=\"Lomb.rav\"/>" + tail
                                      << "Lomb.rav\" is not an image that can be read";
    }
    void aBrokenProjectIsNamedAndNothingIsLost()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, problem);
        Letter letter;
        QVERIFY(letter.active);
        QFile project(letter.project());
        QVERIFY(project.open(QIODevice::WriteOnly | QIODevice::Truncate));
        project.write(content);
        // Closed before printing, so that the content has reached the disk when the print command
        // reads it.
        project.close();
        letter.find(QStringLiteral("123"));
        OperatorInput::fillIn(letter.window, QStringLiteral("123"));
        // Taken after the search and the filling in, so it holds what the operator would lose. The
        // same snapshot is compared after the failed print and again after the good one.
        const OperatorInput before = OperatorInput::of(letter.window);

        ModalBoxes boxes;
        letter.print();
        QCOMPARE(boxes.texts().size(), 1);
        const QString said = boxes.texts().first();
        QVERIFY2(said.startsWith(QStringLiteral("The reporting project \"%1\" cannot be read: ").arg(letter.project())),
                 qPrintable(said));
        QVERIFY2(said.contains(problem), qPrintable(said));
        QCOMPARE(boxes.boxes().first().icon, QMessageBox::Critical);
        QVERIFY(!QFile::exists(letter.pdf()));
        QVERIFY(OperatorInput::of(letter.window) == before);

        // QFile::copy does not overwrite, so the broken file has to go first.
        QVERIFY(QFile::remove(letter.project()));
        QVERIFY(QFile::copy(shippedProject(), letter.project()));
        // A project that failed to load is read anew at the next print, unlike one that loaded,
        // which theProjectIsReadOnce shows to be kept. The number of boxes staying at 1 proves
        // that this print raised no error.
        letter.print();
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY(QFile::exists(letter.pdf()));
        for (const QString& line : letter::memoLines(letter.window.Mem))
            QVERIFY2(letter.rows.contains(line), qPrintable(line)); // the free text reached the letter
        QVERIFY(OperatorInput::of(letter.window) == before);
    }

    // The letter sent straight to a printer that cannot take it: the
    // operator is told which fault it is, and the ticks, free text and
    // case number stay.
    void aPrinterThatFailsLosesNothing_data()
    {
        QTest::addColumn<QByteArray>("server"); // empty: the private server
        QTest::addColumn<bool>("refusing");
        QTest::addColumn<QString>("message");
        QTest::newRow("the print server unreachable")
            << QByteArray("/nonexistent/cups.sock") << false << QStringLiteral("Нет связи со службой печати");
        QTest::newRow("no printer") << qgetenv("NADBAVKA_CUPS_EMPTY_SERVER") << false
                                    << QStringLiteral("в системе не настроен принтер по умолчанию");
        QTest::newRow("a queue that refuses jobs") << QByteArray() << true << QStringLiteral("не принял документ");
    }
    void aPrinterThatFailsLosesNothing()
    {
        QFETCH(QByteArray, server);
        QFETCH(bool, refusing);
        QFETCH(QString, message);
        const QByteArray refusingQueue = qgetenv("NADBAVKA_CUPS_REFUSING_PRINTER");
        // The row with a server path of its own needs no private server and runs in any case. The
        // other two take their server or queue from the environment and are skipped where it is
        // not set.
        if (refusing ? refusingQueue.isEmpty() : server.isEmpty())
            QSKIP("no private CUPS server: run tools/ci/service-cups (tools/run-tests does)");
        Letter letter;
        QVERIFY(letter.active);
        letter.window.RvSystem1->setDefaultDest(report::Destination::Printer);
        letter.find(QStringLiteral("123"));
        OperatorInput::fillIn(letter.window, QStringLiteral("123"));
        const OperatorInput before = OperatorInput::of(letter.window);

        // CUPS takes the default printer from PRINTER, so the refusing queue is chosen without
        // touching the system's settings. The other rows send CUPS to another server instead.
        if (refusing)
            qputenv("PRINTER", refusingQueue);
        else
            cupsSetServer(server.constData());
        ModalBoxes boxes;
        letter.print();
        // Both settings outlast this test, so they are undone right after the print and before the
        // first check: a failing check returns at once and would leave them to the next test.
        qunsetenv("PRINTER");
        cupsSetServer(nullptr);
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY2(boxes.texts().first().contains(message), qPrintable(boxes.texts().first()));
        QVERIFY(OperatorInput::of(letter.window) == before);
    }

    void theProjectIsReadOnce()
    {
        Letter letter;
        QVERIFY(letter.active);
        letter.find(QStringLiteral("123"));
        // The first print is what loads the project; a change made to the file before it would be
        // picked up.
        letter.print();
        QVERIFY(pdfText(letter.pdf()).contains(QStringLiteral("Отдел пенсионного обслуживания")));
        QFile file(letter.project());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray xml = file.readAll();
        xml.replace("Отдел пенсионного обслуживания", "Совсем другой отдел");
        // Emptied before writing, because the new text is shorter than the old and would leave a
        // rest of it at the end. The file stays valid XML, so a second read would show the other
        // heading instead of an error.
        file.resize(0);
        file.write(xml);
        file.close();
        letter.print();
        const QString text = pdfText(letter.pdf());
        QVERIFY(text.contains(QStringLiteral("Отдел пенсионного обслуживания")));
        QVERIFY(!text.contains(QStringLiteral("Совсем другой отдел")));
    }

    void aTypedAddressGoesIntoTheLetterOnly()
    {
        Letter letter;
        QVERIFY(letter.active);
        // A digest of the whole database file, compared at the end after the window has closed, so
        // that a write made on closing would be noticed too.
        const QByteArray before = fileDigest(letter.data.database());
        letter.find(QStringLiteral("4711"));
        letter.window.DBMemo1->setFocus();
        // Selected first, so that the typing replaces the address instead of adding to it.
        letter.window.DBMemo1->selectAll();
        QTest::keyClicks(letter.window.DBMemo1, QStringLiteral("Novaya ulitsa 5"));
        letter.print();
        QVERIFY(pdfText(letter.pdf()).contains(QStringLiteral("Novaya ulitsa 5")));
        // Searching again reads the card anew: the old address is back, so the typed one was held
        // in the window alone.
        letter.find(QStringLiteral("4711"));
        QCOMPARE(letter.window.DBMemo1->toPlainText(), QStringLiteral("ул. Лесная, д. 5"));
        letter.window.close();
        QCOMPARE(fileDigest(letter.data.database()), before);
    }

    void thePreviewIsModalAndTheCommandEndsWhenItCloses()
    {
        Letter letter;
        QVERIFY(letter.active);
        letter.window.RvSystem1->setDefaultDest(report::Destination::Preview);
        letter.find(QStringLiteral("123"));
        bool sawParameters = false;
        // Connected before printing, because the click does not return until the preview is
        // closed; what has to be seen while it is open must be looked at from in here.
        connect(letter.window.RvSystem1, &report::ReportSystem::previewShown, this, [&](QDialog* preview) {
            QCOMPARE(preview->windowTitle(), QStringLiteral("Report Preview"));
            QVERIFY(preview->isModal());
            // Parameters and list are there while the preview is open and gone after the command
            // ends. The flag also proves that the preview came at all, since the checks in this
            // lambda would otherwise simply not run.
            sawParameters = letter.window.Rv->param(QStringLiteral("delo")) == QStringLiteral("123")
                && letter.window.documentList().count() == 5;
            // The key is sent a little later, once the dialog handles its own events. Tied to the
            // preview, the timer is dropped if the dialog goes first.
            QTimer::singleShot(50, preview, [preview] { QTest::keyClick(preview, Qt::Key_Escape); });
        });
        letter.window.Mem->setFocus();
        letter.print();
        QVERIFY(sawParameters);
        QVERIFY(letter.window.Rv->paramNames().isEmpty());
        QVERIFY(letter.window.documentList().isEmpty());
        // Tried repeatedly, because the focus can return a moment after the dialog has closed and
        // the window is active again.
        QTRY_COMPARE(letter.window.focusWidget(), letter.window.Edinput);
    }

    // The letter printed for real: from the preview with Ctrl+P to the
    // default queue of the private CUPS server, no dialog in between.
    void theLetterPrintsThroughTheDefaultQueue()
    {
        const QString queue = qEnvironmentVariable("NADBAVKA_CUPS_PRINTER");
        if (queue.isEmpty())
            QSKIP("no private CUPS server: run tools/ci/service-cups (tools/run-tests does)");
        Letter letter;
        QVERIFY(letter.active);
        letter.window.RvSystem1->setDefaultDest(report::Destination::Preview);
        letter.find(QStringLiteral("123"));
        letter.window.CBtrud->setChecked(true);
        // Stays 0 until the report system announces a job, so the check below fails if nothing was
        // submitted.
        int job = 0;
        connect(letter.window.RvSystem1, &report::ReportSystem::jobSubmitted, this,
                [&](const QString&, int id) { job = id; });
        connect(letter.window.RvSystem1, &report::ReportSystem::previewShown, this, [](QDialog* preview) {
            // Ctrl+P prints from the preview, then Escape closes it; without the Escape the click
            // on the print button would not return.
            QTimer::singleShot(50, preview, [preview] {
                QTest::keyClick(preview, Qt::Key_P, Qt::ControlModifier);
                QTest::keyClick(preview, Qt::Key_Escape);
            });
        });
        ModalBoxes boxes;
        letter.print();
        QVERIFY2(boxes.boxes().isEmpty(), qPrintable(boxes.texts().join('|')));
        QVERIFY(job > 0);

        // Done when CUPS has accounted for the job's pages in its page log.
        const auto total = [job]() -> QStringList {
            QFile log(qEnvironmentVariable("NADBAVKA_CUPS_PAGE_LOG"));
            if (!log.open(QIODevice::ReadOnly))
                return {};
            for (const QString& line : QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'))) {
                // The number is matched from the start of the line up to the blank, so job 1 does
                // not match the line of job 11.
                if (line.startsWith(QStringLiteral("%1 total ").arg(job)))
                    return line.split(QLatin1Char(' '));
            }
            return {};
        };
        // The log is opened and read afresh on each try, since CUPS writes the line on its own
        // time after the job has been submitted.
        QTRY_VERIFY_WITH_TIMEOUT(!total().isEmpty(), 90000);
        const QStringList entry = total();
        QCOMPARE(entry.value(2), QStringLiteral("1")); // pages
        // The title holds a blank of its own and was split with the rest of the line, so the
        // pieces from the third on are joined again.
        QCOMPARE(entry.mid(3).join(QLatin1Char(' ')), QStringLiteral("ReportPrinter Report"));
        // CUPS names a job's first document after the job number, padded to five digits: job 7 is
        // in d00007-001. Reading it checks what the queue received, not what the program meant to
        // send.
        const QString spooled = QDir(qEnvironmentVariable("NADBAVKA_CUPS_SPOOL"))
                                    .filePath(QStringLiteral("d%1-001").arg(job, 5, 10, QChar(u'0')));
        const QString text = pdfText(spooled);
        for (const QString& expected :
             {QStringLiteral("Иванов Иван Иванович"), QStringLiteral("г. Тальвинск"), QStringLiteral("48/123"),
              QStringLiteral("- заверенную копию трудовой книжки;"), QStringLiteral("Специалист")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in ") + spooled));
    }

    // Names of 20 to 120 characters, addresses of 1 to 8 lines: nothing on
    // the letter overlaps, neither the boxes the engine draws nor the words
    // that a PDF reader finds, and the body stands under the address.
    void longNamesAndAddressesNeverOverprint()
    {
        std::vector<Card> cards;
        for (const int length : {20, 36, 60, 90, 120}) {
            for (const int lines : {1, 2, 5, 8})
                cards.push_back({.delo = static_cast<long long>(cards.size()) + 1,
                                 .nampns = nameOfLength(length).toStdString(),
                                 .adres = addressOfLines(lines).toStdString(),
                                 .pstind = "990077"});
        }
        Letter letter(cards);
        QVERIFY(letter.active);
        letter.window.CBrod->setChecked(true);
        for (const Card& card : cards) {
            const QString name = QString::fromStdString(*card.nampns);
            const QString address = QString::fromStdString(*card.adres);
            const QString context
                = QStringLiteral("%1 characters, %2 lines").arg(name.size()).arg(address.count(u'\n') + 1);
            letter.find(QString::number(*card.delo));
            letter.print();

            const QList<PdfWord> words = pdfWords(letter.pdf());
            QVERIFY2(!words.isEmpty(), qPrintable(context));
            QVERIFY2(overlappingWords(words).isEmpty(),
                     qPrintable(context + ": " + overlappingWords(words).join(", ")));
            double bodyTop = 0, addresseeBottom = 0;
            int addresseeWords = 0;
            // The words of name and address, and their parts where a hyphen may break them.
            const QStringList addressee = (name + u' ' + address).split(QRegularExpression(QStringLiteral("\\s+")));
            QSet<QString> parts(addressee.begin(), addressee.end());
            // A word such as "Милославский-Оболенский" may be split after its hyphen, so
            // "Милославский-" and "Оболенский" are accepted as well as the whole.
            for (const QString& word : addressee) {
                for (const QString& part : word.split(u'-'))
                    parts << part << part + u'-';
            }
            for (const PdfWord& word : words) {
                if (word.text == QStringLiteral("ЛСК"))
                    bodyTop = word.box.top();
                // The addressee's column runs from 120 to 195, with 0.1 of slack on each side. A
                // word that sticks out is not counted, which makes the total below fall short.
                if (word.page == 1 && parts.contains(word.text) && word.box.left() >= 119.9
                    && word.box.right() <= 195.1) {
                    addresseeBottom = std::max(addresseeBottom, word.box.bottom());
                    ++addresseeWords;
                }
            }
            // At least as many, not exactly as many: a word broken at its hyphen counts as two.
            QVERIFY2(addresseeWords >= addressee.size(), qPrintable(context)); // every word in the right column
            QVERIFY2(addresseeBottom < bodyTop, qPrintable(context));

            // Builds the pages once more from the same values and the rows just recorded, to reach
            // the boxes the engine assigned, which the words of the PDF do not give.
            const report::PageList pages = letterPages(letter.project(),
                                                       {{QStringLiteral("nampns"), name},
                                                        {QStringLiteral("adr"), address},
                                                        {QStringLiteral("delo"), QString::number(*card.delo)}},
                                                       letter.rows);
            for (const report::Page& page : pages.pages)
                QVERIFY2(overlappingTexts(page).isEmpty(),
                         qPrintable(context + ": " + overlappingTexts(page).join(", ")));
        }
    }

    // A card file from another system: a NUL inside the name, escape codes
    // in the address, line and paragraph separators, a form feed, a
    // right-to-left override. The letter reads as the window shows them.
    void controlCharactersInACardPrintAsTheyRead()
    {
        using namespace std::string_literals;
        // The s suffix keeps the length of the literal. Without it the name would end at its NUL
        // and the rest would be missing from the test.
        const std::vector<Card> cards{{.delo = 124,
                                       .nampns = "Иванов\0Иван \u202eчивонавИ\u202c"s,
                                       .adres = "ул.\tПолевая\u2028строка2\u2029абзац\fкв. 5\nд. 1\x1b[31m\a"s,
                                       .pstind = "990077"}};
        Letter letter(cards);
        QVERIFY(letter.active);
        letter.find(QStringLiteral("124"));
        ModalBoxes boxes;
        letter.print();
        QVERIFY2(boxes.boxes().isEmpty(), qPrintable(boxes.texts().join('|')));

        const QStringList lines = pdfText(letter.pdf()).split(u'\n');
        for (const QString& line : lines) {
            // The form feed is let through because pdftotext itself puts one at the end of a page.
            // Any other control character must have been replaced before it reached the letter.
            for (const QChar c : line)
                QVERIFY2(c == u'\f' || c.category() != QChar::Other_Control, qPrintable(line.toUtf8().toHex()));
        }
        const auto lineAt = [&](const QString& start) {
            // indexOf() with a pattern has to match the entire line, hence the ".*" at the end. A
            // line that is not found gives an empty string, and the comparison fails.
            const qsizetype at = lines.indexOf(
                QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(start) + QStringLiteral(".*")));
            return at < 0 ? QString() : lines[at].trimmed();
        };
        // The NUL reads as a blank, and the letters stored backwards behind the override read
        // forwards, as "Иванович".
        QCOMPARE(lineAt(QStringLiteral("Иванов")), QStringLiteral("Иванов Иван Иванович"));
        // The line separator, the paragraph separator and the form feed each begin a new line, so
        // the text after them stands alone.
        for (const char* alone : {"строка2", "абзац", "кв. 5"})
            QCOMPARE(lineAt(QString::fromUtf8(alone)), QString::fromUtf8(alone));
        // The escape character becomes a blank, while the "[31m" behind it is ordinary text and
        // stays. Nothing visible is left of the bell at the end.
        QCOMPARE(lineAt(QStringLiteral("д. 1")), QStringLiteral("д. 1 [31m"));
    }

    // A letter of three pages: the number of each page from the second on,
    // centred in the top margin; the signature after lines of the list on
    // the last page; the date as Russian letters write it.
    void aLetterOfThreePagesReadsAsALetter()
    {
        Letter letter;
        QVERIFY(letter.active);
        letter.find(QStringLiteral("123"));
        letter.window.CBrod->setChecked(true);
        QTest::mouseClick(letter.window.BBEdit, Qt::LeftButton);
        QStringList freeText;
        // One document, 100 lines of free text and the signature make 106 rows, enough for the
        // third page.
        for (int i = 1; i <= 100; ++i)
            freeText << QStringLiteral("Строка свободного текста номер %1").arg(i);
        letter.window.Mem->setPlainText(freeText.join(u'\n'));
        // The date is taken on both sides of the print, so a run across midnight passes with
        // either day.
        const QDate before = QDate::currentDate();
        letter.print();
        const QDate after = QDate::currentDate();

        const QList<PdfWord> words = pdfWords(letter.pdf());
        QCOMPARE(words.last().page, 3);
        QCOMPARE(overlappingWords(words), QStringList());
        for (int page = 1; page <= 3; ++page) {
            QStringList inTopMargin;
            for (const PdfWord& word : words) {
                // Words that end within the top 15 of the page belong to its margin. They must be
                // centred on the text area, which starts at 20 and is 175 wide: 20 + 87.5 = 107.5,
                // give or take 1.
                if (word.page != page || word.box.bottom() > 15.0)
                    continue;
                inTopMargin << word.text;
                QVERIFY2(qAbs(word.box.center().x() - (20.0 + 175.0 / 2)) < 1.0, qPrintable(word.text));
            }
            QCOMPARE(inTopMargin, page == 1 ? QStringList() : QStringList{QString::number(page)});
        }
        int listLinesBeforeSignature = 0;
        for (const PdfWord& word : words) {
            // "номер" stands in each line of the free text, so this counts the list lines on page
            // 3. At least two are required there, so that the signature does not stand alone.
            if (word.page == 3 && word.text == QStringLiteral("номер"))
                ++listLinesBeforeSignature;
            if (word.text == QStringLiteral("Специалист"))
                QCOMPARE(word.page, 3);
        }
        QVERIFY(listLinesBeforeSignature >= 2);
        const QString text = pdfText(letter.pdf());
        QVERIFY(text.contains(before.toString(QStringLiteral("dd.MM.yyyy")))
                || text.contains(after.toString(QStringLiteral("dd.MM.yyyy"))));
    }

    void aSecondReadWithoutOpeningWritesNothing()
    {
        QPlainTextEdit holder;
        letter::DocumentList documents(&holder);
        documents.append({QStringLiteral("раз"), QStringLiteral("два")});
        report::CustomConnection connection;
        // Announces the list's 2 lines as the number of rows. Called directly here, while
        // onGetCols and onGetRow are set by hand below.
        letter::openDocumentRows(connection, documents);
        QCOMPARE(connection.dataRows(), 2);
        QStringList written;
        connection.onGetCols = [](report::CustomConnection& c) { letter::declareDocumentColumns(c); };
        connection.onGetRow = [&](report::CustomConnection& c) {
            letter::writeDocumentRow(c, documents);
            written << c.rowValues().value(0, QStringLiteral("<nothing>"));
        };
        connection.getCols();
        QCOMPARE(connection.fields().size(), size_t(1));
        QCOMPARE(connection.fields()[0].name, QStringLiteral("stroka"));
        QCOMPARE(connection.fields()[0].width, 80);
        for (int pass = 0; pass < 2; ++pass) { // the second pass without opening again
            for (connection.first(); !connection.eof(); connection.next())
                connection.getRow();
        }
        // Opening set the counter to 0: the first row is the first line.
        QCOMPARE(written.mid(0, 2), (QStringList{"раз", "два"}));
        // A row past the end may be written empty or not at all; repeating an earlier line would
        // be wrong.
        for (const QString& w : written.mid(2))
            QVERIFY2(w.isEmpty() || w == QStringLiteral("<nothing>"), qPrintable(w));
        // The counter moved on to 4, the unwritten rows included: once the
        // list is longer, the next row is its fifth line.
        documents.append({QStringLiteral("три"), QStringLiteral("четыре"), QStringLiteral("пять")});
        // Called without moving the connection, which has reached its end: the line written
        // depends on the counter alone.
        connection.getRow();
        QCOMPARE(written.last(), QStringLiteral("пять"));
    }
};

APPLICATION_TEST_MAIN(TestLetterOutput)
#include "tst_letter_output.moc"

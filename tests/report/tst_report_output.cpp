// The report engine's windows and printing: the status window, the modal
// preview with its navigation, zoom, Save as PDF and Print, and real print
// jobs through the private CUPS server (tools/ci/service-cups).

#include "report_test_support.h"

#include "report/preview_dialog.h"
#include "report/report_project.h"
#include "report/report_system.h"

#include "report/page_view.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cups/cups.h>

#include <functional>
#include <optional>

using namespace reporttest;

namespace {

// Page 100 x 60 mm: a title and three rows on the first page, four on the next.
const QString bands = QStringLiteral(R"(
    <title height="10"><text>Заголовок отчёта</text></title>
    <detail height="10" connection="Con"><field name="stroka"/></detail>)");

// Numbering starts at 1, so seven rows end with "Строка номер 7"; the tests look for the first and
// last of these texts to check the order of the printed rows.
QStringList numberedRows(int count)
{
    QStringList rows;
    for (int i = 1; i <= count; ++i)
        rows << QStringLiteral("Строка номер %1").arg(i);
    return rows;
}

// One report project, its system and its rows, ready to run.
struct Fixture {
    // Seven rows make exactly two pages: the title and three rows take 40 mm of the first, four
    // rows take 40 mm of the second. Three rows stay on one page. The project is written to disk
    // first because it is loaded by its path.
    explicit Fixture(int rowCount) : con(&owner, numberedRows(rowCount)), project(&owner)
    {
        writeFile(dir.filePath(QStringLiteral("report.rav")), projectWithBands(bands));
        project.setProjectFile(dir.filePath(QStringLiteral("report.rav")));
        project.setEngine(&system);
    }

    // The order of the members matters. The folder comes first and so is removed last, after
    // whatever uses files in it; owner precedes con and project, which are given its address;
    // system outlives project, which is given it as its engine.
    QTemporaryDir dir;
    QObject owner;
    ListConnection con;
    report::ReportSystem system;
    report::ReportProject project;
};

// A hidden window does not count, so one that was closed but not yet deleted is reported as gone.
// The title must match exactly; null means there is no such window.
QWidget* visibleWindowTitled(const QString& title)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowTitle() == title)
            return widget;
    }
    return nullptr;
}

// Compares the whole text, so an action whose text carries a mnemonic ampersand is not found by
// its plain name. Null when no action of the dialog matches.
QAction* actionNamed(QWidget* dialog, const QString& text)
{
    for (QAction* action : dialog->findChildren<QAction*>()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Runs the report into the preview; `inPreview` gets the shown preview from
// the event loop and must close it. False when no preview was shown or
// execute() did not return within the time limit (the preview is then closed
// by force).
bool executeWithPreview(Fixture& fixture, const std::function<void(report::PreviewDialog*)>& inPreview)
{
    // A QPointer turns null when the dialog is deleted, so the guard below can ask whether there
    // is still a preview to close.
    QPointer<report::PreviewDialog> shown;
    bool wasShown = false;
    // The handler refers to locals of this function while the connection lasts as long as
    // fixture.system, so run a fixture through here once.
    QObject::connect(&fixture.system, &report::ReportSystem::previewShown, &fixture.system, [&](QDialog* dialog) {
        shown = qobject_cast<report::PreviewDialog*>(dialog);
        wasShown = true;
        // The zero timer lets the signal's emission finish first; inPreview then runs inside the
        // preview's own event loop, while execute() is still waiting. It is given shown, which
        // lives in the outer function, because the parameter dialog is gone when the timer fires.
        QTimer::singleShot(0, dialog, [&] {
            // Qt matches keyboard shortcuts against the active window, so Ctrl+S or Ctrl+P sent
            // too early would be lost.
            if (!QTest::qWaitForWindowActive(shown))
                qWarning("the preview did not become active");
            inPreview(shown);
        });
    });
    bool timedOut = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        timedOut = true;
        // A message box or file dialog opened over the preview runs a nested event loop, so it is
        // closed before the preview below it; otherwise execute() could not unwind.
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != shown)
            modal->close();
        if (shown)
            shown->close();
    });
    // Started before execute(), which blocks until the preview closes. The timer can fire only
    // while some event loop runs, such as that of a modal dialog.
    guard.start(60000);
    fixture.project.execute();
    // wasShown is kept apart from shown because the pointer may already be null here when the
    // dialog was deleted on closing.
    return wasShown && !timedOut;
}

// The job's line in the CUPS page log: "JOB total PAGES TITLE".
std::optional<std::pair<int, QString>> pageLogTotal(int job)
{
    QFile log(qEnvironmentVariable("NADBAVKA_CUPS_PAGE_LOG"));
    // An unset variable gives an empty file name, which cannot be opened, so without the private
    // server the result is the same as for a job not logged yet.
    if (!log.open(QIODevice::ReadOnly))
        return std::nullopt;
    // With the multiline option ^ and $ match at each line, so job 1 is not found in the line of
    // job 11. For job 12 the line "12 total 2 ReportPrinter Report" gives 2 and "ReportPrinter
    // Report".
    const QRegularExpression total(QStringLiteral("^%1 total (\\d+) (.*)$").arg(job),
                                   QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = total.match(QString::fromUtf8(log.readAll()));
    if (!match.hasMatch())
        return std::nullopt;
    return std::make_pair(match.captured(1).toInt(), match.captured(2));
}

// Points libcups (which Qt's printer list uses too) elsewhere for one test.
class CupsServerOverride {
public:
    explicit CupsServerOverride(const char* server) { cupsSetServer(server); }
    // A null server makes libcups go back to its default one, so the tests that follow reach the
    // server of the environment again.
    ~CupsServerOverride() { cupsSetServer(nullptr); }
    CupsServerOverride(const CupsServerOverride&) = delete;
    CupsServerOverride& operator=(const CupsServerOverride&) = delete;
};

// CUPS takes the user's default printer from PRINTER, and Qt's default printer follows it. The
// destructor removes the variable, so the override ends with the scope, also when a failed check
// returns early.
class DefaultPrinterOverride {
public:
    explicit DefaultPrinterOverride(const QString& printer) { qputenv("PRINTER", printer.toUtf8()); }
    ~DefaultPrinterOverride() { qunsetenv("PRINTER"); }
    DefaultPrinterOverride(const DefaultPrinterOverride&) = delete;
    DefaultPrinterOverride& operator=(const DefaultPrinterOverride&) = delete;
};

// The folder QDir::tempPath() gives, for one test.
class TemporaryFolderOverride {
public:
    explicit TemporaryFolderOverride(const QString& folder)
        : wasSet_(qEnvironmentVariableIsSet("TMPDIR")), before_(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", folder.toUtf8());
    }
    ~TemporaryFolderOverride()
    {
        if (wasSet_)
            qputenv("TMPDIR", before_);
        else
            qunsetenv("TMPDIR");
    }
    TemporaryFolderOverride(const TemporaryFolderOverride&) = delete;
    TemporaryFolderOverride& operator=(const TemporaryFolderOverride&) = delete;

private:
    // Kept beside the value because qgetenv() gives an empty array both for a variable that is
    // unset and for one that is set but empty. Both members are read before the constructor body
    // changes TMPDIR.
    bool wasSet_;
    QByteArray before_;
};

} // namespace

// Qt Test runs the slots in the order declared and calls a test once for each row of its _data
// slot. Each test builds its own Fixture, so no report, settings or output folder carries over
// from one to the next.
class TestReportOutput : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void statusWindowShowsTheGeneratedPage_data();
    void statusWindowShowsTheGeneratedPage();
    void previewIsModalAndCloses_data();
    void previewIsModalAndCloses();
    void previewSavesAsPdf();
    void aFailedSaveSaysSo();
    void printGoesToTheDefaultQueue();
    void printFailureIsReported_data();
    void printFailureIsReported();
    void onlyAWholeLetterGoesToThePrinter_data();
    void onlyAWholeLetterGoesToThePrinter();
};

void TestReportOutput::statusWindowShowsTheGeneratedPage_data()
{
    QTest::addColumn<bool>("showStatus");
    QTest::newRow("status on (default)") << true;
    QTest::newRow("status off") << false;
}

// Watches the status window from inside the run: the connection's row callback notes the label's
// text at each row, since the window is gone once execute() returns. Of the seven rows the first
// falls on page 1 and the last on page 2.
void TestReportOutput::statusWindowShowsTheGeneratedPage()
{
    QFETCH(bool, showStatus);
    Fixture fixture(7);
    fixture.system.settings().options.showStatus = showStatus;
    // Output goes straight to a file, so no preview waits to be closed and execute() can be called
    // directly.
    fixture.system.setDefaultDest(report::Destination::File);
    fixture.system.setOutputFileName(fixture.dir.filePath(QStringLiteral("out.pdf")));
    QStringList seen;
    fixture.con.onRow = [&](int) {
        QWidget* status = visibleWindowTitled(QStringLiteral("Report Status"));
        const QLabel* label = status ? status->findChild<QLabel*>() : nullptr;
        seen << (label ? label->text() : QStringLiteral("(no status window)"));
    };
    int statusShown = 0;
    connect(&fixture.system, &report::ReportSystem::statusShown, this, [&] { ++statusShown; });
    int pages = 0;
    connect(&fixture.system, &report::ReportSystem::pagesGenerated, this, [&](int count) { pages = count; });

    fixture.project.execute();

    QCOMPARE(pages, 2);
    QCOMPARE(seen.size(), 7);
    if (showStatus) {
        QCOMPARE(statusShown, 1);
        QCOMPARE(seen.first(), QStringLiteral("Generating page 1"));
        QCOMPARE(seen.last(), QStringLiteral("Generating page 2"));
    } else {
        QCOMPARE(statusShown, 0);
        QCOMPARE(seen, QStringList(7, QStringLiteral("(no status window)")));
    }
    // Checked for both rows of data: where the window was shown, it must also have been taken
    // away.
    QVERIFY(!visibleWindowTitled(QStringLiteral("Report Status")));
}

void TestReportOutput::previewIsModalAndCloses_data()
{
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("Escape") << true;
    QTest::newRow("the window's close button") << false;
}

void TestReportOutput::previewIsModalAndCloses()
{
    QFETCH(bool, byEscape);
    Fixture fixture(7);
    QString title;
    bool modal = false;
    double zoom = 0;
    QString zoomText;
    QList<int> visitedPages;
    double zoomedIn = 0;
    // The callback only collects values, and the checks follow after execute() has returned. A
    // failed QCOMPARE returns from the function it stands in, so inside the callback it would skip
    // the closing and leave the preview open until the guard's time ran out.
    const bool returned = executeWithPreview(fixture, [&](report::PreviewDialog* preview) {
        title = preview->windowTitle();
        // isModal() tells only how the dialog was set up; activeModalWidget() confirms that it is
        // the one blocking input now.
        modal = preview->isModal() && QApplication::activeModalWidget() == preview;
        zoom = preview->previewWidget()->zoomFactor();
        zoomText = preview->findChild<QLabel*>(QStringLiteral("zoomPercent"))->text().trimmed();
        // The order makes each action change the page: from page 1 of 2, next gives 2, first gives
        // 1 and last gives 2. An action without effect would repeat the number before it.
        for (const char* step : {"Следующая страница", "Первая страница", "Последняя страница"}) {
            actionNamed(preview, QString::fromUtf8(step))->trigger();
            visitedPages << preview->previewWidget()->currentPage();
        }
        actionNamed(preview, QStringLiteral("Увеличить"))->trigger();
        zoomedIn = preview->previewWidget()->zoomFactor();
        if (byEscape) {
            QTest::keyClick(preview, Qt::Key_Escape);
        } else {
            preview->close();
        }
    });

    QVERIFY2(returned, "execute() did not return when the preview was closed");
    QCOMPARE(title, QStringLiteral("Report Preview"));
    QVERIFY(modal);
    QCOMPARE(zoom, 1.0);
    QCOMPARE(zoomText, QStringLiteral("100 %"));
    QCOMPARE(visitedPages, (QList<int>{2, 1, 2}));
    QVERIFY(zoomedIn > 1.0);
    QVERIFY(!visibleWindowTitled(QStringLiteral("Report Preview")));
}

void TestReportOutput::previewSavesAsPdf()
{
    Fixture fixture(7);
    const QString chosen = fixture.dir.filePath(QStringLiteral("письмо"));
    bool stillOpen = false;
    QString savedSignal;
    connect(&fixture.system, &report::ReportSystem::pdfWritten, this, [&](const QString& path) { savedSignal = path; });
    const bool returned = executeWithPreview(fixture, [&](report::PreviewDialog* preview) {
        // Armed before the key is sent, because the key click does not return until the file
        // dialog it opens has been dealt with.
        whenModal([](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
                  [&](QWidget* w) {
                      // Entered as the operator would, without the suffix.
                      auto* name = w->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                      // Without the name box the file dialog stays open, and the guard in
                      // executeWithPreview() ends the test.
                      if (!name)
                          return qWarning("the file dialog has no file name box");
                      name->setText(chosen);
                      QTest::keyClick(name, Qt::Key_Return);
                  });
        QTest::keyClick(preview, Qt::Key_S, Qt::ControlModifier);
        stillOpen = preview->isVisible();
        QTest::keyClick(preview, Qt::Key_Escape);
    });

    QVERIFY(returned);
    QVERIFY(stillOpen);
    QCOMPARE(savedSignal, chosen + QStringLiteral(".pdf"));
    const QString text = pdfText(chosen + QStringLiteral(".pdf"));
    QVERIFY2(text.indexOf(QStringLiteral("Строка номер 1")) < text.indexOf(QStringLiteral("Строка номер 7")),
             qPrintable(text));
    // pdftotext ends each page with a form feed, so two of them mean two pages.
    QCOMPARE(text.count(u'\f'), 2);
}

// After a save that the disk refused, the line under the pages says so,
// not what the save before it did; no part of the file is left.
void TestReportOutput::aFailedSaveSaysSo()
{
    Fixture fixture(7);
    const QString first = fixture.dir.filePath(QStringLiteral("первое.pdf"));
    const QString second = fixture.dir.filePath(QStringLiteral("второе.pdf"));
    QStringList lines;
    QString shown;
    // One save from start to end: the handler for the file dialog is armed, the action runs it,
    // and the line under the pages is read once the action has returned. Called twice, it leaves
    // the good save's line in lines[0] and the failed one's in lines[1].
    const auto saveAs = [&](report::PreviewDialog* preview, const QString& path) {
        whenModal([](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
                  [&](QWidget* w) {
                      auto* name = w->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                      name->setText(path);
                      QTest::keyClick(name, Qt::Key_Return);
                  });
        preview->savePdfAction()->trigger();
        lines << preview->outcomeLine()->text();
    };
    const bool returned = executeWithPreview(fixture, [&](report::PreviewDialog* preview) {
        saveAs(preview, first);
        // Waits for the message box while saveAs() arms its own handler for the file dialog; the
        // two conditions differ, so neither handler takes the other's window.
        whenModal([](QWidget* w) { return w->objectName() == QStringLiteral("reportMessage"); },
                  [&](QWidget* w) {
                      shown = qobject_cast<QMessageBox*>(w)->text();
                      qobject_cast<QMessageBox*>(w)->accept();
                  });
        {
            // The first save ran without a limit. The block ends the limit before the preview is
            // closed, so that it bears on the second save alone.
            const FileSizeLimit fullDisk(4096);
            saveAs(preview, second);
        }
        QTest::keyClick(preview, Qt::Key_Escape);
    });

    QVERIFY(returned);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith(QStringLiteral("Сохранено (")), qPrintable(lines[0]));
    QVERIFY2(shown.startsWith(QStringLiteral("Не удалось записать файл PDF «%1»: ").arg(second)), qPrintable(shown));
    QVERIFY2(lines[1].startsWith(QStringLiteral("Не сохранено (")), qPrintable(lines[1]));
    QVERIFY2(lines[1].endsWith(shown), qPrintable(lines[1]));
    // Hidden files are listed too, so that a partial file under a dotted temporary name would be
    // noticed. Names come sorted, the Latin one before the Cyrillic.
    QCOMPARE(QDir(fixture.dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("report.rav"), QStringLiteral("первое.pdf")}));
}

void TestReportOutput::printGoesToTheDefaultQueue()
{
    const QString queue = qEnvironmentVariable("NADBAVKA_CUPS_PRINTER");
    if (queue.isEmpty())
        QSKIP("no private CUPS server: run tools/ci/service-cups (tools/run-tests does)");
    // Stops the test before anything is printed if the default is another queue, so that no page
    // comes out of a real printer.
    QCOMPARE(QPrinterInfo::defaultPrinter().printerName(), queue);
    Fixture fixture(7);
    QString printer;
    int job = 0;
    connect(&fixture.system, &report::ReportSystem::jobSubmitted, this, [&](const QString& name, int id) {
        printer = name;
        job = id;
    });
    bool stillOpen = false;
    QString outcome;
    const bool returned = executeWithPreview(fixture, [&](report::PreviewDialog* preview) {
        QTest::keyClick(preview, Qt::Key_P, Qt::ControlModifier);
        stillOpen = preview->isVisible();
        // Text in a hidden line would not reach the operator, so it counts as empty and fails the
        // check below.
        outcome = preview->outcomeLine()->isVisible() ? preview->outcomeLine()->text() : QString();
        QTest::keyClick(preview, Qt::Key_Escape);
    });
    QVERIFY(returned);
    QVERIFY(stillOpen);
    QCOMPARE(printer, queue);
    QVERIFY(job > 0);
    // The preview says which printer took it, so that nobody prints it again to be sure.
    QVERIFY2(outcome.startsWith(QStringLiteral("Отправлено на принтер «%1» в ").arg(queue)), qPrintable(outcome));
    QVERIFY2(outcome.endsWith(QStringLiteral(", задание %1.").arg(job)), qPrintable(outcome));

    // Done when CUPS has accounted for its pages.
    std::optional<std::pair<int, QString>> total;
    // CUPS prints after the job is submitted, so the log is read again until the job's line
    // appears, for up to 90 seconds. The assignment inside the macro is repeated at each try and
    // leaves the found line in total.
    QTRY_VERIFY_WITH_TIMEOUT((total = pageLogTotal(job)).has_value(), 90000);
    QCOMPARE(total->first, 2);
    QCOMPARE(total->second, QStringLiteral("ReportPrinter Report"));
    // The name of the document in the spool folder has the job number padded to five digits: job
    // 42 is d00042-001.
    const QString spooled = QDir(qEnvironmentVariable("NADBAVKA_CUPS_SPOOL"))
                                .filePath(QStringLiteral("d%1-001").arg(job, 5, 10, QChar(u'0')));
    const QString text = pdfText(spooled);
    QVERIFY2(text.contains(QStringLiteral("Заголовок отчёта")), qPrintable(spooled));
    QVERIFY(text.indexOf(QStringLiteral("Строка номер 1")) < text.indexOf(QStringLiteral("Строка номер 7")));
}

// Each fault that keeps the letter from the printer says which it is.
void TestReportOutput::printFailureIsReported_data()
{
    QTest::addColumn<QString>("server"); // empty: the private server
    QTest::addColumn<bool>("refusingQueue");
    QTest::addColumn<QString>("message");
    // The %1 is filled with the same server name as the row's first column, once for a socket path
    // and once for a host with a port.
    const QString unreachable = QStringLiteral("Нет связи со службой печати: сервер печати «%1» не отвечает.\n"
                                               "Проверьте, что служба печати (CUPS) запущена, и повторите печать.");
    QTest::newRow("the server's socket missing")
        << "/nonexistent/cups.sock" << false << unreachable.arg("/nonexistent/cups.sock");
    QTest::newRow("the server's port closed") << "127.0.0.1:1" << false << unreachable.arg("127.0.0.1:1");
    QTest::newRow("a server without printers")
        << qEnvironmentVariable("NADBAVKA_CUPS_EMPTY_SERVER") << false
        << QStringLiteral("Не найден принтер: в системе не настроен принтер по умолчанию.\n"
                          "Установите принтер и повторите печать.");
    QTest::newRow("a queue that refuses jobs") << "" << true << QStringLiteral("не принял документ");
}

void TestReportOutput::printFailureIsReported()
{
    QFETCH(QString, server);
    QFETCH(bool, refusingQueue);
    QFETCH(QString, message);
    const QString refusing = qEnvironmentVariable("NADBAVKA_CUPS_REFUSING_PRINTER");
    // Only the last two rows need the private server: one needs the name of the refusing queue,
    // the other the server's address. The two unreachable servers are fixed names, so those rows
    // run anywhere.
    if (refusingQueue ? refusing.isEmpty() : server.isEmpty()) {
        QSKIP("no private CUPS server: run tools/ci/service-cups (tools/run-tests does)");
    }
    // Optional, so that each row sets up just the override it needs while both still last to the
    // end of the function and are undone on an early return.
    std::optional<CupsServerOverride> otherServer;
    std::optional<DefaultPrinterOverride> refusingDefault;
    if (refusingQueue) {
        refusingDefault.emplace(refusing);
        QCOMPARE(QPrinterInfo::defaultPrinter().printerName(), refusing);
    } else {
        otherServer.emplace(server.toUtf8().constData());
        QVERIFY(QPrinterInfo::defaultPrinter().isNull());
    }

    Fixture fixture(3);
    int jobs = 0;
    connect(&fixture.system, &report::ReportSystem::jobSubmitted, this, [&] { ++jobs; });
    QString shownText;
    QString boxTitle;
    bool openAfterMessage = false;
    QString outcome;
    QList<int> widths;
    const bool returned = executeWithPreview(fixture, [&](report::PreviewDialog* preview) {
        widths << preview->width();
        whenModal([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
                  [&](QWidget* w) {
                      auto* box = qobject_cast<QMessageBox*>(w);
                      shownText = box->text();
                      boxTitle = box->windowTitle();
                      box->accept();
                  });
        QTest::keyClick(preview, Qt::Key_P, Qt::ControlModifier);
        openAfterMessage = preview->isVisible();
        outcome = preview->outcomeLine()->isVisible() ? preview->outcomeLine()->text() : QString();
        // Lets a layout change caused by the new text under the pages take effect; without it the
        // second width could be read too early.
        QApplication::processEvents();
        widths << preview->width();
        QTest::keyClick(preview, Qt::Key_Escape);
    });

    QVERIFY(returned);
    QCOMPARE(widths.size(), 2);
    QCOMPARE(widths[1], widths[0]); // a long message does not widen the window past its buttons
    // For the refusing queue just a fixed part of the message is compared, and the queue's name is
    // looked for separately below.
    if (refusingQueue)
        QVERIFY2(shownText.contains(message), qPrintable(shownText));
    else
        QCOMPARE(shownText, message);
    if (refusingQueue)
        QVERIFY(shownText.contains(refusing));
    QCOMPARE(boxTitle, QStringLiteral("Report Preview"));
    QVERIFY(openAfterMessage);
    QCOMPARE(jobs, 0);
    // The line under the pages keeps saying so, with the message.
    QVERIFY2(outcome.startsWith(QStringLiteral("Не напечатано (")), qPrintable(outcome));
    // The message box breaks its text into lines, while the line under the pages has it with
    // single spaces; simplified() turns the line breaks into spaces for the comparison.
    QVERIFY2(outcome.contains(shownText.simplified()), qPrintable(outcome));
}

// A temporary folder that runs full while the letter is prepared cuts its
// file short: the queue must not get it, and the operator must hear that
// the folder is at fault, not the printer.
void TestReportOutput::onlyAWholeLetterGoesToThePrinter_data()
{
    QTest::addColumn<int>("room"); // bytes that still fit
    // With 0 not even the first byte can be written; with 4096 the file is begun and then cut off.
    // Both must end in the same message and leave no file behind.
    QTest::newRow("a folder full from the start") << 0;
    QTest::newRow("a folder that runs full on the way") << 4096;
}

void TestReportOutput::onlyAWholeLetterGoesToThePrinter()
{
    QFETCH(int, room);
    const QString queue = qEnvironmentVariable("NADBAVKA_CUPS_PRINTER");
    if (queue.isEmpty())
        QSKIP("no private CUPS server: run tools/ci/service-cups (tools/run-tests does)");
    // The fixture and the second folder are created before TMPDIR changes, so the project's files
    // lie elsewhere and whatever turns up in temporary comes from preparing the print.
    Fixture fixture(7);
    QTemporaryDir temporary;
    const TemporaryFolderOverride folder(temporary.path());
    int jobs = 0;
    connect(&fixture.system, &report::ReportSystem::jobSubmitted, this, [&] { ++jobs; });
    QString shown;
    QString outcome;
    const bool returned = executeWithPreview(fixture, [&](report::PreviewDialog* preview) {
        whenModal([](QWidget* w) { return w->objectName() == QStringLiteral("reportMessage"); },
                  [&](QWidget* w) {
                      shown = qobject_cast<QMessageBox*>(w)->text();
                      qobject_cast<QMessageBox*>(w)->accept();
                  });
        {
            // The braces are needed: with parentheses, fullDisk(rlim_t(room)) would declare a
            // function with a parameter named room, and no limit would be set.
            const FileSizeLimit fullDisk{rlim_t(room)};
            QTest::keyClick(preview, Qt::Key_P, Qt::ControlModifier);
        }
        outcome = preview->outcomeLine()->text();
        QTest::keyClick(preview, Qt::Key_Escape);
    });
    // Hidden files count too, so a half-written temporary file under any name would show up in the
    // comparison below.
    const QStringList left = QDir(temporary.path()).entryList(QDir::Files | QDir::Hidden);

    QVERIFY(returned);
    QCOMPARE(jobs, 0);
    QCOMPARE(shown,
             QStringLiteral("Не удалось подготовить документ к печати: во временной папке «%1» не удалось "
                            "записать файл для принтера: файл больше, чем позволено записать.")
                 .arg(temporary.path()));
    QVERIFY2(outcome.startsWith(QStringLiteral("Не напечатано (")), qPrintable(outcome));
    QCOMPARE(left, QStringList());
}

// Creates the QApplication that the windows need. The moc file is included after it because the
// class with Q_OBJECT is defined in a source file, not in a header.
QTEST_MAIN(TestReportOutput)
#include "tst_report_output.moc"

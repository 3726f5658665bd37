// nadbavka-letters as a department runs it: on lists written by hand and
// by spreadsheets and on cards in the engine under test, each letter
// compared with the letter the window prints for the same card, with the
// same ticks and text, as pdftotext reads both; the register, the exit
// status and what is left behind when a run cannot end well.
#include "app/tfm_kolm.h"
#include "lookup/ado_query.h"
#include "report/report_system.h"
#include "support/application_test_main.h"
#include "support/card_store.h"
#include "support/pdf_words.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

QString shippedProject()
{
    return qEnvironmentVariable("NADBAVKA_SOURCE_DIR") + QStringLiteral("/letter/rav/Lomb.rav");
}

const QString longAddress = QStringLiteral("ул. Героев Тальвинского ополчения, д. 118, корп. 3, кв. 241\n"
                                           "микрорайон Заречный\nс. Берёзовка\nТальвинский р-н\nТальвинская обл.\n"
                                           "Россия\nа/я 17\nполучатель: Иванова Мария");

// The sample cards, one whose letter takes two pages, and, with `sos`, one
// whose name is the fixed pattern of the window's search by case number:
// the window's search then brings it for every number, and, first in
// name order, the window prints its letter instead.
std::vector<Card> lettersCards(bool sos = true)
{
    std::vector<Card> cards = sampleCards();
    cards.push_back({.delo = 321,
                     .nampns = "Милославская-Оболенская Аглая Феоктистовна",
                     .adres = longAddress.toStdString(),
                     .pstind = "990020"});
    if (sos)
        cards.push_back({.delo = 1, .nampns = "SOS", .adres = "нигде", .pstind = "000000"});
    return cards;
}

// A free text whose second paragraph is wider than the letter, and as long
// as takes the letter with the long address onto a second page.
QString freeTextOfLetters()
{
    QString text = QStringLiteral(
        "Дополнительно: копия паспорта\nЕсли документы уже представлены в отдел пенсионного обслуживания, это "
        "письмо оставьте без внимания; при вопросах звоните по телефону отдела в рабочие дни с 9 до 17 часов.\n");
    for (int i = 0; i < 14; ++i)
        text += QStringLiteral("- справка номер %1;\n").arg(i);
    return text;
}
const QString freeText = freeTextOfLetters();

struct Run {
    int exitCode = -1;
    QString errors;
};

Run runLetters(const QStringList& arguments, const QByteArray& input = {})
{
    QProcess tool;
    tool.start(QStringLiteral(NADBAVKA_LETTERS_TOOL), arguments);
    tool.write(input);
    tool.closeWriteChannel();
    if (!tool.waitForFinished(180000) || tool.exitStatus() != QProcess::NormalExit)
        qFatal("nadbavka-letters did not finish");
    return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardError())};
}

// The data folder with the shipped report project, and nadbavka-letters's
// arguments to read them.
struct Letters {
    explicit Letters(const std::vector<Card>& cards = lettersCards()) : data(cards)
    {
        QDir(data.folder()).mkdir(QStringLiteral("RAV"));
        QFile::copy(shippedProject(), project());
    }
    QString project() const { return data.folder() + QStringLiteral("/RAV/Lomb.rav"); }
    QString file(const QString& name) const { return out.filePath(name); }
    QStringList source() const
    {
        return {QStringLiteral("--database"), data.database(), QStringLiteral("--project"), project()};
    }
    QString writeList(const QByteArray& bytes, const QString& name = QStringLiteral("list.txt")) const
    {
        QFile list(file(name));
        if (!list.open(QIODevice::WriteOnly) || list.write(bytes) != bytes.size())
            qFatal("cannot write the list");
        return list.fileName();
    }
    Run run(const QByteArray& list, QStringList arguments) const
    {
        arguments << source() << writeList(list);
        return runLetters(arguments);
    }
    QStringList registerRows(const QString& name = QStringLiteral("out.csv")) const
    {
        QFile table(file(name));
        if (!table.open(QIODevice::ReadOnly))
            return {QStringLiteral("<no register>")};
        QStringList rows = QString::fromUtf8(table.readAll()).split(QStringLiteral("\r\n"));
        rows.removeLast(); // after the last CR LF
        return rows;
    }
    QStringList leftInOutput() const { return out.entryList(QDir::Files, QDir::Name); }

    CardStore data;
    QTemporaryDir outDir;
    QDir out{outDir.path()};
};

// The window's own letter for one case number, with these boxes ticked and
// the free text typed after "Редактировать", into a PDF.
QString windowsLetter(const Letters& letters, int caseNumber, const QStringList& ticked, const QString& pdf)
{
    app::TFmkolm window(app::Locations{letters.data.database(), letters.project()});
    window.RvSystem1->setDefaultDest(report::Destination::File);
    window.RvSystem1->setOutputFileName(pdf);
    window.RvSystem1->settings().options.showStatus = false;
    window.show();
    window.Edinput->setText(QString::number(caseNumber));
    QTest::mouseClick(window.bbFind, Qt::LeftButton);
    for (QCheckBox* box : window.findChildren<QCheckBox*>())
        box->setChecked(ticked.contains(box->objectName()));
    QTest::mouseClick(window.BBEdit, Qt::LeftButton);
    window.Mem->setPlainText(freeText);
    QTest::mouseClick(window.BBPrint, Qt::LeftButton);
    return pdf;
}

// The words of pages [first, first + count) of a PDF, each with its page
// counted from the first of them and its place to a tenth of a millimetre.
QStringList wordsOf(const QList<PdfWord>& words, int first, int count)
{
    QStringList seen;
    for (const PdfWord& word : words) {
        if (word.page < first || word.page >= first + count)
            continue;
        seen << QStringLiteral("%1|%2|%3|%4")
                    .arg(word.page - first)
                    .arg(word.text)
                    .arg(word.box.x(), 0, 'f', 1)
                    .arg(word.box.y(), 0, 'f', 1);
    }
    return seen;
}

int pagesOf(const QList<PdfWord>& words)
{
    int pages = 0;
    for (const PdfWord& word : words)
        pages = std::max(pages, word.page);
    return pages;
}

int pdfPageCount(const QString& pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished(30000);
    const QRegularExpressionMatch pages
        = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info.readAllStandardOutput()));
    return pages.hasMatch() ? pages.captured(1).toInt() : -1;
}

// No file of a process started while it lives grows past `bytes`: a write
// past it fails as one on a full disk does.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : signalBefore_(std::signal(SIGXFSZ, SIG_IGN))
    {
        getrlimit(RLIMIT_FSIZE, &before_);
        rlimit limit = before_;
        limit.rlim_cur = std::min(bytes, before_.rlim_max);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, signalBefore_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit before_{};
    void (*signalBefore_)(int) = nullptr;
};

} // namespace

class TestLettersTool : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each letter of the one PDF is the window's letter for its card, word
    // for word and place for place; with duplex each begins on an odd page.
    void eachLetterIsTheWindowsLetter()
    {
        Letters letters(lettersCards(false));
        const QStringList ticked{QStringLiteral("CBrod"), QStringLiteral("CBPF"), QStringLiteral("CBuch")};
        letters.writeList(freeText.toUtf8(), QStringLiteral("text.txt"));
        const Run run = letters.run("123\n321\n4711\n",
                                    {QStringLiteral("--pdf"), letters.file(QStringLiteral("out.pdf")), "-d", "rod",
                                     "-d", QStringLiteral("ПФ-отчисления"), "-d", "UCH", "--text",
                                     letters.file(QStringLiteral("text.txt")), "--duplex"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        const QList<PdfWord> batch = pdfWords(letters.file(QStringLiteral("out.pdf")));
        int first = 1;
        for (const int caseNumber : {123, 321, 4711}) {
            const QList<PdfWord> single = pdfWords(windowsLetter(
                letters, caseNumber, ticked, letters.file(QStringLiteral("window-%1.pdf").arg(caseNumber))));
            const int pages = pagesOf(single);
            QVERIFY(pages >= 1);
            QCOMPARE(wordsOf(batch, first, pages), wordsOf(single, 1, pages));
            first += pages + pages % 2;
        }
        QCOMPARE(pdfPageCount(letters.file(QStringLiteral("out.pdf"))), first - 2); // no blank after the last
        QVERIFY2(pagesOf(pdfWords(letters.file(QStringLiteral("window-321.pdf")))) == 2,
                 "the long address should take the letter onto a second page");
    }

    void theRegisterSaysWhatBecameOfEachLine_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("rows"); // the rows after the header; empty: no register
        QTest::addColumn<QString>("said");     // on standard error
        QTest::newRow("every number found")
            << QByteArray("123\n4711\n") << QStringList() << 0
            << QStringList{"1,123,Иванов Иван Иванович,1,письмо", "2,4711,ПЕТРОВА МАРИЯ СЕРГЕЕВНА,1,письмо"}
            << "2 letters (2 pages)";
        QTest::newRow("shared, absent, twice")
            << QByteArray("500\n99998\n123\n00123\n") << QStringList() << 1
            << QStringList{"1,500,Белов Игорь Андреевич,1,письмо; этот номер у 2 карточек: Белов Игорь Андреевич; "
                           "Белова Ольга Викторовна; письмо первой",
                           "2,99998,,,нет карточки с этим номером", "3,123,Иванов Иван Иванович,1,письмо",
                           "4,123,,,повтор строки 3: письмо одно"}
            << "list.txt:2: warning: 99998: no card has this case number";
        // The card whose name is the query's fixed pattern comes with every
        // search by case number: it gets no letter meant for another.
        QTest::newRow("the card called SOS")
            << QByteArray("99998\n123\n") << QStringList() << 1
            << QStringList{"1,99998,,,нет карточки с этим номером", "2,123,Иванов Иван Иванович,1,письмо"} << "";
        QTest::newRow("a card without a name")
            << QByteArray("14\n123\n") << QStringList() << 1
            << QStringList{"1,14,,,письмо не сделано: Could not convert variant of type (Null) into type (String)",
                           "2,123,Иванов Иван Иванович,1,письмо"}
            << "14: the card of  makes no letter";
        QTest::newRow("bad lines stop the run")
            << QByteArray("123\n48/123\n12a\n123456\n") << QStringList() << 2 << QStringList()
            << "list.txt:2: error: \"48/123\" is not a case number";
        QTest::newRow("--skip-bad skips them")
            << QByteArray("123\n48/123\n=1+1\n123456\n") << QStringList{"--skip-bad"} << 1
            << QStringList{"1,123,Иванов Иван Иванович,1,письмо", "2,48/123,,,не номер дела", "3,'=1+1,,,не номер дела",
                           "4,123456,,,не номер дела: больше пяти цифр"}
            << "list.txt:4: warning: \"123456\" has more than five digits (one to five digits); skipped";
        QTest::newRow("an empty list") << QByteArray("# nobody\n\n") << QStringList() << 2 << QStringList()
                                       << "the list holds no case number";
        QTest::newRow("nobody found") << QByteArray("99998\n31337\n") << QStringList() << 2
                                      << QStringList{"1,99998,,,нет карточки с этим номером",
                                                     "2,31337,,,нет карточки с этим номером"}
                                      << "no letter is made";
        // Excel's CSV in Windows-1251: semicolons, a Cyrillic header, CR LF.
        QTest::newRow("a spreadsheet's table")
            << QByteArray("\xD4\xC8\xCE;\xC4\xE5\xEB\xEE\r\n\xC8\xE2\xE0\xED\xEE\xE2;123\r\n;\r\n")
            << QStringList{"--column", "Дело"} << 0 << QStringList{"2,123,Иванов Иван Иванович,1,письмо"} << "";
    }
    void theRegisterSaysWhatBecameOfEachLine()
    {
        QFETCH(QByteArray, list);
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QStringList, rows);
        QFETCH(QString, said);
        Letters letters;
        const Run run
            = letters.run(list, options << QStringLiteral("--pdf") << letters.file(QStringLiteral("out.pdf")));
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.errors));
        QVERIFY2(run.errors.contains(said), qPrintable(run.errors));
        if (rows.isEmpty()) {
            QCOMPARE(letters.leftInOutput(), QStringList{"list.txt"});
            return;
        }
        QCOMPARE(letters.registerRows(), QStringList{"строка,номер дела,Ф.И.О.,страниц,итог"} + rows);
        const bool made = rows.join(u'\n').contains(QStringLiteral(",письмо"));
        QCOMPARE(QFile::exists(letters.file(QStringLiteral("out.pdf"))), made);
    }

    void aCommandLineThatMakesNoSenseMakesNothing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("said");
        QTest::newRow("no output") << QStringList{"list.txt"} << "give one output";
        QTest::newRow("two outputs") << QStringList{"--pdf", "a.pdf", "--print", "list.txt"} << "give one output";
        QTest::newRow("no list") << QStringList{"--pdf", "a.pdf"} << "give one list";
        QTest::newRow("an unknown document") << QStringList{"--pdf", "a.pdf", "-d", "passport", "list.txt"}
                                             << "no document is called \"passport\"; the documents are rod (";
        QTest::newRow("an unknown encoding")
            << QStringList{"--pdf", "a.pdf", "--encoding", "koi8-r", "list.txt"} << "--encoding: utf-8 or windows-1251";
        QTest::newRow("a password in the database")
            << QStringList{"--pdf", "a.pdf", "--database", "postgresql://reader:secret@db/pension", "list.txt"}
            << "a password does not go on the command line";
        QTest::newRow("list and text both from standard input")
            << QStringList{"--pdf", "a.pdf", "--text", "-", "-"} << "cannot both be standard input";
    }
    void aCommandLineThatMakesNoSenseMakesNothing()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, said);
        QTemporaryDir dir;
        QProcess tool;
        tool.setWorkingDirectory(dir.path());
        tool.start(QStringLiteral(NADBAVKA_LETTERS_TOOL), arguments);
        QVERIFY(tool.waitForFinished(60000));
        const QString errors = QString::fromUtf8(tool.readAllStandardError());
        QCOMPARE(tool.exitCode(), 3);
        QVERIFY2(errors.contains(said), qPrintable(errors));
        QVERIFY(errors.contains(QStringLiteral("usage: nadbavka-letters [options] LIST")));
        QVERIFY(!errors.contains(QStringLiteral("secret")));
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    // One file a letter, named as "Сохранить в PDF" proposes; a name taken
    // twice gets a number; a file in the way that is no PDF stays.
    void aFolderGetsAFileForEachLetter()
    {
        Letters letters;
        QFile project(letters.project());
        QVERIFY(project.open(QIODevice::ReadWrite));
        QByteArray text = project.readAll().replace("pdf-name=\"48-{delo} {nampns:1}\"", "pdf-name=\"{nampns:1}\"");
        project.resize(0);
        project.write(text);
        project.close();
        const QString folder = letters.file(QStringLiteral("письма"));
        Run run = letters.run("7\n9\n10\n500\n", {QStringLiteral("--pdf-folder"), folder});
        QVERIFY2(run.exitCode == 1, qPrintable(run.errors));
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
                 (QStringList{"Белов.pdf", "Ромашкин.pdf", "Ромашкина (2).pdf", "Ромашкина.pdf", "реестр.csv"}));
        QVERIFY(pdfWords(folder + QStringLiteral("/Ромашкина (2).pdf")).first().text.startsWith(u'К'));
        QCOMPARE(letters.registerRows(QStringLiteral("письма/реестр.csv")).size(), 5);

        QDir(folder).removeRecursively();
        QDir().mkdir(folder);
        QFile inTheWay(folder + QStringLiteral("/Ромашкина.pdf"));
        QVERIFY(inTheWay.open(QIODevice::WriteOnly));
        inTheWay.write("not a PDF");
        inTheWay.close();
        run = letters.run("7\n9\n10\n", {QStringLiteral("--pdf-folder"), folder});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.errors.contains(QStringLiteral("is there and is not a PDF; it is left as it is; 1 letter is in")),
                 qPrintable(run.errors));
        QFile kept(inTheWay.fileName());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("not a PDF"));
        QCOMPARE(letters.registerRows(QStringLiteral("письма/реестр.csv")),
                 (QStringList{"строка,номер дела,Ф.И.О.,страниц,итог", "1,7,Ромашкин Алексей Петрович,1,письмо",
                              "2,9,Ромашкина Анна Петровна,,письмо не сделано",
                              "3,10,,,письмо не сделано: работа кончилась раньше этой строки"}));
    }

    // A disk that fills up half-way: the PDF is not there at all, nor any
    // part of it, and the register says that no letter was made.
    void aFullDiskLeavesNoHalfFile()
    {
        Letters letters;
        const QString list = letters.writeList("123\n4711\n99999\n7\n8\n9\n10\n11\n12\n13\n");
        Run run;
        {
            const FileSizeLimit limit(25 * 1024); // the ten letters take some 40 KiB
            run = runLetters(QStringList{"--pdf", letters.file(QStringLiteral("out.pdf")), "--register",
                                         letters.file(QStringLiteral("out.csv"))}
                             << letters.source() << list);
        }
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.errors.contains(QStringLiteral("файл больше, чем позволено записать")), qPrintable(run.errors));
        QVERIFY2(run.errors.contains(QStringLiteral("; no letter is made")), qPrintable(run.errors));
        QCOMPARE(letters.leftInOutput(), (QStringList{"list.txt", "out.csv"}));
        const QStringList rows = letters.registerRows();
        QCOMPARE(rows.size(), 11);
        QVERIFY(rows.filter(QRegularExpression(QStringLiteral(",\\d+,письмо$"))).isEmpty());
    }

    // Ctrl+C half-way: the PDF is not there, nor any part of it, and the
    // register says no letter was made.
    void ctrlCStopsAndLeavesNoHalfFile()
    {
        Letters letters(std::vector<Card>{});
        const QString demo = qEnvironmentVariable("NADBAVKA_DEMO_DATA") + QStringLiteral("/carta.db");
        QStringList numbers;
        {
            QSqlDatabase cards = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("demo"));
            cards.setDatabaseName(demo);
            cards.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            QVERIFY(cards.open());
            QSqlQuery query(QStringLiteral("SELECT DISTINCT delo FROM cartN WHERE delo < 100000 LIMIT 3000"), cards);
            while (query.next())
                numbers << query.value(0).toString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("demo"));
        QCOMPARE(numbers.size(), 3000);
        const QString list = letters.writeList(numbers.join(u'\n').toUtf8());
        QProcess tool;
        tool.start(QStringLiteral(NADBAVKA_LETTERS_TOOL),
                   QStringList{"--pdf", letters.file(QStringLiteral("out.pdf")), "--database", demo, "--project",
                               letters.project(), list});
        QVERIFY(tool.waitForStarted());
        QTest::qWait(1500); // looking up or making letters: 3000 of them take longer
        QCOMPARE(tool.state(), QProcess::Running);
        QVERIFY(tool.processId() > 0);
        ::kill(pid_t(tool.processId()), SIGINT);
        QVERIFY(tool.waitForFinished(60000));
        const QString errors = QString::fromUtf8(tool.readAllStandardError());
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tool.exitCode(), 2);
        if (errors.contains(QStringLiteral("stopped before any letter was made"))) {
            QCOMPARE(letters.leftInOutput(), QStringList{"list.txt"});
            return;
        }
        QVERIFY2(errors.contains(QStringLiteral("stopped; no letter is made")), qPrintable(errors));
        QCOMPARE(letters.leftInOutput(), (QStringList{"list.txt", "out.csv"}));
        QVERIFY(letters.registerRows().filter(QRegularExpression(QStringLiteral(",\\d+,письмо$"))).isEmpty());
    }

    // The database out of reach, or held locked by another program past the
    // wait: said, and nothing made.
    void aDatabaseOutOfReachMakesNothing()
    {
        Letters letters;
        letters.data.goAway();
        Run run = letters.run("123\n", {QStringLiteral("--pdf"), letters.file(QStringLiteral("out.pdf"))});
        letters.data.comeBack();
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.errors.contains(QStringLiteral("nadbavka-letters: error: ADOCon: ")), qPrintable(run.errors));
        QCOMPARE(letters.leftInOutput(), QStringList{"list.txt"});
        if (letters.data.engine() != Engine::Sqlite)
            return;
        {
            QSqlDatabase locker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
            locker.setDatabaseName(letters.data.database());
            QVERIFY(locker.open());
            QSqlQuery lock(locker);
            QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            run = letters.run("123\n", {QStringLiteral("--pdf"), letters.file(QStringLiteral("out.pdf"))});
            QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("locker"));
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.errors.contains(QStringLiteral("занята другой программой и не освободилась за 5 с")),
                 qPrintable(run.errors));
        QCOMPARE(letters.leftInOutput(), QStringList{"list.txt"});
    }

    // One job on the printer named, every letter in it; a queue that
    // refuses it prints none, and the register says so.
    void printsOneJob()
    {
        const QString queue = qEnvironmentVariable("NADBAVKA_CUPS_PRINTER");
        if (queue.isEmpty())
            QSKIP("no private CUPS server: run tools/ci/service-cups (tools/run-tests does)");
        Letters letters;
        Run run = letters.run("123\n4711\n500\n", {QStringLiteral("--printer"), queue, QStringLiteral("--duplex")});
        QVERIFY2(run.exitCode == 1, qPrintable(run.errors));
        const QRegularExpressionMatch job
            = QRegularExpression(QStringLiteral("to printer %1, job (\\d+)").arg(queue)).match(run.errors);
        QVERIFY2(job.hasMatch(), qPrintable(run.errors));
        const QString spooled
            = QDir(qEnvironmentVariable("NADBAVKA_CUPS_SPOOL"))
                  .filePath(QStringLiteral("d%1-001").arg(job.captured(1).toInt(), 5, 10, QChar(u'0')));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(spooled), 30000);
        QCOMPARE(pdfPageCount(spooled), 5);

        run = letters.run("123\n4711\n",
                          {QStringLiteral("--printer"), qEnvironmentVariable("NADBAVKA_CUPS_REFUSING_PRINTER"),
                           QStringLiteral("--register"), letters.file(QStringLiteral("out.csv"))});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.errors.contains(QStringLiteral("не принял документ")), qPrintable(run.errors));
        QCOMPARE(letters.registerRows().mid(1),
                 (QStringList{"1,123,Иванов Иван Иванович,,письмо не сделано",
                              "2,4711,ПЕТРОВА МАРИЯ СЕРГЕЕВНА,,письмо не сделано"}));
    }
};

APPLICATION_TEST_MAIN(TestLettersTool)
#include "tst_letters_tool.moc"

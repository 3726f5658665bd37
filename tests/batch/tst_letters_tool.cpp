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
#include "support/stalled_database.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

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

// nadbavka-letters reading its list from a pipe, as another program feeds
// it while it finds the numbers: each letter is made as its line comes,
// and the tool says so, so that a test can break something between two
// lines and know which letters came before.
class FedRun {
public:
    explicit FedRun(QStringList arguments)
    {
        tool_.start(QStringLiteral(NADBAVKA_LETTERS_TOOL),
                    arguments << "--skip-bad"
                              << "--progress"
                              << "-");
        if (!tool_.waitForStarted())
            qFatal("nadbavka-letters did not start");
    }
    ~FedRun()
    {
        if (tool_.state() != QProcess::NotRunning) {
            tool_.kill();
            tool_.waitForFinished();
        }
    }

    void feed(const QByteArray& lines)
    {
        tool_.write(lines);
        tool_.waitForBytesWritten();
    }
    // Waits until the tool has done `lines` lines and made `letters` letters.
    bool hasMade(int lines, int letters)
    {
        const QString done = QStringLiteral("nadbavka-letters: %1 lines, %2 letters").arg(lines).arg(letters);
        QElapsedTimer waited;
        waited.start();
        while (!errors_.contains(done) && waited.elapsed() < 60000 && tool_.state() == QProcess::Running) {
            tool_.waitForReadyRead(1000);
            errors_ += QString::fromUtf8(tool_.readAllStandardError());
        }
        return errors_.contains(done);
    }
    Run finish(const QByteArray& lastLines)
    {
        feed(lastLines);
        tool_.closeWriteChannel();
        if (!tool_.waitForFinished(180000) || tool_.exitStatus() != QProcess::NormalExit)
            qFatal("nadbavka-letters did not finish");
        return {tool_.exitCode(), errors_ + QString::fromUtf8(tool_.readAllStandardError())};
    }
    const QString& errors() const { return errors_; }

private:
    QProcess tool_;
    QString errors_;
};

// The PDF files of a folder, each read whole by pdfinfo, and anything else
// that is there but the register.
QStringList lettersIn(const QString& folder, QStringList& notWhole)
{
    QStringList letters;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (name == QStringLiteral("реестр.csv"))
            continue;
        if (name.endsWith(QLatin1String(".pdf")) && pdfPageCount(QDir(folder).filePath(name)) > 0)
            letters << name;
        else
            notWhole << name;
    }
    return letters;
}

// The register's rows that say a letter was made.
QStringList madeRows(const QStringList& rows)
{
    return rows.filter(QRegularExpression(QStringLiteral(",\\d+,письмо(;|$)")));
}

// A file that is no database moved into the card file's place, as a copy
// that went wrong would be.
void replaceWithNoDatabase(const QString& database)
{
    QFile broken(database + QStringLiteral(".new"));
    if (!broken.open(QIODevice::WriteOnly) || broken.write(QByteArray(8192, 'x')) != 8192)
        qFatal("cannot write %s", qPrintable(broken.fileName()));
    broken.close();
    if (std::rename(QFile::encodeName(broken.fileName()).constData(), QFile::encodeName(database).constData()) != 0)
        qFatal("cannot move %s into place", qPrintable(broken.fileName()));
}

// How the database fails half-way through a run.
enum class Fault { Gone, Locked, BrokenCopy };

// Runs the command in a mount namespace of its own over a tmpfs of
// `kilobytes` at `folder`, then copies what is left there into `kept`: the
// tmpfs goes with the namespace.
QStringList onATinyDisk(const QString& folder, int kilobytes, const QString& kept, const QStringList& command)
{
    QStringList unshare{QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private")};
    if (::getuid() != 0)
        unshare.prepend(QStringLiteral("--map-root-user"));
    return unshare
        + QStringList{QStringLiteral("sh"),
                      QStringLiteral("-euc"),
                      QStringLiteral("mount -t tmpfs -o size=%1k tmpfs \"$1\"; disk=$1; kept=$2; shift 2; rc=0; "
                                     "\"$@\" || rc=$?; cp -a \"$disk/.\" \"$kept/\"; exit $rc")
                          .arg(kilobytes),
                      QStringLiteral("sh"),
                      folder,
                      kept}
    + command;
}

// Why this machine gives the test no tmpfs of its own, or nothing when it does.
QString noTinyDiskHere(const QString& folder, const QString& kept)
{
    QProcess probe;
    probe.start(QStringLiteral("unshare"), onATinyDisk(folder, 64, kept, {QStringLiteral("true")}));
    if (!probe.waitForFinished(60000))
        return QStringLiteral("unshare did not finish: ") + probe.errorString();
    if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return QStringLiteral("no tmpfs can be mounted here: ")
            + QString::fromLocal8Bit(probe.readAllStandardError()).trimmed();
    return {};
}

// Cards enough to fill a small disk with their letters.
std::vector<Card> manyCards(int count)
{
    std::vector<Card> cards;
    for (int i = 0; i < count; ++i)
        cards.push_back({.delo = 1000 + i,
                         .nampns = QStringLiteral("Сидоренко%1 Пётр Ильич").arg(i).toStdString(),
                         .adres = "ул. Лесная, д. 5\nс. Ключи",
                         .pstind = "990003"});
    return cards;
}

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

    // Ctrl+C while standard input is awaited, before its end has come.
    void ctrlCStopsTheWaitForTheList()
    {
        Letters letters;
        for (const bool asItComes : {false, true}) {
            QProcess tool;
            tool.start(QStringLiteral(NADBAVKA_LETTERS_TOOL),
                       QStringList{"--pdf", letters.file(QStringLiteral("out.pdf"))}
                           << letters.source() << (asItComes ? "--skip-bad" : "--csv") << "-");
            QVERIFY(tool.waitForStarted());
            tool.write(asItComes ? "123\n" : "delo\n123\n");
            QTest::qWait(1500); // reading it, and awaiting more
            QCOMPARE(tool.state(), QProcess::Running);
            ::kill(pid_t(tool.processId()), SIGINT);
            QVERIFY(tool.waitForFinished(60000));
            const QString errors = QString::fromUtf8(tool.readAllStandardError());
            QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
            QCOMPARE(tool.exitCode(), 2);
            QVERIFY2(errors.contains(QStringLiteral("stopped; no letter is made")), qPrintable(errors));
            QVERIFY2(letters.leftInOutput().filter(QStringLiteral("out.pdf")).isEmpty(),
                     qPrintable(letters.leftInOutput().join(u' ')));
        }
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

    // The database fails between two lines of a list fed through a pipe:
    // said with the line it failed at; one PDF is not there, a folder
    // keeps the whole letters made before; the register says which.
    void aDatabaseThatFailsHalfWay_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("said");
        QTest::newRow("gone, one PDF") << Fault::Gone << false << "";
        QTest::newRow("gone, a folder") << Fault::Gone << true << "";
        QTest::newRow("locked, a folder") << Fault::Locked << true << "";
        QTest::newRow("replaced by a broken copy, one PDF") << Fault::BrokenCopy << false << "";
    }
    void aDatabaseThatFailsHalfWay()
    {
        QFETCH(Fault, fault);
        QFETCH(bool, folder);
        QFETCH(QString, said);
        Letters letters;
        if (fault == Fault::BrokenCopy && letters.data.engine() != Engine::Sqlite)
            QSKIP("a server's database has no file to replace");
        const QString out = letters.file(folder ? QStringLiteral("письма") : QStringLiteral("out.pdf"));
        const QString registerFile = letters.file(QStringLiteral("out.csv"));
        FedRun run(QStringList{folder ? "--pdf-folder" : "--pdf", out, "--register", registerFile} << letters.source());
        run.feed("123\n4711\n");
        QVERIFY2(run.hasMade(2, 2), qPrintable(run.errors()));
        std::optional<StalledDatabase> stalled;
        if (fault == Fault::Gone)
            letters.data.goAway();
        else if (fault == Fault::Locked)
            stalled.emplace(letters.data);
        else
            replaceWithNoDatabase(letters.data.database());
        const Run done = run.finish("7\n9\n");
        stalled.reset();
        QCOMPARE(done.exitCode, 2);
        QVERIFY2(done.errors.contains(QStringLiteral("standard input:3: the pensioner database could not be read: ")),
                 qPrintable(done.errors));
        QVERIFY2(done.errors.contains(said), qPrintable(done.errors));
        const QStringList rows = letters.registerRows();
        QCOMPARE(rows.mid(3),
                 QStringList{QStringLiteral("3,7,,,письмо не сделано: работа кончилась раньше этой строки")});
        if (!folder) {
            QVERIFY(!QFile::exists(out));
            QVERIFY2(done.errors.contains(QStringLiteral("; no letter is made")), qPrintable(done.errors));
            QCOMPARE(madeRows(rows), QStringList());
            return;
        }
        QStringList notWhole;
        QCOMPARE(lettersIn(out, notWhole), (QStringList{"48-123 Иванов.pdf", "48-4711 ПЕТРОВА.pdf"}));
        QCOMPARE(notWhole, QStringList());
        QCOMPARE(madeRows(rows),
                 (QStringList{"1,123,Иванов Иван Иванович,1,письмо", "2,4711,ПЕТРОВА МАРИЯ СЕРГЕЕВНА,1,письмо"}));
        QVERIFY2(done.errors.contains(QStringLiteral("; 2 letters are in ")), qPrintable(done.errors));
    }

    // A new copy of the card file moved into place half-way, as an import
    // does: the run reads on in the new copy, and says from which line.
    void aDatabaseReplacedHalfWayIsReadOnAndSaidOf()
    {
        Letters letters;
        if (letters.data.engine() != Engine::Sqlite)
            QSKIP("a server's database has no file to replace");
        FedRun run(QStringList{"--pdf", letters.file(QStringLiteral("out.pdf"))} << letters.source());
        run.feed("123\n7\n");
        QVERIFY2(run.hasMade(2, 2), qPrintable(run.errors()));
        std::vector<Card> renewed = lettersCards();
        for (Card& card : renewed) {
            if (card.delo == 4711)
                card.nampns = "ПЕТРОВА-ВОДКИНА МАРИЯ СЕРГЕЕВНА";
        }
        letters.data.replaceWith(renewed);
        const Run done = run.finish("4711\n");
        QVERIFY2(done.exitCode == 1, qPrintable(done.errors));
        QVERIFY2(done.errors.contains(QStringLiteral("standard input:3: warning: the pensioner database was replaced "
                                                     "during the run")),
                 qPrintable(done.errors));
        QCOMPARE(madeRows(letters.registerRows()).size(), 3);
        QCOMPARE(letters.registerRows().last(), QStringLiteral("3,4711,ПЕТРОВА-ВОДКИНА МАРИЯ СЕРГЕЕВНА,1,письмо"));
    }

    // Standard input is kept whole first when bad lines are to stop the
    // run: a bad line at its end stops it before any letter.
    void standardInputIsCheckedWholeWithoutSkipBad()
    {
        Letters letters;
        const Run run
            = runLetters(QStringList{"--pdf", letters.file(QStringLiteral("out.pdf"))} << letters.source() << "-",
                         "123\n4711\n48/123\n");
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.errors.contains(QStringLiteral("standard input:3: error: \"48/123\" is not a case number")),
                 qPrintable(run.errors));
        QCOMPARE(letters.leftInOutput(), QStringList());
    }

    // A queue that stops taking jobs while the letters are made: the job
    // goes to it only whole, at the end, so nothing is printed.
    void aPrinterThatRefusesHalfWayPrintsNothing()
    {
        if (qEnvironmentVariable("NADBAVKA_CUPS_PRINTER").isEmpty())
            QSKIP("no private CUPS server: run tools/ci/service-cups (tools/run-tests does)");
        const QString queue = QStringLiteral("nadbavka-letters-halfway");
        const auto lpadmin = [](const QStringList& arguments) {
            QProcess admin;
            admin.start(QStringLiteral("lpadmin"), arguments);
            return admin.waitForFinished(30000) && admin.exitCode() == 0;
        };
        QVERIFY(
            lpadmin({"-p", queue, "-E", "-v", "cups-pdf:/" + queue, "-P", "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"}));
        const auto removeQueue = qScopeGuard([&] { lpadmin({"-x", queue}); });
        Letters letters;
        FedRun run(QStringList{"--printer", queue, "--register", letters.file(QStringLiteral("out.csv"))}
                   << letters.source());
        run.feed("123\n4711\n");
        QVERIFY2(run.hasMade(2, 2), qPrintable(run.errors()));
        QCOMPARE(QProcess::execute(QStringLiteral("cupsreject"), {"-r", "out of paper", queue}), 0);
        const Run done = run.finish("500\n");
        QCOMPARE(done.exitCode, 2);
        QVERIFY2(done.errors.contains(QStringLiteral("не принял документ")), qPrintable(done.errors));
        QVERIFY2(done.errors.contains(QStringLiteral("; no letter is made")), qPrintable(done.errors));
        QCOMPARE(letters.registerRows().size(), 4);
        QCOMPARE(madeRows(letters.registerRows()), QStringList());
        QProcess jobs;
        jobs.start(QStringLiteral("lpstat"), {"-W", "all", "-o", queue});
        QVERIFY(jobs.waitForFinished(30000));
        QCOMPARE(jobs.readAllStandardOutput(), QByteArray());
    }

    // A disk that fills up (a tmpfs of 64 KiB): each letter of a folder
    // is whole or not there, one PDF is not there at all, and the register
    // says which letters were made.
    void aDiskThatFillsUpLeavesWholeLettersOnly_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("a folder, its register elsewhere") << true;
        QTest::newRow("one PDF, its register beside it") << false;
    }
    void aDiskThatFillsUpLeavesWholeLettersOnly()
    {
        QFETCH(bool, folder);
        Letters letters(manyCards(60));
        if (letters.data.engine() != Engine::Sqlite)
            QSKIP("the disk is the same whatever the engine");
        const QString disk = letters.file(QStringLiteral("disk"));
        const QString kept = letters.file(QStringLiteral("kept"));
        QVERIFY(QDir().mkpath(disk) && QDir().mkpath(kept));
        if (const QString why = noTinyDiskHere(disk, kept); !why.isEmpty())
            QSKIP(qPrintable(why));
        QStringList numbers;
        for (int i = 0; i < 60; ++i)
            numbers << QString::number(1000 + i);
        const QString list = letters.writeList(numbers.join(u'\n').toUtf8());
        QStringList output = folder ? QStringList{"--pdf-folder", disk, "--register", letters.file("out.csv")}
                                    : QStringList{"--pdf", disk + QStringLiteral("/out.pdf")};
        QProcess tool;
        tool.start(
            QStringLiteral("unshare"),
            onATinyDisk(disk, 64, kept,
                        QStringList{QStringLiteral(NADBAVKA_LETTERS_TOOL)} << output << letters.source() << list));
        QVERIFY(tool.waitForFinished(180000));
        const QString errors = QString::fromUtf8(tool.readAllStandardError());
        QCOMPARE(tool.exitCode(), 2);
        QVERIFY2(errors.contains(QStringLiteral("на диске нет свободного места")), qPrintable(errors));
        QStringList notWhole;
        const QStringList made = lettersIn(kept, notWhole);
        if (!folder) {
            QCOMPARE(made, QStringList());
            QCOMPARE(notWhole, QStringList{"out.csv"});
            QFile::rename(kept + QStringLiteral("/out.csv"), letters.file(QStringLiteral("out.csv")));
            QCOMPARE(letters.registerRows().size(), 61);
            QCOMPARE(madeRows(letters.registerRows()), QStringList());
            return;
        }
        QCOMPARE(notWhole, QStringList());
        QVERIFY2(!made.isEmpty() && made.size() < 60, qPrintable(made.join(u' ')));
        QStringList registered;
        for (const QString& row : madeRows(letters.registerRows()))
            registered << QStringLiteral("48-%1 %2.pdf")
                              .arg(row.section(u',', 1, 1), row.section(u',', 2, 2).section(u' ', 0, 0));
        registered.sort();
        QCOMPARE(registered, made);
        QCOMPARE(letters.registerRows().size(), 61);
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

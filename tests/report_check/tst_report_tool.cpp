// nadbavka-report through its real binary: the check of good and broken
// projects with the line and column of each finding, the warnings about
// what the letter window does not provide, the sample letter read back
// with pdftotext, the exit statuses, and that nothing but the PDF named is
// written.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString shippedProject()
{
    return QStringLiteral(NADBAVKA_TEST_SOURCE_DIR "/letter/rav/Lomb.rav");
}

QByteArray shippedBytes()
{
    QFile file(shippedProject());
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no shipped letter project");
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString pdfText(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A run of the tool in a folder of its own, with a home and a runtime folder
// of its own as a login session has them.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

class Workplace {
public:
    Workplace()
    {
        for (const char* name : {"home", "run", "work"})
            QDir(root_.path()).mkdir(QString::fromLatin1(name));
        QFile::setPermissions(path("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString path(const QString& relative) const { return root_.filePath(relative); }
    QString work(const QString& name) const { return path(QStringLiteral("work/") + name); }

    Run run(const QStringList& arguments, const QByteArray& input = {}) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("run")));
        environment.insert(QStringLiteral("TMPDIR"), path(QStringLiteral("home")));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM")); // the tool needs no display of any kind
        environment.remove(QStringLiteral("DISPLAY"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(path(QStringLiteral("work")));
        process.start(QStringLiteral(NADBAVKA_REPORT_TOOL), arguments);
        process.write(input);
        process.closeWriteChannel();
        Run result;
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
            return result;
        result.status = process.exitCode();
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    // Every file under the workplace, but the runtime folder's.
    QStringList files() const
    {
        QStringList found;
        for (const char* folder : {"home", "work"}) {
            const QDir dir(path(QString::fromLatin1(folder)));
            for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                found << QString::fromLatin1(folder) + u'/' + name;
        }
        return found;
    }

private:
    QTemporaryDir root_;
};

// The shipped letter with one text replaced, which must be there.
QByteArray shippedWith(const QByteArray& from, const QByteArray& to)
{
    QByteArray bytes = shippedBytes();
    if (!bytes.contains(from))
        qFatal("the shipped letter has no %s", from.constData());
    return bytes.replace(from, to);
}

// "LINE:COLUMN" of the first `needle` in `bytes` (UTF-8, lines ending in LF),
// both counted from 1, the column in characters.
QString positionOf(const QByteArray& bytes, const QByteArray& needle)
{
    const qsizetype at = bytes.indexOf(needle);
    if (at < 0)
        qFatal("no %s", needle.constData());
    const qsizetype lineStart = bytes.lastIndexOf('\n', at) + 1;
    return QStringLiteral("%1:%2")
        .arg(bytes.left(at).count('\n') + 1)
        .arg(QString::fromUtf8(bytes.mid(lineStart, at - lineStart)).size() + 1);
}

} // namespace

class TestReportTool : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theShippedLetterIsSound();
    void errorsAreWhereTheyStand_data();
    void errorsAreWhereTheyStand();
    void warnsOfWhatTheWindowDoesNotProvide();
    void warnsOfItemsPastTheRightMargin_data();
    void warnsOfItemsPastTheRightMargin();
    void notesAFontThatIsNotInstalled();
    void rendersAWordLongerThanAnyLine();
    void rendersASampleLetter();
    void writesOverNothingButAPdf();
    void commandLineMistakes_data();
    void commandLineMistakes();
};

void TestReportTool::theShippedLetterIsSound()
{
    const Workplace place;
    const Run run = place.run({shippedProject()});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, shippedProject() + QStringLiteral(": 0 errors, 0 warnings\n"));
    QCOMPARE(place.files(), QStringList());
}

void TestReportTool::errorsAreWhereTheyStand_data()
{
    QTest::addColumn<QByteArray>("project");
    QTest::addColumn<QString>("finding");

    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<project version=\"1\">\n"
                            "<report name=\"Letter\">\n<title height=\"40\">\n";
    const QByteArray tail = "</title>\n</report>\n</project>\n";
    QByteArray longTag = head;
    for (int line = 5; line <= 10; ++line)
        longTag += "<text y=\"" + QByteArray::number(line) + "\">x</text>\n";
    longTag += "<param name=\"nampns\" x=\"100\" width=\"75\"\n       wrap=\"true\" font-size=\"huge\"/>\n" + tail;
    QTest::newRow("line 12 of a tag on lines 11 and 12")
        << longTag << "p.rav:12:20: error: <param>: the attribute \"font-size\" has the value \"huge\"";
    const QByteArray brokenValue = shippedWith("grow=\"true\" blanks=", "\n grow=\"maybe\" blanks=");
    QTest::newRow("the shipped letter, a value broken") << brokenValue
                                                        << "p.rav:" + positionOf(brokenValue, "grow=\"maybe\"")
            + ": error: <text>: the attribute \"grow\" has the value \"maybe\"; expected true, false";
    QTest::newRow("an unknown element") << head + "  <txt>x</txt>\n" + tail
                                        << "p.rav:5:3: error: unknown element <txt> in <title>";
    QTest::newRow("not well-formed") << head + "<text>x</txet>\n" + tail << "p.rav:5:";
    QTest::newRow("a missing image") << head + "<image width=\"9\" height=\"9\"\n  file=\"logo.png\"/>\n" + tail
                                     << "p.rav:6:3: error: the image file \"";
    const QByteArray otherConnection = shippedWith("connection=\"Con\"", "connection=\"con\"");
    QTest::newRow("a connection the window does not have")
        << otherConnection
        << "p.rav:" + positionOf(otherConnection, "connection=\"con\"")
            + ": error: the letter window provides no connection \"con\" (only \"Con\"): no letter would print; did "
              "you mean \"Con\"?";
    QTest::newRow("no file") << QByteArray() << "p.rav: error: the file does not exist";
    // Refused before the slow step: the XML reader's time grows with the
    // square of an element's attributes, the check's with the placeholders.
    QByteArray crowded = head + "<text y=\"5\"";
    for (int i = 0; i < 50000; ++i)
        crowded += " a" + QByteArray::number(i) + "=\"0\"";
    QTest::newRow("50,000 attributes on one element")
        << crowded + ">x</text>\n" + tail << "p.rav:5:1: error: an element with more than 64 attributes";
    const QByteArray placeholders
        = shippedWith("pdf-name=\"48-{delo} {nampns:1}\"", "pdf-name=\"" + QByteArray("{delo}").repeated(22500) + '"');
    QTest::newRow("22,500 placeholders in the file name") << placeholders
                                                          << "p.rav:" + positionOf(placeholders, "pdf-name=")
            + ": error: <project>: more than 100 placeholders in the file name";
}

// Like a compiler's: FILE:LINE:COLUMN, counted from 1, at the attribute at
// fault; no PDF is made of a project with an error.
void TestReportTool::errorsAreWhereTheyStand()
{
    QFETCH(QByteArray, project);
    QFETCH(QString, finding);
    const Workplace place;
    if (!project.isEmpty())
        writeFile(place.work(QStringLiteral("p.rav")), project);
    const Run run = place.run({QStringLiteral("p.rav"), QStringLiteral("--pdf"), QStringLiteral("p.pdf")});
    QCOMPARE(run.status, 2);
    QVERIFY2(run.out.startsWith(finding), qPrintable(run.out));
    QVERIFY2(run.out.endsWith(QStringLiteral("p.rav: 1 error, 0 warnings\n")), qPrintable(run.out));
    QVERIFY(!QFile::exists(place.work(QStringLiteral("p.pdf"))));
}

// A word of 250,000 letters that must be broken anywhere, in a text that
// grows: laid out a part at a time, it renders as any other text does.
void TestReportTool::rendersAWordLongerThanAnyLine()
{
    const Workplace place;
    const QByteArray nampns = "<param name=\"nampns\" x=\"100\" y=\"0\" width=\"75\" height=\"6\" wrap=\"true\" "
                              "grow=\"true\" font-size=\"13\"/>";
    writeFile(place.work(QStringLiteral("p.rav")),
              shippedWith(nampns,
                          nampns
                              + "\n<text x=\"10\" y=\"0\" width=\"75\" height=\"6\" wrap=\"true\" "
                                "grow=\"true\">"
                              + QByteArray(250000, 'x') + "</text>"));
    const Run run = place.run({QStringLiteral("p.rav"), QStringLiteral("--pdf"), QStringLiteral("p.pdf")});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.contains(QStringLiteral("p.rav: 0 errors")), qPrintable(run.out));
    QVERIFY(pdfText(place.work(QStringLiteral("p.pdf"))).contains(QStringLiteral("xxxxxxxxxx")));
}

// A misspelt parameter, field or name of the PDF's pattern loads without
// complaint and prints blank: the tool says so, where, and what was meant.
void TestReportTool::warnsOfWhatTheWindowDoesNotProvide()
{
    const Workplace place;
    QByteArray project = shippedWith("<param name=\"nampns\"", "<param name=\"Nampns\"");
    project.replace("<field name=\"stroka\"", "<field name=\"stroke\"");
    project.replace("pdf-name=\"48-{delo} {nampns:1}\"", "pdf-name=\"48-{dela} {nampns:1}\"");
    writeFile(place.work(QStringLiteral("p.rav")), project);
    const Run run = place.run({QStringLiteral("p.rav")});
    QCOMPARE(run.status, 1);
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    const auto at = [&](const QByteArray& attribute) { return "p.rav:" + positionOf(project, attribute) + ": "; };
    QCOMPARE(lines[0],
             at("pdf-name=")
                 + "warning: the letter window provides no parameter \"dela\" (it provides \"nampns\", \"adr\", "
                   "\"delo\"): the PDF's name leaves it out; did you mean \"delo\"?");
    QCOMPARE(lines[1],
             at("name=\"Nampns\"")
                 + "warning: the letter window provides no parameter \"Nampns\" (it provides \"nampns\", \"adr\", "
                   "\"delo\"): it prints empty; did you mean \"nampns\"?");
    QCOMPARE(lines[2],
             at("name=\"stroke\"")
                 + "warning: the connection \"Con\" has no field \"stroke\" (only \"stroka\"): it prints empty; did "
                   "you mean \"stroka\"?");
    QCOMPARE(lines[3], QStringLiteral("p.rav: 0 errors, 3 warnings"));

    // A field in other letters than the connection's is still found.
    writeFile(place.work(QStringLiteral("p.rav")), shippedWith("<field name=\"stroka\"", "<field name=\"STROKA\""));
    QCOMPARE(place.run({QStringLiteral("p.rav")}).status, 0);
}

void TestReportTool::warnsOfItemsPastTheRightMargin_data()
{
    QTest::addColumn<QByteArray>("project");
    QTest::addColumn<QStringList>("warnings");

    const QByteArray a4 = "size=\"A4\" orientation=\"portrait\"";
    QTest::newRow("the shipped letter on Letter paper") << shippedWith(a4, "size=\"Letter\"") << QStringList();
    QTest::newRow("the shipped letter in landscape")
        << shippedWith(a4, "size=\"A4\" orientation=\"landscape\"") << QStringList();

    // A5 leaves 113 mm between the margins and 128 mm to the paper's edge;
    // the name, the address, the body and the rows are 175 mm wide.
    const QByteArray a5 = shippedWith(a4, "size=\"A5\"");
    const QString offA5
        = QStringLiteral(" reaches 175.0 mm from the left margin, past the right margin at 113.0 mm (A5 "
                         "portrait): the paper ends at 128.0 mm, and what lies past it is not printed");
    QTest::newRow("the shipped letter on A5")
        << a5
        << QStringList{"p.rav:" + positionOf(a5, "<param name=\"nampns\"") + ": warning: <param>" + offA5,
                       "p.rav:" + positionOf(a5, "<param name=\"adr\"") + ": warning: <param>" + offA5,
                       "p.rav:" + positionOf(a5, "<text x=\"0\" y=\"60\"") + ": warning: <text>" + offA5,
                       "p.rav:" + positionOf(a5, "<field name=\"stroka\"") + ": warning: <field>" + offA5};

    // On A4 with the letter's margins: 175 mm between them, 190 mm to the edge.
    const QByteArray intoMargin
        = shippedWith("<line x1=\"47\" y1=\"45.5\" x2=\"77\"", "<line x1=\"47\" y1=\"45.5\" x2=\"180\"");
    QTest::newRow("a line into the right margin")
        << intoMargin
        << QStringList{"p.rav:" + positionOf(intoMargin, "<line x1=\"47\"")
                       + ": warning: <line> reaches 180.0 mm from the left margin, past the right margin at 175.0 mm "
                         "(A4 portrait): it prints into the margin"};
}

// A report set for other paper, or a change of paper, orientation or
// margins, leaves items past the margin that print into it or are cut off
// at the paper's edge: the check says which, where they stand.
void TestReportTool::warnsOfItemsPastTheRightMargin()
{
    QFETCH(QByteArray, project);
    QFETCH(QStringList, warnings);
    const Workplace place;
    writeFile(place.work(QStringLiteral("p.rav")), project);
    const Run run = place.run({QStringLiteral("p.rav")});
    QCOMPARE(run.status, warnings.isEmpty() ? 0 : 1);
    QCOMPARE(run.out,
             (warnings
              + QStringList{QStringLiteral("p.rav: 0 errors, %1 warning%2")
                                .arg(warnings.size())
                                .arg(warnings.size() == 1 ? "" : "s")})
                     .join(u'\n')
                 + u'\n');
}

// A family the machine lacks prints in another face, which may be a
// script face without bold: the check says which, and counts it no fault,
// since a workstation may have the family.
void TestReportTool::notesAFontThatIsNotInstalled()
{
    const Workplace place;
    writeFile(place.work(QStringLiteral("p.rav")),
              shippedWith("font=\"Liberation Serif\"", "font=\"Nadbavka Missing Face\""));
    const Run run = place.run({QStringLiteral("p.rav")});
    QCOMPARE(run.status, 0);
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith(QStringLiteral("nadbavka-report: note: the font \"Nadbavka Missing Face\" is not "
                                                "installed here; letters set here, the sample among them, show \"")),
             qPrintable(lines[0]));
    QVERIFY2(lines[0].endsWith(QStringLiteral(") in its place")), qPrintable(lines[0]));
    QCOMPARE(lines[1], QStringLiteral("p.rav: 0 errors, 0 warnings"));
}

// The round trip: the letter as the program would print it, from the
// parameters and rows of the command line, read back from the PDF; the
// only file written is the PDF named.
void TestReportTool::rendersASampleLetter()
{
    const Workplace place;
    writeFile(place.work(QStringLiteral("rows.txt")), "- заверенную копию трудовой книжки;\r\n\nСпециалист   \n");
    const Run run = place.run({QStringLiteral("--pdf"), QStringLiteral("sample.pdf"), shippedProject(),
                               QStringLiteral("--param"), QStringLiteral("nampns=Милославский Константин Всеволодович"),
                               QStringLiteral("-p"), QStringLiteral("adr=ул. Озёрная, д. 12"), QStringLiteral("-p"),
                               QStringLiteral("adr=с. Сосновка, Свирельский р-н"), QStringLiteral("-p"),
                               QStringLiteral("delo=2005"), QStringLiteral("--row"),
                               QStringLiteral("- заверенную копию свидительства о рождении ребенка (детей);"),
                               QStringLiteral("--rows"), QStringLiteral("rows.txt")});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.endsWith(QStringLiteral("sample.pdf: 1 page\n")), qPrintable(run.out));
    const QString text = pdfText(place.work(QStringLiteral("sample.pdf")));
    QStringList inOrder = {QStringLiteral("Милославский Константин"),
                           QStringLiteral("Всеволодович"),
                           QStringLiteral("ул. Озёрная, д. 12"),
                           QStringLiteral("с. Сосновка, Свирельский р-н"),
                           QStringLiteral("№ 48/2005"),
                           QStringLiteral("свидительства о рождении"),
                           QStringLiteral("трудовой книжки"),
                           QStringLiteral("Специалист")};
    qsizetype at = 0;
    for (const QString& expected : inOrder) {
        at = text.indexOf(expected, at);
        QVERIFY2(at >= 0, qPrintable(expected + QStringLiteral(" in\n") + text));
    }
    QCOMPARE(place.files(), (QStringList{QStringLiteral("work/rows.txt"), QStringLiteral("work/sample.pdf")}));

    // The rows may come from standard input too.
    const Run piped = place.run({shippedProject(), QStringLiteral("--pdf"), QStringLiteral("piped.pdf"),
                                 QStringLiteral("--rows"), QStringLiteral("-")},
                                "первая строка\nвторая строка\n");
    QCOMPARE(piped.status, 0);
    QVERIFY(pdfText(place.work(QStringLiteral("piped.pdf"))).contains(QStringLiteral("вторая строка")));
}

// A PDF is replaced; anything else (the project itself, a database) is not.
void TestReportTool::writesOverNothingButAPdf()
{
    const Workplace place;
    writeFile(place.work(QStringLiteral("p.rav")), shippedBytes());
    writeFile(place.work(QStringLiteral("carta.db")), "SQLite format 3");
    for (const QString& target : {QStringLiteral("p.rav"), QStringLiteral("carta.db")}) {
        const QByteArray before = readFile(place.work(target));
        const Run run = place.run({QStringLiteral("p.rav"), QStringLiteral("--pdf"), target});
        QCOMPARE(run.status, 2);
        QVERIFY2(run.out.contains(target + QStringLiteral(": error: the file is there and is not a PDF")),
                 qPrintable(run.out));
        QCOMPARE(readFile(place.work(target)), before);
    }
    writeFile(place.work(QStringLiteral("old.pdf")), "%PDF-1.4 an older sample");
    QCOMPARE(place.run({QStringLiteral("p.rav"), QStringLiteral("--pdf"), QStringLiteral("old.pdf")}).status, 0);
    QVERIFY(pdfText(place.work(QStringLiteral("old.pdf"))).contains(QStringLiteral("КРЭ РОССИИ")));
    const Run noFolder = place.run({QStringLiteral("p.rav"), QStringLiteral("--pdf"), QStringLiteral("no/such.pdf")});
    QCOMPARE(noFolder.status, 2);
    QVERIFY2(noFolder.out.contains(QStringLiteral("no/such.pdf: error: ")), qPrintable(noFolder.out));
}

void TestReportTool::commandLineMistakes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");
    const QString project = shippedProject();
    QTest::newRow("no project") << QStringList() << "give one report project";
    QTest::newRow("two projects") << QStringList{project, project} << "give one report project";
    QTest::newRow("an unknown option") << QStringList{project, "--colour"} << "colour";
    QTest::newRow("a parameter without its value")
        << QStringList{project, "--pdf", "x.pdf", "-p", "delo"} << "--param wants NAME=VALUE";
    QTest::newRow("rows without a PDF") << QStringList{project, "--row", "x"} << "make the sample letter of --pdf";
    QTest::newRow("a rows file that is not there")
        << QStringList{project, "--pdf", "x.pdf", "--rows", "none.txt"} << "--rows: cannot read none.txt";
}

void TestReportTool::commandLineMistakes()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    const Workplace place;
    const Run run = place.run(arguments);
    QCOMPARE(run.status, 3);
    QVERIFY2(run.err.contains(said), qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("usage: nadbavka-report [options] PROJECT.rav")), qPrintable(run.err));
    QCOMPARE(run.out, QString());
    QCOMPARE(place.files(), QStringList());

    const Run help = place.run({QStringLiteral("--help")});
    QCOMPARE(help.status, 0);
    QVERIFY(help.out.startsWith(QStringLiteral("usage: nadbavka-report [options] PROJECT.rav\n")));
    QVERIFY(help.out.contains(QStringLiteral("3 the command line is wrong")));
}

QTEST_GUILESS_MAIN(TestReportTool)
#include "tst_report_tool.moc"

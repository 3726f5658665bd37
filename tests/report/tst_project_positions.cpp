// Where a fault in a project file is reported: the line and column (both
// from 1, columns in characters) of the attribute at fault, or of the
// element's '<' when the element itself is wrong, whatever the line
// endings, the encoding and the characters before it on its line.

#include "report/project_parser.h"
#include "report/project_syntax_error.h"

#include <QStringEncoder>
#include <QTest>

namespace {

QByteArray withTitle(const QByteArray& items)
{
    return "<project version=\"1\">\n<report name=\"R\">\n<title height=\"20\">\n" + items
        + "\n</title>\n</report>\n</project>\n";
}

} // namespace

// Each row is a project with one fault, the place where it must be reported and a part of the
// message. The position is checked apart from the text, so a right message at a wrong place still
// fails.
class TestProjectPositions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void faultIsWhereItStands_data();
    void faultIsWhereItStands();
};

void TestProjectPositions::faultIsWhereItStands_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("problem");

    QTest::newRow("value on the second line of a tag")
        << withTitle("<text x=\"0\" y=\"0\"\n      align=\"middle\">x</text>") << 5 << 7
        << QStringLiteral("\"align\" has the value \"middle\"");
    QTest::newRow("unknown attribute on the third line")
        << withTitle("<param name=\"delo\"\n  x=\"1\"\n     colour=\"red\"/>") << 6 << 6
        << QStringLiteral("unknown attribute \"colour\"");
    // An attribute that is not there has no place of its own, so the '<' after two blanks is
    // reported.
    QTest::newRow("missing attribute: the element")
        << withTitle("  <param x=\"1\"/>") << 4 << 3 << QStringLiteral("\"name\" is missing or empty");
    // Here the attribute exists: "<param " takes 7 characters, x="1" and a blank take 6 more, so
    // "name" is at column 14.
    QTest::newRow("empty attribute: the attribute")
        << withTitle("<param x=\"1\" name=\"\"/>") << 4 << 14 << QStringLiteral("\"name\" is missing or empty");
    QTest::newRow("unknown element: its '<'")
        << withTitle("<text>a</text>   <txet/>") << 4 << 18 << QStringLiteral("unknown element <txet>");
    // Both the value "align" and the end of "valign" come before the real attribute at column 33,
    // so a plain search for the name would stop too early.
    QTest::newRow("a name inside another's value")
        << withTitle("<text font=\"align\" valign=\"top\" align=\"middle\">x</text>") << 4 << 33
        << QStringLiteral("\"align\" has the value \"middle\"");
    // Neither the '>' inside the quotes may end the tag, nor the blank and tab around '=' hide the
    // attribute.
    QTest::newRow("'>' in a value, single quotes, blanks around '='")
        << withTitle("<text font='a>b'  align =\t\"middle\">x</text>") << 4 << 19
        << QStringLiteral("\"align\" has the value");
    // Both characters count as one column each, which gives 17. Counting bytes would give 21, and
    // counting UTF-16 units 18.
    QTest::newRow("Cyrillic and a character beyond the BMP before it")
        << withTitle("<text font=\"Ж\xf0\x9d\x94\x89\" bold=\"yes\">x</text>") << 4 << 17
        << QStringLiteral("\"bold\" has the value \"yes\"");
    QTest::newRow("CR LF line endings after a byte order mark")
        << QByteArray("\xef\xbb\xbf<project version=\"1\">\r\n<report name=\"R\">\r\n<title height=\"20\">\r\n"
                      "<text\r\n  wrap=\"maybe\">x</text></title></report></project>")
        << 5 << 3 << QStringLiteral("\"wrap\" has the value \"maybe\"");
    QTest::newRow("CR alone ends a line") << QByteArray(
        "<project version=\"1\">\r<report name=\"R\">\r<title height=\"20\" bold=\"1\"/></report></project>")
                                          << 3 << 20 << QStringLiteral("\"bold\" has the value \"1\"");
    // The fault is that no report has this name, yet it is reported at the attribute that asks for
    // it, not at the reports.
    QTest::newRow("the active report") << QByteArray(
        "<project version=\"1\"\n   active=\"Letter\">\n<report name=\"Other\"/>\n</project>")
                                       << 2 << 4 << QStringLiteral("the active report \"Letter\"");
    QTest::newRow("the version") << QByteArray("<project  version=\"2\"><report name=\"R\"/></project>") << 1 << 11
                                 << QStringLiteral("only version \"1\"");
    QTest::newRow("the second report's name")
        << QByteArray("<project version=\"1\">\n<report name=\"R\"/>\n<report font-size=\"9\" name=\"R\"/>\n</project>")
        << 3 << 23 << QStringLiteral("a second report named \"R\"");
    // Points to the start of the attribute, not to the brace inside its value.
    QTest::newRow("the PDF name's pattern")
        << QByteArray("<project version=\"1\" pdf-name=\"48-{delo\">\n<report name=\"R\"/>\n</project>") << 1 << 22
        << QStringLiteral("<project>: a \"{\" that is not closed");
    // The tab before the element is one character and so one column.
    QTest::newRow("a child where none may be")
        << withTitle("<line/><box>\n\t<box/></box>") << 5 << 2 << QStringLiteral("<box> cannot contain <box>");

    // Declared as windows-1251: every Cyrillic letter one byte, one column.
    const QByteArray cp1251 = QStringEncoder("windows-1251")(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<project version=\"1\"><report "
                       "name=\"Письмо\"><title height=\"9\"><text font=\"Шрифт\" italic=\"no\">ж</text>"
                       "</title></report></project>"));
    // The 11 Cyrillic letters before "italic" count once each, which gives column 81.
    QTest::newRow("a declared single-byte encoding") << cp1251 << 2 << 81 << QStringLiteral("\"italic\"");

    // Saved by a Windows editor in its single-byte encoding: the first byte
    // that is not UTF-8 is named, however far on the reader noticed it.
    const QString russian = QStringLiteral("<project version=\"1\">\r\n<report name=\"R\">\r\n<title height=\"9\">\r\n"
                                           "<!-- the letterhead -->\r\n  <text x=\"1\">Отдел</text>\r\n"
                                           "</title>\r\n</report>\r\n</project>\r\n");
    const QByteArray russian1251 = QStringEncoder("windows-1251")(russian);
    const QString notUtf8 = QStringLiteral("the file is not in UTF-8");
    QTest::newRow("Windows-1251 without a declaration") << russian1251 << 5 << 15 << notUtf8;
    QTest::newRow("Windows-1251 declared as UTF-8")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + russian1251) << 6 << 15 << notUtf8;
    // Two good Cyrillic letters stand at columns 15 and 16, so the stray byte is at 17; counted in
    // bytes it would be at 19.
    QTest::newRow("a stray byte after a byte order mark and Cyrillic")
        << QByteArray("\xef\xbb\xbf" + russian.toUtf8().replace("Отдел", "От\xe4ел")) << 5 << 17 << notUtf8;
    // The unknown name does not stop the search for the bad byte: the place is the same as in the
    // row before last, and the message gives both facts.
    QTest::newRow("Windows-1251 under an encoding name that is not known")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ANSI\"?>\r\n" + russian1251) << 6 << 15
        << QStringLiteral("the file is not in UTF-8, and the encoding \"ANSI\" that its first line names is not known");
    // Saved as "Unicode" by a Windows editor, the UTF-8 declaration kept.
    QTest::newRow("UTF-16 with a byte order mark, declared as UTF-8")
        << QByteArray(QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom)(
               QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n") + russian))
        << 1 << 1
        << QStringLiteral("the file is in UTF-16, as its byte order mark says, but its first line declares "
                          "\"UTF-8\"");
}

void TestProjectPositions::faultIsWhereItStands()
{
    QFETCH(QByteArray, content);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, problem);
    try {
        report::parseProject(content, QStringLiteral("/nowhere"));
        // Reached only when parseProject did not throw; a project that is read without complaint
        // is a failure here.
        QFAIL("the faulty project was read");
    } catch (const report::ProjectSyntaxError& error) {
        QVERIFY2(error.problem().contains(problem), qPrintable(error.message()));
        QCOMPARE(error.pos().line, line);
        QCOMPARE(error.pos().column, column);
        // The message must carry the same numbers as pos(), in front of the problem text.
        QVERIFY(error.message().startsWith(QStringLiteral("line %1, column %2: ").arg(line).arg(column)));
    }
}

// Parsing needs no window, so a core application is enough.
QTEST_GUILESS_MAIN(TestProjectPositions)
#include "tst_project_positions.moc"

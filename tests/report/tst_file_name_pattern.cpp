// The name a saved PDF gets from the project's pattern and the report's
// parameters: what the pattern may say, and that whatever the parameters
// hold, the result is one file name, never a path.

#include "report/file_name_pattern.h"

#include <QTest>

// Qt Test calls a slot once for each row of its `_data` partner. One table holds patterns that
// must expand, the other those that must be refused; the last slot has no table.
class TestFileNamePattern : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void expands_data();
    void expands();
    void refusesBrokenPatterns_data();
    void refusesBrokenPatterns();
    void namesItsParameters();
};

namespace {

// The address holds a line break on purpose, for the row that turns lines into blanks.
const report::Params letter = {{QStringLiteral("delo"), QStringLiteral("2005")},
                               {QStringLiteral("nampns"), QStringLiteral("Ромашкин Иван Петрович")},
                               {QStringLiteral("adr"), QStringLiteral("ул. Озёрная, д. 12\nс. Сосновка")}};

// Works on a copy, so `letter` stays the same for the other rows; the new name takes the place of
// the old one.
report::Params withName(const QString& name)
{
    report::Params params = letter;
    params.insert(QStringLiteral("nampns"), name);
    return params;
}

} // namespace

void TestFileNamePattern::expands_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<report::Params>("params");
    QTest::addColumn<QString>("name");

    // ":1" keeps the first word of the value, so "Ромашкин Иван Петрович" gives "Ромашкин".
    QTest::newRow("the letter's") << "48-{delo} {nampns:1}" << letter << "48-2005 Ромашкин";
    QTest::newRow("two words, all of a value") << "{nampns:2}, {delo}" << letter << "Ромашкин Иван, 2005";
    QTest::newRow("more words than there are") << "{nampns:9}" << letter << "Ромашкин Иван Петрович";
    QTest::newRow("lines become blanks") << "{adr}" << letter << "ул. Озёрная, д. 12 с. Сосновка";
    // Doubled braces stand for one literal brace: "{{" gives "{", "{delo}" gives "2005" and "}}"
    // gives "}".
    QTest::newRow("braces") << "{{{delo}}}" << letter << "{2005}";
    // The unset parameter expands to nothing, and the blank left after "2005" is trimmed.
    QTest::newRow("a parameter that is not set") << "{delo} {nope}" << letter << "2005";
    QTest::newRow("nothing left") << "{nope}" << letter << "";
    QTest::newRow("no pattern") << "" << letter << "";
    // Slashes turn into hyphens, two dots in a row shrink to one, and the dot at the start goes:
    // "../../etc/passwd" becomes ".-.-etc-passwd" and then "-.-etc-passwd".
    QTest::newRow("a path in a value") << "{nampns}" << withName(QStringLiteral("../../etc/passwd")) << "-.-etc-passwd";
    QTest::newRow("only dots") << "{nampns}" << withName(QStringLiteral("..")) << "";
    // Dots and blanks go from the ends even when mixed; the dot before "pdf" stays.
    QTest::newRow("dots at both ends") << "{nampns}" << withName(QStringLiteral(". .hidden.pdf.. ")) << "hidden.pdf";
    QTest::newRow("backslashes") << "{nampns}" << withName(QStringLiteral("C:\\Windows\\x")) << "C:-Windows-x";
    // The whole run of control characters between the two words comes out as a single blank.
    QTest::newRow("NUL and control characters")
        << "{nampns}"
        << withName(QStringLiteral("Иванов") + QChar(0) + QStringLiteral("\x01\t\r\x7f") + QChar(0x85) + "Пётр")
        << "Иванов Пётр";
    // The override and the zero-width space vanish without a trace, while the line separator
    // U+2028 becomes a blank.
    QTest::newRow("bidirectional override and zero-width characters")
        << "{nampns}" << withName(QString::fromUtf16(u"abc\u202Efdp.exe\u200B\u2028x")) << "abcfdp.exe x";
    QTest::newRow("a lone surrogate") << "{nampns}" << withName(QString(QChar(0xD800)) + "Ян") << "Ян";
    QTest::newRow("literal text is made safe too") << "../{delo}/x" << letter << "-2005-x";
}

void TestFileNamePattern::expands()
{
    QFETCH(QString, pattern);
    QFETCH(report::Params, params);
    QFETCH(QString, name);
    // An empty answer from problem() means the pattern is accepted, which holds for the empty
    // pattern too.
    QCOMPARE(report::FileNamePattern::problem(pattern), QString());
    QCOMPARE(report::FileNamePattern::expand(pattern, params), name);
}

void TestFileNamePattern::refusesBrokenPatterns_data()
{
    // The second column is a fragment of the message, so the rest of the wording may change
    // freely.
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("problem");
    QTest::newRow("not closed") << "48-{delo"
                                << "not closed";
    // A second "{" before the first is closed counts as an unclosed brace.
    QTest::newRow("nested") << "{de{lo}}"
                            << "not closed";
    QTest::newRow("a brace alone") << "delo}"
                                   << "without its";
    QTest::newRow("no name") << "{}"
                             << "names no parameter";
    QTest::newRow("no name before the colon") << "{:2}"
                                              << "names no parameter";
    QTest::newRow("no number") << "{nampns:}"
                               << "number of words";
    QTest::newRow("zero words") << "{nampns:0}"
                                << "number of words";
    // The bounds of the word count: 0 and 100 are refused, while 9 expands in the other table.
    QTest::newRow("too many words") << "{nampns:100}"
                                    << "number of words";
    QTest::newRow("not a number") << "{nampns:first}"
                                  << "number of words";
}

void TestFileNamePattern::refusesBrokenPatterns()
{
    QFETCH(QString, pattern);
    QFETCH(QString, problem);
    const QString said = report::FileNamePattern::problem(pattern);
    QVERIFY2(said.contains(problem), qPrintable(said));
}

// Long values, however they are made up, stay within the bound and are cut
// between whole characters; the parameters a pattern uses are known.
void TestFileNamePattern::namesItsParameters()
{
    // Names come in the order of the pattern, without the word count; "{{x}}" is literal text and
    // names nothing.
    QCOMPARE(report::FileNamePattern::parameters(QStringLiteral("48-{delo} {{x}} {nampns:1}")),
             (QStringList{QStringLiteral("delo"), QStringLiteral("nampns")}));

    // The units take 2, 1, 4 and 3 bytes in UTF-8, so 500 of them make 1000, 500, 2000 and 1500
    // bytes. The last one puts a blank where the cut may fall.
    for (const QString& unit :
         {QStringLiteral("Щ"), QStringLiteral("a"), QStringLiteral("\U0001F600"), QStringLiteral("ж ")}) {
        const QString name = report::FileNamePattern::expand(QStringLiteral("{nampns}"), withName(unit.repeated(500)));
        QVERIFY2(name.toUtf8().size() <= report::maxFileNameBytes, qPrintable(unit));
        // A character of 4 bytes that no longer fits leaves up to 3 bytes unused, so a good cut
        // ends at most 3 below the bound.
        QVERIFY(name.toUtf8().size() > report::maxFileNameBytes - 4);
        QCOMPARE(QString::fromUtf8(name.toUtf8()), name); // no half of a pair left at the end
        QVERIFY(!name.endsWith(u' '));
    }
}

QTEST_GUILESS_MAIN(TestFileNamePattern)
#include "tst_file_name_pattern.moc"

// The list reader on lists as departments have them: typed by hand, saved
// by Windows programs in their code page, exported by spreadsheets. The
// Windows-1251 decoding is checked against Python's own codec.
#include "batch/batch_error.h"
#include "batch/case_list.h"

#include <QProcess>

#include <QTest>
#include <cstring>

namespace {

// "LINE:NUMBER" for a case number, "LINE:?TEXT" for another line, with
// "!" in place of "?" for a line of more than five digits and "0" for a
// NUL byte: a list in one string for a table of cases.
QString summary(const batch::CaseList& list)
{
    QStringList parts;
    for (const batch::ListLine& line : list.lines) {
        switch (line.kind) {
        case batch::ListLine::Kind::CaseNumber:
            parts << QStringLiteral("%1:%2").arg(line.line).arg(line.caseNumber);
            break;
        case batch::ListLine::Kind::NotACaseNumber:
            parts << QStringLiteral("%1:?%2").arg(line.line).arg(line.text);
            break;
        case batch::ListLine::Kind::TooManyDigits:
            parts << QStringLiteral("%1:!%2").arg(line.line).arg(line.text);
            break;
        case batch::ListLine::Kind::NulByte:
            parts << QStringLiteral("%1:0").arg(line.line);
            break;
        }
    }
    return parts.join(u' ');
}

QString summaryOf(batch::CaseListReader& reader)
{
    batch::CaseList list;
    // next() returns an empty optional at the end of the list. Gathering the lines into a CaseList
    // lets the result be compared with that of readCaseList, text against text.
    while (std::optional<batch::ListLine> line = reader.next())
        list.lines.push_back(*line);
    return summary(list);
}

// Gives the bytes one at a time, as a slow pipe may.
batch::ByteSource byteByByte(const QByteArray& bytes)
{
    // The function keeps its own copy of the bytes and its position in it. It ignores the size of
    // the buffer, which must hold at least one byte; 0 means the end of the input.
    return [bytes, at = qsizetype(0)](char* buffer, qint64) mutable -> qint64 {
        if (at == bytes.size())
            return 0;
        *buffer = bytes[at++];
        return 1;
    };
}

// What has been fed so far; asked for more, it says so by throwing.
struct Starved {};
// A source that the test fills while the reader is at work. The function from source() points back
// to this object, so the Feed has to outlive the reader and stay where it is.
struct Feed {
    QByteArray fed;
    qsizetype taken = 0;
    bool ended = false;
    batch::ByteSource source()
    {
        return [this](char* buffer, qint64 size) -> qint64 {
            if (taken == fed.size()) {
                // Running dry has two meanings: with ended set it is the end of the list,
                // otherwise the reader asked for more than it has been given. The throw comes
                // before anything is changed, so the same source can go on once fed is longer.
                if (ended)
                    return 0;
                throw Starved();
            }
            // Hands over all that is there, up to the buffer's size: a reader that offers room for
            // 100 bytes gets 4 if only "123\n" has been fed.
            const qint64 part = std::min<qint64>(size, fed.size() - taken);
            std::memcpy(buffer, fed.constData() + taken, std::size_t(part));
            taken += part;
            return part;
        };
    }
};

} // namespace

// Qt Test runs each function that has a partner ending in _data once for every row of the
// partner's table. Two tests take their expected results from python3 and fail where it cannot be
// run.
class TestCaseList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsTheLinesOfAList_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("typed by hand") << QByteArray("123\n4711\n") << "1:123 2:4711";
        QTest::newRow("blank lines and comments")
            << QByteArray("# for March\n\n  \t\n123\n   # aside\n7\n") << "4:123 6:7";
        QTest::newRow("CR LF, CR alone, no final line end") << QByteArray("1\r\n2\r3\r\n\r\n5") << "1:1 2:2 3:3 5:5";
        // Zeros in front do not count towards the five digits: 099999 has six characters and is
        // still the case number 99999.
        QTest::newRow("blanks around, zeros before") << QByteArray("  00123\t\n00000\n099999\n") << "1:123 2:0 3:99999";
        // Only 123456 is marked "!", for its six digits. A sign, a point, a letter, a slash or a
        // blank inside makes the line no number at all.
        QTest::newRow("what is no case number") << QByteArray("48/123\n12a\n-5\n12 34\n123456\n1.0\n")
                                                << "1:?48/123 2:?12a 3:?-5 4:?12 34 5:!123456 6:?1.0";
        // The length is given because the constructor would otherwise stop at the NUL byte. The
        // literal is split since \0 followed by 2 would be read as one octal escape.
        QTest::newRow("a NUL byte") << QByteArray("12\n1\0"
                                                  "2\n",
                                                  7)
                                    << "1:12 2:0";
        // Split because a hexadecimal escape takes in every hexadecimal digit that follows, here
        // those of 123.
        QTest::newRow("a byte-order mark") << QByteArray("\xEF\xBB\xBF"
                                                         "123\n")
                                           << "1:123";
        QTest::newRow("UTF-16 of a spreadsheet's Unicode text") << QByteArray("\xFF\xFE"
                                                                              "1\0"
                                                                              "2\0"
                                                                              "\r\0\n\0"
                                                                              "7\0",
                                                                              12)
                                                                << "1:12 2:7";
        // The escape character 0x1B is shown by its picture U+241B, which is 0x2400 + 0x1B, so
        // that a message quoting the line does not send it to a terminal.
        QTest::newRow("control characters shown as pictures")
            << QByteArray("\x1B[31m\n") << QStringLiteral("1:?\u241B[31m");
        // Of the 45 characters 40 are kept, and the ellipsis makes 41.
        QTest::newRow("a long line shortened")
            << QByteArray(45, 'x') << QStringLiteral("1:?%1…").arg(QString(40, u'x'));
    }
    void readsTheLinesOfAList()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QCOMPARE(summary(batch::readCaseList(bytes, {})), expected);
    }

    // Read as it comes, a part at a time, a list reads as it does whole,
    // wherever the parts split a line end, a mark, a character or a
    // quoted value; its encoding is recognised by its lines.
    void readsTheSameInWhateverPartsItComes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("csv");
        // Ends in a CR, so the reader has to ask for a LF that never comes and still finish the
        // line.
        QTest::newRow("CR LF, CR alone") << QByteArray("1\r\n2\r3\r\n\r\n5\r") << false;
        QTest::newRow("a byte-order mark") << QByteArray("\xEF\xBB\xBF"
                                                         "123\n\xD0\x94\n")
                                           << false;
        // Fed byte by byte, every two-byte unit arrives in halves, and CR LF is spread over four
        // parts.
        QTest::newRow("UTF-16") << QByteArray("\xFF\xFE"
                                              "1\0"
                                              "\r\0\n\0"
                                              "\x14\x04\r\0"
                                              "7\0",
                                              12)
                                << false;
        // The first two lines are plain ASCII and fit either encoding; the third settles it. The
        // next row has the same course with the other outcome.
        QTest::newRow("UTF-8 after ASCII") << QByteArray("123\n7\n\xD0\x94\xD0\xB5\xD0\xBB\xD0\xBE\n12\n") << false;
        QTest::newRow("Windows-1251 after ASCII") << QByteArray("123\n\xC4\xE5\xEB\xEE\n12\n") << false;
        // The quoted value contains a CR LF that does not end the row, and the last quote is never
        // closed, so the input ends inside a value.
        QTest::newRow("a value over two lines")
            << QByteArray("adres,delo\r\n\"ул. Лесная,\r\nд. 5\",4711\r\nс. Ключи,12a\r\n\"x\n") << true;
        QTest::newRow("a Windows-1251 header") << QByteArray("\xD4\xC8\xCE;\xC4\xE5\xEB\xEE\r\n\xC8;123\r\n") << true;
    }
    void readsTheSameInWhateverPartsItComes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, csv);
        const batch::ListOptions options{csv, QString(), std::nullopt};
        // The reading in one piece is the yardstick here. This test shows that the parts make no
        // difference; whether the result is right is for the tables with expected texts.
        const QString whole = summary(batch::readCaseList(bytes, options));
        batch::CaseListReader inParts(byteByByte(bytes), options);
        QCOMPARE(summaryOf(inParts), whole);
        batch::CaseListReader atOnce(batch::bytesOf(bytes), options);
        QCOMPARE(summaryOf(atOnce), whole);
    }

    // A list fed through a pipe: each line is there as soon as its line
    // end is, and nothing more is asked for until the next is wanted.
    void givesEachLineAsSoonAsItsEndIsThere()
    {
        Feed feed;
        batch::CaseListReader reader(feed.source(), {});
        feed.fed = "123\n";
        // Had the reader asked for another byte before giving the line, Starved would have come
        // instead.
        QCOMPARE(reader.next()->caseNumber, 123);
        feed.fed += "45";
        // The line has no end yet. What was read of it must survive the exception, since the 6 fed
        // next has to complete 456.
        QVERIFY_THROWS_EXCEPTION(Starved, reader.next());
        feed.fed += "6\r";
        QVERIFY_THROWS_EXCEPTION(Starved, reader.next()); // a LF may follow the CR
        feed.fed += "\n\xEF";
        QCOMPARE(reader.next()->caseNumber, 456);
        feed.fed += "\n";
        feed.ended = true;
        const std::optional<batch::ListLine> bad = reader.next();
        QCOMPARE(bad->kind, batch::ListLine::Kind::NotACaseNumber);
        QCOMPARE(bad->line, 3);
        QVERIFY(!reader.next());
    }

    // Which bytes are UTF-8, against Python's decoder, whatever the parts.
    void recognisesUtf8AsPythonDoes()
    {
        // No verdicts are written here, as Python gives them, so a new sample needs only its
        // bytes. It must not contain a NUL, where the conversion from a literal would end.
        const QList<QByteArray> samples{"plain",
                                        "\xD0\x94\xD0\xB5",
                                        "\xC0\xAF",
                                        "\xE0\x80\xAF",
                                        "\xED\xA0\x80",
                                        "\xED\x9F\xBF",
                                        "\xEF\xBF\xBF",
                                        "\xF0\x90\x80\x80",
                                        "\xF4\x8F\xBF\xBF",
                                        "\xF4\x90\x80\x80",
                                        "\xF5\x80\x80\x80",
                                        "\xE2\x82",
                                        "\x80",
                                        "\xC2\xC2\xA0",
                                        "\xC4\xE5\xEB\xEE"};
        QStringList oracleInput;
        // Hexadecimal, because a command line cannot carry arbitrary bytes unchanged.
        for (const QByteArray& sample : samples)
            oracleInput << QString::fromLatin1(sample.toHex());
        QProcess python;
        const QString oracle = QStringLiteral("import sys\n"
                                              "def ok(b):\n"
                                              "    try: b.decode('utf-8'); return '1'\n"
                                              "    except UnicodeDecodeError: return '0'\n"
                                              "print(''.join(ok(bytes.fromhex(h)) for h in sys.argv[1:]))");
        python.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), oracle} + oracleInput);
        QVERIFY(python.waitForFinished(30000));
        const QByteArray expected = python.readAllStandardOutput().trimmed();
        // The script prints one digit for each sample. A script that failed prints fewer, and the
        // loop below would then read past the end.
        QCOMPARE(expected.size(), samples.size());
        for (qsizetype i = 0; i < samples.size(); ++i) {
            // A fresh check for each sample, fed one byte at a time: it has to remember its place
            // within a character between calls. valid() is asked after the last byte, so a sample
            // that breaks off inside a character has to count as invalid, as it does for Python.
            batch::Utf8Check check;
            for (const char c : samples[i])
                check.add(QByteArrayView(&c, 1));
            QVERIFY2(check.valid() == (expected[i] == '1'), samples[i].toHex().constData());
        }
    }

    // A line of ten megabytes is one bad line, its length said, its text cut.
    void aHugeLineIsOneBadLine()
    {
        const QByteArray bytes = "1\n" + QByteArray(10 * 1024 * 1024, '7') + "\n2\n";
        const batch::CaseList list = batch::readCaseList(bytes, {});
        QCOMPARE(list.lines.size(), std::size_t(3));
        QCOMPARE(list.lines[1].kind, batch::ListLine::Kind::TooManyDigits);
        // The length is that of the whole line, 10485760, although the text kept is only 40
        // characters and an ellipsis.
        QCOMPARE(list.lines[1].length, qsizetype(10 * 1024 * 1024));
        QCOMPARE(list.lines[1].text.size(), 41);
        // The number after the huge line shows that the reader found its end and went on properly.
        QCOMPARE(list.lines[2].caseNumber, 2);
    }

    void readsTablesAsSpreadsheetsWriteThem_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the first column, commas")
            << QByteArray("delo,nampns\n123,\"Иванов, Иван\"\n4711,Петрова\n") << ""
            << "2:123 3:4711";
        QTest::newRow("a column named, in another case")
            << QByteArray("nampns,DELO\nИванов,123\nПетрова,4711\n") << "delo"
            << "2:123 3:4711";
        // LibreOffice's export in a Russian locale: semicolons, every text quoted, CR LF.
        QTest::newRow("semicolons, quoted, CR LF")
            << QByteArray("\"Ф.И.О.\";\"Номер дела\"\r\n\"Иванов\";\"123\"\r\n\"Петрова\";\"04711\"\r\n")
            << "номер дела"
            << "2:123 3:4711";
        // Excel's "CSV (разделители - запятые)" in Windows-1251.
        QTest::newRow("Windows-1251 header")
            << QByteArray("\xD4\xC8\xCE;\xC4\xE5\xEB\xEE\r\n\xC8\xE2\xE0\xED\xEE\xE2;123\r\n") << "Дело"
            << "2:123";
        QTest::newRow("tabs") << QByteArray("a\tb\n1\t2\n") << "b"
                              << "2:2";
        QTest::newRow("a value over two lines, and what follows")
            << QByteArray("adres,delo\n\"ул. Лесная,\nд. 5\",4711\nс. Ключи,12a\n") << "delo"
            << "2:4711 4:?с. Ключи,12a";
        QTest::newRow("empty rows, comments and blanks before the header")
            << QByteArray("# export\n\ndelo\n123\n,\n\n;\n7\n") << ""
            << "4:123 7:?; 8:7";
        // Two quotes within a quoted value stand for one, so the first value is x "y" and the
        // comma after it separates again.
        QTest::newRow("quotes in quotes") << QByteArray("a,b\n\"x \"\"y\"\"\",5\n") << "b"
                                          << "2:5";
    }
    void readsTablesAsSpreadsheetsWriteThem()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, column);
        QFETCH(QString, expected);
        QCOMPARE(summary(batch::readCaseList(bytes, {true, column, std::nullopt})), expected);
    }

    void aTableWithoutTheColumnNamesItsColumns()
    {
        // Caught by hand because the wording is checked as well: it has to name the column asked
        // for and list those that the header has. QFAIL leaves the function if nothing is thrown.
        try {
            batch::readCaseList("Ф.И.О.;Адрес\nИванов;Тальвинск\n", {true, QStringLiteral("delo"), std::nullopt});
            QFAIL("no error");
        } catch (const batch::Error& error) {
            QCOMPARE(error.message(),
                     QStringLiteral("the header of the list has no column \"delo\"; its columns are \"Ф.И.О.\", "
                                    "\"Адрес\""));
        }
        // Blank lines and comments are no header, so a table made up of nothing else is an error
        // and not an empty list.
        QVERIFY_THROWS_EXCEPTION(batch::Error, batch::readCaseList("\n# nothing\n", {true, QString(), std::nullopt}));
    }

    // Not valid UTF-8: read as Windows-1251, unless named otherwise.
    void recognisesTheEncoding()
    {
        const QByteArray cyrillic("\xC4\xE5\xEB\xEE");
        QCOMPARE(batch::decodeText(cyrillic).text, QStringLiteral("Дело"));
        QCOMPARE(batch::decodeText(cyrillic).encoding, batch::TextEncoding::Windows1251);
        QCOMPARE(batch::decodeText(QStringLiteral("Дело").toUtf8()).text, QStringLiteral("Дело"));
        // A named encoding is kept to even when the bytes do not fit it: they become U+FFFD, and
        // there is no falling back to Windows-1251.
        const QString named = batch::decodeText(cyrillic, batch::TextEncoding::Utf8).text;
        QVERIFY(named.contains(QChar(u'\uFFFD')) && !named.contains(u'Д'));
        QCOMPARE(batch::encodingNamed(QStringLiteral("CP1251")), batch::TextEncoding::Windows1251);
        // An unknown name gives no encoding at all rather than a default.
        QCOMPARE(batch::encodingNamed(QStringLiteral("koi8-r")), std::nullopt);
    }

    // Every byte as Python's codec has it (the one byte that is no
    // character as U+FFFD).
    void windows1251IsPythonsCp1251()
    {
        QProcess python;
        python.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sys; sys.stdout.buffer.write(bytes(range(256))"
                                     ".decode('cp1251', 'replace').encode('utf-16-le'))")});
        QVERIFY(python.waitForFinished(30000));
        const QByteArray utf16 = python.readAllStandardOutput();
        // 256 characters of two bytes each; any other size would make the conversion below read
        // wrongly.
        QCOMPARE(utf16.size(), 512);
        // The bytes are taken as QChar directly, which holds on a little-endian machine.
        const QString expected(reinterpret_cast<const QChar*>(utf16.constData()), 256);
        QByteArray all(256, '\0');
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        // The encoding is named, so that the outcome does not depend on the recognition.
        QCOMPARE(batch::decodeText(all, batch::TextEncoding::Windows1251).text, expected);
    }
};

// Runs without a GUI application, so these tests need no display.
QTEST_GUILESS_MAIN(TestCaseList)
#include "tst_case_list.moc"

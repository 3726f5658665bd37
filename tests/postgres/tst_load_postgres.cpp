// The PostgreSQL card loader and its schema, on the tests' server: what
// the tool writes, what it refuses, and which index serves each search.

#include "cards/card_file_writer.h"
#include "cards/card_generator.h"
#include "lookup/ado_connection.h"
#include "lookup/ado_query.h"
#include "lookup/pensioner_query.h"
#include "postgres/pg_session.h"
#include "support/odd_cards.h"
#include "support/postgres_cards.h"
#include "support/test_engine.h"
#include "support/tool_runs.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

using nadbavka::cards::Card;

namespace {

// Runs the loader as a separate process. The program's path comes from a macro that has to expand
// to a string literal, since QStringLiteral takes nothing else; callers judge the run by its
// exitCode and by the text in errors.
ToolRun loadTool(const QStringList& arguments)
{
    return runTool(QStringLiteral(NADBAVKA_LOAD_POSTGRES), arguments);
}

// The target that the tool is given as its last argument. Two tests take the result apart, so its
// shape matters: whatTheToolRefuses() writes a password in at the "@", and aDatabaseInWin1251()
// cuts the database name off after the last "/".
QString adminUri()
{
    // All four values go into one arg() call, which fills the place marks in a single pass, so a
    // "%" with a digit inside a value is left alone. A variable that is not set leaves its place
    // empty.
    return QStringLiteral("postgresql://%1@%2:%3/%4")
        .arg(qEnvironmentVariable("NADBAVKA_PG_ADMIN"), qEnvironmentVariable("NADBAVKA_PG_HOST"),
             qEnvironmentVariable("NADBAVKA_PG_PORT"), qEnvironmentVariable("NADBAVKA_PG_DATABASE"));
}

// The table's rows in case-number order, each as its four values' text.
QStringList rowsOf(lookup::AdoConnection& connection)
{
    // PostgreSQL puts NULLs last in an ascending order unless told otherwise, and the expected
    // rows of the first test are sorted to match that.
    return tableRows(connection.database(),
                     QStringLiteral("SELECT delo, nampns, adres, pstind FROM cartN ORDER BY delo"));
}

// Writes a card the way tableRows() writes a row, so that the two can be compared as text. A
// missing value becomes the word NULL and an empty one stays empty: a card with only the address
// "a" and an empty pstind gives "NULL|NULL|a|".
QString rowOf(const Card& card)
{
    const auto text = [](const std::optional<std::string>& value) {
        // The size is passed along because a name may hold a NUL, at which a plain C string would
        // end. fromUtf8() turns bytes that are not UTF-8 into U+FFFD.
        return value ? QString::fromUtf8(value->data(), static_cast<qsizetype>(value->size())) : QStringLiteral("NULL");
    };
    return QStringList{card.delo ? QString::number(*card.delo) : QStringLiteral("NULL"), text(card.nampns),
                       text(card.adres), text(card.pstind)}
        .join(QLatin1Char('|'));
}

// A card file made by SQLite itself from the statements, as another program would.
bool makeFile(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    // The statements run only if the file opened. sqlite3_exec() takes the whole text, works
    // through the statements separated by semicolons and stops at the first that fails, so the
    // table and its rows can come in one string.
    const bool made = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK
        && sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    // Closed after a failure as well: sqlite3_open() usually hands out a handle even when it
    // fails, and closing a null one does nothing.
    sqlite3_close(db);
    return made;
}

} // namespace

// Each test makes its own PostgresCards, so none depends on what another left in a table. Most
// then run the loader as a process, or search through the program's own AdoConnection and
// AdoQuery, and compare what comes back with what was put in. Qt Test finds the slots by name: a
// slot ending in _data fills the rows for the slot without that ending, and QFETCH reads them by
// column name and type, so both must change together.
class TestLoadPostgres : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test and again before each data row. A skip here keeps the
    // test body from running, so without a server the tests are reported as skipped, with the
    // reason, and do not fail.
    void init()
    {
        if (!postgresUnavailable().isEmpty())
            QSKIP(qPrintable(postgresUnavailable()));
    }

    // Tabs, line breaks, backslashes and NULLs arrive as they were; a NUL
    // or bytes that are not UTF-8, which the server's text cannot hold,
    // arrive as U+FFFD, and the tool says how many.
    void theCardsOfACardFileArriveAsTheyWere()
    {
        std::vector<Card> cards = oddcards::all();
        // The backslash is PostgreSQL's escape character in COPY text, and the next card has an
        // address of white space alone and an empty pstind, which must not come back as NULL.
        cards.push_back({.delo = 300, .nampns = "Слеш \\ обратный", .adres = std::nullopt, .pstind = std::nullopt});
        cards.push_back({.delo = std::nullopt, .nampns = std::nullopt, .adres = "\t\r\n", .pstind = ""});
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("carta.db"));
        nadbavka::cards::writeCardFile(file.toStdString(), cards);
        PostgresCards data({});

        // One name serves as the schema and as the role that is granted access. PostgresCards has
        // already made a table there, so --replace is needed: without it the tool stops, as the
        // first row of whatTheToolRefuses_data() shows.
        const ToolRun run = loadTool({QStringLiteral("--from"), file, QStringLiteral("--schema"), data.role(),
                                      QStringLiteral("--grant"), data.role(), QStringLiteral("--replace"), adminUri()});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QVERIFY2(run.errors.contains(QStringLiteral("%1 cards written to %2.cartn").arg(cards.size()).arg(data.role())),
                 qPrintable(run.errors));
        // All three come from oddcards::all(), as the two cards added above hold neither a NUL nor
        // a broken byte. Another such byte in that list changes this number.
        QVERIFY2(run.errors.contains(QStringLiteral("3 bytes (NULs, or not UTF-8) became U+FFFD")),
                 qPrintable(run.errors));

        lookup::AdoConnection connection(QStringLiteral("ADOCon"), data.connectionString());
        connection.open();
        QStringList expected;
        // rowOf() keeps a NUL as it is, while the server holds U+FFFD in its place, so the
        // expected text is changed the same way before the comparison.
        for (const Card& card : cards) // reading UTF-8 gives U+FFFD for each stray byte too
            expected << rowOf(card).replace(QChar(0), QChar(0xFFFD));
        // Sorts as the server does: by the number, not by its text, so that 7 comes before 300,
        // and rows without a number last. The test of a comes first so that two NULL rows compare
        // as equal; answering true for both orders would break what std::sort requires.
        std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
            const auto number = [](const QString& row) { return row.section(QLatin1Char('|'), 0, 0); };
            return number(a) == QLatin1String("NULL") ? false
                : number(b) == QLatin1String("NULL")  ? true
                                                      : number(a).toLongLong() < number(b).toLongLong();
        });
        QCOMPARE(rowsOf(connection), expected);
    }

    // In these rows exit code 2 goes with arguments that the tool turns down, and 1 with what it
    // meets in the schema or in the file.
    void whatTheToolRefuses_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("says");
        QTest::newRow("a table there already") << QStringList{} << 1 << "exists already in the schema";
        // The word is no argument of the tool but a mark for the test below, which takes it out
        // and puts a password into the target string instead.
        QTest::newRow("a password in the string")
            << QStringList{QStringLiteral("password")} << 2 << "put the password into ~/.pgpass";
        // One card above the limit of 10000000, so the row also pins the limit itself.
        QTest::newRow("more cards than anyone needs")
            << QStringList{QStringLiteral("--count"), QStringLiteral("10000001")} << 2
            << "--count 10000001: at most 10000000 cards";
        // With --replace given, the table already there is no reason to stop, so the refusal comes
        // from the file. The old table has to survive this as well.
        QTest::newRow("a file that is no card file")
            << QStringList{QStringLiteral("--replace"), QStringLiteral("--from"), QStringLiteral("/dev/null")} << 1
            << "not a card file";
    }
    void whatTheToolRefuses()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, says);
        // One known card stands for the table as it was. After every refusal the test reads it
        // back, so a tool that emptied or dropped the table before it refused would be caught.
        PostgresCards data({{.delo = 1, .nampns = "Прежний", .adres = "x", .pstind = "1"}});
        QString target = adminUri();
        if (arguments == QStringList{QStringLiteral("password")}) {
            arguments.clear();
            // Relies on the single "@" that adminUri() writes between user and host: the password
            // goes in front of it, after a colon.
            target.replace(QLatin1String("@"), QLatin1String(":s3cret@"));
        }
        const ToolRun run = loadTool(arguments + QStringList{QStringLiteral("--schema"), data.role(), target});
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.errors.contains(says), qPrintable(run.errors));
        lookup::AdoConnection connection(QStringLiteral("ADOCon"), data.connectionString());
        connection.open();
        QCOMPARE(rowsOf(connection), QStringList{"1|Прежний|x|1"}); // the old table stays
    }

    // Case numbers of a card file made elsewhere, in a column of no type,
    // which keeps each as it was written: the rule nadbavka-import applies,
    // with its messages by row. None becomes another number.
    void caseNumbersOfACardFileMadeElsewhere_data()
    {
        // The test splits this text at a comma and a blank, so no literal may contain that pair.
        // Each literal becomes one row of the file, counted from 1.
        QTest::addColumn<QString>("delos"); // SQL literals
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("says");
        QTest::addColumn<QStringList>("rows"); // the server's, in case-number order
        // One bad row refuses the whole file: 7 would do, but the other five do not, and the
        // server keeps its old card. An empty text is refused although a NULL is accepted below,
        // and x'3132' is refused although its two bytes are the digits 12.
        QTest::newRow("refused") << "7, 12.5, '12a45', '', 1e20, x'3132'" << 1
                                 << QStringList{"5 rows refused: the case number (delo) is not a whole number",
                                                "row 2 (rowid 2): delo \"12.5\", nampns \"Карта 2\"",
                                                "row 3 (rowid 3): delo \"12a45\"",
                                                "row 4 (rowid 4): delo \"\"",
                                                "row 5 (rowid 5): delo \"1.0e+20\"",
                                                "row 6 (rowid 6): delo \"x'3132'\""}
                                 << QStringList{"1|Прежний|x|1"};
        // The tally at the end adds up the groups: -5 and 123456 make two, NULL one and 0 one, so
        // four of the seven are listed. The text '00123' and the real 12.0 are whole numbers and
        // load as 123 and 12 without being counted among them.
        QTest::newRow("kept") << "-5, 123456, NULL, 0, '00123', 12.0, 7" << 0
                              << QStringList{"2 rows kept with a case number below 1 or of more than five digits",
                                             "row 1 (rowid 1): delo \"-5\"",
                                             "row 2 (rowid 2): delo \"123456\"",
                                             "1 row kept without a case number (delo)",
                                             "row 3 (rowid 3): delo NULL",
                                             "1 row kept with the case number 0",
                                             "row 4 (rowid 4): delo \"0\"",
                                             "7 cards written to",
                                             "; 4 of them kept with the values listed above"}
                              << QStringList{"-5|Карта 1|a|1",  "0|Карта 4|a|1",   "7|Карта 7|a|1",
                                             "12|Карта 6|a|1",  "123|Карта 5|a|1", "123456|Карта 2|a|1",
                                             "NULL|Карта 3|a|1"};
    }
    void caseNumbersOfACardFileMadeElsewhere()
    {
        QFETCH(QString, delos);
        QFETCH(int, exitCode);
        QFETCH(QStringList, says);
        QFETCH(QStringList, rows);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("carta.db"));
        // A declared type would change the values before the tool saw them: an INTEGER column, for
        // one, would store the text '00123' as the number 123.
        QString sql = QStringLiteral("CREATE TABLE cartN(delo, nampns TEXT, adres TEXT, pstind TEXT);");
        const QStringList values = delos.split(QStringLiteral(", "));
        // The number in the name equals the row's place and its rowid, so a message about row 2
        // and a loaded "Карта 2" point to the same literal.
        for (qsizetype i = 0; i < values.size(); ++i)
            sql += QStringLiteral("INSERT INTO cartN VALUES (%1, 'Карта %2', 'a', '1');").arg(values[i]).arg(i + 1);
        QVERIFY(makeFile(file, sql));
        PostgresCards data({{.delo = 1, .nampns = "Прежний", .adres = "x", .pstind = "1"}});

        const ToolRun run = loadTool({QStringLiteral("--from"), file, QStringLiteral("--schema"), data.role(),
                                      QStringLiteral("--grant"), data.role(), QStringLiteral("--replace"), adminUri()});
        QCOMPARE(run.exitCode, exitCode);
        for (const QString& said : says)
            QVERIFY2(run.errors.contains(said), qPrintable(run.errors));
        // The closing line must be the last thing said, after the list of rows. Its count of 5 is
        // fixed in the text, so a further refused data row with another count would need its own
        // number here.
        if (exitCode != 0)
            QVERIFY2(run.errors.endsWith(
                         QStringLiteral("nadbavka-load-postgres: 5 rows refused (listed above): %1.cartn on the server "
                                        "stays as it was\n")
                             .arg(data.role())),
                     qPrintable(run.errors));
        lookup::AdoConnection connection(QStringLiteral("ADOCon"), data.connectionString());
        connection.open();
        QCOMPARE(tableRows(connection.database(),
                           QStringLiteral("SELECT delo, nampns, adres, pstind FROM cartN ORDER BY delo NULLS LAST")),
                 rows);
    }

    // Names stored decomposed (Е and U+0308 for Ё, И and U+0306 for Й) are
    // found by the schema's LIKE as the same names precomposed, by patterns
    // typed or pasted either way, as on SQLite.
    void decomposedNamesAreFound_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QList<int>>("cards");
        // Ё and Е count as one letter in either case, so cards 1 to 4 all match. Card 5 has U+0300
        // on its Е, which composes to another letter, Ѐ, and must not be found.
        QTest::newRow("ёж") << "ёж%" << QList<int>{1, 2, 3, 4};
        QTest::newRow("еж") << "еж%" << QList<int>{1, 2, 3, 4};
        QTest::newRow("Ё pasted decomposed") << QStringLiteral("Е\u0308жиков%") << QList<int>{1, 2};
        // Unlike Ё and Е, the letters Й and И stay apart: this pattern finds the decomposed and
        // the precomposed Й but not "Иоанн", and the next one finds only "Иоанн".
        QTest::newRow("йо") << "йо%" << QList<int>{6, 7};
        QTest::newRow("ио") << "ио%" << QList<int>{8};
    }
    void decomposedNamesAreFound()
    {
        QFETCH(QString, pattern);
        QFETCH(QList<int>, cards);
        PostgresCards data({{.delo = 1, .nampns = "Ёжиков Пётр", .adres = "a", .pstind = "1"},
                            {.delo = 2, .nampns = "Е\u0308жиков Павел", .adres = "a", .pstind = "1"},
                            {.delo = 3, .nampns = "е\u0308жова Анна", .adres = "a", .pstind = "1"},
                            {.delo = 4, .nampns = "Ежов Иван", .adres = "a", .pstind = "1"},
                            {.delo = 5, .nampns = "Е\u0300жиков Ян", .adres = "a", .pstind = "1"},
                            {.delo = 6, .nampns = "И\u0306оргенсон Ян", .adres = "a", .pstind = "1"},
                            {.delo = 7, .nampns = "Йорк Ян", .adres = "a", .pstind = "1"},
                            {.delo = 8, .nampns = "Иоанн", .adres = "a", .pstind = "1"}});
        lookup::AdoConnection connection(QStringLiteral("ADOCon"), data.connectionString());
        lookup::indexPensionerTable(connection);
        lookup::AdoQuery query(connection, QStringLiteral("ADOcart"), lookup::pensionerQuerySql(),
                               lookup::pensionerRowLimit);
        // Parameter 0 is the case number and parameter 1 the name pattern, and a card matching
        // either is found. No card here has the number 0, so every row found is due to the
        // pattern.
        query.setParameter(0, 0);
        query.setParameter(1, pattern);
        query.open();
        QList<int> found;
        for (int row = 0; row < query.rowCount(); ++row)
            found << query.records()->value(row, 0).toInt();
        // The rows come in the query's order, so the numbers are sorted to match the ascending
        // lists of the data rows.
        std::sort(found.begin(), found.end());
        QCOMPARE(found, cards);
    }

    // Every search through the program gives the first names in order that
    // the table gives when it is read whole and sorted, on names that lie
    // where a range could leave them out: in every letter case, Ё beside Е,
    // decomposed, other scripts, a mark or a blank first, letters that
    // lower case writes otherwise (İ, ẞ, Ω), the character that bounds the
    // ranges, no name at all, and names written into the table after the
    // load.
    void theSearchGivesWhatTheWholeTableGives()
    {
        const QStringList names{"Смирнов",
                                "смирнов",
                                "СМИРНОВА Анна",
                                "Смирнов-Щедрин",
                                "Смирнова",
                                "Амирнов",
                                "Ёлкин",
                                "Елкин",
                                "ёлка",
                                "Е\u0308лкина",
                                "И\u0306ванов",
                                "Йорк",
                                "Иванов",
                                "Smirnov",
                                "smith",
                                "Σίσυφος",
                                "σίσυφος",
                                " Смирнов",
                                "123",
                                "С",
                                "с",
                                "",
                                "\u0301Смирнов",
                                "Смирнов\uFFFF",
                                "Смирнов\uFFFFа",
                                "Ǆukić",
                                "ǆ",
                                "İstanbul",
                                "ẞ",
                                "Straße",
                                "Ω",
                                "Ωмега",
                                "Пётр\u00ADов",
                                "Щ",
                                "щщщ",
                                "ю"};
        std::vector<Card> cards;
        // The case numbers run from 10 to 16 and repeat, so that a search by number gives several
        // cards: places 0, 7, 14, 21, 28 and 35 of the 36 names all get 10.
        for (qsizetype i = 0; i < names.size(); ++i)
            cards.push_back(
                {.delo = 10 + static_cast<int>(i % 7), .nampns = names[i].toStdString(), .adres = "a", .pstind = "1"});
        // No pattern matches a NULL name, so this card can be reached by its number alone. It
        // shares 10 with six of the names and sorts after them, which puts it past the limit of
        // five rows.
        cards.push_back({.delo = 10, .nampns = std::nullopt, .adres = "a", .pstind = "1"});
        nadbavka::cards::CardGenerator generator(11);
        for (int i = 0; i < 300; ++i)
            cards.push_back(generator.next());
        PostgresCards data(cards);
        // Written after the load, as a system that keeps the table up to
        // date writes: first letters that no loaded name has.
        data.asAdmin(QString::fromUtf8("INSERT INTO cartn (delo, nampns, adres, pstind) VALUES "
                                       "(20, 'Zимин', 'a', '1'), (21, 'Ъимин', 'a', '1')"));
        lookup::AdoConnection connection(QStringLiteral("ADOCon"), data.connectionString());
        lookup::indexPensionerTable(connection);
        lookup::AdoQuery query(connection, QStringLiteral("ADOcart"), lookup::pensionerQuerySql(),
                               lookup::pensionerRowLimit);
        // The beginnings are what matter: a letter, "_" and a lone "%" can be answered from an
        // index, while "%" followed by more needs the whole table. "SOS" and "смирнов" have no
        // wildcard and match only a name equal to them after folding.
        const QStringList patterns{"_имин%",    "z%",
                                   "ъ%",        "SOS",
                                   "%",         "%%",
                                   "с%",        "С%",
                                   "смирнов%",  "смирнов",
                                   "Смирнов-%", "ё%",
                                   "е%",        "Е\u0308%",
                                   "ел%",       "й%",
                                   "и%",        "_мирнов%",
                                   "_%",        "__%",
                                   "_",         "%нов",
                                   "%ов%",      "s%",
                                   "SM%",       "σ%",
                                   "ΣΊ%",       "ǆ%",
                                   "d%",        "i%",
                                   "İ%",        "ß%",
                                   "ss%",       "stra%",
                                   "\u0301%",   "_ь%",
                                   "%\uFFFF%",  "смирнов\uFFFF%",
                                   "щ%",        "ю%",
                                   "я%",        "1%",
                                   " %",        "Ω%",
                                   "ω%",        "пётр%",
                                   "_лкин%"};
        for (const QString& pattern : patterns) {
            // The number 10 belongs to at least seven cards, so there the matches by number and by
            // name have to be merged in name order before the limit cuts them.
            for (const int pd : {0, 10, 31337}) {
                query.setParameter(0, pd);
                query.setParameter(1, pattern);
                query.open();
                QStringList found;
                for (int row = 0; row < query.rowCount(); ++row)
                    found << query.records()->value(row, 1).toString();
                QString quoted = pattern;
                quoted.replace(QLatin1Char('\''), QLatin1String("''"));
                // The measure for the search: the folded name is compared with the folded pattern
                // row by row. The empty ESCAPE makes a backslash an ordinary character. LIMIT 5
                // has to agree with lookup::pensionerRowLimit, or the two lists would differ in
                // length. The pattern is filled in after the number, so its own "%" signs are
                // never searched for place marks.
                const QStringList whole = tableRows(
                    connection.database(),
                    QStringLiteral("SELECT nampns FROM cartn WHERE delo = %1 OR nampns_fold(nampns::text) LIKE "
                                   "nampns_fold('%2') ESCAPE '' ORDER BY nampns LIMIT 5")
                        .arg(pd)
                        .arg(quoted));
                // Pattern and lists go into one arg() call, since a pattern such as "1%" may end
                // up next to a digit and be taken for a place mark by a later call.
                QVERIFY2(
                    found == whole,
                    qPrintable(QStringLiteral("%1, %2: %3 instead of %4")
                                   .arg(pd)
                                   .arg(pattern, found.join(QLatin1String(" | ")), whole.join(QLatin1String(" | ")))));
            }
        }
    }

    // A table that an older loader made, without the folded names and the
    // search function: the program finds its cards with the plain query
    // and says once why the search is slower; the loader replaces it, and
    // the next session searches the new one through its function.
    void aTableThatAnOlderLoaderMade()
    {
        PostgresCards data({});
        // PostgresCards has made the present schema, which is taken down to the older shape first.
        // The table goes before the domain its column uses, and CASCADE removes what else depends
        // on that domain. The text ends in an open GRANT to which the role's name is added,
        // unquoted, so the name must be a plain identifier.
        data.asAdmin(
            QString::fromUtf8(
                "DROP TABLE cartn; DROP DOMAIN nampns_text CASCADE; "
                "DROP FUNCTION nampns_fold, nampns_beginning, nampns_after_any_one, nampns_after_names; "
                "CREATE OR REPLACE FUNCTION nampns_nfc(t text) RETURNS text "
                "  LANGUAGE sql IMMUTABLE PARALLEL SAFE RETURN normalize(t, NFC); "
                "CREATE DOMAIN nampns_text AS text COLLATE \"ru-RU-x-icu\"; "
                "CREATE FUNCTION nampns_like(name nampns_text, pattern nampns_text) RETURNS boolean "
                "  LANGUAGE sql IMMUTABLE PARALLEL SAFE "
                "  RETURN CASE WHEN pattern::text = '%' THEN octet_length(name::text) >= 0 "
                "    ELSE translate(lower(nampns_nfc(name::text) COLLATE \"ru-RU-x-icu\"), 'ё', 'е') "
                "      LIKE translate(lower(nampns_nfc(pattern::text) COLLATE \"ru-RU-x-icu\"), 'ё', 'е') ESCAPE '' "
                "END; "
                "CREATE OPERATOR ~~ (LEFTARG = nampns_text, RIGHTARG = nampns_text, FUNCTION = nampns_like); "
                "CREATE TABLE cartn (delo integer, nampns nampns_text, adres text, pstind text); "
                "INSERT INTO cartn VALUES (1, 'Смирнов Иван', 'a', '1'), (2, 'Смирнова Ёлка', 'a', '1'), "
                "  (3, 'Петров Пётр', 'a', '1'); "
                "CREATE INDEX cartn_delo ON cartn (delo); "
                "CREATE INDEX cartn_nampns_folded ON cartn "
                "  ((translate(lower(nampns_nfc(nampns::text) COLLATE \"ru-RU-x-icu\"), 'ё', 'е')) text_pattern_ops); "
                "GRANT SELECT ON cartn TO ")
            + data.role());
        // Opens a new connection on every call, so that the second search meets the schema as the
        // loader left it and not what an earlier session found. It returns the names and, through
        // text, the statement that the connection uses in place of the plain query.
        const auto search = [&](const QString& pattern, QString* text) {
            lookup::AdoConnection connection(QStringLiteral("ADOCon"), data.connectionString());
            lookup::indexPensionerTable(connection);
            lookup::AdoQuery query(connection, QStringLiteral("ADOcart"), lookup::pensionerQuerySql(),
                                   lookup::pensionerRowLimit);
            query.setParameter(0, 3.0);
            query.setParameter(1, pattern);
            query.open();
            *text = connection.statementText(lookup::pensionerQuerySql());
            QStringList found;
            for (int row = 0; row < query.rowCount(); ++row)
                found << query.records()->value(row, 1).toString();
            return found;
        };
        QString text;
        // Has to stand before the search that gives the warning. It also works as a check: the
        // test fails if the message never comes.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("ADOCon: в базе данных .* нет функции поиска "
                                                               "cartn_search.*nadbavka-load-postgres --replace")));
        // "Петров Пётр" is found by the case number 3 and "Смирнова Ёлка" by the pattern, with Ё
        // matching the typed е. "Смирнов Иван" fits neither.
        QCOMPARE(search(QStringLiteral("смирнова ел%"), &text),
                 (QStringList{QStringLiteral("Петров Пётр"), QStringLiteral("Смирнова Ёлка")}));
        // The statement is the plain query unchanged, so the cards were found without the search
        // function.
        QCOMPARE(text, lookup::pensionerQuerySql());

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("carta.db"));
        // The same search now has one card to find, which fits by number and by name and must be
        // given once. "Петров Пётр", who had the number 3 before, must be gone.
        const std::vector<Card> cards{{.delo = 3, .nampns = "Смирнова Ёлка", .adres = "b", .pstind = "2"}};
        nadbavka::cards::writeCardFile(file.toStdString(), cards);
        const ToolRun run = loadTool({QStringLiteral("--from"), file, QStringLiteral("--schema"), data.role(),
                                      QStringLiteral("--grant"), data.role(), QStringLiteral("--replace"), adminUri()});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QCOMPARE(search(QStringLiteral("смирнова ел%"), &text), QStringList{QStringLiteral("Смирнова Ёлка")});
        QCOMPARE(text, lookup::postgresPensionerQuerySql());
    }

    // A database in another encoding than UTF-8 (WIN1251, where normalize()
    // refuses to run and no text holds a combining mark): the names arrive
    // whole and are found as in a UTF-8 one.
    void aDatabaseInWin1251()
    {
        // The process number keeps test runs at the same time from sharing a database. Lower-case
        // letters, digits and underscores need no quotes in the SQL below.
        const std::string database = "nbt_win1251_" + std::to_string(QCoreApplication::applicationPid());
        // Each call opens a session of its own, which ends with the statement that uses it, so
        // none stays open between making the database and dropping it.
        const auto admin = [] {
            return nadbavka::pgcards::PgSession(
                QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 connect_timeout=10")
                    .arg(qEnvironmentVariable("NADBAVKA_PG_HOST"), qEnvironmentVariable("NADBAVKA_PG_PORT"),
                         qEnvironmentVariable("NADBAVKA_PG_DATABASE"), qEnvironmentVariable("NADBAVKA_PG_ADMIN"))
                    .toStdString());
        };
        // Only template0 may be copied into another encoding, as the other templates could hold
        // text in their own. The C locale goes with every encoding.
        admin().exec("CREATE DATABASE " + database
                         + " ENCODING 'WIN1251' TEMPLATE template0 LC_COLLATE 'C' LC_CTYPE 'C'",
                     "making the database");
        // Runs however the test ends, as a failed QVERIFY2 returns at once. Being declared before
        // the connection and the query, it is destroyed after them, so their session is over by
        // then; FORCE ends any other that still holds the database.
        const auto dropDatabase = qScopeGuard([&] {
            try {
                admin().exec("DROP DATABASE " + database + " WITH (FORCE)", "dropping the database");
            } catch (const std::exception& e) {
                // An exception that left the guard's destructor would end the whole test program,
                // so a failed drop is only reported.
                qWarning("%s", e.what());
            }
        });
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("carta.db"));
        const std::vector<Card> cards{{.delo = 1, .nampns = "Ёжиков Пётр", .adres = "a", .pstind = "1"},
                                      {.delo = 2, .nampns = "Ежов Иван", .adres = "a", .pstind = "1"},
                                      {.delo = 3, .nampns = "Иванов Илья", .adres = "a", .pstind = "1"}};
        nadbavka::cards::writeCardFile(file.toStdString(), cards);
        QString uri = adminUri();
        // Keeps everything up to and including the last slash, so that the new database's name
        // takes the place of the old one.
        uri.truncate(uri.lastIndexOf(QLatin1Char('/')) + 1);
        uri += QString::fromStdString(database);
        // No --replace, as the new database has no table yet, and no --schema or --grant: the
        // program connects below with the same URI and so as the same user.
        const ToolRun run = loadTool({QStringLiteral("--from"), file, uri});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));

        lookup::AdoConnection connection(QStringLiteral("ADOCon"), uri);
        lookup::indexPensionerTable(connection);
        lookup::AdoQuery query(connection, QStringLiteral("ADOcart"), lookup::pensionerQuerySql(),
                               lookup::pensionerRowLimit);
        QStringList found;
        // One list gathers the rows of both patterns: "ёж%" gives the two names with Ё and Е, and
        // "ИВ%", typed in capitals, gives "Иванов Илья".
        for (const QString& pattern : {QStringLiteral("ёж%"), QStringLiteral("ИВ%")}) {
            query.setParameter(0, 0);
            query.setParameter(1, pattern);
            query.open();
            for (int row = 0; row < query.rowCount(); ++row)
                found << query.records()->value(row, 1).toString();
            query.close();
        }
        found.sort(); // by code point: Ё (U+0401) comes first
        QCOMPARE(
            found,
            (QStringList{QStringLiteral("Ёжиков Пётр"), QStringLiteral("Ежов Иван"), QStringLiteral("Иванов Илья")}));
    }

    // The plan of the program's query through its own session names the
    // indexes that answer each part of it, and reads the table only for
    // a pattern that begins with a wildcard.
    void eachSearchIsServedFromItsIndex_data()
    {
        QTest::addColumn<int>("pd");
        QTest::addColumn<QString>("pf");
        QTest::addColumn<bool>("readsTheTable");
        QTest::newRow("case number") << 4711 << "SOS" << false;
        QTest::newRow("a name beginning") << 0 << "смирнов%" << false;
        QTest::newRow("_ then letters") << 0 << "_мирнов%" << false;
        QTest::newRow("every name") << 0 << "%" << false;
        // The one row that expects the table to be read: a pattern that begins with "%" and goes
        // on gives no beginning to look up in an index.
        QTest::newRow("a wildcard first") << 0 << "%ильич" << true;
    }
    void eachSearchIsServedFromItsIndex()
    {
        QFETCH(int, pd);
        QFETCH(QString, pf);
        QFETCH(bool, readsTheTable);
        nadbavka::cards::CardGenerator generator(5);
        std::vector<Card> cards;
        // The table has to be large enough for an index to pay, because PostgreSQL's planner may
        // read a very small one whole whatever indexes it has.
        for (int i = 0; i < 2000; ++i)
            cards.push_back(generator.next());
        PostgresCards data(cards);
        lookup::AdoConnection connection(QStringLiteral("ADOCon"), data.connectionString());
        lookup::indexPensionerTable(connection);
        connection.open();
        // The program hands its row limit to AdoQuery apart from the SQL text, so it is added here
        // by hand; the planner takes a limit into account when it chooses a plan.
        QString sql = connection.statementText(lookup::pensionerQuerySql()) + QStringLiteral("\nLIMIT 5");
        // Makes sure that the session uses the search function. With the plain query the plan
        // would describe another statement.
        QVERIFY2(sql.contains(QLatin1String("cartn_search")), qPrintable(sql));
        // The values are written into the text so that the plan is made for them. The pattern goes
        // between quotes as it is, so a data row must not contain a quote.
        sql.replace(QLatin1String(":PD"), QString::number(pd))
            .replace(QLatin1String(":PF"), QLatin1Char('\'') + pf + QLatin1Char('\''));
        QSqlQuery query(connection.database());
        QVERIFY(query.exec(QStringLiteral("EXPLAIN ") + sql));
        QString plan;
        // EXPLAIN returns one row for each line of the plan and does not run the query.
        while (query.next())
            plan += query.value(0).toString() + QLatin1Char('\n');
        // Expected in every plan, even for the number 0, because the search always asks for the
        // case number beside the name.
        QVERIFY2(plan.contains(QLatin1String("cartn_delo")), qPrintable(plan));
        // The two checks are opposites: a search served from its index names cartn_nampns and has
        // no Seq Scan, while "%ильич" must show the Seq Scan and no index on names.
        QVERIFY2(plan.contains(QLatin1String("cartn_nampns")) != readsTheTable, qPrintable(plan));
        QVERIFY2(plan.contains(QLatin1String("Seq Scan")) == readsTheTable, qPrintable(plan));
    }
};

// Provides a main() with a QCoreApplication, so the tests need no display. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestLoadPostgres)
#include "tst_load_postgres.moc"

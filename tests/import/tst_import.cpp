// nadbavka-import as an administrator runs it: Access files made by others
// and CSV files, read back beside what mdb-export prints for them; the
// values that do not fit; the target replaced whole or left as it was; a
// running program's record source across the replacement; a PostgreSQL
// table.

#include "cards/card_file_writer.h"
#include "lookup/ado_connection.h"
#include "lookup/ado_query.h"
#include "lookup/pensioner_query.h"
#include "support/card_files.h"
#include "support/postgres_cards.h"
#include "support/test_engine.h"
#include "support/tool_runs.h"
#include "tests/support/mdb/card_table.h"
#include "tests/support/mdb/mdb_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs the built nadbavka-import as a process of its own, at the path the build sets in a macro.
// The tests judge a run by what its user would see: the exit code, the text on standard error and
// the files it leaves.
ToolRun importTool(const QStringList& arguments)
{
    return runTool(QStringLiteral(NADBAVKA_IMPORT), arguments);
}

// The path of a sample file in the source tree. The tree's root comes from the environment, so a
// run without NADBAVKA_SOURCE_DIR looks under /tests/import/fixtures and finds nothing there.
QString fixture(const char* name)
{
    return qEnvironmentVariable("NADBAVKA_SOURCE_DIR") + QStringLiteral("/tests/import/fixtures/")
        + QString::fromLatin1(name);
}

// Writes the bytes as given, with no translation of line ends, which the tests of \r\n and \n
// depend on. A file already there is cut to nothing first. A failure ends the whole run, since a
// QVERIFY in a helper would only return to the caller, which would then go on without its file.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The rows of a query on an SQLite file, opened read-only.
QStringList rowsOf(const QString& database, const QString& sql)
{
    QStringList rows;
    {
        // The connection lives in a block of its own because removeDatabase below wants no
        // QSqlDatabase object left that still uses the name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rows"));
        db.setDatabaseName(database);
        // Without this option SQLite would make a missing file and open it empty. Read-only, a
        // database the import did not write fails to open and stops the run here.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            qFatal("cannot open %s", qPrintable(database));
        rows = tableRows(db, sql);
    }
    // Frees the name "rows" for the next call. Some tests call this helper several times, and the
    // connection is added under the same name each time.
    QSqlDatabase::removeDatabase(QStringLiteral("rows"));
    return rows;
}

// The cards in the order they were stored, which the tests compare with the order of the source. A
// row is its four values joined by bars, a missing value written NULL and an empty text as
// nothing: "9||з|NULL" has an empty name and no postal index.
QStringList cardsOf(const QString& database)
{
    return rowsOf(database, QStringLiteral("SELECT delo, nampns, adres, pstind FROM cartN ORDER BY rowid"));
}

// What mdb-export prints for the table, read by another CSV reader (the
// sqlite3 shell's .import): the four columns, in the table's own order.
QStringList mdbExportRows(const QString& mdb, const QString& table, const QStringList& columns, const QString& charset,
                          const QString& csv)
{
    QProcess exporter;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Tells libmdb the code page of a Jet 3 file, whose text is stored in single bytes. Jet 4
    // stores Unicode, so there the setting changes nothing. It is added to a copy of the test's
    // own environment, so that PATH and the rest still reach mdb-export.
    environment.insert(QStringLiteral("MDB_JET3_CHARSET"), charset);
    exporter.setProcessEnvironment(environment);
    // The export stays on disk under the caller's name, and accessFilesArriveAsMdbExportPrintsThem
    // imports it afterwards as a CSV source.
    exporter.setStandardOutputFile(csv);
    exporter.start(QStringLiteral("mdb-export"), {mdb, table});
    if (!exporter.waitForFinished() || exporter.exitCode() != 0)
        qFatal("mdb-export failed");
    // The database must not exist yet: .import takes the column names from the header line only
    // when it makes the table, and would add to a table already there. The callers meet this by
    // giving a csv path in a fresh temporary folder.
    const QString reference = csv + QStringLiteral(".ref.db");
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {reference, QStringLiteral(".import --csv %1 ref").arg(csv)});
    if (!shell.waitForFinished() || shell.exitCode() != 0)
        qFatal("sqlite3 .import failed: %s", shell.readAllStandardError().constData());
    QStringList quoted; // mdb-export prints no value as an empty one
    // Turns the empty fields back into NULL, so an empty text in the Access file comes out as NULL
    // here too; a caller that has empty texts must treat its own side the same way. A column may
    // be named twice and is then selected twice.
    for (const QString& column : columns)
        quoted << QStringLiteral("nullif(\"%1\", '')").arg(column);
    return rowsOf(reference, QStringLiteral("SELECT %1 FROM ref ORDER BY rowid").arg(quoted.join(QLatin1Char(','))));
}

// Pairs the tool's four column names with the source's by position, so the list needs at least
// four entries, in the order delo, nampns, adres, pstind. {"EmployeeID", "LastName", "Address",
// "PostalCode"} becomes --column delo=EmployeeID --column nampns=LastName and so on.
QStringList columnOptions(const QStringList& columns)
{
    QStringList options;
    const char* names[] = {"delo", "nampns", "adres", "pstind"};
    for (int i = 0; i < 4; ++i)
        options << QStringLiteral("--column") << QString::fromLatin1(names[i]) + QLatin1Char('=') + columns[i];
    return options;
}

// The names in a folder, sorted, by which the tests show that no new file or lock was left behind.
// QDir::System brings in pipes, which anInterruptedImportLeavesTheOldFile counts; subfolders are
// left out, links to files are not.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

const QByteArray cardsHeader = "delo,nampns,adres,pstind\n";

// A card in the same form as the rows read back from a database, so that the two can be compared
// as strings. {1002, "", "", ""} gives "1002|||", and the card without a number gives
// "NULL|Безномерный Пётр|NULL|NULL".
QString rowOf(const Card& card)
{
    const auto text = [](const std::optional<std::string>& value) {
        return value ? QString::fromStdString(*value) : QStringLiteral("NULL");
    };
    return QStringList{card.delo ? QString::number(*card.delo) : QStringLiteral("NULL"), text(card.nampns),
                       text(card.adres), text(card.pstind)}
        .join(QLatin1Char('|'));
}

// Numbered copies of a line, each followed by the line end, the last one too. The numbers make the
// lines differ, so a piece of a long address that is lost, doubled or out of place shows up in the
// comparison.
std::string lines(const std::string& line, int count, const char* end)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += line + std::to_string(i) + end;
    return text;
}

// A department's cartN: Cyrillic with Ё, line breaks of both kinds, NULL
// beside an empty text, the case numbers the rule keeps and lists, and
// addresses kept in the row, on one long-value page and over several.
std::vector<Card> departmentCards()
{
    // The sample cards come first, fourteen of them, and departmentFilesArriveExactly expects row
    // numbers counted from there: 1001 is row 15, 1002 is row 16. A card added to the samples, or
    // put between these, moves the numbers in the messages.
    std::vector<Card> cards = sampleCards();
    cards.push_back({1001, "Ёлкина Алёна Фёдоровна", "Село \"Ёлкино\", дом 5\r\nЁлкинский р-н", "990101"});
    cards.push_back({1002, "", "", ""});
    cards.push_back({std::nullopt, "Безномерный Пётр", std::nullopt, std::nullopt});
    // Forty lines of 16 characters, a number and \r\n make 791 characters, too many to count as a
    // short text yet few enough for one page.
    cards.push_back({0, "Нулёва Нина", lines("ул. Ёлочная, д. ", 40, "\r\n"), "990102"});
    // The least 32-bit integer, written as a difference because 2147483648 itself does not fit an
    // int. The address is 400 lines of 20 characters, a number and \n, 9492 characters in all,
    // more than a page of 4096 bytes (Jet 4) or 2048 (Jet 3) can take, so it has to be split.
    cards.push_back({-2147483647 - 1, "Минимов Ян", lines("Строка адреса \"кв.\" ", 400, "\n"), "990103"});
    return cards;
}

} // namespace

// The class has no fields: a test makes its own folder, source and target, so one can be run alone
// or in another order. The usual test takes a digest and a file list before the run, calls
// importTool, and then compares exit code, messages, digest and files.
class TestImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each file read through libmdb, and once more as the CSV that
    // mdb-export writes of it: both give what mdb-export prints, line
    // breaks in addresses and memos kept, text in the file's code page.
    void accessFilesArriveAsMdbExportPrintsThem_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QString>("charset");
        QTest::addColumn<QString>("sample"); // one card as it must arrive
        QTest::newRow("Jet 3, CP1252, multi-line addresses")
            << fixture("nwind.mdb") << "Employees" << QStringList{"EmployeeID", "LastName", "Address", "PostalCode"}
            << "CP1252"
            << "6|Suyama|Coventry House\r\nMiner Rd.|EC2 7JR";
        // One source column fills both nampns and pstind here, so the import must not take a
        // column as used up once it has been matched.
        QTest::newRow("Jet 4, a memo, one column twice")
            << fixture("DateTestDatabase.mdb") << "DateTest"
            << QStringList{"IDCol", "ShortTextCol", "LongTextCol", "ShortTextCol"} << "CP1251"
            << "6|No new line|New line\r\nin field|No new line";
        // The file spells these names with capitals, as SupplierID. The reference query still
        // finds its columns because SQLite compares column names without regard to case, and the
        // import has to do the same for the table and the columns.
        QTest::newRow("Jet 3, accents in CP1252, names in another letter case")
            << fixture("nwind.mdb") << "suppliers" << QStringList{"supplierid", "ContactName", "Address", "City"}
            << "CP1252"
            << "18|Guylène Nodier|203, Rue des Francs-Bourgeois|Paris";
    }
    void accessFilesArriveAsMdbExportPrintsThem()
    {
        QFETCH(QString, file);
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        QFETCH(QString, charset);
        QFETCH(QString, sample);
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("export.csv"));
        const QStringList expected = mdbExportRows(file, table, columns, charset, csv);
        // Checks the reference before anything is compared with it. Were mdb-export to print text
        // in the wrong code page or lose the line breaks, an import with the same fault would
        // otherwise agree with it.
        QVERIFY2(expected.contains(sample), qPrintable(expected.join(QLatin1Char('\n'))));

        const QString fromAccess = dir.filePath(QStringLiteral("access.db"));
        // --charset gets the same code page as mdb-export did, since the two readings can only
        // agree on accented letters if they decode them alike.
        ToolRun run = importTool(QStringList{QStringLiteral("--table"), table, QStringLiteral("--charset"), charset}
                                 + columnOptions(columns) + QStringList{file, fromAccess});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QCOMPARE(cardsOf(fromAccess), expected);

        const QString fromCsv = dir.filePath(QStringLiteral("csv.db"));
        // No --table or --charset this time: the tool refuses them for a CSV file, as
        // importsThatFail shows. The column options are still needed, because the export's header
        // carries the Access names.
        run = importTool(QStringList{csv, fromCsv} + columnOptions(columns)); // options may come last
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QCOMPARE(cardsOf(fromCsv), expected);
    }

    // The department's own kind of file, by the defaults alone (table cartN,
    // its four columns, CP1251 for Jet 3): each card arrives exactly as it
    // was written, NULL apart from an empty text, and as mdb-export prints it.
    void departmentFilesArriveExactly_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("charset"); // what the file is written in, and --charset if not CP1251
        QTest::newRow("Jet 4") << int(nadbavka::mdb::Format::Jet4) << "CP1251";
        QTest::newRow("Jet 3, CP1251") << int(nadbavka::mdb::Format::Jet3) << "CP1251";
        QTest::newRow("Jet 3, CP866 by --charset") << int(nadbavka::mdb::Format::Jet3) << "CP866";
    }
    void departmentFilesArriveExactly()
    {
        QFETCH(int, format);
        QFETCH(QString, charset);
        QTemporaryDir dir;
        const QString mdb = dir.filePath(QStringLiteral("carta.mdb"));
        const std::vector<Card> cards = departmentCards();
        // The table is built from the cards with the writer used for the tests, under the default
        // names, so the import below needs neither --table nor --column.
        nadbavka::mdb::Table table{"cartN", nadbavka::mdb::cardColumns(), {}};
        for (const Card& card : cards)
            table.rows.push_back(nadbavka::mdb::cardRow(card));
        nadbavka::mdb::writeMdb(mdb.toStdString(), static_cast<nadbavka::mdb::Format>(format), {table},
                                charset.toStdString());
        // What must arrive is taken from the cards themselves and not from another reader. This is
        // the comparison that tells NULL from an empty text, which the one with mdb-export below
        // cannot do.
        QStringList written;
        for (const Card& card : cards)
            written << rowOf(card);

        const QString database = dir.filePath(QStringLiteral("carta.db"));
        // For CP1251 the option is left out on purpose, so that the rows with that code page test
        // the default.
        const QStringList options
            = charset == QLatin1String("CP1251") ? QStringList{} : QStringList{QStringLiteral("--charset"), charset};
        const ToolRun run = importTool(options + QStringList{mdb, database});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QCOMPARE(cardsOf(database), written);
        QStringList printed = mdbExportRows(mdb, QStringLiteral("cartN"), {"delo", "nampns", "adres", "pstind"},
                                            charset, dir.filePath(QStringLiteral("export.csv")));
        // mdb-export prints NULL and an empty text alike, and mdbExportRows turns both into NULL,
        // so the imported side has its empty texts made NULL as well before the two are compared.
        // delo is a number and needs no such step.
        QCOMPARE(rowsOf(database,
                        QStringLiteral("SELECT delo, nullif(nampns, ''), nullif(adres, ''), "
                                       "nullif(pstind, '') FROM cartN ORDER BY rowid")),
                 printed);
        // The row numbers follow from departmentCards: fourteen samples, then 1001 as row 15,
        // which has nothing to list, then the four unusual cards as rows 16 to 19. No line numbers
        // are expected, since an Access table has none.
        for (const char* said : {"row 16: delo \"1002\", nampns \"\"", "row 17: delo NULL", "row 18: delo \"0\"",
                                 "row 19: delo \"-2147483648\""})
            QVERIFY2(run.errors.contains(QString::fromUtf8(said)), qPrintable(run.errors));
    }

    // Kept as they are and listed by row, the case numbers stored as numbers.
    void valuesKeptAndListed()
    {
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("cards.csv"));
        writeFile(csv,
                  cardsHeader
                      + "1,\"Иванов Иван\",\"ул. Лесная, д. 1\r\nг. Тальвинск\",\"990001\"\n"
                        ",\"Без Номера\",\"а\",\"990002\"\n"
                        "0,\"Нулёв\",\"б\",\"990003\"\n"
                        "123456,\"Долгов\",\"в\",\"990004\"\n"
                        "-5,\"Минусов\",\"г\",\"990005\"\n"
                        "007,\"Семёркин\",\"д\",\"990006\"\n"
                        "12.00,\"Дробнов\",\"е\",\"990007\"\n"
                        "8,,\"ж\",\"990008\"\n"
                        "9,\"\",\"з\",\n"
                        "10,\"Безадресный\",,\"990010\"\n"
                        "11,\"Кавычкин \"\"Бык\"\"\",\"a\"\"b,c\",\"\"\r\n");
        const QString database = dir.filePath(QStringLiteral("carta.db"));
        const ToolRun run = importTool({csv, database});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        // An unquoted empty field arrives as NULL and a quoted one as an empty text: compare the
        // names of cards 8 and 9, or the last fields of 9 and 11. The parentheses around the list
        // keep its commas from being taken as further arguments of the macro.
        QCOMPARE(cardsOf(database),
                 (QStringList{
                     "1|Иванов Иван|ул. Лесная, д. 1\r\nг. Тальвинск|990001",
                     "NULL|Без Номера|а|990002",
                     "0|Нулёв|б|990003",
                     "123456|Долгов|в|990004",
                     "-5|Минусов|г|990005",
                     "7|Семёркин|д|990006",
                     "12|Дробнов|е|990007",
                     "8|NULL|ж|990008",
                     "9||з|NULL",
                     "10|Безадресный|NULL|990010",
                     "11|Кавычкин \"Бык\"|a\"b,c|",
                 }));
        // The strings above look the same for the number 7 and the text '7', so the stored type is
        // asked for here. Ten of the eleven cards count; the one without a number has the type
        // null.
        QCOMPARE(rowsOf(database, QStringLiteral("SELECT count(*) FROM cartN WHERE typeof(delo) = 'integer'")),
                 QStringList{"10"});
        // The counts come from the rows above: row 2 has no number, row 3 has 0, rows 4 and 5 are
        // out of range, rows 8 and 9 have no name (one NULL, one empty), row 10 has no address.
        // That makes seven different rows. Zero has a heading of its own and is not counted again
        // among those below 1.
        for (const char* said : {"1 row kept without a case number (delo)", "row 2 (line 4): delo NULL",
                                 "1 row kept with the case number 0", "row 3 (line 5)",
                                 "2 rows kept with a case number below 1 or of more than five digits",
                                 "row 4 (line 6): delo \"123456\"", "row 5 (line 7): delo \"-5\"",
                                 "2 rows kept without a name (nampns)", "row 8 (line 10): delo \"8\", nampns NULL",
                                 "row 9 (line 11): delo \"9\", nampns \"\"", "1 row kept without an address (adres)",
                                 "row 10 (line 12)", "11 cards from", "7 of them kept with the values listed above"})
            QVERIFY2(run.errors.contains(QString::fromUtf8(said)), qPrintable(run.errors));
        QCOMPARE(filesIn(dir.path()), (QStringList{"cards.csv", "carta.db"}));
    }

    // A case number that is not a whole number stops the import: the old
    // file stays byte for byte, and the new one is gone.
    void caseNumbersRefused_data()
    {
        QTest::addColumn<QByteArray>("delo");
        QTest::addColumn<QString>("says");
        QTest::newRow("text") << QByteArray("\"12a\"") << "row 2 (line 3): delo \"12a\"";
        // The value decides and not the decimal point: 12.00 in valuesKeptAndListed is kept as 12,
        // while 12.5 has no whole number to be stored as.
        QTest::newRow("a fraction") << QByteArray("12.5") << "row 2 (line 3): delo \"12.5\"";
        // One more than 2147483647, the greatest 32-bit integer. The least one, -2147483648, is
        // accepted in departmentFilesArriveExactly, so the two tests hold the range from both
        // ends.
        QTest::newRow("past the column's range") << QByteArray("2147483648") << "delo \"2147483648\"";
        QTest::newRow("a blank before it") << QByteArray("\" 12\"") << "delo \" 12\"";
        // 1e3 would be the whole number 1000, but this way of writing it is refused, like the
        // blank above: a number parser that takes either would let these rows through.
        QTest::newRow("an exponent") << QByteArray("1e3") << "delo \"1e3\"";
    }
    void caseNumbersRefused()
    {
        QFETCH(QByteArray, delo);
        QFETCH(QString, says);
        CardFolder data(sampleCards());
        const QByteArray before = fileDigest(data.database());
        const QString csv = data.folder() + QStringLiteral("/cards.csv");
        writeFile(csv, cardsHeader + "1,\"А\",\"б\",\"1\"\n" + delo + ",\"В\",\"г\",\"2\"\n3,\"Д\",\"е\",\"3\"\n");
        const ToolRun run = importTool({csv, data.database()});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(QStringLiteral("1 row refused: the case number (delo) is not a whole number")),
                 qPrintable(run.errors));
        QVERIFY2(run.errors.contains(says), qPrintable(run.errors));
        // The verdict has to be the last thing printed, after the listed rows, and has to name the
        // target that was kept.
        QVERIFY2(
            run.errors.endsWith(QStringLiteral("nadbavka-import: 1 row refused (listed above): %1 stays as it was\n")
                                    .arg(data.database())),
            qPrintable(run.errors));
        QCOMPARE(fileDigest(data.database()), before);
        QCOMPARE(filesIn(data.folder()), (QStringList{"cards.csv", "carta.db"}));
    }

    // What stops an import before or while it reads, each in one line: the
    // old file stays, and no new file is left beside it.
    void importsThatFail_data()
    {
        QTest::addColumn<QStringList>("arguments"); // SOURCE TARGET appended
        QTest::addColumn<QByteArray>("csv");        // the source, when not an Access file
        QTest::addColumn<QString>("says");
        const QStringList employees = QStringList{QStringLiteral("--table"), QStringLiteral("Employees")}
            + columnOptions({"EmployeeID", "LastName", "Address", "PostalCode"});
        // CustomerID holds text, so not one of the 91 rows has a case number that fits. The total
        // in the message shows that the reading goes on past the first refused row and counts the
        // rest.
        QTest::newRow("text case numbers in an Access file")
            << QStringList{"--table",  "Customers",          "--column", "delo=CustomerID",
                           "--column", "nampns=ContactName", "--column", "pstind=PostalCode",
                           "--column", "adres=Address"}
            << QByteArray() << "91 rows refused (listed above)";
        QTest::newRow("no table cartN") << QStringList{} << QByteArray()
                                        << "nwind.mdb: no table cartN (there are: Order Details, Orders,";
        // Only the table is named, so the tool looks for its default column names, which Employees
        // does not have.
        QTest::newRow("no such column") << QStringList{"--table", "Employees"} << QByteArray()
                                        << "table Employees: no column delo (there are: EmployeeID, LastName,";
        QTest::newRow("a picture for a name")
            << QStringList{"--table", "Employees", "--column", "delo=EmployeeID", "--column", "nampns=Photo"}
            << QByteArray() << "column Photo holds binary data, not what nampns takes";
        QTest::newRow("a code page iconv does not know")
            << employees + QStringList{"--charset", "CP9999"} << QByteArray() << "--charset CP9999: not a code page";
        QTest::newRow("a quote left open") << QStringList{} << cardsHeader + "1,\"А\",\"б\n\n"
                                           << "cards.csv, line 4: a quoted field that never ends (it begins on line 2)";
        QTest::newRow("text after a closing quote") << QStringList{} << cardsHeader + "1,\"А\"x,\"б\",\"1\"\n"
                                                    << "cards.csv, line 2: text after the closing quote of a field";
        QTest::newRow("a field short") << QStringList{} << cardsHeader + "1,\"А\",\"б\",\"1\"\n2,\"В\",\"г\"\n"
                                       << "cards.csv, row 2 (line 3): 3 fields where the header names 4 columns";
        // In UTF-8 the byte C8 must be followed by one from 80 to BF, and E2 is not, so the name
        // is already wrong at its first two bytes.
        QTest::newRow("not UTF-8") << QStringList{} << cardsHeader + "1,\"\xc8\xe2\xe0\xed\xee\xe2\",\"б\",\"1\"\n"
                                   << "row 1 (line 2): the nampns column is not UTF-8 text";
        QTest::newRow("a column missing") << QStringList{} << QByteArray("delo,nampns,adres\n1,\"А\",\"б\"\n")
                                          << "header line: no column pstind (there are: delo, nampns, adres)";
        // Column names match without regard to case, so Delo and DELO both answer to delo. The
        // header alone is enough to refuse the file; there are no cards under it.
        QTest::newRow("a column twice") << QStringList{} << QByteArray("Delo,DELO,nampns,adres,pstind\n")
                                        << "column delo is not one name: Delo and DELO";
        QTest::newRow("--table for a CSV file") << QStringList{"--table", "cartN"} << cardsHeader
                                                << "cards.csv is not an Access file, and --table and --charset are";
        QTest::newRow("an empty file") << QStringList{} << QByteArray("") << "cards.csv: the file is empty";
        QTest::newRow("no cards") << QStringList{} << cardsHeader << "cards.csv holds no cards: ";
    }
    void importsThatFail()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, csv);
        QFETCH(QString, says);
        CardFolder data(sampleCards());
        const QByteArray before = fileDigest(data.database());
        QString source = fixture("nwind.mdb");
        // The test is for null and not for empty. The row "an empty file" gives QByteArray(""),
        // which is empty but not null and must still be written out as a CSV file, while
        // QByteArray() means that nwind.mdb is the source.
        if (!csv.isNull()) {
            source = data.folder() + QStringLiteral("/cards.csv");
            writeFile(source, csv);
        }
        const ToolRun run = importTool(arguments + QStringList{source, data.database()});
        QCOMPARE(run.exitCode, 1);
        // Refused rows are listed on lines of their own before the verdict (91 of them for
        // Customers), so only the last line is compared.
        const QString lastLine = run.errors.trimmed().section(QLatin1Char('\n'), -1);
        QVERIFY2(lastLine.startsWith(QStringLiteral("nadbavka-import: ")) && lastLine.contains(says),
                 qPrintable(run.errors));
        QCOMPARE(fileDigest(data.database()), before);
        // The folder held carta.db, and cards.csv as well when the source is one; a count above
        // that would mean a new file or a lock left behind.
        QCOMPARE(filesIn(data.folder()).size(), csv.isNull() ? 1 : 2);
    }

    // Damage that mdb-export passes over (a row left out without a word, an
    // empty memo and a line on standard error) stops the import.
    void damageLibmdbPassesOverStopsTheImport_data()
    {
        QTest::addColumn<QByteArray>("near"); // the bytes the damage is found by
        QTest::addColumn<int>("rowsPrinted");
        QTest::addColumn<QString>("says");
        QTest::newRow("a row marked as deleted in its page's list of rows")
            << QByteArray("Pre-1900 years") << 5
            << "the table says it holds 6 rows, but 5 could be read (is the file damaged, or was it caught while"
               " being written?)";
        QTest::newRow("a memo of a kind libmdb does not know")
            << QByteArray("\xff\xfeYear 9999") << 6
            << "table DateTest, row 2: the row cannot be read whole (libmdb: Unhandled memo field flags = 20)";
    }
    void damageLibmdbPassesOverStopsTheImport()
    {
        QFETCH(QByteArray, near);
        QFETCH(int, rowsPrinted);
        QFETCH(QString, says);
        QTemporaryDir dir;
        QFile original(fixture("DateTestDatabase.mdb"));
        QVERIFY(original.open(QIODevice::ReadOnly));
        QByteArray bytes = original.readAll();
        // The damage is placed relative to a text known to be in the fixture, so no fixed offset
        // is written here. The checks on the old bytes below fail the test if another fixture has
        // something else in these places.
        const qsizetype at = bytes.indexOf(near);
        QVERIFY(at > 0);
        if (near.startsWith("Pre")) {
            // The data page's first row marked as deleted in its list of rows.
            const qsizetype page = at / 4096 * 4096;
            // Rounding down to a multiple of 4096, the Jet 4 page size, gives the start of the
            // page the text is on. Its first byte is the page's type, and 1 is a data page; in a
            // page of another type byte 15 would mean something else.
            QCOMPARE(bytes[page], '\x01');
            // The list of rows begins at byte 14 with two bytes for each row, low byte first, so
            // byte 15 is the high byte of the first entry. 0x40 there is bit 0x4000 of the entry,
            // the deleted mark; setting it with an OR keeps the row's offset in the other bits.
            bytes[page + 15] = static_cast<char>(bytes[page + 15] | 0x40);
        } else {
            // The memo's flags, in the high byte of its length before the text.
            QCOMPARE(bytes[at - 9], '\x80');
            bytes[at - 9] = '\x20';
        }
        const QString damaged = dir.filePath(QStringLiteral("damaged.mdb"));
        writeFile(damaged, bytes);
        const QStringList columns{"IDCol", "ShortTextCol", "LongTextCol", "ShortTextCol"};
        // Shows that the damage is of the kind meant: mdbExportRows ends the run if mdb-export
        // fails, so getting here means it reported success, with five rows or with all six.
        QCOMPARE(mdbExportRows(damaged, QStringLiteral("DateTest"), columns, QStringLiteral("CP1251"),
                               dir.filePath(QStringLiteral("x.csv")))
                     .size(),
                 rowsPrinted);

        const ToolRun run
            = importTool(QStringList{QStringLiteral("--table"), QStringLiteral("DateTest")} + columnOptions(columns)
                         + QStringList{damaged, dir.filePath(QStringLiteral("carta.db"))});
        QCOMPARE(run.exitCode, 1);
        // Exactly one line break means that libmdb's own complaint does not appear as a second
        // line beside the tool's message.
        QVERIFY2(run.errors.contains(says) && run.errors.count(QLatin1Char('\n')) == 1, qPrintable(run.errors));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("carta.db"))));
    }

    // Targets the import must not replace, named relative to the folder targetsRefused sets up.
    // The messages are matched in part, since the full ones also carry the path of a temporary
    // folder.
    void targetsRefused_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("says");
        QTest::newRow("a symbolic link") << "link.db"
                                         << "link.db is a symbolic link to carta.db: give the file itself";
        QTest::newRow("an Access file (the arguments swapped)")
            << "copy.mdb"
            << "copy.mdb is not an SQLite database: not replacing it (SOURCE and TARGET swapped?)";
        QTest::newRow("a folder") << "sub"
                                  << "sub is not a regular file";
        QTest::newRow("in a folder anyone may write to") << "open/carta.db"
                                                         << "anyone may write to this folder (mode 777)";
    }
    // Sets up the four kinds of target side by side, runs one import at one of them, and checks
    // that the refusal changed none of the files, not just the one named.
    void targetsRefused()
    {
        QFETCH(QString, target);
        QFETCH(QString, says);
        CardFolder data(sampleCards());
        const QDir folder(data.folder());
        QVERIFY(QFile::link(QStringLiteral("carta.db"), folder.filePath(QStringLiteral("link.db"))));
        QVERIFY(QFile::copy(fixture("nwind.mdb"), folder.filePath(QStringLiteral("copy.mdb"))));
        QVERIFY(folder.mkdir(QStringLiteral("sub")) && folder.mkdir(QStringLiteral("open")));
        // Set with chmod after the folder is made, because the mode mkdir gives is cut by the
        // umask: with the common 022 the folder would be 0755 and the import would have no reason
        // to refuse it.
        QVERIFY(chmod(qPrintable(folder.filePath(QStringLiteral("open"))), 0777) == 0);
        QVERIFY(QFile::copy(data.database(), folder.filePath(QStringLiteral("open/carta.db"))));
        const QStringList before = filesIn(data.folder()) + filesIn(folder.filePath(QStringLiteral("open")));
        const QByteArray copyBefore = fileDigest(folder.filePath(QStringLiteral("copy.mdb")));
        const QByteArray cardsBefore = fileDigest(data.database());

        // The source lies in another folder, so that the file lists before and after hold nothing
        // but the targets and what the tool might add.
        QTemporaryDir elsewhere;
        const QString csv = elsewhere.filePath(QStringLiteral("cards.csv"));
        writeFile(csv, cardsHeader + "1,\"А\",\"б\",\"1\"\n");
        const ToolRun run = importTool({csv, folder.filePath(target)});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(says) && run.errors.count(QLatin1Char('\n')) == 1, qPrintable(run.errors));
        QCOMPARE(filesIn(data.folder()) + filesIn(folder.filePath(QStringLiteral("open"))), before);
        QCOMPARE(fileDigest(folder.filePath(QStringLiteral("copy.mdb"))), copyBefore);
        QCOMPARE(fileDigest(data.database()), cardsBefore);
        // Unchanged cards would not be enough here: the link itself must still be one, and not
        // have been replaced by a file of the same name.
        QVERIFY(QFileInfo(folder.filePath(QStringLiteral("link.db"))).isSymLink());
    }

    // The new file takes the old one's mode (and, for root, its owner);
    // a file that was not there is 0644 whatever the umask.
    void theNewFileTakesTheOldOnesModeAndOwner_data()
    {
        QTest::addColumn<int>("oldMode"); // 0: no old file
        QTest::addColumn<int>("newMode");
        QTest::newRow("0640") << 0640 << 0640;
        QTest::newRow("0604") << 0604 << 0604;
        QTest::newRow("no old file") << 0 << 0644;
    }
    void theNewFileTakesTheOldOnesModeAndOwner()
    {
        QFETCH(int, oldMode);
        QFETCH(int, newMode);
        QTemporaryDir dir;
        const QString database = dir.filePath(QStringLiteral("carta.db"));
        // Giving a file to another user takes root's rights, so the owner is set and checked only
        // when the tests run as root; the mode is checked either way.
        const bool asRoot = geteuid() == 0;
        if (oldMode != 0) {
            nadbavka::cards::writeCardFile(database.toStdString(), sampleCards());
            QVERIFY(chmod(qPrintable(database), static_cast<mode_t>(oldMode)) == 0);
            if (asRoot)
                QVERIFY(chown(qPrintable(database), 4321, 4322) == 0);
        }
        const QString csv = dir.filePath(QStringLiteral("cards.csv"));
        writeFile(csv, cardsHeader + "1,\"А\",\"б\",\"1\"\n");
        // The tool inherits this umask. A new file made with 0644 would come out as 0644 & ~077 =
        // 0600, and one made with 0640 also as 0600, so the expected modes are reached only if the
        // tool sets them itself.
        const mode_t umaskBefore = umask(077);
        const ToolRun run = importTool({QStringLiteral("--accept"), csv, database}); // one card for the fourteen
        // Put back before the first check, because a failing QVERIFY returns from the test at once
        // and would leave the strict umask to the tests after it.
        umask(umaskBefore);
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        struct stat info {};
        QVERIFY(stat(qPrintable(database), &info) == 0);
        // The mask keeps the permission bits with setuid, setgid and sticky, and drops the file
        // type, which st_mode holds in the bits above.
        QCOMPARE(static_cast<int>(info.st_mode & 07777), newMode);
        if (asRoot && oldMode != 0)
            QCOMPARE((QList<unsigned>{info.st_uid, info.st_gid}), (QList<unsigned>{4321, 4322}));
        QCOMPARE(cardsOf(database), QStringList{"1|А|б|1"});
    }

    // Interrupted while it waits for its source (a pipe): the new file
    // goes, the old one stays.
    void anInterruptedImportLeavesTheOldFile()
    {
        CardFolder data(sampleCards());
        const QByteArray before = fileDigest(data.database());
        const QString pipe = data.folder() + QStringLiteral("/cards.csv");
        // A pipe as the source lets the test hold the tool in the middle of its reading: it waits
        // for more for as long as the other end is open.
        QVERIFY(mkfifo(qPrintable(pipe), 0600) == 0);
        QProcess tool;
        // Started directly and not through importTool, since the test has to act while the tool is
        // still running.
        tool.start(QStringLiteral(NADBAVKA_IMPORT), {pipe, data.database()});
        // Opening the pipe returns once the tool opens it, which it does
        // after making the new file.
        const int writer = open(qPrintable(pipe), O_WRONLY);
        QVERIFY(writer >= 0);
        // A header and one whole card, but no end of file, as the writer stays open. The tool has
        // begun a sound import and cannot finish it.
        const QByteArray some = cardsHeader + "1,\"А\",\"б\",\"1\"\n";
        QVERIFY(write(writer, some.constData(), static_cast<size_t>(some.size())) == some.size());
        // carta.db, cards.csv, the new file and the lock
        QCOMPARE(filesIn(data.folder()).size(), 4);
        kill(static_cast<pid_t>(tool.processId()), SIGTERM);
        QVERIFY(tool.waitForFinished());
        // Closed only after the tool has ended. Closed before the signal, it would give the tool
        // its end of file, and the import could come to an end of its own.
        close(writer);
        // QProcess reports CrashExit for a process ended by a signal. So the tool must clean up
        // and still die of SIGTERM, and not turn it into an ordinary exit code.
        QCOMPARE(tool.exitStatus(), QProcess::CrashExit);
        QCOMPARE(filesIn(data.folder()), (QStringList{"cards.csv", "carta.db"}));
        QCOMPARE(fileDigest(data.database()), before);
    }

    // A master that reads without a word, yet has lost its names, its
    // addresses or many of its cards, is refused naming the figures, unless
    // --accept says the change is right.
    void unusualChangesRefused_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("says");
        QTest::newRow("an Access file whose table says it has no text columns")
            << "mdb"
            << "20 of the 20 new cards (100.0 %) have no name (nampns), where 0 of the 20 in ";
        QTest::newRow("the addresses gone") << "no addresses"
                                            << "20 of the 20 new cards (100.0 %) have no address (adres)";
        QTest::newRow("a fifth of the cards gone") << "fewer"
                                                   << "the source has 16 cards, where ";
    }
    // Runs the same source twice on a target of twenty complete cards: first without --accept,
    // which must be refused with the old file unchanged, then with it, which must succeed.
    void unusualChangesRefused()
    {
        QFETCH(QString, source);
        QFETCH(QString, says);
        std::vector<Card> cards;
        for (int i = 1; i <= 20; ++i)
            cards.push_back({i, "Фамилия " + std::to_string(i), "ул. Садовая, д. " + std::to_string(i), "990001"});
        CardFolder data(cards);
        const QByteArray before = fileDigest(data.database());
        QString file = data.folder() + QStringLiteral("/carta.mdb");
        if (source == QLatin1String("mdb")) {
            nadbavka::mdb::Table table{"cartN", nadbavka::mdb::cardColumns(), {}};
            for (const Card& card : cards)
                table.rows.push_back(nadbavka::mdb::cardRow(card));
            nadbavka::mdb::writeMdb(file.toStdString(), nadbavka::mdb::Format::Jet4, {table});
            // The table definition's count of variable-length columns set to
            // 0: libmdb then reads every text as no value, and says nothing.
            QFile mdb(file);
            QVERIFY(mdb.open(QIODevice::ReadWrite));
            QByteArray bytes = mdb.readAll();
            bool patched = false;
            // Goes through the pages after the first, which is the file's header, for a table
            // definition (type 2) with a column count of 4 in bytes 45 and 46, low byte first, as
            // cartN has. Bytes 43 and 44 are the count of variable-length columns.
            for (qsizetype page = 4096; page < bytes.size(); page += 4096)
                if (bytes[page] == '\x02' && bytes[page + 45] == '\x04' && bytes[page + 46] == '\0') {
                    bytes[page + 43] = bytes[page + 44] = '\0';
                    patched = true;
                }
            // Without a match the file would be a sound one, and the failure further down would
            // seem to be the tool's. This check names the real reason.
            QVERIFY(patched);
            // readAll left the position at the end, so writing without the seek would append a
            // second copy. The file closes at the end of this block, before the tool opens it.
            mdb.seek(0);
            mdb.write(bytes);
        } else {
            file = data.folder() + QStringLiteral("/cards.csv");
            QByteArray csv = cardsHeader;
            // For "fewer" sixteen cards, names and addresses complete, so that the number of cards
            // is the one thing to object to: 4 of 20 are gone. For "no addresses" all twenty, with
            // nothing between the commas, as in 1,"Фамилия 1",,"990001", which is read as no
            // address.
            for (int i = 1; i <= (source == QLatin1String("fewer") ? 16 : 20); ++i)
                csv += QByteArray::number(i) + ",\"Фамилия " + QByteArray::number(i) + "\","
                    + (source == QLatin1String("fewer") ? "\"ул. Садовая\"" : "") + ",\"990001\"\n";
            writeFile(file, csv);
        }
        ToolRun run = importTool({file, data.database()});
        QCOMPARE(run.exitCode, 1);
        const QString lastLine = run.errors.trimmed().section(QLatin1Char('\n'), -1);
        QVERIFY2(lastLine.contains(says) && lastLine.contains(QStringLiteral("is the master damaged?"))
                     && lastLine.endsWith(QStringLiteral("stays as it was; if the change is right, import again"
                                                         " with --accept")),
                 qPrintable(run.errors));
        QCOMPARE(fileDigest(data.database()), before);
        // The source is not changed in between, so the refusal above was about the comparison with
        // the old cards and not about the file itself.
        run = importTool({QStringLiteral("--accept"), file, data.database()});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QCOMPARE(cardsOf(data.database()).size(), source == QLatin1String("fewer") ? 16 : 20);
    }

    // Two imports to one target at once: the second is refused while the
    // first holds the lock, and the lock goes with the import that held it.
    void aSecondImportIsRefusedWhileOneRuns()
    {
        CardFolder data(sampleCards());
        const QByteArray before = fileDigest(data.database());
        const QString csv = data.folder() + QStringLiteral("/cards.csv");
        writeFile(csv, cardsHeader + "1,\"А\",\"б\",\"1\"\n");
        const QString lock = data.database() + QStringLiteral(".import.lock");
        // The test takes the part of the first import by holding the lock at the name the tool
        // uses, the target's with .import.lock added. O_CLOEXEC keeps the descriptor out of the
        // tool, so the close below is enough to end the lock.
        const int held = open(qPrintable(lock), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
        QVERIFY(held >= 0 && flock(held, LOCK_EX) == 0);
        ToolRun run = importTool({QStringLiteral("--accept"), csv, data.database()});
        // Closing ends the lock but leaves the lock file in the folder. The second run must take a
        // file that is there and held by nobody, and the list at the end shows that it removes it
        // too.
        close(held);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(QStringLiteral("another nadbavka-import is replacing %1 (it holds %2): try again"
                                                    " when it has ended")
                                         .arg(data.database(), lock)),
                 qPrintable(run.errors));
        QCOMPARE(fileDigest(data.database()), before);
        run = importTool({QStringLiteral("--accept"), csv, data.database()});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QCOMPARE(filesIn(data.folder()), (QStringList{"cards.csv", "carta.db"}));
    }

    // What an import stopped by SIGKILL left beside the target goes with
    // the next import; a link, or a name of another pattern, stays.
    void leftoversOfAStoppedImportGo()
    {
        CardFolder data(sampleCards());
        const QString csv = data.folder() + QStringLiteral("/cards.csv");
        writeFile(csv, cardsHeader + "1,\"А\",\"б\",\"1\"\n");
        // The pattern is the target's name, .import- and six letters or digits. "Ab3xY9" fits and
        // goes; "notmine" has seven letters and stays; "Zz9999" fits but is a link, and stays for
        // that reason.
        writeFile(data.database() + QStringLiteral(".import-Ab3xY9"), "half a card file");
        writeFile(data.database() + QStringLiteral(".import-notmine"), "someone else's");
        QVERIFY(QFile::link(data.database(), data.database() + QStringLiteral(".import-Zz9999")));
        const ToolRun run = importTool({QStringLiteral("--accept"), csv, data.database()});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        // The removal has to be the first thing said, so it is done before the messages about the
        // cards.
        QVERIFY2(run.errors.startsWith(QStringLiteral("nadbavka-import: removed %1.import-Ab3xY9, which an import that"
                                                      " was stopped left\n")
                                           .arg(data.database())),
                 qPrintable(run.errors));
        QCOMPARE(filesIn(data.folder()),
                 (QStringList{"cards.csv", "carta.db", "carta.db.import-Zz9999", "carta.db.import-notmine"}));
    }

    // Names from the file (an Access table, a CSV header) as the messages
    // show them: line breaks and terminal escapes escaped, in the one line;
    // a name that only looks like the one wanted, with the letters of
    // another script that make it differ.
    void namesFromTheFileInMessages_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("name"); // of the table, or the header's second column
        QTest::addColumn<QString>("says");
        // Printed as it is, the line break would begin a new line that reads like the tool's own
        // verdict, and the escape sequence would clear the terminal.
        QTest::newRow("an Access table, escapes")
            << "mdb" << QByteArray("cart\nnadbavka-import: 0 cards\x1b[2J")
            << "no table cartN (there are: cart\\nnadbavka-import: 0 cards\\x1B[2J)";
        // The name brings its own quotes, because it holds a carriage return, which would
        // otherwise end the header line.
        QTest::newRow("a CSV column, escapes")
            << "csv" << QByteArray("\"nampns\x1b]0;x\x07\r\"")
            << "no column nampns (there are: delo, nampns\\x1B]0;x\\x07\\r, adres, pstind)";
        QTest::newRow("an Access table with a Cyrillic с")
            << "mdb" << QByteArray("сartN")
            << "no table cartN (there are: сartN); сartN is written with letters of another script: U+0441 CYRILLIC "
               "SMALL LETTER ES for c";
        // Names match without regard to case, so a Latin NAMPNS would have been accepted. The one
        // letter from another script is what makes it differ, and the message gives its
        // counterpart in lower case, as the wanted name has it.
        QTest::newRow("a CSV column with a Cyrillic а, in capitals")
            << "csv" << QByteArray("NАMPNS")
            << "no column nampns (there are: delo, NАMPNS, adres, pstind); NАMPNS is written with letters of another "
               "script: U+0410 CYRILLIC CAPITAL LETTER A for a";
    }
    void namesFromTheFileInMessages()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, name);
        QFETCH(QString, says);
        QTemporaryDir dir;
        QString source = dir.filePath(QStringLiteral("cards.csv"));
        if (kind == QLatin1String("mdb")) {
            source = dir.filePath(QStringLiteral("carta.mdb"));
            nadbavka::mdb::Table table{name.toStdString(), nadbavka::mdb::cardColumns(), {}};
            table.rows.push_back(nadbavka::mdb::cardRow({1, "А", "б", "1"}));
            nadbavka::mdb::writeMdb(source.toStdString(), nadbavka::mdb::Format::Jet4, {table});
        } else {
            // The name goes into the header as it stands, as the second field. The row below it is
            // sound, so the import can fail only over the name.
            writeFile(source, "delo," + name + ",adres,pstind\n1,\"А\",\"б\",\"1\"\n");
        }
        const ToolRun run = importTool({source, dir.filePath(QStringLiteral("carta.db"))});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(says), qPrintable(run.errors));
        QCOMPARE(run.errors.count(QLatin1Char('\n')), 1);
        QVERIFY(!run.errors.contains(QLatin1Char('\x1b')) && !run.errors.contains(QLatin1Char('\r')));
    }

    // An empty TARGET is refused before any reading.
    void anEmptyTargetIsRefusedAtOnce()
    {
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("cards.csv"));
        writeFile(csv, cardsHeader + "1,\"А\",\"б\",\"1\"\n");
        const ToolRun run = importTool({csv, QString()});
        // Exit code 2 is for a command line that cannot be used; the imports refused in the other
        // tests end with 1.
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(
            run.errors.startsWith(QStringLiteral("nadbavka-import wants a SOURCE and a TARGET, and TARGET is empty\n")),
            qPrintable(run.errors));
        QCOMPARE(filesIn(dir.path()), QStringList{"cards.csv"});
    }

    // The program's record source over the file while it is replaced: the
    // rows it holds stay until its next search, which reads the new file.
    void aRunningProgramSeesTheNewCardsAtItsNextSearch()
    {
        CardFolder data(sampleCards());
        lookup::AdoConnection connection(QStringLiteral("ADOCon"), data.database());
        lookup::AdoQuery query(connection, QStringLiteral("ADOcart"), lookup::pensionerQuerySql(), 5);
        // Fills in the parameters and opens the query again. Closing it first matters: the rows it
        // holds come from the last opening, and they are what the checks after the import look at.
        const auto search = [&] {
            query.setParameter(0, 4711.0);
            query.setParameter(1, QStringLiteral("SOS"));
            query.close();
            query.open();
            return query.fieldValue(QStringLiteral("nampns")).toString();
        };
        QCOMPARE(search(), QStringLiteral("ПЕТРОВА МАРИЯ СЕРГЕЕВНА"));

        const QString csv = data.folder() + QStringLiteral("/cards.csv");
        // The new card keeps the number 4711 under another name, so the same search finds a card
        // in either file, and the name tells which file it was read from.
        writeFile(csv, cardsHeader + "4711,\"Новикова Мария Сергеевна\",\"ул. Новая, д. 1\",\"990002\"\n");
        const ToolRun run = importTool({QStringLiteral("--accept"), csv, data.database()});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        // Asked without a new search, with the file already replaced: the old name must still be
        // there. The search on the next line must then give the new one, on the same connection
        // and query objects.
        QCOMPARE(query.fieldValue(QStringLiteral("nampns")).toString(), QStringLiteral("ПЕТРОВА МАРИЯ СЕРГЕЕВНА"));
        QCOMPARE(search(), QStringLiteral("Новикова Мария Сергеевна"));
        QCOMPARE(query.fieldValue(QStringLiteral("adres")).toString(), QStringLiteral("ул. Новая, д. 1"));
    }

    // Through the card loader: the same cards as in a file, read back
    // through the program's own session; a refused import leaves the old table.
    void intoAPostgresTable()
    {
        if (!postgresUnavailable().isEmpty())
            QSKIP(qPrintable(postgresUnavailable()));
        // One card that neither source below contains, so finding it shows that the old table was
        // left, and its absence that the table was replaced.
        PostgresCards data({{.delo = 1, .nampns = "Прежний", .adres = "x", .pstind = "1"}});
        const QString admin
            = QStringLiteral("postgresql://%1@%2:%3/%4")
                  .arg(qEnvironmentVariable("NADBAVKA_PG_ADMIN"), qEnvironmentVariable("NADBAVKA_PG_HOST"),
                       qEnvironmentVariable("NADBAVKA_PG_PORT"), qEnvironmentVariable("NADBAVKA_PG_DATABASE"));
        // The import connects as the administrator, while the program reads as the role of this
        // test. The role's name serves as the schema too, and --grant names who may read the new
        // table.
        const QStringList server{QStringLiteral("--schema"), data.role(), QStringLiteral("--grant"), data.role()};
        // Opens a new connection for each call, with the program's own connection string. It sees
        // what the import has committed, and it fails if the role was not given the right to read.
        const auto rowsOnServer = [&] {
            lookup::AdoConnection connection(QStringLiteral("ADOCon"), data.connectionString());
            connection.open();
            return tableRows(connection.database(),
                             QStringLiteral("SELECT delo, nampns, adres, pstind FROM cartN ORDER BY delo"));
        };

        // CustomerID is text, so the rows are refused as in importsThatFail; here the old table
        // must survive on the server.
        const QStringList customers = QStringList{"--table", "Customers"}
            + columnOptions({"CustomerID", "ContactName", "Address", "PostalCode"});
        ToolRun run = importTool(customers + server + QStringList{fixture("nwind.mdb"), admin});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(rowsOnServer(), QStringList{"1|Прежний|x|1"});

        QTemporaryDir dir;
        const QStringList columns{"EmployeeID", "LastName", "Address", "PostalCode"};
        // These rows are in the file's order and those from the server are sorted by delo. The two
        // lists can be compared because the EmployeeID values rise through the table.
        const QStringList expected = mdbExportRows(fixture("nwind.mdb"), QStringLiteral("Employees"), columns,
                                                   QStringLiteral("CP1252"), dir.filePath(QStringLiteral("e.csv")));
        run = importTool(QStringList{"--table", "Employees", "--charset", "CP1252"} + columnOptions(columns) + server
                         + QStringList{fixture("nwind.mdb"), admin});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QVERIFY2(run.errors.contains(QStringLiteral("9 cards from")), qPrintable(run.errors));
        QCOMPARE(rowsOnServer(), expected);
    }
};

// Gives the tests an application object without a window system, so they also run on a machine
// that has no display.
QTEST_GUILESS_MAIN(TestImport)
#include "tst_import.moc"

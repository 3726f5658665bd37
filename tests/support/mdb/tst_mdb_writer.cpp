// Access files from the tests' own writer, read back by mdbtools (the
// reader the import tool is built on): every value must come back exactly.

#include "cards/card_generator.h"
#include "tests/support/mdb/card_table.h"
#include "tests/support/mdb/mdb_writer.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace nadbavka::mdb;

namespace {

// mdb-export without quotes, with separators that no value holds: what it
// prints is then the values themselves.
const QString fieldSeparator = QString(QChar(0x1f));
const QString rowSeparator = QString(QChar(0x1e));

// An exit code of -1 means that the tool did not start, ran out of time or crashed; in the first
// two cases err holds the reason.
struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

ToolRun runTool(const QString& program, const QStringList& arguments, const QStringList& environment = {})
{
    QProcess process;
    QProcessEnvironment settings = QProcessEnvironment::systemEnvironment();
    // Split at the first "=" only, so that a value may hold more of them: A=b=c sets A to b=c. The
    // settings are laid over the test's own environment.
    for (const QString& setting : environment)
        settings.insert(setting.section('=', 0, 0), setting.section('=', 1));
    process.setProcessEnvironment(settings);
    process.start(program, arguments);
    // Waits up to five minutes. A program that could not be started ends up here as well, not only
    // one that is too slow.
    if (!process.waitForFinished(300000))
        return {-1, {}, program.toUtf8() + " did not run: " + process.errorString().toUtf8()};
    // After a crash exitCode() means nothing, so it is replaced by a value that no check takes for
    // success.
    const int exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return {exitCode, process.readAllStandardOutput(), process.readAllStandardError()};
}

QByteArray bytes(const std::string& text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QByteArrayList expectedLines(const Table& table)
{
    QByteArrayList lines;
    QByteArrayList header;
    for (const Column& column : table.columns)
        header.append(bytes(column.name));
    lines.append(header.join(fieldSeparator.toLatin1()));
    for (const std::vector<Value>& row : table.rows) {
        QByteArray line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0)
                line += fieldSeparator.toLatin1();
            if (row[i])
                line += bytes(*row[i]);
        }
        lines.append(line);
    }
    return lines;
}

// The same form as nadbavka-mdb-nulls prints: a row of "1", NULL, "" and "x" gives 1011 and a line
// feed. An empty text counts as a value.
QByteArray expectedNullMasks(const Table& table)
{
    QByteArray masks;
    for (const std::vector<Value>& row : table.rows) {
        for (const Value& value : row)
            masks += value ? '1' : '0';
        masks += '\n';
    }
    return masks;
}

// The names are spelled as mdb-schema prints them. A text column's size is in characters in both
// formats, so a wrong length in bytes in the file shows up here.
QString typeInSchema(const Column& column)
{
    switch (column.type) {
    case ColumnType::LongInteger:
        return "Long Integer";
    case ColumnType::Integer:
        return "Integer";
    case ColumnType::Double:
        return "Double";
    case ColumnType::Text:
        return QString("Text (%1)").arg(column.textSize);
    case ColumnType::Memo:
        return "Memo/Hyperlink (255)";
    }
    return {};
}

QByteArray schemaOf(const Table& table)
{
    QString schema = "CREATE TABLE [" + QString::fromStdString(table.name) + "]\n (\n";
    // The comma, space and line feed stand between columns, and the last column has the line feed
    // alone. The text must match to the byte, since it is looked for as one piece in the tool's
    // output.
    for (std::size_t i = 0; i < table.columns.size(); ++i)
        schema += "\t[" + QString::fromStdString(table.columns[i].name) + "]\t\t\t" + typeInSchema(table.columns[i])
            + (i + 1 < table.columns.size() ? ", \n" : "\n");
    return (schema + ");\n").toUtf8();
}

// What mdb-export, libmdb's row reader, mdb-count and mdb-schema make of one table, against
// what was written: empty when they agree, else the first difference.
QString readBackMismatch(const QString& file, const Table& table, const QStringList& environment = {})
{
    const QString name = QString::fromStdString(table.name);
    const ToolRun exported
        = runTool("mdb-export", {"-Q", "-d", fieldSeparator, "-R", rowSeparator, file, name}, environment);
    // A message on stderr fails the check even when the exit code is 0, so that a reader's warning
    // about the file does not pass unseen.
    if (exported.exitCode != 0 || !exported.err.isEmpty())
        return "mdb-export failed: " + QString::fromUtf8(exported.err);
    QByteArrayList lines = exported.out.split(rowSeparator.at(0).toLatin1());
    // Every record ends in the separator, so the split leaves one empty piece after the last. It
    // is taken off here; otherwise it would count as a surplus line.
    if (lines.isEmpty() || !lines.takeLast().isEmpty())
        return "mdb-export's output does not end with a row";
    const QByteArrayList expected = expectedLines(table);
    // Runs to the longer of the two lists, so that a lost row or an extra one is reported as "(no
    // line)" on the side that lacks it.
    for (qsizetype i = 0; i < std::max(lines.size(), expected.size()); ++i) {
        const QByteArray got = i < lines.size() ? lines[i] : "(no line)";
        const QByteArray want = i < expected.size() ? expected[i] : "(no line)";
        if (got != want)
            return QString("line %1 of %2: got\n%3\nwanted\n%4")
                .arg(i)
                .arg(name, QString::fromUtf8(got), QString::fromUtf8(want));
    }
    // Catches a NULL written as an empty text or the reverse, which the comparison above cannot
    // see. The tool's stderr goes into the message, as a run that failed part way shows up only as
    // missing masks.
    const ToolRun nulls = runTool(NADBAVKA_MDB_NULLS, {file, name}, environment);
    if (nulls.out != expectedNullMasks(table))
        return "NULL where there is a value, or the other way round:\n" + QString::fromUtf8(nulls.out + nulls.err);
    const ToolRun count = runTool("mdb-count", {file, name}, environment);
    if (count.out != QByteArray::number(static_cast<qsizetype>(table.rows.size())) + "\n")
        return "mdb-count says " + QString::fromUtf8(count.out + count.err);
    // Looked for inside the output, not compared with the whole of it, because mdb-schema prints
    // more than the table's definition.
    const ToolRun schema = runTool("mdb-schema", {"-T", name, file}, environment);
    if (schema.exitCode != 0 || !schema.out.contains(schemaOf(table)))
        return "mdb-schema says\n" + QString::fromUtf8(schema.out + schema.err) + "\nwanted\n"
            + QString::fromUtf8(schemaOf(table));
    return {};
}

// The order counts: mdb-tables -1 prints one name a line, and the result is compared as a whole,
// so an extra, missing or moved table fails.
QByteArray tableList(const std::vector<Table>& tables)
{
    QByteArray list;
    for (const Table& table : tables)
        list += bytes(table.name) + "\n";
    return list;
}

// Counts pieces, not bytes or characters: repeated("Ёж", 50) is 100 characters and 200 bytes of
// UTF-8.
std::string repeated(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// The numbers begin at 1 and make each line different, so that a piece of a long memo lost,
// doubled or out of place changes the text. "a", 2 and "\n" give "a 1\na 2\n".
std::string numberedLines(const std::string& line, int count, const std::string& end)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += line + " " + std::to_string(i) + end;
    return text;
}

// Cards with what a real card file holds and what it might: Cyrillic with Ё,
// quotes, commas, tabs, line breaks of both kinds, empty text beside NULL,
// the extreme case numbers, a name as long as its column, and memos kept in
// the row, on one long-value page and over several. In JET3 the rows pass
// 256 and 512 bytes, meet an offset of exactly 256, and one ends where the
// reader finds a spare jump-table entry.
Table awkwardCards()
{
    const std::string fullName = repeated("Ёж", 50);
    // 81 lines of 6 characters and 5 more make 491, one byte each in CP1251. The JET3 row's
    // offsets follow from this length, so a change here can lose the edge case the row is for.
    const std::string inRow = repeated("абвгд\n", 81) + "ёжзий";
    return {"cartN",
            cardColumns(),
            {{"1", "Иванов Иван Иванович", "г. Москва,\nул. Ленина, д. 1, кв. 2", "101000"},
             {"-2147483648", "Ёлкина Алёна Фёдоровна", "Село \"Ёлкино\", дом 5", ""},
             {"2147483647", "O'Brien, \"Jack\"", "", std::nullopt},
             {"0", std::nullopt, std::nullopt, std::nullopt},
             {std::nullopt, "", "tab\there; semicolon", "000000"},
             {"42", fullName, numberedLines("ул. Ёлочная, д.", 40, "\r\n"), "6\"9,1"},
             {"43", "Mixed Смешанный 123 текст", numberedLines("Строка адреса, \"кв.\"", 400, "\n"), "123456"},
             {"44", "ЁЖИК ёжик", "\n\nпосле двух пустых строк\n", "пять"},
             {"45", fullName, repeated("д. 7, кв. 9\n", 45), "1"},
             {"46", "x", inRow, ""},
             {"47", fullName, repeated("Ё", 139), "123456"}}};
}

// One way to write the cards and read them back. The environment goes to the reading tools only,
// and a declared code page also makes the test expect that reading without that environment goes
// wrong.
struct ReadBackCase {
    const char* name;
    Format format;
    const char* charset;
    std::optional<int> declaredCodePage;
    QStringList environment;
    // Rows with characters that this case's encoding has but others may lack; the rows of
    // awkwardCards() go through every charset listed.
    std::vector<std::vector<Value>> extraRows;
};

// Built once and shared: readsBackExactly_data() hands out indexes into this list and
// readsBackExactly() looks them up, so both must see the same order.
const std::vector<ReadBackCase>& readBackCases()
{
    static const std::vector<ReadBackCase> cases{
        {"JET4",
         Format::Jet4,
         "CP1251",
         std::nullopt,
         {},
         {{"100", "Ѐ Ā: no compressed form", "café, naïve", "№"}, {"101", "\uFEFFв начале", "€ ™ «»", "ⅩⅡ"}}},
        {"JET3 CP1251, code page in the file",
         Format::Jet3,
         "CP1251",
         std::nullopt,
         {},
         {{"100", "№ € ™ «»", "Ў ў Ї ї", "№1"}}},
        {"JET3 KOI8-R, code page in the file", Format::Jet3, "KOI8-R", std::nullopt, {}, {}},
        {"JET3 MacCyrillic, named to the reader",
         Format::Jet3,
         "MACCYRILLIC",
         std::nullopt,
         {"MDB_JET3_CHARSET=MACCYRILLIC"},
         {}},
        {"JET3 CP1251 in a file that says 1252, named to the reader",
         Format::Jet3,
         "CP1251",
         1252,
         {"MDB_JET3_CHARSET=CP1251"},
         {}},
    };
    return cases;
}

// A writer left unfinished removes its file; the case does not matter.
bool refuses(Format format, const std::vector<Table>& tables, const std::string& charset = "CP1251")
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("refused.mdb").toStdString();
    try {
        writeMdb(path, format, tables, charset);
    } catch (const std::runtime_error&) {
        // The exception alone is not enough, the file must be gone too. A std::logic_error is not
        // caught, so a misuse of the writer does not pass for a refusal.
        return !QFileInfo::exists(QString::fromStdString(path));
    }
    return false;
}

// Takes any number of values, so that a row too short for its columns can be made as well.
Table oneCard(std::vector<Value> row)
{
    return {"cartN", cardColumns(), {std::move(row)}};
}

} // namespace

// The slots share one temporary directory, which goes away with the object, so each uses file
// names of its own. A slot ending in _data supplies the rows for the test of the same name, and
// QTest calls that test once for each of them.
class TestMdbWriter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void readsBackExactly_data();
    void readsBackExactly();
    void manyRowsOverManyPages_data();
    void manyRowsOverManyPages();
    void usageMapOverSeveralBitmapPages();
    void severalTablesWithTheirOwnNames_data();
    void severalTablesWithTheirOwnNames();
    void refusesWhatItCannotWrite();
    void makeMdbFromCsv();
    void makeMdbWithCards();
    void makeMdbLeavesNothingOnAnError();

private:
    QTemporaryDir dir_;
};

// QTest runs this first and skips the other tests when it fails, so a missing mdbtools gives one
// clear message in place of a failure in each test.
void TestMdbWriter::initTestCase()
{
    const ToolRun version = runTool("mdb-ver", {"--version"});
    QVERIFY2(version.exitCode == 0, "mdbtools is not installed: tools/install-deps test installs it");
}

void TestMdbWriter::readsBackExactly_data()
{
    // Only the index travels through QTest's table, so ReadBackCase need not be known to Qt's
    // meta-type system.
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < readBackCases().size(); ++i)
        QTest::newRow(readBackCases()[i].name) << static_cast<int>(i);
}

void TestMdbWriter::readsBackExactly()
{
    QFETCH(int, index);
    const ReadBackCase& test = readBackCases()[static_cast<std::size_t>(index)];
    Table cards = awkwardCards();
    cards.rows.insert(cards.rows.end(), test.extraRows.begin(), test.extraRows.end());
    const QString file = dir_.filePath(QString("cards-%1.mdb").arg(index));
    writeMdb(file.toStdString(), test.format, {cards}, test.charset, test.declaredCodePage);

    QCOMPARE(runTool("mdb-ver", {file}).out, QByteArray(test.format == Format::Jet3 ? "JET3\n" : "JET4\n"));
    QCOMPARE(runTool("mdb-tables", {"-1", file}).out, QByteArray("cartN\n"));
    const QString mismatch = readBackMismatch(file, cards, test.environment);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    // Tests whether a code page was given, not its value, so 0 would count too. The same file is
    // read once more without the environment: if that still matched, the declared page would have
    // had no effect.
    if (test.declaredCodePage)
        QVERIFY2(!readBackMismatch(file, cards).isEmpty(), "the file does not name the code page it was told to");
}

void TestMdbWriter::manyRowsOverManyPages_data()
{
    QTest::addColumn<bool>("jet3");
    QTest::newRow("JET4") << false;
    QTest::newRow("JET3") << true;
}

// More data pages than a usage map in the definition's row can list, so the
// map is a list of bitmap pages.
void TestMdbWriter::manyRowsOverManyPages()
{
    QFETCH(bool, jet3);
    Table cards{"cartN", cardColumns(), {}};
    nadbavka::cards::CardGenerator generator(17);
    for (int i = 0; i < 20000; ++i)
        cards.rows.push_back(cardRow(generator.next()));
    const QString file = dir_.filePath(jet3 ? "many-jet3.mdb" : "many-jet4.mdb");
    writeMdb(file.toStdString(), jet3 ? Format::Jet3 : Format::Jet4, {cards});

    const qint64 pageSize = jet3 ? 2048 : 4096;
    // This comes to 984 pages for JET3 and 472 for JET4. The file's size counts pages of every
    // kind, not only the table's data pages, so the check asks for over 100 more.
    const qint64 inRowMapPages = jet3 ? (128 - 5) * 8 : (64 - 5) * 8;
    QVERIFY(QFileInfo(file).size() / pageSize > inRowMapPages + 100);
    const QString mismatch = readBackMismatch(file, cards);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

// Each long memo takes a long-value page of its own, so that the data pages
// spread past the page numbers that the first bitmap page covers.
void TestMdbWriter::usageMapOverSeveralBitmapPages()
{
    // 2044 bytes of 8 pages each cover 16352 pages. The 17000 rows below, with a long-value page
    // each, take the file past that.
    const int pagesPerBitmap = (2048 - 4) * 8;
    // 4000 bytes in UTF-8 but 2000 in CP1251, so one memo fits on a 2048-byte page and two do not.
    const std::string memo = repeated("Ё", 2000);
    Table cards{"cartN", cardColumns(), {}};
    // The cut goes by two bytes, the length of Ё in UTF-8, so it never splits a letter. It takes 0
    // to 6 letters off, so neighbouring rows differ in length and a memo read from the wrong page
    // is likely to show.
    for (int i = 0; i < 17000; ++i)
        cards.rows.push_back({std::to_string(i), "Номер " + std::to_string(i), memo.substr(2 * (i % 7)), "1"});
    const QString file = dir_.filePath("bitmaps-jet3.mdb");
    writeMdb(file.toStdString(), Format::Jet3, {cards});

    QVERIFY(QFileInfo(file).size() / 2048 > pagesPerBitmap + 100);
    const QString mismatch = readBackMismatch(file, cards);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TestMdbWriter::severalTablesWithTheirOwnNames_data()
{
    // The same two rows, JET4 and JET3, serve this test.
    manyRowsOverManyPages_data();
}

// Tables and columns named otherwise than cartN's, one of them empty, one
// with the other number types, in the order they were written.
void TestMdbWriter::severalTablesWithTheirOwnNames()
{
    QFETCH(bool, jet3);
    // In CP1251 the three memos of the last table take 510 bytes each and its texts 255 each: 2040
    // bytes before any offsets or headers, on a page of 2048.
    const std::vector<Table> tables{
        {"Employees",
         {{"EmployeeID", ColumnType::LongInteger},
          {"LastName", ColumnType::Text, 20},
          {"Address", ColumnType::Memo},
          {"Extension", ColumnType::Text, 4}},
         {{"1", "Davolio", "507 - 20th Ave. E.\r\nApt. 2A", "5467"}, {"2", "Fuller", std::nullopt, std::nullopt}}},
        {"Пустая", {{"номер", ColumnType::LongInteger}}, {}},
        {"Числа",
         {{"Код", ColumnType::Integer}, {"Сумма", ColumnType::Double}, {"Описание", ColumnType::Text, 50}},
         {{"-32768", "3.5", "минимум"}, {"32767", "-1e+20", std::nullopt}, {std::nullopt, std::nullopt, ""}}},
        {"cartN", cardColumns(), {{"500", "Петров Пётр Петрович", "пос. Дальний", "650000"}}},
        // Memos short enough for the row, but not all three beside two full texts.
        {"Wide",
         {{"a", ColumnType::Text},
          {"b", ColumnType::Text},
          {"m1", ColumnType::Memo},
          {"m2", ColumnType::Memo},
          {"m3", ColumnType::Memo}},
         {{repeated("а", 255), repeated("б", 255), repeated("один\n", 102), repeated("два\n\n", 102),
           repeated("три\r\n", 102)}}},
    };
    const QString file = dir_.filePath(jet3 ? "tables-jet3.mdb" : "tables-jet4.mdb");
    writeMdb(file.toStdString(), jet3 ? Format::Jet3 : Format::Jet4, tables);

    QCOMPARE(runTool("mdb-tables", {"-1", file}).out, tableList(tables));
    // Read back only after the whole file is written, so damage that a later table did to an
    // earlier one is seen.
    for (const Table& table : tables) {
        const QString mismatch = readBackMismatch(file, table);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }
}

void TestMdbWriter::refusesWhatItCannotWrite()
{
    const auto jet3 = Format::Jet3;
    const auto jet4 = Format::Jet4;
    // One letter more than the longest name in awkwardCards(), which is accepted. The limit is in
    // characters, as those 100 letters are already 200 bytes of UTF-8.
    QVERIFY(refuses(jet4, {oneCard({"1", repeated("я", 101), "", ""})}));
    QVERIFY(refuses(jet3, {oneCard({"1", "", "", "1234567"})}));
    QVERIFY(refuses(jet4, {oneCard({"12a", "", "", ""})}));
    // One above the largest 32-bit signed number.
    QVERIFY(refuses(jet4, {oneCard({"2147483648", "", "", ""})}));
    // An empty text is no number; a missing number has to be given as nullopt.
    QVERIFY(refuses(jet3, {oneCard({"", "", "", ""})}));
    // CP1251 has no Chinese characters, and the writer must refuse them, not put something else in
    // their place.
    QVERIFY(refuses(jet3, {oneCard({"1", "汉字", "", ""})}));
    // Four bytes of UTF-8 stand for a character above U+FFFF, which does not fit into one 16-bit
    // unit of UCS-2.
    QVERIFY(refuses(jet4, {oneCard({"1", "\xF0\x9F\x98\x80", "", ""})}));
    // 0xC3 begins a two-byte sequence, but 0x28 cannot continue one, so this is not UTF-8.
    QVERIFY(refuses(jet4, {oneCard({"1", "\xC3\x28", "", ""})}));
    // Three values for four columns.
    QVERIFY(refuses(jet4, {oneCard({"1", "", ""})}));
    // Names that differ only in case count as the same, for tables here and for columns in the
    // next check.
    QVERIFY(refuses(jet4, {{"cartN", cardColumns(), {}}, {"CARTN", cardColumns(), {}}}));
    QVERIFY(refuses(jet3, {{"t", {{"a", ColumnType::Text}, {"A", ColumnType::Memo}}, {}}}));
    QVERIFY(refuses(jet3, {{"t", {{"a", ColumnType::Text, 256}}, {}}}));
    QVERIFY(refuses(jet4, {{"", cardColumns(), {}}}));
    // Without tables, nothing but the charset's name can be the cause.
    QVERIFY(refuses(jet3, {}, "NO-SUCH-CHARSET"));
}

// Quotes doubled, line breaks inside quotes (LF and CR LF), records ending
// in CR LF, an empty text in quotes beside NULL, the last line unended; the
// file names code page 1252 for its CP1251 text.
void TestMdbWriter::makeMdbFromCsv()
{
    const QString csv = dir_.filePath("staff.csv");
    QFile file(csv);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The header and the second record end in CR LF, the first and third in LF, and the fourth in
    // nothing, so one file tries each kind of ending.
    file.write("id,name,notes,ext\r\n"
               "1,\"Davolio\",\"507 - 20th Ave. E.\nApt. 2A\",\"5467\"\n"
               "2,\"Fuller \"\"Andy\"\"\",,\"\"\r\n"
               "3,\"Ёлкин, Пётр\",\"строка\r\nвторая\",\n"
               ",\"\",,\"x\"");
    file.close();
    // An unquoted empty field is expected as NULL and a quoted one as an empty text: the second
    // record has both, NULL in notes and "" in ext.
    const Table staff{"Staff",
                      {{"id", ColumnType::LongInteger},
                       {"name", ColumnType::Text, 40},
                       {"notes", ColumnType::Memo},
                       {"ext", ColumnType::Text, 4}},
                      {{"1", "Davolio", "507 - 20th Ave. E.\nApt. 2A", "5467"},
                       {"2", "Fuller \"Andy\"", std::nullopt, ""},
                       {"3", "Ёлкин, Пётр", "строка\r\nвторая", std::nullopt},
                       {std::nullopt, "", std::nullopt, "x"}}};
    const QString output = dir_.filePath("staff.mdb");
    const ToolRun made = runTool(NADBAVKA_MAKE_MDB,
                                 {"--jet3", "--charset", "CP1251", "--code-page", "1252", "--table", "Staff",
                                  "--columns", "id:long,name:text:40,notes:memo,ext:text:4", "--csv", csv, output});
    QVERIFY2(made.exitCode == 0, made.err.constData());
    QCOMPARE(runTool("mdb-ver", {output}).out, QByteArray("JET3\n"));
    // Must fail without the reader's charset setting, as the file declares 1252 for text in
    // CP1251. Only the next reading, with the setting, has to match.
    QVERIFY(!readBackMismatch(output, staff).isEmpty());
    const QString mismatch = readBackMismatch(output, staff, {"MDB_JET3_CHARSET=CP1251"});
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TestMdbWriter::makeMdbWithCards()
{
    Table cards{"cartN", cardColumns(), {}};
    // The same seed and count as the tool gets below, so both must come to the same cards in the
    // same order.
    nadbavka::cards::CardGenerator generator(5);
    for (int i = 0; i < 500; ++i)
        cards.rows.push_back(cardRow(generator.next()));
    const QString output = dir_.filePath("generated.mdb");
    const ToolRun made = runTool(NADBAVKA_MAKE_MDB, {"--cards", "500", "--seed", "5", output});
    QVERIFY2(made.exitCode == 0, made.err.constData());
    // No format was asked for, so this also fixes JET4 as the tool's default.
    QCOMPARE(runTool("mdb-ver", {output}).out, QByteArray("JET4\n"));
    const QString mismatch = readBackMismatch(output, cards);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TestMdbWriter::makeMdbLeavesNothingOnAnError()
{
    const QString csv = dir_.filePath("broken.csv");
    const QString output = dir_.filePath("broken.mdb");
    QFile file(csv);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("delo,nampns,adres,pstind\n1,\"a\",\"b\",\"1\"\n2,\"never closed,,\n");
    file.close();
    ToolRun made = runTool(NADBAVKA_MAKE_MDB, {"--csv", csv, output});
    QCOMPARE(made.exitCode, 1);
    QVERIFY2(made.err.contains("line 3"), made.err.constData());
    QVERIFY(!QFileInfo::exists(output) && !QFileInfo::exists(output + ".partial"));

    // Opening for writing alone empties the file, so nothing of the broken text before is left.
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Well-formed CSV this time, with a pstind of seven characters, one more than the column
    // takes. The message must name both the line and the column.
    file.write("delo,nampns,adres,pstind\n1,\"a\",\"b\",\"1234567\"\n");
    file.close();
    made = runTool(NADBAVKA_MAKE_MDB, {"--csv", csv, output});
    QCOMPARE(made.exitCode, 1);
    QVERIFY2(made.err.contains("line 2") && made.err.contains("pstind"), made.err.constData());
    QVERIFY(!QFileInfo::exists(output) && !QFileInfo::exists(output + ".partial"));

    QVERIFY(file.open(QIODevice::WriteOnly));
    // The CSV file now plays an output that already exists. Without --force the tool must fail and
    // leave its bytes alone; with --force the same path becomes a database of three cards.
    file.write("stays as it was");
    file.close();
    QCOMPARE(runTool(NADBAVKA_MAKE_MDB, {"--cards", "3", csv}).exitCode, 1);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("stays as it was"));
    file.close();
    QCOMPARE(runTool(NADBAVKA_MAKE_MDB, {"--force", "--cards", "3", csv}).exitCode, 0);
    QCOMPARE(runTool("mdb-count", {csv, "cartN"}).out, QByteArray("3\n"));

    // Neither --cards nor --csv is given: a wrong command line ends in 2, unlike the 1 of a run
    // that failed.
    QCOMPARE(runTool(NADBAVKA_MAKE_MDB, {output}).exitCode, 2);
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestMdbWriter)
#include "tst_mdb_writer.moc"

// The card-file library: generated cards and the files they are written to.

#include "cards/card_file_writer.h"
#include "cards/card_generator.h"
#include "cards/card_schema.h"
#include "cards/demo_cards.h"
#include "cards/name_forms.h"
#include "cards/name_lists.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <map>
#include <vector>

using namespace nadbavka::cards;

namespace {

// Card text is held as UTF-8 in std::string. Decoding it to UTF-16 lets the checks count and match
// Cyrillic letters rather than bytes, and keeps failure messages readable.
QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

// The generator is made afresh here, so the cards depend on the seed and the count alone, and two
// calls with the same arguments are two independent runs.
std::vector<Card> generate(std::uint64_t seed, int count)
{
    CardGenerator generator(seed);
    std::vector<Card> cards;
    for (int i = 0; i < count; ++i)
        cards.push_back(generator.next());
    return cards;
}

// The size is passed along with the pointer because a name may be a string_view, which need not
// end in a NUL.
template<typename Names> QSet<QString> toSet(const Names& names)
{
    QSet<QString> set;
    for (const auto& name : names)
        set.insert(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    return set;
}

// A read-only look at a written file through the plain sqlite3 API.
class Database {
public:
    explicit Database(const QString& path)
    {
        // Read-only and without the create flag: looking at a missing file does not bring it into
        // being, and no query here can alter what the writer left.
        sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READONLY, nullptr);
    }
    ~Database() { sqlite3_close(db_); }
    // The destructor closes the handle, so a copy would close it a second time.
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Each row as one string per column: "NULL", "int:<n>" or "text:<bytes>".
    std::vector<std::vector<std::string>> rows(const char* sql) const
    {
        sqlite3_stmt* statement = nullptr;
        std::vector<std::vector<std::string>> result;
        // A failed prepare comes back as one row with one cell holding SQLite's message, so the
        // caller's comparison fails and value() can show why. The statement stays null in that
        // case and needs no finalizing.
        if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK)
            return {{std::string("error: ") + sqlite3_errmsg(db_)}};
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int column = 0; column < sqlite3_column_count(statement); ++column)
                row.push_back(cell(statement, column));
            result.push_back(row);
        }
        sqlite3_finalize(statement);
        return result;
    }

    // The first column of the first row, in the same "int:" or "text:" form, for queries that give
    // a single answer.
    std::string value(const char* sql) const
    {
        const auto result = rows(sql);
        return result.empty() ? "no row" : result.front().front();
    }

private:
    static std::string cell(sqlite3_stmt* statement, int column)
    {
        // The stored type is asked for before the value is read, since reading may convert it. The
        // prefix then keeps the number 1 and the text "1" apart.
        switch (sqlite3_column_type(statement, column)) {
        case SQLITE_NULL:
            return "NULL";
        case SQLITE_INTEGER:
            return "int:" + std::to_string(sqlite3_column_int64(statement, column));
        case SQLITE_TEXT: {
            const auto* bytes = sqlite3_column_text(statement, column);
            // The byte count is taken after the text call, so it measures the UTF-8 form just
            // returned. Building the string from it keeps NULs inside the value, where a plain C
            // string would stop.
            const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
            return "text:" + std::string(reinterpret_cast<const char*>(bytes), size);
        }
        default:
            // Floats and blobs end up here, so text that was stored as a blob does not pass for
            // text.
            return "other type";
        }
    }

    sqlite3* db_ = nullptr;
};

// A file that cannot be opened gives "<missing>", which differs from the empty result of an empty
// file.
QByteArray fileContents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class TestCards : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void generatorRepeatsItselfForASeed();
    void generatedCardsAreWellFormed();
    void aFewCaseNumbersAreShared();
    void patronymics_data();
    void patronymics();
    void feminineSurnames_data();
    void feminineSurnames();
    void writerStoresNullsAndBytesUnchanged();
    void writtenFileIsSoundAndUsesRollbackJournal();
    void writerRefusesToOverwriteUnlessTold();
    void unfinishedWriterLeavesNoFile();
    void demoKeepsItsMemorableCardsApart();
    void makeCardsRefusesCountsNoOneNeeds_data();
    void makeCardsRefusesCountsNoOneNeeds();
};

void TestCards::generatorRepeatsItselfForASeed()
{
    QVERIFY(generate(7, 300) == generate(7, 300));

    const auto seven = generate(7, 300);
    const auto eight = generate(8, 300);
    int same = 0;
    // Cards are compared position by position, each match adding 1. Another seed must differ at
    // all 300 places, not just somewhere in the sequence.
    for (std::size_t i = 0; i < seven.size(); ++i)
        same += seven[i] == eight[i];
    QCOMPARE(same, 0);

    // Pinned so that the sequence cannot quietly start depending on the
    // compiler or the standard library: the README's samples rely on it.
    const Card first = CardGenerator(1).next();
    QCOMPARE(first.delo, 11466LL);
    QCOMPARE(qs(*first.nampns), QStringLiteral("Полякова Софья Васильевна"));
    QCOMPARE(qs(*first.adres), QStringLiteral("ул. Свирельная, д. 47, кв. 178\nг. Тальвинск"));
    QCOMPARE(qs(*first.pstind), QStringLiteral("990070"));
}

void TestCards::generatedCardsAreWellFormed()
{
    const QSet<QString> maleFirst = toSet(maleFirstNames());
    const QSet<QString> femaleFirst = toSet(femaleFirstNames());
    const QSet<QString> maleFamily = toSet(maleSurnames());
    QSet<QString> femaleFamily;
    // The list holds masculine forms, so the feminine set is derived with feminineSurname(), whose
    // own rules are checked in feminineSurnames().
    for (const std::string_view surname : maleSurnames())
        femaleFamily.insert(qs(feminineSurname(surname)));

    // Ё and ё lie outside the Unicode ranges А-Я and а-я, so they are named separately. Without
    // them a name such as Семён would be refused.
    const QRegularExpression word(QStringLiteral("^[А-ЯЁ][а-яё]+$"));
    const QRegularExpression index(QStringLiteral("^99[0-9]{4}$"));
    int withYo = 0;
    for (const Card& card : generate(3, 5000)) {
        // The fields are optional, so their presence is settled before the lines below dereference
        // them.
        QVERIFY(card.delo && card.nampns && card.adres && card.pstind);
        QVERIFY2(*card.delo >= 1 && *card.delo <= 99999, qPrintable(QString::number(*card.delo)));

        const QString name = qs(*card.nampns);
        const QStringList words = name.split(u' ');
        // A failed comparison leaves the function here, which keeps the indexes 1 and 2 below
        // within the list.
        QCOMPARE(words.size(), 3);
        for (const QString& part : words)
            QVERIFY2(word.match(part).hasMatch(), qPrintable(name));
        // The patronymic decides which lists apply. "Полякова Софья Васильевна" ends in "на", so
        // Софья must be a female first name and Полякова a feminine surname. The short "ич" also
        // covers Ильич and Никитич.
        const bool male = words[2].endsWith(u"ич");
        QVERIFY2(male || words[2].endsWith(u"на"), qPrintable(name));
        QVERIFY2((male ? maleFirst : femaleFirst).contains(words[1]), qPrintable(name));
        QVERIFY2((male ? maleFamily : femaleFamily).contains(words[0]), qPrintable(name));
        withYo += name.contains(u'ё');

        const QStringList lines = qs(*card.adres).split(u'\n');
        QVERIFY2(lines.size() == 2 || lines.size() == 3, qPrintable(qs(*card.adres)));
        for (const QString& line : lines)
            QVERIFY2(!line.isEmpty() && line == line.trimmed(), qPrintable(qs(*card.adres)));
        QVERIFY2(index.match(qs(*card.pstind)).hasMatch(), card.pstind->c_str());
    }
    // This counts cards, not letters: more than 1% and less than 30% of the 5,000 must have a ё,
    // so it can neither vanish nor take over.
    QVERIFY2(withYo > 50 && withYo < 1500, qPrintable(QString::number(withYo)));
}

void TestCards::aFewCaseNumbersAreShared()
{
    std::map<long long, int> cardsPerNumber;
    const auto cards = generate(11, 5000);
    for (const Card& card : cards)
        ++cardsPerNumber[*card.delo];
    // Cards are counted here, not numbers: a number held by three cards adds 3, and one held by a
    // single card adds nothing. The limits of 50 and 500 are 1% and 10% of the 5,000 cards.
    int sharing = 0;
    for (const auto& [number, count] : cardsPerNumber)
        sharing += count > 1 ? count : 0;
    QVERIFY2(sharing >= 50 && sharing <= 500, qPrintable(QString::number(sharing)));
}

void TestCards::patronymics_data()
{
    QTest::addColumn<QString>("father");
    QTest::addColumn<QString>("son");
    QTest::addColumn<QString>("daughter");
    // Father, son, daughter. The rows include irregular forms: Пётр turns its ё into е where Семён
    // keeps it, Лев drops its vowel, and Илья gives Ильич but Ильинична.
    const char* const rows[][3] = {
        {"Иван", "Иванович", "Ивановна"},       {"Семён", "Семёнович", "Семёновна"},
        {"Сергей", "Сергеевич", "Сергеевна"},   {"Николай", "Николаевич", "Николаевна"},
        {"Юрий", "Юрьевич", "Юрьевна"},         {"Дмитрий", "Дмитриевич", "Дмитриевна"},
        {"Игорь", "Игоревич", "Игоревна"},      {"Никита", "Никитич", "Никитична"},
        {"Илья", "Ильич", "Ильинична"},         {"Пётр", "Петрович", "Петровна"},
        {"Павел", "Павлович", "Павловна"},      {"Лев", "Львович", "Львовна"},
        {"Михаил", "Михайлович", "Михайловна"}, {"Яков", "Яковлевич", "Яковлевна"},
    };
    for (const auto& row : rows)
        QTest::newRow(row[0]) << QString::fromUtf8(row[0]) << QString::fromUtf8(row[1]) << QString::fromUtf8(row[2]);
}

void TestCards::patronymics()
{
    QFETCH(QString, father);
    QFETCH(QString, son);
    QFETCH(QString, daughter);
    const Patronymic patronymic = patronymicOf(father.toStdString());
    QCOMPARE(qs(patronymic.male), son);
    QCOMPARE(qs(patronymic.female), daughter);
}

void TestCards::feminineSurnames_data()
{
    QTest::addColumn<QString>("male");
    QTest::addColumn<QString>("female");
    // Surnames in -ов, -ёв and -ин add an а, those in -ский and -цкий change their ending, and
    // Черных stays as it is.
    const char* const rows[][2] = {
        {"Иванов", "Иванова"},        {"Королёв", "Королёва"},  {"Ильин", "Ильина"},
        {"Покровский", "Покровская"}, {"Троицкий", "Троицкая"}, {"Черных", "Черных"},
    };
    for (const auto& row : rows)
        QTest::newRow(row[0]) << QString::fromUtf8(row[0]) << QString::fromUtf8(row[1]);
}

void TestCards::feminineSurnames()
{
    QFETCH(QString, male);
    QFETCH(QString, female);
    QCOMPARE(qs(feminineSurname(male.toStdString())), female);
}

void TestCards::writerStoresNullsAndBytesUnchanged()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("cards.db");
    // Without the length the string would end at the inner NUL, after 13 bytes. The 31 also takes
    // in the literal's own closing NUL, so the value ends in a zero byte too.
    const std::string rawBytes("\xff\xfe not UTF-8 \0 and after a NUL", 31);
    // The second card is null throughout, while the third has 0 and an empty address. These must
    // come back as "int:0" and "text:", distinct from "NULL".
    const Card cards[] = {
        {4711, "Кузнецов Андрей Николаевич", "пр-т Победы, д. 47\nг. Тальвинск", "990047"},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {0, rawBytes, "", "SOS"},
    };
    writeCardFile(path.toStdString(), cards);

    const Database db(path);
    const std::vector<std::vector<std::string>> expected = {
        {"int:4711", "text:Кузнецов Андрей Николаевич", "text:пр-т Победы, д. 47\nг. Тальвинск", "text:990047"},
        {"NULL", "NULL", "NULL", "NULL"},
        {"int:0", "text:" + rawBytes, "text:", "text:SOS"},
    };
    // Ordering by rowid gives a fixed order to compare with the order in which the cards were
    // passed.
    QVERIFY(db.rows("SELECT delo, nampns, adres, pstind FROM cartN ORDER BY rowid") == expected);
}

void TestCards::writtenFileIsSoundAndUsesRollbackJournal()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("carta.db");
    CardFileWriter writer(path.toStdString());
    CardGenerator generator(5);
    for (int i = 0; i < 3000; ++i)
        writer.add(generator.next());
    writer.finish();

    // The folder is listed before the database is opened for reading, so a journal or temporary
    // file found here would be the writer's.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"carta.db"});
    const Database db(path);
    QCOMPARE(db.value("PRAGMA integrity_check"), "text:ok");
    // Write-ahead logging is recorded in the database file itself, so a file left in that mode
    // would answer "wal" even on this new connection.
    QCOMPARE(db.value("PRAGMA journal_mode"), "text:delete");
    QCOMPARE(db.value("SELECT count(*) FROM cartN"), "int:3000");
    // The expected number comes from the schema's own list, so an index added there needs no
    // change here.
    QCOMPARE(db.value("SELECT count(*) FROM sqlite_master WHERE type = 'index'"),
             "int:" + std::to_string(createCardIndexes.size()));
    // The name search must be able to use an index on nampns.
    const auto plan = db.rows("EXPLAIN QUERY PLAN SELECT * FROM cartN WHERE nampns = 'x'");
    // The last column of a query plan row is its description, which names the index that is used.
    QVERIFY(plan.front().back().find("cartN_nampns") != std::string::npos);
}

void TestCards::writerRefusesToOverwriteUnlessTold()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("carta.db");
    QFile existing(path);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("somebody's file");
    // Closing flushes the bytes to disk before the writer meets the file.
    existing.close();

    const Card card{1, "Смирнова Анна Петровна", "г. Тальвинск", "990001"};
    // The pointer and the length 1 pass the single card as a sequence. With no mode given, an
    // existing file must raise the error, and the next line checks that its bytes were left alone.
    QVERIFY_THROWS_EXCEPTION(CardFileError, writeCardFile(path.toStdString(), {&card, 1}));
    QCOMPARE(fileContents(path), QByteArray("somebody's file"));

    writeCardFile(path.toStdString(), {&card, 1}, ExistingFile::Replace);
    QCOMPARE(Database(path).value("SELECT nampns FROM cartN"), "text:Смирнова Анна Петровна");
}

void TestCards::unfinishedWriterLeavesNoFile()
{
    QTemporaryDir dir;
    {
        // The inner block destroys the writer without finish() having been called, and does so
        // before the folder is listed.
        CardFileWriter writer(dir.filePath("carta.db").toStdString());
        writer.add(CardGenerator(1).next());
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{});
}

void TestCards::demoKeepsItsMemorableCardsApart()
{
    const auto memorable = memorableCards();
    QSet<long long> memorableNumbers;
    for (const Card& card : memorable)
        memorableNumbers.insert(*card.delo);
    QVERIFY(memorableNumbers.contains(1) && memorableNumbers.contains(123) && memorableNumbers.contains(4711));

    DemoCardSource source(2024);
    int group = 0;
    // The source must give the memorable cards first, in their own order. From then on no card may
    // reuse one of their numbers, so a search for 4711, say, finds just the cards meant for it.
    for (int position = 0; position < 5000; ++position) {
        const Card card = source.next();
        const bool isMemorable = position < static_cast<int>(memorable.size());
        if (isMemorable)
            QCOMPARE(card, memorable[static_cast<std::size_t>(position)]);
        else
            QVERIFY2(!memorableNumbers.contains(*card.delo), qPrintable(qs(*card.nampns)));
        QVERIFY(card.delo != 0 && card.nampns != "SOS");
        // The cut-off stem matches masculine and feminine forms of the surname alike. The
        // memorable cards count towards the seven as well.
        group += qs(*card.nampns).startsWith(u"Ромашк");
    }
    QVERIFY(group >= 7);
}

void TestCards::makeCardsRefusesCountsNoOneNeeds_data()
{
    QTest::addColumn<QString>("count");
    // The three rows fail at different sizes: one just over the limit, one too big for 32 bits,
    // and one of 23 digits that no 64-bit integer can hold.
    QTest::newRow("one past ten million") << "10000001";
    QTest::newRow("eleven digits") << "99999999999";
    QTest::newRow("past 64 bits") << "99999999999999999999999";
}

// Refused before anything is written: no file, and a line that says why.
void TestCards::makeCardsRefusesCountsNoOneNeeds()
{
    QFETCH(QString, count);
    QTemporaryDir dir;
    QProcess tool;
    tool.start(QStringLiteral(NADBAVKA_MAKE_CARDS), {QStringLiteral("--count"), count, dir.filePath("cards.db")});
    // This is also false when the program could not be started, so a wrong path fails here and not
    // at the exit code.
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitCode(), 2);
    const QString said = QString::fromUtf8(tool.readAllStandardError());
    QVERIFY2(said.contains(QStringLiteral("--count")), qPrintable(said));
    // The 8- and 11-digit counts must be answered with the limit and the count itself. The
    // 23-digit one need only have "--count" named in the message.
    if (count.size() < 20)
        QVERIFY2(said.startsWith(QStringLiteral("--count %1: at most 10000000 cards").arg(count)), qPrintable(said));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{});
}

// A core application without a GUI is enough for these tests, so they need no display.
QTEST_GUILESS_MAIN(TestCards)
#include "tst_cards.moc"

// The indexed table in front of the pensioner table gives exactly the rows
// the table itself gives, on card files that other programs made, and ends
// every search; where its walk cannot be exact it stands aside and says why.
#include "lookup/ado_connection.h"
#include "lookup/ado_query.h"
#include "lookup/data_error.h"
#include "lookup/pensioner_query.h"
#include "support/card_files.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

using namespace lookup;

namespace {

// Names of every storage class and shape, written as SQL literals: both
// cases, Ё/Е, Latin, Greek, beginnings of others, blanks at the end, NULs,
// bytes that are not UTF-8, numbers and blobs, ties at the fifth row, and
// cards of one case number among many of the same name, before and after
// them, with that number more than once and with none.
const char* const awkwardRows = R"(
INSERT INTO cartN VALUES (1, 'Bob', 'a', '1'), (2, 'bob', 'a', '1'), (3, 'BOB', 'a', '1'), (4, 'Car', 'a', '1'),
  (5, 'Tom', 'a', '1'), (6, 'SOS', 'a', '1'), (7, 'sos', 'a', '1'), (8, 'SOS ', 'a', '1'), (9, 'S', 'a', '1'),
  (10, 'Иванов Иван', 'a', '1'), (11, 'иванов иван', 'a', '1'), (12, 'ИВАНОВ', 'a', '1'), (13, 'Иванова', 'a', '1'),
  (14, 'Ив', 'a', '1'), (15, 'Иван', 'a', '1'), (16, 'Иван  ', 'a', '1'), (17, ' Иванов', 'a', '1'),
  (18, 'Семёнов', 'a', '1'), (19, 'Семенов', 'a', '1'), (20, 'σοφία', 'a', '1'), (21, 'ΣΟΦΊΑ', 'a', '1'),
  (22, '', 'a', '1'), (23, 'a' || char(0) || 'b', 'a', '1'), (24, 'a' || char(0) || 'c', 'a', '1'),
  (25, CAST(x'D098FF' AS TEXT), 'a', '1'), (26, CAST(x'D0' AS TEXT), 'a', '1'), (27, CAST(x'C0AF' AS TEXT), 'a', '1'),
  (28, x'00', 'a', '1'), (29, x'D098D0B2', 'a', '1'), (30, x'', 'a', '1'), (31, 100, 'a', '1'), (32, 1.5, 'a', '1'),
  (0, NULL, 'без имени', '1'), (500, NULL, 'без имени', '2'), (0, 'Нулевой', 'a', '1'),
  (9, 'Дубль', 'a', '1'), (8, 'Дубль', 'a', '1'), (7, 'Дубль', 'a', '1'), (500, 'Дубль', 'a', '1'),
  (6, 'Дубль', 'a', '1'), (5, 'Дубль', 'a', '1'), (4, 'Дубль', 'a', '1'), (500, 'Пятисотый', NULL, NULL),
  (NULL, 'Безномерной', 'a', '1'), (33, '_ван', 'a', '1'), (34, '100% Иванов', 'a', '1'),
  (123, 'Номер целый', 'a', '1'), ('123', 'Номер текстом', 'a', '1'), ('00123', 'Номер с нулями', 'a', '1'),
  ('0123 ', 'Номер с пробелом после', 'a', '1'), (' 123', 'Номер с пробелом до', 'a', '1'),
  ('123.0', 'Номер с точкой', 'a', '1'), (123.0, 'Номер вещественный', 'a', '1'), ('+123', 'Номер с плюсом', 'a', '1'),
  ('12a', 'Номер с буквой', 'a', '1'), ('', 'Номер пустой', 'a', '1'), (x'313233', 'Номер двоичный', 'a', '1'),
  ('١٢٣', 'Номер арабскими цифрами', 'a', '1'), ('0', 'Нуль текстом', 'a', '1'), ('000', 'Три нуля', 'a', '1'),
  ('99999999999999999999999', 'Номер длинный', 'a', '1'), ('500', 'Пятьсот текстом', 'a', '1'),
  ('000500', 'Пятьсот с нулями', 'a', '1'), ('00500', NULL, 'без имени', '3'),
  (3, 'Дубль', 'a', '1'), (500, 'Дубль', 'b', '1'), (NULL, 'Дубль', 'a', '1'), ('500', 'Дубль', 'c', '1');
)";

// The pensioner query on the table itself, with the program's rule for
// case numbers written out in SQL: a number of the same value, or a text
// of plain ASCII digits (zeros before them not counting) that writes it.
const char* const byTheRule = R"(SELECT delo,nampns,adres,pstind
FROM main.cartN
WHERE ((typeof(delo) IN ('integer', 'real') AND delo = :PD)
    OR (typeof(delo) = 'text' AND delo <> '' AND delo NOT GLOB '*[^0-9]*' AND CAST(delo AS INTEGER) = :PD2)
    OR nampns LIKE :PF)
ORDER BY nampns
LIMIT 5)";

const char* const bothIndexes
    = "CREATE INDEX cartN_delo ON cartN(delo); CREATE INDEX cartN_nampns ON cartN(nampns, delo);";

QStringList patterns()
{
    return {"%",
            "",
            "b",
            "b%",
            "B%",
            "Bo%",
            "bob",
            "SOS",
            "sos",
            "S%",
            "s_s",
            "_",
            "__%",
            "_ob%",
            "_ван%",
            "_%ван%",
            "%ов",
            "%ван%",
            "и%",
            "И%",
            "ив%",
            "иван%",
            "Иванов%",
            "Иван %",
            "Иван  %",
            "е%",
            "ё%",
            "Семё%",
            "σ%",
            "Σ%",
            "1%",
            "10%",
            "1.5%",
            "%5",
            "a%",
            QStringLiteral("a") + QChar(0) + "%",
            QStringLiteral("a") + QChar(0),
            "Дубль",
            "Дубль%",
            "д%",
            "Безн%",
            QString(QChar(0xFFFD)) + "%",
            "%ов%ан",
            "Нул%",
            "щщщ%",
            "__________в%",
            "___________%",
            "%щ_",
            "%_о_%"};
}

QList<QVariant> parameterValues()
{
    return {QVariant(0), QVariant(500.0), QVariant(4.0), QVariant(7.0), QVariant(123.0)};
}

// A file made by SQLite itself from the statements, as another program would.
void makeFile(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    const QString why = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(why));
}

// Every value of a row with its kind, so that a text never passes for a blob.
QString describe(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    if (value.typeId() == QMetaType::QByteArray)
        return QStringLiteral("x'%1'").arg(QString::fromLatin1(value.toByteArray().toHex()));
    return QStringLiteral("%1:%2").arg(QString::fromLatin1(value.typeName()), value.toString());
}

// The rows of a statement whose markers stand for PD, then PF; a second
// marker for PD (:PD2, before PF) gets PD too.
QStringList directRows(AdoConnection& connection, const QString& sql, const QVariant& pd, const QString& pf)
{
    QSqlQuery query(connection.database());
    if (!query.prepare(sql))
        return {QStringLiteral("prepare: ") + query.lastError().text()};
    const bool twice = sql.contains(QStringLiteral(":PD2"));
    query.bindValue(0, pd);
    if (twice)
        query.bindValue(1, pd);
    query.bindValue(twice ? 2 : 1, pf);
    if (!query.exec())
        return {QStringLiteral("exec: ") + query.lastError().text()};
    QStringList rows;
    while (query.next()) {
        QStringList row;
        for (int i = 0; i < query.record().count(); ++i)
            row << describe(query.value(i));
        rows << row.join(QLatin1Char('|'));
    }
    return rows;
}

// The search as the window runs it: the record source's query, its text and
// its limit, through whatever the connection put in front of the table.
QStringList programRows(AdoQuery& query, const QVariant& pd, const QString& pf)
{
    query.setParameter(0, pd);
    query.setParameter(1, pf);
    query.close();
    try {
        query.open();
    } catch (const Error& e) {
        return {QStringLiteral("open: ") + e.message()};
    }
    QStringList rows;
    for (int r = 0; r < query.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < query.records()->columnCount(); ++c)
            row << describe(query.records()->value(r, c));
        rows << row.join(QLatin1Char('|'));
    }
    return rows;
}

QString limited(const QString& sql)
{
    return sql + QStringLiteral("\nLIMIT %1").arg(pensionerRowLimit);
}

int plainTableWarnings = 0;
QtMessageHandler previousHandler = nullptr;
void countWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QStringLiteral("поиск читает всю таблицу")))
        ++plainTableWarnings;
    previousHandler(type, context, message);
}

} // namespace

class TestIndexedTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void awkwardFiles_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("plainBecause"); // empty: the walk serves the file
        const QString rows = QString::fromUtf8(awkwardRows);
        const QString indexes = QString::fromUtf8(bothIndexes);
        const auto file = [&](const char* name, const QString& nampns, const QString& because = {},
                              const QString& index = QString::fromUtf8(bothIndexes), const QString& before = {},
                              const QString& delo = QStringLiteral("INTEGER")) {
            QTest::newRow(name) << before + "CREATE TABLE cartN (delo " + delo + ", nampns " + nampns
                    + ", adres TEXT, pstind TEXT);" + rows
                    + index << because;
        };
        file("TEXT", "TEXT");
        file("TEXT COLLATE NOCASE", "TEXT COLLATE NOCASE");
        file("TEXT COLLATE RTRIM", "TEXT COLLATE RTRIM");
        file("no type: numbers and blobs stay", "");
        file("no type, NOCASE", "COLLATE NOCASE");
        file("BLOB, RTRIM", "BLOB COLLATE RTRIM");
        file("VARCHAR(40) COLLATE nocase", "VARCHAR(40) COLLATE nocase");
        file("name index without the number", "TEXT", {},
             "CREATE INDEX cartN_delo ON cartN(delo); CREATE INDEX cartN_nampns ON cartN(nampns);");
        file("STRING: numeric names", "STRING", "сравнивает похожие на числа имена как числа");
        file("INTEGER", "INTEGER", "сравнивает похожие на числа имена как числа");
        file(
            "name index in another order", "TEXT", "в порядке самого столбца",
            "CREATE INDEX cartN_delo ON cartN(delo); CREATE INDEX cartN_nampns ON cartN(nampns COLLATE NOCASE, delo);");
        file("name index descending", "TEXT", "по возрастанию",
             "CREATE INDEX cartN_delo ON cartN(delo); CREATE INDEX cartN_nampns ON cartN(nampns DESC, delo);");
        file("index names with quotes and blanks", "TEXT", {},
             "CREATE INDEX \"cartN \"\"delo\"\"\" ON cartN(delo); "
             "CREATE INDEX \"cartN \"\"nampns\"\"\" ON cartN(nampns, delo);");
        file("no index on the number", "TEXT", "нет индекса по delo",
             "CREATE INDEX cartN_nampns ON cartN(nampns, delo);");
        file("UTF-16", "TEXT", "UTF-16", indexes, "PRAGMA encoding = 'UTF-16le';");
        // Case numbers as a CSV file imported by the sqlite3 shell gives them
        // (every column TEXT), or of no type or NUMERIC, with the indexes and
        // without them.
        for (const char* delo : {"TEXT", "", "NUMERIC"}) {
            const QString type = QString::fromLatin1(delo);
            const QByteArray indexed = "delo " + QByteArray(*delo ? delo : "of no type");
            const QByteArray plain = indexed + ", no indexes";
            file(indexed.constData(), "TEXT", {}, indexes, {}, type);
            file(plain.constData(), "TEXT", "нет индекса по nampns", {}, {}, type);
        }
        QTest::newRow("generated name")
            << "CREATE TABLE cartN (delo INTEGER, fam, nampns TEXT GENERATED ALWAYS AS (fam) "
               "VIRTUAL, adres TEXT, pstind TEXT);"
                + rows + indexes
            << QString();
        QTest::newRow("a column called rowid")
            << "CREATE TABLE cartN (rowid TEXT, delo INTEGER, nampns TEXT, adres TEXT, pstind TEXT);"
               "INSERT INTO cartN VALUES ('x', 1, 'Bob', 'a', '1'), ('y', 2, 'bob', 'a', '1'), ('z', 0, 'Иван', 'a', "
               "'1');"
                + indexes
            << QString();
        QTest::newRow("without rowid")
            << "CREATE TABLE cartN (delo INTEGER, nampns TEXT, adres TEXT, pstind TEXT, PRIMARY KEY (nampns, delo))"
               " WITHOUT ROWID; INSERT INTO cartN VALUES (1, 'Bob', 'a', '1'), (2, 'bob', 'a', '1'), (0, 'Иван', 'a', "
               "'1');"
                + indexes
            << "не читается";
    }
    void awkwardFiles()
    {
        QFETCH(QString, sql);
        QFETCH(QString, plainBecause);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("carta.db"));
        makeFile(path, sql);
        plainTableWarnings = 0;
        previousHandler = qInstallMessageHandler(countWarnings);
        AdoConnection connection(QStringLiteral("ADOCon"), path);
        indexPensionerTable(connection);
        AdoQuery query(connection, QStringLiteral("ADOcart"), pensionerQuerySql(), pensionerRowLimit);
        connection.open();
        connection.close();
        connection.open(); // said once, not at every open
        qInstallMessageHandler(previousHandler);
        QCOMPARE(plainTableWarnings, plainBecause.isEmpty() ? 0 : 1);
        QVERIFY2(connection.setupNotice().contains(plainBecause), qPrintable(connection.setupNotice()));
        QCOMPARE(connection.setupNotice().isEmpty(), plainBecause.isEmpty());

        // The search gives exactly the rows that the table itself gives in
        // its own name order, read by the rule for case numbers written out;
        // with the rowid added as the last key the other plans of the
        // indexed table (SQLite's own "=") must agree too.
        const QString direct = QString::fromUtf8(byTheRule);
        const QString total = QStringLiteral("SELECT rowid, delo, nampns, adres, pstind FROM %1 "
                                             "WHERE (delo=:PD OR nampns LIKE :PF) ORDER BY nampns, rowid");
        const bool rowidNamed = !sql.contains(QStringLiteral("rowid TEXT")) && !sql.contains(QStringLiteral("WITHOUT"));
        for (const QVariant& pd : parameterValues()) {
            for (const QString& pf : patterns()) {
                const QString what = QStringLiteral("PD %1, PF '%2'").arg(pd.toString(), pf);
                const QStringList expected = directRows(connection, direct, pd, pf);
                const QStringList actual = programRows(query, pd, pf);
                QVERIFY2(actual == expected,
                         qPrintable(what + QStringLiteral("\n  program: ") + actual.join(" / ")
                                    + QStringLiteral("\n    table: ") + expected.join(" / ")));
                if (rowidNamed)
                    QVERIFY2(directRows(connection, total.arg(QStringLiteral("cartN")), pd, pf)
                                 == directRows(connection, total.arg(QStringLiteral("main.cartN")), pd, pf),
                             qPrintable(what));
            }
        }
    }

    // Names as other systems store them, precomposed or decomposed (NFD:
    // Е and U+0308 for Ё, И and U+0306 for Й), are found alike by patterns
    // typed or pasted either way, with the indexes and without them.
    void namesAreReadAsNfcWritesThem_data()
    {
        QTest::addColumn<QString>("indexes");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QList<int>>("cards");
        const QString decomposed = QStringLiteral("Е\u0308жиков%");
        for (const auto& [kind, indexes] :
             {std::pair{"indexed", QString::fromUtf8(bothIndexes)}, std::pair{"plain", QString()}}) {
            const auto row = [&](const char* name, const QString& pattern, const QList<int>& cards) {
                QTest::addRow("%s, %s", kind, name) << indexes << pattern << cards;
            };
            row("ёж", "ёж%", {1, 2, 3, 4});
            row("еж", "еж%", {1, 2, 3, 4});
            row("Ё pasted decomposed", decomposed, {1, 2});
            row("one character", "_жиков%", {1, 2, 5});
            row("йо", "йо%", {6, 7});
            row("ио", "ио%", {8});
        }
    }
    void namesAreReadAsNfcWritesThem()
    {
        QFETCH(QString, indexes);
        QFETCH(QString, pattern);
        QFETCH(QList<int>, cards);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("carta.db"));
        makeFile(path,
                 QStringLiteral("CREATE TABLE cartN (delo INTEGER, nampns TEXT, adres TEXT, pstind TEXT);"
                                "INSERT INTO cartN VALUES (1, 'Ёжиков Пётр', 'a', '1'),"
                                " (2, char(1045, 776) || 'жиков Павел', 'a', '1'),"
                                " (3, char(1077, 776) || 'жова Анна', 'a', '1'), (4, 'Ежов Иван', 'a', '1'),"
                                " (5, char(1045, 768) || 'жиков Ян', 'a', '1'),"
                                " (6, char(1048, 774) || 'оргенсон Ян', 'a', '1'), (7, 'Йорк Ян', 'a', '1'),"
                                " (8, 'Иоанн', 'a', '1');")
                     + indexes);
        AdoConnection connection(QStringLiteral("ADOCon"), path);
        indexPensionerTable(connection);
        AdoQuery query(connection, QStringLiteral("ADOcart"), pensionerQuerySql(), pensionerRowLimit);
        QList<int> found;
        for (const QString& row : programRows(query, QVariant(0), pattern))
            found << row.section(QLatin1Char('|'), 0, 0).section(QLatin1Char(':'), 1).toInt();
        std::sort(found.begin(), found.end());
        QCOMPARE(found, cards);
    }

    void searchesUseTheIndexes_data()
    {
        QTest::addColumn<QVariant>("pd");
        QTest::addColumn<QString>("pf");
        QTest::newRow("case number") << QVariant(123.0) << "SOS";
        QTest::newRow("name beginning") << QVariant(0) << "иван%";
        QTest::newRow("every name") << QVariant(0) << "%";
        QTest::newRow("one character, then letters") << QVariant(0) << "_ван%";
    }
    void searchesUseTheIndexes()
    {
        QFETCH(QVariant, pd);
        QFETCH(QString, pf);
        CardFolder data(sampleCards());
        AdoConnection connection(QStringLiteral("ADOCon"), data.database());
        indexPensionerTable(connection);
        connection.open();
        connection.aboutToPrepare({pd, pf});
        QSqlQuery query(connection.database());
        QVERIFY(query.prepare(QStringLiteral("EXPLAIN QUERY PLAN ")
                              + limited(connection.statementText(pensionerQuerySql()))));
        query.bindValue(0, pd);
        query.bindValue(1, pf);
        QVERIFY(query.exec());
        QStringList steps;
        while (query.next())
            steps << query.value(3).toString();
        // One walk in name order: no sort, and the engine stops after the rows it takes.
        QCOMPARE(steps.size(), 1);
        QVERIFY2(steps.front().startsWith(QStringLiteral("SCAN cartN VIRTUAL TABLE INDEX 4:pensioner ")),
                 qPrintable(steps.front()));
    }
};

QTEST_GUILESS_MAIN(TestIndexedTable)
#include "tst_indexed_table.moc"

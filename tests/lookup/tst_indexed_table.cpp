// The indexed table in front of the pensioner table gives exactly the rows
// the table itself gives, for every kind of pattern, and uses the indexes.
#include "lookup/ado_connection.h"
#include "support/card_files.h"
#include "tools/cards/card_generator.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <random>

using namespace lookup;

namespace {

const QString Search = QStringLiteral("SELECT rowid, delo, nampns, adres, pstind FROM %1 "
                                      "WHERE (delo=:PD OR nampns LIKE :PF) ORDER BY nampns, rowid");

std::vector<Card> trickyCards()
{
    std::vector<Card> cards;
    nadbavka::cards::CardGenerator generator(11);
    for (int i = 0; i < 1500; ++i)
        cards.push_back(generator.next());
    long long n = 90000;
    for (const char* name : {"ИВАНОВ ИВАН", "иванов иван", "Иванов Иван", "ИвАнОв иВаН", "Иванова", "Иван", "Ив",
                             "Семёнов Пётр", "Семенов Петр", "СЕМЁНОВ", "ёжиков", "Ёжиков", "Ежиков", "Smith John",
                             "SMITH", "smith", "SOS", "sos", "SoS", "SOS ", "S", "", " Иванов", "100% Иванов",
                             "Ива_нов", "ᲀасильев", "Васильев", "σοφία", "ΣΟΦΊΑ", "Ÿves", "ÿves", "Zoë", "ZOË",
                             "\xD0\x98\xFF\xFE", "\xD0\x98\xD0", "\xFF", "Дубль", "Дубль", "Дубль"})
        cards.push_back({.delo = n++ % 3 == 0 ? 500 : n, .nampns = std::string(name), .adres = "a", .pstind = "1"});
    cards.push_back({.delo = 0, .nampns = std::nullopt, .adres = "без имени", .pstind = "1"});
    cards.push_back({.delo = 500, .nampns = "Пятисотый", .adres = std::nullopt, .pstind = std::nullopt});
    return cards;
}

QStringList patterns(const std::vector<Card>& cards)
{
    QStringList all{"%", "", "SOS", "sos", "_", "__%", "%ов", "%ван%", "И%", "и%", "е%", "Ё%", "s%", "S_S",
                    "Дубль", "100%", "100!%", "Ива_нов%", "σ%", "Σ%", "в%", "Я%", "я%", "z%", "Ÿ%", "ÿ%", "\xFF%",
                    QString::fromUtf8("\xD0\x98\xFF"), "Иванов Иван Иванович Иванов%", "ИВАН%", "иВаН%"};
    std::mt19937 random(5);
    for (size_t i = 0; i < cards.size(); i += 37) {
        if (!cards[i].nampns)
            continue;
        const QString name = QString::fromStdString(*cards[i].nampns);
        const int length = 1 + static_cast<int>(random() % std::max<qsizetype>(1, name.size()));
        QString prefix = name.left(length);
        all << prefix + "%" << prefix.toLower() + "%" << prefix.toUpper() + "%";
        for (QChar& c : prefix)
            c = random() % 2 ? c.toUpper() : c.toLower();
        all << prefix + "%" << QString(prefix).replace(QChar(u'е'), QChar(u'ё')) + "%" << name << name.toLower();
    }
    return all;
}

QList<QStringList> rows(AdoConnection& connection, const QString& table, const QVariant& pd, const QString& pf)
{
    std::vector<QVariant> values{pd, pf};
    connection.expectParameters(values);
    QSqlQuery query(connection.database());
    if (!query.prepare(Search.arg(table)))
        qWarning() << query.lastError().text();
    query.bindValue(0, pd);
    query.bindValue(1, pf);
    if (!query.exec())
        qWarning() << query.lastError().text();
    QList<QStringList> all;
    while (query.next()) {
        QStringList row;
        for (int i = 0; i < 5; ++i)
            row << (query.value(i).isNull() ? QStringLiteral("<null>") : query.value(i).toString());
        all << row;
    }
    return all;
}

QString plan(AdoConnection& connection, const QVariant& pd, const QString& pf)
{
    std::vector<QVariant> values{pd, pf};
    connection.expectParameters(values);
    QSqlQuery query(connection.database());
    query.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + Search.arg(QStringLiteral("cartN")));
    query.bindValue(0, pd);
    query.bindValue(1, pf);
    query.exec();
    QStringList steps;
    while (query.next())
        steps << query.value(3).toString();
    return steps.join(QStringLiteral(" | "));
}

} // namespace

class IndexedTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sameRowsAsTheTableItself()
    {
        const std::vector<Card> cards = trickyCards();
        CardFolder data(cards);
        AdoConnection connection(QStringLiteral("ADOCon"), data.database());
        connection.indexTable(QStringLiteral("cartN"), QStringLiteral("nampns"), QStringLiteral("delo"));
        connection.open();
        QCOMPARE(connection.plainTableReason(), QString());
        int compared = 0;
        for (const QVariant& pd : {QVariant(0), QVariant(500.0), QVariant(123.0), QVariant(-1)}) {
            for (const QString& pf : patterns(cards)) {
                const auto indexed = rows(connection, QStringLiteral("cartN"), pd, pf);
                const auto direct = rows(connection, QStringLiteral("main.cartN"), pd, pf);
                QVERIFY2(indexed == direct, qPrintable(QStringLiteral("PD %1, PF '%2': %3 rows, table gives %4")
                                                           .arg(pd.toString(), pf).arg(indexed.size()).arg(direct.size())));
                ++compared;
            }
        }
        QVERIFY(compared > 400);
    }

    void searchesUseTheIndexes_data()
    {
        QTest::addColumn<QVariant>("pd");
        QTest::addColumn<QString>("pf");
        QTest::addColumn<QString>("plan");
        QTest::newRow("case number") << QVariant(123.0) << "SOS" << "MULTI-INDEX OR";
        QTest::newRow("name beginning") << QVariant(0) << "иван%" << "MULTI-INDEX OR";
        QTest::newRow("every name: name order, stops early") << QVariant(0) << "%" << "SCAN cartN VIRTUAL TABLE INDEX 3:";
    }
    void searchesUseTheIndexes()
    {
        QFETCH(QVariant, pd);
        QFETCH(QString, pf);
        QFETCH(QString, plan);
        CardFolder data(sampleCards());
        AdoConnection connection(QStringLiteral("ADOCon"), data.database());
        connection.indexTable(QStringLiteral("cartN"), QStringLiteral("nampns"), QStringLiteral("delo"));
        connection.open();
        QVERIFY2(::plan(connection, pd, pf).startsWith(plan), qPrintable(::plan(connection, pd, pf)));
    }

    void withoutTheIndexesTheTableIsReadDirectly()
    {
        CardFolder data(sampleCards());
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker"));
            db.setDatabaseName(data.database());
            QVERIFY(db.open());
            QSqlQuery(db).exec(QStringLiteral("DROP INDEX cartN_nampns"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("maker"));
        AdoConnection connection(QStringLiteral("ADOCon"), data.database());
        connection.indexTable(QStringLiteral("cartN"), QStringLiteral("nampns"), QStringLiteral("delo"));
        connection.open();
        QVERIFY(connection.plainTableReason().contains(QStringLiteral("no index")));
        QCOMPARE(rows(connection, QStringLiteral("cartN"), 0, QStringLiteral("иван%")).size(), 1);
    }
};

QTEST_GUILESS_MAIN(IndexedTable)
#include "tst_indexed_table.moc"

// The pensioner record source over real SQLite files made by the tests.
#include "lookup/ado_connection.h"
#include "lookup/ado_query.h"
#include "lookup/data_error.h"
#include "lookup/data_source.h"
#include "lookup/grid_columns_model.h"
#include "lookup/variant_text.h"
#include "support/card_files.h"
#include "tools/cards/card_file_writer.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

using namespace lookup;

namespace {

const QString PensionerSql = QStringLiteral("SELECT delo,nampns,adres,pstind\n"
                                            "FROM cartN\n"
                                            "WHERE (delo=:PD OR nampns LIKE :PF) \n"
                                            "ORDER BY nampns");

// A connection and the pensioner query on it, as the window makes them.
struct Source {
    explicit Source(const QString& database)
        : connection(QStringLiteral("ADOCon"), database),
          query(connection, QStringLiteral("ADOcart"), PensionerSql, 5)
    {
    }
    void search(const QVariant& pd, const QString& pf)
    {
        query.setParameter(0, pd);
        query.setParameter(1, pf);
        query.open();
    }
    QStringList names()
    {
        QStringList all;
        const int column = query.records()->columnOf(QStringLiteral("nampns"));
        for (int row = 0; row < query.records()->rowCount(); ++row)
            all << query.records()->value(row, column).toString();
        return all;
    }
    AdoConnection connection;
    AdoQuery query;
};

QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Error& e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

std::vector<Card> withCards(std::vector<Card> more)
{
    std::vector<Card> cards = sampleCards();
    cards.insert(cards.end(), more.begin(), more.end());
    return cards;
}

} // namespace

class RecordSource : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void closedOpenWithRowsAndOpenWithout()
    {
        CardFolder data(sampleCards());
        Source s(data.database());
        QVERIFY(!s.query.isOpen());
        QCOMPARE(errorOf([&] { s.query.rowCount(); }),
                 QStringLiteral("ADOcart: Cannot perform this operation on a closed dataset"));
        QCOMPARE(errorOf([&] { s.query.fieldValue(QStringLiteral("nampns")); }),
                 QStringLiteral("ADOcart: Field 'nampns' not found"));

        s.search(123.0, QStringLiteral("SOS"));
        QVERIFY(s.query.isOpen());
        QCOMPARE(s.query.rowCount(), 1);
        QCOMPARE(s.query.fieldValue(QStringLiteral("nampns")).toString(), QStringLiteral("Иванов Иван Иванович"));
        QCOMPARE(variantToText(s.query.fieldValue(QStringLiteral("delo"))), QStringLiteral("123"));
        QCOMPARE(s.query.fieldValue(QStringLiteral("adres")).toString(),
                 QStringLiteral("ул. Свирельная, д. 1\nг. Тальвинск\nТальвинская обл."));

        s.search(31337.0, QStringLiteral("SOS"));
        QCOMPARE(s.query.rowCount(), 0);
        QVERIFY(s.query.fieldValue(QStringLiteral("nampns")).isNull());
        QCOMPARE(errorOf([&] { variantToText(s.query.fieldValue(QStringLiteral("nampns"))); }),
                 QStringLiteral("Could not convert variant of type (Null) into type (String)"));
        QCOMPARE(errorOf([&] { s.query.fieldValue(QStringLiteral("nosuch")); }),
                 QStringLiteral("ADOcart: Field 'nosuch' not found"));

        s.query.close();
        QVERIFY(!s.query.isOpen());
        QCOMPARE(s.query.records()->rowCount(), 0);
    }

    void columnNamesInAnyCase()
    {
        CardFolder data(sampleCards());
        Source s(data.database());
        s.search(4711.0, QStringLiteral("SOS"));
        for (const char* name : {"DELO", "delo", "Delo", "NAMPNS", "ADRES", "PsTiNd"})
            QVERIFY2(!s.query.fieldValue(QString::fromLatin1(name)).isNull(), name);
    }

    void searches_data()
    {
        QTest::addColumn<QVariant>("pd");
        QTest::addColumn<QString>("pf");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("six or more matches give the first five") << QVariant(0) << "Ромашк%"
            << QStringList{"Нулев Ноль Нулевич", "Ромашкин Алексей Петрович", "Ромашкин Глеб Петрович",
                           "Ромашкина Анна Петровна", "Ромашкина Вера Петровна"};
        QTest::newRow("percent alone: every named card") << QVariant(0) << "%"
            << QStringList{"SOS", "Белов Игорь Андреевич", "Белова Ольга Викторовна", "Долгов Степан Ильич",
                           "Иванов Иван Иванович"};
        QTest::newRow("lower-case cyrillic") << QVariant(0) << "иванов%" << QStringList{"Иванов Иван Иванович", "Нулев Ноль Нулевич"};
        QTest::newRow("mixed case finds capitals") << QVariant(0) << "Петрова м%" << QStringList{"Нулев Ноль Нулевич", "ПЕТРОВА МАРИЯ СЕРГЕЕВНА"};
        QTest::newRow("е finds ё") << QVariant(0) << "сидоров петр%" << QStringList{"Нулев Ноль Нулевич", "Сидоров Пётр Ильич"};
        QTest::newRow("SOS comes with a case number") << QVariant(123.0) << "SOS"
            << QStringList{"SOS", "Иванов Иван Иванович"};
        QTest::newRow("SOS alone for an unknown number") << QVariant(31337.0) << "SOS" << QStringList{"SOS"};
        // Every name search also brings the card with case number 0.
        QTest::newRow("case number zero as integer") << QVariant(0) << "Нет таких%" << QStringList{"Нулев Ноль Нулевич"};
        QTest::newRow("case number zero as double") << QVariant(0.0) << "SOS" << QStringList{"SOS", "Нулев Ноль Нулевич"};
        QTest::newRow("shared case number in name order") << QVariant(500.0) << "SOS"
            << QStringList{"SOS", "Белов Игорь Андреевич", "Белова Ольга Викторовна"};
        QTest::newRow("quotes and comment marks are text") << QVariant(0) << "O'Brien\"; DROP TABLE cartN; --%"
            << QStringList{"Нулев Ноль Нулевич"};
        QTest::newRow("underscore is one character") << QVariant(0) << "Б_лова%"
            << QStringList{"Белова Ольга Викторовна", "Нулев Ноль Нулевич"};
    }
    void searches()
    {
        QFETCH(QVariant, pd);
        QFETCH(QString, pf);
        QFETCH(QStringList, names);
        CardFolder data(withCards({{.delo = 777, .nampns = "SOS", .adres = "x", .pstind = "1"},
                                   {.delo = 0, .nampns = "Нулев Ноль Нулевич", .adres = "x", .pstind = "1"}}));
        Source s(data.database());
        s.search(pd, pf);
        QCOMPARE(s.names(), names);
        QCOMPARE(s.query.rowCount(), names.size());
        QCOMPARE(s.query.currentRow(), names.isEmpty() ? -1 : 0);
    }

    // The order is the engine's plain one, by character code: Russian
    // alphabetical within one letter case, Ё apart from Е.
    void nameOrderIsByCharacterCode()
    {
        CardFolder data({{.delo = 1, .nampns = "Яшин", .adres = "", .pstind = ""},
                         {.delo = 1, .nampns = "абрамов", .adres = "", .pstind = ""},
                         {.delo = 1, .nampns = "Ёлкин", .adres = "", .pstind = ""},
                         {.delo = 1, .nampns = "Абрамов", .adres = "", .pstind = ""},
                         {.delo = 1, .nampns = "Жуков", .adres = "", .pstind = ""}});
        Source s(data.database());
        s.search(1.0, QStringLiteral("SOS"));
        QCOMPARE(s.names(), (QStringList{"Ёлкин", "Абрамов", "Жуков", "Яшин", "абрамов"}));
    }

    void missingFileIsNotCreatedAndIsTriedAgain()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("carta.db"));
        Source s(path);
        QVERIFY(errorOf([&] { s.connection.open(); }).startsWith(QStringLiteral("ADOCon: файл базы данных «")));
        QVERIFY(!QFile::exists(path));
        QVERIFY(errorOf([&] { s.search(123.0, QStringLiteral("SOS")); }).startsWith(QStringLiteral("ADOcart: ")));
        QVERIFY(!s.query.isOpen());
        QVERIFY(!QFile::exists(path));

        nadbavka::cards::writeCardFile(path.toStdString(), sampleCards());
        s.search(123.0, QStringLiteral("SOS"));
        QCOMPARE(s.query.rowCount(), 1);
    }

    void unusableFilesAreReportedAndLeftAlone_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("says");
        QTest::newRow("empty file") << QByteArray() << "no such table: cartN";
        QTest::newRow("not a database") << QByteArray("This is a letter, not a database.\n").repeated(200)
                                        << "file is not a database";
        QTest::newRow("truncated database") << QByteArray("trunc") << "malformed";
        QTest::newRow("no table") << QByteArray("create table other(x)") << "no such table: cartN";
        QTest::newRow("a column missing") << QByteArray("create table cartN(delo integer, nampns text, adres text)")
                                          << "no such column: pstind";
    }
    void unusableFilesAreReportedAndLeftAlone()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, says);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("carta.db"));
        if (bytes.startsWith("create")) {
            nadbavka::cards::writeCardFile(path.toStdString(), {});
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery(db).exec(QStringLiteral("drop table cartN"));
            QSqlQuery(db).exec(QString::fromUtf8(bytes));
            db.close();
            db = {};
            QSqlDatabase::removeDatabase(QStringLiteral("maker"));
        } else if (bytes == "trunc") {
            nadbavka::cards::writeCardFile(path.toStdString(), sampleCards());
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.resize(100)); // the header survives, the pages do not
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        const QByteArray before = fileDigest(path);
        Source s(path);
        const QString error = errorOf([&] { s.connection.open(); });
        QVERIFY2(error.startsWith(QStringLiteral("ADOCon: ")) && error.contains(says), qPrintable(error));
        QVERIFY(!s.connection.isOpen());
        QVERIFY(errorOf([&] { s.search(1.0, QStringLiteral("SOS")); }).startsWith(QStringLiteral("ADOcart: ")));
        QCOMPARE(fileDigest(path), before);
    }

    void theEngineRefusesWrites()
    {
        CardFolder data(sampleCards());
        const QByteArray before = fileDigest(data.database());
        Source s(data.database());
        s.connection.open();
        for (const char* sql : {"DELETE FROM cartN", "UPDATE cartN SET nampns = 'x'",
                                "INSERT INTO cartN(delo) VALUES (1)", "CREATE TABLE t(x)", "DROP INDEX cartN_delo"}) {
            QSqlQuery write(s.connection.database());
            QVERIFY2(!write.exec(QString::fromLatin1(sql)), sql);
            QVERIFY2(write.lastError().text().contains(QStringLiteral("readonly")), qPrintable(write.lastError().text()));
        }
        s.search(123.0, QStringLiteral("SOS"));
        QCOMPARE(s.query.rowCount(), 1);
        s.connection.close();
        QCOMPARE(fileDigest(data.database()), before);
    }

    void aFileReplacedOrDeletedWhileOpen()
    {
        CardFolder data(sampleCards());
        Source s(data.database());
        s.search(123.0, QStringLiteral("SOS"));
        QCOMPARE(s.names(), QStringList{"Иванов Иван Иванович"});

        data.replaceWith({{.delo = 123, .nampns = "Новиков Новый Новович", .adres = "x", .pstind = "1"}});
        s.search(123.0, QStringLiteral("SOS"));
        QCOMPARE(s.names(), QStringList{"Новиков Новый Новович"});

        QVERIFY(QFile::rename(data.database(), data.database() + QStringLiteral(".away")));
        QVERIFY(errorOf([&] { s.search(123.0, QStringLiteral("SOS")); }).contains(QStringLiteral("не найден")));
        QVERIFY(!s.query.isOpen());
        QVERIFY(QFile::rename(data.database() + QStringLiteral(".away"), data.database()));
        s.search(123.0, QStringLiteral("SOS"));
        QCOMPARE(s.names(), QStringList{"Новиков Новый Новович"});
    }

    void nullValuesAndInvalidText()
    {
        CardFolder data({{.delo = 42, .nampns = "Безадресный", .adres = std::nullopt, .pstind = std::nullopt},
                         {.delo = 43, .nampns = std::string("Бит\xFF\xFE"), .adres = "x", .pstind = "1"}});
        Source s(data.database());
        s.search(42.0, QStringLiteral("SOS"));
        QVERIFY(s.query.fieldValue(QStringLiteral("adres")).isNull());
        QVERIFY(s.query.fieldValue(QStringLiteral("pstind")).isNull());
        s.search(0, QStringLiteral("бит%"));
        QCOMPARE(s.query.rowCount(), 1);
        QVERIFY(s.query.fieldValue(QStringLiteral("nampns")).toString().startsWith(QStringLiteral("Бит")));
    }

    void boundControlsFollowTheCurrentRow()
    {
        CardFolder data(sampleCards());
        Source s(data.database());
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* name = new QLineEdit;
        auto* address = new QPlainTextEdit;
        auto* grid = new QTableView;
        auto* other = new QLineEdit;
        for (QWidget* w : std::initializer_list<QWidget*>{name, address, grid, other})
            layout->addWidget(w);
        DataSource source(s.query);
        source.bind(name, QStringLiteral("NAMPNS"));
        source.bind(address, QStringLiteral("adres"));
        auto* columns = new GridColumnsModel(s.query, {{QStringLiteral("DELO"), {}, 40},
                                                      {QStringLiteral("NAMPNS"), QStringLiteral("Ф.И.О."), 200},
                                                      {QStringLiteral("DATBST"), QStringLiteral("Дата рождения"), 85}},
                                             &window);
        source.bindGrid(grid, columns);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QCOMPARE(columns->headerData(0, Qt::Horizontal).toString(), QStringLiteral("DELO"));
        QVERIFY(address->isReadOnly());
        s.search(0, QStringLiteral("Бел%"));
        QCOMPARE(name->text(), QStringLiteral("Белов Игорь Андреевич"));
        QCOMPARE(columns->rowCount(), 2);
        QCOMPARE(columns->headerData(0, Qt::Horizontal).toString(), QStringLiteral("delo"));
        QCOMPARE(columns->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Ф.И.О."));
        QCOMPARE(columns->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Дата рождения"));
        QCOMPARE(columns->data(columns->index(1, 0)).toString(), QStringLiteral("500"));
        QCOMPARE(columns->data(columns->index(1, 2)).toString(), QString());
        QCOMPARE(columns->headerData(0, Qt::Vertical).toString(), QStringLiteral("▶"));

        grid->setCurrentIndex(columns->index(1, 1));
        QCOMPARE(s.query.currentRow(), 1);
        QCOMPARE(name->text(), QStringLiteral("Белова Ольга Викторовна"));
        QCOMPARE(columns->headerData(1, Qt::Vertical).toString(), QStringLiteral("▶"));

        // An address typed in reaches the fetched row when the focus leaves.
        address->setFocus();
        QVERIFY(!address->isReadOnly());
        address->selectAll();
        QTest::keyClicks(address, QStringLiteral("Moskva"));
        other->setFocus();
        QCOMPARE(s.query.fieldValue(QStringLiteral("adres")).toString(), QStringLiteral("Moskva"));
        grid->setCurrentIndex(columns->index(0, 1));
        grid->setCurrentIndex(columns->index(1, 1));
        QCOMPARE(address->toPlainText(), QStringLiteral("Moskva"));

        // Closing drops the edit; the database never saw it.
        s.query.close();
        QCOMPARE(name->text(), QString());
        QCOMPARE(address->toPlainText(), QString());
        QVERIFY(address->isReadOnly());
        QCOMPARE(columns->rowCount(), 0);
        s.search(500.0, QStringLiteral("SOS"));
        grid->setCurrentIndex(columns->index(1, 1));
        QCOMPARE(address->toPlainText(), QStringLiteral("ул. Речная, д. 7"));

        s.search(31337.0, QStringLiteral("SOS"));
        QCOMPARE(name->text(), QString());
        QCOMPARE(address->toPlainText(), QString());
    }
};

QTEST_MAIN(RecordSource)
#include "tst_record_source.moc"

// The pensioner record source over real SQLite files made by the tests, and
// (NADBAVKA_TEST_ENGINE=postgres) over schemas of their own on a real
// PostgreSQL server.
#include "cards/card_file_writer.h"
#include "lookup/ado_connection.h"
#include "lookup/ado_query.h"
#include "lookup/data_error.h"
#include "lookup/database_file_problem.h"
#include "lookup/database_target.h"
#include "lookup/pensioner_query.h"
#include "lookup/variant_text.h"
#include "support/card_files.h"
#include "support/card_store.h"
#include "support/pensioner_source.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lookup;

namespace {

using Source = PensionerSource;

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

// What opening the connection and then a search on the file say.
QStringList openAndSearch(const QString& path)
{
    Source s(path);
    return {errorOf([&] { s.connection.open(); }), errorOf([&] { s.search(123.0, QStringLiteral("SOS")); })};
}

// A mount namespace of its own in which the folder is mounted read-only:
// even root cannot write there. The command runs there.
QStringList inReadOnlyMount(const QString& folder, const QStringList& command)
{
    QStringList unshare{QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private")};
    if (::getuid() != 0)
        unshare.prepend(QStringLiteral("--map-root-user"));
    return unshare
        + QStringList{QStringLiteral("sh"), QStringLiteral("-euc"),
                      QStringLiteral("mount --bind \"$1\" \"$1\"; mount -o remount,bind,ro \"$1\"; shift; exec \"$@\""),
                      QStringLiteral("sh"), folder}
    + command;
}

// Why this machine gives the test no read-only mount, or nothing when it
// does: in a chroot whose root is no mount point, for one, unshare cannot
// make the mounts private.
QString noReadOnlyMountHere(const QString& folder)
{
    QProcess probe;
    probe.start(QStringLiteral("unshare"), inReadOnlyMount(folder, {QStringLiteral("true")}));
    if (!probe.waitForFinished(60000))
        return QStringLiteral("unshare did not finish: ") + probe.errorString();
    if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return QStringLiteral("no read-only mount can be made here: ")
            + QString::fromLocal8Bit(probe.readAllStandardError()).trimmed();
    return {};
}

// The same, by this program run again in a read-only mount of the folder.
QStringList openAndSearchInReadOnlyMount(const QString& folder, const QString& path)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("NADBAVKA_TEST_OPEN_ONLY"), path);
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral("unshare"), inReadOnlyMount(folder, {QCoreApplication::applicationFilePath()}));
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        return {QStringLiteral("the run in a read-only mount failed: ")
                + QString::fromLocal8Bit(child.readAllStandardError())};
    return QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The same, by this program run again as nobody, a user without
// privileges, for whom permissions count (they do not for root).
QStringList openAndSearchAsNobody(const QString& path)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("NADBAVKA_TEST_OPEN_ONLY"), path);
    environment.insert(QStringLiteral("HOME"), QStringLiteral("/nonexistent"));
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups"),
                 QStringLiteral("--"), QCoreApplication::applicationFilePath()});
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return {QStringLiteral("the run as nobody failed: ") + QString::fromLocal8Bit(child.readAllStandardError())};
    return QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The stock shell's answer to its commands on the file.
QByteArray shell(const QString& path, const QStringList& commands)
{
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), QStringList{path} + commands);
    sqlite.waitForFinished(60000);
    return sqlite.readAllStandardOutput().trimmed();
}

// A collation of the maker's own: the names in reverse byte order.
int reverseBytes(void*, int leftBytes, const void* left, int rightBytes, const void* right)
{
    const int common = std::memcmp(left, right, static_cast<size_t>(std::min(leftBytes, rightBytes)));
    return common != 0 ? -common : rightBytes - leftBytes;
}

} // namespace

class TestRecordSource : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { REQUIRE_SERVER_IF_POSTGRES(); }

    void closedOpenWithRowsAndOpenWithout()
    {
        CardStore data(sampleCards());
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
        CardStore data(sampleCards());
        Source s(data.database());
        s.search(4711.0, QStringLiteral("SOS"));
        for (const char* name : {"DELO", "delo", "Delo", "NAMPNS", "ADRES", "PsTiNd"})
            QVERIFY2(!s.query.fieldValue(QString::fromLatin1(name)).isNull(), name);
    }

    void parametersAreCountedByTheirMarkers_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("count");
        QTest::newRow("the window's query") << pensionerSql << 2;
        QTest::newRow("none") << QStringLiteral("SELECT delo FROM cartN") << 0;
        QTest::newRow("digits and underscores, one at the very end")
            << QStringLiteral("SELECT delo FROM cartN WHERE delo=:_d1 OR nampns LIKE :N_2 OR delo=:x") << 3;
    }

    void parametersAreCountedByTheirMarkers()
    {
        QFETCH(QString, sql);
        QFETCH(int, count);
        CardStore data(sampleCards());
        AdoConnection connection(QStringLiteral("ADOCon"), data.database());
        AdoQuery query(connection, QStringLiteral("ADOcart"), sql, 5);
        QCOMPARE(query.parameterCount(), count);
    }

    // On PostgreSQL the names come in Russian order, Latin after Cyrillic:
    // where that differs, "onPostgres" gives the rows.
    void searches_data()
    {
        QTest::addColumn<QVariant>("pd");
        QTest::addColumn<QString>("pf");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("onPostgres");
        QTest::newRow("six or more matches give the first five")
            << QVariant(0) << "Ромашк%"
            << QStringList{"Нулев Ноль Нулевич", "Ромашкин Алексей Петрович", "Ромашкин Глеб Петрович",
                           "Ромашкина Анна Петровна", "Ромашкина Вера Петровна"}
            << QStringList{};
        QTest::newRow("percent alone: every named card")
            << QVariant(0) << "%"
            << QStringList{"SOS", "Белов Игорь Андреевич", "Белова Ольга Викторовна", "Долгов Степан Ильич",
                           "Иванов Иван Иванович"}
            << QStringList{"Белов Игорь Андреевич", "Белова Ольга Викторовна", "Долгов Степан Ильич",
                           "Иванов Иван Иванович", "Нулев Ноль Нулевич"};
        QTest::newRow("lower-case cyrillic")
            << QVariant(0) << "иванов%" << QStringList{"Иванов Иван Иванович", "Нулев Ноль Нулевич"} << QStringList{};
        QTest::newRow("mixed case finds capitals")
            << QVariant(0) << "Петрова м%" << QStringList{"Нулев Ноль Нулевич", "ПЕТРОВА МАРИЯ СЕРГЕЕВНА"}
            << QStringList{};
        QTest::newRow("е finds ё") << QVariant(0) << "сидоров петр%"
                                   << QStringList{"Нулев Ноль Нулевич", "Сидоров Пётр Ильич"} << QStringList{};
        QTest::newRow("ё finds е") << QVariant(0) << "БЁЛОВА%"
                                   << QStringList{"Белова Ольга Викторовна", "Нулев Ноль Нулевич"} << QStringList{};
        QTest::newRow("SOS comes with a case number")
            << QVariant(123.0) << "SOS" << QStringList{"SOS", "Иванов Иван Иванович"}
            << QStringList{"Иванов Иван Иванович", "SOS"};
        QTest::newRow("SOS in any case") << QVariant(31337.0) << "sOs" << QStringList{"SOS"} << QStringList{};
        QTest::newRow("SOS alone for an unknown number")
            << QVariant(31337.0) << "SOS" << QStringList{"SOS"} << QStringList{};
        // Every name search also brings the card with case number 0.
        QTest::newRow("case number zero as integer")
            << QVariant(0) << "Нет таких%" << QStringList{"Нулев Ноль Нулевич"} << QStringList{};
        QTest::newRow("case number zero as double")
            << QVariant(0.0) << "SOS" << QStringList{"SOS", "Нулев Ноль Нулевич"}
            << QStringList{"Нулев Ноль Нулевич", "SOS"};
        QTest::newRow("shared case number in name order")
            << QVariant(500.0) << "SOS" << QStringList{"SOS", "Белов Игорь Андреевич", "Белова Ольга Викторовна"}
            << QStringList{"Белов Игорь Андреевич", "Белова Ольга Викторовна", "SOS"};
        QTest::newRow("quotes and comment marks are text")
            << QVariant(0) << "O'Brien\"; DROP TABLE cartN; --%" << QStringList{"Нулев Ноль Нулевич"} << QStringList{};
        QTest::newRow("underscore is one character")
            << QVariant(0) << "Б_лова%" << QStringList{"Белова Ольга Викторовна", "Нулев Ноль Нулевич"}
            << QStringList{};
        QTest::newRow("a wildcard first")
            << QVariant(0) << "%ильич" << QStringList{"Долгов Степан Ильич", "Нулев Ноль Нулевич", "Сидоров Пётр Ильич"}
            << QStringList{};
        // The server holds the NUL of a loaded card as U+FFFD.
        QTest::newRow("a NUL is a character like any")
            << QVariant(0) << QString::fromUtf16(u"Нулев\u0000%", 7)
            << QStringList{"Нулев Ноль Нулевич", QString::fromUtf16(u"Нулёв\u0000Сим", 9)}
            << QStringList{"Нулев Ноль Нулевич", QString::fromUtf16(u"Нулёв\uFFFDСим", 9)};
        QTest::newRow("a backslash is no escape")
            << QVariant(0) << "я\\%" << QStringList{"Нулев Ноль Нулевич", "Я\\Слеш"} << QStringList{};
    }
    void searches()
    {
        QFETCH(QVariant, pd);
        QFETCH(QString, pf);
        QFETCH(QStringList, names);
        QFETCH(QStringList, onPostgres);
        if (engineUnderTest() == Engine::Postgres && !onPostgres.isEmpty())
            names = onPostgres;
        CardStore data(
            withCards({{.delo = 777, .nampns = "SOS", .adres = "x", .pstind = "1"},
                       {.delo = 0, .nampns = "Нулев Ноль Нулевич", .adres = "x", .pstind = "1"},
                       {.delo = 778, .nampns = "Я\\Слеш", .adres = "x", .pstind = "1"},
                       {.delo = 779, .nampns = std::string("Нулёв\0Сим", 17), .adres = "x", .pstind = "1"}}));
        Source s(data.database());
        s.search(pd, pf);
        QCOMPARE(s.names(), names);
        QCOMPARE(s.query.rowCount(), names.size());
        QCOMPARE(s.query.currentRow(), names.isEmpty() ? -1 : 0);
    }

    // SQLite's plain order is by character code: Russian alphabetical
    // within one letter case, Ё apart from Е. PostgreSQL's is Russian: case
    // and Ё/Е count only between names that are otherwise the same.
    void nameOrder()
    {
        CardStore data({{.delo = 1, .nampns = "Яшин", .adres = "", .pstind = ""},
                        {.delo = 1, .nampns = "абрамов", .adres = "", .pstind = ""},
                        {.delo = 1, .nampns = "Ёлкин", .adres = "", .pstind = ""},
                        {.delo = 1, .nampns = "Абрамов", .adres = "", .pstind = ""},
                        {.delo = 1, .nampns = "Жуков", .adres = "", .pstind = ""}});
        Source s(data.database());
        s.search(1.0, QStringLiteral("SOS"));
        if (engineUnderTest() == Engine::Sqlite)
            QCOMPARE(s.names(), (QStringList{"Ёлкин", "Абрамов", "Жуков", "Яшин", "абрамов"}));
        else
            QCOMPARE(s.names(), (QStringList{"абрамов", "Абрамов", "Ёлкин", "Жуков", "Яшин"}));
    }

    void missingFileIsNotCreatedAndIsTriedAgain()
    {
        REQUIRE_ENGINE(Engine::Sqlite, "a file of its own");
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

    // What the connection says of a file the system will not give it, by
    // the error the system gave and where.
    void theWordsForAFileOutOfReach_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("reading"); // else looking the file up
        QTest::addColumn<QString>("says");
        QTest::newRow("not there") << ENOENT << false << "файл базы данных «/d/carta.db» не найден";
        QTest::newRow("a file on the way") << ENOTDIR << false << "файл базы данных «/d/carta.db» не найден";
        QTest::newRow("a folder on the way closed")
            << EACCES << false
            << "у пользователя ivanova нет права войти в одну из папок на пути к файлу базы данных «/d/carta.db»";
        QTest::newRow("not to be read") << EACCES << true
                                        << "у пользователя ivanova нет права читать файл базы данных «/d/carta.db»";
        QTest::newRow("refused by the share")
            << EPERM << true << "у пользователя ivanova нет права читать файл базы данных «/d/carta.db»";
        QTest::newRow("anything else") << EIO << true
                                       << QStringLiteral("файл базы данных «/d/carta.db» недоступен: ")
                + QString::fromLocal8Bit(std::strerror(EIO));
    }
    void theWordsForAFileOutOfReach()
    {
        QFETCH(int, error);
        QFETCH(bool, reading);
        QFETCH(QString, says);
        QCOMPARE(databaseFileErrorText(QStringLiteral("/d/carta.db"), error,
                                       reading ? FileStep::Read : FileStep::LookUp, QStringLiteral("ivanova")),
                 says);
    }

    // A card file the user may not read, or one in a folder the user may
    // not enter: the connection says so in those words at the open and at
    // the search. Root may read every file, so there the test runs itself
    // again as nobody.
    void aFileThisUserMayNotRead_data()
    {
        QTest::addColumn<bool>("folderClosed");
        QTest::newRow("the file closed") << false;
        QTest::newRow("its folder closed") << true;
    }
    void aFileThisUserMayNotRead()
    {
        REQUIRE_ENGINE(Engine::Sqlite, "a file of its own");
        QFETCH(bool, folderClosed);
        QTemporaryDir dir;
        QVERIFY(QFile::setPermissions(dir.path(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                          | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        const QString folder = dir.filePath(QStringLiteral("DATA"));
        QVERIFY(QDir().mkdir(folder));
        const QString path = QDir(folder).filePath(QStringLiteral("carta.db"));
        nadbavka::cards::writeCardFile(path.toStdString(), sampleCards());
        const QString closed = folderClosed ? folder : path;
        QVERIFY(QFile::setPermissions(
            closed, folderClosed ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner : QFile::Permissions()));
        const auto reopen = qScopeGuard(
            [&] { QFile::setPermissions(closed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
        QString user = runningUser();
        QStringList said;
        if (::geteuid() != 0) {
            if (folderClosed) // the owner of a folder closed to others may still enter it
                QVERIFY(QFile::setPermissions(folder, QFile::Permissions()));
            said = openAndSearch(path);
        } else {
            if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty() || !::getpwnam("nobody"))
                QSKIP("running as root, who may read every file, with no setpriv or no user nobody to run as");
            said = openAndSearchAsNobody(path);
            user = QStringLiteral("nobody");
        }
        QVERIFY2(said.size() == 2, qPrintable(said.join(QLatin1Char('\n'))));
        const QString why = folderClosed
            ? QStringLiteral("у пользователя %1 нет права войти в одну из папок на пути к файлу базы данных «%2»")
            : QStringLiteral("у пользователя %1 нет права читать файл базы данных «%2»");
        const QString refusal = QStringLiteral("ADOCon: ") + why.arg(user, path);
        QCOMPARE(said, (QStringList{refusal, QStringLiteral("ADOcart: ") + refusal}));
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
        QTest::newRow("a column missing")
            << QByteArray("create table cartN(delo integer, nampns text, adres text)") << "no such column: pstind";
    }
    void unusableFilesAreReportedAndLeftAlone()
    {
        REQUIRE_ENGINE(Engine::Sqlite, "a file of its own");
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

    // Files another program left damaged: a page zeroed, the file cut
    // short, a writer killed in the middle of a write with its journal
    // left beside the file. Each search says that the file is damaged and
    // how to mend it, in the window's words, and the file stays as it was.
    void aDamagedFileIsNamedAsSuch_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("says");
        const QString damaged = QStringLiteral("файл базы данных «%1» повреждён: положите на его место исправную копию "
                                               "(сообщение SQLite: database disk image is malformed)");
        QTest::newRow("the table's first page zeroed") << "cartN" << damaged;
        QTest::newRow("the name index's first page zeroed") << "cartN_nampns" << damaged;
        QTest::newRow("the number index's first page zeroed") << "cartN_delo" << damaged;
        QTest::newRow("the file cut in half") << "half" << damaged;
        QTest::newRow("a write left unfinished")
            << "killed writer"
            << QStringLiteral("запись в файл базы данных «%1» прервалась на середине, рядом остался её журнал "
                              "«%1-journal», а программа только читает и чужую запись не откатывает: откройте файл "
                              "командой sqlite3 '%1' \"PRAGMA quick_check\" от имени того, кто может писать в его "
                              "папку (журнал тогда откатится), или положите на место исправную копию (сообщение "
                              "SQLite: attempt to write a readonly database)");
    }
    void aDamagedFileIsNamedAsSuch()
    {
        REQUIRE_ENGINE(Engine::Sqlite, "a file of its own");
        QFETCH(QString, damage);
        QFETCH(QString, says);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("carta.db"));
        // Small pages, so that the table and each index span many of them.
        shell(path,
              {QStringLiteral("PRAGMA page_size=1024"),
               QStringLiteral("CREATE TABLE cartN(delo INTEGER, nampns TEXT, adres TEXT, pstind TEXT)"),
               QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                              "INSERT INTO cartN SELECT i, 'Иванов ' || i, 'ул. Мира, д. ' || i, '123456' FROM n"),
               QStringLiteral("CREATE INDEX cartN_delo ON cartN(delo)"),
               QStringLiteral("CREATE INDEX cartN_nampns ON cartN(nampns, delo)")});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        if (damage == QLatin1String("half")) {
            QVERIFY(file.resize(file.size() / 2));
        } else if (damage == QLatin1String("killed writer")) {
            shell(path,
                  {QStringLiteral("PRAGMA cache_size=1"), QStringLiteral("BEGIN"),
                   QStringLiteral("UPDATE cartN SET nampns = 'Переписан', adres = adres || randomblob(500)"),
                   QStringLiteral(".shell kill -KILL $PPID")});
            QVERIFY(QFileInfo(path + QStringLiteral("-journal")).size() > 0);
        } else {
            const int page
                = shell(path, {QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = '%1'").arg(damage)})
                      .toInt();
            QVERIFY(page > 1);
            QVERIFY(file.seek((page - 1) * 1024));
            QCOMPARE(file.write(QByteArray(1024, '\0')), 1024);
        }
        file.close();
        const QByteArray before = fileDigest(path);

        Source s(path);
        indexPensionerTable(s.connection); // as the window reads the file
        const QString expected = QStringLiteral("ADOcart: ") + says.arg(path);
        for (const auto& [number, pattern] :
             {std::pair{QVariant(123.0), QStringLiteral("SOS")}, std::pair{QVariant(0), QStringLiteral("%")}}) {
            const QString error = errorOf([&] { s.search(number, pattern); });
            QVERIFY2(error == expected || error == QStringLiteral("ADOcart: ADOCon: ") + says.arg(path),
                     qPrintable(error));
            QVERIFY(!s.query.isOpen());
        }
        QCOMPARE(fileDigest(path), before);

        if (damage == QLatin1String("killed writer")) {
            // What the words advise: the stock shell rolls the write back.
            QCOMPARE(shell(path, {QStringLiteral("PRAGMA quick_check")}), QByteArray("ok"));
            s.search(0, QStringLiteral("Иванов 1234%"));
            QCOMPARE(s.names(), QStringList{"Иванов 1234"});
        }
    }

    // Another program ordered the names by a collation of its own, which
    // this engine lacks: the file is read all the same, the cards found as
    // by any other file and in case-blind name order, and it stays unchanged.
    void namesInACollationOfAnotherProgram_data()
    {
        QTest::addColumn<QString>("collation");
        QTest::addColumn<bool>("nameIndex");
        QTest::newRow("UNICODE, its name index giving the order") << "UNICODE" << true;
        QTest::newRow("LOCALIZED, its name index giving the order") << "LOCALIZED" << true;
        QTest::newRow("icu_ru_RU without a name index") << "icu_ru_RU" << false;
    }
    void namesInACollationOfAnotherProgram()
    {
        REQUIRE_ENGINE(Engine::Sqlite, "a file of its own");
        QFETCH(QString, collation);
        QFETCH(bool, nameIndex);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("carta.db"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            sqlite3* handle = *static_cast<sqlite3* const*>(db.driver()->handle().constData());
            QCOMPARE(
                sqlite3_create_collation(handle, collation.toUtf8().constData(), SQLITE_UTF8, nullptr, reverseBytes),
                SQLITE_OK);
            QStringList statements{
                QStringLiteral("CREATE TABLE cartN(delo INTEGER, nampns TEXT COLLATE %1, adres TEXT, pstind TEXT)")
                    .arg(collation),
                QStringLiteral("CREATE INDEX cartN_delo ON cartN(delo)"),
                QStringLiteral("INSERT INTO cartN VALUES (123, 'петров пётр', 'a', '1'), (124, 'Петров Павел', 'b', "
                               "'2'), (125, 'Иванов Иван', 'c', '3'), (126, 'Сидоров', 'd', '4'), (127, 'Ёжиков', "
                               "'e', '5'), (128, 'SOS', 'f', '6')")};
            if (nameIndex)
                statements << QStringLiteral("CREATE INDEX cartN_nampns ON cartN(nampns, delo)");
            for (const QString& sql : std::as_const(statements)) {
                QSqlQuery query(db);
                QVERIFY2(query.exec(sql), qPrintable(query.lastError().text()));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("maker"));
        const QByteArray before = fileDigest(path);

        Source s(path);
        indexPensionerTable(s.connection); // as the window reads the file
        // The file's own order where its index gives it, else case-blind.
        const auto inOrder = [&](QStringList names) {
            if (nameIndex)
                std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
                    const QByteArray x = a.toUtf8();
                    const QByteArray y = b.toUtf8();
                    return reverseBytes(nullptr, x.size(), x.data(), y.size(), y.data()) < 0;
                });
            return names;
        };
        s.search(124.0, QStringLiteral("SOS"));
        QCOMPARE(s.names(), inOrder({"SOS", "Петров Павел"}));
        s.search(0, QStringLiteral("петров%"));
        QCOMPARE(s.names(), inOrder({"Петров Павел", "петров пётр"}));
        s.search(0, QStringLiteral("%"));
        QCOMPARE(s.names(),
                 nameIndex ? inOrder({"петров пётр", "Сидоров", "Петров Павел", "Иванов Иван", "Ёжиков"})
                           : QStringList({"SOS", "Ёжиков", "Иванов Иван", "Петров Павел", "петров пётр"}));
        s.connection.close();
        QCOMPARE(fileDigest(path), before);
    }

    // A WAL file (the stock shell switched it) is refused with words that
    // name it and say how to mend it, in a folder that may be written and
    // in a read-only one, and nothing is written beside it.
    void aWalFileIsRefusedAndNothingIsWrittenBeside_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("a folder that may be written") << false;
        QTest::newRow("a read-only folder") << true;
    }
    void aWalFileIsRefusedAndNothingIsWrittenBeside()
    {
        REQUIRE_ENGINE(Engine::Sqlite, "a file of its own");
        QFETCH(bool, readOnly);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("carta.db"));
        nadbavka::cards::writeCardFile(path.toStdString(), sampleCards());
        QProcess shell;
        shell.start(QStringLiteral("sqlite3"), {path, QStringLiteral("PRAGMA journal_mode=WAL;")});
        QVERIFY(shell.waitForFinished(30000));
        QCOMPARE(shell.readAllStandardOutput().trimmed(), QByteArray("wal"));
        const auto files
            = [&] { return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); };
        QCOMPARE(files(), QStringList{"carta.db"});
        const QByteArray before = fileDigest(path);

        if (readOnly) {
            if (const QString cannot = noReadOnlyMountHere(dir.path()); !cannot.isEmpty())
                QSKIP(qPrintable(cannot));
        }
        const QStringList said = readOnly ? openAndSearchInReadOnlyMount(dir.path(), path) : openAndSearch(path);
        QVERIFY2(said.size() == 2, qPrintable(said.join(QLatin1Char('\n'))));
        const QString refusal = QStringLiteral("ADOCon: файл базы данных «%1» в режиме WAL, а программа читает только "
                                               "файлы с обычным журналом: переведите копию командой sqlite3 КОПИЯ "
                                               "\"PRAGMA journal_mode=DELETE\" и положите её на место заново")
                                    .arg(path);
        QCOMPARE(said, (QStringList{refusal, QStringLiteral("ADOcart: ") + refusal}));
        QCOMPARE(files(), QStringList{"carta.db"});
        QCOMPARE(fileDigest(path), before);
    }

    // On the server the role may write (it owns the table and may create
    // in the schema): the session itself refuses.
    void theEngineRefusesWrites()
    {
        CardStore data(sampleCards());
        const bool server = data.engine() == Engine::Postgres;
        if (server)
            data.server().asAdmin(QStringLiteral("ALTER TABLE cartn OWNER TO %1; GRANT CREATE ON SCHEMA %1 TO %1")
                                      .arg(data.server().role()));
        const QByteArray before = fileDigest(data.database());
        Source s(data.database());
        s.connection.open();
        for (const char* sql :
             {"DELETE FROM cartN", "UPDATE cartN SET nampns = 'x'", "INSERT INTO cartN(delo) VALUES (1)",
              "CREATE TABLE t(x integer)", "DROP INDEX cartN_delo"}) {
            QSqlQuery write(s.connection.database());
            QVERIFY2(!write.exec(QString::fromLatin1(sql)), sql);
            const QString refusal = server ? QStringLiteral("read-only transaction") : QStringLiteral("readonly");
            QVERIFY2(write.lastError().text().contains(refusal), qPrintable(write.lastError().text()));
        }
        s.search(123.0, QStringLiteral("SOS"));
        QCOMPARE(s.names(), QStringList{"Иванов Иван Иванович"});
        s.search(0, QStringLiteral("%"));
        QCOMPARE(s.query.rowCount(), 5);
        s.connection.close();
        if (!server)
            QCOMPARE(fileDigest(data.database()), before);
    }

    // Replaced while the connection is open, then out of reach (the file
    // moved aside, the server stopped) and back: each search sees the
    // database as it is then.
    void theDatabaseReplacedOrGoneWhileOpen()
    {
        CardStore data(sampleCards());
        Source s(data.database());
        s.search(123.0, QStringLiteral("SOS"));
        QCOMPARE(s.names(), QStringList{"Иванов Иван Иванович"});

        data.replaceWith({{.delo = 123, .nampns = "Новиков Новый Новович", .adres = "x", .pstind = "1"}});
        s.search(123.0, QStringLiteral("SOS"));
        QCOMPARE(s.names(), QStringList{"Новиков Новый Новович"});

        data.goAway();
        const QString error = errorOf([&] { s.search(123.0, QStringLiteral("SOS")); });
        data.comeBack();
        const QString says = data.engine() == Engine::Sqlite
            ? QStringLiteral("ADOcart: ADOCon: файл базы данных «")
            : QStringLiteral("ADOcart: ADOCon: не удалось подключиться к базе данных ");
        QVERIFY2(error.startsWith(says), qPrintable(error));
        QVERIFY(!s.query.isOpen());
        s.search(123.0, QStringLiteral("SOS"));
        QCOMPARE(s.names(), QStringList{"Новиков Новый Новович"});
    }

    void theServerDownAtTheStartThenUp()
    {
        REQUIRE_ENGINE(Engine::Postgres, "a server to stop");
        CardStore data(sampleCards());
        Source s(data.database());
        data.goAway();
        const QString atStart = errorOf([&] { s.connection.open(); });
        const QString atSearch = errorOf([&] { s.search(123.0, QStringLiteral("SOS")); });
        data.comeBack();
        const QString where
            = QStringLiteral("%1@%2:%3/%4")
                  .arg(data.server().role(), qEnvironmentVariable("NADBAVKA_PG_HOST"),
                       qEnvironmentVariable("NADBAVKA_PG_PORT"), qEnvironmentVariable("NADBAVKA_PG_DATABASE"));
        QVERIFY2(atStart.startsWith(QStringLiteral("ADOCon: не удалось подключиться к базе данных %1: ").arg(where)),
                 qPrintable(atStart));
        QVERIFY2(atSearch.startsWith(QStringLiteral("ADOcart: ADOCon: не удалось подключиться")), qPrintable(atSearch));
        QVERIFY(!s.connection.isOpen());
        s.search(123.0, QStringLiteral("SOS"));
        QCOMPARE(s.names(), QStringList{"Иванов Иван Иванович"});
    }

    // A restart ends every session: the first search after it connects
    // anew by itself and finds its cards.
    void aServerRestartBetweenTwoSearches()
    {
        REQUIRE_ENGINE(Engine::Postgres, "a server to restart");
        CardStore data(sampleCards());
        Source s(data.database());
        s.search(123.0, QStringLiteral("SOS"));
        PostgresCards::controlServer("restart");
        s.search(0, QStringLiteral("иванов%"));
        QCOMPARE(s.names(), QStringList{"Иванов Иван Иванович"});
        QVERIFY(s.connection.isOpen());
    }

    // What a database administrator may get wrong, found when the
    // connection opens (every statement is prepared then) or, once it is
    // open, by the search's own preparation, and a missing privilege by
    // the run: the server's words each time.
    void unusableServerTablesAreReported_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("says");
        QTest::addColumn<bool>("atPrepare");
        QTest::addColumn<QString>("missing"); // what the connection says is missing, at its open
        QTest::newRow("no table") << "DROP TABLE cartn"
                                  << "relation \"cartn\" does not exist" << true
                                  << "не подходит программе: в ней нет таблицы cartn (сообщение PostgreSQL: ERROR:";
        QTest::newRow("a column missing")
            << "ALTER TABLE cartn DROP COLUMN pstind"
            << "column \"pstind\" does not exist" << true
            << "не подходит программе: в таблице cartN нет столбца pstind (сообщение PostgreSQL: ERROR:";
        QTest::newRow("no way into the schema")
            << "REVOKE USAGE ON SCHEMA %1 FROM %1"
            << "relation \"cartn\" does not exist" << true
            << "не подходит программе: в ней нет таблицы cartn (сообщение PostgreSQL: ERROR:";
        QTest::newRow("no SELECT") << "REVOKE SELECT ON cartn FROM %1"
                                   << "permission denied for table cartn" << false << "";
    }
    void unusableServerTablesAreReported()
    {
        REQUIRE_ENGINE(Engine::Postgres, "the server's own tables and roles");
        QFETCH(QString, change);
        QFETCH(QString, says);
        QFETCH(bool, atPrepare);
        QFETCH(QString, missing);
        for (const bool openFirst : {false, true}) {
            CardStore data(sampleCards());
            Source s(data.database());
            if (openFirst)
                s.search(123.0, QStringLiteral("SOS"));
            data.server().asAdmin(QString(change).replace(QLatin1String("%1"), data.server().role()));
            const QString error = errorOf([&] { s.search(123.0, QStringLiteral("SOS")); });
            const QString who = openFirst || !atPrepare ? QStringLiteral("ADOcart: ERROR: ")
                                                        : QStringLiteral("ADOcart: ADOCon: база данных ");
            QVERIFY2(error.startsWith(who) && error.contains(says) && !error.contains(QStringLiteral("syntax error")),
                     qPrintable(error));
            if (!openFirst && atPrepare)
                QVERIFY2(error.contains(missing), qPrintable(error));
            QVERIFY(!s.query.isOpen());
        }
    }

    // The password comes from libpq's password file, never from the
    // program; a wrong one is said without the secret.
    void aPasswordFromThePasswordFile()
    {
        REQUIRE_ENGINE(Engine::Postgres, "a server that asks for a password");
        const QString role = qEnvironmentVariable("NADBAVKA_PG_PASSWORD_ROLE");
        const QString passfile = qEnvironmentVariable("NADBAVKA_PG_PASSFILE");
        QFile file(passfile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString secret = QString::fromUtf8(file.readAll()).trimmed().section(QLatin1Char(':'), 4);
        QVERIFY(!secret.isEmpty());
        CardStore data(sampleCards());
        data.server().asAdmin(
            QStringLiteral("GRANT %1 TO %2; ALTER ROLE %2 SET search_path = %1").arg(data.server().role(), role));
        const QByteArray before = qgetenv("PGPASSFILE");
        QTemporaryDir empty;
        const QString none = empty.filePath(QStringLiteral("none"));
        for (const QString& given : {passfile, none}) {
            qputenv("PGPASSFILE", QFile::encodeName(given));
            Source s(data.server().connectionStringFor(role));
            const QString error = errorOf([&] { s.search(123.0, QStringLiteral("SOS")); });
            if (given == passfile) {
                QCOMPARE(error, QStringLiteral("(no error)"));
                QCOMPARE(s.names(), QStringList{"Иванов Иван Иванович"});
            } else {
                QVERIFY2(error.contains(QStringLiteral("password")) && !error.contains(secret), qPrintable(error));
            }
        }
        qputenv("PGPASSFILE", before);
        data.server().asAdmin(
            QStringLiteral("ALTER ROLE %1 RESET search_path; REVOKE %2 FROM %1").arg(role, data.server().role()));
    }

    void connectionStrings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::newRow("a file") << "/srv/nadbavka/DATA/carta.db"
                                << "/srv/nadbavka/DATA/carta.db";
        QTest::newRow("a server") << "postgresql://reader@db.example:5433/pension"
                                  << "reader@db.example:5433/pension";
        QTest::newRow("the default port") << "postgres://reader@db.example/pension"
                                          << "reader@db.example:5432/pension";
        QTest::newRow("the local socket") << "postgresql://reader@/pension"
                                          << "reader@localhost:5432/pension";
        QTest::newRow("a password")
            << "postgresql://reader:s3cret@db.example/pension"
            << "Строка подключения к базе данных не должна содержать пароль: его берут из ~/.pgpass";
        QTest::newRow("no database")
            << "postgresql://reader@db.example/"
            << "Строка подключения к базе данных «postgresql://reader@db.example/» не читается: "
               "нужна форма postgresql://пользователь@сервер:порт/база";
    }
    void connectionStrings()
    {
        QFETCH(QString, text);
        QFETCH(QString, result);
        QString described;
        try {
            described = DatabaseTarget::parse(text).describe();
        } catch (const Error& e) {
            described = e.message();
        }
        QCOMPARE(described, result);
    }

    // On the server the bytes that are not UTF-8 were replaced when loaded.
    void nullValuesAndInvalidText()
    {
        CardStore data({{.delo = 42, .nampns = "Безадресный", .adres = std::nullopt, .pstind = std::nullopt},
                        {.delo = 43, .nampns = std::string("Бит\xFF\xFE"), .adres = "x", .pstind = "1"}});
        Source s(data.database());
        s.search(42.0, QStringLiteral("SOS"));
        QVERIFY(s.query.fieldValue(QStringLiteral("adres")).isNull());
        QVERIFY(s.query.fieldValue(QStringLiteral("pstind")).isNull());
        s.search(0, QStringLiteral("бит%"));
        QCOMPARE(s.query.rowCount(), 1);
        QVERIFY(s.query.fieldValue(QStringLiteral("nampns")).toString().startsWith(QStringLiteral("Бит")));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Run again inside a read-only mount: open and search the file given,
    // say what each said, and end; first make sure the folder is read-only.
    const QString openOnly = qEnvironmentVariable("NADBAVKA_TEST_OPEN_ONLY");
    if (!openOnly.isEmpty()) {
        QFile probe(QFileInfo(openOnly).dir().filePath(QStringLiteral("probe")));
        if (probe.open(QIODevice::WriteOnly)) {
            std::fputs("the folder may be written\n", stderr);
            return 1;
        }
        for (const QString& line : openAndSearch(openOnly))
            std::printf("%s\n", line.toUtf8().constData());
        return 0;
    }
    TestRecordSource test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_record_source.moc"

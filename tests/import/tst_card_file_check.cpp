// The check a new pensioner database file must pass before it replaces the
// old one, on files the sqlite3 shell makes: a sound one passes; one with
// an index entry that is not its row's, one short of a row, one in WAL
// mode each fail, saying why.

#include "import/import_error.h"
#include "import/new_card_file.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const char* const cards = "CREATE TABLE cartN (delo INTEGER, nampns TEXT, adres TEXT, pstind TEXT);"
                          "INSERT INTO cartN VALUES (1, 'Иванов Иван', 'ул. Лесная, д. 1', '990001'),"
                          " (2, 'Петрова Мария', NULL, '990002'), (NULL, 'Без Номера', 'а', NULL);"
                          "CREATE INDEX cartN_delo ON cartN(delo);"
                          "CREATE INDEX cartN_nampns ON cartN(nampns, delo);";

void shell(const QString& file, const QString& sql)
{
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {file, sql});
    if (!sqlite.waitForFinished() || sqlite.exitCode() != 0)
        qFatal("sqlite3: %s", sqlite.readAllStandardError().constData());
}

} // namespace

class TestCardFileCheck : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void check_data()
    {
        QTest::addColumn<QString>("damage"); // more SQL for the shell
        QTest::addColumn<int>("rows");       // the source's
        QTest::addColumn<QString>("says");   // empty: it passes
        QTest::newRow("sound") << QString() << 3 << QString();
        // quick_check finds nothing wrong with it, integrity_check would.
        QTest::newRow("an index entry whose value is not its row's")
            << "index entry" << 3 << "the index cartN_delo does not hold the table's rows";
        QTest::newRow("a row short of the source")
            << QString() << 4 << "cartN holds 3 cards where the source has 4 rows";
        QTest::newRow("WAL mode") << "PRAGMA journal_mode=WAL;" << 3 << "its journal mode is wal, not delete";
    }
    void check()
    {
        QFETCH(QString, damage);
        QFETCH(int, rows);
        QFETCH(QString, says);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("carta.db"));
        const bool editEntry = damage == QLatin1String("index entry");
        shell(file, QString::fromUtf8(cards) + (editEntry ? QString() : damage));
        if (editEntry) {
            // cartN_delo's entry for the first row, on page 3: a record of
            // the header size 3, delo the constant 1 (serial type 9), rowid
            // 1, made delo 0 (serial type 8); the entries stay in order.
            QFile bytes(file);
            QVERIFY(bytes.open(QIODevice::ReadWrite));
            QByteArray page = (bytes.seek(2 * 4096), bytes.read(4096));
            const qsizetype at = page.indexOf(QByteArray("\x03\x09\x09", 3));
            QVERIFY(at > 0);
            QVERIFY(bytes.seek(2 * 4096 + at + 1) && bytes.write("\x08", 1) == 1);
        }
        try {
            nadbavka::import::checkCardFile(file.toStdString(), rows);
            QVERIFY2(says.isEmpty(), "the check passed");
        } catch (const nadbavka::import::ImportError& error) {
            const QString said = QString::fromUtf8(error.what());
            QVERIFY2(!says.isEmpty() && said.contains(says), qPrintable(said));
        }
    }
};

QTEST_GUILESS_MAIN(TestCardFileCheck)
#include "tst_card_file_check.moc"

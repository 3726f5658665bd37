// nadbavka-import on damaged and hostile sources: Access files cut short,
// with pages zeroed, with page pointers and memo chains that lead round in
// a loop, a 2 GB sparse file, a FIFO nobody writes to, /dev/zero, a
// folder. Whatever libmdb makes of them (a crash, an endless loop, memory
// without end), each import ends within its watchdog's time, in one clear
// line naming the file, with the old database byte for byte as it was,
// no new file left beside it and nothing of libmdb's on standard output;
// or, where the damage touched nothing that is read, with the same cards.

#include "support/tool_runs.h"
#include "tests/support/mdb/card_table.h"
#include "tests/support/mdb/mdb_writer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int watchdogSeconds = 2;
// The import's own work on a small file, under the sanitizers too.
constexpr int leeway = 10000;

QString fixture(const char* name)
{
    return qEnvironmentVariable("NADBAVKA_SOURCE_DIR") + QStringLiteral("/tests/import/fixtures/")
        + QString::fromLatin1(name);
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

const QStringList dateTest{
    "--table",  "DateTest",          "--column", "delo=IDCol",         "--column", "nampns=ShortTextCol",
    "--column", "adres=LongTextCol", "--column", "pstind=ShortTextCol"};

struct Run {
    int exitCode = -1;
    QString errors;
    QByteArray output;
    qint64 milliseconds = 0;
};

// The watchdog's time the options give, or the tests' own.
int watchdogOf(const QStringList& options)
{
    const qsizetype at = options.indexOf(QStringLiteral("--watchdog"));
    return at >= 0 ? options[at + 1].toInt() : watchdogSeconds;
}

Run importInto(const QString& source, const QString& target, const QStringList& options)
{
    QProcess tool;
    QElapsedTimer clock;
    clock.start();
    tool.start(QStringLiteral(NADBAVKA_IMPORT),
               options + QStringList{"--watchdog", QString::number(watchdogOf(options)), source, target});
    if (!tool.waitForFinished(120000) || tool.exitStatus() != QProcess::NormalExit)
        qFatal("nadbavka-import did not finish");
    return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardError()), tool.readAllStandardOutput(),
            clock.elapsed()};
}

QByteArray cut(const QByteArray& bytes, qsizetype at)
{
    return bytes.left(at);
}

QByteArray zeroed(QByteArray bytes, qsizetype page, qsizetype pageSize)
{
    std::fill(bytes.begin() + page * pageSize, bytes.begin() + (page + 1) * pageSize, '\0');
    return bytes;
}

void putU32(QByteArray& bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

// Every table definition's pointer to its next page pointing at itself.
QByteArray definitionsLoopingBack(QByteArray bytes, qsizetype pageSize)
{
    for (qsizetype page = 1; page < bytes.size() / pageSize; ++page)
        if (bytes[page * pageSize] == '\x02')
            putU32(bytes, page * pageSize + 4, static_cast<quint32>(page));
    return bytes;
}

// A Jet 3 cartN whose one address is a memo over several long-value
// pages, its first piece cut down to nothing but its pointer to the next
// piece, which points back at itself: libmdb follows it for ever, as
// mdb-export does.
QByteArray memoChainLoopingBack(const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("memo.mdb"));
    nadbavka::mdb::Table table{"cartN", nadbavka::mdb::cardColumns(), {}};
    table.rows.push_back(nadbavka::mdb::cardRow({1, "Петлина Анна", "LOOP" + std::string(6000, 'x'), "990001"}));
    nadbavka::mdb::writeMdb(path.toStdString(), nadbavka::mdb::Format::Jet3, {table});
    QByteArray bytes = bytesOf(path);
    constexpr qsizetype pageSize = 2048; // Jet 3: the row count at 8, the rows' offsets after it
    const qsizetype text = bytes.indexOf("LOOPxxxx");
    const qsizetype page = text / pageSize * pageSize;
    const auto offset = [&](int row) {
        const qsizetype at = page + 10 + 2 * row;
        return (static_cast<int>(static_cast<unsigned char>(bytes[at]))
                | static_cast<int>(static_cast<unsigned char>(bytes[at + 1])) << 8)
            & 0x1fff;
    };
    const int rows = offset(-1);
    for (int row = 0; row < rows; ++row) {
        if (offset(row) != text - 4 - page)
            continue;
        const int end = row == 0 ? static_cast<int>(pageSize) : offset(row - 1);
        bytes[page + 10 + 2 * row] = static_cast<char>((end - 4) & 0xff);
        bytes[page + 11 + 2 * row] = static_cast<char>((end - 4) >> 8);
        putU32(bytes, page + end - 4, static_cast<quint32>((page / pageSize) << 8 | row));
        return bytes;
    }
    qFatal("no long-value row holds the memo's first piece");
}

} // namespace

class TestImportDamage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void damagedAccessFilesEndClearly_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("says"); // a pattern; empty: any clear line, or the same cards
        const QByteArray dates = bytesOf(fixture("DateTestDatabase.mdb"));
        constexpr qsizetype page = 4096; // Jet 4
        for (qsizetype at = page; at < dates.size(); at += 4 * page)
            QTest::addRow("cut at %lld", static_cast<long long>(at)) << cut(dates, at) << dateTest << QString();
        for (const qsizetype at : {qsizetype(2500), 36 * page + 1000})
            QTest::addRow("cut at %lld", static_cast<long long>(at)) << cut(dates, at) << dateTest << QString();
        // libmdb reads a long value without end from here on, its memory
        // growing: a watchdog of a minute leaves the limit on memory to
        // stop it, however slowly it grows (under the sanitizers too).
        // Where an allocation fails first, libmdb may go on without it.
        QTest::newRow("cut at 149504")
            << cut(dates, 149504) << dateTest + QStringList{"--watchdog", "60"}
            << "libmdb took more than 512 MiB of memory reading the file, and was stopped|no table DateTest";
        for (qsizetype at = 1; at < dates.size() / page; at += 3)
            QTest::addRow("page %lld zeroed", static_cast<long long>(at))
                << zeroed(dates, at, page) << dateTest << QString();
        QTest::newRow("table definitions leading back to themselves")
            << definitionsLoopingBack(dates, page) << dateTest << QString();
        QTest::newRow("a memo chain leading back to itself")
            << memoChainLoopingBack(dir_.path()) << QStringList{}
            << QStringLiteral("no row came for %1 s: libmdb is caught in a loop on the file").arg(watchdogSeconds);
    }
    void damagedAccessFilesEndClearly()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, options);
        QFETCH(QString, says);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("carta.mdb"));
        const QString target = dir.filePath(QStringLiteral("carta.db"));
        writeFile(source, bytes);
        const QByteArray before = writeOldCards(target, options);

        const Run run = importInto(source, target, options);
        QVERIFY2(run.milliseconds < watchdogOf(options) * 1000 + leeway, qPrintable(run.errors));
        QVERIFY2(run.output.isEmpty(), run.output.left(200).constData());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot),
                 (QStringList{"carta.db", "carta.mdb"}));
        if (run.exitCode == 0 && says.isEmpty()) {
            QVERIFY2(run.errors.contains(QStringLiteral(" cards from ")), qPrintable(run.errors));
            return;
        }
        QCOMPARE(run.exitCode, 1);
        const QString lastLine = run.errors.trimmed().section(QLatin1Char('\n'), -1);
        QVERIFY2(lastLine.startsWith(QStringLiteral("nadbavka-import: ") + source), qPrintable(run.errors));
        QVERIFY2(lastLine.contains(QRegularExpression(says)), qPrintable(run.errors));
        QCOMPARE(bytesOf(target), before);
    }

    // Sources that are no Access file at all, read as CSV or refused.
    void otherSourcesEndClearly_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("says");
        QTest::newRow("a 2 GB sparse file") << "sparse"
                                            << "line 1: a field of the header is longer than 1024 bytes";
        QTest::newRow("a 2 GB sparse file after an Access file's first page") << "sparse access"
                                                                              << "carta.mdb";
        QTest::newRow("a FIFO nobody writes to")
            << "fifo"
            << QStringLiteral("nothing came for %1 s: is the program that writes to it stuck?").arg(watchdogSeconds);
        QTest::newRow("/dev/zero") << "zero"
                                   << "/dev/zero, line 1: a field of the header is longer than 1024 bytes";
        QTest::newRow("a folder") << "folder"
                                  << "neither a file nor a pipe";
    }
    void otherSourcesEndClearly()
    {
        QFETCH(QString, kind);
        QFETCH(QString, says);
        QTemporaryDir dir;
        QString source = dir.filePath(QStringLiteral("carta.mdb"));
        int writer = -1;
        if (kind.startsWith(QLatin1String("sparse"))) {
            if (kind.endsWith(QLatin1String("access")))
                writeFile(source, bytesOf(fixture("DateTestDatabase.mdb")).left(4096));
            QVERIFY(truncate(qPrintable(source), 2LL << 30) == 0
                    || (QFile(source).open(QIODevice::WriteOnly) && truncate(qPrintable(source), 2LL << 30) == 0));
        } else if (kind == QLatin1String("fifo")) {
            QVERIFY(mkfifo(qPrintable(source), 0600) == 0);
            writer = open(qPrintable(source), O_RDWR | O_NONBLOCK); // a writer that never writes
        } else if (kind == QLatin1String("zero")) {
            source = QStringLiteral("/dev/zero");
        } else {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("carta.mdb")));
        }
        const QString target = dir.filePath(QStringLiteral("carta.db"));
        const QByteArray before = writeOldCards(target, dateTest);
        const Run run = importInto(source, target, {});
        if (writer >= 0)
            close(writer);
        QVERIFY2(run.milliseconds < watchdogSeconds * 1000 + leeway, qPrintable(run.errors));
        QCOMPARE(run.exitCode, 1);
        const QString lastLine = run.errors.trimmed().section(QLatin1Char('\n'), -1);
        QVERIFY2(lastLine.startsWith(QStringLiteral("nadbavka-import: ") + source) && lastLine.contains(says),
                 qPrintable(run.errors));
        QCOMPARE(run.errors.count(QLatin1Char('\n')), 1);
        QCOMPARE(bytesOf(target), before);
    }

private:
    // The cards of the undamaged file in the target, as a good refresh left
    // them: the damaged one must leave them or give the same.
    QByteArray writeOldCards(const QString& target, const QStringList& options)
    {
        const bool dates = !options.isEmpty();
        const QString source = dates ? fixture("DateTestDatabase.mdb") : QDir(dir_.path()).filePath("memo-good.mdb");
        if (!dates && !QFile::exists(source)) {
            nadbavka::mdb::Table table{"cartN", nadbavka::mdb::cardColumns(), {}};
            table.rows.push_back(nadbavka::mdb::cardRow({1, "Петлина Анна", "ул. Кольцевая, д. 1", "990001"}));
            nadbavka::mdb::writeMdb(source.toStdString(), nadbavka::mdb::Format::Jet3, {table});
        }
        const ToolRun run = runTool(QStringLiteral(NADBAVKA_IMPORT), options + QStringList{source, target});
        if (run.exitCode != 0)
            qFatal("cannot write the old cards: %s", qPrintable(run.errors));
        return bytesOf(target);
    }

    QTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(TestImportDamage)
#include "tst_import_damage.moc"

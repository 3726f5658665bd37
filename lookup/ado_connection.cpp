#include "lookup/ado_connection.h"

#include "lookup/data_error.h"
#include "lookup/database_file_problem.h"
#include "lookup/server_socket.h"
#include "lookup/sql_error_text.h"
#include "lookup/sqlite/stand_in_collation.h"
#include "lookup/sqlite/unicode_like.h"
#include "lookup/sqlite_file_fault.h"
#include "lookup/unfit_database_text.h"
#include "lookup/wal_file.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>

namespace lookup {
namespace {

using std::chrono::milliseconds;

// How long one search may wait in all: on a file another program holds
// locked, and on a server that does not answer.
constexpr milliseconds fileWaitLimit{5000};
constexpr milliseconds serverWaitLimit{10000};
// Within the server's limit: setting up a session, and a statement that
// the server ends itself (one waiting for a table that a reload locks, say),
// so that it says why in its own words and the session stays usable.
constexpr int connectTimeoutSeconds = 5;
constexpr int statementTimeoutMs = 8000;

// The engine's busy handler: it waits for a locked file while the running
// limit lasts; a statement run outside one waits the whole limit itself.
int waitWhileLocked(void* data, int attempt)
{
    const auto* limit = static_cast<const WaitLimit*>(data);
    const milliseconds step{attempt < 4 ? 1 << attempt : 10};
    const milliseconds left = limit->running() ? limit->left() : fileWaitLimit - attempt * milliseconds(10);
    if (left <= milliseconds::zero())
        return 0;
    std::this_thread::sleep_for(std::min(left, step));
    return 1;
}

QString uniqueQtName(const QObject* owner)
{
    return QStringLiteral("nadbavka-%1").arg(reinterpret_cast<quintptr>(owner), 0, 16);
}

} // namespace

AdoConnection::AdoConnection(const QString& componentName, const QString& connectionString, QObject* parent)
    : QObject(parent), component_(componentName), connectionString_(connectionString), qtName_(uniqueQtName(this))
{
    try {
        target_ = DatabaseTarget::parse(connectionString);
        targetValid_ = true;
    } catch (const Error& e) {
        targetError_ = e.message();
    }
}

AdoConnection::~AdoConnection()
{
    close();
}

void AdoConnection::checkStatement(const QString& statement, const QString& tail)
{
    checks_.push_back({statement, tail});
}

void AdoConnection::runOnSqliteAs(const QString& statement, const QString& instead)
{
    onSqlite_.insert(statement, instead);
}

void AdoConnection::runOnPostgresAs(const QString& statement, const QString& instead, const QString& whether,
                                    const QString& otherwise)
{
    serverForms_.push_back({statement, instead, whether, otherwise});
}

QString AdoConnection::statementText(const QString& statement) const
{
    return target_.engine == DatabaseTarget::Engine::Sqlite ? onSqlite_.value(statement, statement)
                                                            : onServer_.value(statement, statement);
}

void AdoConnection::addSqliteSetup(SqliteSetup setup)
{
    sqliteSetups_.push_back(std::move(setup));
}

void AdoConnection::addPrepareHook(PrepareHook hook)
{
    prepareHooks_.push_back(std::move(hook));
}

void AdoConnection::aboutToPrepare(const std::vector<QVariant>& parameters) const
{
    for (const PrepareHook& hook : prepareHooks_)
        hook(parameters);
}

bool AdoConnection::isOpen() const
{
    return QSqlDatabase::contains(qtName_) && QSqlDatabase::database(qtName_, false).isOpen();
}

QSqlDatabase AdoConnection::database() const
{
    return QSqlDatabase::database(qtName_, false);
}

void AdoConnection::fail(const QString& text)
{
    close();
    throw DataError(component_, text);
}

AdoConnection::Waits::Waits(AdoConnection& connection) : scope_(connection.waits_, connection.waitLength())
{
    connection.watchServer();
}

milliseconds AdoConnection::waitLength() const
{
    return target_.engine == DatabaseTarget::Engine::Postgres ? serverWaitLimit : fileWaitLimit;
}

void AdoConnection::watchServer()
{
    if (target_.engine == DatabaseTarget::Engine::Postgres && isOpen())
        waits_.watchSocket(serverSocket(database()));
}

QString AdoConnection::expiredText() const
{
    if (!waits_.expired())
        return {};
    if (target_.engine == DatabaseTarget::Engine::Postgres)
        return QStringLiteral("сервер базы данных %1 не ответил за %2 с")
            .arg(target_.describe())
            .arg(serverWaitLimit.count() / 1000);
    return QStringLiteral("база данных «%1» занята другой программой и не освободилась за %2 с")
        .arg(target_.path)
        .arg(fileWaitLimit.count() / 1000);
}

void AdoConnection::open()
{
    if (isOpen())
        return;
    const Waits waits(*this);
    close(); // drop what is left of a connection that died
    if (!targetValid_)
        fail(targetError_);
    QString problem;
    {
        // Qt removes a connection only once no handle to it is left.
        QSqlDatabase db = target_.engine == DatabaseTarget::Engine::Sqlite
            ? QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), qtName_)
            : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), qtName_);
        if (!db.isValid())
            problem = QStringLiteral("нет драйвера базы данных %1 (пакет libqt6sql6-%2)")
                          .arg(db.driverName(),
                               target_.engine == DatabaseTarget::Engine::Sqlite ? QStringLiteral("sqlite")
                                                                                : QStringLiteral("psql"));
        else if (target_.engine == DatabaseTarget::Engine::Sqlite)
            problem = openSqlite(db);
        else
            problem = openPostgres(db);
        if (problem.isEmpty())
            problem = checkStatements(db);
    }
    if (problem.isEmpty())
        reportSetupNotice();
    if (!problem.isEmpty())
        fail(expiredText().isEmpty() ? problem : expiredText());
}

QString AdoConnection::openSqlite(QSqlDatabase& db)
{
    // Say in plain words why the file cannot be read, before the engine
    // says it in its own (a read-only opening never creates a missing file).
    struct stat info {};
    if (const QString problem = databaseFileProblem(target_.path, &info); !problem.isEmpty())
        return problem;
    fileDevice_ = info.st_dev;
    fileInode_ = info.st_ino;
    fileSize_ = info.st_size;
    fileModified_ = info.st_mtim;
    // Never written beside the file: a WAL file is refused before the
    // engine sees it, which would create its log and index next to it.
    if (readsThroughWal(target_.path))
        return QStringLiteral("файл базы данных «%1» в режиме WAL, а программа читает только файлы с обычным журналом: "
                              "переведите копию командой sqlite3 КОПИЯ \"PRAGMA journal_mode=DELETE\" и положите её "
                              "на место заново")
            .arg(target_.path);

    db.setDatabaseName(target_.path);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open())
        return QStringLiteral("не удалось открыть базу данных «%1»: %2")
            .arg(target_.path, sqlErrorText(db.lastError()));
    sqlite3* handle = sqliteHandle(db);
    if (handle)
        sqlite3_busy_handler(handle, waitWhileLocked, &waits_);
    // A larger page cache keeps the indexes of a big file in memory between
    // searches. Not memory-mapped reads: a file cut short or overwritten in
    // place on the share would then end the program with a bus error.
    QSqlQuery(db).exec(QStringLiteral("PRAGMA cache_size=-65536"));
    const QString refused
        = QStringLiteral("не удалось подготовить поиск по имени в базе данных «%1»").arg(target_.path);
    if (!handle || !registerUnicodeLike(handle) || !standInForUnknownCollations(handle))
        return refused;
    setupNotice_.clear();
    for (const SqliteSetup& setup : sqliteSetups_) {
        QString notice;
        if (!setup(handle, target_.path, notice))
            return refused;
        if (!notice.isEmpty())
            setupNotice_ += (setupNotice_.isEmpty() ? QString() : QStringLiteral("; ")) + notice;
    }
    return {};
}

// Said once on standard error, for the administrator: what a setup could
// not add costs time, not cards.
void AdoConnection::reportSetupNotice()
{
    if (setupNotice_.isEmpty() || setupNotice_ == reportedNotice_)
        return;
    reportedNotice_ = setupNotice_;
    qWarning().noquote().nospace() << QCoreApplication::applicationName() << ": " << component_ << ": " << setupNotice_;
}

QString AdoConnection::openPostgres(QSqlDatabase& db)
{
    db.setHostName(target_.host);
    db.setPort(target_.port);
    db.setDatabaseName(target_.database);
    db.setUserName(target_.user);
    // The server itself refuses writes in this session; a SELECT-only role
    // is the administrator's second lock. The name shows who is connected.
    // Setting up the session gets at most 5 s of what is left of the limit
    // (libpq waits no less than 2 s).
    const auto left = std::chrono::ceil<std::chrono::seconds>(waits_.running() ? waits_.left() : serverWaitLimit);
    const int connectTimeout = std::clamp(static_cast<int>(left.count()), 2, connectTimeoutSeconds);
    db.setConnectOptions(QStringLiteral("connect_timeout=%1;application_name=nadbavka;"
                                        "options='-c default_transaction_read_only=on -c statement_timeout=%2'")
                             .arg(connectTimeout)
                             .arg(statementTimeoutMs));
    if (!db.open())
        return QStringLiteral("не удалось подключиться к базе данных %1: %2")
            .arg(target_.describe(), sqlErrorText(db.lastError()));
    watchServer();
    return choosePostgresStatements(db);
}

// Each statement in the form that this server's schema offers. Asked at
// every open: the table may have been loaded anew, by another loader,
// since the last.
QString AdoConnection::choosePostgresStatements(QSqlDatabase& db)
{
    onServer_.clear();
    setupNotice_.clear();
    for (const ServerForm& form : serverForms_) {
        QSqlQuery probe(db);
        if (!probe.exec(form.whether) || !probe.next())
            return sqlErrorText(probe.lastError());
        if (probe.value(0).toBool())
            onServer_.insert(form.statement, form.instead);
        else
            setupNotice_
                += (setupNotice_.isEmpty() ? QString() : QStringLiteral("; ")) + form.otherwise.arg(target_.describe());
    }
    return {};
}

QString AdoConnection::checkStatements(QSqlDatabase& db)
{
    for (const Check& check : checks_) {
        const QString sql = statementText(check.statement) + check.tail;
        QSqlQuery query(db);
        if (query.prepare(sql))
            continue;
        if (target_.engine == DatabaseTarget::Engine::Sqlite)
            if (const QString fault = sqliteFileFaultText(db, target_.path); !fault.isEmpty())
                return fault;
        return unfitDatabaseText(target_, sql, query.lastError());
    }
    return {};
}

bool AdoConnection::fileReplaced() const
{
    if (target_.engine != DatabaseTarget::Engine::Sqlite)
        return false;
    struct stat info {};
    return ::stat(QFile::encodeName(target_.path).constData(), &info) != 0 || info.st_dev != fileDevice_
        || info.st_ino != fileInode_ || info.st_size != fileSize_ || info.st_mtim.tv_sec != fileModified_.tv_sec
        || info.st_mtim.tv_nsec != fileModified_.tv_nsec;
}

void AdoConnection::ensureOpen()
{
    if (isOpen() && fileReplaced())
        close();
    open();
}

void AdoConnection::close()
{
    if (!QSqlDatabase::contains(qtName_))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(qtName_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(qtName_);
}

} // namespace lookup

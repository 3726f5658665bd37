#pragma once

#include "lookup/database_target.h"
#include "lookup/wait_limit.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <sys/types.h>
#include <vector>

struct sqlite3;

namespace lookup {

// The connection to the pensioner database. It only ever reads: the
// database is opened so that the engine itself refuses every write.
// Statements registered with checkStatement() are prepared right after
// each open, in the form the engine runs them, so a database without the
// expected table or columns is reported at once, with the engine's own
// words.
class AdoConnection : public QObject {
    Q_OBJECT
public:
    AdoConnection(const QString& componentName, const QString& connectionString, QObject* parent = nullptr);
    ~AdoConnection() override;

    // The statement's text on this engine, with `tail` after it.
    void checkStatement(const QString& statement, const QString& tail = {});

    // On SQLite, run `instead` wherever a query's text is `statement`.
    void runOnSqliteAs(const QString& statement, const QString& instead);
    // On PostgreSQL, the same on a server where the query `whether` gives
    // true, asked at each open; where it does not, the statement as it
    // stands, and `otherwise` is said once (%1 names the database).
    void runOnPostgresAs(const QString& statement, const QString& instead, const QString& whether,
                         const QString& otherwise);
    // The text a query runs with on this connection's engine, as far as
    // the last open found out.
    QString statementText(const QString& statement) const;

    // Work done on each SQLite database right after it opens, before the
    // statements are checked: functions and tables of the program's own.
    // It gives false when the engine refused them (the open then fails),
    // and may leave in `notice` what the database is served without, and
    // why, which the connection says once on standard error.
    using SqliteSetup = std::function<bool(sqlite3* db, const QString& path, QString& notice)>;
    void addSqliteSetup(SqliteSetup setup);
    // What the setups left to say at the last open; empty when nothing.
    QString setupNotice() const { return setupNotice_; }
    // Told right before each statement of a query is prepared, with the
    // values the statement will run with.
    using PrepareHook = std::function<void(const std::vector<QVariant>& parameters)>;
    void addPrepareHook(PrepareHook hook);
    void aboutToPrepare(const std::vector<QVariant>& parameters) const;

    // Throws DataError naming the component; the connection then stays closed.
    void open();
    void close();
    bool isOpen() const;

    // Opens if closed; reopens first if the database went away or its file
    // was replaced or rewritten since it was opened (a new copy renamed into
    // its place, or copied over it).
    void ensureOpen();

    QSqlDatabase database() const;
    const DatabaseTarget& target() const { return target_; }

    // Every wait of the work done while a Waits lives, however many
    // statements it runs, ends together after one limit: on a file that
    // another program holds locked, the busy timeout of 5 s, once; on a
    // server that does not answer, 10 s, after which the session is cut
    // off. (A stopped server process still has its system accept the
    // connection and acknowledge what is sent, so neither TCP keepalives
    // nor a TCP user timeout would notice it.) Nested ones share the outer
    // one's limit.
    class Waits {
    public:
        explicit Waits(AdoConnection& connection);

    private:
        WaitScope scope_;
    };
    // The running limit's time is up.
    bool waitsExpired() const { return waits_.expired(); }
    // Why work that failed then failed, in words; empty while time is left.
    QString expiredText() const;

private:
    [[noreturn]] void fail(const QString& text);
    // Each gives what went wrong, or an empty text.
    QString openSqlite(QSqlDatabase& db);
    QString openPostgres(QSqlDatabase& db);
    QString checkStatements(QSqlDatabase& db);
    QString choosePostgresStatements(QSqlDatabase& db);
    void reportSetupNotice();
    bool fileReplaced() const;
    std::chrono::milliseconds waitLength() const;
    void watchServer();

    QString component_;
    QString connectionString_;
    QString qtName_;
    DatabaseTarget target_;
    struct Check {
        QString statement;
        QString tail;
    };
    std::vector<Check> checks_;
    QHash<QString, QString> onSqlite_;
    struct ServerForm {
        QString statement;
        QString instead;
        QString whether;
        QString otherwise;
    };
    std::vector<ServerForm> serverForms_;
    QHash<QString, QString> onServer_; // what the last open found
    std::vector<SqliteSetup> sqliteSetups_;
    std::vector<PrepareHook> prepareHooks_;
    QString setupNotice_;
    QString reportedNotice_;
    bool targetValid_ = false;
    QString targetError_;
    dev_t fileDevice_ = 0;
    ino_t fileInode_ = 0;
    off_t fileSize_ = 0;
    timespec fileModified_{};
    WaitLimit waits_;
};

} // namespace lookup

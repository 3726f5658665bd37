#include "support/stalled_database.h"

#include "postgres/pg_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>
#include <csignal>

namespace {

QString env(const char* name)
{
    return qEnvironmentVariable(name);
}

// The processes serving the sessions that the program opened as the role;
// ended first if asked.
std::vector<qint64> sessionProcesses(const QString& role, bool end)
{
    nadbavka::pgcards::PgSession admin(QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 connect_timeout=10")
                                           .arg(env("NADBAVKA_PG_HOST"), env("NADBAVKA_PG_PORT"),
                                                env("NADBAVKA_PG_DATABASE"), env("NADBAVKA_PG_ADMIN"))
                                           .toStdString());
    const std::string which = "FROM pg_stat_activity WHERE usename = " + admin.literal(role.toStdString())
        + " AND application_name = 'nadbavka'";
    if (end)
        admin.scalar("SELECT count(pg_terminate_backend(pid, 30000)) " + which, "ending the program's session");
    const std::string pids
        = admin.scalar("SELECT string_agg(pid::text, ',') " + which, "finding the program's session");
    std::vector<qint64> all;
    for (const QString& pid : QString::fromStdString(pids).split(QLatin1Char(','), Qt::SkipEmptyParts))
        all.push_back(pid.toLongLong());
    return all;
}

// The tests' server keeps its cluster beside its control script.
qint64 postmaster()
{
    QFile pidFile(QFileInfo(env("NADBAVKA_PG_CTL")).dir().filePath(QStringLiteral("data/postmaster.pid")));
    if (!pidFile.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(pidFile.fileName()));
    return pidFile.readLine().trimmed().toLongLong();
}

} // namespace

StalledDatabase::StalledDatabase(CardStore& store, What what)
{
    if (store.engine() == Engine::Sqlite) {
        writer_.start(QStringLiteral("sqlite3"), {store.database()});
        writer_.write("BEGIN EXCLUSIVE;\n.print locked\n");
        QByteArray said;
        while (!said.contains("locked")) {
            if (!writer_.waitForReadyRead(30000))
                qFatal("the sqlite3 shell did not lock the file: %s", writer_.readAllStandardError().constData());
            said += writer_.readAllStandardOutput();
        }
        return;
    }
    const bool server = what == What::Server;
    const std::vector<qint64> sessions = sessionProcesses(store.server().role(), server);
    if (sessions.empty() != server)
        qFatal("the program's session on the server is not as the test expects");
    stopped_ = server ? std::vector<qint64>{postmaster()} : sessions;
    for (const qint64 pid : stopped_) {
        // Should the test end before it resumes the process (a crash, a
        // timeout), a shell of its own does so later: a stopped process
        // would hold up the shared server's every shutdown.
        QProcess resumer;
        resumer.setProgram(QStringLiteral("sh"));
        resumer.setArguments({QStringLiteral("-c"), QStringLiteral("sleep 120; kill -CONT %1").arg(pid)});
        resumer.setStandardOutputFile(QProcess::nullDevice()); // or ctest would wait for it
        resumer.setStandardErrorFile(QProcess::nullDevice());
        resumer.startDetached();
        ::kill(static_cast<pid_t>(pid), SIGSTOP);
    }
}

StalledDatabase::~StalledDatabase()
{
    for (const qint64 pid : stopped_)
        ::kill(static_cast<pid_t>(pid), SIGCONT);
    if (writer_.state() != QProcess::NotRunning) {
        writer_.closeWriteChannel();
        writer_.waitForFinished(30000);
    }
}

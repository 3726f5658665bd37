/*
 * Wraps a libpq connection so that failures surface as PgError, with the step being done in front
 * of the server's message. The constructor connects and settles encoding and message level before
 * a caller can send anything. Results are held in owning pointers, so they are cleared on the
 * throwing paths too. A copy must run as beginCopy, sendCopyData as often as needed, then endCopy,
 * with no other statement between.
 */
#include "postgres/pg_session.h"

#include <libpq-fe.h>

#include <memory>

namespace nadbavka::pgcards {
namespace {

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

std::string trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace

PgSession::PgSession(const std::string& conninfo) : conn_(PQconnectdb(conninfo.c_str()))
{
    if (PQstatus(conn_) != CONNECTION_OK) {
        // Copied before PQfinish, which frees the connection and its message. The connection is
        // closed by hand because a constructor that throws never reaches the destructor.
        const std::string message = trimmed(PQerrorMessage(conn_));
        PQfinish(conn_);
        conn_ = nullptr;
        throw PgError("cannot connect: " + message);
    }
    // The cards and the statements are UTF-8, whatever the database's own
    // encoding; the server converts them into it, or says what cannot be.
    if (PQsetClientEncoding(conn_, "UTF8") != 0) {
        const std::string message = trimmed(PQerrorMessage(conn_));
        PQfinish(conn_);
        conn_ = nullptr;
        throw PgError("setting up the session: " + message);
    }
    // Quiet about "does not exist, skipping" and the like.
    exec("SET client_min_messages = warning", "setting up the session");
}

PgSession::~PgSession()
{
    PQfinish(conn_);
}

// Reads the connection's latest error, so it has to be called before anything else is run on that
// connection.
void PgSession::fail(std::string_view doing) const
{
    throw PgError(std::string(doing) + ": " + trimmed(PQerrorMessage(conn_)));
}

void PgSession::exec(const std::string& sql, std::string_view doing)
{
    const Result result(PQexec(conn_, sql.c_str()), &PQclear);
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(doing);
}

// False still means a failed statement: inside a transaction the server accepts no further work
// until a rollback, at least to a savepoint.
bool PgSession::execUnlessLocked(const std::string& sql, std::string_view doing)
{
    const Result result(PQexec(conn_, sql.c_str()), &PQclear);
    const ExecStatusType status = PQresultStatus(result.get());
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return true;
    // The state is null when the error did not come from the server, such as a lost connection;
    // that ends in fail().
    const char* state = PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
    if (state && std::string_view(state) == "55P03") // lock_not_available
        return false;
    fail(doing);
}

std::string PgSession::scalar(const std::string& sql, std::string_view doing)
{
    const Result result(PQexec(conn_, sql.c_str()), &PQclear);
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        fail(doing);
    // No row, a null and an empty text all come back as "", so a caller cannot tell them apart.
    if (PQntuples(result.get()) == 0 || PQgetisnull(result.get(), 0, 0))
        return {};
    return PQgetvalue(result.get(), 0, 0);
}

std::string PgSession::identifier(std::string_view name) const
{
    return quoted(PQescapeIdentifier, name, "quoting a name");
}

std::string PgSession::literal(std::string_view text) const
{
    return quoted(PQescapeLiteral, text, "quoting a text");
}

std::string PgSession::quoted(Escape escape, std::string_view text, std::string_view doing) const
{
    // libpq allocates the text, so PQfreemem must release it, after the return has copied it. The
    // quotes are included: literal() turns it's into 'it''s'.
    const std::unique_ptr<char, decltype(&PQfreemem)> result(escape(conn_, text.data(), text.size()), &PQfreemem);
    if (!result)
        fail(doing);
    return result.get();
}

void PgSession::beginCopy(const std::string& sql)
{
    const Result result(PQexec(conn_, sql.c_str()), &PQclear);
    if (PQresultStatus(result.get()) != PGRES_COPY_IN)
        fail("starting the copy");
}

// The pieces need not end at line ends. Bad data is reported by the server later, through
// endCopy().
void PgSession::sendCopyData(std::string_view bytes)
{
    if (PQputCopyData(conn_, bytes.data(), static_cast<int>(bytes.size())) != 1)
        fail("sending the cards");
}

void PgSession::endCopy()
{
    if (PQputCopyEnd(conn_, nullptr) != 1)
        fail("ending the copy");
    const Result result(PQgetResult(conn_), &PQclear);
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
        fail("copying the cards");
    // libpq counts the command as finished only once PQgetResult has returned null.
    while (PGresult* rest = PQgetResult(conn_))
        PQclear(rest);
}

} // namespace nadbavka::pgcards

#pragma once
// One libpq connection for the tools and test fixtures that write a card
// table into PostgreSQL.

#include <stdexcept>
#include <string>
#include <string_view>

struct pg_conn;

namespace nadbavka::pgcards {

class PgError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PgSession {
public:
    // conninfo: a libpq connection string or postgresql:// URI. The
    // password, if one is needed, comes from libpq's password file.
    explicit PgSession(const std::string& conninfo);
    ~PgSession();
    PgSession(const PgSession&) = delete;
    PgSession& operator=(const PgSession&) = delete;

    // Runs statements that return no rows; throws PgError with the
    // server's message, naming what was being done.
    void exec(const std::string& sql, std::string_view doing);
    // The same, but false where a lock was not had within lock_timeout.
    bool execUnlessLocked(const std::string& sql, std::string_view doing);
    // The first column of the first row, or an empty text.
    std::string scalar(const std::string& sql, std::string_view doing);

    std::string identifier(std::string_view name) const;
    std::string literal(std::string_view text) const;

    // COPY ... FROM STDIN: begin, send bytes, end.
    void beginCopy(const std::string& sql);
    void sendCopyData(std::string_view bytes);
    void endCopy();

    pg_conn* handle() const { return conn_; }

private:
    using Escape = char* (*)(pg_conn*, const char*, std::size_t);
    [[noreturn]] void fail(std::string_view doing) const;
    std::string quoted(Escape escape, std::string_view text, std::string_view doing) const;

    pg_conn* conn_ = nullptr;
};

} // namespace nadbavka::pgcards

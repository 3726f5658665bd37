/*
 * Splits a connection string into the fields of DatabaseTarget. parse sends the two PostgreSQL
 * prefixes through the URL reader and keeps other text unchanged as an SQLite path. describe goes
 * the other way and builds the text for messages.
 */
#include "lookup/database_target.h"

#include "lookup/data_error.h"

#include <QUrl>

namespace lookup {
namespace {

DatabaseTarget parsePostgres(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    DatabaseTarget target;
    target.engine = DatabaseTarget::Engine::Postgres;
    target.host = url.host();
    target.port = url.port(5432);
    // The path begins with a slash: "/cards" becomes "cards", while "/a/b" becomes "a/b" and is
    // refused below.
    target.database = url.path().mid(1);
    target.user = url.userName();
    if (!url.isValid() || target.database.isEmpty() || target.database.contains(QLatin1Char('/')))
        throw Error(QStringLiteral("Строка подключения к базе данных «%1» не читается: нужна форма "
                                   "postgresql://пользователь@сервер:порт/база")
                        .arg(url.toDisplayString(QUrl::RemovePassword)));
    if (!url.password().isEmpty())
        throw Error(
            QStringLiteral("Строка подключения к базе данных не должна содержать пароль: его берут из ~/.pgpass"));
    return target;
}

} // namespace

DatabaseTarget DatabaseTarget::parse(const QString& text)
{
    if (text.startsWith(QLatin1String("postgresql://")) || text.startsWith(QLatin1String("postgres://")))
        return parsePostgres(text);
    DatabaseTarget target;
    target.path = text;
    return target;
}

QString DatabaseTarget::describe() const
{
    if (engine == Engine::Sqlite)
        return path;
    // An empty host is shown as localhost: user clerk and database cards give
    // clerk@localhost:5432/cards.
    QString where = host.isEmpty() ? QStringLiteral("localhost") : host;
    return QStringLiteral("%1@%2:%3/%4").arg(user, where).arg(port).arg(database);
}

} // namespace lookup

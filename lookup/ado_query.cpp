#include "lookup/ado_query.h"

#include "lookup/ado_connection.h"
#include "lookup/data_error.h"
#include "lookup/sql_error_text.h"
#include "lookup/sqlite_file_fault.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace lookup {
namespace {

bool startsName(QChar c)
{
    return c == u'_' || (c.unicode() < 128 && c.isLetter());
}
bool continuesName(QChar c)
{
    return startsName(c) || (c.unicode() < 128 && c.isDigit());
}

// A marker is ':' and a Latin name, as in ":PD". Scanned by hand: a
// regular expression here would bring its compiler into every start.
int countMarkers(const QString& sql)
{
    int count = 0;
    for (qsizetype i = 0; i + 1 < sql.size(); ++i) {
        if (sql[i] != u':' || !startsName(sql[i + 1]))
            continue;
        ++count;
        for (++i; i + 1 < sql.size() && continuesName(sql[i + 1]);)
            ++i;
    }
    return count;
}

} // namespace

AdoQuery::AdoQuery(AdoConnection& connection, const QString& componentName, const QString& sql, int maxRecords,
                   QObject* parent)
    : QObject(parent), connection_(connection), component_(componentName), sql_(sql), maxRecords_(maxRecords),
      parameters_(static_cast<size_t>(countMarkers(sql))), records_(new RecordSet(this))
{
    connection_.checkStatement(sql_, limitClause());
}

void AdoQuery::setParameter(int position, const QVariant& value)
{
    if (position >= 0 && position < parameterCount())
        parameters_[static_cast<size_t>(position)] = value;
}

QVariant AdoQuery::parameter(int position) const
{
    return position >= 0 && position < parameterCount() ? parameters_[static_cast<size_t>(position)] : QVariant();
}

// The row limit is the engine's: it then keeps only the first rows in
// order instead of sorting every match. The query text itself stays as
// given, in the form the connection's engine runs it.
QString AdoQuery::limitedSql() const
{
    return connection_.statementText(sql_) + limitClause();
}

QString AdoQuery::limitClause() const
{
    return maxRecords_ > 0 ? QStringLiteral("\nLIMIT %1").arg(maxRecords_) : QString();
}

void AdoQuery::fail(const QString& text) const
{
    throw DataError(component_, text);
}

void AdoQuery::open()
{
    close();
    // One limit for every wait of the search: a locked file or a server
    // that does not answer ends it, however many statements it runs.
    const AdoConnection::Waits waits(connection_);
    openConnection();
    QStringList columns;
    std::vector<RecordSet::Row> rows;
    QString problem = fetch(columns, rows);
    if (!problem.isEmpty() && !connection_.isOpen() && !connection_.waitsExpired()) {
        // The server ended the session since the last search (it was
        // restarted, say): a new session gets the answer.
        columns.clear();
        rows.clear();
        openConnection();
        problem = fetch(columns, rows);
    }
    if (!problem.isEmpty() && connection_.waitsExpired())
        problem = connection_.expiredText();
    if (!problem.isEmpty()) {
        // The database may have changed under the connection (a file emptied
        // and put back): the next search opens it afresh.
        connection_.close();
        fail(problem);
    }
    records_->reset(columns, std::move(rows));
    open_ = true;
    currentRow_ = records_->rowCount() > 0 ? 0 : -1;
    Q_EMIT opened();
    Q_EMIT currentRowChanged(currentRow_);
}

void AdoQuery::openConnection()
{
    try {
        connection_.ensureOpen();
    } catch (const Error& e) {
        throw DataError(component_, e.message());
    }
}

// A server's text holds no NUL, and the driver would cut its statement at
// one: a NUL goes as U+FFFD, which is what a NUL in a card became when the
// cards were loaded.
QVariant AdoQuery::boundValue(const QVariant& value) const
{
    if (connection_.target().engine != DatabaseTarget::Engine::Postgres || value.typeId() != QMetaType::QString)
        return value;
    return QString(value.toString()).replace(QChar(0), QChar(0xFFFD));
}

// Why the query failed; a fault of the file itself in plain words, while
// the engine still holds the failure.
QString AdoQuery::problemOf(const QSqlQuery& query) const
{
    if (connection_.target().engine == DatabaseTarget::Engine::Sqlite)
        if (const QString fault = sqliteFileFaultText(connection_.database(), connection_.target().path);
            !fault.isEmpty())
            return fault;
    return sqlErrorText(query.lastError());
}

// Runs the query and fetches its rows; gives what went wrong, or an empty text.
QString AdoQuery::fetch(QStringList& columns, std::vector<RecordSet::Row>& rows)
{
    connection_.aboutToPrepare(parameters_);
    QSqlQuery query(connection_.database());
    query.setForwardOnly(true);
    if (!query.prepare(limitedSql()))
        return problemOf(query);
    for (int i = 0; i < parameterCount(); ++i)
        query.bindValue(i, boundValue(parameters_[static_cast<size_t>(i)]));
    if (!query.exec())
        return problemOf(query);
    const QSqlRecord header = query.record();
    for (int i = 0; i < header.count(); ++i)
        columns << header.fieldName(i);
    while (static_cast<int>(rows.size()) < maxRecords_ && query.next()) {
        RecordSet::Row row;
        row.reserve(static_cast<size_t>(columns.size()));
        for (int i = 0; i < columns.size(); ++i)
            row.push_back(query.value(i));
        rows.push_back(std::move(row));
    }
    return query.lastError().isValid() ? problemOf(query) : QString();
}

void AdoQuery::close()
{
    if (!open_)
        return;
    open_ = false;
    currentRow_ = -1;
    records_->clear();
    Q_EMIT closed();
    Q_EMIT currentRowChanged(-1);
}

int AdoQuery::rowCount() const
{
    if (!open_)
        fail(QStringLiteral("Cannot perform this operation on a closed dataset"));
    return records_->rowCount();
}

QVariant AdoQuery::fieldValue(const QString& name) const
{
    const int column = open_ ? records_->columnOf(name) : -1;
    if (column < 0)
        fail(QStringLiteral("Field '%1' not found").arg(name));
    return records_->value(currentRow_, column);
}

void AdoQuery::setCurrentRow(int row)
{
    if (!open_ || row < 0 || row >= records_->rowCount() || row == currentRow_)
        return;
    currentRow_ = row;
    Q_EMIT currentRowChanged(row);
}

} // namespace lookup

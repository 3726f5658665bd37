#pragma once

#include "lookup/record_set.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <vector>

class QSqlQuery;

namespace lookup {

class AdoConnection;

// A parameterised query whose whole result (at most maxRecords rows) is
// fetched into a RecordSet when it opens. Parameters are set by position,
// in the order their markers stand in the text. The current row is the one
// the bound controls show.
class AdoQuery : public QObject {
    Q_OBJECT
public:
    AdoQuery(AdoConnection& connection, const QString& componentName, const QString& sql, int maxRecords,
             QObject* parent = nullptr);

    const QString& sql() const { return sql_; }
    int parameterCount() const { return static_cast<int>(parameters_.size()); }
    void setParameter(int position, const QVariant& value);
    QVariant parameter(int position) const;

    bool isOpen() const { return open_; }
    // Runs the query with the parameters' present values. A session that
    // the server ended meanwhile (a restart) is opened anew once. Throws
    // DataError (and stays closed) when the database cannot deliver the result.
    void open();
    void close();

    // Both throw DataError when the query is closed.
    int rowCount() const;
    // The current row's value; null when there is no current row.
    QVariant fieldValue(const QString& name) const;

    int currentRow() const { return currentRow_; }
    void setCurrentRow(int row);

    RecordSet* records() const { return records_; }

Q_SIGNALS:
    void opened();
    void closed();
    void currentRowChanged(int row);

private:
    [[noreturn]] void fail(const QString& text) const;
    QString limitedSql() const;
    QString limitClause() const;
    void openConnection();
    QVariant boundValue(const QVariant& value) const;
    QString fetch(QStringList& columns, std::vector<RecordSet::Row>& rows);
    QString problemOf(const QSqlQuery& query) const;

    AdoConnection& connection_;
    QString component_;
    QString sql_;
    int maxRecords_;
    std::vector<QVariant> parameters_;
    RecordSet* records_;
    bool open_ = false;
    int currentRow_ = -1;
};

} // namespace lookup

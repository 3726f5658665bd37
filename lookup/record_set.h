#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace lookup {

// The rows a query fetched, held on the client: column names as the
// database reported them and one value per column and row. Values can be
// changed in place (an address typed into the window); nothing here is
// ever written back to the database.
class RecordSet : public QAbstractTableModel {
    Q_OBJECT
public:
    using Row = std::vector<QVariant>;

    explicit RecordSet(QObject* parent = nullptr);

    void reset(QStringList columns, std::vector<Row> rows);
    void clear();

    // -1 if no column has this name; names compare without regard to case.
    int columnOf(const QString& name) const;
    const QStringList& columns() const { return columns_; }
    QVariant value(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QStringList columns_;
    std::vector<Row> rows_;
};

// How a value is shown in a bound control: as text, a number in its digits,
// nothing for a null.
QString displayText(const QVariant& value);

} // namespace lookup

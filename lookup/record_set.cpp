/*
 * Holds a fetched result in memory as a Qt table model. reset() swaps in column names and rows
 * together, and value() is the bounds-checked read that data() turns into display text. Edits
 * through setData() change only the row held here and last until the next reset() or clear().
 */
#include "lookup/record_set.h"

#include "lookup/shown_text.h"
#include "lookup/variant_text.h"

namespace lookup {

RecordSet::RecordSet(QObject* parent) : QAbstractTableModel(parent) {}

void RecordSet::reset(QStringList columns, std::vector<Row> rows)
{
    beginResetModel();
    columns_ = std::move(columns);
    rows_ = std::move(rows);
    endResetModel();
}

void RecordSet::clear()
{
    reset({}, {});
}

int RecordSet::columnOf(const QString& name) const
{
    // With duplicate names the leftmost column wins.
    for (int i = 0; i < columns_.size(); ++i) {
        if (QString::compare(columns_[i], name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant RecordSet::value(int row, int column) const
{
    // The column is checked against the header, not the row, so each row must hold at least
    // columns_.size() values.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return rows_[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

int RecordSet::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RecordSet::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant RecordSet::data(const QModelIndex& index, int role) const
{
    // Both roles get the shortened text; the whole value comes from value().
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return shownText(displayText(value(index.row(), index.column())));
    return {};
}

bool RecordSet::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // A valid index has no negative row or column, so only the upper bounds are tested.
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return false;
    rows_[static_cast<size_t>(index.row())][static_cast<size_t>(index.column())] = value;
    Q_EMIT dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

QVariant RecordSet::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < columnCount())
        return columns_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags RecordSet::flags(const QModelIndex& index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

QString displayText(const QVariant& value)
{
    return value.isNull() ? QString() : variantToText(value);
}

} // namespace lookup

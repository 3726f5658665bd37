/*
 * Presents the rows of a query's record set under a chosen list of columns, holding no cell data
 * itself. A cell request looks its field up by name again, so the columns keep working when the
 * query comes back with other fields. The constructor passes the record set's reset and change
 * signals on to the views and follows the query's current row for the header mark. The query is
 * held by reference and must outlive the model.
 */
#include "lookup/grid_columns_model.h"

#include "lookup/ado_query.h"
#include "lookup/shown_text.h"

namespace lookup {

GridColumnsModel::GridColumnsModel(AdoQuery& query, std::vector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), query_(query), columns_(std::move(columns))
{
    RecordSet* records = query.records();
    connect(records, &QAbstractItemModel::modelAboutToBeReset, this, &GridColumnsModel::beginResetModel);
    connect(records, &QAbstractItemModel::modelReset, this, &GridColumnsModel::endResetModel);
    connect(records, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        // The rows are kept but the range is widened to all columns, since a record column's
        // number is not its place in the grid.
        Q_EMIT dataChanged(index(from.row(), 0), index(to.row(), columnCount() - 1));
    });
    connect(&query, &AdoQuery::currentRowChanged, this, [this](int row) {
        const int before = markedRow_;
        // Set before the signals go out, so that a view asking again finds the mark already moved.
        markedRow_ = row;
        for (int r : {before, row}) {
            // The earlier row can be -1, or past the end once the query has fewer rows.
            if (r >= 0 && r < rowCount())
                Q_EMIT headerDataChanged(Qt::Vertical, r, r);
        }
    });
}

int GridColumnsModel::sourceColumn(int column) const
{
    if (column < 0 || column >= columnCount())
        return -1;
    return query_.records()->columnOf(columns_[static_cast<size_t>(column)].field);
}

int GridColumnsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : query_.records()->rowCount();
}

int GridColumnsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant GridColumnsModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    const int source = sourceColumn(index.column());
    if (source < 0)
        return {};
    return shownText(displayText(query_.records()->value(index.row(), source)));
}

QVariant GridColumnsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section == markedRow_ ? QStringLiteral("▶") : QString();
    if (section < 0 || section >= columnCount())
        return {};
    const Column& column = columns_[static_cast<size_t>(section)];
    if (!column.title.isEmpty())
        return column.title;
    const int source = sourceColumn(section);
    return source >= 0 ? query_.records()->columns()[source] : column.field;
}

} // namespace lookup

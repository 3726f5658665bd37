#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <vector>

namespace lookup {

class AdoQuery;

// The columns a grid shows over a query's rows, each bound to a field by
// name. A column whose field the query does not deliver shows empty cells
// but keeps its title. A column without a title of its own shows the
// field's name as the database reports it, or the bound name while no
// such field exists. The row header marks the current row.
class GridColumnsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString title;
        int width = 64;
    };

    GridColumnsModel(AdoQuery& query, std::vector<Column> columns, QObject* parent = nullptr);

    const std::vector<Column>& gridColumns() const { return columns_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    int sourceColumn(int column) const;

    AdoQuery& query_;
    std::vector<Column> columns_;
    int markedRow_ = -1;
};

} // namespace lookup

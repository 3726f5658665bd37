#pragma once

#include <QObject>
#include <QString>
#include <vector>

class QDataWidgetMapper;
class QTableView;
class QPlainTextEdit;

namespace lookup {

class AdoQuery;
class GridColumnsModel;

// Shows the current row of a query in its bound controls and keeps a
// grid's current row and the query's in step. While there is no current
// row the controls are empty. The one editable bound control, a memo,
// puts what the operator typed into the fetched row when the focus leaves
// it; nothing goes to the database.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(AdoQuery& query, QObject* parent = nullptr);

    AdoQuery& query() const { return query_; }

    // A QLineEdit or QPlainTextEdit showing the named column.
    void bind(QWidget* control, const QString& field);
    void bindGrid(QTableView* grid, GridColumnsModel* columns);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Binding {
        QWidget* control;
        QString field;
    };

    void remap();
    void showRow(int row);
    void clearControls();
    void submitMemo(QPlainTextEdit* memo, const QString& field);

    AdoQuery& query_;
    QDataWidgetMapper* mapper_;
    std::vector<Binding> bindings_;
    QTableView* grid_ = nullptr;
};

} // namespace lookup

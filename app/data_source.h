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
} // namespace lookup

namespace app {

// Shows the current row of a query in its bound controls and keeps a
// grid's current row and the query's in step. While there is no current
// row the controls are empty. The one editable bound control, a memo,
// puts what the operator typed into the fetched row when the focus leaves
// it; nothing goes to the database. A value too long to show whole is
// shown cut (shown_text.h), and a memo showing one takes no typing.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(lookup::AdoQuery& query, QObject* parent = nullptr);

    lookup::AdoQuery& query() const { return query_; }

    // A QLineEdit or QPlainTextEdit showing the named column.
    void bind(QWidget* control, const QString& field);
    void bindGrid(QTableView* grid, lookup::GridColumnsModel* columns);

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
    QString wholeText(const QString& field) const;
    void submitMemo(QPlainTextEdit* memo, const QString& field);

    lookup::AdoQuery& query_;
    QDataWidgetMapper* mapper_;
    std::vector<Binding> bindings_;
    QTableView* grid_ = nullptr;
};

} // namespace app

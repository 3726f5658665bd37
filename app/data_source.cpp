#include "app/data_source.h"

#include "lookup/ado_query.h"
#include "lookup/grid_columns_model.h"
#include "lookup/shown_text.h"

#include <QDataWidgetMapper>
#include <QEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTextCursor>

namespace app {

DataSource::DataSource(lookup::AdoQuery& query, QObject* parent)
    : QObject(parent), query_(query), mapper_(new QDataWidgetMapper(this))
{
    mapper_->setModel(query.records());
    mapper_->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
    connect(&query, &lookup::AdoQuery::opened, this, &DataSource::remap);
    connect(&query, &lookup::AdoQuery::closed, this, &DataSource::remap);
    connect(&query, &lookup::AdoQuery::currentRowChanged, this, &DataSource::showRow);
}

void DataSource::bind(QWidget* control, const QString& field)
{
    bindings_.push_back({control, field});
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
        memo->installEventFilter(this);
        memo->setReadOnly(true); // no row to edit until a search finds one
    }
    remap();
}

void DataSource::bindGrid(QTableView* grid, lookup::GridColumnsModel* columns)
{
    grid_ = grid;
    grid->setModel(columns);
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (current.isValid())
            query_.setCurrentRow(current.row());
    });
}

void DataSource::remap()
{
    mapper_->clearMapping();
    for (const Binding& b : bindings_) {
        const int column = query_.records()->columnOf(b.field);
        if (column >= 0) {
            mapper_->addMapping(b.control, column);
            // The mapper's delegate would treat the control as an item view's
            // editor: on leaving the window it moves the focus to the
            // control's parent, eats Escape and steps Tab itself. The window's
            // own rules hold for a bound control as for any other.
            b.control->removeEventFilter(mapper_->itemDelegate());
        }
    }
    showRow(query_.currentRow());
}

void DataSource::showRow(int row)
{
    if (row < 0) {
        mapper_->setCurrentIndex(-1);
        clearControls();
    } else {
        mapper_->setCurrentIndex(row);
    }
    for (const Binding& b : bindings_) {
        auto* memo = qobject_cast<QPlainTextEdit*>(b.control);
        const QString whole = wholeText(b.field);
        b.control->setToolTip(lookup::tooLongToShow(whole) ? lookup::cutNote(whole.size(), memo != nullptr)
                                                           : QString());
        if (memo) {
            memo->document()->setModified(false);
            memo->setReadOnly(row < 0 || lookup::tooLongToShow(whole));
        } else if (auto* line = qobject_cast<QLineEdit*>(b.control)) {
            line->setCursorPosition(0); // a name longer than the box shows its beginning
        }
    }
    // The grid tells the query of its new row, which is this one: no loop.
    if (grid_ && row >= 0 && grid_->currentIndex().row() != row)
        grid_->setCurrentIndex(grid_->model()->index(row, 0));
}

void DataSource::clearControls()
{
    for (const Binding& b : bindings_) {
        if (auto* line = qobject_cast<QLineEdit*>(b.control))
            line->clear();
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(b.control))
            memo->clear();
    }
}

// The current row's value as a bound control would show it whole.
QString DataSource::wholeText(const QString& field) const
{
    return lookup::displayText(query_.records()->value(query_.currentRow(), query_.records()->columnOf(field)));
}

void DataSource::submitMemo(QPlainTextEdit* memo, const QString& field)
{
    const int row = query_.currentRow();
    const int column = query_.records()->columnOf(field);
    // A memo that shows only the beginning of the value never stands in for it.
    if (!memo->document()->isModified() || row < 0 || column < 0 || lookup::tooLongToShow(wholeText(field)))
        return;
    memo->document()->setModified(false);
    // The value comes back into the memo as a new text; the operator's
    // cursor stays where it was, for when the window has the focus again.
    const QTextCursor cursor = memo->textCursor();
    const int anchor = cursor.anchor();
    const int position = cursor.position();
    const int scrolled = memo->verticalScrollBar()->value();
    query_.records()->setData(query_.records()->index(row, column), memo->toPlainText());
    QTextCursor kept(memo->document());
    kept.setPosition(anchor);
    kept.setPosition(position, QTextCursor::KeepAnchor);
    memo->setTextCursor(kept);
    memo->verticalScrollBar()->setValue(scrolled);
}

bool DataSource::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        for (const Binding& b : bindings_) {
            if (b.control == watched)
                submitMemo(static_cast<QPlainTextEdit*>(b.control), b.field);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace app

/*
 * Keeps the fields, the current row and the row position of a data connection, while the owner's
 * handlers supply the content. getCols() has to run before getRow(), because the declared fields
 * set the row's size. The row count starts at 0, so eof() is true until a handler calls
 * setDataRows().
 */
#include "report/custom_connection.h"

#include "report/report_error.h"

namespace report {

CustomConnection::CustomConnection(QObject* parent) : QObject(parent) {}

void CustomConnection::declareField(const QString& name, DataType /*type*/, int width, const QString& /*fullName*/,
                                    const QString& /*description*/)
{
    fields_.push_back({name, width});
}

void CustomConnection::writeStrData(const QString& formatted, const QString& native)
{
    // Values go in by order of writing, not by name. Before the first getRow() the row is empty,
    // so even one value throws.
    if (writeCursor_ >= row_.size()) {
        throw ReportError(QStringLiteral("The data connection \"%1\" got more values than its %2 field(s)")
                              .arg(objectName())
                              .arg(fields_.size()));
    }
    row_[writeCursor_++] = formatted.isEmpty() ? native : formatted;
}

void CustomConnection::setDataRows(int rows)
{
    dataRows_ = rows;
}

void CustomConnection::open()
{
    call(onOpen);
}

void CustomConnection::getCols()
{
    // Cleared first, so that asking again does not declare the fields twice.
    fields_.clear();
    call(onGetCols);
}

void CustomConnection::first()
{
    dataIndex_ = 0;
}

bool CustomConnection::eof() const
{
    return dataIndex_ >= dataRows_;
}

void CustomConnection::next()
{
    ++dataIndex_;
}

void CustomConnection::getRow()
{
    // A value the handler does not write stays an empty field.
    row_ = QStringList(qsizetype(fields_.size()));
    writeCursor_ = 0;
    call(onGetRow);
}

int CustomConnection::fieldIndex(const QString& name) const
{
    // Case is ignored, and of two fields with the same name the one declared first is found.
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

void CustomConnection::call(const Handler& handler)
{
    if (handler)
        handler(*this);
}

} // namespace report

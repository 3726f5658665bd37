#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace report {

// A field's values reach the report as text, so text is the one type.
enum class DataType {
    dtString,
};

// What the report keeps of a declared field: the type, full name and
// description a handler declares change nothing in how the report draws it.
struct FieldDef {
    QString name;
    int width = 0;
};

// A data connection whose rows come from its owner's event handlers.
// The report finds it by objectName. The handlers declare fields and write
// row values; the engine drives the row walk (open, get columns, first,
// get row / next until the data index reaches the data-row count).
class CustomConnection : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(CustomConnection&)>;

    explicit CustomConnection(QObject* parent = nullptr);

    Handler onOpen;
    Handler onGetCols;
    Handler onGetRow;

    // Called by the handlers.
    void declareField(const QString& name, DataType type, int width, const QString& fullName,
                      const QString& description);
    void writeStrData(const QString& formatted, const QString& native);
    void setDataRows(int rows);
    int dataRows() const { return dataRows_; }
    int dataIndex() const { return dataIndex_; }

    // Called by the report engine.
    void open();
    void getCols();
    void first();
    bool eof() const;
    void next();
    void getRow();
    const std::vector<FieldDef>& fields() const { return fields_; }
    int fieldIndex(const QString& name) const;
    const QStringList& rowValues() const { return row_; }

private:
    void call(const Handler& handler);

    std::vector<FieldDef> fields_;
    QStringList row_;
    int writeCursor_ = 0;
    int dataRows_ = 0;
    int dataIndex_ = 0;
};

} // namespace report

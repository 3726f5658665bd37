#pragma once

#include "report/custom_connection.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

#include <sys/resource.h>

// Helpers shared by the report engine's tests.
namespace reporttest {

QString sourcePath(const QString& relative);

// The text of a PDF file as pdftotext reads it (empty when it cannot).
QString pdfText(const QString& pdfPath);

void writeFile(const QString& path, const QByteArray& bytes);

// A project file with one report "R" on a small page whose bands are given.
QByteArray projectWithBands(const QString& bands, const QString& page = QString());

// A connection named `name` under `owner` that hands out `rows` as the one
// field "stroka", and records what the engine asked for.
struct ListConnection {
    ListConnection(QObject* owner, const QStringList& rows, const QString& name = QStringLiteral("Con"));

    report::CustomConnection* connection;
    QStringList rows;
    int opens = 0;
    int columnRequests = 0;
    QList<int> rowIndexes;                // the data index at each onGetRow
    QList<int> rowCounts;                 // the data-row count at each onGetRow
    std::function<void(int index)> onRow; // runs inside onGetRow, before the value is written
};

// Runs `act` on the first widget that becomes the active modal widget and
// satisfies `matches`, polling from the event loop.
void whenModal(const std::function<bool(QWidget*)>& matches, const std::function<void(QWidget*)>& act,
               int timeoutMs = 20000);

// While it lives, no file of this process grows past `bytes`: a write past
// it fails as one on a full disk does, after the bytes that still fitted.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit before_{};
    void (*signalBefore_)(int) = nullptr;
};

} // namespace reporttest

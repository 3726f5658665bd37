#pragma once

#include <QSaveFile>

namespace report {

// A file that takes the place of the one at its path only when every byte
// of it was written: it is written beside it and moved over it at the end,
// so a full disk leaves the earlier file as it was and no half file. It
// keeps the system's reason for the first write that failed, which Qt's
// own error text loses on the way.
class CheckedSaveFile : public QSaveFile {
    Q_OBJECT

public:
    explicit CheckedSaveFile(const QString& path);

    bool open(OpenMode mode) override;

    // Writes out what is still buffered and puts the file in its place;
    // false, with nothing changed at the path, when any write failed.
    bool finish();

    // A write has failed: the file will not be whole.
    bool failed() const { return failed_; }

    // Why the file could not be written, in the operator's words for the
    // usual reasons (a full disk, a missing right), else the system's.
    QString failure() const;

protected:
    qint64 writeData(const char* data, qint64 length) override;

private:
    void noteFailure(int error);

    int error_ = 0;
    bool failed_ = false;
};

// A system error number in the operator's words for the usual reasons,
// the system's own words for the others; `otherwise` when there is none.
QString fileFailure(int error, const QString& otherwise);

} // namespace report

#pragma once

#include <QStringList>

class QPlainTextEdit;

namespace letter {

// The lines the letter lists, in order, each exactly as it was appended:
// empty lines and trailing blanks stay. Held by a hidden memo of the window.
class DocumentList {
public:
    explicit DocumentList(QPlainTextEdit* holder) : holder_(holder) {}

    void append(const QStringList& lines);
    void clear();

    int count() const { return static_cast<int>(lines_.size()); }
    QString line(int index) const { return lines_.value(index); }
    bool isEmpty() const { return lines_.isEmpty(); }
    const QStringList& lines() const { return lines_; }

private:
    QPlainTextEdit* holder_;
    QStringList lines_;
};

} // namespace letter

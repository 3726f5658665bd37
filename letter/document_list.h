#pragma once

#include <QStringList>

class QPlainTextEdit;

namespace letter {

// The lines the letter lists, in order, each exactly as it was appended:
// empty lines and trailing blanks stay. The hidden memo of the window is
// where they are kept, one paragraph each, each ended by a line break as
// in a text file, so that no lines and one empty line differ.
class DocumentList {
public:
    // Starts empty, whatever the memo held.
    explicit DocumentList(QPlainTextEdit* holder);

    void append(const QStringList& lines);
    void clear();

    int count() const;
    QString line(int index) const;
    bool isEmpty() const { return count() == 0; }
    QStringList lines() const;

private:
    QPlainTextEdit* holder_;
};

} // namespace letter

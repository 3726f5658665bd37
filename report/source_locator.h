#pragma once

#include "report/project.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

class QXmlStreamReader;

namespace report {

// Where things stand in a project file, for messages: lines and columns as
// a text editor counts them, both from 1, a column in characters. The text
// is decoded (as the reader decoded it) only when a position is asked for.
class SourceLocator {
public:
    SourceLocator(const QByteArray& bytes, const QXmlStreamReader& reader) : bytes_(bytes), reader_(reader) {}

    // How far the reader has read, as a character offset.
    qint64 offset() const;
    // Where the reader stands: an error it found, the text it read.
    SourcePos here() const { return position(offset()); }
    // The '<' of the start tag that ends at tagEnd (the reader's offset
    // when it reported the start element).
    SourcePos tagStart(qint64 tagEnd) const;
    // The first character of the attribute's name in that start tag; the
    // tag's '<' when it has no such attribute.
    SourcePos attribute(qint64 tagEnd, const QString& name) const;

    SourcePos position(qint64 offset) const;

    // The first byte that does not belong to a UTF-8 character, when the
    // file is read as UTF-8 (no other byte order mark, no other encoding
    // declared); nothing when every byte does or another encoding applies.
    std::optional<SourcePos> firstNonUtf8() const;
    // The encoding the file's first line names; empty when it names none.
    QString declaredEncoding() const;
    // A byte order mark and the file's first line that name different
    // encodings (an editor that saved the file as UTF-16 and kept the
    // declaration): the two names; nothing when they agree or either is absent.
    struct EncodingConflict {
        QString marked;
        QString declared;
    };
    std::optional<EncodingConflict> byteOrderMarkAgainstDeclaration() const;

private:
    const QString& text() const;
    qint64 tagStartOffset(qint64 tagEnd) const;
    std::optional<qint64> attributeOffset(qint64 tagEnd, const QString& name) const;

    QByteArray bytes_;
    const QXmlStreamReader& reader_;
    mutable std::optional<QString> text_;
    mutable std::vector<qint64> lineStarts_;
    mutable qint64 lastTagEnd_ = -1;
    mutable qint64 lastTagStart_ = 0;
};

} // namespace report

#pragma once

#include "batch/text_decoding.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <functional>
#include <optional>

namespace batch {

// Where bytes come from, a part at a time: fills the buffer with up to
// `size` bytes and says how many; 0 at the end. Throws batch::Error when
// the bytes cannot be read.
using ByteSource = std::function<qint64(char* buffer, qint64 size)>;

// One line of a text, and how it ended.
struct TextLine {
    enum class End : quint8 { None, Lf, CrLf, Cr };

    QString text;
    End end = End::None;

    QStringView endText() const;
};

// The lines of a text as its bytes come, each as soon as its line end is
// there, so that a list fed through a pipe is read as it is written and a
// long one is never held whole. A byte-order mark says what the text is
// and goes; else the encoding given, if one is; else each line is read as
// UTF-8 until the first that holds anything but ASCII, which decides for
// the rest: UTF-8 when it is valid UTF-8, Windows-1251 when not.
class TextLines {
public:
    TextLines(ByteSource source, std::optional<TextEncoding> encoding);

    // The next line; nothing after the last. Throws what the source throws.
    std::optional<TextLine> next();
    // As far as the lines read so far tell it.
    TextEncoding encoding() const { return encoding_.value_or(TextEncoding::Utf8); }

private:
    bool fill();
    void takeMark();
    std::optional<TextLine> nextOfBytes();
    std::optional<TextLine> nextOfUtf16();
    QString decoded(QByteArrayView line);

    ByteSource source_;
    std::optional<TextEncoding> encoding_;
    QByteArray bytes_;
    qsizetype start_ = 0; // of what is not yet taken
    bool atEnd_ = false;
    bool markTaken_ = false;
    std::optional<QStringDecoder> utf16_;
    QString text_;            // decoded UTF-16
    qsizetype textStart_ = 0; // of what is not yet taken
};

} // namespace batch

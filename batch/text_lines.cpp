#include "batch/text_lines.h"

#include <algorithm>

namespace batch {
namespace {

constexpr qint64 partSize = 64 * 1024;

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A start that may still become a byte-order mark once more bytes come.
bool mayBeMark(QByteArrayView start)
{
    for (const QByteArrayView mark :
         {QByteArrayView("\xEF\xBB\xBF"), QByteArrayView("\xFF\xFE"), QByteArrayView("\xFE\xFF")}) {
        if (start.size() < mark.size() && mark.startsWith(start))
            return true;
    }
    return false;
}

// Where the first line end at or after `from` is, or -1.
qsizetype lineEndIn(QByteArrayView text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r')
            return i;
    }
    return -1;
}

qsizetype lineEndIn(QStringView text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text[i] == u'\n' || text[i] == u'\r')
            return i;
    }
    return -1;
}

} // namespace

QStringView TextLine::endText() const
{
    switch (end) {
    case End::None:
        return {};
    case End::Lf:
        return u"\n";
    case End::CrLf:
        return u"\r\n";
    case End::Cr:
        return u"\r";
    }
    return {};
}

TextLines::TextLines(ByteSource source, std::optional<TextEncoding> encoding)
    : source_(std::move(source)), encoding_(encoding)
{
}

// Another part of the text after what is there; false at its end.
bool TextLines::fill()
{
    if (atEnd_)
        return false;
    if (start_ > 0 && start_ >= bytes_.size() / 2) {
        bytes_.remove(0, start_);
        start_ = 0;
    }
    const qsizetype had = bytes_.size();
    bytes_.resize(had + partSize);
    qint64 got = 0;
    try {
        got = source_(bytes_.data() + had, partSize);
    } catch (...) {
        bytes_.resize(had); // what was there stays to be read
        throw;
    }
    bytes_.resize(had + std::max<qint64>(got, 0));
    atEnd_ = got <= 0;
    return !atEnd_;
}

// The mark is looked for once, as soon as enough bytes are there to tell:
// a list that begins "1\n" is read at once, whatever follows.
void TextLines::takeMark()
{
    markTaken_ = true;
    while (!atEnd_ && (bytes_.isEmpty() || mayBeMark(bytes_)))
        fill();
    const std::optional<TextEncoding> marked = encodingOfMark(bytes_);
    if (!marked)
        return;
    encoding_ = marked;
    if (*marked == TextEncoding::Utf16)
        utf16_.emplace(bytes_.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
    start_ = markLength(*marked);
}

QString TextLines::decoded(QByteArrayView line)
{
    if (!encoding_) {
        if (isAscii(line))
            return QString::fromLatin1(line);
        Utf8Check check;
        check.add(line);
        encoding_ = check.valid() ? TextEncoding::Utf8 : TextEncoding::Windows1251;
    }
    return *encoding_ == TextEncoding::Windows1251 ? fromWindows1251(line) : QString::fromUtf8(line);
}

std::optional<TextLine> TextLines::next()
{
    if (!markTaken_)
        takeMark();
    return utf16_ ? nextOfUtf16() : nextOfBytes();
}

// A CR at the end of what has come waits for the next byte, which says
// whether it ends its line alone or with a LF.
std::optional<TextLine> TextLines::nextOfBytes()
{
    qsizetype scanned = start_;
    for (;;) {
        const qsizetype end = lineEndIn(bytes_, scanned);
        if (end >= 0 && !(bytes_[end] == '\r' && end + 1 == bytes_.size() && !atEnd_)) {
            TextLine line{decoded(QByteArrayView(bytes_).sliced(start_, end - start_)), TextLine::End::Lf};
            qsizetype taken = 1;
            if (bytes_[end] == '\r') {
                const bool lf = end + 1 < bytes_.size() && bytes_[end + 1] == '\n';
                line.end = lf ? TextLine::End::CrLf : TextLine::End::Cr;
                taken = lf ? 2 : 1;
            }
            start_ = end + taken;
            return line;
        }
        if (atEnd_) {
            if (start_ >= bytes_.size())
                return std::nullopt;
            TextLine line{decoded(QByteArrayView(bytes_).sliced(start_)), TextLine::End::None};
            start_ = bytes_.size();
            return line;
        }
        const qsizetype offset = end >= 0 ? end - start_ : bytes_.size() - start_;
        fill(); // may move what is not yet taken to the front
        scanned = start_ + offset;
    }
}

std::optional<TextLine> TextLines::nextOfUtf16()
{
    qsizetype scanned = textStart_;
    for (;;) {
        if (textStart_ > 0 && textStart_ >= text_.size() / 2) {
            text_.remove(0, textStart_);
            scanned -= textStart_;
            textStart_ = 0;
        }
        text_ += utf16_->decode(QByteArrayView(bytes_).sliced(start_));
        start_ = bytes_.size();
        const qsizetype end = lineEndIn(text_, scanned);
        if (end >= 0 && !(text_[end] == u'\r' && end + 1 == text_.size() && !atEnd_)) {
            TextLine line{text_.mid(textStart_, end - textStart_), TextLine::End::Lf};
            qsizetype taken = 1;
            if (text_[end] == u'\r') {
                const bool lf = end + 1 < text_.size() && text_[end + 1] == u'\n';
                line.end = lf ? TextLine::End::CrLf : TextLine::End::Cr;
                taken = lf ? 2 : 1;
            }
            textStart_ = end + taken;
            return line;
        }
        if (atEnd_) {
            if (textStart_ >= text_.size())
                return std::nullopt;
            TextLine line{text_.mid(textStart_), TextLine::End::None};
            textStart_ = text_.size();
            return line;
        }
        scanned = end >= 0 ? end : text_.size();
        fill();
    }
}

} // namespace batch

#include "report/source_locator.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>

namespace report {
namespace {

// The reader's choice: a byte order mark, else the declared encoding, else UTF-8.
QStringDecoder decoderFor(const QByteArray& bytes, const QXmlStreamReader& reader)
{
    if (const auto found = QStringConverter::encodingForData(bytes, u'<'))
        return QStringDecoder(*found);
    const QString declared = reader.documentEncoding().toString();
    if (!declared.isEmpty()) {
        QStringDecoder named(declared.toLatin1().constData());
        if (named.isValid())
            return named;
    }
    return QStringDecoder(QStringConverter::Utf8);
}

bool isXmlBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

} // namespace

qint64 SourceLocator::offset() const
{
    return reader_.characterOffset();
}

const QString& SourceLocator::text() const
{
    if (text_)
        return *text_;
    QStringDecoder decoder = decoderFor(bytes_, reader_);
    text_ = decoder.decode(bytes_);
    // Line breaks as the reader counts them: LF, CR LF, and CR alone.
    lineStarts_.push_back(0);
    const QString& s = *text_;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'\n' || (s[i] == u'\r' && (i + 1 == s.size() || s[i + 1] != u'\n'))) {
            lineStarts_.push_back(i + 1);
        }
    }
    return *text_;
}

SourcePos SourceLocator::position(qint64 offset) const
{
    const QString& s = text();
    offset = std::clamp<qint64>(offset, 0, s.size());
    const auto next = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
    const qint64 lineStart = *(next - 1);
    qint64 column = 1;
    for (qint64 i = lineStart; i < offset; ++i) {
        if (!s[i].isLowSurrogate())
            ++column;
    }
    return {qint64(next - lineStarts_.begin()), column};
}

qint64 SourceLocator::tagStartOffset(qint64 tagEnd) const
{
    // A start tag holds no '<' but its first: attribute values may not.
    const QString& s = text();
    const qsizetype from = std::min<qsizetype>(tagEnd, s.size()) - 1;
    const qsizetype found = from >= 0 ? s.lastIndexOf(u'<', from) : -1;
    return found >= 0 ? found : tagEnd;
}

SourcePos SourceLocator::tagStart(qint64 tagEnd) const
{
    return position(tagStartOffset(tagEnd));
}

std::optional<qint64> SourceLocator::attributeOffset(qint64 tagEnd, const QString& name) const
{
    const QString& s = text();
    const qsizetype end = std::min<qsizetype>(tagEnd, s.size());
    qsizetype i = tagStartOffset(tagEnd) + 1;
    const auto skipBlanks = [&] {
        while (i < end && isXmlBlank(s[i]))
            ++i;
    };
    while (i < end && !isXmlBlank(s[i]) && s[i] != u'/' && s[i] != u'>')
        ++i; // the element's name
    for (;;) {
        skipBlanks();
        if (i >= end || s[i] == u'/' || s[i] == u'>')
            return std::nullopt;
        const qsizetype nameStart = i;
        while (i < end && !isXmlBlank(s[i]) && s[i] != u'=')
            ++i;
        if (QStringView(s).sliced(nameStart, i - nameStart) == name)
            return nameStart;
        skipBlanks();
        if (i >= end || s[i] != u'=')
            return std::nullopt;
        ++i;
        skipBlanks();
        if (i >= end || (s[i] != u'"' && s[i] != u'\''))
            return std::nullopt;
        const qsizetype close = s.indexOf(s[i], i + 1);
        if (close < 0 || close >= end)
            return std::nullopt;
        i = close + 1;
    }
}

SourcePos SourceLocator::attribute(qint64 tagEnd, const QString& name) const
{
    const std::optional<qint64> found = attributeOffset(tagEnd, name);
    return found ? position(*found) : tagStart(tagEnd);
}

} // namespace report

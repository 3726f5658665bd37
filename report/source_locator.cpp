#include "report/source_locator.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>

namespace report {
namespace {

// The encoding the file's first line names, read as the reader reads it:
// in the encoding of a byte order mark, else byte for byte (the declaration
// is ASCII). Not taken from the reader, which may stop inside the declaration.
QString encodingDeclaredIn(const QByteArray& bytes)
{
    const QByteArray head = bytes.first(std::min<qsizetype>(bytes.size(), 400));
    const auto marked = QStringConverter::encodingForData(head, u'<');
    const QString text = marked ? QString(QStringDecoder(*marked).decode(head)) : QString::fromLatin1(head);
    static const QRegularExpression declaration(
        QStringLiteral(R"(^<\?xml\s[^>]*encoding\s*=\s*["']([A-Za-z0-9._-]+)["'])"));
    return declaration.match(text).captured(1);
}

// The reader's choice: a byte order mark, else the declared encoding, else UTF-8.
QStringDecoder decoderFor(const QByteArray& bytes)
{
    if (const auto found = QStringConverter::encodingForData(bytes, u'<'))
        return QStringDecoder(*found);
    const QString declared = encodingDeclaredIn(bytes);
    if (!declared.isEmpty()) {
        QStringDecoder named(declared.toLatin1().constData());
        if (named.isValid())
            return named;
    }
    return QStringDecoder(QStringConverter::Utf8);
}

// The length of the UTF-8 character that starts at `at`, 0 when the bytes
// there are none: a stray continuation byte, a cut or overlong sequence, a
// surrogate or a code point beyond U+10FFFF.
qsizetype utf8CharLength(const QByteArray& bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return i < bytes.size() ? uchar(bytes[i]) : uchar(0); };
    const auto continuation = [&](qsizetype i) { return (byte(i) & 0xC0) == 0x80; };
    const uchar lead = byte(at);
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return continuation(at + 1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const uchar second = byte(at + 1);
        const bool allowed = (lead != 0xE0 || second >= 0xA0) && (lead != 0xED || second < 0xA0);
        return allowed && continuation(at + 1) && continuation(at + 2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const uchar second = byte(at + 1);
        const bool allowed = (lead != 0xF0 || second >= 0x90) && (lead != 0xF4 || second < 0x90);
        return allowed && continuation(at + 1) && continuation(at + 2) && continuation(at + 3) ? 4 : 0;
    }
    return 0;
}

// UTF-16 and UTF-32 are named with or without their byte order.
QString encodingFamily(const QString& name)
{
    for (const QLatin1String family : {QLatin1String("UTF-16"), QLatin1String("UTF-32")}) {
        if (name.startsWith(family, Qt::CaseInsensitive))
            return family;
    }
    return name.toUpper();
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
    QStringDecoder decoder = decoderFor(bytes_);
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

std::optional<SourcePos> SourceLocator::firstNonUtf8() const
{
    if (decoderFor(bytes_).name() != QStringDecoder(QStringConverter::Utf8).name())
        return std::nullopt;
    for (qsizetype at = 0; at < bytes_.size();) {
        const qsizetype length = utf8CharLength(bytes_, at);
        if (length == 0) {
            // The bytes before it are sound UTF-8: as many characters as the
            // reader decoded from them.
            return position(QString(QStringDecoder(QStringConverter::Utf8).decode(bytes_.first(at))).size());
        }
        at += length;
    }
    return std::nullopt;
}

std::optional<SourceLocator::EncodingConflict> SourceLocator::byteOrderMarkAgainstDeclaration() const
{
    const auto marked = QStringConverter::encodingForData(bytes_, u'<');
    if (!marked)
        return std::nullopt;
    const QString declared = encodingDeclaredIn(bytes_);
    if (declared.isEmpty() || !QStringDecoder(declared.toLatin1().constData()).isValid())
        return std::nullopt;
    const QString markedName = encodingFamily(QString::fromLatin1(QStringConverter::nameForEncoding(*marked)));
    if (markedName == encodingFamily(declared))
        return std::nullopt;
    return EncodingConflict{markedName, declared};
}

QString SourceLocator::declaredEncoding() const
{
    return encodingDeclaredIn(bytes_);
}

qint64 SourceLocator::tagStartOffset(qint64 tagEnd) const
{
    // Asked again and again for one tag (each of its attributes, each
    // placeholder of a file name): the search back over a long tag is made
    // once.
    if (tagEnd == lastTagEnd_)
        return lastTagStart_;
    // A start tag holds no '<' but its first: attribute values may not.
    const QString& s = text();
    const qsizetype from = std::min<qsizetype>(tagEnd, s.size()) - 1;
    const qsizetype found = from >= 0 ? s.lastIndexOf(u'<', from) : -1;
    lastTagEnd_ = tagEnd;
    lastTagStart_ = found >= 0 ? found : tagEnd;
    return lastTagStart_;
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

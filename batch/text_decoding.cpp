/*
 * Recognises the encoding of bytes and turns them into text. A byte-order mark decides first, then
 * an encoding named by the caller, and last a check of the bytes as UTF-8, with Windows-1251 for
 * whatever fails it. The check keeps its state between calls, so whole texts and texts that come
 * in parts go through the same code.
 */
#include "batch/text_decoding.h"

#include <QStringDecoder>

#include <array>

namespace batch {
namespace {

// Windows-1251 from 0x80 to 0xBF; from 0xC0 on it is А to я in order. 0x98
// is no character.
constexpr std::array<char16_t, 64> windows1251High{
    u'\u0402', u'\u0403', u'\u201A', u'\u0453', u'\u201E', u'\u2026', u'\u2020', u'\u2021', u'\u20AC', u'\u2030',
    u'\u0409', u'\u2039', u'\u040A', u'\u040C', u'\u040B', u'\u040F', u'\u0452', u'\u2018', u'\u2019', u'\u201C',
    u'\u201D', u'\u2022', u'\u2013', u'\u2014', u'\uFFFD', u'\u2122', u'\u0459', u'\u203A', u'\u045A', u'\u045C',
    u'\u045B', u'\u045F', u'\u00A0', u'\u040E', u'\u045E', u'\u0408', u'\u00A4', u'\u0490', u'\u00A6', u'\u00A7',
    u'\u0401', u'\u00A9', u'\u0404', u'\u00AB', u'\u00AC', u'\u00AD', u'\u00AE', u'\u0407', u'\u00B0', u'\u00B1',
    u'\u0406', u'\u0456', u'\u0491', u'\u00B5', u'\u00B6', u'\u00B7', u'\u0451', u'\u2116', u'\u0454', u'\u00BB',
    u'\u0458', u'\u0405', u'\u0455', u'\u0457'};

} // namespace

QString fromWindows1251(QByteArrayView bytes)
{
    // Every byte becomes exactly one UTF-16 unit, so the final length is known and the buffer is
    // filled without growing.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    // Above the table the letters follow Unicode's order: 0xC0 gives U+0410 (А) and 0xFF gives
    // 0x0410 + 0x3F = U+044F (я).
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            *out++ = QChar(byte);
        else if (byte < 0xC0)
            *out++ = QChar(windows1251High[byte - 0x80]);
        else
            *out++ = QChar(char16_t(0x0410 + (byte - 0xC0)));
    }
    return text;
}

namespace {

bool isUtf8(QByteArrayView bytes)
{
    Utf8Check check;
    check.add(bytes);
    return check.valid();
}

QString decodeAs(QStringDecoder::Encoding encoding, QByteArrayView bytes)
{
    QStringDecoder decoder(encoding);
    // decode() returns an object that does its work on conversion; the QString return type forces
    // that while the decoder still exists.
    return decoder.decode(bytes);
}

} // namespace

// The well-formed sequences of Unicode's table 3-7: no overlong forms, no
// surrogates, nothing past U+10FFFF.
void Utf8Check::add(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (broken_)
            return;
        const auto byte = static_cast<unsigned char>(c);
        // The range set by the lead byte holds for the second byte only; later ones may be
        // anything from 0x80 to 0xBF. Since the state outlasts the call, D0 at the end of one part
        // and 98 at the start of the next make one valid character.
        if (awaited_ > 0) {
            broken_ = byte < lowest_ || byte > highest_;
            lowest_ = 0x80;
            highest_ = 0xBF;
            --awaited_;
            continue;
        }
        if (byte < 0x80)
            continue;
        // C0 and C1 could only begin overlong forms, so they fall through to broken_, as does a
        // continuation byte with no lead.
        if (byte >= 0xC2 && byte <= 0xDF) {
            awaited_ = 1;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            awaited_ = 2;
            // After E0 a second byte below A0 would be overlong; after ED one above 9F would be a
            // surrogate, as ED A0 80 is U+D800.
            lowest_ = byte == 0xE0 ? 0xA0 : 0x80;
            highest_ = byte == 0xED ? 0x9F : 0xBF;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            awaited_ = 3;
            // After F0 a second byte below 90 would be overlong; after F4 one above 8F would pass
            // U+10FFFF.
            lowest_ = byte == 0xF0 ? 0x90 : 0x80;
            highest_ = byte == 0xF4 ? 0x8F : 0xBF;
        } else {
            broken_ = true;
        }
    }
}

std::optional<TextEncoding> encodingOfMark(QByteArrayView start)
{
    if (start.startsWith("\xEF\xBB\xBF"))
        return TextEncoding::Utf8;
    if (start.startsWith("\xFF\xFE") || start.startsWith("\xFE\xFF"))
        return TextEncoding::Utf16;
    return std::nullopt;
}

// Meant for an encoding that encodingOfMark() found: UTF-8 gives 3 here even for a text without a
// mark.
qsizetype markLength(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return 3;
    case TextEncoding::Utf16:
        return 2;
    case TextEncoding::Windows1251:
        return 0;
    }
    return 0;
}

// UTF-16 cannot be named; it is recognised by its mark alone, which also tells the byte order.
std::optional<TextEncoding> encodingNamed(const QString& name)
{
    const QString lower = name.toLower();
    if (lower == QLatin1String("utf-8") || lower == QLatin1String("utf8"))
        return TextEncoding::Utf8;
    if (lower == QLatin1String("windows-1251") || lower == QLatin1String("cp1251"))
        return TextEncoding::Windows1251;
    return std::nullopt;
}

QString encodingName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return QStringLiteral("UTF-8");
    case TextEncoding::Utf16:
        return QStringLiteral("UTF-16");
    case TextEncoding::Windows1251:
        return QStringLiteral("Windows-1251");
    }
    return {};
}

DecodedText decodeText(const QByteArray& bytes, std::optional<TextEncoding> named)
{
    const QByteArrayView all(bytes);
    // Marks are tested before `named` is looked at, so a marked file is read rightly even when
    // another encoding was given.
    if (all.startsWith("\xEF\xBB\xBF"))
        return {decodeAs(QStringDecoder::Utf8, all.sliced(3)), TextEncoding::Utf8};
    if (all.startsWith("\xFF\xFE"))
        return {decodeAs(QStringDecoder::Utf16LE, all.sliced(2)), TextEncoding::Utf16};
    if (all.startsWith("\xFE\xFF"))
        return {decodeAs(QStringDecoder::Utf16BE, all.sliced(2)), TextEncoding::Utf16};
    const TextEncoding encoding = named ? *named : isUtf8(all) ? TextEncoding::Utf8 : TextEncoding::Windows1251;
    if (encoding == TextEncoding::Windows1251)
        return {fromWindows1251(all), encoding};
    return {decodeAs(QStringDecoder::Utf8, all), encoding};
}

} // namespace batch

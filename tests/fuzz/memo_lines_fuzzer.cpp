// Fuzz target: the memo line layout, from a text, a font and a width to the
// lines. Whatever the text, the lines of each paragraph put back together
// give the paragraph: wrapping moves text to the next line and loses none.
#include "fuzz_support.h"

#include "letter/memo_lines.h"

#include <QFont>
#include <QStringList>

#include <cstdint>
#include <cstring>

namespace {

// The first byte picks the font, the next two the width in pixels (0 to
// 1023), the rest is the text: UTF-16 as it comes (stray surrogates
// included) when the font byte's top bit is set, else UTF-8.
struct Input {
    QFont font;
    qreal width = 0;
    QString text;
};

Input readInput(const std::uint8_t* data, std::size_t size)
{
    static const char* const families[] = {"Times New Roman", "Liberation Serif", "Liberation Sans", "Liberation Mono"};
    Input in;
    const std::uint8_t fontByte = data[0];
    in.font = QFont(QString::fromLatin1(families[fontByte & 3]));
    in.font.setPixelSize(6 + ((fontByte >> 2) & 15) * 2);
    in.font.setBold(fontByte & 64);
    in.width = ((data[1] << 8) | data[2]) & 1023;
    const char* rest = reinterpret_cast<const char*>(data + 3);
    const auto restSize = static_cast<qsizetype>(size - 3);
    if (fontByte & 128) {
        in.text = QString(restSize / 2, Qt::Uninitialized); // copied: the bytes need not be aligned
        std::memcpy(in.text.data(), rest, static_cast<size_t>(restSize / 2) * sizeof(QChar));
    } else
        in.text = QString::fromUtf8(rest, restSize);
    return in;
}

QString withoutLineBreaks(const QString& text)
{
    QString joined = text;
    return joined.remove(QLatin1Char('\n'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    fuzzsupport::ensureGuiApplication();
    const Input in = readInput(data, size);
    const QStringList lines = letter::layoutLines(in.text, in.font, in.width);
    if (lines.join(QString()) != withoutLineBreaks(in.text))
        fuzzsupport::fail("the lines do not add up to the text");
    if (in.text.contains(QLatin1Char('\n')) && lines.size() < in.text.count(QLatin1Char('\n')))
        fuzzsupport::fail("a line break did not end a line");
    return 0;
}

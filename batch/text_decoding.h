#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace batch {

// How a list or a free-text file as a department has it is written: UTF-8
// (with or without the byte-order mark a spreadsheet puts in front),
// UTF-16 with its mark (a spreadsheet's "Unicode text"), or the Windows
// Cyrillic code page.
enum class TextEncoding { Utf8, Utf16, Windows1251 };

// The encoding a name given on the command line means ("utf-8",
// "windows-1251", "cp1251", any letter case); nothing for another name.
std::optional<TextEncoding> encodingNamed(const QString& name);
QString encodingName(TextEncoding encoding);

struct DecodedText {
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
};

// The text of a file. A byte-order mark says what it is and goes; else
// the encoding named, if one is; else UTF-8 when every byte is valid UTF-8
// and Windows-1251 when not, which is how a file from a Windows system that
// holds any Cyrillic letter is told from one in UTF-8. Bytes that are no
// character of the encoding become U+FFFD.
DecodedText decodeText(const QByteArray& bytes, std::optional<TextEncoding> named = std::nullopt);

// Whether bytes that come a part at a time are UTF-8 (well-formed, as
// Unicode defines it), so that a long file is recognised without holding
// it: the parts may split a character anywhere.
class Utf8Check {
public:
    void add(QByteArrayView bytes);
    // Every part given so far, together, is UTF-8 and ends with a whole character.
    bool valid() const { return !broken_ && awaited_ == 0; }

private:
    bool broken_ = false;
    int awaited_ = 0;             // continuation bytes the character still needs
    unsigned char lowest_ = 0x80; // the range the next one must lie in
    unsigned char highest_ = 0xBF;
};

// The encoding of a text that begins with these bytes, from its byte-order
// mark; nothing when there is none.
std::optional<TextEncoding> encodingOfMark(QByteArrayView start);
// The length of that mark.
qsizetype markLength(TextEncoding encoding);
// Windows-1251 bytes as text.
QString fromWindows1251(QByteArrayView bytes);

} // namespace batch

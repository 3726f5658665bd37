// Fuzz target: the list reader, from the bytes of a list to its lines.
// Whatever the bytes, it ends, numbers the lines in order as an editor
// would, gives case numbers of up to five digits only, and shows the text
// of a bad line short and without a control character that a terminal
// would act on. Read in parts of a few bytes, as a pipe may give it, a
// list of a named encoding reads as it does whole.
#include "fuzz_support.h"

#include "batch/batch_error.h"
#include "batch/case_list.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The first byte picks how the list is read: bit 0 a CSV table, bit 1 its
// column named "delo" rather than the first, bits 2-3 the encoding (none
// named, UTF-8, Windows-1251). The rest is the list.
batch::ListOptions optionsOf(std::uint8_t byte)
{
    batch::ListOptions options;
    options.csv = byte & 1;
    if (byte & 2)
        options.column = QStringLiteral("delo");
    switch ((byte >> 2) & 3) {
    case 1:
        options.encoding = batch::TextEncoding::Utf8;
        break;
    case 2:
        options.encoding = batch::TextEncoding::Windows1251;
        break;
    default:
        break;
    }
    return options;
}

// Parts of 1 to 7 bytes, their sizes taken from the list itself.
batch::ByteSource inParts(const QByteArray& bytes)
{
    return [bytes, at = qsizetype(0)](char* buffer, qint64 size) mutable -> qint64 {
        const qint64 part = std::min<qint64>({size, bytes.size() - at, 1 + (at > 0 ? bytes[at - 1] & 7 : 0) % 7});
        std::memcpy(buffer, bytes.constData() + at, std::size_t(part));
        at += part;
        return part;
    };
}

bool sameLines(const std::vector<batch::ListLine>& read, batch::CaseListReader& reader)
{
    std::size_t i = 0;
    for (std::optional<batch::ListLine> line = reader.next(); line; line = reader.next(), ++i) {
        if (i >= read.size() || line->line != read[i].line || line->kind != read[i].kind
            || line->caseNumber != read[i].caseNumber || line->text != read[i].text)
            return false;
    }
    return i == read.size();
}

qsizetype lineEnds(const QByteArray& bytes)
{
    return bytes.count('\n') + bytes.count('\r') + 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray list = fuzzsupport::bytes(data + 1, size - 1);
    const batch::ListOptions options = optionsOf(data[0]);
    batch::CaseList read;
    try {
        read = batch::readCaseList(list, options);
    } catch (const batch::Error&) {
        if (!(data[0] & 1))
            fuzzsupport::fail("a plain list threw");
        return 0; // a table without a header, or without the column
    }
    if (options.encoding) {
        batch::CaseListReader reader(inParts(list), options);
        if (!sameLines(read.lines, reader))
            fuzzsupport::fail("read in parts, the list reads otherwise than whole");
    }
    int previous = 0;
    for (const batch::ListLine& line : read.lines) {
        if (line.line <= previous || line.line > lineEnds(list))
            fuzzsupport::fail("a line number out of order or past the end");
        previous = line.line;
        if (line.kind == batch::ListLine::Kind::CaseNumber) {
            if (line.caseNumber < 0 || line.caseNumber > 99999)
                fuzzsupport::fail("a case number of more than five digits");
            continue;
        }
        if (line.text.size() > 41)
            fuzzsupport::fail("a bad line shown too long");
        for (const QChar c : line.text) {
            if (c.unicode() < 0x20 || c.unicode() == 0x7F || (c.unicode() >= 0x80 && c.unicode() < 0xA0))
                fuzzsupport::fail("a control character in a line's text");
        }
    }
    return 0;
}

/*
 * Splits input into records straight from the stream buffer. next() peeks at one character to
 * choose the field reader, which leaves the separator for next() to consume. line_ advances inside
 * quotes too, so errors name physical lines.
 */
#include "tests/support/mdb/csv_reader.h"

#include <stdexcept>

namespace nadbavka::mdb {

namespace {

constexpr int endOfInput = std::char_traits<char>::eof();

} // namespace

void CsvReader::fail(const std::string& what) const
{
    fail(what, line_);
}

void CsvReader::fail(const std::string& what, std::size_t line) const
{
    throw std::runtime_error("line " + std::to_string(line) + ": " + what);
}

// A line break (LF or CR LF) or the end of the input ends a record.
bool CsvReader::atRecordEnd(int c)
{
    if (c == '\r' && in_.sgetc() == '\n')
        c = in_.sbumpc();
    if (c == '\n')
        ++line_;
    return c == '\n' || c == endOfInput;
}

std::optional<std::vector<Value>> CsvReader::next()
{
    // Checked only between records, so a final line break adds no record, while a blank line gives
    // one NULL field.
    if (in_.sgetc() == endOfInput)
        return std::nullopt;
    recordLine_ = line_;
    std::vector<Value> fields;
    for (;;) {
        fields.push_back(in_.sgetc() == '"' ? quotedField() : plainField());
        const int c = in_.sbumpc();
        if (c == ',')
            continue;
        if (atRecordEnd(c))
            return fields;
        fail("a field goes on after its closing quote");
    }
}

Value CsvReader::quotedField()
{
    in_.sbumpc();
    const std::size_t opened = line_;
    std::string text;
    for (;;) {
        const int c = in_.sbumpc();
        if (c == endOfInput)
            fail("a quote that is never closed", opened);
        if (c == '"') {
            // A doubled quote stands for one: "a""b" reads as a"b.
            if (in_.sgetc() != '"')
                return text;
            in_.sbumpc();
        }
        if (c == '\n')
            ++line_;
        text += static_cast<char>(c);
    }
}

Value CsvReader::plainField()
{
    std::string text;
    for (int c = in_.sgetc(); c != ',' && c != '\n' && c != endOfInput; c = in_.sgetc()) {
        if (c == '"')
            fail("a quote inside a field that does not begin with one");
        if (c == '\r') {
            // The CR must be taken to see what follows it. Before LF it is put back for
            // atRecordEnd(); alone it stays in the text.
            in_.sbumpc();
            if (in_.sgetc() == '\n') {
                in_.sungetc();
                break;
            }
            text += '\r';
            continue;
        }
        text += static_cast<char>(in_.sbumpc());
    }
    if (text.empty())
        return std::nullopt;
    return text;
}

} // namespace nadbavka::mdb

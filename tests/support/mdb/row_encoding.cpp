/*
 * Builds a row front to back: the count, fixed area and variable values first, with the start of
 * each variable value noted on the way, then those offsets in the format's own form, then the null
 * mask. The offsets hold one entry more than there are variable columns, the last being the end of
 * the values, and are written last entry first. Fields are matched to columns by index, so both
 * must be in the same order.
 */
#include "tests/support/mdb/row_encoding.h"

#include <algorithm>
#include <stdexcept>

namespace nadbavka::mdb {

namespace {

Bytes nullMask(const std::vector<Field>& fields)
{
    // A set bit means a value, lowest bit first: ten columns with only the last one NULL give
    // 0xff, 0x01.
    Bytes mask((fields.size() + 7) / 8);
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (!fields[i].null)
            mask[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
    return mask;
}

// The column count, the fixed area and the variable values; offsets gets
// where each variable value begins, and where they all end.
Bytes rowBody(const JetLayout& layout, const TableLayout& table, const std::vector<Field>& fields,
              std::vector<std::size_t>& offsets)
{
    Bytes row(layout.columnCountSize + table.fixedSize);
    row[0] = static_cast<std::uint8_t>(fields.size());
    if (!layout.jet3())
        putU16(row, 0, static_cast<std::uint32_t>(fields.size()));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const ColumnLayout& column = table.columns[i];
        if (column.fixed && !fields[i].null)
            std::copy(fields[i].bytes.begin(), fields[i].bytes.end(),
                      row.begin() + static_cast<std::ptrdiff_t>(layout.columnCountSize + column.offset));
    }
    offsets.assign(table.variableCount + 1, 0);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const ColumnLayout& column = table.columns[i];
        if (column.fixed)
            continue;
        // A NULL takes a slot too, equal to where the next value begins. Its length is then zero
        // like an empty value's, and only the mask tells them apart.
        offsets[column.offset] = row.size();
        if (!fields[i].null)
            row.insert(row.end(), fields[i].bytes.begin(), fields[i].bytes.end());
    }
    offsets[table.variableCount] = row.size();
    return row;
}

void appendJet4Offsets(Bytes& row, const std::vector<std::size_t>& offsets)
{
    for (auto offset = offsets.rbegin(); offset != offsets.rend(); ++offset)
        appendU16(row, static_cast<std::uint32_t>(*offset));
    appendU16(row, static_cast<std::uint32_t>(offsets.size() - 1));
}

// JET3 keeps the low byte of each offset; the jump table says at which
// offset-table entry each further 256 bytes begin. A reader takes the jump
// table's length from the row's length, and skips a last entry that no
// offset needs.
void appendJet3Offsets(Bytes& row, const std::vector<std::size_t>& offsets, std::size_t maskSize)
{
    const std::size_t end = offsets.back();
    const std::size_t base = row.size() + offsets.size() + 1 + maskSize;
    std::size_t jumps = 0;
    // Each jump entry lengthens the row, which may call for another: a base of 512 gives 1 for no
    // jumps, 2 for one, and settles at two.
    while ((base + jumps - 1) / 256 != jumps)
        ++jumps;
    // One entry for each multiple of 256 that the offsets reach. The bytes after the values may
    // cross one more, which leaves a spare 0xff; crossing two is refused.
    const std::size_t needed = end / 256;
    if (needed != jumps && needed + 1 != jumps)
        throw std::runtime_error("a row with this many columns cannot be laid out");
    for (auto offset = offsets.rbegin(); offset != offsets.rend(); ++offset)
        row.push_back(static_cast<std::uint8_t>(*offset & 0xff));
    Bytes table(jumps, 0xff);
    for (std::size_t k = 0; k < needed; ++k) {
        // Always finds an entry, as the end offset is at least 256 * needed. Offsets 10, 256, 300
        // give entry 1.
        const auto first
            = std::find_if(offsets.begin(), offsets.end(), [&](std::size_t o) { return o >= 256 * (k + 1); });
        table[k] = static_cast<std::uint8_t>(first - offsets.begin());
    }
    row.insert(row.end(), table.rbegin(), table.rend());
    row.push_back(static_cast<std::uint8_t>(offsets.size() - 1));
}

} // namespace

Bytes encodeRow(const JetLayout& layout, const TableLayout& table, const std::vector<Field>& fields)
{
    if (fields.size() != table.columns.size())
        throw std::logic_error("a row must have a field for each column");
    std::vector<std::size_t> offsets;
    Bytes row = rowBody(layout, table, fields, offsets);
    const Bytes mask = nullMask(fields);
    if (table.variableCount > 0) {
        if (layout.jet3())
            appendJet3Offsets(row, offsets, mask.size());
        else
            appendJet4Offsets(row, offsets);
    }
    row.insert(row.end(), mask.begin(), mask.end());
    return row;
}

} // namespace nadbavka::mdb

/*
 * Places columns in one pass, fixed ones by byte offset and variable ones by slot number.
 * columnSpecs() turns the public column types into type codes, and layoutTable() takes such specs
 * and checks their limits. The columns stay in the order given, whichever group they fall in, so a
 * row's fields match them by index.
 */
#include "tests/support/mdb/table_layout.h"

#include <stdexcept>

namespace nadbavka::mdb {

namespace {

// Zero stands for variable length and decides the branch in layoutTable().
std::uint16_t fixedLength(TypeCode type)
{
    switch (type) {
    case TypeCode::Integer:
        return 2;
    case TypeCode::LongInteger:
        return 4;
    case TypeCode::Double:
        return 8;
    default:
        return 0;
    }
}

TypeCode typeCode(ColumnType type)
{
    switch (type) {
    case ColumnType::LongInteger:
        return TypeCode::LongInteger;
    case ColumnType::Integer:
        return TypeCode::Integer;
    case ColumnType::Double:
        return TypeCode::Double;
    case ColumnType::Text:
        return TypeCode::Text;
    case ColumnType::Memo:
        return TypeCode::Memo;
    }
    // Reached only by a value that is none of the enumerators.
    throw std::invalid_argument("unknown column type");
}

} // namespace

TableLayout layoutTable(const JetLayout& layout, const std::string& name, const std::vector<ColumnSpec>& columns,
                        bool system)
{
    if (columns.empty())
        throw std::runtime_error("table " + name + " has no columns");
    // Column numbers are one byte, and JET3's row offsets cannot reach past
    // a jump table longer than the columns leave room for.
    if (columns.size() > 255)
        throw std::runtime_error("table " + name + " has more than 255 columns");
    TableLayout table{name, {}, 0, 0, system};
    for (const ColumnSpec& wanted : columns) {
        ColumnLayout column{wanted.name, wanted.type, wanted.textSize, false, 0, 0};
        // LongInteger, Text, Integer, Memo give fixed offsets 0 and 4 with fixedSize 6, and slots
        // 0 and 1.
        if (const std::uint16_t length = fixedLength(wanted.type)) {
            column.fixed = true;
            column.offset = static_cast<std::uint16_t>(table.fixedSize);
            column.length = length;
            table.fixedSize += length;
        } else {
            if (wanted.type == TypeCode::Text && (wanted.textSize < 1 || wanted.textSize > 255))
                throw std::runtime_error("text column " + wanted.name + " must hold 1 to 255 characters");
            column.offset = static_cast<std::uint16_t>(table.variableCount++);
            column.length
                = wanted.type == TypeCode::Text ? static_cast<std::uint16_t>(layout.textBytes(wanted.textSize)) : 0;
        }
        table.columns.push_back(column);
    }
    return table;
}

std::vector<ColumnSpec> columnSpecs(const std::vector<Column>& columns)
{
    std::vector<ColumnSpec> specs;
    // A size is passed on for text only, so that the default of 255 in Column does not reach a
    // number or memo.
    for (const Column& column : columns)
        specs.push_back({column.name, typeCode(column.type), column.type == ColumnType::Text ? column.textSize : 0});
    return specs;
}

} // namespace nadbavka::mdb

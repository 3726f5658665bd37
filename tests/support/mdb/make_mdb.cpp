// make-mdb: writes an Access database file with one table, from a CSV file
// or with fictional cards, for tests and benchmarks.

#include "cards/card_generator.h"
#include "common/tool_main.h"
#include "tests/support/mdb/card_table.h"
#include "tests/support/mdb/csv_reader.h"
#include "tests/support/mdb/mdb_writer.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace nadbavka::mdb;

// The defaults named here are set elsewhere: most in Options, the charset in makeMdb and the
// columns by cardColumns. A change to one needs a change here.
constexpr std::string_view usageText
    = "usage: make-mdb [OPTIONS] OUTPUT.mdb (--csv FILE | --cards N)\n"
      "Writes an Access database file (JET4 or JET3) with one table, for tests\n"
      "and benchmarks. mdb-export reads the table back as it was written.\n"
      "\n"
      "  --csv FILE      the rows of a CSV file as mdb-export writes it: a first line\n"
      "                  with the column names, fields separated by commas, text in\n"
      "                  double quotes (a quote inside doubled), line breaks kept\n"
      "                  inside quotes. An empty field without quotes is NULL, \"\" is\n"
      "                  an empty text. \"-\" reads standard input.\n"
      "  --cards N       N fictional pensioner cards from the card generator\n"
      "  --seed N        the generator's seed (default 1): the same seed, the same cards\n"
      "  --columns LIST  the columns, in order, as NAME:TYPE separated by commas; TYPE\n"
      "                  is long, integer, double, memo, or text:SIZE (1 to 255\n"
      "                  characters). Default: cartN's, that is\n"
      "                  delo:long,nampns:text:100,adres:memo,pstind:text:6\n"
      "                  The CSV file's first line must name the same columns.\n"
      "  --table NAME    the table's name (default cartN)\n"
      "  --jet3          a JET3 (Access 97) file, text in a code page\n"
      "  --jet4          a JET4 (Access 2000) file, text in Unicode (the default)\n"
      "  --charset NAME  JET3 only: the code page, an iconv name (default CP1251).\n"
      "                  The file names its code page, and mdbtools reads the usual\n"
      "                  Windows and DOS ones, KOI8-R/U and ISO-8859-1 to 9 by it;\n"
      "                  for another, run mdbtools with MDB_JET3_CHARSET=NAME.\n"
      "  --code-page N   JET3 only: the code page the file names instead (0: none),\n"
      "                  like a file whose text came from a system set to another\n"
      "                  one; mdbtools then needs MDB_JET3_CHARSET to read it.\n"
      "  --force         replace OUTPUT.mdb if it exists\n"
      "\n"
      "Examples:\n"
      "  make-mdb --cards 1000000 carta.mdb\n"
      "  make-mdb --jet3 --charset CP1251 --csv cards.csv carta.mdb\n"
      "  make-mdb --table Employees --columns id:long,name:text:50 --csv staff.csv staff.mdb\n"
      "The file is written beside OUTPUT.mdb and renamed over it when complete;\n"
      "on an error nothing is left behind and make-mdb exits with status 1.\n";

// The optional members keep "not given" apart from a default value, which the checks in
// readOptions need: --charset is refused for JET4 even when it names the default, CP1251.
struct Options {
    Format format = Format::Jet4;
    std::optional<std::string> charset;
    std::optional<int> codePage;
    std::string table = "cartN";
    std::optional<std::string> columns;
    std::optional<std::string> csv;
    std::optional<std::uint64_t> cards;
    std::uint64_t seed = 1;
    bool force = false;
    std::string output;
};

// The handlers only record values. Combinations are checked after all arguments are read, so
// --charset may stand before --jet3.
Options readOptions(const std::vector<std::string_view>& args)
{
    using nadbavka::tools::CommandLineError;
    Options options;
    nadbavka::tools::CommandLine line("make-mdb", nadbavka::tools::Refusals::WantsAValue);
    line.text("csv", [&](const std::string& file) { options.csv = file; })
        .number("cards", [&](std::uint64_t cards) { options.cards = cards; })
        .number("seed", [&](std::uint64_t seed) { options.seed = seed; })
        .text("columns", [&](const std::string& columns) { options.columns = columns; })
        .text("table", [&](const std::string& table) { options.table = table; })
        .text("charset", [&](const std::string& charset) { options.charset = charset; })
        .number(
            "code-page", [&](std::uint64_t codePage) { options.codePage = static_cast<int>(codePage); },
            "a code page number", 0, 65535)
        .flag("jet3", [&] { options.format = Format::Jet3; })
        .flag("jet4", [&] { options.format = Format::Jet4; })
        .flag("force", [&] { options.force = true; });
    options.output = line.soleOperand(args, nadbavka::tools::LoneDash::Operand);
    if (options.output.empty())
        throw CommandLineError("no output file given");
    // The two are equal when both options are given and also when neither is, so one test refuses
    // both cases.
    if (options.csv.has_value() == options.cards.has_value())
        throw CommandLineError("give either --csv FILE or --cards N");
    // The generated rows have a fixed set of columns, so a list of other columns could not match
    // them.
    if (options.cards && options.columns)
        throw CommandLineError("--cards writes cartN's columns; --columns goes with --csv");
    if ((options.charset || options.codePage) && options.format != Format::Jet3)
        throw CommandLineError("--charset and --code-page go with --jet3");
    return options;
}

// make-mdb names itself in every refusal.
Options parseOptions(const std::vector<std::string_view>& args)
{
    try {
        return readOptions(args);
    } catch (const nadbavka::tools::CommandLineError& refused) {
        // Thrown again with the same type, so a handler for CommandLineError still catches it.
        throw nadbavka::tools::CommandLineError(std::string("make-mdb: ") + refused.what());
    }
}

// Sets textSize only for a text column and otherwise leaves the caller's value alone. Sizes
// outside 1 to 255, such as text:0 or text:256, fall through to the same error as an unknown type.
ColumnType columnType(const std::string& name, std::string_view type, int& textSize)
{
    if (type == "long")
        return ColumnType::LongInteger;
    if (type == "integer")
        return ColumnType::Integer;
    if (type == "double")
        return ColumnType::Double;
    if (type == "memo")
        return ColumnType::Memo;
    if (type.starts_with("text:")) {
        const std::optional<std::uint64_t> size = nadbavka::tools::parseNumber(type.substr(5));
        if (size && *size >= 1 && *size <= 255) {
            textSize = static_cast<int>(*size);
            return ColumnType::Text;
        }
    }
    throw std::runtime_error("column " + name + ": unknown type \"" + std::string(type) + "\"");
}

std::vector<Column> parseColumns(const std::string& list)
{
    std::vector<Column> columns;
    std::size_t begin = 0;
    // With <= rather than <, an empty list or a trailing comma still yields one empty item, which
    // is refused below: "a:long," gives "a:long" and then "". After the last item begin is size +
    // 1, which ends the loop.
    while (begin <= list.size()) {
        // find returns npos for the last item, and min turns that into the end of the list.
        const std::size_t end = std::min(list.find(',', begin), list.size());
        const std::string item = list.substr(begin, end - begin);
        const std::size_t colon = item.find(':');
        // The first colon divides the item, so "name:text:50" is the name "name" with the type
        // "text:50".
        if (colon == std::string::npos || colon == 0)
            throw std::runtime_error("--columns: \"" + item + "\" is not NAME:TYPE");
        // The type is a placeholder until the next line; the 255 remains for columns that are not
        // text.
        Column column{item.substr(0, colon), ColumnType::Text, 255};
        column.type = columnType(column.name, std::string_view(item).substr(colon + 1), column.textSize);
        columns.push_back(column);
        begin = end + 1;
    }
    return columns;
}

// The header must give the same names in the same order and the same case. An unquoted empty field
// is NULL and so equals no name. rows goes up only after a row has been added.
void writeCsvRows(MdbWriter& writer, const std::vector<Column>& columns, std::istream& in, std::uint64_t& rows)
{
    CsvReader reader(in);
    const std::optional<std::vector<Value>> header = reader.next();
    std::vector<Value> names;
    std::string list;
    for (const Column& column : columns) {
        names.push_back(column.name);
        list += (list.empty() ? "" : ",") + column.name;
    }
    // Input without a first record is refused in the same way as one with the wrong names.
    if (!header || *header != names)
        throw std::runtime_error("the CSV file's first line must name the columns " + list);
    while (const std::optional<std::vector<Value>> row = reader.next()) {
        // addRow's message can tell the row but not the line in the file, and the two differ
        // because quoted text may contain line breaks. Errors from reader.next() arise outside
        // this block and pass unchanged.
        try {
            writer.addRow(*row);
        } catch (const std::runtime_error& error) {
            throw std::runtime_error("line " + std::to_string(reader.recordLine()) + ": " + error.what());
        }
        ++rows;
    }
}

// rows is both the loop's counter and the result, so it must be 0 on entry. The values of cardRow
// have to match the columns from cardColumns, which makeMdb uses whenever --columns is absent.
void writeCards(MdbWriter& writer, const Options& options, std::uint64_t& rows)
{
    nadbavka::cards::CardGenerator generator(options.seed);
    for (; rows < *options.cards; ++rows)
        writer.addRow(cardRow(generator.next()));
}

// What can be refused early is checked first: an existing output, a bad column list and an
// unreadable CSV file all throw before the partial file is created.
int makeMdb(const Options& options)
{
    namespace fs = std::filesystem;
    const auto started = std::chrono::steady_clock::now();
    if (!options.force && fs::exists(options.output))
        throw std::runtime_error(options.output + " exists; --force replaces it");
    const std::vector<Column> columns = options.columns ? parseColumns(*options.columns) : cardColumns();
    std::ifstream file;
    // For "-" the stream stays closed, and the is_open test further down then chooses standard
    // input.
    if (options.csv && *options.csv != "-") {
        file.open(*options.csv, std::ios::binary);
        if (!file)
            throw std::runtime_error("cannot read " + *options.csv);
    }
    // Lies in the same directory as the output, so the rename stays within one file system and the
    // output's name never stands for a half-written file.
    const std::string partial = options.output + ".partial";
    std::uint64_t rows = 0;
    {
        // The writer lives only in this block, so it is destroyed before the file is renamed. The
        // charset is filled in for JET4 too, where the text codec does not look at it.
        MdbWriter writer(partial, options.format, options.charset.value_or("CP1251"), options.codePage);
        writer.beginTable(options.table, columns);
        if (options.cards)
            writeCards(writer, options, rows);
        else
            writeCsvRows(writer, columns, file.is_open() ? file : std::cin, rows);
        writer.finish();
    }
    // If the rename fails, the finished partial file is removed and the original error goes on to
    // the caller.
    try {
        fs::rename(partial, options.output);
    } catch (const fs::filesystem_error&) {
        fs::remove(partial);
        throw;
    }

    // The steady clock does not jump when the system time is set, so the duration cannot come out
    // negative.
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    char seconds[32];
    // snprintf cuts off whatever exceeds the buffer instead of writing past it.
    std::snprintf(seconds, sizeof seconds, "%.1f", took.count());
    std::cerr << "make-mdb: " << rows << " rows of " << options.table << " written to " << options.output
              << (options.format == Format::Jet3 ? " (JET3)" : " (JET4)") << " in " << seconds << " s\n";
    return 0;
}

} // namespace

// parseOptions and makeMdb fit together through Options: what the first returns is what the second
// takes.
int main(int argc, char** argv)
{
    return nadbavka::tools::toolMain("make-mdb", usageText, argc, argv, parseOptions, makeMdb);
}

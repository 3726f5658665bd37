// make-mdb: writes an Access database file with one table, from a CSV file
// or with fictional cards, for tests and benchmarks.

#include "cards/card_generator.h"
#include "common/option_words.h"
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

std::optional<Options> refuse(const std::string& why)
{
    std::cerr << "make-mdb: " << why << '\n';
    return std::nullopt;
}

enum Option { Csv = 1000, Cards, Seed, Columns, Table, Charset, CodePage, Jet3, Jet4, Force };

// --help is seen by toolMain before the options are parsed.
constexpr option longOptions[] = {
    {"csv", required_argument, nullptr, Csv},
    {"cards", required_argument, nullptr, Cards},
    {"seed", required_argument, nullptr, Seed},
    {"columns", required_argument, nullptr, Columns},
    {"table", required_argument, nullptr, Table},
    {"charset", required_argument, nullptr, Charset},
    {"code-page", required_argument, nullptr, CodePage},
    {"jet3", no_argument, nullptr, Jet3},
    {"jet4", no_argument, nullptr, Jet4},
    {"force", no_argument, nullptr, Force},
    {nullptr, 0, nullptr, 0},
};

std::optional<Options> parseOptions(const std::vector<std::string_view>& args)
{
    Options options;
    nadbavka::tools::OptionWords words("make-mdb", args);
    opterr = 0; // the refusals in our own words
    for (int given; (given = words.next(":", longOptions)) != -1;) {
        if (given == ':')
            return refuse(words.refused() + " wants a value");
        const std::string value = optarg ? optarg : "";
        switch (given) {
        case Jet3:
        case Jet4:
            options.format = given == Jet3 ? Format::Jet3 : Format::Jet4;
            break;
        case Force:
            options.force = true;
            break;
        case Cards:
        case Seed: {
            const std::optional<std::uint64_t> number = nadbavka::tools::parseNumber(value);
            if (!number)
                return refuse(std::string(given == Cards ? "--cards" : "--seed")
                              + " wants a non-negative whole number");
            if (given == Cards)
                options.cards = *number;
            else
                options.seed = *number;
            break;
        }
        case CodePage: {
            const std::optional<std::uint64_t> number = nadbavka::tools::parseNumber(value);
            if (!number || *number > 65535)
                return refuse("--code-page wants a code page number");
            options.codePage = static_cast<int>(*number);
            break;
        }
        case Csv:
            options.csv = value;
            break;
        case Columns:
            options.columns = value;
            break;
        case Table:
            options.table = value;
            break;
        case Charset:
            options.charset = value;
            break;
        default:
            return refuse("unexpected argument: " + words.refused());
        }
    }
    const std::vector<std::string> operands = words.operands();
    for (std::size_t i = 0; i < operands.size(); ++i)
        if (i > 0 || (operands[i].starts_with('-') && operands[i] != "-"))
            return refuse("unexpected argument: " + operands[i]);
    if (!operands.empty())
        options.output = operands.front();
    if (options.output.empty())
        return refuse("no output file given");
    if (options.csv.has_value() == options.cards.has_value())
        return refuse("give either --csv FILE or --cards N");
    if (options.cards && options.columns)
        return refuse("--cards writes cartN's columns; --columns goes with --csv");
    if ((options.charset || options.codePage) && options.format != Format::Jet3)
        return refuse("--charset and --code-page go with --jet3");
    return options;
}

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
    while (begin <= list.size()) {
        const std::size_t end = std::min(list.find(',', begin), list.size());
        const std::string item = list.substr(begin, end - begin);
        const std::size_t colon = item.find(':');
        if (colon == std::string::npos || colon == 0)
            throw std::runtime_error("--columns: \"" + item + "\" is not NAME:TYPE");
        Column column{item.substr(0, colon), ColumnType::Text, 255};
        column.type = columnType(column.name, std::string_view(item).substr(colon + 1), column.textSize);
        columns.push_back(column);
        begin = end + 1;
    }
    return columns;
}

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
    if (!header || *header != names)
        throw std::runtime_error("the CSV file's first line must name the columns " + list);
    while (const std::optional<std::vector<Value>> row = reader.next()) {
        try {
            writer.addRow(*row);
        } catch (const std::runtime_error& error) {
            throw std::runtime_error("line " + std::to_string(reader.recordLine()) + ": " + error.what());
        }
        ++rows;
    }
}

void writeCards(MdbWriter& writer, const Options& options, std::uint64_t& rows)
{
    nadbavka::cards::CardGenerator generator(options.seed);
    for (; rows < *options.cards; ++rows)
        writer.addRow(cardRow(generator.next()));
}

int makeMdb(const Options& options)
{
    namespace fs = std::filesystem;
    const auto started = std::chrono::steady_clock::now();
    if (!options.force && fs::exists(options.output))
        throw std::runtime_error(options.output + " exists; --force replaces it");
    const std::vector<Column> columns = options.columns ? parseColumns(*options.columns) : cardColumns();
    std::ifstream file;
    if (options.csv && *options.csv != "-") {
        file.open(*options.csv, std::ios::binary);
        if (!file)
            throw std::runtime_error("cannot read " + *options.csv);
    }
    const std::string partial = options.output + ".partial";
    std::uint64_t rows = 0;
    {
        MdbWriter writer(partial, options.format, options.charset.value_or("CP1251"), options.codePage);
        writer.beginTable(options.table, columns);
        if (options.cards)
            writeCards(writer, options, rows);
        else
            writeCsvRows(writer, columns, file.is_open() ? file : std::cin, rows);
        writer.finish();
    }
    try {
        fs::rename(partial, options.output);
    } catch (const fs::filesystem_error&) {
        fs::remove(partial);
        throw;
    }

    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", took.count());
    std::cerr << "make-mdb: " << rows << " rows of " << options.table << " written to " << options.output
              << (options.format == Format::Jet3 ? " (JET3)" : " (JET4)") << " in " << seconds << " s\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return nadbavka::tools::toolMain<Options>("make-mdb", usageText, argc, argv, parseOptions, makeMdb);
}

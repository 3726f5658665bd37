/*
 * Holds the help text and turns the arguments into ImportOptions. parseImportOptions() starts from
 * the defaults, lets the handlers of the options write into one object, and then takes the two
 * operands, SOURCE and TARGET. Checks that depend on the kind of target come last, because options
 * and operands may stand in either order. A command line refused here ends in a CommandLineError.
 */
#include "import/import_options.h"

#include "common/command_line.h"
#include "import/source_row.h"

#include <functional>
#include <string>
#include <utility>

namespace nadbavka::import {

// Nothing ties the defaults told here to the code: the 30 seconds stand in ImportOptions::watchdog
// and CP1251 in openSource(), so a change there needs one here as well.
const std::string_view importUsage
    = "usage: nadbavka-import [options] SOURCE TARGET\n"
      "Puts the cards of a card file into the program's pensioner database, in place of what it held.\n"
      "\n"
      "SOURCE  an Access database (.mdb, Jet 3 or Jet 4), read through libmdb, or a CSV file as\n"
      "        mdb-export writes a table: a header line naming the columns, commas between fields,\n"
      "        text in double quotes with its quotes doubled, line breaks inside quotes kept, UTF-8;\n"
      "        a pipe is read as CSV (/dev/stdin after mdb-export); the first bytes tell which\n"
      "TARGET  the pensioner database file (SQLite), e.g. /srv/nadbavka/DATA/carta.db, or a PostgreSQL\n"
      "        database, postgresql://USER@HOST:PORT/DBNAME, whose table cartn is replaced\n"
      "\n"
      "Options:\n"
      "  --table NAME       the Access file's table (default cartN)\n"
      "  --column COL=NAME  the source column that holds COL, one of delo, nampns, adres, pstind\n"
      "                     (default: the column named COL); give it once for each COL to change\n"
      "  --charset NAME     the code page of a Jet 3 (Access 97) file's text (default CP1251; the\n"
      "                     names iconv --list shows); Jet 4 files hold Unicode and need none\n"
      "  --schema NAME      PostgreSQL: the schema that holds the table (default public)\n"
      "  --grant ROLE       PostgreSQL: let ROLE read the new table (may be given more than once)\n"
      "  --watchdog SECONDS stop the reading of an Access file when no row comes for so long\n"
      "                     (default 30)\n"
      "  --accept           replace the cards even though they differ from those TARGET holds as\n"
      "                     no nightly refresh does: more than a tenth fewer, or a share of cards\n"
      "                     without a name or an address grown by more than five points\n"
      "  -h, --help         show this text\n"
      "Options may also follow SOURCE and TARGET. Table and column names are found as written,\n"
      "or else whatever their letter case.\n"
      "\n"
      "The database file is never written in place. The cards go into a new file beside it,\n"
      "TARGET.import-XXXXXX, in SQLite's rollback-journal mode, with the table cartN and its two\n"
      "indexes; it is checked (PRAGMA quick_check, each index against the table, and one card for\n"
      "each row of the source)\n"
      "and renamed over TARGET. A program that is searching keeps the old file until its next\n"
      "search, which opens the new one. The new file takes the old one's owner, group and mode\n"
      "where it may (0644 when there was none). Whatever fails, TARGET stays as it was and the new\n"
      "file is removed, also when the tool is interrupted. Refused: a SOURCE without a single\n"
      "card; a TARGET that is a symbolic link, or a file other than an SQLite database; a folder\n"
      "that anyone may write to without the sticky bit.\n"
      "On PostgreSQL the table, its schema and indexes are made anew in one transaction (searches\n"
      "wait for it); the password, if needed, comes from ~/.pgpass (or PGPASSFILE), never from\n"
      "the URI. Text there cannot hold a NUL: it becomes U+FFFD.\n"
      "\n"
      "Values that do not fit the table are listed on standard error, by row:\n"
      "  kept as they are: no case number (delo): found by name only; case number 0: the\n"
      "  program lists the card in every search by name; a case number below 1 or of more than\n"
      "  five digits: found by name only; no name (nampns): found by case number only; no\n"
      "  address (adres). No letter can be printed for a card that has no value at all for its\n"
      "  case number, name or address.\n"
      "  refused, and with them the whole import: a case number that is not a whole number from\n"
      "  -2147483648 to 2147483647 (text such as 12a, a fraction): making one of it could give\n"
      "  another pensioner's number. Zeros before a number, or after its decimal point, are fine.\n"
      "An empty text is listed as none, but kept as the empty text it is, apart from no value\n"
      "(NULL): the Access file's rows tell them apart (mdb-export prints both alike); in a CSV\n"
      "file an empty field is no value, and \"\" an empty text.\n"
      "\n"
      "On a terminal, standard error shows how far the import has got.\n"
      "Exit status: 0 the cards were written (perhaps with rows listed as kept); 1 nothing was\n"
      "written, and the last line on standard error says why; 2 the command line makes no sense.\n";

namespace {

using tools::CommandLineError;

// The text is split at its first '=', so a source column's name may hold one itself: "adres=a=b"
// makes adres come from "a=b". COL must match a card column exactly, letter case included. When
// the same COL is given twice, the later name replaces the earlier.
void setColumn(ImportOptions& options, std::string_view assignment)
{
    const std::size_t equals = assignment.find('=');
    const std::string_view column = assignment.substr(0, equals);
    // Without an '=' substr() gives the whole text, so a bare "delo" does equal a card column. The
    // npos test has to refuse it, as npos + 1 wraps to 0 and would pass the size test; the size
    // test is there for "delo=", which names no source column.
    for (std::size_t i = 0; i < cardColumns.size(); ++i)
        if (column == cardColumns[i] && equals != std::string_view::npos && equals + 1 < assignment.size()) {
            options.columns[i] = assignment.substr(equals + 1);
            return;
        }
    throw CommandLineError("--column wants COL=NAME, COL one of delo, nampns, adres, pstind: "
                           + std::string(assignment));
}

// A name given to an option, which may not be empty.
std::function<void(const std::string&)> nonEmpty(std::string_view option, std::function<void(const std::string&)> take)
{
    // The option's name is kept as a view, so its text must outlive the returned function: the
    // callers here pass literals.
    return [option, take = std::move(take)](const std::string& value) {
        if (value.empty())
            throw CommandLineError(std::string(option) + " wants a name");
        take(value);
    };
}

} // namespace

bool ImportOptions::targetIsPostgres() const
{
    // Only these two prefixes, in small letters, make a PostgreSQL target; any other text is taken
    // for the path of a file.
    return target.starts_with("postgresql://") || target.starts_with("postgres://");
}

ImportOptions parseImportOptions(const std::vector<std::string_view>& args)
{
    ImportOptions options;
    // Each card column is first looked for under its own name, so a --column changes one of them
    // and leaves the others as they are.
    for (std::size_t i = 0; i < cardColumns.size(); ++i)
        options.columns[i] = cardColumns[i];
    tools::CommandLine line("nadbavka-import", tools::Refusals::GetoptWords);
    // The handlers hold references to the local options, so line must not be kept beyond this
    // function.
    line.text("table", nonEmpty("--table", [&](const std::string& table) { options.table = table; }))
        .text("column", [&](const std::string& assignment) { setColumn(options, assignment); })
        .text("charset", nonEmpty("--charset", [&](const std::string& charset) { options.charset = charset; }))
        .text("schema",
              nonEmpty("--schema",
                       [&](const std::string& schema) {
                           // The default schema is "public", which by its value cannot be told
                           // from --schema public. The flag keeps them apart, so that the option
                           // is refused for a file target even when it names the default.
                           options.schema = schema;
                           options.schemaGiven = true;
                       }))
        .text("grant", nonEmpty("--grant", [&](const std::string& role) { options.readers.push_back(role); }))
        .number(
            "watchdog", [&](std::uint64_t seconds) { options.watchdog = std::chrono::seconds(seconds); },
            "a number of seconds from 1 to 86400", 1, 86400)
        .flag("accept", [&] { options.accept = true; });
    // The arguments reach the parser only in this call, so the options hold nothing but their
    // defaults until it returns. Checks that look at them belong below it.
    const std::vector<std::string> rest = line.operands(args);
    if (rest.size() != 2)
        throw CommandLineError("nadbavka-import wants a SOURCE and a TARGET, " + std::to_string(rest.size())
                               + " given");
    options.source = rest[0];
    options.target = rest[1];
    // An empty operand, such as an unset shell variable in quotes leaves, still counts as one of
    // the two and so passes the test above. When both are empty the message names SOURCE.
    if (options.source.empty() || options.target.empty())
        throw CommandLineError(std::string("nadbavka-import wants a SOURCE and a TARGET, and ")
                               + (options.source.empty() ? "SOURCE" : "TARGET") + " is empty");
    // Refused rather than ignored, since a user who gave --grant would otherwise believe that the
    // role had been let in.
    if (!options.targetIsPostgres() && (options.schemaGiven || !options.readers.empty()))
        throw CommandLineError("--schema and --grant are for a PostgreSQL target");
    if (options.targetIsPostgres())
        tools::refusePasswordIn(options.target);
    return options;
}

} // namespace nadbavka::import

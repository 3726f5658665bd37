// nadbavka-load-postgres: puts a pensioner table into a PostgreSQL database,
// from generated cards or from an SQLite card file, for trying the program
// against a server.

#include "cards/card_count_option.h"
#include "cards/card_file_reader.h"
#include "cards/card_generator.h"
#include "cards/card_rule.h"
#include "cards/demo_cards.h"
#include "common/card_table.h"
#include "common/tool_main.h"
#include "postgres/card_loader.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using nadbavka::cards::Card;

constexpr const char* toolPrefix = "nadbavka-load-postgres: ";

// The defaults named here repeat the initial values in Options and LoadOptions (5000, 2024,
// public), so a change to one needs the other.
constexpr std::string_view usageText
    = "usage: nadbavka-load-postgres [options] postgresql://USER@HOST:PORT/DBNAME\n"
      "  --from FILE.db   the cards of an SQLite card file (default: generated cards)\n"
      "  --count N        number of generated cards, at most 10000000 (default 5000)\n"
      "  --seed N         the same seed gives the same cards (default 2024)\n"
      "  --plain          generated cards only, without the ones the README names\n"
      "  --schema NAME    the schema that gets the table (default public)\n"
      "  --grant ROLE     let ROLE read the table (may be given more than once)\n"
      "  --replace        replace a table cartn that is there already\n"
      "The password, if the server asks for one, comes from ~/.pgpass (or PGPASSFILE).\n";

// An empty from selects generated cards. With a file given, count, seed and demo are parsed but
// play no part in the load.
struct Options {
    std::string target;
    std::string from;
    std::uint64_t count = 5000;
    std::uint64_t seed = 2024;
    bool demo = true;
    nadbavka::pgcards::LoadOptions load;
};

// The handlers hold references to the local options and write into it while soleOperand() goes
// through the arguments, so options is complete only after that call.
Options parseOptions(const std::vector<std::string_view>& args)
{
    using nadbavka::tools::cardCount;
    Options options;
    nadbavka::tools::CommandLine line("nadbavka-load-postgres");
    line.text("from", [&](const std::string& file) { options.from = file; })
        .number("count", [&](std::uint64_t count) { options.count = cardCount(count); })
        .number("seed", [&](std::uint64_t seed) { options.seed = seed; })
        .flag("plain", [&] { options.demo = false; })
        .text("schema", [&](const std::string& schema) { options.load.schema = schema; })
        .text("grant", [&](const std::string& role) { options.load.readers.push_back(role); })
        .flag("replace", [&] { options.load.replace = true; });
    options.target = line.soleOperand(args);
    // libpq takes an empty connection string as "use the defaults", so letting one through could
    // load the cards into a database nobody named.
    if (options.target.empty())
        throw nadbavka::tools::CommandLineError("no database given");
    nadbavka::tools::refusePasswordIn(options.target);
    return options;
}

// Draws count cards from one of two sources that start from the same seed. Both are built, but
// only the one that demo selects is advanced, so the choice holds for the whole run.
void addGenerated(const Options& options, nadbavka::pgcards::CardLoader& loader)
{
    nadbavka::cards::DemoCardSource demo(options.seed);
    nadbavka::cards::CardGenerator plain(options.seed);
    for (std::uint64_t i = 0; i < options.count; ++i)
        loader.add(options.demo ? demo.next() : plain.next());
}

// The cards of a card file, by the rule nadbavka-import applies: values
// that do not fit are listed by row, and a case number that is not a whole
// number stops the load before anything is committed.
void addFromFile(const Options& options, nadbavka::pgcards::CardLoader& loader, nadbavka::cards::CardRule& rule)
{
    nadbavka::cards::readCardFile(options.from,
                                  [&](nadbavka::cards::CardFields& fields, const nadbavka::cards::RowPlace& place) {
                                      // Every row goes through the rule, also after a refusal, so
                                      // that one run lists the bad rows further down too. Only the
                                      // adding stops: with row 2 of 3 refused, row 1 has been
                                      // added, row 3 is still examined, and nothing more is sent.
                                      const Card card = rule.take(fields, place);
                                      if (!rule.refused())
                                          loader.add(card);
                                  });
    // Comes before the throw, since the error text points to rows "listed above", and runs without
    // a refusal too, since the closing line of load() refers to the same list.
    rule.report(std::cerr, toolPrefix);
    // Throwing here leaves load() before finish(), so the loader is dropped uncommitted and the
    // rows already added are rolled back with it.
    if (rule.refused())
        throw std::runtime_error(std::to_string(rule.refusedRows()) + (rule.refusedRows() == 1 ? " row" : " rows")
                                 + " refused (listed above): " + options.load.schema + "."
                                 + std::string(common::cardtable::postgresTableName)
                                 + " on the server stays as it was");
}

// Runs the whole load and returns 0 on success; failures leave as exceptions. The session is
// declared before the loader because the loader keeps a reference to it: destruction runs in
// reverse, so the loader can still roll back over an open connection.
int load(const Options& options)
{
    const auto started = std::chrono::steady_clock::now();
    nadbavka::pgcards::PgSession session(options.target);
    nadbavka::pgcards::CardLoader loader(session, options.load);
    // Lives here and not in addFromFile because the closing message asks it for the number of rows
    // reported.
    nadbavka::cards::CardRule rule;
    if (options.from.empty())
        addGenerated(options, loader);
    else
        addFromFile(options, loader, rule);
    const nadbavka::pgcards::LoadSummary summary = loader.finish();
    // Read after finish(), so the time covers connecting, adding the cards and everything up to
    // the commit.
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;

    char seconds[32];
    // One decimal is kept: 12.34 seconds prints as 12.3.
    std::snprintf(seconds, sizeof seconds, "%.1f", took.count());
    std::cerr << toolPrefix << summary.cards << " cards written to " << options.load.schema << '.'
              << common::cardtable::postgresTableName << " in " << seconds << " s";
    if (rule.rowsReported() > 0)
        std::cerr << "; " << rule.rowsReported() << " of them kept with the values listed above";
    // The newline waits until here so that the remark about kept values can join the same line.
    std::cerr << '\n';
    if (summary.bytesReplaced > 0)
        std::cerr << "  " << summary.bytesReplaced
                  << " bytes (NULs, or not UTF-8) became U+FFFD: the server's text holds neither\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return nadbavka::tools::toolMain("nadbavka-load-postgres", usageText, argc, argv, parseOptions, load);
}

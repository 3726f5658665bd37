// nadbavka-make-cards: writes a database of fictional pensioners.

#include "cards/card_count_option.h"
#include "cards/card_file_writer.h"
#include "cards/card_generator.h"
#include "cards/demo_cards.h"
#include "common/tool_main.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using nadbavka::cards::Card;

constexpr std::string_view usageText
    = "usage: nadbavka-make-cards [--seed N] [--count N] [--force] [--demo] OUTPUT.db\n"
      "  --seed N   the same seed gives the same cards (default 1)\n"
      "  --count N  number of cards, at most 10000000 (default 2000)\n"
      "  --force    replace OUTPUT.db if it exists\n"
      "  --demo     begin with the cards that the README names\n";

// The defaults hold for each option not given; the usage text repeats the two numbers and must
// change with them.
struct Options {
    std::uint64_t seed = 1;
    std::uint64_t count = 2000;
    bool force = false;
    bool demo = false;
    std::string output;
};

// The lambdas write into the local options while the command line is read, so the struct is
// complete only after soleOperand() has returned.
Options parseOptions(const std::vector<std::string_view>& args)
{
    using nadbavka::tools::cardCount;
    Options options;
    nadbavka::tools::CommandLine line("nadbavka-make-cards");
    // The count goes through cardCount before it is stored; the seed is taken as it is, any 64-bit
    // value.
    line.number("seed", [&](std::uint64_t seed) { options.seed = seed; })
        .number("count", [&](std::uint64_t count) { options.count = cardCount(count); })
        .flag("force", [&] { options.force = true; })
        .flag("demo", [&] { options.demo = true; });
    options.output = line.soleOperand(args);
    if (options.output.empty())
        throw nadbavka::tools::CommandLineError("no output file given");
    return options;
}

// The surname and the first two letters of the first name: what an operator
// would type into the name search. Cyrillic letters are two bytes in UTF-8.
std::string nameBeginning(const std::string& name)
{
    const std::size_t space = name.find(' ');
    if (space == std::string::npos)
        return name;
    // For "Фамилия Имя Отчество" the space is byte 14 and the end starts at 15; two letters of two
    // bytes each move it to 19, which gives "Фамилия Им".
    std::size_t end = space + 1;
    for (int letters = 0; letters < 2 && end < name.size(); ++letters) {
        ++end;
        // Skips the continuation bytes (10xxxxxx), so that the cut never falls inside a letter.
        while (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
            ++end;
    }
    return name.substr(0, end);
}

// The generator lives inside the returned function and moves on with each call. A copy of the
// function would repeat the sequence from where it was copied, so makeCards keeps to a single one.
std::function<Card()> cardSource(const Options& options)
{
    if (options.demo)
        return [source = nadbavka::cards::DemoCardSource(options.seed)]() mutable { return source.next(); };
    return [generator = nadbavka::cards::CardGenerator(options.seed)]() mutable { return generator.next(); };
}

// A few cards from the start, the middle and the end, to try in the program.
bool isSample(std::uint64_t position, std::uint64_t count)
{
    // For 2000 cards these are positions 0, 666 and 1333. With a count of 1 all three coincide and
    // the card is listed once.
    return position == 0 || position == count / 3 || position == 2 * count / 3;
}

// Cards are made and written one at a time, so memory use here does not grow with the count; only
// the sample lines are kept.
int makeCards(const Options& options)
{
    using nadbavka::cards::ExistingFile;
    const auto started = std::chrono::steady_clock::now();
    nadbavka::cards::CardFileWriter writer(options.output,
                                           options.force ? ExistingFile::Replace : ExistingFile::Refuse);
    std::function<Card()> nextCard = cardSource(options);
    std::string samples;
    for (std::uint64_t position = 0; position < options.count; ++position) {
        const Card card = nextCard();
        if (isSample(position, options.count))
            samples += "  " + std::to_string(*card.delo) + "  " + nameBeginning(*card.nampns) + "…\n";
        writer.add(card);
    }
    // Before the clock is read and the summary printed: the time includes finishing the file, and
    // a failure that throws here leaves no claim of success.
    writer.finish();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;

    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", took.count());
    // The seed is part of the summary so that the same cards can be made again.
    std::cerr << "nadbavka-make-cards: " << options.count << " cards (seed " << options.seed
              << (options.demo ? ", demo" : "") << ") written to " << options.output << " in " << seconds << " s\n"
              << "some case numbers and name beginnings to try:\n"
              << samples;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // What parseOptions returns is what makeCards takes, so the two must agree on Options.
    return nadbavka::tools::toolMain("nadbavka-make-cards", usageText, argc, argv, parseOptions, makeCards);
}

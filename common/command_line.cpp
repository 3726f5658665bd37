#include "common/command_line.h"

#include <getopt.h>

#include <charconv>
#include <utility>

namespace nadbavka::tools {

namespace {

// getopt_long's answer for an option of the table: above the letters, so
// that optopt tells a refused letter from a refused long option.
constexpr int firstOption = 1000;

// The word getopt_long has just refused ('?', or ':' for an option that
// wants a value and is the last word): an option it does not know, one
// given a value that takes none, or one without its value.
std::string refusedWord(char* const* argv)
{
    if (optopt > 0 && optopt < 256) { // a letter after a single dash
        const std::string letter{'-', static_cast<char>(optopt)};
        const bool alone = optind > 0 && argv[optind - 1] == letter;
        return alone || !argv[optind] ? letter : std::string(argv[optind]);
    }
    return argv[optind - 1];
}

CommandLineError unexpected(const std::string& word)
{
    return CommandLineError("unexpected argument: " + word);
}

} // namespace

CommandLine::CommandLine(std::string tool, Refusals refusals) : tool_(std::move(tool)), refusals_(refusals) {}

void CommandLine::add(std::string name, Kind kind, std::function<void(const char*)> take)
{
    options_.push_back({std::move(name), kind, std::move(take)});
}

CommandLine& CommandLine::flag(std::string name, std::function<void()> given)
{
    add(std::move(name), Kind::Flag, [given = std::move(given)](const char*) { given(); });
    return *this;
}

CommandLine& CommandLine::text(std::string name, std::function<void(const std::string&)> take)
{
    add(std::move(name), Kind::Text, [take = std::move(take)](const char* value) { take(value); });
    return *this;
}

CommandLine& CommandLine::number(std::string name, std::function<void(std::uint64_t)> take, std::string wants,
                                 std::uint64_t least, std::uint64_t most)
{
    const std::string refusal = "--" + name + " wants " + wants;
    add(std::move(name), Kind::Number, [=, take = std::move(take)](const char* value) {
        const std::optional<std::uint64_t> number = value ? parseNumber(value) : std::nullopt;
        if (!number || *number < least || *number > most)
            throw CommandLineError(refusal);
        take(*number);
    });
    return *this;
}

std::vector<std::string> CommandLine::operands(const std::vector<std::string_view>& args) const
{
    // The words as main() got them: the name first, a null pointer after the last.
    std::vector<std::string> words{tool_};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    std::vector<option> table;
    for (std::size_t i = 0; i < options_.size(); ++i)
        table.push_back({options_[i].name.c_str(), options_[i].kind == Kind::Flag ? no_argument : required_argument,
                         nullptr, firstOption + static_cast<int>(i)});
    table.push_back({nullptr, 0, nullptr, 0});

    const bool getoptSays = refusals_ == Refusals::GetoptWords;
    opterr = getoptSays ? 1 : 0;
    optind = 0; // a fresh scan, also when a tool reads more than once
    const int count = static_cast<int>(argv.size()) - 1;
    for (int given; (given = getopt_long(count, argv.data(), getoptSays ? "" : ":", table.data(), nullptr)) != -1;) {
        if (given == '?')
            throw getoptSays ? CommandLineError("") : unexpected(refusedWord(argv.data()));
        if (given == ':') { // an option that wants a value is the last word
            if (refusals_ == Refusals::WantsAValue)
                throw CommandLineError(refusedWord(argv.data()) + " wants a value");
            const Option& option = options_[static_cast<std::size_t>(optopt - firstOption)];
            if (option.kind == Kind::Number)
                option.take(nullptr); // says what number it wants
            throw unexpected(refusedWord(argv.data()));
        }
        options_[static_cast<std::size_t>(given - firstOption)].take(optarg);
    }
    return {argv.begin() + optind, argv.end() - 1};
}

std::string CommandLine::soleOperand(const std::vector<std::string_view>& args, LoneDash loneDash) const
{
    const std::vector<std::string> words = operands(args);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const bool dashOperand = loneDash == LoneDash::Operand && words[i] == "-";
        if (i > 0 || (words[i].starts_with('-') && !dashOperand))
            throw unexpected(words[i]);
    }
    return words.empty() ? std::string() : words.front();
}

std::optional<std::uint64_t> parseNumber(std::string_view text)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

void refusePasswordIn(std::string_view uri)
{
    const std::size_t scheme = uri.find("://");
    if (scheme == std::string_view::npos)
        return;
    const std::string_view authority = uri.substr(scheme + 3, uri.find('/', scheme + 3) - (scheme + 3));
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos && authority.substr(0, at).find(':') != std::string_view::npos)
        throw CommandLineError("put the password into ~/.pgpass, not into the connection string");
}

} // namespace nadbavka::tools

#pragma once
// A command-line tool's options, read as getopt_long reads them: a long
// option by any beginning that names it alone, its value after '=' or as
// the next word, options and operands in any order, "--" before operands
// that begin with a dash. Each option hands its value to what the tool
// does with it; what makes no sense is thrown as a CommandLineError, which
// toolMain says (tool_main.h).

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace nadbavka::tools {

// A command line that makes no sense: what() says why, in one line, or is
// empty where getopt_long has said it already.
class CommandLineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How a tool words what getopt_long refuses: an option it does not know,
// one given a value that takes none, one that wants a value and is the
// last word.
enum class Refusals {
    // "unexpected argument: WORD"; a number's option without its value says
    // what number it wants.
    Unexpected,
    // As Unexpected, but an option without its value says "WORD wants a value".
    WantsAValue,
    // getopt_long's own messages, under the tool's name.
    GetoptWords,
};

// Whether "-" alone, the usual name of standard input or output, may be
// the operand.
enum class LoneDash { Refused, Operand };

class CommandLine {
public:
    explicit CommandLine(std::string tool, Refusals refusals = Refusals::Unexpected);

    // An option without a value.
    CommandLine& flag(std::string name, std::function<void()> given);
    // An option with a value, which take() may refuse by throwing.
    CommandLine& text(std::string name, std::function<void(const std::string&)> take);
    // An option whose value is a whole number from least to most; anything
    // else is refused as "--NAME wants " + wants. take() may refuse more.
    CommandLine& number(std::string name, std::function<void(std::uint64_t)> take,
                        std::string wants = "a non-negative whole number", std::uint64_t least = 0,
                        std::uint64_t most = UINT64_MAX);

    // Takes every option of args, the words after the tool's name; gives
    // the operands in order.
    std::vector<std::string> operands(const std::vector<std::string_view>& args) const;
    // The same for a tool of one operand: empty when there is none; a second
    // one, or one that begins with a dash, is refused as unexpected.
    std::string soleOperand(const std::vector<std::string_view>& args, LoneDash loneDash = LoneDash::Refused) const;

private:
    enum class Kind { Flag, Text, Number };
    struct Option {
        std::string name;
        Kind kind;
        std::function<void(const char* value)> take; // no value: the option was the last word
    };

    void add(std::string name, Kind kind, std::function<void(const char*)> take);

    std::string tool_;
    Refusals refusals_;
    std::vector<Option> options_;
};

// A whole number from 0 to 2^64 - 1, all of text; none for anything else.
std::optional<std::uint64_t> parseNumber(std::string_view text);

// Refuses a connection string with a password in it: it would stay in the
// shell's history and in ps.
void refusePasswordIn(std::string_view uri);

} // namespace nadbavka::tools

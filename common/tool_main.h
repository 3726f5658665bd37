#pragma once
// What the command-line tools share: reading a number, a password left in
// a connection string, and the shape of main() (--help, a command line
// that makes no sense, an error at work).

#include <charconv>
#include <cstdint>
#include <exception>
#include <iostream>
#include <optional>
#include <string_view>
#include <vector>

namespace nadbavka::tools {

inline std::optional<std::uint64_t> parseNumber(std::string_view text)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The value of an option such as --count N (none when it is the last
// word); false, after saying why, when it is no such number.
inline bool takeNumber(std::string_view option, const char* value, std::uint64_t& into)
{
    const auto number = value ? parseNumber(value) : std::nullopt;
    if (!number) {
        std::cerr << option << " wants a non-negative whole number\n";
        return false;
    }
    into = *number;
    return true;
}

// A password given in the URI would stay in the shell's history and in ps.
inline bool uriHasPassword(std::string_view uri)
{
    const std::size_t scheme = uri.find("://");
    if (scheme == std::string_view::npos)
        return false;
    const std::string_view authority = uri.substr(scheme + 3, uri.find('/', scheme + 3) - (scheme + 3));
    const std::size_t at = authority.rfind('@');
    return at != std::string_view::npos && authority.substr(0, at).find(':') != std::string_view::npos;
}

// --help prints the usage and ends; a command line that parse() refuses
// gets the usage on standard error (or, for a long usage, the hint given)
// and exit status 2; an error while run() works is said under the tool's
// name, with exit status 1.
template<typename Options, typename Parse, typename Run>
int toolMain(std::string_view name, std::string_view usage, int argc, char** argv, Parse parse, Run run,
             std::string_view refusedHint = {})
{
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    for (const std::string_view arg : args)
        if (arg == "--help" || arg == "-h") {
            std::cout << usage;
            return 0;
        }
    const std::optional<Options> options = parse(args);
    if (!options) {
        std::cerr << (refusedHint.empty() ? usage : refusedHint);
        return 2;
    }
    try {
        return run(*options);
    } catch (const std::exception& error) {
        std::cerr << name << ": " << error.what() << '\n';
        return 1;
    }
}

} // namespace nadbavka::tools

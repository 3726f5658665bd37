#pragma once
// What the command-line tools share: reading a number, and the shape of
// main() (--help, a command line that makes no sense, an error at work).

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

// --help prints the usage and ends; a command line that parse() refuses
// gets the usage on standard error and exit status 2; an error while run()
// works is said under the tool's name, with exit status 1.
template <typename Options, typename Parse, typename Run>
int toolMain(std::string_view name, std::string_view usage, int argc, char** argv, Parse parse, Run run)
{
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    for (const std::string_view arg : args)
        if (arg == "--help" || arg == "-h") {
            std::cout << usage;
            return 0;
        }
    const std::optional<Options> options = parse(args);
    if (!options) {
        std::cerr << usage;
        return 2;
    }
    try {
        return run(*options);
    } catch (const std::exception& error) {
        std::cerr << name << ": " << error.what() << '\n';
        return 1;
    }
}

}  // namespace nadbavka::tools

#pragma once
// The shape of a command-line tool's main(), and of its errors. --help
// prints the usage and ends. Every error is thrown, and said here alone: a
// command line that parse() refuses (a CommandLineError) on standard error
// with the usage after it (or, for a long usage, the hint given), exit
// status 2; any other error, thrown while run() works, as one line under
// the tool's name, exit status 1.

#include "common/command_line.h"

#include <exception>
#include <iostream>
#include <string_view>
#include <vector>

namespace nadbavka::tools {

template<typename Parse, typename Run>
int toolMain(std::string_view name, std::string_view usage, int argc, char** argv, Parse parse, Run run,
             std::string_view refusedHint = {})
{
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    for (const std::string_view arg : args)
        if (arg == "--help" || arg == "-h") {
            std::cout << usage;
            return 0;
        }
    try {
        return run(parse(args));
    } catch (const CommandLineError& refused) {
        if (*refused.what() != '\0') // empty where getopt_long has said it
            std::cerr << refused.what() << '\n';
        std::cerr << (refusedHint.empty() ? usage : refusedHint);
        return 2;
    } catch (const std::exception& error) {
        std::cerr << name << ": " << error.what() << '\n';
        return 1;
    }
}

} // namespace nadbavka::tools

#pragma once
// The words after a tool's name, as getopt_long reads them: the name first
// and a null pointer after the last, as main() got them. getopt_long moves
// the options before the other words, the operands.

#include <getopt.h>

#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nadbavka::tools {

class OptionWords {
public:
    OptionWords(std::string_view tool, const std::vector<std::string_view>& args) : words_{std::string(tool)}
    {
        words_.insert(words_.end(), args.begin(), args.end());
        for (std::string& word : words_)
            argv_.push_back(word.data());
        argv_.push_back(nullptr);
        optind = 0; // a fresh scan, also when a tool parses more than once
    }

    // getopt_long's answer for the next option, -1 after the last; its
    // value, if it takes one, in optarg.
    int next(const char* shortOptions, const option* longOptions)
    {
        return getopt_long(static_cast<int>(argv_.size()) - 1, argv_.data(), shortOptions, longOptions, nullptr);
    }

    // The word getopt_long has just refused ('?', or ':' for an option that
    // wants a value and is the last word): an option it does not know, one
    // given a value that takes none, or one without its value.
    std::string refused() const
    {
        if (optopt > 0 && optopt < 256) { // a letter after a single dash
            const std::string letter{'-', static_cast<char>(optopt)};
            const bool alone = optind > 0 && argv_[optind - 1] == letter;
            return alone || !argv_[optind] ? letter : std::string(argv_[optind]);
        }
        return argv_[optind - 1];
    }

    // Once next() has given -1: the words that are not options, in order.
    std::vector<std::string> operands() const { return {argv_.begin() + optind, argv_.end() - 1}; }

    // The one word that is not an option, empty
    // when there is none; nullopt, after saying why, for a second one or
    // one that begins with a dash.
    std::optional<std::string> soleOperand() const
    {
        const std::vector<std::string> operands = this->operands();
        for (std::size_t i = 0; i < operands.size(); ++i)
            if (i > 0 || operands[i].starts_with('-')) {
                std::cerr << "unexpected argument: " << operands[i] << '\n';
                return std::nullopt;
            }
        return operands.empty() ? std::string() : operands.front();
    }

private:
    std::vector<std::string> words_;
    std::vector<char*> argv_;
};

} // namespace nadbavka::tools

#pragma once
// What a set of cards looks like, in the few figures that a nightly
// refresh barely moves: how many there are, and how many lack a name or an
// address. A damaged master may read without a word, yet with every name
// gone (its table definition says no text column is there), or with half
// its pages: these figures tell it from the master of the night before.

#include "cards/card.h"

#include <filesystem>
#include <optional>
#include <string>

namespace nadbavka::import {

struct CardFigures {
    long long cards = 0;
    long long withoutName = 0;
    long long withoutAddress = 0;

    void add(const cards::Card& card);
};

// The figures of a pensioner database file as it is; none when there is
// no such file, or it holds no card table that can be read.
std::optional<CardFigures> figuresOf(const std::filesystem::path& cardFile);

// Why `now` differs from `before` as no nightly refresh does, in words
// naming `now` as newName and `before` as oldName; empty when it does not.
// More than a tenth fewer cards, or a share of cards without a name or an
// address grown by more than five points, is such a change.
std::string unusualChange(const CardFigures& before, const CardFigures& now, const std::string& oldName);

} // namespace nadbavka::import

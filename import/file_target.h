/*
 * Gathers the cards in a replacement file; finish() builds the indexes, has the file checked
 * against the row count and only then commits it, so a failed check throws before the old database
 * is replaced.
 */
#pragma once
// The pensioner database file, replaced as a whole.

#include "import/card_target.h"
#include "import/new_card_file.h"
#include "import/replacement_file.h"

#include <filesystem>
#include <future>

namespace nadbavka::import {

class FileTarget : public CardTarget {
public:
    explicit FileTarget(const std::filesystem::path& file)
        : file_(file), replacement_(file), cards_(replacement_.path())
    {
    }

    void add(cards::Card&& card) override { cards_.add(card); }
    void finish(long long rows, Progress& progress) override
    {
        progress.step("building the indexes");
        cards_.finish();
        progress.step("checking the new file");
        checkCardFile(replacement_.path(), rows);
        replacement_.commit();
    }
    std::string description() const override { return file_.string(); }
    void lookAtOldCards() override { old_ = std::async(std::launch::async, figuresOf, file_); }
    // get() empties the future, so a second call, like one without lookAtOldCards(), reads file_
    // afresh.
    std::optional<CardFigures> oldCards() override { return old_.valid() ? old_.get() : figuresOf(file_); }

private:
    std::filesystem::path file_;
    std::future<std::optional<CardFigures>> old_;
    // Declared before cards_, which takes its path from it when built and is destroyed first.
    ReplacementFile replacement_;
    NewCardFile cards_;
};

} // namespace nadbavka::import

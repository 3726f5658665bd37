#pragma once

#include "report/page_source.h"

#include <memory>
#include <optional>
#include <vector>

namespace letter {
class LetterPages;
}

namespace batch {

struct LetterPlan;

// Every planned letter's pages one after another, as PdfSink lays them
// out (with duplex, a blank page after a letter of an odd number of
// pages), for the preview and for printing and saving from it. Only each
// letter's page count is kept; a letter's pages are built again when one
// of them is drawn, so that the preview of any number of letters holds
// the pages of one.
class LettersSource : public report::PageSource {
public:
    // letterPages: the page count of each of plan's letters, in its order.
    LettersSource(const LetterPlan& plan, const letter::LetterPages& pages, std::vector<int> letterPages, bool duplex);
    ~LettersSource() override;

    int pageCount() const override { return firstPages_.empty() ? 0 : firstPages_.back(); }
    QPageLayout layout() const override;
    void paint(QPainter& painter, int index) override;

    // The letter page `index` belongs to, from 0.
    int letterOf(int index) const;

private:
    const LetterPlan& plan_;
    const letter::LetterPages& pages_;
    std::vector<int> letterPages_;
    std::vector<int> firstPages_; // of each letter, and the count of all after the last
    // The few letters last drawn: the view shows two or three pages at once.
    struct Built {
        int letter;
        std::unique_ptr<report::PageList> pages;
        std::unique_ptr<report::PagePainter> painter;
    };
    const Built* builtLetter(int letter);
    std::vector<Built> built_;
};

} // namespace batch

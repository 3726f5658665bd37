#pragma once

#include <functional>

namespace letter {
class LetterPages;
}

namespace batch {

class LetterSink;
struct LetterPlan;

// Makes the planned letters, in the list's order, into the sink: each
// letter's pages built, handed over and let go before the next. goOn is
// asked before each letter, with how many are made and how many there are;
// false stops the run. Marks in the plan the letters that are in the
// output: as they are handed over for a sink whose letters are whole each
// by itself, else all at once when the sink has finished. Returns false
// when stopped; throws what the sink or the report throws, the plan then
// saying which letters are there.
bool makeLetters(LetterPlan& plan, const letter::LetterPages& pages, LetterSink& sink,
                 const std::function<bool(int made, int total)>& goOn);

} // namespace batch

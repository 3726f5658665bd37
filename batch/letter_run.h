#pragma once

#include <functional>

namespace letter {
class LetterPages;
}

namespace batch {

class LetterPlanner;
class LetterSink;

// Looks the list's lines up and makes each letter as soon as its card is
// found, so that a run holds no letter's pages nor its pensioner's
// parameters past its own turn: a run of any length needs the memory of
// one letter and a line of the register a line of the list. goOn is asked
// before each line, with how many are done of how many; false stops the
// run. Marks in the plan the letters that are in the output: as they are
// handed over for a sink whose letters are whole each by itself, else all
// at once when the sink has finished. Returns false when stopped; throws
// what the sink or the report throws, and lookup::Error when the database
// cannot be read, the plan then saying which letters are there.
bool lookUpAndMakeLetters(LetterPlanner& planner, const letter::LetterPages& pages, LetterSink& sink,
                          const std::function<bool(int done, int total)>& goOn);

} // namespace batch

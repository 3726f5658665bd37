#pragma once
// Writes a new pensioner database file: schema, cards, indexes.

#include "cards/card.h"

#include <filesystem>
#include <span>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

namespace nadbavka::cards {

class CardFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class ExistingFile { Refuse, Replace };

// The cards go into "<file>.partial" in one transaction; finish() builds the
// indexes, closes the database and only then renames it to <file>, so a reader
// never sees a half-written file and an interrupted run leaves <file> untouched.
// Dropping the writer without finish() discards everything written.
// The file keeps SQLite's default rollback journal: a WAL file cannot be opened
// read-only from a read-only share.
class CardFileWriter {
public:
    explicit CardFileWriter(std::filesystem::path file, ExistingFile existing = ExistingFile::Refuse);
    ~CardFileWriter();
    CardFileWriter(const CardFileWriter&) = delete;
    CardFileWriter& operator=(const CardFileWriter&) = delete;

    void add(const Card& card);
    void finish();

    long long cardsAdded() const { return cardsAdded_; }

private:
    void exec(const char* sql);
    void fail(const char* doing);
    void discard() noexcept;

    std::filesystem::path file_;
    std::filesystem::path partial_;
    ExistingFile existing_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    long long cardsAdded_ = 0;
};

// Shorthand for fixtures: a file holding exactly these cards.
void writeCardFile(const std::filesystem::path& file, std::span<const Card> cards,
                   ExistingFile existing = ExistingFile::Refuse);

} // namespace nadbavka::cards

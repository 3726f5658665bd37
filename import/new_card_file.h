#pragma once
// The pensioner database built into a new, empty file: the table and its
// indexes as cards/ defines them, then the checks it must pass before
// it may take the old file's place.

#include "cards/card.h"

#include <filesystem>

struct sqlite3;
struct sqlite3_stmt;

namespace nadbavka::import {

class NewCardFile {
public:
    // The file exists, empty (ReplacementFile made it). While it is built it
    // has no journal beside it: a failed build is thrown away whole.
    explicit NewCardFile(const std::filesystem::path& file);
    ~NewCardFile();
    NewCardFile(const NewCardFile&) = delete;
    NewCardFile& operator=(const NewCardFile&) = delete;

    void add(const cards::Card& card);
    // Builds the indexes, commits and closes the file.
    void finish();

private:
    void exec(const char* sql);
    [[noreturn]] void fail(const char* doing);

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
};

// Opens the finished file read-only, as the program does, and throws
// ImportError unless PRAGMA quick_check says ok, each index holds an entry
// for each row of cartN with its values and no other, cartN holds `cards`
// rows and the file is in rollback-journal mode.
void checkCardFile(const std::filesystem::path& file, long long cards);

} // namespace nadbavka::import

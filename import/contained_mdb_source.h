#pragma once
// The rows of a table in an Access file, read in a process of its own.
// libmdb was never made to withstand a damaged file: on one it may crash,
// loop for ever, take all memory or run wild. So it runs in a child
// process that may only read the file and write rows to this one
// (reader_sandbox.h), under limits on its memory and processor time, and
// is ended when no row comes for a while. Nothing it sends is trusted:
// every frame and every value is checked here before it is used.

#include "import/mdb_source.h"
#include "import/source_row.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace nadbavka::import {

struct ReadingLimits {
    // How long the reading may go without sending a row.
    std::chrono::milliseconds watchdog = std::chrono::seconds(30);
    // How much memory the reading process may hold.
    std::size_t memory = std::size_t(512) << 20;
};

class ContainedMdbSource : public RowSource {
public:
    // Starts the reading and waits until it has found the table and its
    // columns; throws ImportError when it cannot.
    ContainedMdbSource(const std::filesystem::path& file, const MdbSourceOptions& options, const ReadingLimits& limits);
    ~ContainedMdbSource() override; // a reading still going is ended
    ContainedMdbSource(const ContainedMdbSource&) = delete;
    ContainedMdbSource& operator=(const ContainedMdbSource&) = delete;

    bool next(SourceRow& row) override;
    std::string position() const override { return "row " + std::to_string(rows_); }
    double progress() const override;
    std::optional<long long> declaredRows() const override { return declared_; }
    std::string description() const override;

private:
    bool nextFrame();
    bool readExactly(char* into, std::size_t size);
    void watch();
    [[noreturn]] void stop(const std::string& why);
    [[noreturn]] void ended();
    [[noreturn]] void malformed(const std::string& what);
    std::string where() const;
    void takeOpened();
    void endChild();

    std::filesystem::path file_;
    ReadingLimits limits_;
    pid_t child_ = -1;
    int rowsFd_ = -1;
    int messagesFd_ = -1;
    unsigned cpuSeconds_ = 0;
    std::chrono::steady_clock::time_point lastData_;
    std::chrono::steady_clock::time_point lastWatch_;

    unsigned char kind_ = 0;
    std::string payload_;
    std::string_view unread_; // of a Rows frame
    bool opened_ = false;
    bool done_ = false;
    std::string format_;
    std::string table_;
    std::string wantedTable_;
    long long declared_ = 0;
    long long rows_ = 0;
};

} // namespace nadbavka::import

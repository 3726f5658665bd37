#pragma once
// The rows of a CSV card file: a header line naming the columns, then one
// record a card, as mdb-export writes a table.

#include "import/csv_reader.h"
#include "import/source_row.h"

#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace nadbavka::import {

class CsvSource : public RowSource {
public:
    // columns: the header's name for each of the four card columns;
    // watchdog: how long a pipe may bring nothing.
    CsvSource(const std::filesystem::path& file, const std::array<std::string, 4>& columns,
              std::chrono::milliseconds watchdog);
    CsvSource(std::unique_ptr<CsvReader> reader, const std::array<std::string, 4>& columns);

    bool next(SourceRow& row) override;
    std::string position() const override;
    double progress() const override;
    std::string description() const override { return reader_->name(); }

private:
    std::unique_ptr<CsvReader> reader_;
    std::size_t width_ = 0;
    std::array<std::size_t, 4> at_{};
    std::array<bool, 4> shared_{};
    CsvReader::Record record_;
    long long rows_ = 0;
};

} // namespace nadbavka::import

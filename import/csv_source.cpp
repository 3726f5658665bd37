/*
 * Turns the records of a CSV reader into card rows. The constructor spends the first record on
 * finding where each of the four card columns stands, then narrows the reader to those columns;
 * after that next() hands over one record a call, its four fields put in card order. A reader
 * given to it must therefore still be at the start of its input, since its first record is taken
 * for the header.
 */
#include "import/csv_source.h"

#include "import/column_names.h"
#include "import/import_error.h"
#include "import/utf8_text.h"

namespace nadbavka::import {

CsvSource::CsvSource(const std::filesystem::path& file, const std::array<std::string, 4>& columns,
                     std::chrono::milliseconds watchdog)
    : CsvSource(std::make_unique<CsvReader>(file, watchdog), columns)
{
}

CsvSource::CsvSource(std::unique_ptr<CsvReader> reader, const std::array<std::string, 4>& columns)
    : reader_(std::move(reader))
{
    CsvReader::Record header;
    if (!reader_->next(header))
        throw ImportError(reader_->name() + ": the file is empty: not even a header line naming the columns");
    std::vector<std::string> names;
    for (const auto& name : header)
        names.push_back(name.value_or(""));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        try {
            at_[i] = findName(names, columns[i], "column");
        } catch (const ImportError& error) {
            throw ImportError(reader_->name() + ": header line: " + error.what());
        }
    }
    width_ = header.size();
    std::vector<bool> kept(width_, false);
    for (const std::size_t column : at_)
        kept[column] = true;
    std::vector<std::string> shownNames;
    for (const std::string& name : names)
        shownNames.push_back(printable(name));
    reader_->keepOnly(width_, std::move(kept), std::move(shownNames));
    // With delo and adres both read from source column 2, at_ may be {2, 0, 2, 1}: shared_[0]
    // becomes true and shared_[2] stays false, so the field is copied for delo and moved out only
    // at its last use.
    for (std::size_t i = 0; i < at_.size(); ++i) // a column that serves a later one too is copied, not moved
        for (std::size_t later = i + 1; later < at_.size(); ++later)
            shared_[i] = shared_[i] || at_[later] == at_[i];
}

bool CsvSource::next(SourceRow& row)
{
    // With a single column an empty line is a card whose one value is missing, so blank lines are
    // passed over only when the header names more.
    do {
        if (!reader_->next(record_))
            return false;
    } while (reader_->blankLine() && width_ > 1);
    // Counted before the checks, so that position() names the record at fault.
    ++rows_;
    // keepOnly() bounds a record from above; a shorter one is caught here, before at_ could index
    // past its end.
    if (record_.size() != width_)
        throw ImportError(reader_->name() + ", " + position() + ": " + std::to_string(record_.size())
                          + " fields where the header names " + std::to_string(width_) + " columns");
    for (std::size_t i = 0; i < at_.size(); ++i) {
        std::optional<std::string>& field = record_[at_[i]];
        if (field && !isUtf8(*field))
            throw ImportError(reader_->name() + ", " + position() + ": the " + std::string(cardColumns[i])
                              + " column is not UTF-8 text (mdb-export writes UTF-8 unless MDBICONV says otherwise)");
        if (shared_[i])
            row.fields[i] = field;
        else
            row.fields[i] = std::move(field);
    }
    return true;
}

std::string CsvSource::position() const
{
    return "row " + std::to_string(rows_) + " (line " + std::to_string(reader_->recordLine()) + ")";
}

double CsvSource::progress() const
{
    return reader_->fileSize() > 0
        ? static_cast<double>(reader_->bytesRead()) / static_cast<double>(reader_->fileSize())
        : 0.0;
}

} // namespace nadbavka::import

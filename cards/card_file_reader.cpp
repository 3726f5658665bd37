/*
 * Opens a database read-only, steps through a select of the four card columns and passes each
 * row's texts and place to the caller's function. A failure to open, prepare or step becomes a
 * CardFileError with SQLite's own message. Rows are handed over as they are read, so the caller
 * may have had some before a later one fails.
 */
#include "cards/card_file_reader.h"

#include "cards/card_file_writer.h"

#include "common/card_table.h"

#include <sqlite3.h>

#include <memory>
#include <string>

namespace nadbavka::cards {
namespace {

std::optional<std::string> textAt(sqlite3_stmt* row, int column)
{
    if (sqlite3_column_type(row, column) == SQLITE_NULL)
        return std::nullopt;
    // The blob call comes before the byte count because it turns a number into text first, and the
    // count is then that text's length. It gives a null pointer for a value of no bytes, hence the
    // "" fallback.
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(row, column));
    return std::string(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(row, column)));
}

// A blob is no number, whatever its bytes say: it reads as SQL writes it.
std::optional<std::string> caseNumberAt(sqlite3_stmt* row, int column)
{
    if (sqlite3_column_type(row, column) != SQLITE_BLOB)
        return textAt(row, column);
    static const char digits[] = "0123456789ABCDEF";
    const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(row, column));
    std::string text = "x'";
    // Two hex digits for each byte, high half first: the bytes 0x31 0x32 become x'3132', not the
    // number 12.
    for (int i = 0; i < sqlite3_column_bytes(row, column); ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text + "'";
}

class RowInFile : public RowPlace {
public:
    std::string position() const override
    {
        std::string where = "row " + std::to_string(number);
        if (rowid)
            where += " (rowid " + std::to_string(*rowid) + ")";
        return where;
    }

    long long number = 0;
    std::optional<long long> rowid;
};

} // namespace

void readCardFile(const std::filesystem::path& file,
                  const std::function<void(CardFields& fields, const RowPlace& place)>& each)
{
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // Takes the handle before the result is checked, since a failed open usually leaves one too,
    // which holds the error message and still needs closing.
    const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
    const auto fail = [&](const char* doing) {
        throw CardFileError(file.string() + ": " + doing + ": " + sqlite3_errmsg(db.get()));
    };
    if (opened != SQLITE_OK)
        fail("cannot open it");
    // A view or a table without rowid has none: its rows are named by position alone.
    sqlite3_stmt* rawRow = nullptr;
    const std::string columns = common::cardtable::columnList();
    const std::string from = " FROM " + std::string(common::cardtable::sqliteTableName);
    const bool withRowid
        = sqlite3_prepare_v2(db.get(), ("SELECT " + columns + ", rowid" + from).c_str(), -1, &rawRow, nullptr)
        == SQLITE_OK;
    // A failed prepare leaves the statement pointer null, so the second try can reuse it with
    // nothing to finalize.
    if (!withRowid
        && sqlite3_prepare_v2(db.get(), ("SELECT " + columns + from).c_str(), -1, &rawRow, nullptr) != SQLITE_OK)
        fail("not a card file");
    // Declared after db and so destroyed before it: sqlite3_close refuses a connection that still
    // has statements.
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> row(rawRow, &sqlite3_finalize);
    // One object serves all the rows and is rewritten for each, so the callback has to take the
    // position text during its call.
    RowInFile place;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(row.get())) == SQLITE_ROW) {
        ++place.number;
        if (withRowid && sqlite3_column_type(row.get(), 4) == SQLITE_INTEGER) // not a column called rowid
            place.rowid = sqlite3_column_int64(row.get(), 4);
        else
            place.rowid.reset();
        // Made anew for each row, which lets the callback move the texts out.
        CardFields fields{caseNumberAt(row.get(), 0), textAt(row.get(), 1), textAt(row.get(), 2), textAt(row.get(), 3)};
        each(fields, place);
    }
    // The loop stops at anything but a row; only SQLITE_DONE means the table was read to its end.
    if (step != SQLITE_DONE)
        fail("cannot read its cards");
}

} // namespace nadbavka::cards

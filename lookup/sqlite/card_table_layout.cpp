#include "lookup/sqlite/card_table_layout.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <sqlite3.h>

namespace lookup {
namespace {

// A prepared statement that finalizes itself.
class Pragma {
public:
    Pragma(sqlite3* db, const std::string& sql)
    {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
        }
    }
    Pragma(const Pragma&) = delete;
    Pragma& operator=(const Pragma&) = delete;
    ~Pragma() { sqlite3_finalize(stmt_); }

    bool next() { return stmt_ && sqlite3_step(stmt_) == SQLITE_ROW; }
    std::string text(int column) const
    {
        // The text is asked for before its length, so that the length counts the bytes of the
        // UTF-8 form. NULL becomes an empty string.
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return bytes ? std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
    }
    int number(int column) const { return sqlite3_column_int(stmt_, column); }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Folds the case of ASCII letters only, as SQLite does for identifiers and collation names.
bool sameName(const std::string& a, const std::string& b)
{
    return sqlite3_stricmp(a.c_str(), b.c_str()) == 0;
}

// Takes a copy of the text to put into upper case, so `part` must be given in upper case. Only
// ASCII letters change.
bool contains(std::string text, const char* part)
{
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
    return text.find(part) != std::string::npos;
}

// SQLite's rule for the affinity of a declared type, as a type that has it.
std::string typeOfSameAffinity(const std::string& declared)
{
    // The order of the tests is part of the rule: "FLOATING POINT" holds "INT" in its second word
    // and so is INTEGER, though it holds "FLOA" too.
    if (contains(declared, "INT"))
        return "INTEGER";
    if (contains(declared, "CHAR") || contains(declared, "CLOB") || contains(declared, "TEXT"))
        return "TEXT";
    if (declared.empty() || contains(declared, "BLOB"))
        return "";
    if (contains(declared, "REAL") || contains(declared, "FLOA") || contains(declared, "DOUB"))
        return "REAL";
    // What is left, such as "DECIMAL(10,2)" or "DATE", has numeric affinity.
    return "NUMERIC";
}

std::optional<NameCollation> builtInCollation(const std::string& name)
{
    if (sameName(name, "BINARY"))
        return NameCollation::Binary;
    if (sameName(name, "NOCASE"))
        return NameCollation::NoCase;
    if (sameName(name, "RTRIM"))
        return NameCollation::RTrim;
    return std::nullopt;
}

// One key as index_xinfo tells it. `column` is the place in the table; the rowid has -1 and an
// expression -2, so neither can be taken for a column of the layout.
struct IndexColumn {
    int column;
    std::string collation;
    bool descending;
};

// The key columns of every full index of the table, by index name.
std::vector<std::pair<std::string, std::vector<IndexColumn>>> fullIndexes(sqlite3* db, const std::string& table)
{
    std::vector<std::pair<std::string, std::vector<IndexColumn>>> all;
    Pragma list(db, "PRAGMA main.index_list(" + quotedName(table) + ")");
    while (list.next()) {
        if (list.number(4) != 0)
            continue; // a partial index does not hold every row
        std::vector<IndexColumn> keys;
        Pragma info(db, "PRAGMA main.index_xinfo(" + quotedName(list.text(1)) + ")");
        while (info.next()) {
            // Field 5 is 0 for the columns SQLite adds to reach the row. An index on the name
            // alone lists the name and then the rowid, and must count as one key here, since
            // findNameIndex goes by the number of keys.
            if (info.number(5) != 0)
                keys.push_back({info.number(1), info.text(4), info.number(3) != 0});
        }
        all.emplace_back(list.text(1), std::move(keys));
    }
    return all;
}

// The collation has to be the column's own: a comparison or ORDER BY that names no collation uses
// that one, and an index sorted otherwise cannot serve it. `column` must be a valid place in
// layout.columns.
bool keyColumnIs(const IndexColumn& key, const CardTableLayout& layout, int column)
{
    return key.column == column && !key.descending
        && sameName(key.collation, layout.columns[static_cast<size_t>(column)].collation);
}

// An index in name order with nothing between equal names but the number:
// the walk then gives equal names in the index's own order.
void findNameIndex(sqlite3* db, const std::string& table, CardTableLayout& layout)
{
    // The first index on the name alone, kept while the search goes on for one on name and number,
    // which wins wherever it stands in the list. An index on the name and some other column is
    // passed over.
    std::string single;
    for (const auto& [index, keys] : fullIndexes(db, table)) {
        if (keys.empty() || !keyColumnIs(keys[0], layout, layout.name))
            continue;
        if (keys.size() == 2 && keyColumnIs(keys[1], layout, layout.number)) {
            layout.nameIndex = index; // it carries the number as well
            layout.nameIndexHasNumber = true;
            return;
        }
        if (keys.size() == 1 && single.empty())
            single = index;
    }
    layout.nameIndex = single;
}

bool hasNumberIndex(sqlite3* db, const std::string& table, const CardTableLayout& layout)
{
    for (const auto& [index, keys] : fullIndexes(db, table)) {
        // Only the first key matters, as the index serves to look up equal numbers: further keys
        // and a descending order do no harm.
        if (!keys.empty() && keys[0].column == layout.number
            && sameName(keys[0].collation, layout.columns[static_cast<size_t>(layout.number)].collation))
            return true;
    }
    return false;
}

std::string encodingOf(sqlite3* db)
{
    Pragma encoding(db, "PRAGMA main.encoding");
    return encoding.next() ? encoding.text(0) : std::string();
}

} // namespace

std::string quotedName(const std::string& identifier)
{
    // %w doubles the quotes inside the identifier: a"b becomes "a""b". The result is SQLite's
    // memory, hence sqlite3_free.
    const std::unique_ptr<char, decltype(&sqlite3_free)> quoted(sqlite3_mprintf("\"%w\"", identifier.c_str()),
                                                                sqlite3_free);
    if (!quoted)
        throw std::bad_alloc();
    return quoted.get();
}

// Appends to layout.columns and leaves untouched what it does not find, so it expects a freshly
// made layout. After a refusal the layout may be filled in part.
std::string readCardTableLayout(sqlite3* db, const std::string& table, const std::string& nameColumn,
                                const std::string& numberColumn, CardTableLayout& layout)
{
    // In a UTF-16 file the BINARY order compares UTF-16 bytes, so names may lie in another order
    // than their UTF-8 bytes give.
    const std::string encoding = encodingOf(db);
    if (encoding != "UTF-8")
        return "файл хранит тексты в кодировке " + encoding + ", а не UTF-8";
    // table_xinfo, not table_info: the latter leaves out generated columns,
    // and a name may well be one (the surname and the first names joined).
    Pragma info(db, "PRAGMA main.table_xinfo(" + quotedName(table) + ")");
    while (info.next()) {
        if (info.number(6) == 1)
            continue; // a hidden column of a virtual table, which no query names
        CardTableLayout::Column column{info.text(1), {}, "BINARY"};
        const char* declared = nullptr;
        const char* collation = nullptr;
        if (sqlite3_table_column_metadata(db, "main", table.c_str(), column.name.c_str(), &declared, &collation,
                                          nullptr, nullptr, nullptr)
            != SQLITE_OK)
            return "SQLite не описывает столбец " + column.name + ": " + sqlite3_errmsg(db);
        column.type = typeOfSameAffinity(declared ? declared : "");
        if (collation)
            column.collation = collation;
        // The place is the size before push_back below, so these tests must stay ahead of it.
        if (sameName(column.name, nameColumn))
            layout.name = static_cast<int>(layout.columns.size());
        if (sameName(column.name, numberColumn))
            layout.number = static_cast<int>(layout.columns.size());
        layout.columns.push_back(std::move(column));
    }
    if (layout.name < 0 || layout.number < 0)
        return "в файле нет таблицы " + table + " со столбцами " + nameColumn + " и " + numberColumn;
    const CardTableLayout::Column& name = layout.columns[static_cast<size_t>(layout.name)];
    // With numeric affinity the texts '9' and '10' would be stored as numbers and 9 would come
    // first, while as texts '10' does.
    if (name.type != "TEXT" && !name.type.empty())
        return "столбец " + nameColumn
            + " объявлен с типом, по которому SQLite сравнивает похожие на числа имена как числа";
    layout.nameHoldsNumbers = name.type.empty();
    const auto order = builtInCollation(name.collation);
    if (!order)
        return "столбец " + nameColumn + " упорядочен по правилу " + name.collation + ", которого программа не знает";
    layout.nameOrder = *order;
    // Needs the columns and both places set above.
    findNameIndex(db, table, layout);
    if (layout.nameIndex.empty())
        return "нет индекса по " + nameColumn + " (или по " + nameColumn + ", " + numberColumn
            + ") по возрастанию и в порядке самого столбца";
    if (!hasNumberIndex(db, table, layout))
        return "нет индекса по " + numberColumn;
    // A column of the same name hides the alias. With a column called "RowID", the first free name
    // is "_rowid_".
    for (const char* rowid : {"rowid", "_rowid_", "oid"}) {
        const bool taken = std::any_of(layout.columns.begin(), layout.columns.end(),
                                       [&](const CardTableLayout::Column& c) { return sameName(c.name, rowid); });
        if (!taken) {
            layout.rowid = rowid;
            break;
        }
    }
    if (layout.rowid.empty())
        return "столбцы таблицы " + table + " заслоняют её rowid";
    return {};
}

} // namespace lookup

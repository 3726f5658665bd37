// Fuzz target: the indexed table in front of the pensioner table. A small
// card table of any layout and any values, made by SQLite itself, and
// searches with any patterns: every row the pensioner query gives through
// the indexed table is the row the same query gives on the table itself,
// and the table's other plans agree with it too.
//
// The input is lines of bytes:
//   the first line: the name column's type (T TEXT, B BLOB, V VARCHAR(20),
//     N none, S STRING, I INTEGER), its collation (B BINARY, N NOCASE,
//     R RTRIM, else none) and its index (S the name alone, else the name and
//     the number), one letter each;
//   a card: its kind (t text, b blob, i integer, r real, n NULL), its case
//     number (a digit, x for 500, - for none), then the value's bytes;
//   a search: ?, the case number searched for (a digit, x for 500, anything
//     else for a search by name), then the pattern's bytes.
#include "fuzz_support.h"

#include "lookup/indexed_card_table.h"
#include "lookup/pensioner_query.h"
#include "lookup/search_hint.h"
#include "lookup/unicode_like.h"

#include <QString>
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr size_t MostLines = 48;
constexpr size_t LongestValue = 40;

struct Layout {
    std::string nameType = "TEXT";
    std::string collation;
    bool nameIndexAlone = false;
};

struct Search {
    QVariant number;
    std::string pattern;
};

std::string tableSql(const Layout& layout)
{
    return "CREATE TABLE cartN (delo INTEGER, nampns " + layout.nameType + layout.collation
        + ", adres TEXT, pstind TEXT); CREATE INDEX cartN_delo ON cartN(delo); CREATE INDEX cartN_nampns ON "
          "cartN(nampns"
        + (layout.nameIndexAlone ? "" : ", delo") + ");";
}

Layout readLayout(std::string_view line)
{
    Layout layout;
    const auto letter = [&](size_t i) { return i < line.size() ? line[i] : ' '; };
    switch (letter(0)) {
    case 'B':
        layout.nameType = "BLOB";
        break;
    case 'V':
        layout.nameType = "VARCHAR(20)";
        break;
    case 'N':
        layout.nameType = "";
        break;
    case 'S':
        layout.nameType = "STRING";
        break;
    case 'I':
        layout.nameType = "INTEGER";
        break;
    default:
        break;
    }
    switch (letter(1)) {
    case 'B':
        layout.collation = " COLLATE BINARY";
        break;
    case 'N':
        layout.collation = " COLLATE NOCASE";
        break;
    case 'R':
        layout.collation = " COLLATE RTRIM";
        break;
    default:
        break;
    }
    layout.nameIndexAlone = letter(2) == 'S';
    return layout;
}

bool exec(sqlite3* db, const std::string& sql)
{
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

void bindNumber(sqlite3_stmt* stmt, int index, char number)
{
    if (number >= '0' && number <= '9')
        sqlite3_bind_int(stmt, index, number - '0');
    else if (number == 'x')
        sqlite3_bind_int(stmt, index, 500);
    else if (number != '-')
        sqlite3_bind_int(stmt, index, 0);
}

void insertCard(sqlite3* db, std::string_view line, std::vector<std::string>& names)
{
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO cartN VALUES (?1, ?2, 'адрес', '1')", -1, &insert, nullptr);
    const std::string value(line.substr(std::min<size_t>(2, line.size()), LongestValue));
    bindNumber(insert, 1, line.size() > 1 ? line[1] : '0');
    if (line[0] == 't' || line[0] == 'b')
        names.push_back(value);
    switch (line[0]) {
    case 't':
        sqlite3_bind_text(insert, 2, value.data(), int(value.size()), SQLITE_TRANSIENT);
        break;
    case 'b':
        sqlite3_bind_blob(insert, 2, value.data(), int(value.size()), SQLITE_TRANSIENT);
        break;
    case 'i':
        sqlite3_bind_int64(insert, 2, std::atoll(value.c_str()));
        break;
    case 'r':
        sqlite3_bind_double(insert, 2, std::atof(value.c_str()));
        break;
    default:
        break; // NULL
    }
    sqlite3_step(insert);
    sqlite3_finalize(insert);
}

QVariant searchedNumber(char number)
{
    if (number >= '0' && number <= '9')
        return double(number - '0');
    if (number == 'x')
        return 500.0;
    return 0; // a search by name
}

// Binds a value as the Qt SQLite driver does.
void bindAsQt(sqlite3_stmt* stmt, int index, const QVariant& value)
{
    if (value.typeId() == QMetaType::Double)
        sqlite3_bind_double(stmt, index, value.toDouble());
    else if (value.typeId() == QMetaType::Int)
        sqlite3_bind_int(stmt, index, value.toInt());
    else {
        const QString text = value.toString();
        sqlite3_bind_text16(stmt, index, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
    }
}

// Every row a statement gives, each value with its kind and exact bytes.
std::vector<std::string> rowsOf(sqlite3* db, const std::string& sql, const QVariant& number, const QVariant& pattern,
                                const std::string* rawPattern)
{
    std::vector<std::string> rows;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        return {std::string("prepare: ") + sqlite3_errmsg(db)};
    bindAsQt(stmt, 1, number);
    if (rawPattern)
        sqlite3_bind_text(stmt, 2, rawPattern->data(), int(rawPattern->size()), SQLITE_TRANSIENT);
    else
        bindAsQt(stmt, 2, pattern);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::string row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const int type = sqlite3_column_type(stmt, i);
            row += char('0' + type);
            const void* data = type == SQLITE_BLOB ? sqlite3_column_blob(stmt, i) : sqlite3_column_text(stmt, i);
            row.append(static_cast<const char*>(data ? data : ""), size_t(sqlite3_column_bytes(stmt, i)));
            row += '|';
        }
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
        rows.push_back(std::string("step: ") + sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    return rows;
}

std::string onTheTable(std::string sql)
{
    sql.replace(sql.find("FROM cartN"), 10, "FROM main.cartN");
    return sql;
}

// The characters of a text, folded, as the program's LIKE reads them.
std::u32string folded(std::string_view text)
{
    std::u32string characters;
    for (size_t pos = 0; pos < text.size();)
        characters.push_back(lookup::foldForLike(lookup::nextUtf8Character(text, pos)));
    return characters;
}

// LIKE by its definition, every way of splitting the text tried: "%" any
// run, "_" one character.
bool plainLike(std::string_view pattern, std::string_view text)
{
    std::u32string tokens;
    for (size_t pos = 0; pos < pattern.size();) {
        const char32_t c = lookup::nextUtf8Character(pattern, pos);
        tokens.push_back(c == U'%'       ? lookup::LikePattern::AnyRun
                             : c == U'_' ? lookup::LikePattern::AnyOne
                                         : lookup::foldForLike(c));
    }
    const std::u32string characters = folded(text);
    // matched[j]: the tokens so far match the first j characters.
    std::vector<bool> matched(characters.size() + 1, false);
    matched[0] = true;
    for (const char32_t token : tokens) {
        std::vector<bool> next(characters.size() + 1, false);
        for (size_t j = 0; j <= characters.size(); ++j) {
            if (token == lookup::LikePattern::AnyRun)
                next[j] = matched[j] || (j > 0 && next[j - 1]);
            else if (j > 0)
                next[j] = matched[j - 1] && (token == lookup::LikePattern::AnyOne || token == characters[j - 1]);
        }
        matched = std::move(next);
    }
    return matched.back();
}

void compareLike(const std::vector<std::string>& names, const std::string& pattern)
{
    const lookup::LikePattern compiled(pattern);
    for (const std::string& name : names) {
        if (compiled.matches(name) != plainLike(pattern, name))
            fuzzsupport::fail("the program's LIKE differs from LIKE by its definition");
    }
}

void compareSearch(sqlite3* db, lookup::SearchHint& hint, const Search& search)
{
    // The pensioner query as the program runs it: its text and limit, its
    // values bound as the Qt driver binds them, the hint given first.
    const std::string query
        = (lookup::pensionerQuerySql() + QStringLiteral("\nLIMIT %1").arg(lookup::PensionerRowLimit)).toStdString();
    const QVariant pattern = QString::fromUtf8(search.pattern.data(), qsizetype(search.pattern.size()));
    hint = lookup::searchHintFor({search.number, pattern});
    const auto indexed = rowsOf(db, query, search.number, pattern, nullptr);
    hint.armed = false;
    if (indexed != rowsOf(db, onTheTable(query), search.number, pattern, nullptr))
        fuzzsupport::fail("the pensioner query gives other rows than on the table itself");
    // Without the hint, with the raw bytes as the pattern: the plans for each
    // side of the OR, every row in a total order.
    const std::string total = "SELECT rowid, delo, nampns FROM cartN WHERE (delo=?1 OR nampns LIKE ?2) "
                              "ORDER BY nampns, rowid";
    if (rowsOf(db, total, search.number, {}, &search.pattern)
        != rowsOf(db, onTheTable(total), search.number, {}, &search.pattern))
        fuzzsupport::fail("a search without the hint gives other rows than on the table itself");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> lines;
    for (size_t start = 0; start <= input.size() && lines.size() < MostLines;) {
        const size_t end = std::min(input.find('\n', start), input.size());
        lines.push_back(input.substr(start, end - start));
        start = end + 1;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK)
        fuzzsupport::fail("no database in memory");
    const Layout layout = readLayout(lines.front());
    if (!exec(db, tableSql(layout)))
        fuzzsupport::fail("the card table cannot be made");
    std::vector<Search> searches;
    std::vector<std::string> names;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.empty())
            continue;
        if (line[0] == '?')
            searches.push_back({searchedNumber(line.size() > 1 ? line[1] : ' '),
                                std::string(line.substr(std::min<size_t>(2, line.size()), LongestValue))});
        else
            insertCard(db, line, names);
    }
    lookup::SearchHint hint;
    if (!lookup::registerUnicodeLike(db))
        fuzzsupport::fail("the LIKE cannot be registered");
    lookup::installIndexedTable(db, "cartN", "nampns", "delo", &hint);
    for (const Search& search : searches) {
        compareLike(names, search.pattern);
        compareSearch(db, hint, search);
    }
    sqlite3_close(db);
    return 0;
}

// Fuzz target: the indexed table in front of the pensioner table. A small
// card table of any layout and any values, made by SQLite itself, and
// searches with any patterns: every row the pensioner query gives through
// the indexed table is the row the same query gives on the table itself,
// and the table's other plans agree with it too.
//
// The input is lines of bytes:
//   the first line: the name column's type (T TEXT, B BLOB, V VARCHAR(20),
//     N none, S STRING, I INTEGER), its collation (B BINARY, N NOCASE,
//     R RTRIM, else none), its index (S the name alone, else the name and
//     the number), the number column's type (T TEXT, N none, M NUMERIC,
//     else INTEGER) and how soon the walk seeks (E at once, so that every
//     seek's target is tried, else as the program does), one letter each;
//   a card: its kind (t text, b blob, i integer, r real, n NULL), its case
//     number (see caseNumberOf), then the value's bytes;
//   a search: ?, the case number searched for (a digit, x for 500, anything
//     else for a search by name), then the pattern's bytes.
#include "fuzz_support.h"

#include "lookup/pensioner_query.h"
#include "lookup/sqlite/case_number_match.h"
#include "lookup/sqlite/indexed_card_table.h"
#include "lookup/sqlite/search_hint.h"
#include "lookup/sqlite/unicode_like.h"

#include <QList>
#include <QString>
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr size_t mostLines = 48;
constexpr size_t longestValue = 40;

struct Layout {
    std::string nameType = "TEXT";
    std::string collation;
    bool nameIndexAlone = false;
    std::string numberType = "INTEGER";
    int entriesBeforeSeeking = lookup::defaultEntriesBeforeSeeking;
};

struct Search {
    QVariant number;
    std::string pattern;
};

std::string tableSql(const Layout& layout)
{
    return "CREATE TABLE cartN (delo " + layout.numberType + ", nampns " + layout.nameType + layout.collation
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
    switch (letter(3)) {
    case 'T':
        layout.numberType = "TEXT";
        break;
    case 'N':
        layout.numberType = "";
        break;
    case 'M':
        layout.numberType = "NUMERIC";
        break;
    default:
        break;
    }
    if (letter(4) == 'E')
        layout.entriesBeforeSeeking = 1;
    return layout;
}

bool exec(sqlite3* db, const std::string& sql)
{
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A card's case number as other systems write them: a digit or x the
// integer (x 500), a to j the text of a digit (a "0"), A to J that text
// with a zero before it, p "500", P "000500", q the real 500.0, k " 5",
// l "5.0", m "", n "0 ", o the blob x'35', - none; anything else 0.
void bindNumber(sqlite3_stmt* stmt, int index, char number)
{
    const auto text = [&](const std::string& value) {
        sqlite3_bind_text(stmt, index, value.data(), int(value.size()), SQLITE_TRANSIENT);
    };
    if (number >= '0' && number <= '9')
        sqlite3_bind_int(stmt, index, number - '0');
    else if (number == 'x')
        sqlite3_bind_int(stmt, index, 500);
    else if (number >= 'a' && number <= 'j')
        text(std::string(1, char('0' + number - 'a')));
    else if (number >= 'A' && number <= 'J')
        text(std::string("0") + char('0' + number - 'A'));
    else if (number == 'p')
        text("500");
    else if (number == 'P')
        text("000500");
    else if (number == 'q')
        sqlite3_bind_double(stmt, index, 500.0);
    else if (number == 'k')
        text(" 5");
    else if (number == 'l')
        text("5.0");
    else if (number == 'm')
        text("");
    else if (number == 'n')
        text("0 ");
    else if (number == 'o')
        sqlite3_bind_blob(stmt, index, "5", 1, SQLITE_TRANSIENT);
    else if (number != '-')
        sqlite3_bind_int(stmt, index, 0);
}

void insertCard(sqlite3* db, std::string_view line, std::vector<std::string>& names)
{
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO cartN VALUES (?1, ?2, 'адрес', '1')", -1, &insert, nullptr);
    const std::string value(line.substr(std::min<size_t>(2, line.size()), longestValue));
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

// The characters of a text as NFC writes them, each stray byte standing
// alone between the runs of well-formed UTF-8 that NFC composes.
std::u32string composed(std::string_view text)
{
    std::u32string characters;
    QString run;
    const auto flush = [&] {
        for (const uint c : run.normalized(QString::NormalizationForm_C).toUcs4())
            characters.push_back(c);
        run.clear();
    };
    for (size_t pos = 0; pos < text.size();) {
        const char32_t c = lookup::nextUtf8Character(text, pos);
        if (lookup::isStrayByte(c)) {
            flush();
            characters.push_back(c);
        } else {
            run.append(QString::fromUcs4(&c, 1));
        }
    }
    flush();
    return characters;
}

// LIKE by its definition, every way of splitting the text tried: "%" any
// run, "_" one character, pattern and text compared as NFC writes them.
bool plainLike(std::string_view pattern, std::string_view text)
{
    std::u32string tokens;
    for (const char32_t c : composed(pattern)) {
        tokens.push_back(c == U'%'       ? lookup::LikePattern::anyRunWildcard
                             : c == U'_' ? lookup::LikePattern::anyOneWildcard
                                         : lookup::foldForLike(c));
    }
    std::u32string characters = composed(text);
    for (char32_t& c : characters)
        c = lookup::foldForLike(c);
    // matched[j]: the tokens so far match the first j characters.
    std::vector<bool> matched(characters.size() + 1, false);
    matched[0] = true;
    for (const char32_t token : tokens) {
        std::vector<bool> next(characters.size() + 1, false);
        for (size_t j = 0; j <= characters.size(); ++j) {
            if (token == lookup::LikePattern::anyRunWildcard)
                next[j] = matched[j] || (j > 0 && next[j - 1]);
            else if (j > 0)
                next[j]
                    = matched[j - 1] && (token == lookup::LikePattern::anyOneWildcard || token == characters[j - 1]);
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

// The program's rule for case numbers, written out in SQL: a number of
// the same value, or a text of plain ASCII digits that writes it.
void compareCaseNumberRule(sqlite3* db, const Search& search)
{
    const std::string byFunction = "SELECT rowid FROM main.cartN WHERE case_number_is(delo, ?1) ORDER BY rowid";
    const std::string written = "SELECT rowid FROM main.cartN WHERE (typeof(delo) IN ('integer', 'real') AND delo = ?1)"
                                " OR (typeof(delo) = 'text' AND delo <> '' AND delo NOT GLOB '*[^0-9]*'"
                                " AND CAST(delo AS INTEGER) = ?1) ORDER BY rowid";
    if (rowsOf(db, byFunction, search.number, {}, nullptr) != rowsOf(db, written, search.number, {}, nullptr))
        fuzzsupport::fail("case_number_is differs from the rule written out");
}

void compareSearch(sqlite3* db, lookup::SearchHint& hint, const Search& search)
{
    // The pensioner query as the program runs it on SQLite: its text and
    // limit, its values bound as the Qt driver binds them, the hint given first.
    const std::string query
        = (lookup::sqlitePensionerQuerySql() + QStringLiteral("\nLIMIT %1").arg(lookup::pensionerRowLimit))
              .toStdString();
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
    for (size_t start = 0; start <= input.size() && lines.size() < mostLines;) {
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
                                std::string(line.substr(std::min<size_t>(2, line.size()), longestValue))});
        else
            insertCard(db, line, names);
    }
    lookup::SearchHint hint;
    if (!lookup::registerUnicodeLike(db) || !lookup::registerCaseNumberMatch(db))
        fuzzsupport::fail("the LIKE or the case-number rule cannot be registered");
    lookup::installIndexedTable(db, "cartN", "nampns", "delo", &hint, layout.entriesBeforeSeeking);
    for (const Search& search : searches) {
        compareLike(names, search.pattern);
        compareCaseNumberRule(db, search);
        compareSearch(db, hint, search);
    }
    sqlite3_close(db);
    return 0;
}

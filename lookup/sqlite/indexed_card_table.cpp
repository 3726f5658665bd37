#include "lookup/sqlite/indexed_card_table.h"

#include "lookup/sqlite/card_table_layout.h"
#include "lookup/sqlite/case_number_match.h"
#include "lookup/sqlite/name_index_walk.h"
#include "lookup/sqlite/unicode_like.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <unordered_map>
#include <vector>

namespace lookup {
namespace {

constexpr const char* moduleName = "nadbavka_index";

enum Plan { ByNumber = 1, ByName = 2, InNameOrder = 3, PensionerSearch = 4 };

// A prepared statement that finalizes itself.
class Statement {
public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt_); }

    int prepare(sqlite3* db, const std::string& sql)
    {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        return sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr);
    }
    sqlite3_stmt* get() const { return stmt_; }
    // The bytes of a text or blob column (of that type), without converting the value.
    std::string_view bytes(int column, int type) const
    {
        const void* data
            = type == SQLITE_BLOB ? sqlite3_column_blob(stmt_, column) : sqlite3_column_text(stmt_, column);
        return {data ? static_cast<const char*>(data) : "", static_cast<size_t>(sqlite3_column_bytes(stmt_, column))};
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// A card of the number the search looks for: the walk must not pass it.
struct NumberedCard {
    sqlite3_int64 rowid;
    sqlite3_value* name;   // owned
    sqlite3_value* number; // owned
    bool given = false;
};

// Where the walk goes next: below every number, to a text or a blob, or to
// a card it must not pass, which it finds by its name, its number and its
// rowid together, past every other entry of the same name.
struct Target {
    enum class Kind { None, BelowNumbers, Text, Blob, Card };
    Kind kind = Kind::None;
    std::string bytes;
    const NumberedCard* card = nullptr; // Kind::Card
};

int bindTarget(sqlite3_stmt* stmt, int index, const Target& target)
{
    const auto size = static_cast<int>(target.bytes.size());
    switch (target.kind) {
    case Target::Kind::BelowNumbers:
        return sqlite3_bind_double(stmt, index, -INFINITY);
    case Target::Kind::Text:
        return sqlite3_bind_text(stmt, index, target.bytes.data(), size, SQLITE_TRANSIENT);
    case Target::Kind::Blob:
        return size == 0 ? sqlite3_bind_zeroblob(stmt, index, 0)
                         : sqlite3_bind_blob(stmt, index, target.bytes.data(), size, SQLITE_TRANSIENT);
    case Target::Kind::Card:
        return sqlite3_bind_value(stmt, index, target.card->name);
    case Target::Kind::None:
        break;
    }
    return sqlite3_bind_null(stmt, index);
}

int bindBound(sqlite3_stmt* stmt, int index, const BoundValue& value)
{
    const auto size = static_cast<int>(value.bytes.size());
    switch (value.kind) {
    case BoundValue::Kind::Integer:
        return sqlite3_bind_int64(stmt, index, value.integer);
    case BoundValue::Kind::Real:
        return sqlite3_bind_double(stmt, index, value.real);
    case BoundValue::Kind::Text16:
        return sqlite3_bind_text16(stmt, index, value.bytes.data(), size, SQLITE_TRANSIENT);
    case BoundValue::Kind::Blob:
        return size == 0 ? sqlite3_bind_zeroblob(stmt, index, 0)
                         : sqlite3_bind_blob(stmt, index, value.bytes.data(), size, SQLITE_TRANSIENT);
    case BoundValue::Kind::Null:
        break;
    }
    return sqlite3_bind_null(stmt, index);
}

// The hint's values travel with the plan of the statement they belong to,
// as its index string: kind, then the payload in hexadecimal.
void encode(const BoundValue& value, std::string& out)
{
    std::string payload;
    char kind = 'n';
    switch (value.kind) {
    case BoundValue::Kind::Integer:
        kind = 'i';
        payload.assign(reinterpret_cast<const char*>(&value.integer), sizeof value.integer);
        break;
    case BoundValue::Kind::Real:
        kind = 'r';
        payload.assign(reinterpret_cast<const char*>(&value.real), sizeof value.real);
        break;
    case BoundValue::Kind::Text16:
        kind = 't';
        payload = value.bytes;
        break;
    case BoundValue::Kind::Blob:
        kind = 'b';
        payload = value.bytes;
        break;
    case BoundValue::Kind::Null:
        break;
    }
    out += kind;
    static const char digits[] = "0123456789abcdef";
    for (const char c : payload) {
        out += digits[static_cast<unsigned char>(c) >> 4];
        out += digits[static_cast<unsigned char>(c) & 15];
    }
    out += ';';
}

bool decode(std::string_view& in, BoundValue& value)
{
    const size_t end = in.find(';');
    if (in.empty() || end == std::string_view::npos || end % 2 == 0)
        return false;
    const auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    std::string payload;
    for (size_t i = 1; i + 1 < end; i += 2)
        payload += static_cast<char>(nibble(in[i]) * 16 + nibble(in[i + 1]));
    switch (in[0]) {
    case 'i':
        value.kind = BoundValue::Kind::Integer;
        if (payload.size() != sizeof value.integer)
            return false;
        std::memcpy(&value.integer, payload.data(), sizeof value.integer);
        break;
    case 'r':
        value.kind = BoundValue::Kind::Real;
        if (payload.size() != sizeof value.real)
            return false;
        std::memcpy(&value.real, payload.data(), sizeof value.real);
        break;
    case 't':
        value.kind = BoundValue::Kind::Text16;
        value.bytes = payload;
        break;
    case 'b':
        value.kind = BoundValue::Kind::Blob;
        value.bytes = payload;
        break;
    default:
        value.kind = BoundValue::Kind::Null;
    }
    in.remove_prefix(end + 1);
    return true;
}

struct Table {
    sqlite3_vtab base; // first: the engine sees a sqlite3_vtab
    sqlite3* db;
    CardTableLayout layout;
    std::string table;     // main."name"
    std::string entries;   // rowid, name, number
    std::string fromIndex; // main."name" INDEXED BY "the name index"
    std::string name;      // the name column, quoted
    std::string number;
    SearchHint* hint;
    int entriesBeforeSeeking = defaultEntriesBeforeSeeking;
    Statement compare; // two names in the name column's order
};

enum class Mode { Rows, NamelessNumbered, Walk };

struct Cursor {
    sqlite3_vtab_cursor base; // first: the engine sees a sqlite3_vtab_cursor
    Table* table;
    Mode mode = Mode::Rows;
    Statement scan;     // rowid, name, number of the entries in turn
    Statement cardScan; // the same from a card on, by its name, number and rowid
    Statement* reading = &scan;
    Statement row; // the whole current row, read only when asked for
    bool rowLoaded = false;
    bool fromScan = true;      // the current row is scan's, else only its rowid is known
    bool scanHasNumber = true; // scan gives the number too (the walk reads only rowid and name)
    sqlite3_int64 rowid = 0;
    bool eof = true;

    std::optional<LikePattern> pattern;
    std::optional<NameIndexWalk> textWalk;
    std::optional<NameIndexWalk> blobWalk;
    std::vector<NumberedCard> numbered; // in name order
    size_t firstNotGiven = 0;
    std::unordered_map<sqlite3_int64, size_t> numberedByRowid;
    std::vector<sqlite3_int64> nameless; // numbered cards without a name, which come first
    size_t nextNameless = 0;
    std::string target;
    std::string wanted;          // where the walk wants to seek to
    int entriesBeforeWanted = 0; // entries read in a row that it wanted to seek past

    ~Cursor() { forgetNumbered(); }
    void forgetNumbered()
    {
        for (const NumberedCard& card : numbered) {
            sqlite3_value_free(card.name);
            sqlite3_value_free(card.number);
        }
        numbered.clear();
    }
    sqlite3_stmt* entry() const { return reading->get(); }
};

int fail(sqlite3_vtab* vtab, sqlite3* db)
{
    sqlite3_free(vtab->zErrMsg);
    vtab->zErrMsg = sqlite3_mprintf("%s", sqlite3_errmsg(db));
    // The engine's own code goes on with its words: the program tells a
    // damaged file from other failures by it.
    const int code = sqlite3_extended_errcode(db);
    return code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE ? SQLITE_ERROR : code;
}

std::string collationName(NameCollation order)
{
    switch (order) {
    case NameCollation::NoCase:
        return "NOCASE";
    case NameCollation::RTrim:
        return "RTRIM";
    case NameCollation::Binary:
        break;
    }
    return "BINARY";
}

std::string virtualSchema(const CardTableLayout& layout)
{
    std::string schema = "CREATE TABLE x(";
    for (size_t i = 0; i < layout.columns.size(); ++i) {
        const auto& column = layout.columns[i];
        schema += (i ? ", " : "") + quotedName(column.name) + " " + column.type + " COLLATE "
            + quotedName(column.collation);
    }
    return schema + ")";
}

int connect(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char** error)
{
    if (argc != 6 && argc != 7) {
        *error = sqlite3_mprintf("%s(table, name column, number column[, entries before seeking])", moduleName);
        return SQLITE_ERROR;
    }
    auto table = std::make_unique<Table>();
    table->entriesBeforeSeeking = argc == 7 ? std::max(1, std::atoi(argv[6])) : defaultEntriesBeforeSeeking;
    const std::string why = readCardTableLayout(db, argv[3], argv[4], argv[5], table->layout);
    if (!why.empty()) {
        *error = sqlite3_mprintf("%s", why.c_str());
        return SQLITE_ERROR;
    }
    const CardTableLayout& layout = table->layout;
    table->db = db;
    table->table = "main." + quotedName(argv[3]);
    table->name = quotedName(layout.columns[static_cast<size_t>(layout.name)].name);
    table->number = quotedName(layout.columns[static_cast<size_t>(layout.number)].name);
    table->entries = layout.rowid + ", " + table->name + ", " + table->number;
    table->fromIndex = table->table + " INDEXED BY " + quotedName(layout.nameIndex);
    table->hint = static_cast<SearchHint*>(aux);
    const std::string order = " COLLATE " + collationName(layout.nameOrder);
    // Tried once here, so a table the walk cannot read is refused now.
    Statement walk;
    if (table->compare.prepare(
            db, "SELECT CASE WHEN ?1 < ?2" + order + " THEN -1 WHEN ?1 > ?2" + order + " THEN 1 ELSE 0 END")
            != SQLITE_OK
        || walk.prepare(db,
                        "SELECT " + table->entries + " FROM " + table->fromIndex + " WHERE " + table->name
                            + " >= ?1 ORDER BY " + table->name)
            != SQLITE_OK
        || sqlite3_declare_vtab(db, virtualSchema(layout).c_str()) != SQLITE_OK) {
        *error = sqlite3_mprintf("индекс %s не читается: %s", layout.nameIndex.c_str(), sqlite3_errmsg(db));
        return SQLITE_ERROR;
    }
    *out = &table.release()->base;
    return SQLITE_OK;
}

int disconnect(sqlite3_vtab* vtab)
{
    sqlite3_free(vtab->zErrMsg);
    delete reinterpret_cast<Table*>(vtab);
    return SQLITE_OK;
}

// The hint belongs to the next statement prepared, whatever it is.
SearchHint takeHint(Table& table)
{
    if (!table.hint)
        return {};
    SearchHint hint = *table.hint;
    table.hint->armed = false;
    return hint;
}

int bestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info)
{
    Table& table = *reinterpret_cast<Table*>(vtab);
    const SearchHint hint = takeHint(table);
    int equal = -1;
    int like = -1;
    bool anyUsable = false;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (!c.usable)
            continue;
        anyUsable = true;
        if (c.iColumn == table.layout.number && c.op == SQLITE_INDEX_CONSTRAINT_EQ && equal < 0)
            equal = i;
        if (c.iColumn == table.layout.name && c.op == SQLITE_INDEX_CONSTRAINT_LIKE && like < 0)
            like = i;
    }
    const bool nameOrder
        = info->nOrderBy == 1 && info->aOrderBy[0].iColumn == table.layout.name && !info->aOrderBy[0].desc;
    if (hint.armed && !anyUsable && nameOrder) {
        // The pensioner query: the engine hands its OR to no plan whole, so
        // the values come from the hint, and this one walk gives every row
        // it may take, in name order.
        std::string values = "pensioner ";
        encode(hint.number, values);
        encode(hint.pattern, values);
        info->idxNum = PensionerSearch;
        info->idxStr = sqlite3_mprintf("%s", values.c_str());
        info->needToFreeIdxStr = 1;
        info->orderByConsumed = 1;
        info->estimatedCost = 1;
        info->estimatedRows = 5;
    } else if (equal >= 0) {
        info->idxNum = ByNumber;
        info->aConstraintUsage[equal].argvIndex = 1;
        info->aConstraintUsage[equal].omit = 1;
        info->estimatedCost = 10;
        info->estimatedRows = 10;
    } else if (like >= 0) {
        info->idxNum = ByName;
        info->aConstraintUsage[like].argvIndex = 1;
        info->aConstraintUsage[like].omit = 1;
        info->orderByConsumed = nameOrder;
        info->estimatedCost = 100;
        info->estimatedRows = 100;
    } else {
        info->idxNum = InNameOrder;
        info->orderByConsumed = nameOrder;
        info->estimatedCost = 1e6;
        info->estimatedRows = 1000000;
    }
    return SQLITE_OK;
}

int open(sqlite3_vtab* vtab, sqlite3_vtab_cursor** out)
{
    auto* cursor = new Cursor{};
    cursor->table = reinterpret_cast<Table*>(vtab);
    *out = &cursor->base;
    return SQLITE_OK;
}

int close(sqlite3_vtab_cursor* base)
{
    delete reinterpret_cast<Cursor*>(base);
    return SQLITE_OK;
}

// -1, 0 or 1 as a is before, equal to or after b in the name column's order.
int compareNames(Table& t, const Target& a, sqlite3_value* b)
{
    sqlite3_stmt* stmt = t.compare.get();
    sqlite3_reset(stmt);
    bindTarget(stmt, 1, a);
    sqlite3_bind_value(stmt, 2, b);
    const int order = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : 0;
    sqlite3_reset(stmt);
    return order;
}

// The earlier of the walk's target and the name of the first numbered card
// not yet given.
Target earlier(Cursor& c, Target target)
{
    while (c.firstNotGiven < c.numbered.size() && c.numbered[c.firstNotGiven].given)
        ++c.firstNotGiven;
    if (c.firstNotGiven == c.numbered.size())
        return target;
    Target card{Target::Kind::Card, {}, &c.numbered[c.firstNotGiven]};
    if (target.kind == Target::Kind::None || compareNames(*c.table, target, card.card->name) > 0)
        return card;
    return target;
}

int seek(Cursor& c, const Target& target)
{
    c.reading = target.kind == Target::Kind::Card ? &c.cardScan : &c.scan;
    sqlite3_stmt* stmt = c.entry();
    sqlite3_reset(stmt);
    if (target.kind != Target::Kind::Card)
        return bindTarget(stmt, 1, target);
    const bool byNumber = c.table->layout.nameIndexHasNumber;
    int rc = bindTarget(stmt, 1, target);
    if (rc == SQLITE_OK && byNumber)
        rc = sqlite3_bind_value(stmt, 2, target.card->number);
    return rc == SQLITE_OK ? sqlite3_bind_int64(stmt, byNumber ? 3 : 2, target.card->rowid) : rc;
}

// Goes on from the entry just read to the target, or to the next entry
// when the target is not after that entry: so no entry is read twice.
enum class Jump { Done, Going, Failed };

Jump jump(Cursor& c, const Target& wanted)
{
    const Target target = earlier(c, wanted);
    if (target.kind == Target::Kind::None)
        return Jump::Done;
    // A card not yet given lies after the entry just read, also among
    // entries of its own name.
    const int order = compareNames(*c.table, target, sqlite3_column_value(c.entry(), 1));
    if ((order > 0 || (order == 0 && target.kind == Target::Kind::Card)) && seek(c, target) != SQLITE_OK)
        return Jump::Failed;
    return Jump::Going;
}

bool numberMatches(const Cursor& c)
{
    sqlite3_value* copy = sqlite3_value_dup(sqlite3_column_value(c.entry(), 1));
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(copy));
    const bool matches = text && c.pattern->matches({text, static_cast<size_t>(sqlite3_value_bytes(copy))});
    sqlite3_value_free(copy);
    return matches;
}

// A seek costs as much as reading a few dozen entries: the walk reads on
// towards the place it wants until that many entries in a row turned out to
// lie before the same place (defaultEntriesBeforeSeeking). Where few names
// lie between one place and the next (a pattern of many "_"), it never seeks.
bool worthSeeking(Cursor& c)
{
    if (c.target != c.wanted) {
        c.wanted = c.target;
        c.entriesBeforeWanted = 0;
    }
    return ++c.entriesBeforeWanted >= c.table->entriesBeforeSeeking;
}

// Reads on to the next entry that is a numbered card or whose name matches.
int walkOn(Cursor& c)
{
    for (;;) {
        sqlite3_stmt* scan = c.entry();
        const int rc = sqlite3_step(scan);
        if (rc != SQLITE_ROW) {
            c.eof = true;
            return rc == SQLITE_DONE ? SQLITE_OK : fail(&c.table->base, c.table->db);
        }
        if (c.firstNotGiven < c.numbered.size()) {
            const auto card = c.numberedByRowid.find(sqlite3_column_int64(scan, 0));
            if (card != c.numberedByRowid.end() && !c.numbered[card->second].given) {
                c.numbered[card->second].given = true;
                c.rowid = card->first;
                return SQLITE_OK;
            }
        }
        Target next;
        const int type = sqlite3_column_type(scan, 1);
        if (!c.pattern) {
            // Nothing but numbered cards is wanted.
        } else if (type == SQLITE_NULL) {
            continue;
        } else if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
            if (!numberMatches(c))
                continue; // numbers are in numeric order, not in their text's
            c.rowid = sqlite3_column_int64(scan, 0);
            return SQLITE_OK;
        } else {
            const bool blob = type == SQLITE_BLOB;
            const NameIndexWalk& walk = blob ? *c.blobWalk : *c.textWalk;
            const std::string_view name = c.reading->bytes(1, type);
            auto step = walk.after(name, c.target);
            if (step == NameIndexWalk::Next::Test) {
                if (c.pattern->matchesAfter(name, walk.fittedTokens(), walk.fittedBytes())) {
                    c.rowid = sqlite3_column_int64(scan, 0);
                    return SQLITE_OK;
                }
                step = walk.afterMismatch(name, c.target);
            }
            if (step == NameIndexWalk::Next::Step)
                continue;
            if (step == NameIndexWalk::Next::Seek && !worthSeeking(c))
                continue;
            if (step == NameIndexWalk::Next::Seek)
                next = {blob ? Target::Kind::Blob : Target::Kind::Text, c.target};
            else if (!blob)
                next = {Target::Kind::Blob, c.blobWalk->start()}; // the blobs follow every text
        }
        c.entriesBeforeWanted = 0;
        switch (jump(c, next)) {
        case Jump::Done:
            c.eof = true;
            return SQLITE_OK;
        case Jump::Failed:
            return fail(&c.table->base, c.table->db);
        case Jump::Going:
            break;
        }
    }
}

int startWalk(Cursor& c)
{
    c.mode = Mode::Walk;
    c.fromScan = true;
    Target start;
    if (c.pattern && c.table->layout.nameHoldsNumbers)
        start.kind = Target::Kind::BelowNumbers;
    else if (c.pattern)
        start = {Target::Kind::Text, c.textWalk->start()};
    start = earlier(c, start);
    if (start.kind == Target::Kind::None) {
        c.eof = true;
        return SQLITE_OK;
    }
    if (seek(c, start) != SQLITE_OK)
        return fail(&c.table->base, c.table->db);
    return walkOn(c);
}

// Whether the number column keeps what is written into it as text (TEXT,
// or no type); a column of numeric affinity turns every text of digits
// into a number.
bool numberColumnKeepsTexts(const Table& t)
{
    const std::string& type = t.layout.columns[static_cast<size_t>(t.layout.number)].type;
    return type == "TEXT" || type.empty();
}

// The texts of plain digits that write the number, with as many zeros
// before it as the column's texts have. The texts with k zeros first lie
// from '0'^k up to '0'^(k-1) '1'. Of them, those with exactly k zeros and
// then another digit come last, so the last text there tells the next
// count of zeros that the texts of a number other than 0 have; the texts
// of 0 are zeros alone, and each is the first text there unless a text
// with a character below '0' after as many zeros comes before it. One
// seek a count of zeros present.
int numberTexts(const Table& t, long long number, std::vector<std::string>& texts)
{
    const std::string digits = std::to_string(number);
    texts.push_back(digits);
    const bool zerosAlone = number == 0;
    Statement edge;
    if (edge.prepare(t.db,
                     "SELECT " + t.number + " FROM " + t.table + " WHERE " + t.number + " >= ?1 AND " + t.number
                         + " < ?2 ORDER BY " + t.number + (zerosAlone ? "" : " DESC") + " LIMIT 1")
        != SQLITE_OK)
        return SQLITE_ERROR;
    const bool rtrim
        = sqlite3_stricmp(t.layout.columns[static_cast<size_t>(t.layout.number)].collation.c_str(), "RTRIM") == 0;
    for (size_t zeros = 1;;) {
        const std::string lower(zeros, '0');
        const std::string upper = std::string(zeros - 1, '0') + "1";
        sqlite3_reset(edge.get());
        sqlite3_bind_text(edge.get(), 1, lower.data(), static_cast<int>(lower.size()), SQLITE_STATIC);
        sqlite3_bind_text(edge.get(), 2, upper.data(), static_cast<int>(upper.size()), SQLITE_STATIC);
        const int rc = sqlite3_step(edge.get());
        if (rc != SQLITE_ROW)
            return rc == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
        std::string_view text = edge.bytes(0, SQLITE_TEXT);
        if (rtrim)
            text = text.substr(0, text.find_last_not_of(' ') + 1); // the order sees no blanks at the end
        const size_t found = std::min(text.find_first_not_of('0'), text.size());
        if (found < zeros)
            return SQLITE_OK; // not a text the order put here by its zeros
        if (zerosAlone && found < text.size() && text[found] > '0')
            return SQLITE_OK; // a longer text of zeros alone would have come before it
        if (!zerosAlone || found == text.size())
            texts.push_back(std::string(found, '0') + (zerosAlone ? "" : digits));
        zeros = found + 1;
    }
}

// Every card of the number, by the program's rule (case_number_match.h),
// in the name index's order: the walk stops at each, and those without a
// name come first.
int readNumberedCards(Cursor& c, sqlite3_value* number)
{
    const Table& t = *c.table;
    const int type = sqlite3_value_type(number);
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT)
        return SQLITE_OK; // no case number is anything but a number
    std::vector<std::string> texts;
    const double real = sqlite3_value_double(number);
    const bool whole = type == SQLITE_INTEGER || (real == std::trunc(real) && std::fabs(real) < 9.2e18);
    if (whole && sqlite3_value_int64(number) >= 0 && numberColumnKeepsTexts(t)
        && numberTexts(t, sqlite3_value_int64(number), texts) != SQLITE_OK)
        return SQLITE_ERROR;
    std::string values = "?1";
    for (size_t i = 0; i < texts.size(); ++i)
        values += ", ?" + std::to_string(i + 2);
    Statement cards;
    if (cards.prepare(t.db,
                      "SELECT " + t.layout.rowid + ", " + t.name + ", " + t.number + " FROM " + t.table + " WHERE "
                          + t.number + " IN (" + values + ") ORDER BY " + t.name + ", "
                          + (t.layout.nameIndexHasNumber ? t.number + ", " : std::string()) + t.layout.rowid)
            != SQLITE_OK
        || sqlite3_bind_value(cards.get(), 1, number) != SQLITE_OK)
        return SQLITE_ERROR;
    for (size_t i = 0; i < texts.size(); ++i)
        sqlite3_bind_text(cards.get(), static_cast<int>(i + 2), texts[i].data(), static_cast<int>(texts[i].size()),
                          SQLITE_STATIC);
    int rc;
    while ((rc = sqlite3_step(cards.get())) == SQLITE_ROW) {
        if (!caseNumberMatches(sqlite3_column_value(cards.get(), 2), number))
            continue; // what the column's affinity made of the number, or of a text, and no more
        const sqlite3_int64 rowid = sqlite3_column_int64(cards.get(), 0);
        if (sqlite3_column_type(cards.get(), 1) == SQLITE_NULL) {
            c.nameless.push_back(rowid);
            continue;
        }
        c.numberedByRowid[rowid] = c.numbered.size();
        c.numbered.push_back({rowid, sqlite3_value_dup(sqlite3_column_value(cards.get(), 1)),
                              sqlite3_value_dup(sqlite3_column_value(cards.get(), 2))});
    }
    return rc == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
}

// The entries from a card on, in the index's order: by name, then by
// number where the index holds it, then by rowid.
std::string cardScanSql(const Table& t)
{
    const std::string keys = t.name + ", " + (t.layout.nameIndexHasNumber ? t.number + ", " : "") + t.layout.rowid;
    const std::string values = t.layout.nameIndexHasNumber ? "?1, ?2, ?3" : "?1, ?2";
    return "SELECT " + t.layout.rowid + ", " + t.name + " FROM " + t.fromIndex + " WHERE (" + keys + ") >= (" + values
        + ") ORDER BY " + t.name;
}

// The walk for a name pattern (the text of `pattern`; NULL matches nothing)
// and, for the pensioner query, the cards of a number.
int startSearch(Cursor& c, sqlite3_value* number, const unsigned char* pattern, int patternBytes)
{
    const Table& t = *c.table;
    if (pattern) {
        c.pattern.emplace(std::string_view(reinterpret_cast<const char*>(pattern), static_cast<size_t>(patternBytes)));
        c.textWalk.emplace(*c.pattern, t.layout.nameOrder);
        c.blobWalk.emplace(*c.pattern, NameCollation::Binary);
    }
    c.scanHasNumber = false;
    if ((number && readNumberedCards(c, number) != SQLITE_OK)
        || c.scan.prepare(t.db,
                          "SELECT " + t.layout.rowid + ", " + t.name + " FROM " + t.fromIndex + " WHERE " + t.name
                              + " >= ?1 ORDER BY " + t.name)
            != SQLITE_OK
        || (!c.numbered.empty() && c.cardScan.prepare(t.db, cardScanSql(t)) != SQLITE_OK))
        return fail(&c.table->base, t.db);
    if (!c.nameless.empty()) {
        // Cards without a name come first in name order.
        c.mode = Mode::NamelessNumbered;
        c.fromScan = false;
        c.rowid = c.nameless.front();
        c.nextNameless = 1;
        return SQLITE_OK;
    }
    return startWalk(c);
}

int startPensionerSearch(Cursor& c, const char* plan)
{
    std::string_view encoded = plan ? plan : "";
    const std::string_view tag = "pensioner ";
    BoundValue number;
    BoundValue pattern;
    if (encoded.substr(0, tag.size()) != tag)
        return SQLITE_ERROR;
    encoded.remove_prefix(tag.size());
    if (!decode(encoded, number) || !decode(encoded, pattern))
        return SQLITE_ERROR;
    // The engine turns the values into the database's encoding; so does this.
    Statement values;
    if (values.prepare(c.table->db, "SELECT ?1, ?2") != SQLITE_OK || bindBound(values.get(), 1, number) != SQLITE_OK
        || bindBound(values.get(), 2, pattern) != SQLITE_OK || sqlite3_step(values.get()) != SQLITE_ROW)
        return fail(&c.table->base, c.table->db);
    const unsigned char* text = sqlite3_column_text(values.get(), 1);
    return startSearch(c, sqlite3_column_value(values.get(), 0), text, sqlite3_column_bytes(values.get(), 1));
}

int next(sqlite3_vtab_cursor* base)
{
    auto& c = *reinterpret_cast<Cursor*>(base);
    c.rowLoaded = false;
    switch (c.mode) {
    case Mode::Walk:
        return walkOn(c);
    case Mode::NamelessNumbered:
        if (c.nextNameless < c.nameless.size()) {
            c.rowid = c.nameless[c.nextNameless++];
            return SQLITE_OK;
        }
        return startWalk(c);
    case Mode::Rows:
        break;
    }
    const int rc = sqlite3_step(c.scan.get());
    c.eof = rc != SQLITE_ROW;
    if (!c.eof)
        c.rowid = sqlite3_column_int64(c.scan.get(), 0);
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : fail(&c.table->base, c.table->db);
}

int filter(sqlite3_vtab_cursor* base, int plan, const char* planText, int argc, sqlite3_value** argv)
{
    auto& c = *reinterpret_cast<Cursor*>(base);
    const Table& t = *c.table;
    c.pattern.reset();
    c.textWalk.reset();
    c.blobWalk.reset();
    c.forgetNumbered();
    c.reading = &c.scan;
    c.numberedByRowid.clear();
    c.firstNotGiven = 0;
    c.nameless.clear();
    c.mode = Mode::Rows;
    c.fromScan = true;
    c.scanHasNumber = true;
    c.rowLoaded = false;
    c.eof = false;
    if (plan == PensionerSearch)
        return startPensionerSearch(c, planText);
    if (plan == ByName && argc == 1)
        return startSearch(c, nullptr, sqlite3_value_text(argv[0]), sqlite3_value_bytes(argv[0]));
    std::string sql = "SELECT " + t.entries + " FROM ";
    sql += plan == ByNumber && argc == 1 ? t.table + " WHERE " + t.number + " = ?1"
                                         : t.fromIndex + " ORDER BY " + t.name;
    if (c.scan.prepare(t.db, sql) != SQLITE_OK)
        return fail(&c.table->base, t.db);
    if (plan == ByNumber && argc == 1 && sqlite3_bind_value(c.scan.get(), 1, argv[0]) != SQLITE_OK)
        return fail(&c.table->base, t.db);
    return next(base);
}

int eof(sqlite3_vtab_cursor* base)
{
    return reinterpret_cast<Cursor*>(base)->eof ? 1 : 0;
}

int loadRow(Cursor& c)
{
    const Table& t = *c.table;
    if (!c.row.get()) {
        std::string columns;
        for (const auto& column : t.layout.columns)
            columns += (columns.empty() ? "" : ", ") + quotedName(column.name);
        if (c.row.prepare(t.db, "SELECT " + columns + " FROM " + t.table + " WHERE " + t.layout.rowid + " = ?1")
            != SQLITE_OK)
            return fail(&c.table->base, t.db);
    }
    sqlite3_reset(c.row.get());
    sqlite3_bind_int64(c.row.get(), 1, c.rowid);
    if (sqlite3_step(c.row.get()) != SQLITE_ROW)
        return fail(&c.table->base, t.db);
    c.rowLoaded = true;
    return SQLITE_OK;
}

int column(sqlite3_vtab_cursor* base, sqlite3_context* context, int index)
{
    auto& c = *reinterpret_cast<Cursor*>(base);
    const CardTableLayout& layout = c.table->layout;
    if (c.fromScan && index == layout.name) {
        sqlite3_result_value(context, sqlite3_column_value(c.entry(), 1));
    } else if (c.fromScan && c.scanHasNumber && index == layout.number) {
        sqlite3_result_value(context, sqlite3_column_value(c.entry(), 2));
    } else {
        if (!c.rowLoaded)
            if (const int rc = loadRow(c); rc != SQLITE_OK)
                return rc;
        sqlite3_result_value(context, sqlite3_column_value(c.row.get(), index));
    }
    return SQLITE_OK;
}

int rowid(sqlite3_vtab_cursor* base, sqlite3_int64* id)
{
    *id = reinterpret_cast<Cursor*>(base)->rowid;
    return SQLITE_OK;
}

sqlite3_module makeModule()
{
    sqlite3_module m{};
    m.xCreate = connect;
    m.xConnect = connect;
    m.xBestIndex = bestIndex;
    m.xDisconnect = disconnect;
    m.xDestroy = disconnect;
    m.xOpen = open;
    m.xClose = close;
    m.xFilter = filter;
    m.xNext = next;
    m.xEof = eof;
    m.xColumn = column;
    m.xRowid = rowid;
    return m;
}

const sqlite3_module module = makeModule();

bool plainIdentifier(const std::string& name)
{
    if (name.empty())
        return false;
    for (const char c : name) {
        if (!(c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

} // namespace

std::string installIndexedTable(sqlite3* db, const std::string& table, const std::string& nameColumn,
                                const std::string& numberColumn, SearchHint* hint, int entriesBeforeSeeking)
{
    // module arguments reach the table as written, so only plain names go there.
    if (!plainIdentifier(table) || !plainIdentifier(nameColumn) || !plainIdentifier(numberColumn))
        return "имена таблицы и столбцов не простые";
    if (sqlite3_create_module_v2(db, moduleName, &module, hint, nullptr) != SQLITE_OK)
        return sqlite3_errmsg(db);
    const std::string sql = "PRAGMA temp_store=MEMORY; CREATE VIRTUAL TABLE temp." + table + " USING " + moduleName
        + "(" + table + ", " + nameColumn + ", " + numberColumn + ", " + std::to_string(entriesBeforeSeeking) + ")";
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string why = error ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        // "vtable constructor failed: ..." in front of the table's own words
        const size_t colon = why.find(": ");
        return why.rfind("vtable constructor failed", 0) == 0 && colon != std::string::npos ? why.substr(colon + 2)
                                                                                            : why;
    }
    return {};
}

} // namespace lookup

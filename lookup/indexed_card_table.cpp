/*
 * Puts a read-only SQLite virtual table in the temp schema over a table of main, so that equality
 * on a number column and LIKE on a name column go through that table's own indexes. connect checks
 * the columns and indexes and declares the schema, bestIndex chooses one of three plans, and
 * filter starts the chosen plan on a cursor. next, eof and column then walk the rows. The LIKE
 * plan leaps through the name index from one possible name to the next, while the other two step a
 * plain statement.
 */
#include "lookup/indexed_card_table.h"

#include "lookup/unicode_like.h"

#include <optional>
#include <sqlite3.h>
#include <vector>

namespace lookup {
namespace {

constexpr const char* ModuleName = "nadbavka_index";

// Travels from bestIndex to filter as idxNum. The engine passes the number through without reading
// it, so the two functions alone must agree on its meaning.
enum Plan { ByNumber = 1, ByName = 2, InNameOrder = 3 };

// Wraps an identifier for SQL and doubles the quotes inside it: a"b becomes "a""b".
std::string quoted(const std::string& identifier)
{
    std::string q = "\"";
    for (const char c : identifier)
        q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

// A prepared statement that finalizes itself.
class Statement {
public:
    Statement() = default;
    // A copy would finalize the same handle a second time.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    // Finalizing a null handle does nothing, so a Statement that was never prepared can be
    // destroyed too.
    ~Statement() { sqlite3_finalize(stmt_); }

    // May be called again on the same object, as filter does for each new scan. After a failure
    // the handle is null.
    int prepare(sqlite3* db, const std::string& sql)
    {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        return sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr);
    }
    sqlite3_stmt* get() const { return stmt_; }
    // The view points into SQLite's memory and dies with the next step, reset or finalize of the
    // statement. A NULL column gives an empty view. The text is fetched before its size, so that
    // the size is that of the UTF-8 form.
    std::string_view text(int column) const
    {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return {bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(stmt_, column))};
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

struct TableInfo {
    std::vector<std::pair<std::string, std::string>> columns; // name, declared type
    int name = -1;
    int number = -1;
};

// Ignores ASCII case, as SQLite does with column names, and returns -1 when there is no such
// column.
int columnIndex(const TableInfo& info, const std::string& name)
{
    for (size_t i = 0; i < info.columns.size(); ++i) {
        if (sqlite3_stricmp(info.columns[i].first.c_str(), name.c_str()) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// True if a full index of the table begins with the column.
bool indexedFirstBy(sqlite3* db, const std::string& table, const std::string& column)
{
    Statement indexes;
    if (indexes.prepare(db, "PRAGMA main.index_list(" + quoted(table) + ")") != SQLITE_OK)
        return false;
    while (sqlite3_step(indexes.get()) == SQLITE_ROW) {
        if (sqlite3_column_int(indexes.get(), 4) != 0)
            continue; // a partial index does not hold every row
        Statement columns;
        if (columns.prepare(db, "PRAGMA main.index_info(" + quoted(std::string(indexes.text(1))) + ")") != SQLITE_OK)
            continue;
        // The column must come first in the index: one on (name, number) serves searches by name
        // but not by number. An expression in the index has a NULL name, read here as empty, so it
        // matches no column.
        if (sqlite3_step(columns.get()) == SQLITE_ROW && sqlite3_column_int(columns.get(), 0) == 0
            && sqlite3_stricmp(std::string(columns.text(2)).c_str(), column.c_str()) == 0)
            return true;
    }
    return false;
}

// Made by connect, deleted by disconnect and shared by the cursors opened on it. The connection
// and the hint are borrowed, not owned.
struct Table {
    sqlite3_vtab base; // first: the engine sees a sqlite3_vtab
    sqlite3* db;
    std::string table;  // main."name"
    std::string name;   // quoted column names
    std::string number;
    int nameColumn;
    int numberColumn;
    // Read by bestIndex while a statement is being prepared, so the caller has to set it before
    // preparing a query.
    const NamePatternHint* hint;
};

// The state of one scan. filter fills it anew for each run, and the row statement is kept between
// runs.
struct Cursor {
    sqlite3_vtab_cursor base; // first: the engine sees a sqlite3_vtab_cursor
    Table* table;
    Statement scan;   // rowid, name, number of the rows in turn
    Statement row;    // the whole current row, read only when asked for
    bool rowLoaded = false;
    bool eof = true;
    // Set only by the name plan; its presence is what sends next to nextByName.
    std::optional<LikePattern> pattern;
    std::vector<std::vector<std::string>> variants; // each prefix letter, every way of writing it
    std::string smallest;                           // the smallest writing of the whole prefix
    // Holds one entry more than there are letters, the last being the length of smallest. Two
    // letters whose smallest writings take two bytes each give 0, 2, 4.
    std::vector<size_t> smallestFrom;               // where letter i begins in it
};

// Hands the connection's last error to the engine. The engine frees zErrMsg with sqlite3_free, so
// the text must come from sqlite3_mprintf, and an earlier message is released first.
int fail(sqlite3_vtab* vtab, sqlite3* db)
{
    sqlite3_free(vtab->zErrMsg);
    vtab->zErrMsg = sqlite3_mprintf("%s", sqlite3_errmsg(db));
    return SQLITE_ERROR;
}

// Serves both creation and reconnection, since the module stores nothing of its own in the
// database.
int connect(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char** error)
{
    // SQLite puts the module, schema and table names in the first three places, so the three
    // arguments of the module start at argv[3].
    if (argc != 6) {
        *error = sqlite3_mprintf("%s(table, name column, number column)", ModuleName);
        return SQLITE_ERROR;
    }
    const std::string tableName = argv[3];
    TableInfo info;
    Statement pragma;
    if (pragma.prepare(db, "PRAGMA main.table_info(" + quoted(tableName) + ")") != SQLITE_OK) {
        *error = sqlite3_mprintf("%s", sqlite3_errmsg(db));
        return SQLITE_ERROR;
    }
    // An unknown table yields no rows rather than an error, and is caught below by the missing
    // columns.
    while (sqlite3_step(pragma.get()) == SQLITE_ROW)
        info.columns.emplace_back(pragma.text(1), pragma.text(2));
    info.name = columnIndex(info, argv[4]);
    info.number = columnIndex(info, argv[5]);
    if (info.name < 0 || info.number < 0) {
        *error = sqlite3_mprintf("no table %s with columns %s and %s", argv[3], argv[4], argv[5]);
        return SQLITE_ERROR;
    }
    // Without these indexes each lookup or leap would become a scan of the whole table.
    if (!indexedFirstBy(db, tableName, argv[4]) || !indexedFirstBy(db, tableName, argv[5])) {
        *error = sqlite3_mprintf("table %s has no index on %s and on %s", argv[3], argv[4], argv[5]);
        return SQLITE_ERROR;
    }
    // The columns are declared in the order of the real table, so an index given to column() fits
    // the SELECT * of loadRow as well.
    std::string schema = "CREATE TABLE x(";
    for (size_t i = 0; i < info.columns.size(); ++i)
        schema += (i ? ", " : "") + quoted(info.columns[i].first) + " " + info.columns[i].second;
    schema += ")";
    if (sqlite3_declare_vtab(db, schema.c_str()) != SQLITE_OK) {
        *error = sqlite3_mprintf("%s", sqlite3_errmsg(db));
        return SQLITE_ERROR;
    }
    // The braces zero the base, so zErrMsg starts as null and can be passed to sqlite3_free.
    auto* table = new Table{};
    table->db = db;
    table->table = "main." + quoted(tableName);
    table->name = quoted(info.columns[static_cast<size_t>(info.name)].first);
    table->number = quoted(info.columns[static_cast<size_t>(info.number)].first);
    table->nameColumn = info.name;
    table->numberColumn = info.number;
    table->hint = static_cast<const NamePatternHint*>(aux);
    *out = &table->base;
    return SQLITE_OK;
}

int disconnect(sqlite3_vtab* vtab)
{
    sqlite3_free(vtab->zErrMsg);
    delete reinterpret_cast<Table*>(vtab);
    return SQLITE_OK;
}

// Picks a plan by the constraints on offer: number equality first, then LIKE on the name, then the
// whole table in name order. The costs only have to rank the plans against one another.
int bestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info)
{
    const Table* table = reinterpret_cast<Table*>(vtab);
    int equal = -1;
    int like = -1;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        // An unusable constraint depends on a value that is not known at this place in the join
        // order.
        if (!c.usable)
            continue;
        if (c.iColumn == table->numberColumn && c.op == SQLITE_INDEX_CONSTRAINT_EQ && equal < 0)
            equal = i;
        if (c.iColumn == table->nameColumn && c.op == SQLITE_INDEX_CONSTRAINT_LIKE && like < 0)
            like = i;
    }
    // The scans run by ascending name, so only that single sort term can be promised to the
    // engine.
    const bool nameOrder = info->nOrderBy == 1 && info->aOrderBy[0].iColumn == table->nameColumn
                        && !info->aOrderBy[0].desc;
    // A pattern that begins with a wildcard would have the name plan read
    // every row; then reading in name order, where the engine can stop
    // after the rows it needs, is the cheaper plan.
    if (like >= 0 && table->hint && !table->hint->patternsHavePrefix)
        like = -1;
    if (equal >= 0) {
        info->idxNum = ByNumber;
        // Position 1 makes the value arrive in filter as argv[0]. omit tells the engine not to
        // test the condition again, so the scan has to apply it in full.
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
        // A LIKE that was passed over is not marked as used, so the engine tests it on each row
        // itself.
        info->idxNum = InNameOrder;
        info->orderByConsumed = nameOrder;
        info->estimatedCost = 1e6;
        info->estimatedRows = 1000000;
    }
    return SQLITE_OK;
}

int open(sqlite3_vtab* vtab, sqlite3_vtab_cursor** out)
{
    // eof starts as true, so the cursor has no row until filter has run.
    auto* cursor = new Cursor{};
    cursor->table = reinterpret_cast<Table*>(vtab);
    *out = &cursor->base;
    return SQLITE_OK;
}

int close(sqlite3_vtab_cursor* base)
{
    // Deleting the cursor also finalizes its two statements.
    delete reinterpret_cast<Cursor*>(base);
    return SQLITE_OK;
}

// The smallest string after name that could still begin with the prefix:
// the row failed at letter `failed`, whose place in name is offsets[failed].
bool nextCandidate(const Cursor& c, std::string_view name, size_t failed, const std::vector<size_t>& offsets,
                   std::string& candidate)
{
    // Tries a later writing of the failed letter first and steps back a letter when there is none.
    // Take the prefix "ab" with writings A, a and B, b, and the name "Ac": no writing of the
    // second letter comes after "c", so the first letter moves from "A" to "a", and the smallest
    // rest makes the candidate "aB". The test before the decrement ends the loop at zero without
    // wrapping.
    for (size_t letter = failed + 1; letter-- > 0;) {
        const std::string_view rest = name.substr(offsets[letter]);
        for (const std::string& writing : c.variants[letter]) {
            // Compares bytes and takes the first greater writing, so each list of variants has to
            // run in ascending byte order.
            if (std::string_view(writing) > rest) {
                candidate.assign(name.substr(0, offsets[letter]));
                candidate += writing;
                candidate.append(c.smallest, c.smallestFrom[letter + 1]);
                return true;
            }
        }
    }
    return false;
}

int seek(Cursor& c, const std::string& from)
{
    // SQLite refuses to bind to a statement that is still being stepped, so the reset comes first.
    // The text is copied, as the caller's string may change before the next step.
    sqlite3_reset(c.scan.get());
    return sqlite3_bind_text(c.scan.get(), 1, from.data(), static_cast<int>(from.size()), SQLITE_TRANSIENT);
}

// Steps to the next row whose name matches the pattern. Rows between a
// name that cannot match and the next one that might are skipped by a new
// seek into the name index.
int nextByName(Cursor& c)
{
    const size_t letters = c.variants.size();
    std::vector<size_t> offsets(letters + 1);
    std::string candidate;
    for (;;) {
        // Both a fresh seek and an earlier match leave the statement just before the next row to
        // look at.
        const int rc = sqlite3_step(c.scan.get());
        if (rc != SQLITE_ROW) {
            c.eof = true;
            return rc == SQLITE_DONE ? SQLITE_OK : fail(&c.table->base, c.table->db);
        }
        const std::string_view name = c.scan.text(1);
        size_t pos = 0;
        size_t letter = 0;
        for (; letter < letters; ++letter) {
            offsets[letter] = pos;
            bool found = false;
            for (const std::string& writing : c.variants[letter]) {
                // Writings of one letter may differ in length, so pos advances by the one that
                // matched. A name that ends too early gives a shorter piece and fails the
                // comparison.
                if (name.substr(pos, writing.size()) == writing) {
                    pos += writing.size();
                    found = true;
                    break;
                }
            }
            if (!found)
                break;
        }
        // With a pattern that starts with a wildcard there are no prefix letters, and each row
        // comes straight here.
        if (letter == letters) {
            if (c.pattern->matches(name))
                return SQLITE_OK;
            continue; // the prefix fits, the rest does not: the next row may
        }
        // Must build the candidate before the seek, whose reset invalidates name.
        if (!nextCandidate(c, name, letter, offsets, candidate)) {
            c.eof = true;
            return SQLITE_OK;
        }
        // The candidate sorts after the current name, so the scan moves forward and cannot loop.
        if (seek(c, candidate) != SQLITE_OK)
            return fail(&c.table->base, c.table->db);
    }
}

int next(sqlite3_vtab_cursor* base)
{
    auto& c = *reinterpret_cast<Cursor*>(base);
    c.rowLoaded = false;
    if (c.pattern)
        return nextByName(c);
    const int rc = sqlite3_step(c.scan.get());
    c.eof = rc != SQLITE_ROW;
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : fail(&c.table->base, c.table->db);
}

int startByName(Cursor& c, sqlite3_value* patternValue)
{
    const Table& t = *c.table;
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(patternValue));
    if (!bytes) {
        c.eof = true; // a NULL pattern matches nothing
        return SQLITE_OK;
    }
    c.pattern.emplace(std::string_view(bytes, static_cast<size_t>(sqlite3_value_bytes(patternValue))));
    for (const char32_t letter : c.pattern->literalPrefix())
        c.variants.push_back(likeVariants(letter));
    // Joins the first writing of each letter into the lowest name that can fit the prefix, noting
    // where each letter starts.
    c.smallest.clear();
    c.smallestFrom.clear();
    for (const auto& writings : c.variants) {
        c.smallestFrom.push_back(c.smallest.size());
        c.smallest += writings.front();
    }
    c.smallestFrom.push_back(c.smallest.size());
    // The ascending order is what lets nextByName skip ahead. As the leaps compare bytes, the
    // column has to sort by bytes too.
    const std::string sql = "SELECT rowid, " + t.name + ", " + t.number + " FROM " + t.table + " WHERE " + t.name
                          + " >= ?1 ORDER BY " + t.name;
    if (c.scan.prepare(t.db, sql) != SQLITE_OK || seek(c, c.smallest) != SQLITE_OK)
        return fail(&c.table->base, t.db);
    return nextByName(c);
}

int filter(sqlite3_vtab_cursor* base, int plan, const char*, int argc, sqlite3_value** argv)
{
    auto& c = *reinterpret_cast<Cursor*>(base);
    const Table& t = *c.table;
    // The engine may run filter many times on one cursor, for instance in a join, so the state of
    // the last scan is cleared first.
    c.pattern.reset();
    c.variants.clear();
    c.rowLoaded = false;
    c.eof = false;
    if (plan == ByName && argc == 1)
        return startByName(c, argv[0]);
    std::string sql = "SELECT rowid, " + t.name + ", " + t.number + " FROM " + t.table;
    sql += plan == ByNumber && argc == 1 ? " WHERE " + t.number + " = ?1" : " ORDER BY " + t.name;
    if (c.scan.prepare(t.db, sql) != SQLITE_OK)
        return fail(&c.table->base, t.db);
    if (plan == ByNumber && argc == 1 && sqlite3_bind_value(c.scan.get(), 1, argv[0]) != SQLITE_OK)
        return fail(&c.table->base, t.db);
    // filter must leave the cursor on the first row or at the end, hence the first step here.
    return next(base);
}

int eof(sqlite3_vtab_cursor* base) { return reinterpret_cast<Cursor*>(base)->eof ? 1 : 0; }

int loadRow(Cursor& c)
{
    const Table& t = *c.table;
    // Prepared on first need and then reused for later rows with another rowid.
    if (!c.row.get() && c.row.prepare(t.db, "SELECT * FROM " + t.table + " WHERE rowid = ?1") != SQLITE_OK)
        return fail(&c.table->base, t.db);
    sqlite3_reset(c.row.get());
    sqlite3_bind_int64(c.row.get(), 1, sqlite3_column_int64(c.scan.get(), 0));
    if (sqlite3_step(c.row.get()) != SQLITE_ROW)
        return fail(&c.table->base, t.db);
    c.rowLoaded = true;
    return SQLITE_OK;
}

int column(sqlite3_vtab_cursor* base, sqlite3_context* context, int index)
{
    auto& c = *reinterpret_cast<Cursor*>(base);
    // The scan already carries the name and the number, so a query that asks for nothing else
    // never reads the whole row.
    if (index == c.table->nameColumn) {
        sqlite3_result_value(context, sqlite3_column_value(c.scan.get(), 1));
    } else if (index == c.table->numberColumn) {
        sqlite3_result_value(context, sqlite3_column_value(c.scan.get(), 2));
    } else {
        if (!c.rowLoaded && loadRow(c) != SQLITE_OK)
            return SQLITE_ERROR;
        sqlite3_result_value(context, sqlite3_column_value(c.row.get(), index));
    }
    return SQLITE_OK;
}

int rowid(sqlite3_vtab_cursor* base, sqlite3_int64* id)
{
    *id = sqlite3_column_int64(reinterpret_cast<Cursor*>(base)->scan.get(), 0);
    return SQLITE_OK;
}

sqlite3_module makeModule()
{
    // Handlers left null are not offered; without xUpdate the table cannot be written to.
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

// SQLite keeps the pointer while the module is registered, so the structure has static lifetime.
const sqlite3_module Module = makeModule();

// Allows only ASCII letters, digits and underscores; a comma or bracket would break up the
// module's argument list.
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
                                const std::string& numberColumn, const NamePatternHint* hint)
{
    // Module arguments reach the table as written, so only plain names go there.
    if (!plainIdentifier(table) || !plainIdentifier(nameColumn) || !plainIdentifier(numberColumn))
        return "table and column names must be plain identifiers";
    // The hint comes back to connect as aux. No destructor is given, so it stays the caller's and
    // must outlive the module's use.
    if (sqlite3_create_module_v2(db, ModuleName, &Module, const_cast<NamePatternHint*>(hint), nullptr) != SQLITE_OK)
        return sqlite3_errmsg(db);
    const std::string sql = "PRAGMA temp_store=MEMORY; CREATE VIRTUAL TABLE temp." + table + " USING " + ModuleName
                          + "(" + table + ", " + nameColumn + ", " + numberColumn + ")";
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // Copied before the buffer from sqlite3_exec is freed. An empty result means success.
        std::string why = error ? error : "unknown error";
        sqlite3_free(error);
        return why;
    }
    return {};
}

} // namespace lookup

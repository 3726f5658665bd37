/*
 * Reads one table of an Access file through libmdb and gives four text fields a row. The
 * constructor keeps a fixed order: the environment for the converters, the opening, the caller's
 * beforeReading, the list of tables, and the binding of columns to buffers that next() then fills
 * row after row. What libmdb writes to standard error is gathered in messages_; it goes into the
 * errors thrown and, when it grows during a fetch, is itself taken as the sign of a failed read.
 */
#include "import/mdb_source.h"

#include "import/column_names.h"
#include "import/import_error.h"
#include "import/row_channel.h"
#include "import/utf8_text.h"

// libmdb's header includes glib's inside extern "C", where glib's C++ parts
// cannot stand: glib comes first.
#include <glib.h>
#include <mdbtools.h>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace nadbavka::import {
namespace {

using cards::cardColumns;

// The longest value read whole: a longer one would come back cut.
constexpr std::size_t bindSize = channel::longestValue;
// A row's place on its page, without the flags above it.
constexpr int offsetMask = 0x1fff;

// What each type holds, for the message that refuses it.
const char* unfitType(int type)
{
    // A null result means that the type fits: numbers, money and text. A type not listed is
    // refused rather than tried.
    switch (type) {
    case MDB_BOOL:
        return "Yes/No values";
    case MDB_DATETIME:
        return "dates";
    case MDB_BINARY:
    case MDB_OLE:
        return "binary data";
    case MDB_REPID:
        return "replication IDs";
    case MDB_COMPLEX:
        return "attachments or lists";
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC:
    case MDB_TEXT:
    case MDB_MEMO:
        return nullptr;
    default:
        return "values of a type libmdb does not read as text";
    }
}

} // namespace

struct MdbSource::Handle {
    MdbHandle* mdb = nullptr;
    std::vector<MdbField> fields;
    ~Handle()
    {
        // mdb stays null when mdb_open() fails, and this destructor still runs as the constructor
        // throws.
        if (mdb)
            mdb_close(mdb);
    }
};

bool looksLikeAccessFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // Room for 4 leading bytes, 15 characters of the name at offset 4, and one byte more that is
    // read but not compared. A file of fewer than 20 bytes fails the gcount() test.
    char head[20] = {};
    in.read(head, sizeof head);
    const std::string_view magic(head + 4, 15);
    return in.gcount() == sizeof head && head[0] == 0 && head[1] == 1 && head[2] == 0 && head[3] == 0
        && (magic == "Standard Jet DB" || magic == "Standard ACE DB");
}

void checkCharset(const std::string& charset)
{
    // Only the conversion to UTF-8 is tried, and its descriptor is closed at once: this tests the
    // name and prepares nothing for the reading.
    const iconv_t probe = iconv_open("UTF-8", charset.c_str());
    if (probe == reinterpret_cast<iconv_t>(-1))
        throw ImportError("--charset " + charset + ": not a code page that iconv knows (iconv --list names them)");
    iconv_close(probe);
}

void loadCodePages(const std::string& jet3Charset)
{
    // With CP1251 the three names make nine pairs, of which the three equal ones are skipped,
    // leaving six conversions. The reading child calls this before it enters its sandbox, because
    // iconv may have to open files to load a converter.
    for (const char* to : {"UTF-8", "UCS-2LE", jet3Charset.c_str()})
        for (const char* from : {"UTF-8", "UCS-2LE", jet3Charset.c_str()})
            if (std::string_view(to) != from)
                iconv_open(to, from); // kept open: the converter stays loaded
}

MdbSource::MdbSource(const std::string& file, const MdbSourceOptions& options,
                     const std::function<void(int fd)>& beforeReading)
    : messages_(STDERR_FILENO), handle_(std::make_unique<Handle>()), table_(nullptr, &mdb_free_tabledef)
{
    // libmdb takes the code page of Jet 3 text, and the text it gives, from
    // these when it opens a file.
    setenv("MDB_JET3_CHARSET", options.jet3Charset.c_str(), 1);
    setenv("MDBICONV", "UTF-8", 1);
    // Opening reads the file's first page, the header, and loads the
    // converters for its text.
    handle_->mdb = mdb_open(file.c_str(), MDB_NOFLAGS);
    if (!handle_->mdb)
        fail("cannot open it as an Access file");
    // The child closes its other descriptor of the file and enters its sandbox in this call, so
    // whatever needs to open a file has to come before it.
    beforeReading(fileno(handle_->mdb->f->stream));
    // Must agree with the size of the buffers made in bindColumns(), as libmdb takes it for the
    // room it may write into.
    mdb_set_bind_size(handle_->mdb, bindSize);
    openTable(options.table);
    bindColumns(options.columns);
}

// Defined here because unique_ptr needs the whole of Handle to delete it.
MdbSource::~MdbSource() = default;

void MdbSource::fail(const std::string& what)
{
    const std::string said = messages_.take();
    throw ImportError(what + (said.empty() ? "" : " (libmdb: " + printable(said) + ")"));
}

void MdbSource::openTable(const std::string& wanted)
{
    if (!mdb_read_catalog(handle_->mdb, MDB_TABLE))
        fail("cannot read its list of tables");
    // Both lists grow together, so the index findName() gives for names holds for entries too.
    std::vector<std::string> names;
    std::vector<MdbCatalogEntry*> entries;
    for (unsigned i = 0; i < handle_->mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(handle_->mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry)) {
            names.emplace_back(entry->object_name);
            entries.push_back(entry);
        }
    }
    std::size_t at = 0;
    try {
        at = findName(names, wanted, "table");
    } catch (const ImportError& error) {
        fail(error.what());
    }
    tableName_ = printable(names[at]);
    table_.reset(mdb_read_table(entries[at]));
    if (!table_ || !mdb_read_columns(table_.get()))
        fail("cannot read the definition of the table " + tableName_);
}

void MdbSource::bindColumns(const std::array<std::string, 4>& wanted)
{
    std::vector<std::string> names;
    for (unsigned i = 0; i < table_->num_cols; ++i)
        names.emplace_back(static_cast<MdbColumn*>(g_ptr_array_index(table_->columns, i))->name);
    // libmdb keeps one bound address for a column, so card columns that share a source column
    // share its buffer. For source columns {2, 0, 2, 1} bound becomes {2, 0, 1} and bufferOf_ {0,
    // 1, 0, 2}.
    std::vector<std::size_t> bound; // source column of each buffer
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        std::size_t column = 0;
        try {
            column = findName(names, wanted[i], "column");
        } catch (const ImportError& error) {
            fail("table " + tableName_ + ": " + error.what());
        }
        const auto* definition = static_cast<MdbColumn*>(g_ptr_array_index(table_->columns, column));
        if (const char* holds = unfitType(definition->col_type))
            fail("table " + tableName_ + ": column " + printable(names[column]) + " holds " + holds + ", not what "
                 + std::string(cardColumns[i]) + " takes");
        std::size_t buffer = 0;
        while (buffer < bound.size() && bound[buffer] != column)
            ++buffer;
        if (buffer == bound.size())
            bound.push_back(column);
        bufferOf_[i] = buffer;
    }
    bound_ = bound;
    handle_->fields.resize(table_->num_cols);
    // libmdb keeps pointers into buffers_ and lengths_ once the columns are bound, so neither may
    // be resized after this.
    buffers_.assign(bound.size(), std::vector<char>(bindSize));
    lengths_.assign(bound.size(), 0);
    mdb_rewind_table(table_.get());
    // mdb_bind_column() counts columns from 1, hence the + 1.
    for (std::size_t b = 0; b < bound.size(); ++b)
        if (mdb_bind_column(table_.get(), static_cast<int>(bound[b]) + 1, buffers_[b].data(), &lengths_[b]) == -1)
            fail("table " + tableName_ + ": cannot read the column " + printable(names[bound[b]]));
}

bool MdbSource::next(cards::CardFields& fields)
{
    if (!mdb_fetch_row(table_.get())) {
        // A fetch that gives no row looks the same at the end of the table and after a failed
        // read; new words from libmdb tell the two apart.
        if (messages_.grew())
            fail("table " + tableName_ + ", after row " + std::to_string(rows_) + ": the rows cannot all be read");
        return false;
    }
    ++rows_;
    if (messages_.grew())
        fail("table " + tableName_ + ", " + position() + ": the row cannot be read whole");
    // The null mask is worked out at most once a row, and only when some value comes back empty.
    bool nullsKnown = false;
    for (std::size_t i = 0; i < bufferOf_.size(); ++i) {
        const std::size_t b = bufferOf_[i];
        const auto length = static_cast<std::size_t>(lengths_[b]);
        // A value that fills the buffer up to its closing NUL may have been cut, so a length of
        // bindSize - 1 is refused and bindSize - 2 is the longest kept.
        if (length + 1 >= bindSize)
            fail("table " + tableName_ + ", " + position() + ": the " + std::string(cardColumns[i])
                 + " value is longer than the " + std::to_string(bindSize >> 20) + " MiB the tool reads of a value");
        if (length > 0) {
            fields[i].emplace(buffers_[b].data(), length);
            continue;
        }
        // The bound text is empty for an empty text and for NULL alike.
        if (!nullsKnown)
            readNullMask();
        nullsKnown = true;
        if (handle_->fields[bound_[b]].is_null)
            fields[i].reset();
        else
            fields[i].emplace();
    }
    return true;
}

// The row's null mask, as libmdb's row reader sees it: the row just
// fetched is still on the page in hand.
void MdbSource::readNullMask()
{
    int start = 0;
    std::size_t length = 0;
    // After a fetch cur_row already stands at the following row, hence the - 1. The start found
    // may carry flags in its upper bits, which the mask takes off: 0x4123 becomes 0x0123.
    if (mdb_find_row(handle_->mdb, static_cast<int>(table_->cur_row) - 1, &start, &length) != 0
        || mdb_crack_row(table_.get(), start & offsetMask, length, handle_->fields.data()) < 0)
        fail("table " + tableName_ + ", " + position() + ": the row cannot be read whole");
}

long long MdbSource::declaredRows() const
{
    // This is the count stored in the table's definition, not one made by reading, so it can be
    // held against the rows that really came.
    return table_->num_rows;
}

std::string MdbSource::format() const
{
    switch (handle_->mdb->f->jet_version) {
    case MDB_VER_JET3:
        return "Jet 3";
    case MDB_VER_JET4:
        return "Jet 4";
    default:
        return "Access 2007 or later";
    }
}

} // namespace nadbavka::import

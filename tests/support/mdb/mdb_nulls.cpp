// nadbavka-mdb-nulls FILE TABLE: prints, for each row of the table, one
// character a column: 1 where the row holds a value, 0 where it holds NULL.
// The text tools of mdbtools print an empty text and NULL alike; this asks
// libmdb's own row reader, which sees the row's null mask.

// libmdb's header includes glib's inside an extern "C" block, where glib's
// C++ parts cannot stand: glib comes first.
#include <glib.h>
#include <mdbtools.h>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: nadbavka-mdb-nulls FILE TABLE\n", stderr);
        return 2;
    }
    MdbHandle* mdb = mdb_open(argv[1], MDB_NOFLAGS);
    if (!mdb)
        return 1;
    MdbTableDef* table = mdb_read_table_by_name(mdb, argv[2], MDB_TABLE);
    if (!table || !mdb_read_columns(table)) {
        std::fprintf(stderr, "no table %s\n", argv[2]);
        return 1;
    }
    mdb_rewind_table(table);
    std::vector<MdbField> fields(table->num_cols);
    while (mdb_fetch_row(table)) {
        int start = 0;
        std::size_t length = 0;
        if (mdb_find_row(mdb, static_cast<int>(table->cur_row) - 1, &start, &length) != 0
            || mdb_crack_row(table, start & 0x1fff, length, fields.data()) < 0) {
            std::fputs("a row that cannot be read\n", stderr);
            return 1;
        }
        std::string mask;
        for (const MdbField& field : fields)
            mask += field.is_null ? '0' : '1';
        std::puts(mask.c_str());
    }
    mdb_free_tabledef(table);
    mdb_close(mdb);
    return 0;
}

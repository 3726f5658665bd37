/*
 * Passes every call on to a FileBuilder that is held only while the file is unfinished. finish()
 * lets it go, so a later call throws std::logic_error, and the destructor takes a builder still
 * held as the sign to delete the file. writeMdb() runs the whole order: beginTable(), that table's
 * addRow() calls, and finish() once at the end.
 */
#include "tests/support/mdb/mdb_writer.h"

#include "tests/support/mdb/file_builder.h"

#include <unistd.h>

namespace nadbavka::mdb {

MdbWriter::MdbWriter(const std::string& path, Format format, const std::string& jet3Charset,
                     std::optional<int> declaredCodePage)
    : path_(path), builder_(std::make_unique<FileBuilder>(path, format, jet3Charset, declaredCodePage))
{
}

MdbWriter::~MdbWriter()
{
    if (builder_) {
        builder_.reset();
        ::unlink(path_.c_str());
    }
}

void MdbWriter::beginTable(const std::string& name, const std::vector<Column>& columns)
{
    if (!builder_)
        throw std::logic_error("the file is finished");
    builder_->beginTable(name, columnSpecs(columns));
}

void MdbWriter::addRow(const std::vector<Value>& row)
{
    if (!builder_)
        throw std::logic_error("the file is finished");
    builder_->addRow(row);
}

void MdbWriter::finish()
{
    if (!builder_)
        throw std::logic_error("the file is finished");
    builder_->finish();
    // Not reached when the builder's finish() throws: the builder is then still held, and the
    // destructor removes the file.
    builder_.reset();
}

void writeMdb(const std::string& path, Format format, const std::vector<Table>& tables, const std::string& jet3Charset,
              std::optional<int> declaredCodePage)
{
    MdbWriter writer(path, format, jet3Charset, declaredCodePage);
    for (const Table& table : tables) {
        writer.beginTable(table.name, table.columns);
        for (const std::vector<Value>& row : table.rows)
            writer.addRow(row);
    }
    writer.finish();
}

} // namespace nadbavka::mdb

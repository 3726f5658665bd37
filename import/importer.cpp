/*
 * Runs one import, from opening the target to the closing line on standard error. runImport()
 * opens the target, readRows() passes the source's rows through the card rule into it, and
 * finish() is called only after the refused rows and the comparison with the old cards have been
 * dealt with. Each check that fails on the way throws an ImportError, so finish() is then never
 * reached.
 */
#include "import/importer.h"

#include "common/card_table.h"

#include "cards/card_rule.h"
#include "import/card_target.h"
#include "import/contained_mdb_source.h"
#include "import/csv_source.h"
#include "import/import_error.h"
#include "import/progress.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sys/stat.h>

namespace nadbavka::import {
namespace {

constexpr const char* toolPrefix = "nadbavka-import: ";

bool beginsWith(const std::string& file, std::string_view magic)
{
    std::ifstream in(file, std::ios::binary);
    std::string head(magic.size(), '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // A file that cannot be opened or is shorter than the magic gives a smaller gcount() and so
    // counts as no match.
    return in.gcount() == static_cast<std::streamsize>(magic.size()) && head == magic;
}

std::unique_ptr<RowSource> openSource(const ImportOptions& options)
{
    struct stat info {};
    if (stat(options.source.c_str(), &info) != 0)
        throw ImportError(options.source + ": " + std::strerror(errno));
    // A pipe can only be CSV (mdb-export ... | nadbavka-import /dev/stdin ...):
    // libmdb reads a file, and looking at a pipe's first bytes would use them up.
    const bool pipe = S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode);
    // A directory, a socket or a block device ends here.
    if (!S_ISREG(info.st_mode) && !pipe)
        throw ImportError(options.source + ": neither a file nor a pipe");
    if (!pipe && looksLikeAccessFile(options.source))
        return std::make_unique<ContainedMdbSource>(
            options.source,
            MdbSourceOptions{options.table.value_or(std::string(common::cardtable::sqliteTableName)), options.columns,
                             options.charset.value_or("CP1251")},
            ReadingLimits{options.watchdog});
    // The magic is 15 characters and a NUL. The length 16 is given because a view made from the
    // literal alone would stop before the NUL.
    if (!pipe && beginsWith(options.source, std::string_view("SQLite format 3", 16)))
        throw ImportError(options.source + " is an SQLite database: the tool reads Access and CSV files");
    if (options.table || options.charset)
        throw ImportError(options.source
                          + " is not an Access file, and --table and --charset are for Access files"
                            " (a CSV file names its columns in its header and is UTF-8)");
    return std::make_unique<CsvSource>(options.source, options.columns, options.watchdog);
}

std::string seconds(std::chrono::steady_clock::duration took)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", std::chrono::duration<double>(took).count());
    return text;
}

// Every row into the target, or an ImportError. The source is closed
// before this returns.
struct Read {
    long long rows = 0;
    std::string from;
    CardFigures figures;
};

Read readRows(const ImportOptions& options, CardTarget& target, cards::CardRule& rule, Progress& progress)
{
    const std::unique_ptr<RowSource> source = openSource(options);
    // Asked once the source has opened, so a source that cannot be opened costs no look at the old
    // cards; a file target then does its looking while the rows are read.
    target.lookAtOldCards();
    Read read{0, source->description(), {}};
    SourceRow row;
    while (source->next(row)) {
        ++read.rows;
        cards::Card card = rule.take(row.fields, *source);
        // runImport() throws if the rule stands at refused after the last row, so cards are not
        // gathered in that state. The loop reads on all the same, so that later rows still pass
        // the rule and can be reported. The figures are taken before the card is moved away.
        if (!rule.refused()) {
            read.figures.add(card);
            target.add(std::move(card));
        }
        progress.reading(source->progress(), read.rows);
    }
    // Tested before the empty case: a table that declares 500 rows and gives none is reported as
    // damaged, not as holding no cards.
    if (const auto declared = source->declaredRows(); declared && *declared != read.rows)
        throw ImportError(read.from + ": the table says it holds " + std::to_string(*declared) + " rows, but "
                          + std::to_string(read.rows) + " could be read (is the file damaged, or was it caught while"
                          + " being written?); " + target.description() + " stays as it was");
    // A master emptied by mistake must not take every card from the operators.
    if (read.rows == 0)
        throw ImportError(read.from + " holds no cards: " + target.description() + " stays as it was");
    return read;
}

} // namespace

int runImport(const ImportOptions& options)
{
    const auto started = std::chrono::steady_clock::now();
    Progress progress;
    const std::unique_ptr<CardTarget> target = openCardTarget(options);
    cards::CardRule rule;
    const Read read = readRows(options, *target, rule, progress);
    progress.clear();
    // Comes before the throw below, whose message points to the rows "listed above".
    rule.report(std::cerr, toolPrefix);
    if (rule.refused())
        throw ImportError(std::to_string(rule.refusedRows()) + (rule.refusedRows() == 1 ? " row" : " rows")
                          + " refused (listed above): " + target->description() + " stays as it was");
    // With --accept the old cards' figures are not even asked for. Without it a target that has
    // none to give is not compared, and an empty text from unusualChange() lets the import go on.
    if (!options.accept)
        if (const auto old = target->oldCards())
            if (const std::string why = unusualChange(*old, read.figures, target->description()); !why.empty())
                throw ImportError(read.from + ": " + why + ". No nightly refresh changes the cards so much: is the"
                                  + " master damaged? " + target->description()
                                  + " stays as it was; if the change is right, import again with --accept");
    target->finish(read.rows, progress);
    progress.clear();

    std::cerr << toolPrefix << read.rows << (read.rows == 1 ? " card" : " cards") << " from " << read.from
              << " written to " << target->description() << " in "
              << seconds(std::chrono::steady_clock::now() - started);
    // A refused row has ended the import by now, so the rows reported are cards that were written.
    if (rule.rowsReported() > 0)
        std::cerr << "; " << rule.rowsReported() << " of them kept with the values listed above";
    std::cerr << '\n';
    if (const std::string remark = target->remark(); !remark.empty())
        std::cerr << "  " << remark << '\n';
    return 0;
}

} // namespace nadbavka::import

#include "batch/card_lookup.h"

#include "letter/letter_output.h"
#include "lookup/ado_connection.h"
#include "lookup/ado_query.h"
#include "lookup/data_error.h"
#include "lookup/grid_case_number.h"
#include "lookup/pensioner_query.h"
#include "lookup/variant_text.h"

#include <QFile>
#include <QSqlQuery>

#include <sys/stat.h>

namespace batch {
namespace {

bool holds(const QVariant& delo, const QString& caseNumber)
{
    try {
        return lookup::caseNumberForBox(delo) == caseNumber;
    } catch (const lookup::Error&) {
        return false; // no number of up to five digits, so not this one
    }
}

QString nameOf(const QVariant& nampns)
{
    try {
        return lookup::variantToText(nampns);
    } catch (const lookup::Error&) {
        return QString();
    }
}

} // namespace

CardLookup::CardLookup(const QString& database)
    : connection_(std::make_unique<lookup::AdoConnection>(QStringLiteral("ADOCon"), database))
{
    lookup::indexPensionerTable(*connection_);
    query_ = std::make_unique<lookup::AdoQuery>(*connection_, QStringLiteral("ADOcart"), lookup::pensionerQuerySql(),
                                                lookup::pensionerRowLimit);
    connection_->open();
    keepTheCacheSmall();
    if (connection_->target().engine == lookup::DatabaseTarget::Engine::Sqlite) {
        file_ = connection_->target().path;
        fileState_ = fileState();
    }
}

// What tells one file at the path from another: a copy moved into its
// place, or copied over it.
QString CardLookup::fileState() const
{
    struct stat info {};
    if (::stat(QFile::encodeName(file_).constData(), &info) != 0)
        return {};
    return QStringLiteral("%1:%2:%3:%4.%5")
        .arg(info.st_dev)
        .arg(info.st_ino)
        .arg(info.st_size)
        .arg(info.st_mtim.tv_sec)
        .arg(info.st_mtim.tv_nsec);
}

// The window's connection keeps a large page cache for an operator's
// searches, one after another over the same index. A run looks each number
// up once, in the list's order: there the cache buys nothing and would grow
// with the list, to 64 MiB on a large card file.
void CardLookup::keepTheCacheSmall()
{
    if (connection_->target().engine == lookup::DatabaseTarget::Engine::Sqlite)
        QSqlQuery(connection_->database()).exec(QStringLiteral("PRAGMA cache_size=-2048"));
}

CardLookup::~CardLookup() = default;

CardsFound CardLookup::find(int caseNumber)
{
    if (!file_.isEmpty()) {
        const QString state = fileState();
        replaced_ = replaced_ || (state != fileState_ && !state.isEmpty());
        fileState_ = state;
    }
    // The window's search by case number: the number as the box's text
    // converts to it, and the fixed name pattern.
    query_->setParameter(0, double(caseNumber));
    query_->setParameter(1, QStringLiteral("SOS"));
    query_->open();
    CardsFound found;
    const QString wanted = QString::number(caseNumber);
    const lookup::RecordSet& records = *query_->records();
    const int delo = records.columnOf(QStringLiteral("delo"));
    const int nampns = records.columnOf(QStringLiteral("nampns"));
    int first = -1;
    for (int row = 0; row < records.rowCount(); ++row) {
        if (!holds(records.value(row, delo), wanted))
            continue;
        if (first < 0)
            first = row;
        ++found.count;
        found.names << nameOf(records.value(row, nampns));
    }
    if (first >= 0) {
        query_->setCurrentRow(first);
        try {
            found.letter = letter::pensionerParams(*query_);
        } catch (const lookup::Error& error) {
            found.problem = error.message();
        }
    }
    query_->close();
    return found;
}

} // namespace batch

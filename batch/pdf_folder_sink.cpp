/*
 * Writes each letter to its own PDF: the name is built from the pensioner's data, checked against
 * the names used in this run, then against what lies in the folder, and only then is the file
 * written.
 */
#include "batch/pdf_folder_sink.h"

#include "batch/batch_error.h"
#include "report/file_name_pattern.h"
#include "report/pdf_output.h"

#include <QDir>
#include <QFileInfo>

namespace batch {

PdfFolderSink::PdfFolderSink(const QString& folder, const QString& namePattern, const QString& title)
    : folder_(QDir(folder).absolutePath()), pattern_(namePattern), title_(title)
{
    const QFileInfo info(folder_);
    if (info.exists() && !info.isDir())
        throw Error(QStringLiteral("%1 is there and is not a folder").arg(QDir::toNativeSeparators(folder_)));
    // mkdir() makes one level only, so a mistyped parent path fails here.
    if (!info.exists() && !QDir().mkdir(folder_))
        throw Error(QStringLiteral("cannot make the folder %1").arg(QDir::toNativeSeparators(folder_)));
}

QString PdfFolderSink::fileFor(const report::Params& pensioner)
{
    QString base = report::FileNamePattern::expand(pattern_, pensioner);
    if (base.isEmpty())
        base = report::safeFileName(title_);
    if (base.isEmpty())
        base = QStringLiteral("report");
    QString name = base;
    // Names are compared case-folded, so "Anna" after "ANNA" becomes "Anna (2)" and cannot
    // overwrite it where file names ignore case. Numbered names are checked too, as a pattern may
    // itself have produced "Anna (2)".
    for (int n = 2; taken_.contains(name.toCaseFolded()); ++n)
        name = QStringLiteral("%1 (%2)").arg(base).arg(n);
    taken_.insert(name.toCaseFolded());
    return QDir(folder_).filePath(name + QStringLiteral(".pdf"));
}

void PdfFolderSink::add(const report::PageList& pages, const report::Params& pensioner)
{
    const QString file = fileFor(pensioner);
    if (!report::mayWritePdfAt(file)) {
        throw Error(
            QStringLiteral("%1 is there and is not a PDF; it is left as it is").arg(QDir::toNativeSeparators(file)));
    }
    report::writePdf(pages, file, {title_, 1.0, 1.0, {}});
    // Set only after the write, so a letter that throws leaves the previous file here.
    lastFile_ = file;
}

QString PdfFolderSink::where() const
{
    return QDir::toNativeSeparators(folder_);
}

} // namespace batch

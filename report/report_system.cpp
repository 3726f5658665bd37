/*
 * Builds a report's pages and delivers them to the one destination the settings name. Each run
 * finishes the whole page list before delivery starts, so a failed build shows, prints and writes
 * nothing. Results go out as signals and failures as exceptions: a step that throws skips the
 * signal after it.
 */
#include "report/report_system.h"

#include "report/custom_connection.h"
#include "report/file_name_pattern.h"
#include "report/page_builder.h"
#include "report/pdf_output.h"
#include "report/preview_dialog.h"
#include "report/print_with_status.h"
#include "report/report_error.h"
#include "report/status_window.h"

#include <QApplication>

#include <memory>

namespace report {
namespace {

QWidget* dialogParent()
{
    return QApplication::activeWindow();
}

} // namespace

ReportSystem::ReportSystem(QObject* parent) : QObject(parent) {}

void ReportSystem::run(const Project& project, const Report& report, const Params& params, QObject* connectionOwner)
{
    PageList pages = generate(project, report, params, connectionOwner);
    switch (settings_.defaultDest) {
    case Destination::Preview:
        // project.pdfName is expanded for the preview alone; the File destination takes its path
        // from settings_.outputFileName.
        showPreview(std::move(pages), FileNamePattern::expand(project.pdfName, params));
        break;
    case Destination::Printer:
        printPages(pages);
        break;
    case Destination::File:
        writeFile(pages);
        break;
    }
}

PageList ReportSystem::generate(const Project& project, const Report& report, const Params& params,
                                QObject* connectionOwner)
{
    // The status window lives only while the pages are generated.
    std::unique_ptr<StatusWindow> status;
    if (settings_.options.showStatus) {
        status = std::make_unique<StatusWindow>(settings_.titleStatus, dialogParent());
        status->showStatus(statusText(settings_.statusFormat, 1));
        Q_EMIT statusShown(status.get());
    }
    // The page callback captures the local status by reference, so input must not be used after
    // this function returns. status stays null when showStatus is off, hence the check inside.
    BuildInput input{project, report, params,
                     [connectionOwner](const QString& name) {
                         return connectionOwner ? connectionOwner->findChild<CustomConnection*>(name) : nullptr;
                     },
                     [&](int page) {
                         if (status)
                             status->showStatus(statusText(settings_.statusFormat, page));
                     }};
    PageList pages = buildPages(input);
    Q_EMIT pagesGenerated(pages.pageCount());
    return pages;
}

void ReportSystem::showPreview(PageList pages, const QString& pdfName)
{
    // A non-modal preview outlives this call, so the pages are handed over in shared ownership.
    auto shared = std::make_shared<const PageList>(std::move(pages));
    auto* preview = new PreviewDialog(shared, settings_, dialogParent());
    preview->setProposedFileName(pdfName);
    // Connected before show() or exec(), so that signals sent while the dialog opens are not
    // missed.
    connect(preview, &PreviewDialog::shown, this, [this, preview] { Q_EMIT previewShown(preview); });
    connect(preview, &PreviewDialog::printed, this, &ReportSystem::jobSubmitted);
    connect(preview, &PreviewDialog::savedPdf, this, &ReportSystem::pdfWritten);
    // Two ways of ownership: a non-modal preview deletes itself on close, a modal one is deleted
    // by the unique_ptr once exec() returns. Setting WA_DeleteOnClose for both would delete the
    // modal one twice.
    if (!settings_.options.previewModal) {
        preview->setAttribute(Qt::WA_DeleteOnClose);
        preview->show();
        return;
    }
    const std::unique_ptr<PreviewDialog> owner(preview);
    preview->exec();
}

void ReportSystem::printPages(const PageList& pages)
{
    const PrintJob job = printWithStatus(pages, settings_, dialogParent());
    Q_EMIT jobSubmitted(job.printer, job.jobId);
}

void ReportSystem::writeFile(const PageList& pages)
{
    if (settings_.outputFileName.isEmpty()) {
        throw ReportError(QStringLiteral("No output file is set for the report"));
    }
    writePdf(pages, settings_.outputFileName, {settings_.printerTitle, 1.0, 1.0, {}});
    Q_EMIT pdfWritten(settings_.outputFileName);
}

} // namespace report

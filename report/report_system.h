#pragma once

#include "report/page_ops.h"
#include "report/params.h"
#include "report/project.h"
#include "report/system_settings.h"

#include <QObject>

class QDialog;
class QWidget;

namespace report {

// Generates a report's pages (with the status window) and sends them to the
// destination: the modal preview, the default printer, or a PDF file.
class ReportSystem : public QObject {
    Q_OBJECT

public:
    explicit ReportSystem(QObject* parent = nullptr);

    SystemSettings& settings() { return settings_; }
    const SystemSettings& settings() const { return settings_; }
    void setDefaultDest(Destination destination) { settings_.defaultDest = destination; }
    void setOutputFileName(const QString& path) { settings_.outputFileName = path; }

    // Runs one report; the detail band's data connection is looked up by
    // name among the descendants of connectionOwner. With the preview as
    // destination and the modal option, returns when the preview is closed.
    // Throws ReportError.
    void run(const Project& project, const Report& report, const Params& params, QObject* connectionOwner);

Q_SIGNALS:
    void statusShown(QWidget* statusWindow);
    void pagesGenerated(int pageCount);
    void previewShown(QDialog* preview);
    void jobSubmitted(const QString& printer, int jobId);
    void pdfWritten(const QString& path);

private:
    PageList generate(const Project& project, const Report& report, const Params& params, QObject* connectionOwner);
    void showPreview(PageList pages, const QString& pdfName);
    void printPages(const PageList& pages);
    void writeFile(const PageList& pages);

    SystemSettings settings_;
};

} // namespace report

#pragma once

#include <QString>

namespace report {

enum class Destination { Preview, Printer, File };

struct SystemOptions {
    bool showStatus = true;
    bool allowPrintFromPreview = true;
    bool previewModal = true;
};

// How the report system shows and prints a report.
struct SystemSettings {
    QString titleStatus = QStringLiteral("Report Status");
    QString titlePreview = QStringLiteral("Report Preview");
    QString statusFormat = QStringLiteral("Generating page %p");
    double previewZoom = 100.0;   // percent
    double printerScaleX = 100.0; // percent
    double printerScaleY = 100.0;
    QString printerStatusFormat = QStringLiteral("Printing page %p");
    QString printerTitle = QStringLiteral("ReportPrinter Report");
    bool duplex = false; // printed on both sides of the sheet
    SystemOptions options;
    Destination defaultDest = Destination::Preview;
    QString outputFileName; // the PDF file for Destination::File
};

// The status line for page number `page`: %p stands for the number.
inline QString statusText(const QString& format, int page)
{
    return QString(format).replace(QLatin1String("%p"), QString::number(page));
}

} // namespace report

#pragma once

#include <QList>
#include <QRectF>
#include <QString>

// The words of a PDF file where poppler's pdftotext finds them: a reader of
// the printed page that is not the report engine.
struct PdfWord {
    int page = 0; // from 1
    QString text;
    QRectF box; // millimetres from the page's top-left corner
};

// Empty when pdftotext cannot read the file.
QList<PdfWord> pdfWords(const QString& pdfPath);

// The pages of a PDF file as poppler's pdfinfo counts them; -1 when it
// cannot read the file.
int pdfPageCount(const QString& pdfPath);

// Pairs of words on one page whose boxes overlap by more than `toleranceMm`
// both across and down, as "word / word on page N" for a failure message.
QStringList overlappingWords(const QList<PdfWord>& words, double toleranceMm = 0.1);

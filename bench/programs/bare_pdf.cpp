// The floor for the letter: a bare Qt program that paints an equivalent
// one-page letter (the same texts and fonts) to PDF and ends.
// Usage: bench_bare_pdf OUTPUT.pdf ROWS
#include "sample_letter_text.h"

#include <QApplication>
#include <QPainter>
#include <QPdfWriter>

int main(int argc, char** argv)
{
    // Must exist before fonts and text drawing are used, since Qt's font handling needs the
    // application object.
    QApplication app(argc, argv);
    if (argc != 3)
        return 2;
    QPdfWriter writer(QString::fromLocal8Bit(argv[1]));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(1200);
    // Declared after the writer and so destroyed first, which ends the painting and completes the
    // PDF while the writer still exists.
    QPainter painter(&writer);
    // Millimetres to device units at the 1200 dpi set above; the two must agree. The cast
    // truncates: 20 mm is 944.88 units, so 944.
    const auto mm = [&](double v) { return int(v * 1200 / 25.4); };
    QFont serif(QStringLiteral("Liberation Serif"));
    serif.setPointSize(11);
    painter.setFont(serif);
    const QStringList& head = sampleletter::head;
    for (int i = 0; i < head.size(); ++i) {
        serif.setBold(i == sampleletter::boldLine);
        // The painter keeps its own copy of the font, so a change to serif shows only after
        // another setFont().
        painter.setFont(serif);
        painter.drawText(QRect(mm(20), mm(15 + 5 * i), mm(80), mm(5)), Qt::AlignHCenter, head[i]);
    }
    serif.setBold(false);
    painter.setFont(serif);
    const QStringList& to = sampleletter::address;
    for (int i = 0; i < to.size(); ++i)
        painter.drawText(QRect(mm(120), mm(15 + 5 * i), mm(75), mm(5)), Qt::AlignLeft, to[i]);
    serif.setPointSize(13);
    painter.setFont(serif);
    const QStringList& body = sampleletter::body;
    for (int i = 0; i < body.size(); ++i)
        painter.drawText(QRect(mm(20), mm(75 + 7 * i), mm(175), mm(7)), Qt::AlignLeft, body[i]);
    serif.setPointSize(12);
    painter.setFont(serif);
    // Text that is not a number gives 0, and then no rows are drawn.
    const int rows = QString::fromLatin1(argv[2]).toInt();
    for (int i = 0; i < rows; ++i)
        painter.drawText(QRect(mm(20), mm(100 + 5.5 * i), mm(175), mm(5.5)), Qt::AlignLeft, sampleletter::row(i + 1));
    painter.setPen(QPen(Qt::black, mm(0.2)));
    painter.drawLine(mm(25), mm(60), mm(55), mm(60));
    return 0;
}

#pragma once

#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QString>

#include <vector>

namespace report {

// Where an element starts in the project file, for messages.
struct SourcePos {
    qint64 line = 0;
    qint64 column = 0;
};

struct FontDef {
    QString family;
    double pointSize = 12.0;
    bool bold = false;
    bool italic = false;

    bool operator==(const FontDef&) const = default;
};

enum class ItemKind : quint8 { Text, Param, Field, Date, PageNumber, Line, Box, Image };

// How a text item that is set line by line spaces its lines.
struct ParagraphStyle {
    double indent = 0.0;      // millimetres, the first line of every paragraph
    double lineSpacing = 1.0; // times the font's line height

    bool operator==(const ParagraphStyle&) const = default;
};

// One thing drawn in a band. Coordinates are millimetres from the band's
// top-left corner (the left margin and the band's top).
struct Item {
    ItemKind kind = ItemKind::Text;
    QRectF rect;                                            // a line runs from rect.topLeft() to rect.bottomRight()
    quint16 font = 0;                                       // index into Project::fonts
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop; // AlignJustify: a justified paragraph
    bool wordWrap = false;
    bool grow = false;           // grows downwards to hold its lines; what stands under it moves down
    bool collapseBlanks = false; // runs of blanks and line breaks become one blank (see collapseBlanks())
    int paragraph = -1;          // index into Project::paragraphs: set line by line; -1: drawn as one block
    int fromPage = 1;            // drawn on the pages from this number on
    QString dateLocale;          // <date>: the language of month and day names; empty: the system's
    double lineWidth = 0.0;      // millimetres, lines and boxes
    int image = -1;              // index into Project::images
    QString value;               // text, parameter or field name, date or page-number format
};

struct Band {
    bool present = false;
    double height = 0.0; // millimetres
    std::vector<Item> items;
};

struct Report {
    QString name;
    QPageLayout page;  // size and orientation, without margins
    QMarginsF margins; // millimetres
    Band title;
    Band pageHeader;
    Band detail;
    QString detailConnection; // the data connection the detail band repeats over
    int detailKeepLast = 0;   // the detail band's last rows that stay together on one page
    Band summary;
    Band pageFooter;
};

struct ImageFile {
    QString path; // absolute
    SourcePos pos;
    QImage image; // filled by loadProjectImages()
};

struct Project {
    std::vector<Report> reports;
    std::size_t active = 0;
    std::vector<FontDef> fonts;
    std::vector<ParagraphStyle> paragraphs;
    std::vector<ImageFile> images;
    QString pdfName; // a FileNamePattern for a saved PDF's name; empty: the job title

    const Report& activeReport() const { return reports.at(active); }
};

} // namespace report

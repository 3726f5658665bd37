/*
 * Turns the bytes of a project's XML into a Project in one forward pass and stops at the first
 * fault with a ProjectSyntaxError that carries its position. parseProject checks the size, scans
 * the raw bytes for crowded tags and only then runs Parser. Parser goes down from project to
 * report to band to item: each read method starts with the reader on its element's start tag and
 * leaves it on the matching end tag, so attributes are taken before any child is read. Items refer
 * to fonts, paragraph styles and images by index into tables in project_, which grow as items are
 * read.
 */
#include "report/project_parser.h"

#include "report/attribute_reader.h"
#include "report/file_name_pattern.h"
#include "report/project_syntax_error.h"
#include "report/source_locator.h"

#include <QDir>
#include <QLocale>
#include <QPageSize>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace report {
namespace {

// Upper bound in millimetres for custom page sizes, band heights, item coordinates and sizes, and
// indents. Margins have a tighter bound of their own in readPage.
constexpr double maxMm = 2000.0;
constexpr double defaultLineWidthMm = 0.2;
constexpr int maxKeptRows = 1000;

// These macros expand to bare comma-separated literals, so they work only inside a braced list.
// They let element readers that share a helper accept the same names: an attribute that textLike
// or readFlow starts to read has to be added here too.
#define REPORT_FONT_ATTRIBUTES "font", "font-size", "bold", "italic"
#define REPORT_BOX_ATTRIBUTES "x", "y", "width", "height"
#define REPORT_FLOW_ATTRIBUTES "grow", "indent", "line-spacing", "blanks"
#define REPORT_TEXT_ATTRIBUTES                                                                                         \
    REPORT_BOX_ATTRIBUTES, REPORT_FONT_ATTRIBUTES, "align", "valign", "wrap", REPORT_FLOW_ATTRIBUTES, "from-page"

// What an item needs to know of the band it stands in.
struct BandContext {
    QString element;
    // Width between the page margins, not of the whole sheet. With the height it supplies the size
    // of an item that gives none.
    double width = 0.0;
    double height = 0.0;
    FontDef font;
    bool isDetail = false;
    bool keepsHeight = false; // page header and footer: their items cannot grow
};

// Recursive-descent reader for one document. It is good for a single run, since the XML reader
// only moves forward and the result is moved out at the end.
class Parser {
public:
    Parser(const QByteArray& bytes, const QString& baseDir) : xml_(bytes), source_(bytes, xml_), baseDir_(baseDir)
    {
        // With this off, a prefix stays part of the name as written: <a:text> is compared as
        // "a:text" and refused as unknown, not taken for <text>.
        xml_.setNamespaceProcessing(false);
    }

    Project run()
    {
        readRoot();
        return std::move(project_);
    }

private:
    // An element's fault is at its '<', any other where the reader stands.
    SourcePos here() const
    {
        if (xml_.tokenType() == QXmlStreamReader::StartElement)
            return source_.tagStart(source_.offset());
        return source_.here();
    }

    [[noreturn]] void fail(const QString& what) const { throw ProjectSyntaxError(here(), what); }

    // What the reader could not read. A byte that is not UTF-8 in a file read
    // as UTF-8 is most often Russian text saved by an editor in a single-byte
    // encoding: the reader notices it some way on, so name the byte itself.
    [[noreturn]] void failUnreadable() const
    {
        // The likeliest cause is tried first: a byte that is not UTF-8, then a byte order mark
        // that contradicts the declaration, and only then the reader's own message, which would
        // say less about either of them.
        if (const std::optional<SourcePos> bad = source_.firstNonUtf8()) {
            // A name the system does not know (such as "ANSI") leaves the file read as UTF-8.
            const QString declared = source_.declaredEncoding();
            if (!declared.isEmpty() && !QStringDecoder(declared.toLatin1().constData()).isValid()) {
                throw ProjectSyntaxError(*bad,
                                         QStringLiteral("the file is not in UTF-8, and the encoding \"%1\" that its "
                                                        "first line names is not known: name it as "
                                                        "encoding=\"windows-1251\", or save the file as UTF-8")
                                             .arg(declared));
            }
            throw ProjectSyntaxError(*bad,
                                     QStringLiteral("the file is not in UTF-8 (perhaps it is in Windows-1251): save "
                                                    "it as UTF-8, or name its encoding in its first line, "
                                                    "<?xml version=\"1.0\" encoding=\"windows-1251\"?>"));
        }
        if (const auto conflict = source_.byteOrderMarkAgainstDeclaration()) {
            // The conflict concerns the file's opening bytes and its first line, so it is reported
            // at the very start and not where the reader gave up.
            throw ProjectSyntaxError(
                {1, 1},
                QStringLiteral("the file is in %1, as its byte order mark says, but its first "
                               "line declares \"%2\": make the two agree, best by saving it as UTF-8")
                    .arg(conflict->marked, conflict->declared));
        }
        fail(xml_.errorString());
    }

    // Returns a copy, since the reader's own view of the name is good only until it moves on.
    // Callers such as expectNoChildren keep the name across readChild.
    QString element() const { return xml_.qualifiedName().toString(); }

    AttributeReader attributes(std::initializer_list<const char*> allowed) const
    {
        return AttributeReader(element(), xml_.attributes(), source_, allowed);
    }

    // Moves to the next child element of the current one; false at its end.
    bool readChild()
    {
        // Whitespace and comments are skipped. An end tag met here is taken for the parent's,
        // which holds only because whoever handles a child reads through that child's end tag
        // before readChild is called again; a reader that returned early would cut the parent's
        // list of children short.
        for (;;) {
            switch (xml_.readNext()) {
            case QXmlStreamReader::StartElement:
                return true;
            case QXmlStreamReader::EndElement:
                return false;
            case QXmlStreamReader::Characters:
                // CDATA arrives as Characters as well and is refused the same way. Only the first
                // 20 characters are quoted, to keep the message short.
                if (!xml_.isWhitespace())
                    fail(QStringLiteral("unexpected text \"%1\"").arg(xml_.text().left(20)));
                break;
            case QXmlStreamReader::DTD:
                // fail and failUnreadable do not return, so these cases need no break and cannot
                // run into the next one.
                fail(QStringLiteral("a document type declaration is not allowed"));
            case QXmlStreamReader::EntityReference:
                // The predefined entities such as &amp; reach the parser as plain characters, so
                // they do not end up here.
                fail(QStringLiteral("entity references are not allowed"));
            case QXmlStreamReader::ProcessingInstruction:
                fail(QStringLiteral("processing instructions are not allowed"));
            case QXmlStreamReader::Invalid:
                failUnreadable();
            case QXmlStreamReader::EndDocument:
                fail(QStringLiteral("the file ends too early"));
            case QXmlStreamReader::NoToken:
            case QXmlStreamReader::StartDocument:
            case QXmlStreamReader::Comment:
                break;
            }
        }
    }

    [[noreturn]] void failUnexpected(const QString& parent) const
    {
        fail(QStringLiteral("unknown element <%1> in <%2>").arg(element(), parent));
    }

    void expectNoChildren()
    {
        // The name is taken before reading on, because after readChild finds a child, element()
        // names that child: <line><box/></line> gives "<line> cannot contain <box>". On success
        // this also moves the reader to the end tag, so item readers call it after they have read
        // their attributes.
        const QString name = element();
        if (readChild())
            fail(QStringLiteral("<%1> cannot contain <%2>").arg(name, element()));
    }

    void readRoot()
    {
        if (!readChild())
            fail(QStringLiteral("the file holds no <project>"));
        if (element() != QLatin1String("project")) {
            fail(QStringLiteral("the file must start with <project>, not <%1>").arg(element()));
        }
        readProject();
        // The reader checks only what it is made to read. Without this loop a second root element
        // or stray text after </project> would go unnoticed.
        while (!xml_.atEnd()) {
            const auto token = xml_.readNext();
            if (token == QXmlStreamReader::Invalid)
                failUnreadable();
            if (token == QXmlStreamReader::ProcessingInstruction) {
                fail(QStringLiteral("processing instructions are not allowed"));
            }
        }
    }

    void readProject()
    {
        // Kept because here() moves on with the reader: by the time the lack of reports is known,
        // it would give the end of the element and not its start.
        const SourcePos pos = here();
        const auto attrs = attributes({"version", "active", "pdf-name"});
        if (attrs.required("version") != QLatin1String("1")) {
            attrs.failAt("version",
                         QStringLiteral("only version \"1\" is known, not \"%1\"").arg(attrs.text("version")));
        }
        project_.pdfName = attrs.text("pdf-name");
        if (const QString problem = FileNamePattern::problem(project_.pdfName); !problem.isEmpty())
            attrs.failAt("pdf-name", problem);
        if (FileNamePattern::parameters(project_.pdfName).size() > ProjectLimits::maxFileNamePlaceholders)
            attrs.failAt("pdf-name",
                         QStringLiteral("more than %1 placeholders in the file name")
                             .arg(ProjectLimits::maxFileNamePlaceholders));
        while (readChild()) {
            if (element() != QLatin1String("report"))
                failUnexpected(QStringLiteral("project"));
            // Tested before the report is read, so the fault is placed at the first report over
            // the limit.
            if (int(project_.reports.size()) >= ProjectLimits::maxReports) {
                fail(QStringLiteral("more than %1 reports").arg(ProjectLimits::maxReports));
            }
            readReport();
        }
        if (project_.reports.empty())
            throw ProjectSyntaxError(pos, QStringLiteral("the project has no <report>"));
        // Resolved only after all reports are read, since the name may belong to any of them.
        // Without the attribute, active keeps its 0 and the first report is the active one.
        if (attrs.has("active"))
            project_.active = reportIndex(attrs.text("active"), attrs.position("active"));
    }

    std::size_t reportIndex(const QString& name, SourcePos pos) const
    {
        const auto& reports = project_.reports;
        const auto found
            = std::find_if(reports.begin(), reports.end(), [&](const Report& r) { return r.name == name; });
        if (found == reports.end()) {
            throw ProjectSyntaxError(pos, QStringLiteral("the active report \"%1\" is not in the project").arg(name));
        }
        return std::size_t(found - reports.begin());
    }

    void readReport()
    {
        const SourcePos pos = here();
        const auto attrs = attributes({"name", REPORT_FONT_ATTRIBUTES});
        Report report;
        report.name = attrs.required("name");
        // Names have to be unique for reportIndex to have just one possible answer. The comparison
        // is exact, upper and lower case included.
        for (const Report& other : project_.reports) {
            if (other.name == report.name)
                attrs.failAt("name", QStringLiteral("a second report named \"%1\"").arg(report.name));
        }
        // Defaults for a report without <page>: A4 portrait with 20 mm on each side, which leaves
        // bands 210 - 20 - 20 = 170 mm wide. The layout itself gets zero margins; the real ones
        // are kept apart in report.margins.
        report.page = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
        report.margins = QMarginsF(20, 20, 20, 20);
        // Fonts are inherited attribute by attribute, from report to band to item. With font-size
        // 10 on the report, bold on the band and italic on the item, the item gets 10 points, bold
        // and italic.
        const FontDef font = readFont(attrs, FontDef{QStringLiteral("Liberation Serif"), 12.0, false, false});
        bool bandSeen = false;
        bool pageSeen = false;
        while (readChild()) {
            const QString name = element();
            if (name == QLatin1String("page")) {
                // readBand works out the band width from the page and its margins at once, and
                // items without a width take theirs from it. A <page> after a band would leave
                // those items measured for the wrong sheet.
                if (pageSeen || bandSeen)
                    fail(QStringLiteral("<page> must come once, before the bands"));
                readPage(report);
                pageSeen = true;
                continue;
            }
            bandSeen = true;
            readBand(report, name, font);
        }
        // Has to wait for the end of the report: the header and the footer may come in either
        // order, and only now are both heights known.
        checkRoomForBody(report, pos);
        project_.reports.push_back(std::move(report));
    }

    void readPage(Report& report)
    {
        const auto attrs = attributes(
            {"size", "width", "height", "orientation", "margin-left", "margin-top", "margin-right", "margin-bottom"});
        QPageSize size(QPageSize::A4);
        // Either attribute selects a custom size, and then both are required: a width alone fails
        // for want of a height.
        if (attrs.has("width") || attrs.has("height")) {
            if (attrs.has("size"))
                attrs.fail(QStringLiteral("give either \"size\" or \"width\" and \"height\""));
            const QSizeF mm(attrs.requiredNumber("width", 10, maxMm), attrs.requiredNumber("height", 10, maxMm));
            // ExactMatch keeps Qt from replacing the given size with a standard one that is merely
            // close to it.
            size = QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
        } else {
            size = QPageSize(attrs.choice<QPageSize::PageSizeId>("size",
                                                                 {{"A3", QPageSize::A3},
                                                                  {"A4", QPageSize::A4},
                                                                  {"A5", QPageSize::A5},
                                                                  {"Letter", QPageSize::Letter},
                                                                  {"Legal", QPageSize::Legal}},
                                                                 QPageSize::A4));
        }
        const auto orientation = attrs.choice<QPageLayout::Orientation>(
            "orientation", {{"portrait", QPageLayout::Portrait}, {"landscape", QPageLayout::Landscape}},
            QPageLayout::Portrait);
        report.page = QPageLayout(size, orientation, QMarginsF());
        report.margins = QMarginsF(attrs.number("margin-left", 0, 500, 20), attrs.number("margin-top", 0, 500, 20),
                                   attrs.number("margin-right", 0, 500, 20), attrs.number("margin-bottom", 0, 500, 20));
        // Measured after the orientation is applied, as landscape swaps the sides. A4 landscape is
        // 210 mm high, so margins of 120 and 100 above and below are refused there, though they
        // would fit the 297 mm of portrait. Margins that fill the page exactly are refused too.
        const QSizeF page = report.page.fullRect(QPageLayout::Millimeter).size();
        if (report.margins.left() + report.margins.right() >= page.width()
            || report.margins.top() + report.margins.bottom() >= page.height()) {
            attrs.fail(QStringLiteral("the margins leave no room on the page"));
        }
        expectNoChildren();
    }

    // Returns a pointer into the given report, or null when the name is not a band's. readBand
    // compares this pointer with the report's members to tell which band it has.
    Band* bandFor(Report& report, const QString& name)
    {
        if (name == QLatin1String("title"))
            return &report.title;
        if (name == QLatin1String("page-header"))
            return &report.pageHeader;
        if (name == QLatin1String("detail"))
            return &report.detail;
        if (name == QLatin1String("summary"))
            return &report.summary;
        if (name == QLatin1String("page-footer"))
            return &report.pageFooter;
        return nullptr;
    }

    void readBand(Report& report, const QString& name, const FontDef& reportFont)
    {
        Band* band = bandFor(report, name);
        if (!band)
            failUnexpected(QStringLiteral("report"));
        if (band->present)
            fail(QStringLiteral("a second <%1> band").arg(name));
        const bool isDetail = band == &report.detail;
        const auto attrs = isDetail ? attributes({"height", "connection", "keep-last", REPORT_FONT_ATTRIBUTES})
                                    : attributes({"height", REPORT_FONT_ATTRIBUTES});
        band->present = true;
        band->height = attrs.requiredNumber("height", 0.1, maxMm);
        if (isDetail) {
            report.detailConnection = attrs.required("connection");
            report.detailKeepLast = wholeNumber(attrs, "keep-last", 0, maxKeptRows, 0);
        }
        const QSizeF page = report.page.fullRect(QPageLayout::Millimeter).size();
        // checkRoomForBody subtracts these two heights as they are written, and that sum would not
        // hold if an item could stretch the band.
        const bool keepsHeight = band == &report.pageHeader || band == &report.pageFooter;
        // Filled by position, so the order here must follow the fields of BandContext; the two
        // bools at the end could be swapped without a complaint from the compiler.
        const BandContext context{name,         page.width() - report.margins.left() - report.margins.right(),
                                  band->height, readFont(attrs, reportFont),
                                  isDetail,     keepsHeight};
        while (readChild())
            band->items.push_back(readItem(context));
    }

    void checkRoomForBody(const Report& report, SourcePos pos) const
    {
        const double pageHeight = report.page.fullRect(QPageLayout::Millimeter).height();
        // A missing header or footer counts as 0. On A4 portrait with default margins 297 - 40 =
        // 257 mm remain, so a 200 mm header with a 57 mm footer leaves 0 and is refused. The other
        // bands are not part of this sum.
        const double body = pageHeight - report.margins.top() - report.margins.bottom() - report.pageHeader.height
            - report.pageFooter.height;
        if (body <= 0) {
            throw ProjectSyntaxError(pos, QStringLiteral("the page header and footer leave no room on the page"));
        }
    }

    Item readItem(const BandContext& band)
    {
        // Counts across the whole project, not per band or report, so the limit bounds the total.
        if (++itemCount_ > ProjectLimits::maxItems) {
            fail(QStringLiteral("more than %1 items").arg(ProjectLimits::maxItems));
        }
        const QString name = element();
        if (name == QLatin1String("text"))
            return readTextItem(band);
        if (name == QLatin1String("param"))
            return readNamedItem(ItemKind::Param, band);
        if (name == QLatin1String("field")) {
            if (!band.isDetail)
                fail(QStringLiteral("<field> belongs in the <detail> band, not in <%1>").arg(band.element));
            return readNamedItem(ItemKind::Field, band);
        }
        if (name == QLatin1String("date"))
            return readDate(band);
        if (name == QLatin1String("page-number")) {
            return readFormattedItem(ItemKind::PageNumber, band, QStringLiteral("%p"));
        }
        if (name == QLatin1String("line"))
            return readLine();
        if (name == QLatin1String("box"))
            return readBox(band);
        if (name == QLatin1String("image"))
            return readImage(band);
        failUnexpected(band.element);
    }

    Item readTextItem(const BandContext& band)
    {
        const auto attrs = attributes({REPORT_TEXT_ATTRIBUTES});
        Item item = textLike(ItemKind::Text, attrs, band);
        // This moves the reader to the end tag, which is why the attributes are read first. A
        // child element makes the reader raise an error, which the check below turns into a
        // message. Blanks and line breaks are stored as they stand; collapsing them is only noted
        // in the item.
        item.value = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (xml_.hasError())
            failUnreadable();
        return item;
    }

    Item readNamedItem(ItemKind kind, const BandContext& band)
    {
        const auto attrs = attributes({"name", REPORT_TEXT_ATTRIBUTES});
        Item item = textLike(kind, attrs, band);
        item.value = attrs.required("name");
        expectNoChildren();
        return item;
    }

    Item readFormattedItem(ItemKind kind, const BandContext& band, const QString& defaultFormat)
    {
        const auto attrs = attributes({"format", REPORT_TEXT_ATTRIBUTES});
        Item item = textLike(kind, attrs, band);
        item.value = attrs.text("format", defaultFormat);
        expectNoChildren();
        return item;
    }

    Item readDate(const BandContext& band)
    {
        const auto attrs = attributes({"format", "locale", REPORT_TEXT_ATTRIBUTES});
        Item item = textLike(ItemKind::Date, attrs, band);
        item.value = attrs.text("format");
        item.dateLocale = readLocale(attrs);
        expectNoChildren();
        return item;
    }

    // A locale name such as ru_RU, or C.
    static QString readLocale(const AttributeReader& attrs)
    {
        if (!attrs.has("locale"))
            return {};
        const QString name = attrs.text("locale");
        // QLocale falls back to the C locale for a name it does not know, so a C result means an
        // unknown name unless C itself was asked for.
        if (name != QLatin1String("C") && QLocale(name).language() == QLocale::C) {
            attrs.failAt("locale",
                         QStringLiteral("the attribute \"locale\" has the value \"%1\"; expected a locale such as "
                                        "ru_RU or en_GB, or C")
                             .arg(name.left(40)));
        }
        return name;
    }

    // Common part of text, param, field, date and page-number items; the caller fills in value.
    // The order matters: the alignment decides the default for wrap, and readFlow compares the
    // indent with the width of the rectangle.
    Item textLike(ItemKind kind, const AttributeReader& attrs, const BandContext& band)
    {
        Item item;
        item.kind = kind;
        item.rect = readRect(attrs, band);
        item.font = fontIndex(readFont(attrs, band.font));
        item.alignment = horizontalAlignment(attrs) | verticalAlignment(attrs);
        const bool justify = item.alignment.testFlag(Qt::AlignJustify);
        // Justified text wraps unless told otherwise, so only an explicit wrap="false" meets the
        // error below.
        item.wordWrap = attrs.boolean("wrap", justify);
        if (justify && !item.wordWrap)
            attrs.failAt("wrap", QStringLiteral("a justified text breaks its lines: it needs wrap"));
        readFlow(item, attrs, band);
        item.fromPage = readFromPage(attrs);
        return item;
    }

    // Growing, paragraphs and blanks: what makes a text item set line by line.
    void readFlow(Item& item, const AttributeReader& attrs, const BandContext& band)
    {
        item.grow = attrs.boolean("grow", false);
        if (item.grow && band.keepsHeight) {
            attrs.failAt("grow",
                         QStringLiteral("items in <%1> cannot grow: the band keeps its height").arg(band.element));
        }
        const ParagraphStyle style{attrs.number("indent", 0, maxMm, 0), attrs.number("line-spacing", 0.5, 5, 1)};
        if (style.indent >= item.rect.width())
            attrs.failAt("indent", QStringLiteral("the indent leaves no room for the text"));
        // Any one of the three is enough. An item that only grows still gets an index, to the
        // default style; an item with none of them keeps -1 and is drawn as one block.
        if (item.grow || item.alignment.testFlag(Qt::AlignJustify) || style != ParagraphStyle{}) {
            item.paragraph = paragraphIndex(style);
        }
        item.collapseBlanks = attrs.choice<bool>("blanks", {{"keep", false}, {"collapse", true}}, false);
    }

    static int readFromPage(const AttributeReader& attrs) { return wholeNumber(attrs, "from-page", 1, 10000, 1); }

    static int wholeNumber(const AttributeReader& attrs, const char* name, int min, int max, int fallback)
    {
        const double value = attrs.number(name, min, max, fallback);
        // The number is read as a double, so "3.0" passes as 3 while "2.5" is refused instead of
        // being cut to 2.
        if (value != std::floor(value)) {
            attrs.failAt(name,
                         QStringLiteral("the attribute \"%1\" has the value \"%2\"; expected a whole number")
                             .arg(QLatin1String(name), attrs.text(name).left(40)));
        }
        return int(value);
    }

    // Equal styles share one entry. Entries are only appended, so an index given to an earlier
    // item stays right.
    int paragraphIndex(const ParagraphStyle& style)
    {
        auto& styles = project_.paragraphs;
        const auto found = std::find(styles.begin(), styles.end(), style);
        if (found != styles.end())
            return int(found - styles.begin());
        styles.push_back(style);
        return int(styles.size() - 1);
    }

    static Qt::Alignment horizontalAlignment(const AttributeReader& attrs)
    {
        return attrs.choice<Qt::Alignment>("align",
                                           {{"left", Qt::AlignLeft},
                                            {"center", Qt::AlignHCenter},
                                            {"right", Qt::AlignRight},
                                            {"justify", Qt::AlignJustify}},
                                           Qt::AlignLeft);
    }

    static Qt::Alignment verticalAlignment(const AttributeReader& attrs)
    {
        return attrs.choice<Qt::Alignment>(
            "valign", {{"top", Qt::AlignTop}, {"center", Qt::AlignVCenter}, {"bottom", Qt::AlignBottom}}, Qt::AlignTop);
    }

    // Position and size; a missing size takes the rest of the band.
    static QRectF readRect(const AttributeReader& attrs, const BandContext& band)
    {
        const double x = attrs.number("x", 0, maxMm, 0);
        const double y = attrs.number("y", 0, maxMm, 0);
        // In a 170 mm band an item at x = 30 without a width gets 140. At x = 170 or beyond
        // nothing is left, and the check below refuses it. A size given outright is not compared
        // with the band.
        const double width = attrs.number("width", 0, maxMm, band.width - x);
        const double height = attrs.number("height", 0, maxMm, band.height - y);
        if (width <= 0 || height <= 0)
            attrs.fail(QStringLiteral("the item has no width or no height"));
        return {x, y, width, height};
    }

    static FontDef readFont(const AttributeReader& attrs, const FontDef& inherited)
    {
        FontDef font;
        font.family = attrs.has("font") ? attrs.required("font") : inherited.family;
        font.pointSize = attrs.number("font-size", 1, 200, inherited.pointSize);
        font.bold = attrs.boolean("bold", inherited.bold);
        font.italic = attrs.boolean("italic", inherited.italic);
        return font;
    }

    // Only fonts that items use are stored, at most one new one per item, so
    // ProjectLimits::maxItems bounds this table as well. The index is 16 bits wide: raising that
    // limit above 65536 would let the cast wrap round to another font.
    quint16 fontIndex(const FontDef& font)
    {
        auto& fonts = project_.fonts;
        const auto found = std::find(fonts.begin(), fonts.end(), font);
        if (found != fonts.end())
            return quint16(found - fonts.begin());
        fonts.push_back(font);
        return quint16(fonts.size() - 1);
    }

    Item readLine()
    {
        const auto attrs = attributes({"x1", "y1", "x2", "y2", "line-width", "from-page"});
        Item item;
        item.kind = ItemKind::Line;
        // Holds two end points, not an area, so readRect does not serve here: a horizontal line
        // has no height, and a line drawn leftwards or upwards has a negative size. Missing
        // coordinates are 0, whatever the band's size.
        item.rect = QRectF(QPointF(attrs.number("x1", 0, maxMm, 0), attrs.number("y1", 0, maxMm, 0)),
                           QPointF(attrs.number("x2", 0, maxMm, 0), attrs.number("y2", 0, maxMm, 0)));
        item.lineWidth = attrs.number("line-width", 0.01, 20, defaultLineWidthMm);
        item.fromPage = readFromPage(attrs);
        expectNoChildren();
        return item;
    }

    Item readBox(const BandContext& band)
    {
        const auto attrs = attributes({REPORT_BOX_ATTRIBUTES, "line-width", "from-page"});
        Item item;
        item.kind = ItemKind::Box;
        item.rect = readRect(attrs, band);
        item.lineWidth = attrs.number("line-width", 0.01, 20, defaultLineWidthMm);
        item.fromPage = readFromPage(attrs);
        expectNoChildren();
        return item;
    }

    Item readImage(const BandContext& band)
    {
        const auto attrs = attributes({REPORT_BOX_ATTRIBUTES, "file", "from-page"});
        Item item;
        item.kind = ItemKind::Image;
        item.rect = readRect(attrs, band);
        item.fromPage = readFromPage(attrs);
        // A relative name is taken from baseDir, an absolute one stays as it is. Cleaning makes
        // "img/../a.png" and "a.png" the same path, so imageIndex finds them to be one image.
        item.image
            = imageIndex(QDir::cleanPath(QDir(baseDir_).filePath(attrs.required("file"))), attrs.position("file"));
        expectNoChildren();
        return item;
    }

    int imageIndex(const QString& path, SourcePos pos)
    {
        auto& images = project_.images;
        const auto found
            = std::find_if(images.begin(), images.end(), [&](const ImageFile& image) { return image.path == path; });
        if (found != images.end())
            return int(found - images.begin());
        // The position is that of the first mention, and later items with the same path reuse it,
        // so a loading fault is reported there. The QImage stays null until loadProjectImages
        // fills it.
        images.push_back({path, pos, QImage()});
        return int(images.size() - 1);
    }

    // Must stay declared before source_, whose constructor is handed this reader: members are
    // built in the order of their declaration.
    QXmlStreamReader xml_;
    SourceLocator source_;
    QString baseDir_;
    Project project_;
    int itemCount_ = 0;
};

// Where a byte stands, as an editor counts lines and columns: the columns
// in characters of UTF-8 (a single-byte encoding counts alike, near enough).
SourcePos bytePosition(const QByteArray& bytes, qsizetype at)
{
    qint64 line = 1;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < at; ++i)
        if (bytes[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    qint64 column = 1;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted. The letter Я is
    // D0 AF: D0 counts, AF does not, so a '<' right after it at the start of a line is in column
    // 2.
    for (qsizetype i = lineStart; i < at; ++i)
        column += (static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80;
    return {line, column};
}

// A start tag with more attributes than any element takes is refused at
// its '<', from a look at the bytes alone: '=' outside quotes within a tag.
// Comments, CDATA sections and declarations are passed over; the reader
// judges them later. The bytes may be UTF-8, a single-byte encoding or
// UTF-16: the characters looked for are ASCII in each.
void refuseCrowdedTags(const QByteArray& bytes)
{
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (bytes[i] != '<')
            continue;
        const qsizetype tag = i;
        char quote = 0;
        int attributes = 0;
        for (++i; i < n; ++i) {
            const char c = bytes[i];
            // Inside quotes only the same quote character has a meaning, so <box file="a=b>c"
            // x="1"> counts two attributes and does not end at the first '>'. A quote left open
            // runs to the end of the bytes.
            if (quote) {
                quote = c == quote ? 0 : quote;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '=') {
                ++attributes;
            } else if (c == '>' || c == '<' || c == '!' || c == '?') {
                break; // the end of the tag, or no start tag at all
            }
        }
        if (attributes > ProjectLimits::maxAttributes)
            throw ProjectSyntaxError(
                bytePosition(bytes, tag),
                QStringLiteral("an element with more than %1 attributes").arg(ProjectLimits::maxAttributes));
        // This '<' may open a tag of its own. Stepping back lets the outer loop's ++i land on it
        // again; otherwise that tag would go uncounted.
        if (i < n && bytes[i] == '<')
            --i;
    }
}

#undef REPORT_TEXT_ATTRIBUTES
#undef REPORT_FLOW_ATTRIBUTES
#undef REPORT_BOX_ATTRIBUTES
#undef REPORT_FONT_ATTRIBUTES

} // namespace

Project parseProject(const QByteArray& bytes, const QString& baseDir)
{
    if (bytes.size() > ProjectLimits::maxBytes) {
        throw ProjectSyntaxError({}, QStringLiteral("the file is larger than %1 bytes").arg(ProjectLimits::maxBytes));
    }
    // Has to come before the parser: the XML reader takes in a tag with all its attributes before
    // it hands over the element, so a check made there would come after that work.
    refuseCrowdedTags(bytes);
    return Parser(bytes, baseDir).run();
}

} // namespace report

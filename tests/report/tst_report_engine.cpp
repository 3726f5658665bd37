// The report engine without windows: loading project files, building pages
// from parameters and connection rows, painting them, and PDF output.

#include "report_test_support.h"
#include "support/pdf_words.h"

#include "report/custom_connection.h"
#include "report/display_text.h"
#include "report/page_builder.h"
#include "report/page_painter.h"
#include "report/pdf_output.h"
#include "report/project_loader.h"
#include "report/project_parser.h"
#include "report/report_error.h"
#include "report/report_project.h"
#include "report/report_system.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QPaintEngine>
#include <QPainter>
#include <QPicture>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <malloc.h>

using namespace reporttest;

namespace {

// Ten letters and 107 blanks, 117 characters in all. The tests look this row up by exact equality,
// so the blanks have to come through the page building untouched; they are dropped only when the
// text is drawn or measured.
const QString signatureLine = QStringLiteral("Специалист") + QString(107, u' ');

// Gives count rows: the first count - 5 of the list below, then four empty rows and the signature.
// A count of 5 takes nothing from the list and 19 takes all 14 entries. Keep count between 5 and
// 19, as a larger one still yields 19 rows.
QStringList letterRows(int count)
{
    // Some entries end in a blank or begin with two. They are compared character for character
    // later, so don't tidy them.
    const QStringList documents = {
        QStringLiteral("- заверенную копию свидительства о рождении ребенка (детей);"),
        QStringLiteral("- заверенную копию трудовой книжки;"),
        QStringLiteral("- заполненное обязательство (прилагается);"),
        QStringLiteral("- выписку из лицевого счета застрахованного лица (за данной выпиской обращаться в "),
        QStringLiteral("орган пенсионного фонда России по месту жительства);"),
        QStringLiteral("- справку из органа пенсионного фонда России по месту жительства о том, что Вашему "),
        QStringLiteral("ребенку (детям) не выплачивается пенсия (пособие) по линии ПФ;"),
        QStringLiteral("- справку из учебного заведения на ребенка (детей) старше 18 лет с указанием даты "),
        QStringLiteral("окончания учебного заведения."),
        QStringLiteral("!!! Указанную справку в дальнейшем необходимо представлять ежегодно в марте и "),
        QStringLiteral("сентябре в отдел пенсионного обслуживания ЦФО ГКРЭ России по Тальвинской "),
        QStringLiteral("области."),
        QStringLiteral("Первая строка свободного текста"),
        QStringLiteral("  и вторая, с отступом"),
    };
    QStringList rows = documents.mid(0, count - 5);
    rows << QString() << QString() << QString() << QString() << signatureLine;
    return rows;
}

// Builds the active report of a project. Connections are looked up by object name among the
// children of owner, so a test must give its connection that parent and name before it calls this.
// A name that isn't found surfaces as a ReportError from the build. Pass a fixed date as today
// when the report prints one, or the result changes from day to day.
report::PageList build(const report::Project& project, QObject* owner, const report::Params& params = {},
                       QDate today = QDate::currentDate())
{
    const report::BuildInput input{
        project, project.activeReport(),
        params,  [owner](const QString& name) {
                                       return owner->findChild<report::CustomConnection*>(name); },
        {},      today};
    return report::buildPages(input);
}

// The parsed project is a temporary that is gone when this returns, while the tests go on using
// the pages, so pages have to stand on their own without the project they were built from.
report::PageList build(const QByteArray& xml, QObject* owner, const report::Params& params = {})
{
    return build(report::parseProject(xml, QString()), owner, params);
}

// Lists the text operations in the order they were added to the page, which is also the order the
// expected lists are written in. Empty texts are listed too: a field without a value appears as an
// empty string and not as a gap.
QStringList texts(const report::Page& page)
{
    QStringList result;
    for (const report::PageOp& op : page) {
        if (op.kind == report::PageOp::Kind::Text)
            result << op.text;
    }
    return result;
}

// Returns the first text operation that equals text exactly, blanks included, or null. The pointer
// leads into the given page, so the page list has to outlive it. Where a text occurs twice, as
// with a page number equal to a row, only the earlier one is found.
const report::PageOp* findText(const report::Page& page, const QString& text)
{
    for (const report::PageOp& op : page) {
        if (op.kind == report::PageOp::Kind::Text && op.text == text)
            return &op;
    }
    return nullptr;
}

// Runs the project file through a report system that writes a PDF.
QString runToPdf(report::ReportProject& project, const QString& pdfPath)
{
    // The report system lives for this one call, so every run hands the project a new engine
    // before it executes. Destination, file name and options must be set by then. Callers needn't
    // open the project first: execute() loads the file if that hasn't been done.
    report::ReportSystem system;
    system.setDefaultDest(report::Destination::File);
    system.setOutputFileName(pdfPath);
    system.settings().options.showStatus = false;
    project.setEngine(&system);
    project.execute();
    return pdfText(pdfPath);
}

// Makes a white image the size of the whole sheet, margins included, at the given resolution.
// Millimetres turn into pixels by way of inches and are cut to whole numbers: 100 mm at 150 dpi
// are 590.55 and become 590 pixels.
QImage blankPage(const QPageLayout& layout, int dpi)
{
    const QSizeF mm = layout.fullRect(QPageLayout::Millimeter).size();
    QImage image(int(mm.width() / 25.4 * dpi), int(mm.height() / 25.4 * dpi), QImage::Format_RGB32);
    // The image has to carry its resolution, since Qt turns point sizes into pixels by it. Without
    // these two lines the text would be scaled for a default resolution and not for dpi. An inch
    // is 0.0254 m.
    image.setDotsPerMeterX(int(dpi / 0.0254));
    image.setDotsPerMeterY(int(dpi / 0.0254));
    // A new QImage has undefined contents, so the fill is needed before pixels are compared or
    // counted.
    image.fill(Qt::white);
    return image;
}

// Paints page index 0 only. Two calls with equal pages and an equal dpi can be compared pixel by
// pixel, which is how the tests show that two inputs look the same.
QImage paintFirstPage(const report::PageList& pages, int dpi)
{
    QImage image = blankPage(pages.layout, dpi);
    QPainter painter(&image);
    report::PagePainter(pages).paint(painter, 0);
    return image;
}

// A device that keeps the text it is given to draw, as it reads from left
// to right: each run as Qt hands it over, turned round when Qt sets it
// right to left, and a line break where a run starts lower down. Format
// characters, which no device draws, are left out.
class TextRecorder : public QPaintDevice {
public:
    QString reading() const { return engine_.reading; }
    // QPaintDevice declares this const yet wants a pointer that can be written through, hence the
    // mutable engine_ below.
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    // The values have to agree with one another, as Qt derives scales from them: 2000 units over
    // 500 mm make 4 units per millimetre, about 101.6 per inch, close to the 100 that the
    // resolution queries get.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return 2000;
        case PdmHeight:
            return 2000;
        case PdmWidthMM:
            return 500;
        case PdmHeightMM:
            return 500;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        // This ratio is asked for as a fixed-point number, so a ratio of 1 is the scale factor
        // itself. If the query fell through to the default, 100 would be read as a ratio far below
        // 1.
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 100; // dots per inch
        }
    }

private:
    // Takes only text; lines, shapes and pictures are accepted and dropped, so boxes on a page
    // don't disturb the reading. Nothing is cleared in begin(), so a recorder serves for one
    // painting and a second one would be added to the first.
    struct Engine : QPaintEngine {
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        Type type() const override { return User; }
        // Appends one run to the reading. Runs are joined in the order Qt hands them over, without
        // any blank put between them, so the result is only as ordered as the drawing itself.
        void drawTextItem(const QPointF& at, const QTextItem& item) override
        {
            // The position arrives in the painter's own coordinates. Mapping it to the device
            // makes runs comparable even when they were drawn under different transforms, as in
            // the playback of a picture.
            const qreal y = painter()->transform().map(at).y();
            // A run must start more than one unit lower, about a quarter of a millimetre, to count
            // as a new line, so rounding within a line makes no break. A run that starts higher
            // than the last adds no break either, and the first run never has one before it.
            if (!reading.isEmpty() && y > lastY + 1)
                reading += u'\n';
            lastY = y;
            QString text;
            for (const QChar c : item.text()) {
                if (c.category() != QChar::Other_Format)
                    text += c;
            }
            // Qt keeps the characters of a right-to-left run in logical order, while the eye meets
            // the last one first. Reversing them gives what is seen: "вонатеП" set right to left
            // reads "Петанов".
            if (item.renderFlags().testFlag(QTextItem::RightToLeft))
                std::reverse(text.begin(), text.end());
            reading += text;
        }
        QString reading;
        qreal lastY = 0;
    };
    mutable Engine engine_;
};

// The first page's text as paper and PDF show it (drawn directly) and as
// the print preview does (recorded as a picture and played back).
QString drawnReading(const report::PageList& pages)
{
    TextRecorder device;
    QPainter painter(&device);
    report::PagePainter(pages).paint(painter, 0);
    painter.end();
    return device.reading();
}

// Records the page first and draws the recording on the same kind of device as drawnReading, so
// the two results can be compared directly and a difference can only come from the detour through
// the picture.
QString previewReading(const report::PageList& pages)
{
    QPicture picture;
    QPainter recorder(&picture);
    report::PagePainter(pages).paint(recorder, 0);
    // The picture is complete only once its painter has ended; playing it back before that would
    // work on unfinished data.
    recorder.end();
    TextRecorder device;
    QPainter player(&device);
    player.drawPicture(0, 0, picture);
    player.end();
    return device.reading();
}

// Every drawing operation of the pages in one line, fonts by their definition.
QStringList opsListing(const report::PageList& pages)
{
    // One line per operation, in drawing order: page from 1, kind, position and size, alignment,
    // wrapping, font, line width and text. Lengths are rounded to a thousandth of a millimetre, so
    // float noise below that doesn't count as a change.
    QStringList lines;
    for (int p = 0; p < pages.pageCount(); ++p) {
        for (const report::PageOp& op : pages.pages[std::size_t(p)]) {
            // Only a text operation uses its resource as an index into the fonts, so the others
            // get a dash. Spelling out the font keeps the listing the same when fonts are merely
            // numbered differently.
            QString font = QStringLiteral("-");
            if (op.kind == report::PageOp::Kind::Text) {
                const report::FontDef& f = pages.fonts.at(op.resource);
                font = QStringLiteral("%1/%2/%3/%4").arg(f.family).arg(f.pointSize).arg(f.bold).arg(f.italic);
            }
            // The text goes in last on purpose: arg() scans the string again for each further
            // value, so a percent sign and digit in a text inserted earlier would be taken for a
            // marker. Line feeds are written as a backslash and n to keep each operation on one
            // line, because the recorded listing is split at line feeds.
            lines << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 \"%11\"")
                         .arg(p + 1)
                         .arg(int(op.kind))
                         .arg(op.x, 0, 'f', 3)
                         .arg(op.y, 0, 'f', 3)
                         .arg(op.width, 0, 'f', 3)
                         .arg(op.height, 0, 'f', 3)
                         .arg(op.alignment)
                         .arg(int(op.wordWrap))
                         .arg(font)
                         .arg(op.lineWidth, 0, 'f', 3)
                         .arg(QString(op.text).replace(u'\n', QStringLiteral("\\n")));
        }
    }
    return lines;
}

// The page (from 1) whose text operations include `text`; 0 when none does.
int pageWith(const report::PageList& pages, const QString& text)
{
    // Searches from the front, so a text that stands on several pages yields the first of them.
    // Callers therefore use texts that occur once.
    for (int p = 0; p < pages.pageCount(); ++p) {
        if (findText(pages.pages[std::size_t(p)], text))
            return p + 1;
    }
    return 0;
}

// Rows of ink in a painted page: for every run of rows that hold dark
// pixels, its top and bottom row and its leftmost and rightmost dark pixel.
struct InkLine {
    // All four are pixel indexes of the outermost dark pixels themselves, so a run of one row has
    // an equal top and bottom.
    int top = 0, bottom = 0, left = 0, right = 0;
};

// Scans the image row by row and merges neighbouring rows with ink into one entry. A single row
// without ink closes the entry, so a mark above a letter becomes a line of its own unless other
// ink beside it fills the gap.
QList<InkLine> inkLines(const QImage& image)
{
    QList<InkLine> lines;
    bool inLine = false;
    for (int y = 0; y < image.height(); ++y) {
        int left = -1, right = -1;
        for (int x = 0; x < image.width(); ++x) {
            // Pixels lighter than mid grey are passed over, which keeps the pale fringe of
            // smoothed letters from widening a line.
            if (qGray(image.pixel(x, y)) >= 128)
                continue;
            if (left < 0)
                left = x;
            right = x;
        }
        if (left < 0) {
            inLine = false;
            continue;
        }
        // A new entry starts from this row's own values, so the widening below leaves it unchanged
        // the first time and only later rows extend it.
        if (!inLine)
            lines.append({y, y, left, right});
        InkLine& line = lines.last();
        line.bottom = y;
        line.left = std::min(line.left, left);
        line.right = std::max(line.right, right);
        inLine = true;
    }
    return lines;
}

// The break between the sentence and the quoted path is a lone carriage return, without a line
// feed. It belongs to the message, and the tests compare the whole string.
QString expectedMessage(const QString& path)
{
    return QStringLiteral("The following reporting project does not exist:\r\"%1\"").arg(path);
}

// Numbers run from 1 and a word follows each of them, so a search for a number with its blank
// can't hit a longer number: "Строка 19 " isn't part of "Строка 190 отчёта".
QStringList numberedRows(int count)
{
    QStringList rows;
    for (int i = 1; i <= count; ++i)
        rows << QStringLiteral("Строка %1 отчёта").arg(i);
    return rows;
}

// A file that can't be opened gives the same empty array as an empty one; compare it with contents
// known to be there.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Bytes the process has allocated and not freed.
qint64 heapInUse()
{
    // Two figures are added because the allocator serves large blocks by mapping them separately,
    // and those don't appear in the first. The absolute value means little, so callers take the
    // difference of two calls.
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

} // namespace

// Each private slot is a test that Qt Test runs by itself, and one ending in _data fills the table
// for the test of the same name, which then runs once per row. The class has no fields: every test
// makes its own owner, connections and folder, so tests don't depend on their order. A new test
// must be declared here as a slot, or it won't run.
class TestReportEngine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void brokenProjectFilesAreRejected_data();
    void brokenProjectFilesAreRejected();
    void documentedExampleRuns();
    void detailBreaksOntoNewPagesWithHeaderAndFooter();
    void letterCarriesParametersAndRows_data();
    void letterCarriesParametersAndRows();
    void rowWalkFollowsTheDataIndex_data();
    void rowWalkFollowsTheDataIndex();
    void rowValuesAreTakenAsWritten();
    void runErrorsAreReported_data();
    void runErrorsAreReported();
    void missingProjectFileThenFound();
    void loadedProjectIsKeptWhenTheFileChanges();
    void parametersSurviveLoadingAndEmptyValuesRemoveThem();
    void activeReportRuns_data();
    void activeReportRuns();
    void trailingBlanksDoNotShiftAlignedText_data();
    void trailingBlanksDoNotShiftAlignedText();
    void valuesDrawAsTheyReadInTheWindow_data();
    void valuesDrawAsTheyReadInTheWindow();
    void linesAndBoxesHaveTheirWidthInMillimetres();
    void longReportStaysSmall();
    void aPdfIsWrittenWholeOrNotAtAll_data();
    void aPdfIsWrittenWholeOrNotAtAll();
    void versionOneLetterPrintsAsBefore();
    void growingItemsPushWhatStandsUnderThem_data();
    void growingItemsPushWhatStandsUnderThem();
    void aPushedItemGrowsIntoItsOwnRoomFirst_data();
    void aPushedItemGrowsIntoItsOwnRoomFirst();
    void paragraphsJustifyIndentAndSpaceTheirLines();
    void lastRowsStayTogether_data();
    void lastRowsStayTogether();
    void letterNeverBeginsAPageWithTheSignature();
    void dateFollowsTheProjectNotTheWorkstation_data();
    void dateFollowsTheProjectNotTheWorkstation();
};

void TestReportEngine::brokenProjectFilesAreRejected_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("line"); // 0: the message names no line
    QTest::addColumn<QString>("problem");

    const auto inTitle = [](const QString& items) {
        return projectWithBands(QStringLiteral("<title height=\"20\">\n%1\n</title>").arg(items));
    };
    QTest::newRow("not XML") << QByteArray("this is no project\n") << 1 << QString();
    QTest::newRow("cut short") << QByteArray("<project version=\"1\">\n<report name=\"R\">\n") << 3
                               << QStringLiteral("Premature end of document");
    QTest::newRow("unknown element") << projectWithBands(QStringLiteral("<band height=\"5\"/>")) << 5
                                     << QStringLiteral("unknown element <band> in <report>");
    QTest::newRow("unknown attribute") << inTitle(QStringLiteral("<text colour=\"red\">x</text>")) << 6
                                       << QStringLiteral("unknown attribute \"colour\"");
    QTest::newRow("not a number") << projectWithBands(QStringLiteral("<title height=\"tall\"/>")) << 5
                                  << QStringLiteral("\"height\" has the value \"tall\"; expected a number");
    QTest::newRow("number out of range") << inTitle(QStringLiteral("<text font-size=\"0\">x</text>")) << 6
                                         << QStringLiteral("\"font-size\" has the value \"0\"");
    QTest::newRow("not a known word") << inTitle(QStringLiteral("<text align=\"middle\">x</text>")) << 6
                                      << QStringLiteral("expected left, center, right");
    QTest::newRow("missing active report")
        << QByteArray("<project version=\"1\" active=\"Letter\">\n<report name=\"Other\"/>\n</project>") << 1
        << QStringLiteral("the active report \"Letter\" is not in the project");
    QTest::newRow("no report") << QByteArray("<project version=\"1\">\n</project>\n") << 1
                               << QStringLiteral("the project has no <report>");
    QTest::newRow("unknown version") << QByteArray("<project version=\"2\"><report name=\"R\"/></project>") << 1
                                     << QStringLiteral("only version \"1\"");
    QTest::newRow("two reports of one name")
        << QByteArray("<project version=\"1\">\n<report name=\"R\"/>\n<report name=\"R\"/>\n</project>") << 3
        << QStringLiteral("a second report named \"R\"");
    QTest::newRow("field outside the detail band") << inTitle(QStringLiteral("<field name=\"stroka\"/>")) << 6
                                                   << QStringLiteral("<field> belongs in the <detail> band");
    QTest::newRow("text between elements") << projectWithBands(QStringLiteral("<title height=\"5\">loose</title>")) << 5
                                           << QStringLiteral("unexpected text");
    // A sheet of A5 is 148 mm wide and the two margins take 160 mm.
    QTest::newRow("margins leave no room")
        << projectWithBands(QString(), QStringLiteral("<page size=\"A5\" margin-left=\"80\" margin-right=\"80\"/>"))
        << 4 << QStringLiteral("the margins leave no room");
    // Neither band is wrong alone: together they take 60 mm on a page 60 mm high that has margins
    // besides. That is why the message names the line of the report and not that of a band.
    QTest::newRow("header and footer leave no room")
        << projectWithBands(QStringLiteral("<page-header height=\"30\"/><page-footer height=\"30\"/>")) << 3
        << QStringLiteral("the page header and footer leave no room");
    QTest::newRow("entity declarations") << QByteArray(
        "<?xml version=\"1.0\"?>\n<!DOCTYPE project [<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>\n<project version=\"1\">&b;</project>")
                                         << 2 << QStringLiteral("a document type declaration is not allowed");
    QTest::newRow("external entity") << QByteArray(
        "<!DOCTYPE project SYSTEM \"file:///etc/passwd\">\n<project version=\"1\"/>")
                                     << 1 << QStringLiteral("a document type declaration is not allowed");
    // XML itself knows only five named entities, and this one, familiar from HTML, isn't among
    // them. Only the name is asked for, as the rest of the wording comes from the XML reader.
    QTest::newRow("undeclared entity") << inTitle(QStringLiteral("<text>&nbsp;</text>")) << 6 << QStringLiteral("nbsp");
    QTest::newRow("processing instruction")
        << QByteArray("<project version=\"1\">\n<?run rm -rf /?>\n<report name=\"R\"/></project>") << 2
        << QStringLiteral("processing instructions are not allowed");
    // A hundred thousand boxes are opened and none is closed. The error must come at the second
    // one, so the parser doesn't follow the nesting down and the missing end tags are never
    // reached.
    QTest::newRow("deep nesting") << inTitle(QString(QStringLiteral("<box>")).repeated(100000)) << 6
                                  << QStringLiteral("<box> cannot contain <box>");
    // One more than the limit of 10000. Lines are allowed in a title, so nothing but their number
    // is wrong.
    QTest::newRow("too many items") << inTitle(QString(QStringLiteral("<line/>")).repeated(10001)) << 6
                                    << QStringLiteral("more than 10000 items");
    // What items that grow, paragraphs, page rules and dates may be given.
    QTest::newRow("justified without wrapping")
        << inTitle(QStringLiteral("<text align=\"justify\" wrap=\"false\">x</text>")) << 6
        << QStringLiteral("a justified text breaks its lines");
    // The first line would be left with 20 - 20 = 0 mm, so an indent equal to the width is already
    // too much.
    QTest::newRow("indent as wide as the item") << inTitle(QStringLiteral("<text width=\"20\" indent=\"20\">x</text>"))
                                                << 6 << QStringLiteral("the indent leaves no room");
    QTest::newRow("line spacing out of range")
        << inTitle(QStringLiteral("<param name=\"a\" line-spacing=\"0.1\"/>")) << 6
        << QStringLiteral("\"line-spacing\" has the value \"0.1\"; expected a number from 0.5 to 5");
    QTest::newRow("growing in the page footer")
        << projectWithBands(QStringLiteral("<page-footer height=\"5\">\n<text grow=\"true\">x</text></page-footer>"))
        << 6 << QStringLiteral("items in <page-footer> cannot grow");
    QTest::newRow("grow is a word") << inTitle(QStringLiteral("<text grow=\"yes\">x</text>")) << 6
                                    << QStringLiteral("expected true, false");
    QTest::newRow("blanks is a word") << inTitle(QStringLiteral("<text blanks=\"trim\">x</text>")) << 6
                                      << QStringLiteral("expected keep, collapse");
    QTest::newRow("from-page not whole") << inTitle(QStringLiteral("<line from-page=\"1.5\"/>")) << 6
                                         << QStringLiteral(
                                                "\"from-page\" has the value \"1.5\"; expected a whole number");
    QTest::newRow("from-page zero") << inTitle(QStringLiteral("<box from-page=\"0\"/>")) << 6
                                    << QStringLiteral("\"from-page\" has the value \"0\"");
    // The first value above the range, one past the upper limit of 1000.
    QTest::newRow("keep-last out of range")
        << projectWithBands(QStringLiteral("<detail height=\"5\" connection=\"Con\" keep-last=\"1001\"/>")) << 5
        << QStringLiteral("\"keep-last\" has the value \"1001\"; expected a number from 0 to 1000");
    QTest::newRow("keep-last on a title") << projectWithBands(QStringLiteral("<title height=\"5\" keep-last=\"2\"/>"))
                                          << 5 << QStringLiteral("unknown attribute \"keep-last\"");
    QTest::newRow("unknown locale") << inTitle(QStringLiteral("<date locale=\"Russian\"/>")) << 6
                                    << QStringLiteral("expected a locale such as ru_RU");
    QTest::newRow("locale on a page number") << inTitle(QStringLiteral("<page-number locale=\"ru_RU\"/>")) << 6
                                             << QStringLiteral("unknown attribute \"locale\"");
    QByteArray oversized = projectWithBands(QString());
    // The filler alone is 4 x 1024 x 1024 = 4194304 bytes, exactly the limit, so the project
    // around it takes the file over. It stands in an XML comment, and the message names no line
    // because the file is refused for its size and not for a place in it.
    oversized.append("<!--").append(QByteArray(4 * 1024 * 1024, 'x')).append("-->");
    QTest::newRow("oversized file") << oversized << 0 << QStringLiteral("larger than 4194304 bytes");
    QTest::newRow("missing image") << inTitle(QStringLiteral("<image width=\"10\" height=\"10\" file=\"none.png\"/>"))
                                   << 6 << QStringLiteral("none.png\" does not exist");
    // The test writes fake.png as plain text beside the project, whereas none.png in the row above
    // is never made. Both names are relative, so they are looked up in the folder of the project
    // file.
    QTest::newRow("not an image") << inTitle(QStringLiteral("<image width=\"10\" height=\"10\" file=\"fake.png\"/>"))
                                  << 6 << QStringLiteral("fake.png\" is not an image");
    // A header that asks for more memory than the image reader allows.
    QTest::newRow("an image too large to hold")
        << inTitle(QStringLiteral("<image width=\"10\" height=\"10\" file=\"%1\"/>")
                       .arg(sourcePath(QStringLiteral("tests/report/data/10000x10000.png"))))
        << 6 << QStringLiteral("10000x10000.png\" is too large: 10000 × 10000 pixels");
}

// Loads each broken file through ReportProject and checks the message in three parts: a fixed
// beginning with the path, the line if one is expected, and the wording of the problem. The column
// isn't checked beyond being named.
void TestReportEngine::brokenProjectFilesAreRejected()
{
    QFETCH(QByteArray, content);
    QFETCH(int, line);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.rav"));
    writeFile(path, content);
    writeFile(dir.filePath(QStringLiteral("fake.png")), "no picture in here");

    // The owner is declared before the project it is the parent of, so it is destroyed after it.
    // The other way round, the owner would delete a child that lives on the stack. The same order
    // matters in the tests below.
    QObject owner;
    report::ReportProject project(&owner);
    project.setProjectFile(path);
    try {
        project.open();
        QFAIL("the broken file was loaded");
    } catch (const report::ReportError& error) {
        const QString message = error.message();
        QVERIFY2(message.startsWith(QStringLiteral("The reporting project \"%1\" cannot be read: ").arg(path)),
                 qPrintable(message));
        if (line > 0)
            QVERIFY2(message.contains(QStringLiteral("line %1, column ").arg(line)), qPrintable(message));
        QVERIFY2(message.contains(problem), qPrintable(message));
    }
    // A load that failed must leave the project unloaded, so that a later open() tries again.
    QVERIFY(!project.isLoaded());
}

// Takes the example out of the format description and runs it, so the documentation can't drift
// away from the parser unnoticed. Changing the example's texts, fields or file names means
// changing the checks here as well.
void TestReportEngine::documentedExampleRuns()
{
    QFile doc(sourcePath(QStringLiteral("docs/report-format.md")));
    QVERIFY(doc.open(QIODevice::ReadOnly));
    const QString markdown = QString::fromUtf8(doc.readAll());
    // The match is lazy, so it stops at the first closing fence, and the dot has to match line
    // feeds for a block of several lines. Only the first XML block of the document is used.
    const QRegularExpression xmlBlock(QStringLiteral("```xml\\n(.*?)```"),
                                      QRegularExpression::DotMatchesEverythingOption);
    const QString example = xmlBlock.match(markdown).captured(1);
    QVERIFY(!example.isEmpty());

    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("inventory.rav")), example.toUtf8());
    // The example names a logo, and a missing image would make the load fail, so one is made in
    // the same folder before the project runs.
    QImage logo(40, 40, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    QVERIFY(logo.save(dir.filePath(QStringLiteral("logo.png"))));

    QObject owner;
    auto* items = new report::CustomConnection(&owner);
    items->setObjectName(QStringLiteral("Items"));
    // The three callbacks share the work: opening sets the number of rows, the second declares the
    // fields, and the third writes one value per field in the order of declaration. The data index
    // starts at 0, so the last of the 70 rows has index 69 and prints as "Article 70" with a count
    // of 700.
    items->onOpen = [](report::CustomConnection& c) { c.setDataRows(70); };
    items->onGetCols = [](report::CustomConnection& c) {
        c.declareField(QStringLiteral("number"), report::DataType::dtString, 5, QStringLiteral("number"), {});
        c.declareField(QStringLiteral("article"), report::DataType::dtString, 60, QStringLiteral("article"), {});
        c.declareField(QStringLiteral("count"), report::DataType::dtString, 5, QStringLiteral("count"), {});
    };
    items->onGetRow = [](report::CustomConnection& c) {
        c.writeStrData({}, QString::number(c.dataIndex() + 1));
        c.writeStrData({}, QStringLiteral("Article %1").arg(c.dataIndex() + 1));
        c.writeStrData({}, QString::number(10 * (c.dataIndex() + 1)));
    };
    report::ReportProject project(&owner);
    project.setProjectFile(dir.filePath(QStringLiteral("inventory.rav")));
    project.setParam(QStringLiteral("office"), QStringLiteral("Main office\nSecond floor"));
    const QString text = runToPdf(project, dir.filePath(QStringLiteral("inventory.pdf")));

    QCOMPARE(project.project()->activeReport().name, QStringLiteral("Inventory"));
    QVERIFY(!project.project()->images.at(0).image.isNull());
    // In the text read from the PDF, pages are separated by a form feed. Empty parts are skipped
    // so that a separator at the end doesn't count as a third page.
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), 2);
    for (int i = 0; i < pages.size(); ++i) {
        QVERIFY(pages[i].contains(QStringLiteral("Inventory list")));
        QVERIFY(pages[i].contains(QStringLiteral("Page %1 of 2").arg(i + 1)));
    }
    QVERIFY(text.indexOf(QStringLiteral("Main office")) < text.indexOf(QStringLiteral("Second floor")));
    QVERIFY(text.indexOf(QStringLiteral("Article 69")) < text.indexOf(QStringLiteral("Article 70")));
    QVERIFY(pages[1].contains(QStringLiteral("Checked and signed:")));
    // This text belongs to a report of the example that isn't the active one, so none of it may be
    // printed.
    QVERIFY(!text.contains(QStringLiteral("A draft no one runs")));
}

// Page 100 x 60 mm, margins 5: the body between header and footer holds
// 40 mm, four detail rows of 10 mm, three under the title on page one.
void TestReportEngine::detailBreaksOntoNewPagesWithHeaderAndFooter()
{
    const QByteArray xml = projectWithBands(QStringLiteral(R"(
        <page-header height="5"><text>Header</text><date x="50" width="40"/></page-header>
        <title height="10"><text>Title</text></title>
        <detail height="10" connection="Con"><field name="stroka"/></detail>
        <summary height="10"><text>Summary</text></summary>
        <page-footer height="5"><page-number format="%p/%c"/></page-footer>)"));
    QObject owner;
    QStringList rows;
    for (int i = 1; i <= 10; ++i)
        rows << QStringLiteral("row %1").arg(i);
    ListConnection con(&owner, rows);
    // The date is passed in rather than read from the clock, so the expected text and the page
    // can't fall on different days around midnight.
    const QDate today(2024, 3, 9);
    const report::PageList pages = build(report::parseProject(xml, {}), &owner, {}, today);

    QCOMPARE(pages.pageCount(), 3);
    const QString date = QLocale::system().toString(today, QLocale::ShortFormat);
    // The three pages hold 3 + 4 + 3 rows. On the last one the rows take 30 mm and the summary the
    // remaining 10 mm. Header texts come first and the footer last, and the footer shows the total
    // even on page one, though that total is known only when all the rows are placed.
    const QList<QStringList> expected = {
        {"Header", date, "Title", "row 1", "row 2", "row 3", "1/3"},
        {"Header", date, "row 4", "row 5", "row 6", "row 7", "2/3"},
        {"Header", date, "row 8", "row 9", "row 10", "Summary", "3/3"},
    };
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(texts(pages.pages[i]), expected[i]);
        // The header begins at the top margin of 5 mm and the footer at 60 - 5 - 5 = 50 mm, on
        // every page and however full the body is.
        QCOMPARE(findText(pages.pages[i], QStringLiteral("Header"))->y, 5.0f);
        QCOMPARE(findText(pages.pages[i], QStringLiteral("%1/3").arg(i + 1))->y, 50.0f);
    }
    // Under the header the body begins at 5 + 5 = 10 mm, and with no title on page two the first
    // row stands right there. On page three, three rows reach from 10 to 40 mm, and the summary
    // follows.
    QCOMPARE(findText(pages.pages[1], QStringLiteral("row 4"))->y, 10.0f);
    QCOMPARE(findText(pages.pages[2], QStringLiteral("Summary"))->y, 40.0f);
}

void TestReportEngine::letterCarriesParametersAndRows_data()
{
    // The smallest and the largest count that letterRows supports: only the empty rows with the
    // signature, or the whole list before them.
    QTest::addColumn<int>("rowCount");
    QTest::newRow("nothing ticked") << 5;
    QTest::newRow("all ticked, two lines of free text") << 19;
}

// Follows the shipped letter in three stages: the values in the drawing operations, the width of
// every row in the font it is drawn in, and the text read back from a PDF.
void TestReportEngine::letterCarriesParametersAndRows()
{
    QFETCH(int, rowCount);
    const QString letterFile = sourcePath(QStringLiteral("letter/rav/Lomb.rav"));
    const QString address = QStringLiteral("ул. Луговая, д. 5, кв. 17\nг. Тальвинск\nТальвинская обл.");
    const report::Params params{{QStringLiteral("nampns"), QStringLiteral("Иванова Мария Петровна")},
                                {QStringLiteral("adr"), address},
                                {QStringLiteral("delo"), QStringLiteral("40317")}};
    QObject owner;
    ListConnection con(&owner, letterRows(rowCount));
    // Guards against a count that letterRows can't supply, which would otherwise make the checks
    // below look at fewer rows than the table says.
    QCOMPARE(con.rows.size(), rowCount);

    // The page as drawing operations: values arrive exactly as handed over.
    const report::Project loaded = report::loadProjectFile(letterFile);
    const report::PageList pages = build(loaded, &owner, params);
    QCOMPARE(pages.pageCount(), 1);
    const QStringList shown = texts(pages.pages[0]);
    // Comparing the tail of the page shows more than that the rows are present: they are in order,
    // complete with blanks and empty rows, and no other text is drawn after them.
    QCOMPARE(shown.mid(shown.size() - rowCount), con.rows);
    QVERIFY(shown.contains(address));
    QVERIFY(shown.contains(signatureLine));

    // Every row stays on one line of the text width, at the font it is drawn in.
    QImage device(10, 10, QImage::Format_RGB32);
    device.setDotsPerMeterX(int(1200 / 0.0254));
    device.setDotsPerMeterY(int(1200 / 0.0254));
    for (const QString& row : std::as_const(con.rows)) {
        const report::PageOp* op = findText(pages.pages[0], row);
        QVERIFY(op);
        const report::FontDef& def = pages.fonts.at(op->resource);
        QFont font(def.family);
        font.setPointSizeF(def.pointSize);
        // The row is measured as it is drawn, after displayText() has cut trailing blanks. The
        // signature row therefore counts as its one word, without the 107 blanks behind it.
        const double widthMm = QFontMetricsF(font, &device).horizontalAdvance(report::displayText(row)) / 1200 * 25.4;
        QVERIFY2(widthMm <= op->width, qPrintable(QStringLiteral("%1 mm: %2").arg(widthMm).arg(row)));
    }

    // And on paper, read back from the PDF.
    QTemporaryDir dir;
    report::ReportProject project(&owner);
    project.setProjectFile(letterFile);
    for (auto it = params.begin(); it != params.end(); ++it)
        project.setParam(it.key(), it.value());
    const QString text = runToPdf(project, dir.filePath(QStringLiteral("letter.pdf")));
    QVERIFY2(text.contains(QStringLiteral("Иванова Мария Петровна")), qPrintable(text));
    // Only 40317 was passed as the parameter; the part before the slash comes from the letter.
    QVERIFY(text.contains(QStringLiteral("48/40317")));
    qsizetype at = 0;
    for (const QString& line : address.split(u'\n')) {
        // Each search starts where the last line was found, so the lines must come in the order of
        // the address.
        at = text.indexOf(line, at);
        QVERIFY2(at >= 0, qPrintable(line));
    }
    // From here on the rows have to follow the heading. Blank rows leave nothing to find in a PDF
    // and are skipped, and the others are searched without their outer blanks. Each hit must lie
    // beyond the one before, and a row that isn't found gives -1 and fails the same check.
    at = text.indexOf(QStringLiteral("следующие документы:"));
    for (const QString& row : std::as_const(con.rows)) {
        if (row.trimmed().isEmpty())
            continue;
        const qsizetype next = text.indexOf(row.trimmed(), at);
        QVERIFY2(next > at, qPrintable(row));
        at = next;
    }
}

void TestReportEngine::rowWalkFollowsTheDataIndex_data()
{
    // With 10 mm rows on a page 60 mm high with margins of 5 mm, five rows fit, so 12 rows take
    // three pages. The row without data shows that the connection is opened even when there is
    // nothing to print.
    QTest::addColumn<int>("rowCount");
    QTest::newRow("no rows") << 0;
    QTest::newRow("one row") << 1;
    QTest::newRow("several pages of rows") << 12;
}

void TestReportEngine::rowWalkFollowsTheDataIndex()
{
    QFETCH(int, rowCount);
    QObject owner;
    QStringList rows;
    for (int i = 0; i < rowCount; ++i)
        rows << QStringLiteral("value %1").arg(i);
    ListConnection con(&owner, rows);
    const report::PageList pages = build(
        projectWithBands(QStringLiteral("<detail height=\"10\" connection=\"Con\"><field name=\"stroka\"/></detail>")),
        &owner);

    // One opening and one request for the columns per run, whatever the number of rows or pages. A
    // page break mustn't start the connection again.
    QCOMPARE(con.opens, 1);
    QCOMPARE(con.columnRequests, 1);
    QList<int> indexes;
    for (int i = 0; i < rowCount; ++i)
        indexes << i;
    // Every index from 0 is visited once and in order, with no reading ahead and no second visit
    // when a row moves to the next page.
    QCOMPARE(con.rowIndexes, indexes);
    // Round brackets matter here: they make a list of rowCount entries that each hold rowCount.
    // Braces would make a list of two numbers.
    QCOMPARE(con.rowCounts, QList<int>(rowCount, rowCount));
    QStringList shown;
    for (const report::Page& page : pages.pages)
        shown << texts(page);
    QCOMPARE(shown, rows);
}

// Covers rows that write fewer values than there are fields. The first argument of writeStrData is
// the formatted text and is shown when given; otherwise the native one is shown, with its blanks.
void TestReportEngine::rowValuesAreTakenAsWritten()
{
    QObject owner;
    auto* con = new report::CustomConnection(&owner);
    con->setObjectName(QStringLiteral("Con"));
    con->onOpen = [](report::CustomConnection& c) { c.setDataRows(3); };
    con->onGetCols = [](report::CustomConnection& c) {
        c.declareField(QStringLiteral("a"), report::DataType::dtString, 10, QStringLiteral("a"), {});
        c.declareField(QStringLiteral("b"), report::DataType::dtString, 10, QStringLiteral("b"), {});
    };
    con->onGetRow = [](report::CustomConnection& c) {
        if (c.dataIndex() == 0)
            c.writeStrData({}, QStringLiteral("  native, blanks kept  "));
        if (c.dataIndex() == 2) {
            c.writeStrData(QStringLiteral("formatted"), QStringLiteral("native"));
            c.writeStrData({}, {});
        }
    };
    // The second field is asked for as "B" though it was declared as "b", so field names are
    // matched without regard to case.
    const report::PageList pages = build(projectWithBands(QStringLiteral(R"(<detail height="5" connection="Con">
            <field name="a" width="40"/><field name="B" x="45" width="40"/></detail>)")),
                                         &owner);
    // Row 0 writes only its first field, row 1 nothing, row 2 both.
    QCOMPARE(texts(pages.pages[0]),
             (QStringList{QStringLiteral("  native, blanks kept  "), QString(), QString(), QString(),
                          QStringLiteral("formatted"), QString()}));
}

// Each detail band is sound XML that parses, and fails only when it meets the connection, so the
// errors here carry no line number.
void TestReportEngine::runErrorsAreReported_data()
{
    QTest::addColumn<QString>("detail");
    QTest::addColumn<int>("valuesPerRow");
    QTest::addColumn<QString>("message");
    QTest::newRow("no such connection") << QStringLiteral(
        "<detail height=\"5\" connection=\"Nowhere\"><field name=\"stroka\"/></detail>")
                                        << 1 << QStringLiteral("The data connection \"Nowhere\" was not found");
    QTest::newRow("no such field") << QStringLiteral(
        "<detail height=\"5\" connection=\"Con\"><field name=\"line\"/></detail>")
                                   << 1 << QStringLiteral("The data connection \"Con\" has no field \"line\"");
    QTest::newRow("more values than fields")
        << QStringLiteral("<detail height=\"5\" connection=\"Con\"><field name=\"stroka\"/></detail>") << 2
        << QStringLiteral("The data connection \"Con\" got more values than its 1 field(s)");

    // Boxes of a staircase, every step in view from every one of the boxes
    // under them that lie over one another.
    QString tangle;
    // Box k begins at 0.05 k mm, always ends at 80 mm and is 1 + 0.001 k mm high. Each one thus
    // starts further right and reaches lower than the one before, which leaves a strip of every
    // box open to what lies below. The last, k = 1499, begins at 74.95 mm and is 2.499 mm high,
    // still well above the next boxes at 10 mm.
    for (int k = 0; k < 1500; ++k) {
        tangle += QStringLiteral("<box x=\"%1\" width=\"%2\" height=\"%3\"/>")
                      .arg(k * 0.05, 0, 'f', 2)
                      .arg(80 - k * 0.05, 0, 'f', 2)
                      .arg(1 + k * 0.001, 0, 'f', 3);
    }
    // Each of these 1400 boxes stands under all 1500 steps, which makes 1500 x 1400 = 2100000
    // pairs and passes the limit of 2000000. The number of items, 2901 with the field, stays below
    // the parser's 10000, so this limit is the one that strikes.
    tangle += QString(QStringLiteral("<box y=\"10\" width=\"80\" height=\"1\"/>")).repeated(1400);
    QTest::newRow("growing items in a tangle")
        << QStringLiteral("<detail height=\"20\" connection=\"Con\">%1<field name=\"stroka\" y=\"12\" grow=\"true\"/>"
                          "</detail>")
               .arg(tangle)
        << 1 << QStringLiteral("The items of a band stand under one another in more than 2000000 ways");
}

void TestReportEngine::runErrorsAreReported()
{
    QFETCH(QString, detail);
    QFETCH(int, valuesPerRow);
    QFETCH(QString, message);
    QObject owner;
    ListConnection con(&owner, {QStringLiteral("x")});
    // ListConnection writes one value per row by itself, and the loop adds the others up to
    // valuesPerRow. With 1 it adds none, so the rows about missing names run with ordinary data.
    con.onRow = [&](int) {
        for (int i = 1; i < valuesPerRow; ++i)
            con.connection->writeStrData({}, QStringLiteral("extra"));
    };
    try {
        build(projectWithBands(detail), &owner);
        QFAIL("the report ran");
    } catch (const report::ReportError& error) {
        QCOMPARE(error.message(), message);
    }
}

// A failed open() may not be remembered: the second try gives the same message, and once the file
// is there the same project object loads it. At first even the folder is missing, which has to
// read the same as a missing file.
void TestReportEngine::missingProjectFileThenFound()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("RAV/Lomb.rav"));
    QObject owner;
    report::ReportProject project(&owner);
    project.setProjectFile(path);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            project.open();
            QFAIL("a missing file was loaded");
        } catch (const report::ReportError& error) {
            QCOMPARE(error.message(), expectedMessage(path));
            // The exception gives the same text in two ways, and what() must hold it as UTF-8, so
            // paths with other letters survive.
            QCOMPARE(QString::fromUtf8(error.what()), expectedMessage(path));
        }
        QVERIFY(!project.isLoaded());
    }
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("RAV")));
    writeFile(path, projectWithBands(QStringLiteral("<title height=\"5\"><text>found</text></title>")));
    project.open();
    QVERIFY(project.isLoaded());
}

// Once loaded, a project stays as it was: neither another open() nor a changed or deleted file
// alters what it prints. Each run writes a PDF of its own name, so no check can read the result of
// an earlier run.
void TestReportEngine::loadedProjectIsKeptWhenTheFileChanges()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("project.rav"));
    writeFile(path, projectWithBands(QStringLiteral("<title height=\"5\"><text>first layout</text></title>")));
    QObject owner;
    report::ReportProject project(&owner);
    project.setProjectFile(path);
    QVERIFY(runToPdf(project, dir.filePath(QStringLiteral("1.pdf"))).contains(QStringLiteral("first layout")));

    writeFile(path, projectWithBands(QStringLiteral("<title height=\"5\"><text>second layout</text></title>")));
    project.open();
    QVERIFY(runToPdf(project, dir.filePath(QStringLiteral("2.pdf"))).contains(QStringLiteral("first layout")));
    QVERIFY(QFile::remove(path));
    QVERIFY(runToPdf(project, dir.filePath(QStringLiteral("3.pdf"))).contains(QStringLiteral("first layout")));
}

// Parameters belong to the project object and not to the loaded file, so they may be set before
// loading. Setting an empty value takes the name out of the list, and asking for it then gives an
// empty string.
void TestReportEngine::parametersSurviveLoadingAndEmptyValuesRemoveThem()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("project.rav"));
    writeFile(path,
              projectWithBands(QStringLiteral(
                  "<title height=\"30\"><param name=\"a\" height=\"10\"/><param name=\"b\" y=\"10\" height=\"10\"/>"
                  "<text y=\"20\" height=\"10\">end</text></title>")));
    QObject owner;
    report::ReportProject project(&owner);
    project.setProjectFile(path);
    project.setParam(QStringLiteral("a"), QStringLiteral("set before loading"));
    project.setParam(QStringLiteral("b"), QStringLiteral("replaced"));
    project.setParam(QStringLiteral("b"), QStringLiteral("removed again"));
    project.setParam(QStringLiteral("b"), QString());
    QCOMPARE(project.paramNames(), QStringList{QStringLiteral("a")});
    QCOMPARE(project.param(QStringLiteral("b")), QString());

    QString text = runToPdf(project, dir.filePath(QStringLiteral("1.pdf")));
    QVERIFY2(text.contains(QStringLiteral("set before loading")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("removed again")));

    // Clearing the parameters leaves the layout loaded. The fixed text "end" proves that the
    // second PDF was really printed and isn't merely empty.
    project.clearParams();
    QVERIFY(project.paramNames().isEmpty());
    text = runToPdf(project, dir.filePath(QStringLiteral("2.pdf")));
    QVERIFY(!text.contains(QStringLiteral("set before loading")));
    QVERIFY(text.contains(QStringLiteral("end")));
}

void TestReportEngine::activeReportRuns_data()
{
    QTest::addColumn<QString>("activeAttribute");
    QTest::addColumn<QString>("expected");
    QTest::newRow("marked active") << QStringLiteral(" active=\"Second\"") << QStringLiteral("second report");
    QTest::newRow("none marked: the first") << QString() << QStringLiteral("first report");
}

void TestReportEngine::activeReportRuns()
{
    QFETCH(QString, activeAttribute);
    QFETCH(QString, expected);
    // Both reports sit in one project and differ only in their text, so the text on the page tells
    // which one ran.
    const QByteArray xml
        = QStringLiteral("<project version=\"1\"%1>"
                         "<report name=\"First\"><title height=\"5\"><text>first report</text></title></report>"
                         "<report name=\"Second\"><title height=\"5\"><text>second report</text></title></report>"
                         "</project>")
              .arg(activeAttribute)
              .toUtf8();
    QObject owner;
    QCOMPARE(texts(build(xml, &owner).pages[0]), QStringList{expected});
}

void TestReportEngine::trailingBlanksDoNotShiftAlignedText_data()
{
    QTest::addColumn<QString>("align");
    QTest::newRow("centred") << QStringLiteral("center");
    QTest::newRow("right-aligned") << QStringLiteral("right");
}

// Paints the same two lines with and without trailing blanks and compares the images. Blanks that
// counted towards the width would move centred text to the left by half of it and right-aligned
// text by all of it.
void TestReportEngine::trailingBlanksDoNotShiftAlignedText()
{
    QFETCH(QString, align);
    const auto page = [&](const QString& value) {
        QObject owner;
        const QString item
            = QStringLiteral("<title height=\"20\"><param name=\"v\" align=\"%1\" font-size=\"14\"/></title>")
                  .arg(align);
        return paintFirstPage(build(projectWithBands(item), &owner, {{QStringLiteral("v"), value}}), 150);
    };
    const QImage plain = page(QStringLiteral("УПРАВЛЕНИЕ\nМИНИСТЕРСТВА"));
    // The other word differs in its last letter alone. Without this check, two empty images would
    // pass the comparison that follows.
    QVERIFY(plain != page(QStringLiteral("УПРАВЛЕНИЕ\nМИНИСТЕРСТВО"))); // the image does show the text
    QCOMPARE(page(QStringLiteral("УПРАВЛЕНИЕ   \r\nМИНИСТЕРСТВА ") + QString(20, u' ')), plain);

    // Spelled out: leading blanks stay, blanks and tabs at the end of a line go, and a carriage
    // return with a line feed is one break while a lone carriage return is a break too. Hence the
    // empty line between "a b" and "c", and the kept break at the end.
    QCOMPARE(report::displayText(QStringLiteral("  a b  \r\n\rc\t\n")), QStringLiteral("  a b\n\nc\n"));
}

// Values from other systems hold characters that no font draws, line
// breaks of other kinds and bidirectional controls. Each draws as the text
// of the second column does, as it reads in the window, on paper and PDF
// (a page painted directly) and in the preview (which records the page as
// a picture and plays it back), whether the item is set as a block, as
// growing lines or justified.
void TestReportEngine::valuesDrawAsTheyReadInTheWindow_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("reading");
    QTest::newRow("NUL between words") << QStringLiteral("Иванов") + QChar(0) + QStringLiteral("Иван")
                                       << QStringLiteral("Иванов Иван");
    // Each control character turns into one blank and the printable rest of the sequence stays.
    // The bell stands next to a real blank, so two blanks follow "[31m".
    QTest::newRow("ESC, BEL and a C1 control")
        << QStringLiteral("д. 1\x1b[31m\a кв.\u009b2") << QStringLiteral("д. 1 [31m  кв. 2");
    // All five kinds of break start a new line. The letters "ff" after the form feed are ordinary
    // text.
    QTest::newRow("line and paragraph separators, VT, FF, NEL")
        << QStringLiteral("ул.\u2028строка2\u2029абзац\fff\vкв. 2\u0085дом")
        << QStringLiteral("ул.\nстрока2\nабзац\nff\nкв. 2\nдом");
    QTest::newRow("a right-to-left override")
        << QStringLiteral("Петров \u202eвонатеП\u202c Пётр") << QStringLiteral("Петров Петанов Пётр");
    // The override reverses the whole stretch, so its words change places too: "вонатеП вонавИ" is
    // seen as "Иванов Петанов". A justified line spreads its words apart and must still keep this
    // order across them.
    QTest::newRow("an override over the words of a justified line")
        << QStringLiteral("Петров \u202eвонатеП вонавИ\u202c Пётр Ильич из села Берёзовка")
        << QStringLiteral("Петров Иванов Петанов Пётр Ильич из села Берёзовка");
    // Without a closing character the override reaches to the end of the line, so the last word is
    // reversed as well.
    QTest::newRow("an override left open")
        << QStringLiteral("Петров \u202eвонатеП Пётр") << QStringLiteral("Петров ртёП Петанов");
    QTest::newRow("an override ends with its line")
        << QStringLiteral("\u202eвонатеП\nПётр") << QStringLiteral("Петанов\nПётр");
    // Within the reversed stretch the inner part runs left to right again and keeps "гд" as it is.
    // Read from the left that gives "е", then "гд", then "вб", between the untouched "а" and "ж".
    QTest::newRow("overrides inside overrides")
        << QStringLiteral("а\u202eбв\u202dгд\u202cе\u202cж") << QStringLiteral("аегдвбж");
    // An isolate only sets a direction for its surroundings, unlike an override. Cyrillic letters
    // keep running left to right inside it, so nothing but the control characters disappears.
    QTest::newRow("an isolate") << QStringLiteral("Петров \u2067Петанов\u2069 Пётр")
                                << QStringLiteral("Петров Петанов Пётр");
}

void TestReportEngine::valuesDrawAsTheyReadInTheWindow()
{
    QFETCH(QString, value);
    QFETCH(QString, reading);
    // The same parameter is shown three times, one under the other and 60 mm wide: as a block, as
    // wrapped lines that may grow, and justified. One reading of the page thus covers all three
    // ways of setting text.
    const QByteArray items = projectWithBands(
        QStringLiteral("<title height=\"50\">"
                       "<param name=\"v\" x=\"0\" y=\"0\" width=\"60\" height=\"15\"/>"
                       "<param name=\"v\" x=\"0\" y=\"16\" width=\"60\" height=\"15\" wrap=\"true\" grow=\"true\"/>"
                       "<param name=\"v\" x=\"0\" y=\"32\" width=\"60\" height=\"15\" align=\"justify\"/>"
                       "</title>"));
    const auto pagesOf = [&](const QString& text, QObject* owner) {
        return build(items, owner, {{QStringLiteral("v"), text}});
    };
    QObject owner;
    const report::PageList pages = pagesOf(value, &owner);
    // The expected reading is drawn as well and not written down, because where lines wrap depends
    // on the fonts at hand. Both pages use the same layout, so they wrap alike if the texts look
    // alike.
    const QString expected = drawnReading(pagesOf(reading, &owner));
    // Ties the drawn expectation to the table: if drawing lost the text altogether, both readings
    // would be equally wrong and the comparisons below would still agree.
    QVERIFY2(expected.startsWith(reading.section(u'\n', 0, 0)), qPrintable(expected));
    QCOMPARE(drawnReading(pages), expected);
    QCOMPARE(previewReading(pages), expected);
}

void TestReportEngine::linesAndBoxesHaveTheirWidthInMillimetres()
{
    QObject owner;
    const report::PageList pages
        = build(projectWithBands(QStringLiteral(
                    "<title height=\"40\"><line x1=\"0\" y1=\"10\" x2=\"90\" y2=\"10\" line-width=\"1\"/>"
                    "<box x=\"10\" y=\"20\" width=\"50\" height=\"15\"/></title>")),
                &owner);
    const QImage image = paintFirstPage(pages, 254); // 10 pixels per millimetre
    // Counts the dark pixels in one column of the image, from fromY up to but not including toY.
    // At this resolution ten of them make a millimetre.
    const auto darkRun = [&](int x, int fromY, int toY) {
        int dark = 0;
        for (int y = fromY; y < toY; ++y)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        return dark;
    };
    // Column 500 is 50 mm from the left, within the line, and the rows from 10 to 20 mm hold
    // nothing else. A line of 1 mm gives 10 pixels, with one more or less for the smoothing of its
    // edges.
    const int lineWidth = darkRun(500, 100, 200); // the line lies at 15 mm from the top
    QVERIFY2(lineWidth >= 9 && lineWidth <= 11, qPrintable(QString::number(lineWidth)));
    // Column 400 crosses the top edge away from the corners. The range ends at 27 mm, so the
    // bottom edge at 40 mm isn't counted. The default of 0.2 mm comes to 2 pixels.
    const int boxEdge = darkRun(400, 230, 270); // the box's top edge at 25 mm: 0.2 mm by default
    QVERIFY2(boxEdge >= 1 && boxEdge <= 3, qPrintable(QString::number(boxEdge)));
}

// Watches the memory of a report with 10000 rows, each a text and a box. The limit of 20 MiB for
// the pages leaves about 2 KiB a row, so storing something heavy with every operation would show
// at once.
void TestReportEngine::longReportStaysSmall()
{
    QObject owner;
    QStringList rows;
    for (int i = 0; i < 10000; ++i)
        rows << QStringLiteral("Строка %1 длинного отчёта с текстом").arg(i);
    ListConnection con(&owner, rows);
    const QByteArray xml = projectWithBands(
        QStringLiteral("<page-header height=\"10\"><text>Заголовок</text></page-header>"
                       "<detail height=\"5\" connection=\"Con\"><field name=\"stroka\"/><box height=\"5\"/></detail>"
                       "<page-footer height=\"10\"><page-number format=\"%p / %c\"/></page-footer>"),
        QStringLiteral("<page size=\"A4\"/>"));
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer keeps its own account of memory");
#endif
    QTemporaryDir dir;
    // Taken after the rows and the XML exist, so the data of the test itself isn't charged to the
    // pages.
    const qint64 before = heapInUse();
    const report::PageList pages = build(xml, &owner);
    const qint64 built = heapInUse() - before;
    QVERIFY(pages.pageCount() >= 200);
    report::writePdf(pages, dir.filePath(QStringLiteral("long.pdf")), {QStringLiteral("long"), 1.0, 1.0, {}});
    // The pages are still alive at this point, so this figure includes them along with whatever
    // remains allocated once the writer has returned.
    const qint64 written = heapInUse() - before;
    qInfo("%d pages: %lld KiB for the pages, %lld KiB after writing the PDF", pages.pageCount(), built / 1024,
          written / 1024);
    QVERIFY(built < 20 * 1024 * 1024);
    QVERIFY(written < 50 * 1024 * 1024);
}

void TestReportEngine::aPdfIsWrittenWholeOrNotAtAll_data()
{
    QTest::addColumn<bool>("earlierFile");
    QTest::addColumn<int>("rows");
    // A short letter is still in the buffer when the disk refuses it, a
    // long one is cut in the middle.
    QTest::newRow("a new file") << false << 19;
    QTest::newRow("over an earlier letter") << true << 19;
    QTest::newRow("a long letter over an earlier one") << true << 400;
}

// A disk that fills up while the letter is written cuts the file short: then
// nothing takes the place of what was there, and the operator hears why.
void TestReportEngine::aPdfIsWrittenWholeOrNotAtAll()
{
    QFETCH(bool, earlierFile);
    QFETCH(int, rows);
    QObject owner;
    ListConnection con(&owner, numberedRows(rows));
    const report::PageList pages = build(
        projectWithBands(QStringLiteral("<detail height=\"5\" connection=\"Con\"><field name=\"stroka\"/></detail>")),
        &owner);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("письмо.pdf"));
    // The earlier letter is written before the limit is set, so it is complete and can serve for
    // comparison.
    if (earlierFile)
        report::writePdf(pages, pdf, {QStringLiteral("earlier"), 1.0, 1.0, {}});
    const QByteArray before = earlierFile ? fileBytes(pdf) : QByteArray();

    QString message;
    try {
        // The limit of 4096 bytes applies from here to the end of the try block, so it covers just
        // this one writing. If the writer didn't throw, the message would stay empty and the check
        // below would fail.
        const FileSizeLimit fullDisk(4096);
        report::writePdf(pages, pdf, {QStringLiteral("later"), 1.0, 1.0, {}});
    } catch (const report::PdfWriteError& error) {
        message = error.message();
    }
    QCOMPARE(message,
             QStringLiteral("Не удалось записать файл PDF «%1»: файл больше, чем позволено записать.").arg(pdf));
    // Hidden files are listed too, so a partly written file left behind under another name would
    // be noticed. Without an earlier letter the folder has to be empty.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             earlierFile ? QStringList{QStringLiteral("письмо.pdf")} : QStringList{});
    if (earlierFile) {
        QCOMPARE(fileBytes(pdf), before);
        // The last row is still readable, so the earlier letter is whole and not just unchanged at
        // its beginning.
        QVERIFY(pdfText(pdf).contains(QStringLiteral("Строка %1 ").arg(rows)));
    }
}

// The letter project as it was shipped before items could grow, copies of
// which lie in data folders: it still gives the very same drawing
// operations (recorded from the engine of that time), all drawn as blocks.
void TestReportEngine::versionOneLetterPrintsAsBefore()
{
    QObject owner;
    ListConnection con(&owner,
                       {QStringLiteral("- заверенную копию трудовой книжки;"), QStringLiteral("  с отступом  "),
                        QString(), QString(), QString(), QString(), signatureLine});
    const report::Params params{
        {QStringLiteral("nampns"), QStringLiteral("Милославский Константин Всеволодович")},
        {QStringLiteral("adr"), QStringLiteral("ул. Луговая, д. 8\nс. Берёзовка\nТальвинская обл.")},
        {QStringLiteral("delo"), QStringLiteral("2005")}};
    // A fixed date, though the recorded listing holds a placeholder for it: the letter prints the
    // system's short format, which differs between machines, so it is filled in before the
    // comparison.
    const QDate today(2026, 12, 18);
    const report::PageList pages
        = build(report::loadProjectFile(sourcePath(QStringLiteral("tests/report/data/lomb-version1.rav"))), &owner,
                params, today);

    QFile recorded(sourcePath(QStringLiteral("tests/report/data/lomb-version1.ops")));
    QVERIFY(recorded.open(QIODevice::ReadOnly));
    const QString expected
        = QString::fromUtf8(recorded.readAll())
              .replace(QStringLiteral("<short date>"), QLocale::system().toString(today, QLocale::ShortFormat));
    QCOMPARE(opsListing(pages), expected.split(u'\n', Qt::SkipEmptyParts));
    for (const report::PageOp& op : pages.pages[0])
        QCOMPARE(op.paragraph, quint16(0));
}

// Page 100 x 120 mm, margins 5. A growing parameter over an item under it,
// one beside it, a line under it and an item that stands only under the
// one under it; the summary follows the title.
void TestReportEngine::growingItemsPushWhatStandsUnderThem_data()
{
    // The item starts 5 mm high, enough for one line. The last value has no place to break at, so
    // it must be split inside the word to stay within 40 mm.
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("grows");
    QTest::newRow("one line: nothing moves") << QStringLiteral("один") << false;
    QTest::newRow("three lines") << QStringLiteral("один\nдва\nтри") << true;
    QTest::newRow("wrapped at its width")
        << QStringLiteral("длинное значение параметра, которое не помещается в одну строку") << true;
    QTest::newRow("a word wider than the item") << QString(60, u'Ж') << true;
}

void TestReportEngine::growingItemsPushWhatStandsUnderThem()
{
    QFETCH(QString, value);
    QFETCH(bool, grows);
    // Within the title, "under" overlaps the growing item sideways and stands 1 mm below it.
    // "beside" starts at 62 mm, clear of both. "chained" begins at 45 mm, beyond the parameter's
    // right edge at 40 mm, but lies under "under", so it can only be moved by way of that one.
    const QByteArray xml
        = projectWithBands(QStringLiteral(R"(
        <title height="30">
          <param name="v" x="0" y="0" width="40" height="5" wrap="true" grow="true"/>
          <text x="0" y="6" width="60" height="5">under</text>
          <text x="62" y="0" width="28" height="5">beside</text>
          <line x1="0" y1="12" x2="40" y2="12"/>
          <text x="45" y="12" width="45" height="5">chained</text>
        </title>
        <summary height="5"><text>next</text></summary>)"),
                           QStringLiteral("<page width=\"100\" height=\"120\" margin-left=\"5\" "
                                          "margin-top=\"5\" margin-right=\"5\" margin-bottom=\"5\"/>"));
    QObject owner;
    const report::PageList pages = build(xml, &owner, {{QStringLiteral("v"), value}});
    const report::Page& page = pages.pages.at(0);
    const report::PageOp* grown = findText(page, value);
    QVERIFY(grown);
    // All the expected places are worked out from this one measure, since the height of a line
    // depends on the font. If the item grew from 5 to 15 mm, "under" would go from 11 to 21 mm,
    // "chained" and the line from 17 to 27, and the summary from 35 to 45.
    const float growth = grown->height - 5.0f;
    QCOMPARE(growth > 0.0f, grows);
    QCOMPARE(findText(page, QStringLiteral("under"))->y, 11.0f + growth);
    QCOMPARE(findText(page, QStringLiteral("chained"))->y, 17.0f + growth);
    QCOMPARE(findText(page, QStringLiteral("beside"))->y, 5.0f);
    QCOMPARE(findText(page, QStringLiteral("next"))->y, 35.0f + growth);
    const auto line = std::find_if(page.begin(), page.end(),
                                   [](const report::PageOp& op) { return op.kind == report::PageOp::Kind::Line; });
    QCOMPARE(line->y, 17.0f + growth);

    // On paper, the value's lines stay inside the grown item, above what moved.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("grown.pdf"));
    report::writePdf(pages, pdf, {QStringLiteral("grown"), 1.0, 1.0, {}});
    const QList<PdfWord> words = pdfWords(pdf);
    QVERIFY(!words.isEmpty());
    QCOMPARE(overlappingWords(words), QStringList());
    double under = 0;
    for (const PdfWord& word : words) {
        if (word.text == QLatin1String("under"))
            under = word.box.top();
    }
    for (const PdfWord& word : words) {
        // Picks out the words of the value, including the pieces of one that was split. The fixed
        // texts are in Latin letters and the values in Cyrillic, so they can't be mixed up.
        if (!value.contains(word.text))
            continue;
        QVERIFY2(word.box.bottom() <= under && word.box.bottom() <= grown->y + grown->height + 0.1,
                 qPrintable(word.text));
        // The right edge of the item is at 5 + 40 = 45 mm, and the rest is tolerance.
        QVERIFY2(word.box.right() <= 45.2, qPrintable(word.text));
    }
}

// A growing name over a growing address with room from 6 to 26 mm, and a
// text under the address at 30 mm: the text, and the summary after the
// band, move only when the address's lines pass the bottom of its room.
void TestReportEngine::aPushedItemGrowsIntoItsOwnRoomFirst_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("textMoves");
    const QString name = QStringLiteral("Фамилия\nИмя\nОтчество");
    const QString address = QStringLiteral("улица\nдом\nгород");
    QTest::newRow("both short") << QStringLiteral("Имя") << QStringLiteral("адрес") << false;
    QTest::newRow("the name pushes the address within its room") << name << address << false;
    // Repeating adds no line feed between the copies, so "город" and "улица" share a line and the
    // address has five lines. The next row puts a line feed between them and gets six.
    QTest::newRow("the address alone needs more room") << QStringLiteral("Имя") << address.repeated(2) << true;
    QTest::newRow("both: the address passes its room") << name << address + u'\n' + address << true;
}

void TestReportEngine::aPushedItemGrowsIntoItsOwnRoomFirst()
{
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(bool, textMoves);
    // Measured on the page, the name stands at 5 mm, the address at 11 mm, the text at 35 mm and
    // the summary at 45 mm as long as nothing moves. The address is 20 mm high but its short
    // values need less, and that spare height is what gets used up first.
    const QByteArray xml
        = projectWithBands(QStringLiteral(R"(
        <title height="40">
          <param name="name" y="0" width="40" height="5" grow="true"/>
          <param name="address" y="6" width="40" height="20" grow="true"/>
          <text y="30" width="40" height="5">текст</text>
        </title>
        <summary height="5"><text>итог</text></summary>)"),
                           QStringLiteral("<page width=\"100\" height=\"120\" margin-left=\"5\" "
                                          "margin-top=\"5\" margin-right=\"5\" margin-bottom=\"5\"/>"));
    QObject owner;
    const report::PageList pages
        = build(xml, &owner, {{QStringLiteral("name"), name}, {QStringLiteral("address"), address}});
    const report::Page& page = pages.pages.at(0);
    const report::PageOp* nameOp = findText(page, name);
    const report::PageOp* addressOp = findText(page, address);
    const report::PageOp* text = findText(page, QStringLiteral("текст"));
    // The address moves down by the full growth of the name, even when its own room then absorbs
    // the push.
    QCOMPARE(addressOp->y, 11.0f + (nameOp->height - 5.0f));
    // The bottom of the address as laid out: the margin of 5 mm and 6 + 20 mm within the band.
    const float roomBottom = 5.0f + 26.0f;
    // A pushed item may lose height but must still reach the bottom of its room; this holds
    // exactly when its bottom isn't above that line.
    QCOMPARE(addressOp->y + addressOp->height, std::max(roomBottom, addressOp->y + addressOp->height));
    // Only what passes the bottom of the room is handed on. An address that ended at 33 mm would
    // be 2 mm over, so the text would stand at 37 mm and the summary at 47 mm.
    QCOMPARE(text->y, 35.0f + std::max(0.0f, addressOp->y + addressOp->height - roomBottom));
    QCOMPARE(text->y > 35.0f, textMoves);
    QCOMPARE(findText(page, QStringLiteral("итог"))->y, 45.0f + (text->y - 35.0f));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("room.pdf"));
    report::writePdf(pages, pdf, {QStringLiteral("room"), 1.0, 1.0, {}});
    const QList<PdfWord> words = pdfWords(pdf);
    QCOMPARE(overlappingWords(words), QStringList());
    for (const PdfWord& word : words) {
        if (address.contains(word.text)) {
            QVERIFY2(word.box.top() >= addressOp->y - 0.1
                         && word.box.bottom() <= addressOp->y + addressOp->height + 0.1,
                     qPrintable(word.text));
        }
    }
}

// A justified paragraph of 80 mm with a first-line indent of 10 mm, and a
// second paragraph of one word, painted at 10 pixels per millimetre.
void TestReportEngine::paragraphsJustifyIndentAndSpaceTheirLines()
{
    const QString first
        = QStringLiteral("Центр пенсионного обслуживания сообщает, что для выплаты надбавки к пенсии на иждивенцев Вам "
                         "необходимо представить в наш адрес следующие документы, перечисленные ниже по порядку");
    // The attributes are the only thing that varies between calls, so differences between the
    // images come from them or from the text.
    const auto paint = [](const QString& attributes, const QString& text) {
        QObject owner;
        const QString item
            = QStringLiteral("<title height=\"100\"><text x=\"0\" width=\"80\" align=\"justify\" indent=\"10\" %1>%2"
                             "</text></title>")
                  .arg(attributes, text);
        return paintFirstPage(build(projectWithBands(item,
                                                     QStringLiteral("<page width=\"100\" height=\"120\" "
                                                                    "margin-left=\"5\" margin-top=\"5\"/>")),
                                    &owner),
                              254);
    };
    const QImage single = paint(QString(), first + QStringLiteral("\nКонец."));
    const QList<InkLine> lines = inkLines(single);
    // Four lines are the least that gives the loop below two full lines to check, one of them
    // without the indent.
    QVERIFY2(lines.size() >= 4, qPrintable(QString::number(lines.size())));
    const auto mm = [](int pixels) { return pixels / 10.0; };
    // The first line starts at the margin of 5 mm plus the indent of 10 mm. The tolerance allows
    // for the small space a glyph has on its sides.
    QVERIFY2(qAbs(mm(lines[0].left) - 15.0) < 0.5, qPrintable(QString::number(mm(lines[0].left))));
    // The last two entries are left out: the closing line of the first paragraph, which isn't
    // spread, and the paragraph of one word. All others must end at 5 + 80 = 85 mm.
    for (qsizetype i = 0; i + 2 < lines.size(); ++i) { // every line of the first paragraph but its last
        QVERIFY2(qAbs(mm(lines[i].right) - 85.0) < 0.4,
                 qPrintable(QStringLiteral("line %1 ends at %2 mm").arg(i + 1).arg(mm(lines[i].right))));
        if (i > 0)
            QVERIFY2(qAbs(mm(lines[i].left) - 5.0) < 0.5, qPrintable(QString::number(mm(lines[i].left))));
    }
    const InkLine& last = lines.last(); // "Конец.": a paragraph of its own, indented and not spread
    QVERIFY(qAbs(mm(last.left) - 15.0) < 0.5);
    QVERIFY(mm(last.right) < 40.0);

    // Double spacing doubles the distance from line to line.
    const QList<InkLine> spaced
        = inkLines(paint(QStringLiteral("line-spacing=\"2\""), first + QStringLiteral("\nКонец.")));
    QCOMPARE(spaced.size(), lines.size());
    // The average distance is taken from the bottoms of the first and last lines. The same letters
    // stand in both images, so parts that hang below the line weigh on both alike.
    const double pitch = double(lines.last().bottom - lines.first().bottom) / double(lines.size() - 1);
    const double doubled = double(spaced.last().bottom - spaced.first().bottom) / double(spaced.size() - 1);
    QVERIFY2(qAbs(doubled / pitch - 2.0) < 0.05, qPrintable(QStringLiteral("%1 and %2").arg(pitch).arg(doubled)));
    // The extra space goes between the lines and not above the first, which stays where it was.
    QCOMPARE(spaced.first().top, lines.first().top);

    // Written across lines with collapsed blanks, the text is set the same.
    QString written = QStringLiteral("\n    ") + first;
    written.replace(QStringLiteral(" на "), QStringLiteral("\n      на  "));
    QCOMPARE(paint(QStringLiteral("blanks=\"collapse\""), written + QStringLiteral("\n\n   Конец.  \n")), single);
    // The rules in short: blanks, tabs and a single break become one blank, empty lines become one
    // break however many there are, and blanks at either end go. A no-break space is left alone.
    QCOMPARE(report::collapseBlanks(QStringLiteral(" a \t b\r\n c\n \n\nd\u00a0e ")),
             QStringLiteral("a b c\nd\u00a0e"));
}

// Page 100 x 60 mm, margins 5: a page header of 5 mm with the page number
// from page 2 on, a title of 10 mm and rows of 10 mm: three rows fit under
// the title on page one, four on the pages after it.
void TestReportEngine::lastRowsStayTogether_data()
{
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("keepLast");
    QTest::addColumn<QList<QStringList>>("expected");
    // The first text on a page after the first is its number, so {"2", "4"} is page 2 with row 4.
    // In the row with three kept, {"2", "2", "3", "4"} is page 2 with rows 2 to 4.
    QTest::newRow("no rule") << 4 << 0 << QList<QStringList>{{"T", "1", "2", "3"}, {"2", "4"}};
    QTest::newRow("all fit") << 3 << 3 << QList<QStringList>{{"T", "1", "2", "3"}};
    QTest::newRow("fewer rows than kept") << 2 << 3 << QList<QStringList>{{"T", "1", "2"}};
    QTest::newRow("the last three go over together") << 4 << 3 << QList<QStringList>{{"T", "1"}, {"2", "2", "3", "4"}};
    QTest::newRow("on the third page") << 9 << 3
                                       << QList<QStringList>{
                                              {"T", "1", "2", "3"}, {"2", "4", "5", "6"}, {"3", "7", "8", "9"}};
    // Five rows need 50 mm, but only 60 - 10 - 5 = 45 mm remain under the header. Moving them over
    // couldn't keep them together, so the rows break as they would without the rule.
    QTest::newRow("more than a page holds: the rule gives way")
        << 7 << 5 << QList<QStringList>{{"T", "1", "2", "3"}, {"2", "4", "5", "6", "7"}};
}

void TestReportEngine::lastRowsStayTogether()
{
    QFETCH(int, rowCount);
    QFETCH(int, keepLast);
    QFETCH(QList<QStringList>, expected);
    QObject owner;
    QStringList rows;
    for (int i = 1; i <= rowCount; ++i)
        rows << QString::number(i);
    ListConnection con(&owner, rows);
    const QByteArray xml = projectWithBands(QStringLiteral(R"(
        <page-header height="5"><page-number from-page="2"/></page-header>
        <title height="10"><text>T</text></title>
        <detail height="10" connection="Con" keep-last="%1"><field name="stroka"/></detail>)")
                                                .arg(keepLast));
    const report::PageList pages = build(xml, &owner);
    QList<QStringList> shown;
    for (const report::Page& page : pages.pages)
        shown << texts(page);
    QCOMPARE(shown, expected);
    // Moving rows to the next page mustn't make the connection deliver them a second time.
    QCOMPARE(con.rowIndexes.size(), rowCount); // every row read once, in order
}

// The shipped letter with ever more lines of free text: whatever the count,
// the signature shares its page with the last two lines of the list and
// the four empty lines before it.
void TestReportEngine::letterNeverBeginsAPageWithTheSignature()
{
    // The letter is read once and built 130 times, so building has to leave the project unchanged.
    const report::Project letter = report::loadProjectFile(sourcePath(QStringLiteral("letter/rav/Lomb.rav")));
    int mostPages = 0;
    for (int lines = 1; lines <= 130; ++lines) {
        // A new owner for each round makes sure that the lookup by name finds this round's
        // connection and not one left over.
        QObject owner;
        QStringList rows;
        for (int i = 1; i <= lines; ++i)
            rows << QStringLiteral("Строка свободного текста %1").arg(i);
        rows << QString() << QString() << QString() << QString() << signatureLine;
        ListConnection con(&owner, rows);
        const report::PageList pages = build(letter, &owner);
        const int signature = pageWith(pages, signatureLine);
        const QString context = QStringLiteral("%1 lines").arg(lines);
        // The signature is the last row, so it must be on the last page; a result of 0, when it is
        // nowhere, fails here as well.
        QVERIFY2(signature == pages.pageCount(), qPrintable(context));
        for (int i = std::max(1, lines - 1); i <= lines; ++i) {
            QVERIFY2(pageWith(pages, QStringLiteral("Строка свободного текста %1").arg(i)) == signature,
                     qPrintable(context));
        }
        const report::Page& last = pages.pages.back();
        // The signature stands five rows below the last line of text, after four empty ones: 5 x
        // 5.6 mm = 28 mm. This shows that the empty rows keep their height and weren't dropped at
        // a page break.
        const float below = findText(last, signatureLine)->y
            - findText(last, QStringLiteral("Строка свободного текста %1").arg(lines))->y;
        QVERIFY2(qAbs(below - 5 * 5.6f) < 0.01f, qPrintable(context));
        mostPages = std::max(mostPages, pages.pageCount());
    }
    // Four pages must have been reached, which shows that the counts tried went across three page
    // breaks and didn't all fit on one page.
    QCOMPARE(mostPages, 4);
}

// Run once more under LC_TIME=en_US.UTF-8 and LC_TIME=C by the test list.
void TestReportEngine::dateFollowsTheProjectNotTheWorkstation_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("expected"); // empty: the system's short date format
    QTest::newRow("format and locale") << QStringLiteral("format=\"dd.MM.yyyy\" locale=\"ru_RU\"") << "09.03.2024";
    // The quoted part of the format is printed as it stands. The Russian month name has to appear
    // in the form used after a day number.
    QTest::newRow("month names of the locale")
        << QStringLiteral("format=\"d MMMM yyyy 'г.'\" locale=\"ru_RU\"") << "9 марта 2024 г.";
    QTest::newRow("the locale's short format") << QStringLiteral("locale=\"ru_RU\"") << "09.03.2024";
    QTest::newRow("format alone") << QStringLiteral("format=\"dd.MM.yyyy\"") << "09.03.2024";
    QTest::newRow("neither: as the system has it") << QString() << QString();
}

void TestReportEngine::dateFollowsTheProjectNotTheWorkstation()
{
    QFETCH(QString, attributes);
    QFETCH(QString, expected);
    const QDate today(2024, 3, 9);
    const QString system = QLocale::system().toString(today, QLocale::ShortFormat);
    const QByteArray locale = qgetenv("LC_TIME");
    // If the variable had no effect on Qt, the run would repeat the one before it and prove
    // nothing new. When it is unset or has another value, neither check applies.
    if (locale == "en_US.UTF-8")
        QCOMPARE(system, QStringLiteral("3/9/24")); // the run is what it claims
    if (locale == "C")
        QCOMPARE(system, QStringLiteral("9 Mar 2024"));
    QObject owner;
    const QByteArray xml
        = projectWithBands(QStringLiteral("<title height=\"10\"><date width=\"80\" %1/></title>").arg(attributes));
    QCOMPARE(texts(build(report::parseProject(xml, {}), &owner, {}, today).pages[0]),
             QStringList{expected.isEmpty() ? system : expected});

    // The shipped letter.
    ListConnection con(&owner, {signatureLine});
    const report::PageList letter = build(report::loadProjectFile(sourcePath(QStringLiteral("letter/rav/Lomb.rav"))),
                                          &owner, {}, QDate(2026, 12, 18));
    QVERIFY(findText(letter.pages[0], QStringLiteral("18.12.2026")));
}

// Supplies main() together with the application object that fonts and painting need. The include
// after it brings in the generated code for the class, which is required because the class is
// defined in a source file and not in a header.
QTEST_MAIN(TestReportEngine)
#include "tst_report_engine.moc"

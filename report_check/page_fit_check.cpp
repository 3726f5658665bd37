/*
 * Warns of items whose right edge passes the right margin, by reading the project's XML again
 * alongside the report already parsed from it. The parsed items give the measurements and the XML
 * gives the place of each tag, so the two must come from the same bytes. The walk enters the
 * report of the right name, then one band at a time, and counts elements to find the matching
 * item.
 */
#include "report_check/page_fit_check.h"

#include "report/source_locator.h"

#include <QLocale>
#include <QXmlStreamReader>

#include <algorithm>

namespace nadbavka::reportcheck {
namespace {

// Less than this past the margin is rounding, not a fault.
constexpr double toleranceMm = 0.05;

const report::Band* bandNamed(const report::Report& report, QStringView element)
{
    if (element == u"title")
        return &report.title;
    if (element == u"page-header")
        return &report.pageHeader;
    if (element == u"detail")
        return &report.detail;
    if (element == u"summary")
        return &report.summary;
    if (element == u"page-footer")
        return &report.pageFooter;
    return nullptr;
}

QString millimetres(double mm)
{
    // The C locale keeps the decimal point a full stop whatever the user's language.
    return QLocale::c().toString(mm, 'f', 1);
}

QString pageName(const report::Report& report)
{
    const QString orientation = report.page.orientation() == QPageLayout::Landscape ? QStringLiteral("landscape")
                                                                                    : QStringLiteral("portrait");
    return QStringLiteral("%1 %2").arg(report.page.pageSize().name(), orientation);
}

} // namespace

std::vector<Diagnostic> checkItemsFitPage(const QByteArray& bytes, const report::Report& report)
{
    // Item positions count from the left margin, so both limits do too. On paper 210 mm wide with
    // margins of 20 and 10, room is 180 and toPaperEdge 190: an item reaching 185 prints into the
    // margin, one reaching 195 runs off the paper.
    const QSizeF paper = report.page.fullRect(QPageLayout::Millimeter).size();
    const double room = paper.width() - report.margins.left() - report.margins.right();
    const double toPaperEdge = paper.width() - report.margins.left();

    // The parser keeps a band's items in the file's order: the n-th element
    // in a band is its n-th item.
    QXmlStreamReader xml(bytes);
    xml.setNamespaceProcessing(false);
    const report::SourceLocator source(bytes, xml);
    std::vector<Diagnostic> found;
    bool inReport = false;
    const report::Band* band = nullptr;
    std::size_t next = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        const QStringView element = xml.qualifiedName();
        if (token == QXmlStreamReader::EndElement) {
            if (element == u"report")
                inReport = false;
            else if (bandNamed(report, element))
                band = nullptr;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (element == u"report") {
            inReport = xml.attributes().value(QLatin1String("name")) == report.name;
        } else if (inReport && !band && bandNamed(report, element)) {
            band = bandNamed(report, element);
            // The count starts again for each band, as each has its own list of items.
            next = 0;
        } else if (band && next < band->items.size()) {
            // The index moves on before the test below, so items that fit are counted too and the
            // pairing stays in step.
            const report::Item& item = band->items[next++];
            // A rectangle of negative width has its left edge on the right, hence the larger of
            // the two.
            const double right = std::max(item.rect.left(), item.rect.right());
            if (right <= room + toleranceMm)
                continue;
            const QString where = right > toPaperEdge + toleranceMm
                ? QStringLiteral("the paper ends at %1 mm, and what lies past it is not printed")
                      .arg(millimetres(toPaperEdge))
                : QStringLiteral("it prints into the margin");
            found.push_back(
                {Diagnostic::Severity::Warning, source.tagStart(source.offset()),
                 QStringLiteral("<%1> reaches %2 mm from the left margin, past the right margin at %3 mm "
                                "(%4): %5")
                     .arg(element.toString(), millimetres(right), millimetres(room), pageName(report), where)});
        }
    }
    return found;
}

} // namespace nadbavka::reportcheck

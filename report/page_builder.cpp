#include "report/page_builder.h"

#include "report/band_stacking.h"
#include "report/custom_connection.h"
#include "report/display_text.h"
#include "report/font_for.h"
#include "report/report_error.h"
#include "report/text_flow.h"

#include <QLocale>

#include <algorithm>
#include <map>

namespace report {
namespace {

// Bands that fit to within this much still go on the page (rounding of mm).
constexpr double fitToleranceMm = 0.001;

// A band laid out for one place in the report, not yet on a page: its
// drawing operations with y from the band's top, and its height once its
// items have grown.
struct LaidBand {
    std::vector<PageOp> ops;
    std::vector<const Item*> items; // the item of each operation
    double height = 0.0;
};

class PageBuilder {
public:
    explicit PageBuilder(const BuildInput& input) : in_(input), report_(input.report), today_(formatToday(QString()))
    {
        out_.layout = report_.page;
        out_.fonts = input.project.fonts;
        out_.paragraphs = input.project.paragraphs;
        for (const ImageFile& image : input.project.images)
            out_.images.push_back(image.image);
    }

    PageList build()
    {
        startPage();
        if (report_.title.present)
            place(report_.title, nullptr);
        if (report_.detail.present)
            placeDetailRows();
        if (report_.summary.present)
            place(report_.summary, nullptr);
        finishPage();
        fillPageCounts();
        return std::move(out_);
    }

private:
    double pageHeight() const { return report_.page.fullRect(QPageLayout::Millimeter).height(); }
    double footerTop() const { return pageHeight() - report_.margins.bottom() - report_.pageFooter.height; }
    double bodyTop() const { return report_.margins.top() + report_.pageHeader.height; }

    void startPage()
    {
        if (out_.pageCount() >= BuildLimits::maxPages) {
            throw ReportError(QStringLiteral("The report has more than %1 pages").arg(BuildLimits::maxPages));
        }
        out_.pages.emplace_back();
        if (in_.onPageStarted)
            in_.onPageStarted(out_.pageCount());
        cursor_ = report_.margins.top();
        if (report_.pageHeader.present)
            emitBand(layOut(report_.pageHeader, nullptr), cursor_);
        cursor_ = bodyTop();
        pageHasBody_ = false;
    }

    void finishPage()
    {
        if (report_.pageFooter.present)
            emitBand(layOut(report_.pageFooter, nullptr), footerTop());
    }

    void place(const Band& band, const QStringList* row) { place(layOut(band, row)); }

    // A band that does not fit goes to a new page, unless the page is still
    // empty: then it stays, so that an oversized band cannot loop forever.
    void place(LaidBand band)
    {
        if (pageHasBody_ && cursor_ + band.height > footerTop() + fitToleranceMm) {
            finishPage();
            startPage();
        }
        const double height = band.height;
        emitBand(std::move(band), cursor_);
        cursor_ += height;
        pageHasBody_ = true;
    }

    void placeDetailRows()
    {
        CustomConnection* connection = in_.findConnection ? in_.findConnection(report_.detailConnection) : nullptr;
        if (!connection) {
            throw ReportError(QStringLiteral("The data connection \"%1\" was not found").arg(report_.detailConnection));
        }
        connection->open();
        connection->getCols();
        resolveFieldColumns(*connection);
        const int keepLast = report_.detailKeepLast;
        connection->first();
        while (!connection->eof()) {
            if (keepLast > 0 && connection->dataRows() - connection->dataIndex() <= keepLast) {
                placeRowsTogether(*connection, keepLast);
                continue;
            }
            connection->getRow();
            place(report_.detail, &connection->rowValues());
            connection->next();
        }
    }

    // The last rows go onto one page: when they do not fit under what the
    // page holds already but would fit on a page of their own, the page
    // breaks before the first of them.
    void placeRowsTogether(CustomConnection& connection, int count)
    {
        std::vector<LaidBand> rows;
        double height = 0.0;
        for (; !connection.eof() && int(rows.size()) < count; connection.next()) {
            connection.getRow();
            rows.push_back(layOut(report_.detail, &connection.rowValues()));
            height += rows.back().height;
        }
        const bool fitsHere = cursor_ + height <= footerTop() + fitToleranceMm;
        const bool fitsOnAPage = bodyTop() + height <= footerTop() + fitToleranceMm;
        if (pageHasBody_ && !fitsHere && fitsOnAPage) {
            finishPage();
            startPage();
        }
        for (LaidBand& row : rows)
            place(std::move(row));
    }

    void resolveFieldColumns(const CustomConnection& connection)
    {
        fieldColumns_.clear();
        for (const Item& item : report_.detail.items) {
            int column = -1;
            if (item.kind == ItemKind::Field) {
                column = connection.fieldIndex(item.value);
                if (column < 0) {
                    throw ReportError(QStringLiteral("The data connection \"%1\" has no field \"%2\"")
                                          .arg(report_.detailConnection, item.value));
                }
            }
            fieldColumns_.push_back(column);
        }
    }

    LaidBand layOut(const Band& band, const QStringList* row)
    {
        LaidBand laid;
        laid.height = band.height;
        laid.ops.reserve(band.items.size());
        laid.items.reserve(band.items.size());
        std::vector<double> textHeights; // of growing items; -1 for the others
        for (std::size_t i = 0; i < band.items.size(); ++i) {
            const Item& item = band.items[i];
            const QString fieldValue = row && item.kind == ItemKind::Field ? row->value(fieldColumns_[i]) : QString();
            laid.ops.push_back(makeOp(item, fieldValue));
            laid.items.push_back(&item);
            if (item.grow) {
                textHeights.resize(band.items.size(), -1.0);
                textHeights[i] = flowOf(laid.ops.back()).height;
            }
        }
        if (!textHeights.empty())
            moveWhatStandsUnder(band, textHeights, laid);
        return laid;
    }

    TextFlow flowOf(const PageOp& op)
    {
        const ParagraphStyle& style = out_.paragraphs.at(op.paragraph - 1);
        return flowText(op.text, font(op.resource),
                        {op.width, op.wordWrap, op.align().testFlag(Qt::AlignJustify), style});
    }

    const QFont& font(quint16 index)
    {
        auto found = fonts_.find(index);
        if (found == fonts_.end())
            found = fonts_.emplace(index, fontFor(out_.fonts.at(index))).first;
        return found->second;
    }

    // Every item moves down by as much as the bottom edge of what it stands
    // directly under went down. A growing item's bottom edge stays where it
    // was as long as its text fits above it, and goes down as far as its
    // text needs; any other item moves as a whole. The band's bottom edge
    // moves as an item under all of them would.
    void moveWhatStandsUnder(const Band& band, const std::vector<double>& textHeights, LaidBand& laid)
    {
        const BandStacking& stacking = stackingFor(band);
        std::vector<double> down(band.items.size(), 0.0); // how far each bottom edge went
        double bandGrowth = 0.0;
        for (const std::size_t j : stacking.order) {
            double shift = 0.0;
            for (const std::size_t i : stacking.pushers[j])
                shift = std::max(shift, down[i]);
            const QRectF& place = band.items[j].rect;
            PageOp& op = laid.ops[j];
            down[j] = shift;
            if (textHeights[j] >= 0.0) {
                const double bottom = std::max(place.bottom(), place.top() + shift + textHeights[j]);
                op.height = float(bottom - place.top() - shift);
                down[j] = bottom - place.bottom();
            }
            op.y = float(op.y + shift);
        }
        for (const std::size_t i : stacking.bottomPushers)
            bandGrowth = std::max(bandGrowth, down[i]);
        laid.height += bandGrowth;
    }

    const BandStacking& stackingFor(const Band& band)
    {
        auto found = stackings_.find(&band);
        if (found == stackings_.end())
            found = stackings_.emplace(&band, stackingOf(band)).first;
        return found->second;
    }

    // Operations with y from the band's top; what depends on the page comes
    // when the band is put onto one.
    PageOp makeOp(const Item& item, const QString& fieldValue) const
    {
        PageOp op;
        op.x = float(report_.margins.left() + item.rect.x());
        op.y = float(item.rect.y());
        op.width = float(item.rect.width());
        op.height = float(item.rect.height());
        op.lineWidth = float(item.lineWidth);
        switch (item.kind) {
        case ItemKind::Line:
            op.kind = PageOp::Kind::Line;
            break;
        case ItemKind::Box:
            op.kind = PageOp::Kind::Box;
            break;
        case ItemKind::Image:
            op.kind = PageOp::Kind::Image;
            op.resource = quint16(item.image);
            break;
        default:
            op.kind = PageOp::Kind::Text;
            op.resource = item.font;
            op.alignment = quint16(item.alignment.toInt());
            op.wordWrap = item.wordWrap;
            op.paragraph = quint16(item.paragraph + 1);
            op.text = itemText(item, fieldValue);
            break;
        }
        return op;
    }

    void emitBand(LaidBand band, double top)
    {
        const int page = out_.pageCount();
        for (std::size_t i = 0; i < band.ops.size(); ++i) {
            const Item& item = *band.items[i];
            if (page < item.fromPage)
                continue;
            PageOp op = std::move(band.ops[i]);
            op.y = float(top + op.y);
            if (item.kind == ItemKind::PageNumber)
                op.text.replace(QLatin1String("%p"), QString::number(page));
            addOp(std::move(op), item.kind == ItemKind::PageNumber && item.value.contains(QLatin1String("%c")));
        }
    }

    QString itemText(const Item& item, const QString& fieldValue) const
    {
        const QString text = rawText(item, fieldValue);
        return item.collapseBlanks ? collapseBlanks(text) : text;
    }

    QString rawText(const Item& item, const QString& fieldValue) const
    {
        switch (item.kind) {
        case ItemKind::Text:
            return item.value;
        case ItemKind::Param:
            return in_.params.value(item.value);
        case ItemKind::Field:
            return fieldValue;
        case ItemKind::Date:
            return item.value.isEmpty() && item.dateLocale.isEmpty() ? today_
                                                                     : formatToday(item.value, item.dateLocale);
        case ItemKind::PageNumber:
            return item.value;
        default:
            return {};
        }
    }

    // Without a locale, names of months and days are the system's.
    QString formatToday(const QString& format, const QString& localeName = QString()) const
    {
        const QLocale locale = localeName.isEmpty() ? QLocale::system() : QLocale(localeName);
        return format.isEmpty() ? locale.toString(in_.today, QLocale::ShortFormat) : locale.toString(in_.today, format);
    }

    void addOp(PageOp op, bool needsPageCount)
    {
        if (++opCount_ > BuildLimits::maxOps) {
            throw ReportError(
                QStringLiteral("The report has more than %1 drawing operations").arg(BuildLimits::maxOps));
        }
        Page& page = out_.pages.back();
        if (needsPageCount)
            pageCountOps_.push_back({out_.pages.size() - 1, page.size()});
        page.push_back(std::move(op));
    }

    // The page count is known only once every page is built.
    void fillPageCounts()
    {
        const QString count = QString::number(out_.pageCount());
        for (const auto& [page, index] : pageCountOps_) {
            out_.pages[page][index].text.replace(QLatin1String("%c"), count);
        }
    }

    const BuildInput& in_;
    const Report& report_;
    const QString today_;
    PageList out_;
    double cursor_ = 0.0;
    bool pageHasBody_ = false;
    qsizetype opCount_ = 0;
    std::vector<int> fieldColumns_;
    std::vector<std::pair<std::size_t, std::size_t>> pageCountOps_;
    std::map<quint16, QFont> fonts_;
    std::map<const Band*, BandStacking> stackings_;
};

} // namespace

PageList buildPages(const BuildInput& input)
{
    return PageBuilder(input).build();
}

} // namespace report

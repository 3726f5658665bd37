/*
 * Lays out a report as a list of pages of drawing operations, measured in millimetres from the
 * page's corner. Bands are placed downwards at a cursor: the title, one detail band for each row
 * of the data connection, then the summary. A band that would run into the footer closes the page
 * and opens the next, which brings its own header. Page totals are filled in at the end, when the
 * number of pages is known.
 */
#include "report/pagebuilder.h"

#include "report/customconnection.h"
#include "report/reporterror.h"

#include <QLocale>

namespace report {
namespace {

// Bands that fit to within this much still go on the page (rounding of mm).
constexpr double fitToleranceMm = 0.001;

// Builds one list and is then spent, since build moves the result out. It refers to the input
// without copying it, so the input must outlive the builder.
class PageBuilder {
public:
    // today_ is formatted from in_, so in_ must stay declared before it.
    explicit PageBuilder(const BuildInput& input)
        : in_(input), report_(input.report), today_(formatToday(QString())) {
        out_.layout = report_.page;
        out_.fonts = input.project.fonts;
        for (const ImageFile& image : input.project.images) out_.images.push_back(image.image);
    }

    // Even a report without title, detail and summary gets one page, with its header and footer.
    PageList build() {
        startPage();
        if (report_.title.present) place(report_.title, nullptr);
        if (report_.detail.present) placeDetailRows();
        if (report_.summary.present) place(report_.summary, nullptr);
        finishPage();
        fillPageCounts();
        return std::move(out_);
    }

private:
    double pageHeight() const { return report_.page.fullRect(QPageLayout::Millimeter).height(); }
    // On a page 297 high with a bottom margin of 10 and a footer of 15 this is 272, the lower
    // limit for body bands.
    double footerTop() const { return pageHeight() - report_.margins.bottom() - report_.pageFooter.height; }

    void startPage() {
        // Checked before the page is added, so exactly maxPages pages are allowed.
        if (out_.pageCount() >= BuildLimits::maxPages) {
            throw ReportError(QStringLiteral("The report has more than %1 pages").arg(BuildLimits::maxPages));
        }
        // The page must exist before its header is emitted: addOp appends to the last page, and %p
        // reads the page count.
        out_.pages.emplace_back();
        if (in_.onPageStarted) in_.onPageStarted(out_.pageCount());
        cursor_ = report_.margins.top();
        if (report_.pageHeader.present) emitBand(report_.pageHeader, cursor_, nullptr);
        cursor_ += report_.pageHeader.height;
        pageHasBody_ = false;
    }

    void finishPage() {
        if (report_.pageFooter.present) emitBand(report_.pageFooter, footerTop(), nullptr);
    }

    // A band that does not fit goes to a new page, unless the page is still
    // empty: then it stays, so that an oversized band cannot loop forever.
    void place(const Band& band, const QStringList* row) {
        // With the footer at 272 and the cursor at 260, a band of 12 stays and one of 13 moves on.
        // The footer goes out before startPage, or it would land on the new page.
        if (pageHasBody_ && cursor_ + band.height > footerTop() + fitToleranceMm) {
            finishPage();
            startPage();
        }
        emitBand(band, cursor_, row);
        cursor_ += band.height;
        pageHasBody_ = true;
    }

    void placeDetailRows() {
        CustomConnection* connection = in_.findConnection ? in_.findConnection(report_.detailConnection) : nullptr;
        if (!connection) {
            throw ReportError(QStringLiteral("The data connection \"%1\" was not found").arg(report_.detailConnection));
        }
        connection->open();
        connection->getCols();
        // Columns are looked up once, ahead of the first row, so a missing field throws before any
        // detail band is placed.
        resolveFieldColumns(*connection);
        connection->first();
        while (!connection->eof()) {
            connection->getRow();
            place(report_.detail, &connection->rowValues());
            connection->next();
        }
    }

    // Fills fieldColumns_ in step with the detail band's items, -1 for those that are not fields:
    // a text followed by a field in column 2 gives {-1, 2}.
    void resolveFieldColumns(const CustomConnection& connection) {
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

    void emitBand(const Band& band, double top, const QStringList* row) {
        for (std::size_t i = 0; i < band.items.size(); ++i) {
            const Item& item = band.items[i];
            // Only the detail band comes with a row, and fieldColumns_ matches only its items; a
            // field in any other band prints as empty text. A row too short for the column also
            // gives empty text.
            const QString fieldValue = row && item.kind == ItemKind::Field ? row->value(fieldColumns_[i]) : QString();
            emitItem(item, top, fieldValue);
        }
    }

    void emitItem(const Item& item, double top, const QString& fieldValue) {
        PageOp op;
        // Item rectangles are relative to the left margin and the band's top: x 5 with a margin of
        // 10 becomes 15 on the page.
        op.x = float(report_.margins.left() + item.rect.x());
        op.y = float(top + item.rect.y());
        op.width = float(item.rect.width());
        op.height = float(item.rect.height());
        op.lineWidth = float(item.lineWidth);
        switch (item.kind) {
        case ItemKind::Line: op.kind = PageOp::Kind::Line; break;
        case ItemKind::Box: op.kind = PageOp::Kind::Box; break;
        case ItemKind::Image:
            op.kind = PageOp::Kind::Image;
            op.resource = quint16(item.image);
            break;
        // The remaining kinds all print as text and differ only in what itemText returns.
        default:
            op.kind = PageOp::Kind::Text;
            op.resource = item.font;
            op.alignment = quint16(item.alignment.toInt());
            op.wordWrap = item.wordWrap;
            op.text = itemText(item, fieldValue);
            break;
        }
        addOp(std::move(op), item.kind == ItemKind::PageNumber && item.value.contains(QLatin1String("%c")));
    }

    QString itemText(const Item& item, const QString& fieldValue) const {
        switch (item.kind) {
        case ItemKind::Text: return item.value;
        case ItemKind::Param: return in_.params.value(item.value);
        case ItemKind::Field: return fieldValue;
        case ItemKind::Date: return item.value.isEmpty() ? today_ : formatToday(item.value);
        case ItemKind::PageNumber: {
            QString text = item.value;
            // Only the page number is known by now: "%p / %c" on page 3 becomes "3 / %c", and
            // fillPageCounts later makes it "3 / 12" in a report of 12 pages.
            return text.replace(QLatin1String("%p"), QString::number(out_.pageCount()));
        }
        default: return {};
        }
    }

    QString formatToday(const QString& format) const {
        const QLocale locale = QLocale::system();
        return format.isEmpty() ? locale.toString(in_.today, QLocale::ShortFormat) : locale.toString(in_.today, format);
    }

    void addOp(PageOp op, bool needsPageCount) {
        // Counts over the whole report, not per page; the operation numbered maxOps still goes in.
        if (++opCount_ > BuildLimits::maxOps) {
            throw ReportError(QStringLiteral("The report has more than %1 drawing operations").arg(BuildLimits::maxOps));
        }
        Page& page = out_.pages.back();
        // Taken before the push, so page.size() is the index the operation is about to get.
        // Indexes stay right while the lists grow.
        if (needsPageCount) pageCountOps_.push_back({out_.pages.size() - 1, page.size()});
        page.push_back(std::move(op));
    }

    // The page count is known only once every page is built.
    void fillPageCounts() {
        const QString count = QString::number(out_.pageCount());
        // Goes by the recorded positions, so a "%c" that came from a field or parameter is left as
        // it is.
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
};

} // namespace

PageList buildPages(const BuildInput& input) { return PageBuilder(input).build(); }

} // namespace report

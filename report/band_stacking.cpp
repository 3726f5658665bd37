/*
 * Works out, for the items of one band, which stand directly under which. Each item is reduced to
 * a rectangle; for each rectangle the ones above it are visited from the nearest up, and one
 * counts as a pusher only if the nearer ones leave part of the shared width open. The band's
 * bottom edge runs through the same loop as one extra rectangle at the end, and its result is then
 * split off.
 */
#include "report/band_stacking.h"

#include "report/report_error.h"

#include <QRectF>

#include <algorithm>
#include <utility>

namespace report {
namespace {

// Measures in millimetres closer than this count as equal.
constexpr double toleranceMm = 0.001;

// A line's rectangle may have a negative width or height, depending on the direction it runs; the
// comparisons of edges need left before right and top before bottom.
QRectF footprint(const Item& item)
{
    return item.kind == ItemKind::Line ? item.rect.normalized() : item.rect;
}

// The tolerance forgives a tiny vertical overlap: a top at 9.9995 still stands under a bottom at
// 10. Sideways it works the other way, so items that merely touch edge to edge do not overlap.
bool standsUnder(const QRectF& lower, const QRectF& upper)
{
    return lower.top() >= upper.bottom() - toleranceMm && lower.left() < upper.right() - toleranceMm
        && upper.left() < lower.right() - toleranceMm;
}

// Stretches of one item's width that items above it already hide.
class CoveredWidth {
public:
    bool covers(double from, double to) const
    {
        for (const auto& [left, right] : spans_) {
            if (left <= from + toleranceMm && right >= to - toleranceMm)
                return true;
        }
        return false;
    }

    // Spans that touch or overlap are joined, so covers() may look at one span at a time: after 0
    // to 10 and 10 to 20 there is a single span 0 to 20, which covers 5 to 15.
    void add(double from, double to)
    {
        std::vector<std::pair<double, double>> merged;
        for (const auto& span : spans_) {
            if (span.second < from - toleranceMm || span.first > to + toleranceMm) {
                merged.push_back(span);
                continue;
            }
            from = std::min(from, span.first);
            to = std::max(to, span.second);
        }
        merged.emplace_back(from, to);
        spans_ = std::move(merged);
    }

private:
    std::vector<std::pair<double, double>> spans_;
};

} // namespace

BandStacking stackingOf(const Band& band)
{
    const std::size_t count = band.items.size();
    std::vector<QRectF> places;
    for (const Item& item : band.items)
        places.push_back(footprint(item));

    BandStacking stacking;
    for (std::size_t i = 0; i < count; ++i)
        stacking.order.push_back(i);
    // A line lying on an item's top edge comes before the item.
    std::stable_sort(stacking.order.begin(), stacking.order.end(), [&](std::size_t a, std::size_t b) {
        return std::pair(places[a].top(), places[a].bottom()) < std::pair(places[b].top(), places[b].bottom());
    });

    // The band's bottom edge stands under every item, across the whole width.
    double bottom = band.height;
    for (const QRectF& place : places)
        bottom = std::max(bottom, place.bottom());
    // A rectangle without height at index count, wide enough to lie under the items. Starting from
    // the lowest item bottom, and not just the band's height, keeps items that stick out of the
    // band above it.
    places.emplace_back(QPointF(-1.0, bottom), QPointF(1e9, bottom));

    stacking.pushers.resize(count + 1);
    std::size_t links = 0;
    std::vector<std::size_t> above;
    for (std::size_t j = 0; j <= count; ++j) {
        above.clear();
        for (std::size_t i = 0; i < count; ++i) {
            // An item without height, such as a horizontal line, would otherwise stand under
            // itself.
            if (i != j && standsUnder(places[j], places[i]))
                above.push_back(i);
        }
        // The nearest first: what they cover, those further up cannot push.
        std::stable_sort(above.begin(), above.end(),
                         [&](std::size_t a, std::size_t b) { return places[a].bottom() > places[b].bottom(); });
        CoveredWidth covered;
        for (const std::size_t i : above) {
            const double from = std::max(places[i].left(), places[j].left());
            const double to = std::min(places[i].right(), places[j].right());
            if (!covered.covers(from, to)) {
                stacking.pushers[j].push_back(i);
                if (++links > StackingLimits::maxLinks) {
                    throw ReportError(QStringLiteral("The items of a band stand under one another in more than %1 ways")
                                          .arg(StackingLimits::maxLinks));
                }
            }
            covered.add(from, to);
        }
    }
    stacking.bottomPushers = std::move(stacking.pushers.back());
    stacking.pushers.pop_back();
    return stacking;
}

} // namespace report

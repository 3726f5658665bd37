#include "report/text_flow.h"

#include "report/display_text.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>

#include <algorithm>

namespace report {
namespace {

constexpr int referenceDpi = 1200;
constexpr double mmPerInch = 25.4;

const QImage& referenceDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(referenceDpi / 0.0254));
        image.setDotsPerMeterY(qRound(referenceDpi / 0.0254));
        return image;
    }();
    return device;
}

double toMm(qreal pixels)
{
    return pixels * mmPerInch / referenceDpi;
}
qreal toPixels(double mm)
{
    return mm / mmPerInch * referenceDpi;
}

QStringView withoutTrailingBlanks(QStringView line)
{
    qsizetype end = line.size();
    while (end > 0 && (line[end - 1] == u' ' || line[end - 1] == u'\t'))
        --end;
    return line.left(end);
}

// Qt lays out a word that must be broken anywhere in a time that grows
// with the square of its length (a million characters: minutes). A
// paragraph is therefore laid out this many characters at a time: every
// line but the last of a part is kept, and the next part begins where that
// last line began, so that the lines are the same as if it were laid out
// whole.
constexpr qsizetype longestLaidOut = 4096;

// The lines of the paragraph's part from `from`, up to `longestLaidOut`
// characters of it; gives where the part's lines end, at the paragraph's
// end when the part reaches it.
qsizetype breakPart(const QString& paragraph, qsizetype from, const QFont& font, const FlowOptions& options,
                    bool firstPart, std::vector<FlowLine>& lines)
{
    // Without wrapping, a paragraph is one line, and cheap to lay out whole.
    const bool last = !options.wrap || paragraph.size() - from <= longestLaidOut;
    const QString part = paragraph.mid(from, last ? -1 : longestLaidOut);
    QTextOption option;
    option.setWrapMode(options.wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    QTextLayout layout(part, font, &referenceDevice());
    layout.setTextOption(option);
    const double indent = std::min(options.style.indent, options.width);
    const qreal width = toPixels(options.width);
    std::vector<FlowLine> partLines;
    std::vector<qsizetype> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        const bool isFirst = firstPart && partLines.empty();
        line.setLineWidth(std::max<qreal>(1.0, isFirst ? width - toPixels(indent) : width));
        FlowLine out;
        out.text = withoutTrailingBlanks(QStringView(part).mid(line.textStart(), line.textLength())).toString();
        out.left = isFirst ? indent : 0.0;
        out.justified = options.justify;
        partLines.push_back(std::move(out));
        starts.push_back(line.textStart());
    }
    layout.endLayout();
    // The part's last line may go on in the next part: it is laid out again there.
    const bool carry = !last && partLines.size() > 1;
    const qsizetype end = carry ? from + starts.back() : paragraph.size();
    if (carry)
        partLines.pop_back();
    for (FlowLine& line : partLines)
        lines.push_back(std::move(line));
    return !last && !carry ? from + part.size() : end;
}

// The lines of one paragraph, without their places yet.
void breakParagraph(const QString& paragraph, const QFont& font, const FlowOptions& options,
                    std::vector<FlowLine>& lines)
{
    const std::size_t first = lines.size();
    for (qsizetype from = 0; from < paragraph.size();)
        from = breakPart(paragraph, from, font, options, from == 0, lines);
    if (lines.size() == first)
        lines.push_back({QString(), std::min(options.style.indent, options.width), 0.0, false});
    lines.back().justified = false;
}

TextFlow flowTextNow(const QString& text, const QFont& font, const FlowOptions& options)
{
    const QFontMetricsF metrics(font, &referenceDevice());
    TextFlow flow;
    for (const QString& paragraph : displayText(text).split(u'\n'))
        breakParagraph(paragraph, font, options, flow.lines);

    // Lines stand where a block of text would put them at single spacing.
    const double leading = toMm(metrics.leading());
    const double pitch = toMm(metrics.lineSpacing()) * options.style.lineSpacing;
    for (std::size_t i = 0; i < flow.lines.size(); ++i)
        flow.lines[i].top = leading + double(i) * pitch;
    flow.ascent = toMm(metrics.ascent());
    flow.height = leading + double(flow.lines.size() - 1) * pitch + toMm(metrics.ascent() + metrics.descent());
    return flow;
}

// A text set once is set so again: the same text in the same font and
// width, as the fixed parts of a letter are on every page and in every
// letter of a long run, each set by the page builder and by every device
// that draws the page. The few last ones are kept.
struct FlowKey {
    QString text;
    QFont font;
    double width;
    bool wrap;
    bool justify;
    ParagraphStyle style;

    bool operator==(const FlowKey&) const = default;
};

class FlowCache {
public:
    const TextFlow& flow(const QString& text, const QFont& font, const FlowOptions& options)
    {
        FlowKey key{text, font, options.width, options.wrap, options.justify, options.style};
        const auto kept = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) { return k.key == key; });
        if (kept != kept_.end()) {
            std::rotate(kept_.begin(), kept, kept + 1); // the latest first
            return kept_.front().flow;
        }
        if (kept_.size() == keptFlows)
            kept_.pop_back();
        kept_.insert(kept_.begin(), Kept{std::move(key), flowTextNow(text, font, options)});
        return kept_.front().flow;
    }

private:
    static constexpr std::size_t keptFlows = 64;
    struct Kept {
        FlowKey key;
        TextFlow flow;
    };
    std::vector<Kept> kept_;
};

} // namespace

TextFlow flowText(const QString& text, const QFont& font, const FlowOptions& options)
{
    thread_local FlowCache cache;
    return cache.flow(text, font, options);
}

} // namespace report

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

// The lines of one paragraph, without their places yet.
void breakParagraph(const QString& paragraph, const QFont& font, const FlowOptions& options,
                    std::vector<FlowLine>& lines)
{
    QTextOption option;
    option.setWrapMode(options.wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    QTextLayout layout(paragraph, font, &referenceDevice());
    layout.setTextOption(option);
    const double indent = std::min(options.style.indent, options.width);
    const qreal width = toPixels(options.width);
    const std::size_t first = lines.size();
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        const bool isFirst = lines.size() == first;
        line.setLineWidth(std::max<qreal>(1.0, isFirst ? width - toPixels(indent) : width));
        FlowLine out;
        out.text = withoutTrailingBlanks(QStringView(paragraph).mid(line.textStart(), line.textLength())).toString();
        out.left = isFirst ? indent : 0.0;
        out.justified = options.justify;
        lines.push_back(std::move(out));
    }
    layout.endLayout();
    if (lines.size() == first)
        lines.push_back({QString(), indent, 0.0, false});
    lines.back().justified = false;
}

} // namespace

TextFlow flowText(const QString& text, const QFont& font, const FlowOptions& options)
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

} // namespace report

/*
 * Carries out directional overrides by rewriting the text itself. A recursive reader walks the
 * text once: each opening character starts a nested read, and all levels share one position and
 * one count of open isolates. A level collects its content as parts, reverses them if it is a
 * right-to-left override, and hands the joined result to the level above as a single part. Text
 * without overrides is returned as it is.
 */
#include "report/bidi_overrides.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace report {
namespace {

constexpr char16_t leftToRightEmbedding = 0x202A;
constexpr char16_t rightToLeftEmbedding = 0x202B;
constexpr char16_t popDirectionalFormatting = 0x202C;
constexpr char16_t leftToRightOverride = 0x202D;
constexpr char16_t rightToLeftOverride = 0x202E;
constexpr char16_t leftToRightIsolate = 0x2066;
constexpr char16_t rightToLeftIsolate = 0x2067;
constexpr char16_t firstStrongIsolate = 0x2068;
constexpr char16_t popDirectionalIsolate = 0x2069;

// As deep as the bidirectional algorithm nests; openings past it do nothing.
constexpr int maxDepth = 125;

enum class Span { Paragraph, Embedding, LeftOverride, RightOverride, Isolate };

bool endsParagraph(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x2029 || c == 0x0085 || c == u'\v' || c == u'\f';
}

bool opensEmbeddingOrIsolate(char16_t c)
{
    return c == leftToRightEmbedding || c == rightToLeftEmbedding || c == leftToRightIsolate || c == rightToLeftIsolate
        || c == firstStrongIsolate;
}

// One opening and what it covers, up to its closing, the end of the
// paragraph or the end of the text. Under a right-to-left override its
// parts (graphemes, and what nested openings cover, each as a whole) come
// out in reverse order.
class SpanReader {
public:
    explicit SpanReader(const QString& text) : text_(text) {}

    // Starts just behind the opening character. On return the position is behind the span's own
    // closing character, or still on a character that an outer level has to handle.
    QString read(Span span, int depth)
    {
        std::vector<QString> parts;
        QString plain;
        // Under a right-to-left override the run is split so that each grapheme can change places;
        // elsewhere it stays one part.
        const auto endPlain = [&] {
            if (span == Span::RightOverride)
                addGraphemes(plain, parts);
            else if (!plain.isEmpty())
                parts.push_back(plain);
            plain.clear();
        };
        while (at_ < text_.size()) {
            const char16_t c = text_[at_].unicode();
            // The separator is not consumed: each nested level stops on it in turn, and the
            // paragraph level then takes it as plain text and reads on.
            if (endsParagraph(c) && span != Span::Paragraph)
                break;
            // In a paragraph or an isolate this character closes nothing and is kept as plain
            // text. An embedding keeps its closing character, an override drops it together with
            // its opening.
            if (c == popDirectionalFormatting && span != Span::Paragraph && span != Span::Isolate) {
                ++at_;
                if (span == Span::Embedding)
                    plain += QChar(c);
                break;
            }
            if (c == popDirectionalIsolate && openIsolates_ > 0) {
                // An embedding or override inside the isolate leaves the character in place, so
                // that the isolate's own level finds it and closes.
                if (span == Span::Isolate) {
                    ++at_;
                    plain += QChar(c);
                }
                break; // an isolate's closing closes what was opened inside it too
            }
            const bool overrides = c == rightToLeftOverride || c == leftToRightOverride;
            if ((overrides || opensEmbeddingOrIsolate(c)) && depth < maxDepth) {
                endPlain();
                ++at_;
                if (overrides) {
                    parts.push_back(
                        read(c == rightToLeftOverride ? Span::RightOverride : Span::LeftOverride, depth + 1));
                } else {
                    const bool isolate = c != leftToRightEmbedding && c != rightToLeftEmbedding;
                    openIsolates_ += isolate ? 1 : 0;
                    parts.push_back(QChar(c) + read(isolate ? Span::Isolate : Span::Embedding, depth + 1));
                    openIsolates_ -= isolate ? 1 : 0;
                }
                continue;
            }
            plain += QChar(c);
            ++at_;
        }
        endPlain();
        // Nested parts move as a whole: an override over "a", a nested left-to-right override over
        // "bc", and "d" has the parts a, bc, d and gives "dbca".
        if (span == Span::RightOverride)
            std::reverse(parts.begin(), parts.end());
        QString result;
        for (const QString& part : parts)
            result += part;
        return result;
    }

private:
    static void addGraphemes(const QString& run, std::vector<QString>& parts)
    {
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, run);
        qsizetype start = 0;
        // The finder returns -1 past the end, which ends the loop; an empty run adds no parts. A
        // combining accent stays behind its base letter because both are in one grapheme.
        while (graphemes.toNextBoundary() > 0) {
            parts.push_back(run.mid(start, graphemes.position() - start));
            start = graphemes.position();
        }
    }

    const QString& text_;
    qsizetype at_ = 0;
    int openIsolates_ = 0; // isolates that the spans being read stand in
};

} // namespace

QString withOverridesApplied(const QString& text)
{
    if (!text.contains(QChar(rightToLeftOverride)) && !text.contains(QChar(leftToRightOverride)))
        return text;
    return SpanReader(text).read(Span::Paragraph, 0);
}

} // namespace report

#include "lookup/sqlite/canonical_forms.h"

#include "lookup/sqlite/unicode_like.h"

#include <QChar>
#include <QList>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace lookup {
namespace {

constexpr char32_t hangulFirst = 0xAC00;
constexpr char32_t hangulLast = 0xD7A3;
constexpr char32_t leadingJamo = 0x1100;
constexpr char32_t vowelJamo = 0x1161;
constexpr char32_t trailingJamo = 0x11A7; // one before the first
constexpr char32_t vowelCount = 21;
constexpr char32_t trailingCount = 28;
// Qt's tables reach no decomposition or combining mark past these planes.
constexpr char32_t lastScanned = 0x2FFFF;

bool isHangulSyllable(char32_t c)
{
    return c >= hangulFirst && c <= hangulLast;
}

// The canonical decomposition of a character: its first character and the
// marks after it, as a sorted list (their order does not matter here).
struct Decomposition {
    char32_t base = 0;
    std::vector<char32_t> marks;
};

void decomposeInto(char32_t c, std::vector<char32_t>& out)
{
    if (QChar::decompositionTag(c) != QChar::Canonical || isHangulSyllable(c)) {
        out.push_back(c);
        return;
    }
    for (const char32_t part : QChar::decomposition(c).toUcs4())
        decomposeInto(part, out);
}

// Whether every one of `part` is in `whole`, as many times as it is there.
bool within(const std::vector<char32_t>& part, const std::vector<char32_t>& whole)
{
    return std::includes(whole.begin(), whole.end(), part.begin(), part.end());
}

void setBit(std::vector<unsigned long long>& bits, char32_t c)
{
    bits[c / 64] |= 1ULL << (c % 64);
}
bool bit(const std::vector<unsigned long long>& bits, char32_t c)
{
    return c / 64 < bits.size() && (bits[c / 64] >> (c % 64) & 1) != 0;
}

struct Tables {
    std::vector<unsigned long long> attention = std::vector<unsigned long long>(0x10000 / 64); // the BMP
    std::vector<char32_t> marks;                                                               // sorted
    std::vector<std::string> markWritings; // the same, as UTF-8, in the same order
    std::vector<unsigned long long> composable = std::vector<unsigned long long>((lastScanned + 1) / 64);
    std::unordered_map<char32_t, Decomposition> decompositions; // of every decomposable character
    std::unordered_map<char32_t, std::vector<char32_t>> byBase; // decomposable characters by their first one
    std::vector<char32_t> decomposableMarks;                    // characters that decompose into marks alone
    bool cyrillicInert = true; // nothing from U+0400 to U+047F (lead bytes D0, D1) needs composing
    bool markLeads[256] = {};  // the first bytes of the marks' UTF-8

    Tables()
    {
        std::vector<char32_t> seconds;
        for (char32_t c = 0; c <= lastScanned; ++c) {
            if ((c >= 0xD800 && c < 0xE000) || isHangulSyllable(c))
                continue;
            if (QChar::combiningClass(c) != 0)
                marks.push_back(c);
            if (QChar::decompositionTag(c) != QChar::Canonical)
                continue;
            const QList<uint> parts = QChar::decomposition(c).toUcs4();
            std::vector<char32_t> full;
            decomposeInto(c, full);
            Decomposition d{full.front(), {full.begin() + 1, full.end()}};
            std::sort(d.marks.begin(), d.marks.end());
            byBase[d.base].push_back(c);
            if (QChar::combiningClass(d.base) != 0)
                decomposableMarks.push_back(c);
            decompositions.emplace(c, std::move(d));
            const char32_t one[] = {c};
            const QString alone = QString::fromUcs4(one, 1);
            const bool kept = alone.normalized(QString::NormalizationForm_C) == alone;
            if (!kept && c < 0x10000)
                setBit(attention, c); // NFC writes it otherwise
            if (parts.size() == 2 && kept) {
                seconds.push_back(parts[1]);
                setBit(composable, parts[0]);
            }
        }
        // Hangul syllables compose from their letters by rule, not by table.
        for (char32_t c = leadingJamo; c < leadingJamo + 19; ++c)
            setBit(composable, c);
        for (char32_t c = hangulFirst; c <= hangulLast; c += trailingCount)
            setBit(composable, c);
        for (char32_t c = vowelJamo; c < vowelJamo + vowelCount; ++c)
            seconds.push_back(c);
        for (char32_t c = trailingJamo + 1; c < trailingJamo + trailingCount; ++c)
            seconds.push_back(c);
        marks.insert(marks.end(), seconds.begin(), seconds.end());
        std::sort(marks.begin(), marks.end());
        marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
        for (const char32_t mark : marks) {
            markWritings.push_back(utf8Writing(mark));
            markLeads[static_cast<unsigned char>(markWritings.back().front())] = true;
            if (mark < 0x10000)
                setBit(attention, mark);
        }
        for (char32_t c = 0x400; c < 0x480; ++c)
            cyrillicInert = cyrillicInert && !bit(attention, c);
    }
};

const Tables& tables()
{
    static const Tables all;
    return all;
}

// Stray bytes read as code points below U+10000 that no table marks.
bool needsAttention(char32_t c)
{
    return c >= 0x10000 || bit(tables().attention, c);
}

// Whether a byte of the text could begin a character from U+0300 on other
// than a Cyrillic letter up to U+047F: one of CC to CF, or D2 and above.
// Eight bytes at a time, each byte's top bit telling of that byte alone.
bool hasSuspectByte(std::string_view utf8)
{
#ifdef __SSE2__
    // Sixteen bytes at a time: as signed bytes, CC to FF are -52 to -1.
    const __m128i aboveCB = _mm_set1_epi8(static_cast<char>(0xCB));
    const __m128i zero = _mm_setzero_si128();
    const __m128i evenBits = _mm_set1_epi8(static_cast<char>(0xFE));
    const __m128i cyrillic = _mm_set1_epi8(static_cast<char>(0xD0));
    size_t at = 0;
    for (; at + 16 <= utf8.size(); at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(utf8.data() + at));
        const __m128i high = _mm_and_si128(_mm_cmpgt_epi8(bytes, aboveCB), _mm_cmplt_epi8(bytes, zero));
        const __m128i letters = _mm_cmpeq_epi8(_mm_and_si128(bytes, evenBits), cyrillic);
        if (_mm_movemask_epi8(_mm_andnot_si128(letters, high)) != 0)
            return true;
    }
    utf8.remove_prefix(at);
#endif
    constexpr std::uint64_t topBits = 0x8080808080808080ULL;
    constexpr std::uint64_t lowBits = 0x7F7F7F7F7F7F7F7FULL;
    const auto suspect = [](std::uint64_t w) {
        const std::uint64_t atLeastCC = ((w & lowBits) + 0x3434343434343434ULL) & w & topBits;
        const std::uint64_t x = (w ^ 0xD0D0D0D0D0D0D0D0ULL) & 0xFEFEFEFEFEFEFEFEULL;
        const std::uint64_t notD0orD1 = (((x & lowBits) + lowBits) | x) & topBits;
        return (atLeastCC & notD0orD1) != 0;
    };
    size_t pos = 0;
    for (; pos + 8 <= utf8.size(); pos += 8) {
        std::uint64_t w;
        std::memcpy(&w, utf8.data() + pos, 8);
        if (suspect(w))
            return true;
    }
    std::uint64_t w = 0; // zero bytes suspect nothing
    if (pos < utf8.size())
        std::memcpy(&w, utf8.data() + pos, utf8.size() - pos);
    return suspect(w);
}

} // namespace

bool mayNeedComposing(std::string_view utf8)
{
    // Nothing below U+0300 combines, nor does a Cyrillic letter from U+0400
    // to U+047F: most names are passed over by their bytes alone.
    const Tables& t = tables();
    if (t.cyrillicInert && !hasSuspectByte(utf8))
        return false;
    for (size_t pos = 0; pos < utf8.size();) {
        if (static_cast<unsigned char>(utf8[pos]) < 0xCC) {
            ++pos;
            continue;
        }
        if (needsAttention(nextUtf8Character(utf8, pos)))
            return true;
    }
    return false;
}

void composeUtf8(std::string_view utf8, std::string& out)
{
    out.clear();
    const auto composeRun = [&](size_t from, size_t to) {
        if (from < to)
            out += QString::fromUtf8(utf8.data() + from, static_cast<qsizetype>(to - from))
                       .normalized(QString::NormalizationForm_C)
                       .toStdString();
    };
    size_t run = 0;
    for (size_t pos = 0; pos < utf8.size();) {
        const size_t at = pos;
        if (!isStrayByte(nextUtf8Character(utf8, pos)))
            continue;
        composeRun(run, at);
        out += utf8[at];
        run = pos;
    }
    composeRun(run, utf8.size());
}

bool mayStartMark(unsigned char lead)
{
    return tables().markLeads[lead];
}

bool isCombiningMark(char32_t c)
{
    const auto& marks = tables().marks;
    return std::binary_search(marks.begin(), marks.end(), c);
}

std::string_view firstMarkAfter(std::string_view rest)
{
    const auto& writings = tables().markWritings;
    const auto found = std::upper_bound(writings.begin(), writings.end(), rest,
                                        [](std::string_view a, const std::string& b) { return a < b; });
    return found == writings.end() ? std::string_view() : std::string_view(*found);
}

bool combinesWithMarks(char32_t c)
{
    return bit(tables().composable, c);
}

std::vector<char32_t> leadsOf(char32_t c)
{
    if (isHangulSyllable(c)) {
        const char32_t index = c - hangulFirst;
        std::vector<char32_t> leads{c, leadingJamo + index / (vowelCount * trailingCount)};
        if (index % trailingCount != 0)
            leads.push_back(c - index % trailingCount);
        return leads;
    }
    const Tables& t = tables();
    const auto own = t.decompositions.find(c);
    if (own == t.decompositions.end()) {
        // Only what NFC replaces by c alone (a singleton) writes it otherwise.
        std::vector<char32_t> leads{c};
        if (const auto same = t.byBase.find(c); same != t.byBase.end()) {
            for (const char32_t x : same->second) {
                if (t.decompositions.at(x).marks.empty())
                    leads.push_back(x);
            }
        }
        return leads;
    }
    const Decomposition& whole = own->second;
    std::vector<char32_t> leads{c, whole.base};
    for (const char32_t x : t.byBase.at(whole.base)) {
        if (x != c && within(t.decompositions.at(x).marks, whole.marks))
            leads.push_back(x);
    }
    return leads;
}

std::vector<char32_t> marksOf(char32_t c)
{
    if (isHangulSyllable(c)) {
        const char32_t index = c - hangulFirst;
        std::vector<char32_t> marks{vowelJamo + index % (vowelCount * trailingCount) / trailingCount};
        if (index % trailingCount != 0)
            marks.push_back(trailingJamo + index % trailingCount);
        return marks;
    }
    const Tables& t = tables();
    const auto own = t.decompositions.find(c);
    if (own == t.decompositions.end())
        return {};
    std::vector<char32_t> marks = own->second.marks;
    for (const char32_t m : t.decomposableMarks) {
        std::vector<char32_t> parts = t.decompositions.at(m).marks;
        parts.push_back(t.decompositions.at(m).base);
        std::sort(parts.begin(), parts.end());
        if (within(parts, own->second.marks))
            marks.push_back(m);
    }
    std::sort(marks.begin(), marks.end());
    marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
    return marks;
}

} // namespace lookup

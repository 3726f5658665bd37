#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lookup {

// Canonical equivalence for the program's LIKE and its walk of the name
// index: a name stored decomposed (Е and U+0308, И and U+0306, as some
// systems write them) reads as the same name precomposed (Ё, Й), in NFC.
// The data comes from Qt's Unicode tables, read once.

// Whether NFC may write the text otherwise: it holds a character that can
// combine with the one before it or be reordered with it, or one that NFC
// replaces. False for nearly every name, at the cost of a look at its bytes.
bool mayNeedComposing(std::string_view utf8);

// The text in NFC, into `out`. A byte that does not start well-formed UTF-8
// (see nextUtf8Character) stays as it is, and nothing combines across it.
void composeUtf8(std::string_view utf8, std::string& out);

// A character that can follow another and combine with it, or be reordered
// with it: its canonical combining class is not 0, or it is the second of
// a composition. Every one is U+0300 or above.
bool isCombiningMark(char32_t c);

// Whether a combining mark's UTF-8 can begin with this byte: a quick test
// before isCombiningMark (never true for ASCII, Latin-1, Greek letters or
// the Cyrillic letters up to U+047F).
bool mayStartMark(unsigned char lead);

// Of the combining marks, the first whose UTF-8 comes after `rest` in byte
// order; empty if there is none.
std::string_view firstMarkAfter(std::string_view rest);

// Whether some combining mark combines with c into another character.
bool combinesWithMarks(char32_t c);

// Every character that can begin a writing of c that NFC writes as c: c
// itself, the first character of its decomposition, the characters that
// hold part of its marks, and those NFC replaces by c. Never empty.
std::vector<char32_t> leadsOf(char32_t c);

// The combining marks that can stand after one of those leads in such a
// writing.
std::vector<char32_t> marksOf(char32_t c);

} // namespace lookup

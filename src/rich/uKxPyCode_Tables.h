// The pinyin tables, generated at build time by tools/pygen (uKxPyCode_Tables.cpp in the build
// folder) from the Mandarin readings of the Unicode character database.
#pragma once

#include <cstdint>

constexpr int kKxPyLeads = 126;   // lead bytes $81-$FE
constexpr int kKxPyTrails = 191;  // trail bytes $40-$FE

// Syllable numbers by code: [lead - $81][trail - $40]; 0 where the code has no spelling.
extern const std::uint16_t kKxPyIndex[kKxPyLeads][kKxPyTrails];
// The highest syllable number; numbers 1 .. kKxPyFirstExtra - 2 are the syllables in alphabetical
// order (at least 393), kKxPyFirstExtra - 1 is empty, and from kKxPyFirstExtra on come the eleven
// extra spellings "ei", "m", "n", "Dia", "Cen", "Nou", "jv", "qv", "xv", "lv", "nv".
extern const int kKxPySyllableCount;
extern const int kKxPyFirstExtra;
// The syllables by number, kKxPySyllableCount + 1 entries (entry 0 is empty).
extern const char* const kKxPySyllables[];
// How many codes of the index have a spelling.
extern const int kKxPySpelledCodes;

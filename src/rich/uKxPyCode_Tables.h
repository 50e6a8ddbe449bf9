// The pinyin tables, generated at build time by tools/pygen (uKxPyCode_Tables.cpp in the build
// folder) from the Mandarin readings of the Unicode character database.
#pragma once

#include <cstdint>

constexpr int kKxPyLeads = 126;         // lead bytes $81-$FE
constexpr int kKxPyTrails = 191;        // trail bytes $40-$FE
constexpr int kKxPySyllableCount = 405; // numbers 1-405; 0 is "no spelling"

// Syllable numbers by code: [lead - $81][trail - $40]; 0 where the code has no spelling.
extern const std::uint16_t kKxPyIndex[kKxPyLeads][kKxPyTrails];
// The syllables by number (entry 0 and entry 394 are empty).
extern const char* const kKxPySyllables[kKxPySyllableCount + 1];
// How many codes of the index have a spelling.
extern const int kKxPySpelledCodes;

// Pinyin of Chinese text: the initials or the whole syllables of the characters of a text in the
// Simplified Chinese ANSI code page (GBK, code page 936). The popup lists filter their items by
// the initials (Options 0, compared upper-cased).
#pragma once

#include <string>

// Bits of GetPYCode's Options.
constexpr int pyWholeSyllable = 1;  // a character gives its whole syllable, not only its first letter
constexpr int pyMarkUnknown = 2;    // a double-byte character without a spelling gives "?"
constexpr int pyKeepSymbols = 4;    // single-byte and full-width characters other than letters and
                                    // digits are kept

// Text holds GBK bytes. Chinese characters give their syllables (first letters of varying case:
// compare case-insensitively); ASCII letters and digits stay; numbered symbols give their numbers,
// Greek letters their Latin spellings. A negative Options gives "". The result is UTF-8. Every
// byte sequence is read safely: lead $FF, trails $7F and $FF and a lead byte at the end of the
// text never reach outside the tables or the text.
std::string GetPYCode(const std::string& Text, int Options);

// UTF-8 to GBK with the C library's converter; a character GBK cannot hold becomes "?", invalid
// UTF-8 bytes are skipped.
std::string Utf8ToGbk(const std::string& Utf8);

// GetPYCode of a UTF-8 text (a caption), converted to GBK first.
std::string GetPYCodeUtf8(const std::string& Utf8, int Options);

// Small string helpers shared by the SVG engine's source files.
#pragma once

#include <string>
#include <string_view>

namespace kxsvg {

inline bool IsBlankChar(char ch) { return static_cast<unsigned char>(ch) <= 32; }
inline bool IsAsciiLetter(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }
inline bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }
inline char LowerChar(char ch) { return (ch >= 'A' && ch <= 'Z') ? char(ch - 'A' + 'a') : ch; }

std::string_view Trim(std::string_view s);
std::string TrimStr(std::string_view s);
std::string Lower(std::string_view s);
bool SameText(std::string_view a, std::string_view b);
bool EndsWithCI(std::string_view s, std::string_view suffix);
bool StartsWith(std::string_view s, std::string_view prefix);
// Replaces every occurrence of what (exact match) with by.
std::string ReplaceAll(std::string_view s, std::string_view what, std::string_view by);

}  // namespace kxsvg

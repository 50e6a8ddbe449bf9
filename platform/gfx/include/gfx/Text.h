// Text: fonts found by family name, shaped and rendered anti-aliased into TBitmap32, and a
// multi-line layout with the usual DrawText options (word break, alignment, prefixes, ellipses,
// tabs, measuring).
//
// Sizes follow the desktop rule at 96 DPI: a font of Size points has an em of
// round(Size * 96 / 72) pixels; a non-zero Height overrides Size: a negative Height is the em in
// pixels (character height), a positive one the cell height (ascent + descent) in pixels.
// Characters the chosen face lacks are drawn with a fallback face that has them. Text is UTF-8;
// invalid bytes are shown as U+FFFD.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/Types.h"

class TBitmap32;

struct TFontDesc {
  std::string Name = "Tahoma";
  int Size = 8;    // points at 96 DPI, used when Height is 0
  int Height = 0;  // < 0: em in pixels; > 0: cell height in pixels; 0: from Size
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  friend bool operator==(const TFontDesc&, const TFontDesc&) = default;
};

// Font metrics in whole pixels, as a text-metric record reports them.
struct TFontMetrics {
  int Ascent = 0;           // baseline to the top of the cell
  int Descent = 0;          // baseline to the bottom of the cell
  int Height = 0;           // Ascent + Descent: the line height
  int InternalLeading = 0;  // Height - em
  int ExternalLeading = 0;  // extra space the font suggests between lines
  int AveCharWidth = 0;
  int MaxCharWidth = 0;
  int EmPixels = 0;         // the em size the face was scaled to
  int UnderlinePosition = 0;   // below the baseline, pixels
  int UnderlineThickness = 1;
  int StrikeOutPosition = 0;   // above the baseline, pixels
  int StrikeOutThickness = 1;
};

struct TTextSize {
  int Width = 0;
  int Height = 0;
  friend bool operator==(const TTextSize&, const TTextSize&) = default;
};

// What a description resolved to (for diagnostics and tests).
struct TFontInfo {
  std::string Family;   // the family of the face used
  std::string File;     // its file
  int FaceIndex = 0;
  bool SyntheticBold = false;    // no bold face: outlines are emboldened
  bool SyntheticItalic = false;  // no italic face: outlines are slanted
};

// Font configuration. The application's own fonts folders are added at first use (the folders of
// KX_FONT_DIRS, separated by ':', and the compatible desktop fonts shipped in
// /usr/share/wine/fonts); AddFontDirectory adds more.
bool AddFontDirectory(const std::string& dir);
TFontInfo ResolveFont(const TFontDesc& font);
// The family fontconfig picks for a character with the font as preferred family ("" if none).
std::string FallbackFamilyFor(const TFontDesc& font, char32_t ch);
// Drops cached glyphs and faces (fonts stay registered).
void ClearFontCache();

int FontPixelSize(const TFontDesc& font);  // em in pixels after the Size/Height rules
TFontMetrics GetFontMetrics(const TFontDesc& font);

// One line of text (line breaks are not interpreted; tabs are drawn as spaces).
TTextSize TextExtent(const TFontDesc& font, const std::string& utf8);
int TextWidth(const TFontDesc& font, const std::string& utf8);
// Caret positions: element i is the x offset before code point i, the last element the advance of
// the whole string (size = code points + 1). Code points inside one cluster share its advance
// evenly.
std::vector<int> TextCaretPositions(const TFontDesc& font, const std::string& utf8);

// Draws one line with the top of its cell at (x, y), composited source-over: the source alpha of
// a pixel is coverage * alpha(color) / 255, so on a transparent target the alpha becomes that
// value and the colour channels the text colour. Only pixels inside clip (and inside the bitmap's
// clip rectangle) change; pass nullptr for no extra clipping. Underline and strike-out follow the
// description. Returns the advance width.
int DrawTextLine(TBitmap32& dst, const TFontDesc& font, int x, int y, const std::string& utf8, TColor32 color,
                 const TRect* clip = nullptr);

// Ink bounds of a line drawn at (0, 0) (union of glyph bitmaps, relative to the cell's top-left);
// empty for blank text.
TRect TextInkBounds(const TFontDesc& font, const std::string& utf8);

// ---- multi-line layout ---------------------------------------------------------------------

enum class THorzAlign { Left, Center, Right };
enum class TVertAlign { Top, Center, Bottom };
enum class TEllipsisMode { None, End, Path, Word };

struct TTextFlags {
  THorzAlign HAlign = THorzAlign::Left;
  TVertAlign VAlign = TVertAlign::Top;
  bool SingleLine = false;       // line breaks are ignored (shown as nothing)
  bool WordBreak = false;        // wrap at spaces (and between CJK characters) to the rectangle's width
  bool EditControl = false;      // a word wider than the rectangle is split (with WordBreak) and a
                                 // partly visible last line is not drawn
  bool NoFullWidthCharBreak = false;  // with WordBreak: no breaks between wide (CJK) characters
  bool ExpandTabs = false;       // tab stops every TabChars average character widths
  int TabChars = 8;
  bool NoPrefix = false;         // '&' is an ordinary character
  bool HidePrefix = false;       // '&' prefixes are removed but nothing is underlined
  bool PrefixOnly = false;       // only the prefix underlines are drawn
  bool NoClip = false;           // draw outside the rectangle too
  bool ExternalLeading = false;  // add the font's external leading to each line
  bool CalcRect = false;         // measure only: nothing is drawn, the rectangle is adjusted
  // A line wider than the rectangle is shortened with "...": End keeps its start, Word keeps whole
  // words, Path keeps the part after the last '\\' or '/' and shortens the part before it. With
  // WordBreak and End or Word, wrapped text taller than the rectangle ends in "..." on the last
  // line that fits (when drawing; measuring reports the whole text).
  TEllipsisMode Ellipsis = TEllipsisMode::None;
  bool ModifyString = false;     // with an ellipsis: the text argument receives the shown text
};

// Flags from the classic DrawText bit values (DT_CENTER = 1, DT_RIGHT = 2, DT_VCENTER = 4,
// DT_BOTTOM = 8, DT_WORDBREAK = $10, DT_SINGLELINE = $20, DT_EXPANDTABS = $40, DT_TABSTOP = $80,
// DT_NOCLIP = $100, DT_EXTERNALLEADING = $200, DT_CALCRECT = $400, DT_NOPREFIX = $800,
// DT_EDITCONTROL = $2000, DT_PATH_ELLIPSIS = $4000, DT_END_ELLIPSIS = $8000,
// DT_MODIFYSTRING = $10000, DT_WORD_ELLIPSIS = $40000, DT_NOFULLWIDTHCHARBREAK = $80000,
// DT_HIDEPREFIX = $100000,
// DT_PREFIXONLY = $200000). As there, vertical centring and bottom alignment apply to single-line
// text only, and DT_TABSTOP takes the tab width in characters from bits 8..15.
TTextFlags TextFlagsFromDT(std::uint32_t dt);

struct TLaidOutLine {
  std::string Text;     // shown text of the line (prefixes removed, tabs kept)
  int X = 0;            // left of the line
  int Y = 0;            // top of the line's cell
  int Width = 0;        // advance width
  int UnderlineFrom = -1;  // prefix underline: x range relative to X, -1 when none
  int UnderlineTo = -1;
};

struct TTextLayout {
  std::vector<TLaidOutLine> Lines;
  int LineHeight = 0;
  int Width = 0;   // widest line
  int Height = 0;  // lines * LineHeight
  TRect Bounds{};  // rectangle of the laid-out text
};

// Lays the text out inside rect (no drawing).
TTextLayout LayoutText(const TFontDesc& font, const std::string& utf8, const TRect& rect, const TTextFlags& flags);

// Draws (or with CalcRect measures) text in rect. With CalcRect the rectangle's right and bottom
// are set to bound the text (for multi-line text the width is that of the widest line) and
// nothing is drawn. Returns the text height; with vertical centring or bottom alignment the
// offset from rect.Top to the bottom of the text. With ModifyString and an ellipsis, utf8 receives
// the shown text.
int DrawTextLayout(TBitmap32& dst, const TFontDesc& font, std::string& utf8, TRect& rect, const TTextFlags& flags,
                   TColor32 color);
// Measure-only form (CalcRect).
int MeasureTextLayout(const TFontDesc& font, const std::string& utf8, TRect& rect, const TTextFlags& flags);

// UTF-8 helpers shared by the text code.
std::u32string Utf8ToU32(const std::string& s);
std::string U32ToUtf8(const std::u32string& s);
std::size_t Utf8Length(const std::string& s);  // code points

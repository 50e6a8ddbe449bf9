// Text on device contexts: TextOut/ExtTextOut, text extents and metrics,
// and DrawText with its DT_ flags, drawn with the gfx text engine onto the DC's target bitmap.
#pragma once

#include "win/Windows.h"

struct TFontDesc;

struct TEXTMETRIC {
  LONG tmHeight = 0;
  LONG tmAscent = 0;
  LONG tmDescent = 0;
  LONG tmInternalLeading = 0;
  LONG tmExternalLeading = 0;
  LONG tmAveCharWidth = 0;
  LONG tmMaxCharWidth = 0;
  LONG tmWeight = 0;
  LONG tmOverhang = 0;
  LONG tmDigitizedAspectX = 96;
  LONG tmDigitizedAspectY = 96;
  char tmFirstChar = 0x20;
  char tmLastChar = char(0x7E);
  char tmDefaultChar = '?';
  char tmBreakChar = ' ';
  BYTE tmItalic = 0;
  BYTE tmUnderlined = 0;
  BYTE tmStruckOut = 0;
  BYTE tmPitchAndFamily = 0;
  BYTE tmCharSet = 0;
};
using TEXTMETRICW = TEXTMETRIC;

// Text on a DC: the selected font (the default GUI font when none), SetTextColor, SetBkMode and
// SetBkColor (OPAQUE fills the text cell first). Coordinates are logical.
BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count);  // count in bytes, -1 = zero-terminated
constexpr UINT ETO_OPAQUE = 0x2, ETO_CLIPPED = 0x4;
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx);
BOOL GetTextExtentPoint32(HDC dc, LPCSTR text, int count, SIZE* size);
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* tm);
int GetTextFace(HDC dc, int count, LPSTR name);

// DrawText flags.
constexpr UINT DT_TOP = 0x0, DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_BOTTOM = 0x8,
               DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40, DT_TABSTOP = 0x80,
               DT_NOCLIP = 0x100, DT_EXTERNALLEADING = 0x200, DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800,
               DT_INTERNAL = 0x1000, DT_EDITCONTROL = 0x2000, DT_PATH_ELLIPSIS = 0x4000,
               DT_END_ELLIPSIS = 0x8000, DT_MODIFYSTRING = 0x10000, DT_RTLREADING = 0x20000,
               DT_WORD_ELLIPSIS = 0x40000, DT_NOFULLWIDTHCHARBREAK = 0x80000, DT_HIDEPREFIX = 0x100000,
               DT_PREFIXONLY = 0x200000;

struct DRAWTEXTPARAMS {
  UINT cbSize = sizeof(DRAWTEXTPARAMS);
  int iTabLength = 0;  // in average character widths
  int iLeftMargin = 0;
  int iRightMargin = 0;
  UINT uiLengthDrawn = 0;  // out: bytes of the text processed
};

// count: bytes of text, -1 = zero-terminated. Returns the text height (with DT_VCENTER/DT_BOTTOM the
// offset from rect->top to the bottom of the text), 0 on failure. DT_CALCRECT adjusts rect only.
// DT_MODIFYSTRING writes the shown text back into text but never more bytes than it held
// (count, or its length when zero-terminated), so no caller buffer is overrun.
int DrawText(HDC dc, LPCSTR text, int count, RECT* rect, UINT format);
int DrawTextEx(HDC dc, LPSTR text, int count, RECT* rect, UINT format, DRAWTEXTPARAMS* params);
inline int DrawTextW(HDC dc, LPCSTR text, int count, RECT* rect, UINT format) {
  return DrawText(dc, text, count, rect, format);
}
inline int DrawTextA(HDC dc, LPCSTR text, int count, RECT* rect, UINT format) {
  return DrawText(dc, text, count, rect, format);
}
inline int DrawTextExW(HDC dc, LPSTR text, int count, RECT* rect, UINT format, DRAWTEXTPARAMS* params) {
  return DrawTextEx(dc, text, count, rect, format, params);
}
inline BOOL TextOutW(HDC dc, int x, int y, LPCSTR text, int count) { return TextOut(dc, x, y, text, count); }
inline BOOL ExtTextOutW(HDC dc, int x, int y, UINT o, const RECT* r, LPCSTR t, UINT c, const INT* dx) {
  return ExtTextOut(dc, x, y, o, r, t, c, dx);
}
inline BOOL GetTextExtentPoint32W(HDC dc, LPCSTR text, int count, SIZE* size) {
  return GetTextExtentPoint32(dc, text, count, size);
}
inline BOOL GetTextMetricsW(HDC dc, TEXTMETRIC* tm) { return GetTextMetrics(dc, tm); }

namespace kxwin {
// The gfx description of a font handle (the default GUI font for 0 or unknown handles).
TFontDesc FontDescOf(HFONT font);
// The font description of the font selected into a DC.
TFontDesc DcFontDesc(HDC dc);
// LOGFONT to gfx description (lfHeight 0 gives the default 8-point size).
TFontDesc LogFontToDesc(const LOGFONT& lf);
}  // namespace kxwin

// Text on device contexts, drawn with the gfx text engine onto the DC's target bitmap.
#include <algorithm>
#include <cstring>

#include "gfx/Bitmap32.h"
#include "gfx/Text.h"
#include "win/TextDraw.h"
#include "win/Windows.h"

namespace {

// COLORREF carries no alpha, so the colour is made fully opaque.
TColor32 ToColor32(COLORREF c) { return Color32(GetRValue(c), GetGValue(c), GetBValue(c), 255); }

// Byte length of text given a count (-1 = zero-terminated).
std::size_t TextBytes(LPCSTR text, int count) {
  // A null text has no bytes; a negative count means the text runs to its terminator.
  if (!text) return 0;
  if (count < 0) return std::strlen(text);
  return std::size_t(count);
}

// The clip rectangles of a DC in bitmap coordinates (its whole clip box when the list is empty).
std::vector<TRect> ClipList(const DcTargetInfo& t) {
  // With no rectangle list, the clip box is used; an empty box yields no rectangles, so nothing is
  // drawn.
  if (!t.ClipRects.empty()) return t.ClipRects;
  if (t.ClipRect.IsEmpty()) return {};
  return {t.ClipRect};
}

// Runs fn once per clip rectangle with the bitmap's clip rectangle set to it.
template <class F>
void ForEachClip(const DcTargetInfo& t, F fn) {
  TBitmap32& bmp = *t.Bitmap;
  TRect saved = bmp.ClipRect();
  for (const TRect& c : ClipList(t)) {
    bmp.SetClipRect(c);
    fn(c);
  }
  // The bitmap's own clip rectangle is put back after all passes.
  bmp.SetClipRect(saved);
}

// Cuts s to at most n bytes without splitting a UTF-8 sequence.
std::string CutUtf8(const std::string& s, std::size_t n) {
  if (s.size() <= n) return s;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}

int DrawTextImpl(HDC dc, LPSTR text, int count, RECT* rect, UINT format, DRAWTEXTPARAMS* params) {
  if (!rect) return 0;
  if (params && params->cbSize < sizeof(DRAWTEXTPARAMS)) return 0;
  DcTargetInfo t = DcTarget(dc);
  const bool calc = (format & DT_CALCRECT) != 0;
  // Measuring needs no target bitmap; drawing does.
  if (!t.Bitmap && !calc) return 0;
  std::size_t n = TextBytes(text, count);
  std::string s(text ? text : "", n);
  TFontDesc font = kxwin::FontDescOf(t.Font);
  TTextFlags flags = TextFlagsFromDT(format);
  int left = 0, right = 0;
  if (params) {
    if (params->iTabLength > 0) flags.TabChars = params->iTabLength;
    left = params->iLeftMargin;
    right = params->iRightMargin;
    // The whole byte length is reported as drawn.
    params->uiLengthDrawn = UINT(n);
  }
  // logical → bitmap coordinates, margins applied
  TRect r = *rect;
  // Moves the rectangle into bitmap coordinates and narrows it by the margins; DT_CALCRECT undoes
  // both before writing it back.
  OffsetRect(r, t.Origin.X, t.Origin.Y);
  r.Left += left;
  r.Right -= right;
  int result = 0;
  if (calc) {
    result = MeasureTextLayout(font, s, r, flags);
    r.Left -= left;
    r.Right += right;
    OffsetRect(r, -t.Origin.X, -t.Origin.Y);
    *rect = r;
    return result;
  }
  const TColor32 color = ToColor32(t.TextColor);
  if (t.BkMode == OPAQUE) {
    TTextLayout lay = LayoutText(font, s, r, flags);
    TColor32 bk = ToColor32(t.BkColor);
    // In opaque mode each laid-out line's box is filled with the background colour in every clip
    // pass before the text.
    ForEachClip(t, [&](const TRect&) {
      for (const auto& ln : lay.Lines) t.Bitmap->FillRectS(ln.X, ln.Y, ln.X + ln.Width, ln.Y + lay.LineHeight, bk);
    });
  }
  std::string shown = s;
  ForEachClip(t, [&](const TRect&) {
    // Each clip pass draws from fresh copies because drawing may rewrite the text and rectangle;
    // the last pass's result and shown text are kept.
    std::string copy = s;
    TRect rr = r;
    result = DrawTextLayout(*t.Bitmap, font, copy, rr, flags, color);
    shown = copy;
  });
  // With no clip area nothing was drawn and result is still 0, so the height is measured instead.
  if (t.ClipRects.empty() && t.ClipRect.IsEmpty()) {
    // nothing visible: still report the height the text takes
    TRect rr = r;
    TTextFlags measure = flags;
    measure.CalcRect = true;
    result = MeasureTextLayout(font, s, rr, measure);
    // For vertically centred or bottom single-line text the result is the distance from the
    // rectangle's top to the bottom of the last line.
    if (flags.VAlign != TVertAlign::Top && flags.SingleLine) {
      TTextLayout lay = LayoutText(font, s, r, flags);
      if (!lay.Lines.empty()) result = lay.Lines.back().Y + lay.LineHeight - r.Top;
    }
  }
  // The caller's text is rewritten only with DT_MODIFYSTRING when ellipsis drawing actually
  // changed it.
  if ((format & DT_MODIFYSTRING) && text && flags.Ellipsis != TEllipsisMode::None && shown != s) {
    // write back, never past the bytes the caller's text held
    std::string out = CutUtf8(shown, n);
    std::memcpy(text, out.data(), out.size());
    // A terminator is written only where it fits: always for terminated text, and only when the
    // result is shorter than an explicit count.
    if (count < 0 || out.size() < n) text[out.size()] = '\0';
  }
  DcChanged(dc);
  return result;
}

}  // namespace

namespace kxwin {

TFontDesc LogFontToDesc(const LOGFONT& lf) {
  TFontDesc d;
  // The face name is read only up to LF_FACESIZE bytes; an empty name leaves the default.
  std::size_t len = strnlen(lf.lfFaceName, LF_FACESIZE);
  if (len) d.Name.assign(lf.lfFaceName, len);
  d.Height = lf.lfHeight;
  // A zero height means the default size, taken as 8.
  if (lf.lfHeight == 0) d.Size = 8;
  // FW_SEMIBOLD (600) and heavier count as bold.
  d.Bold = lf.lfWeight >= FW_SEMIBOLD;
  d.Italic = lf.lfItalic != 0;
  d.Underline = lf.lfUnderline != 0;
  d.StrikeOut = lf.lfStrikeOut != 0;
  return d;
}

TFontDesc FontDescOf(HFONT font) {
  // Without a font, or when FontInfo knows nothing of it, the default font description is used.
  const LOGFONT* lf = font ? FontInfo(font) : nullptr;
  if (!lf) return TFontDesc();
  return LogFontToDesc(*lf);
}

TFontDesc DcFontDesc(HDC dc) { return FontDescOf(DcTarget(dc).Font); }

}  // namespace kxwin

int DrawText(HDC dc, LPCSTR text, int count, RECT* rect, UINT format) {
  return DrawTextImpl(dc, const_cast<LPSTR>(text), count, rect, format, nullptr);
}

int DrawTextEx(HDC dc, LPSTR text, int count, RECT* rect, UINT format, DRAWTEXTPARAMS* params) {
  return DrawTextImpl(dc, text, count, rect, format, params);
}

BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx) {
  DcTargetInfo t = DcTarget(dc);
  if (!t.Bitmap) return FALSE;
  std::string s(text ? text : "", text ? count : 0);
  TFontDesc font = kxwin::FontDescOf(t.Font);
  const int bx = x + t.Origin.X, by = y + t.Origin.Y;
  TRect box;
  if (rect) {
    box = *rect;
    OffsetRect(box, t.Origin.X, t.Origin.Y);
  }
  const TColor32 color = ToColor32(t.TextColor);
  ForEachClip(t, [&](const TRect& c) {
    TRect clip = c;
    if (rect && (options & ETO_CLIPPED)) {
      // With ETO_CLIPPED, output stays inside the given rectangle, and a clip pass that misses it
      // draws nothing.
      if (!IntersectRect(clip, clip, box)) return;
    }
    // ETO_OPAQUE fills the given rectangle whatever the background mode; otherwise opaque mode
    // fills only the text's extent.
    if (rect && (options & ETO_OPAQUE)) {
      TRect f;
      if (IntersectRect(f, box, c)) t.Bitmap->FillRectS(f, ToColor32(t.BkColor));
    } else if (t.BkMode == OPAQUE && !s.empty()) {
      TTextSize sz = TextExtent(font, s);
      TRect f = Bounds(bx, by, sz.Width, sz.Height);
      if (IntersectRect(f, f, clip)) t.Bitmap->FillRectS(f, ToColor32(t.BkColor));
    }
    if (s.empty()) return;
    if (!dx) {
      DrawTextLine(*t.Bitmap, font, bx, by, s, color, &clip);
      return;
    }
    // explicit advances: one code point at a time
    std::u32string cps = Utf8ToU32(s);
    int px = bx;
    for (std::size_t i = 0; i < cps.size(); ++i) {
      std::string one = U32ToUtf8(std::u32string(1, cps[i]));
      DrawTextLine(*t.Bitmap, font, px, by, one, color, &clip);
      px += dx[i];
    }
  });
  DcChanged(dc);
  return TRUE;
}

BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count) {
  // Resolves a -1 count to the text's length before passing it on.
  std::size_t n = TextBytes(text, count);
  return ExtTextOut(dc, x, y, 0, nullptr, text, UINT(n), nullptr);
}

BOOL GetTextExtentPoint32(HDC dc, LPCSTR text, int count, SIZE* size) {
  if (!size) return FALSE;
  DcTargetInfo t = DcTarget(dc);
  TFontDesc font = kxwin::FontDescOf(t.Font);
  std::string s(text ? text : "", TextBytes(text, count));
  TTextSize sz = TextExtent(font, s);
  size->cx = sz.Width;
  // The height is the font's line height, not the height of this particular text.
  size->cy = GetFontMetrics(font).Height;
  return TRUE;
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* tm) {
  if (!tm) return FALSE;
  TFontDesc font = kxwin::DcFontDesc(dc);
  TFontMetrics m = GetFontMetrics(font);
  *tm = TEXTMETRIC();
  tm->tmHeight = m.Height;
  tm->tmAscent = m.Ascent;
  tm->tmDescent = m.Descent;
  tm->tmInternalLeading = m.InternalLeading;
  tm->tmExternalLeading = m.ExternalLeading;
  tm->tmAveCharWidth = m.AveCharWidth;
  tm->tmMaxCharWidth = m.MaxCharWidth;
  // Only bold or normal weight is reported.
  tm->tmWeight = font.Bold ? FW_BOLD : FW_NORMAL;
  tm->tmItalic = font.Italic;
  tm->tmUnderlined = font.Underline;
  tm->tmStruckOut = font.StrikeOut;
  tm->tmPitchAndFamily = 1;  // TMPF_FIXED_PITCH set: a variable-pitch font (the classic inverted meaning)
  return TRUE;
}

int GetTextFace(HDC dc, int count, LPSTR name) {
  TFontDesc font = kxwin::DcFontDesc(dc);
  // Without a buffer, returns the size needed including the terminator; otherwise copies at most
  // count - 1 bytes, e.g. count 4 with "Arial" gives "Ari" and returns 3.
  if (!name || count <= 0) return int(font.Name.size() + 1);
  std::string s = CutUtf8(font.Name, std::size_t(count - 1));
  std::memcpy(name, s.c_str(), s.size() + 1);
  return int(s.size());
}

// TCanvas on device contexts: aliased shapes drawn straight onto the DC's target bitmap (clipped to
// every visible rectangle of the DC), text through the window layer's text drawing.
#include "vcl/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gfx/Color32.h"
#include "gfx/Polygons.h"
#include "vcl/TypInfo.h"
#include "win/TextDraw.h"

TClass TCanvas::StaticClass() {
  // Built once on first call, with no published properties.
  static const TClass c = TClassBuilder<TCanvas>("TCanvas", TPersistent::StaticClass()).Build();
  return c;
}

TColor32 ColorToColor32(TColor Color) {
  // clNone becomes fully transparent 0. Any other colour is made opaque by forcing alpha to 0xFF.
  if (Color == clNone) return 0;
  return Color32(ColorToRGB(Color)) | 0xFF000000u;
}

UINT TextFormatFlags(TTextFormat F) {
  // map is indexed by TTextFormats ordinal, so its order must follow that enum up to
  // tfWordEllipsis.
  static const UINT map[] = {DT_BOTTOM,        DT_CALCRECT,  DT_CENTER,     DT_EDITCONTROL,  DT_END_ELLIPSIS,
                             DT_PATH_ELLIPSIS, DT_EXPANDTABS, DT_EXTERNALLEADING, DT_LEFT,    DT_MODIFYSTRING,
                             DT_NOCLIP,        DT_NOPREFIX,  DT_RIGHT,      DT_RTLREADING,   DT_SINGLELINE,
                             DT_TOP,           DT_VCENTER,   DT_WORDBREAK,  DT_HIDEPREFIX,   DT_NOFULLWIDTHCHARBREAK,
                             DT_PREFIXONLY,    DT_TABSTOP,   DT_WORD_ELLIPSIS};
  UINT r = 0;
  for (int i = 0; i <= int(tfWordEllipsis); ++i)
    if (F.Contains(TTextFormats(i))) r |= map[i];
  return r;
}

namespace {
// Covers a pixel when at least half of it lies inside the polygon: aliased filling.
class TThresholdFiller : public TCustomPolygonFiller {
 public:
  // A coverage value of 128 or more (out of 255) writes the colour outright. The combine mode is
  // ignored, so there is no blending.
  explicit TThresholdFiller(TColor32 c) : Color(c) {}
  TColor32 Color;
  void FillLine(TColor32* dst, int, int, int length, const std::uint8_t* coverage, TCombineMode) override {
    for (int i = 0; i < length; ++i)
      if (coverage[i] >= 128) dst[i] = Color;
  }
};

struct TSpan {
  // A default-constructed span is empty, so rows that RoundSpans skips draw nothing.
  int L = 0, R = -1;  // inclusive; empty when R < L
};

// Rows of a rectangle with elliptic corners (rx, ry are the corner radii).
std::vector<TSpan> RoundSpans(int X1, int Y1, int X2, int Y2, double rx, double ry) {
  std::vector<TSpan> rows;
  if (X2 <= X1 || Y2 <= Y1) return rows;
  // Radii are clamped to half the size so opposite corners meet. For 0..10 with both radii 5, row
  // 0 gives py=0.5, dy=0.9 and inset≈2.82, so the span is 3..6. Rows fully inside the corners span
  // X1..X2-1.
  rx = std::min(rx, (X2 - X1) / 2.0);
  ry = std::min(ry, (Y2 - Y1) / 2.0);
  rows.resize(std::size_t(Y2 - Y1));
  for (int y = Y1; y < Y2; ++y) {
    double py = y + 0.5, inset = 0;
    double dy = 0;
    if (ry > 0 && py < Y1 + ry) dy = (Y1 + ry - py) / ry;
    else if (ry > 0 && py > Y2 - ry) dy = (py - (Y2 - ry)) / ry;
    if (dy > 0) {
      if (dy >= 1) continue;
      inset = rx - rx * std::sqrt(1 - dy * dy);
    }
    TSpan s;
    s.L = int(std::ceil(X1 + inset - 0.5));
    s.R = int(std::floor(X2 - inset - 0.5));
    rows[std::size_t(y - Y1)] = s;
  }
  return rows;
}

bool InSpan(const std::vector<TSpan>& rows, int row, int x) {
  // Rows outside the shape count as outside, so the top and bottom rows are always edges.
  if (row < 0 || row >= int(rows.size())) return false;
  return x >= rows[std::size_t(row)].L && x <= rows[std::size_t(row)].R;
}
}  // namespace

TCanvas::TCanvas() : FFont(new TFont), FPen(new TPen), FBrush(new TBrush) {
  // Any font change drops the cached HFONT.
  FFont->OnChange = [this](TObject* s) { FontChanged(s); };
}

// A non-null Target gets a DC that the canvas owns and deletes. Without one, Handle() supplies a
// DC later.
TCanvas::TCanvas(TBitmap32* Target) : TCanvas() {
  if (Target) {
    FOwnedDC = CreateBitmap32DC(Target);
    FHandle = FOwnedDC;
  }
}

TCanvas::~TCanvas() {
  // The original font is restored before the owned DC and the HFONT are deleted.
  DeselectHandles();
  if (FOwnedDC) DeleteDC(FOwnedDC);
  if (FFontHandle) DeleteObject(FFontHandle);
  delete FFont;
  delete FPen;
  delete FBrush;
}

HDC TCanvas::Handle() {
  // CreateHandle gets the first chance to supply a DC. If it leaves none, a memory DC is used so
  // measuring calls still work.
  if (!FHandle) CreateHandle();
  if (!FHandle) {
    // Nothing to draw on yet: a memory DC answers measuring calls.
    FOwnedDC = CreateCompatibleDC(nullptr);
    FHandle = FOwnedDC;
  }
  return FHandle;
}

void TCanvas::SetHandle(HDC Value) {
  if (FHandle == Value) return;
  // The font selected into the old DC is restored before switching DCs, because FOldFont belongs
  // to that DC.
  DeselectHandles();
  FHandle = Value;
}

void TCanvas::DeselectHandles() {
  if (FHandle && FOldFont) SelectObject(FHandle, FOldFont);
  FOldFont = nullptr;
}

void TCanvas::FontChanged(TObject*) {
  // The handle is released so SelectFont rebuilds it lazily.
  if (FFontHandle) {
    DeselectHandles();
    DeleteObject(FFontHandle);
    FFontHandle = nullptr;
  }
}

void TCanvas::RequiredState(TCanvasState ReqState) {
  if (ReqState.Contains(csFontValid)) SelectFont();
}

void TCanvas::SelectFont() {
  HDC dc = Handle();
  if (!FFontHandle) FFontHandle = CreateFontHandle(FFont);
  HGDIOBJ old = SelectObject(dc, FFontHandle);
  // Only the DC's original font is remembered, not the canvas's own, so DeselectHandles restores
  // what was there before.
  if (!FOldFont && old != FFontHandle) FOldFont = old;
  SetTextColor(dc, COLORREF(ColorToRGB(FFont->Color())));
  // With a visible brush, text gets an opaque background in the brush colour; otherwise it is
  // drawn transparently.
  if (BrushVisible()) {
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, COLORREF(ColorToRGB(FBrush->Color())));
  } else {
    SetBkMode(dc, TRANSPARENT);
  }
}

void TCanvas::Changing() {
  if (OnChanging) OnChanging(this);
}
void TCanvas::Changed() {
  if (OnChange) OnChange(this);
}

TColor32 TCanvas::PenColor32() const { return ColorToColor32(FPen->Color()); }
TColor32 TCanvas::BrushColor32() const { return ColorToColor32(FBrush->Color()); }
bool TCanvas::PenVisible() const { return FPen->Style() != psClear && FPen->Color() != clNone; }
bool TCanvas::BrushVisible() const { return FBrush->Style() != bsClear && FBrush->Color() != clNone; }

// All drawing goes through here. Fn runs once for each visible clip rectangle, with the bitmap's
// clip set to it, so Fn must use the clipping *S drawing calls. O maps canvas coordinates onto the
// bitmap. A DC without a bitmap draws nothing and fires no events.
void TCanvas::Paint(const std::function<void(TBitmap32& B, TPoint O)>& Fn) {
  HDC dc = Handle();
  DcTargetInfo t = DcTarget(dc);
  if (!t.Bitmap) return;
  Changing();
  TBitmap32& b = *t.Bitmap;
  TRect saved = b.ClipRect();
  std::vector<TRect> clips = t.ClipRects;
  if (clips.empty() && !t.ClipRect.IsEmpty()) clips.push_back(t.ClipRect);
  for (const TRect& c : clips) {
    TRect r;
    if (!::IntersectRect(r, c, b.BoundsRect())) continue;
    b.SetClipRect(r);
    Fn(b, t.Origin);
  }
  b.SetClipRect(saved);
  DcChanged(dc);
  Changed();
}

TRect TCanvas::ClipRect() {
  RECT r{};
  GetClipBox(Handle(), &r);
  return r;
}

void TCanvas::StrokeLine(TBitmap32& B, TPoint O, int X1, int Y1, int X2, int Y2, bool SkipLast) {
  TColor32 c = PenColor32();
  int w = FPen->Width();
  bool horz = std::abs(X2 - X1) >= std::abs(Y2 - Y1);
  // Extra width is stacked across the main direction: w=3 gives offsets -1..1 and w=4 gives -1..2.
  // w of 0 or 1 draws one line.
  for (int k = -(w - 1) / 2; k <= w / 2; ++k) {
    int dx = horz ? 0 : k, dy = horz ? k : 0;
    if (X1 == X2 && Y1 == Y2) {
      if (!SkipLast) B.SetPixelS(X1 + O.X + dx, Y1 + O.Y + dy, c);
      continue;
    }
    B.LineS(X1 + O.X + dx, Y1 + O.Y + dy, X2 + O.X + dx, Y2 + O.Y + dy, c, SkipLast);
  }
}

void TCanvas::MoveTo(int X, int Y) { FPenPos = {X, Y}; }

void TCanvas::LineTo(int X, int Y) {
  TPoint from = FPenPos;
  // The end pixel is skipped so joined segments don't double-draw it. The pen position moves even
  // when the pen is invisible.
  if (PenVisible()) Paint([&](TBitmap32& B, TPoint O) { StrokeLine(B, O, from.X, from.Y, X, Y, true); });
  FPenPos = {X, Y};
}

// Polyline does not change the pen position.
void TCanvas::Polyline(const std::vector<TPoint>& P) {
  if (P.size() < 2 || !PenVisible()) return;
  Paint([&](TBitmap32& B, TPoint O) {
    for (std::size_t i = 1; i < P.size(); ++i) StrokeLine(B, O, P[i - 1].X, P[i - 1].Y, P[i].X, P[i].Y, true);
  });
}

// The fill needs at least 3 points and uses the even-odd rule. The outline closes back to the
// first point.
void TCanvas::Polygon(const std::vector<TPoint>& P) {
  if (P.size() < 2) return;
  Paint([&](TBitmap32& B, TPoint O) {
    if (BrushVisible() && P.size() >= 3) {
      TArrayOfFloatPoint fp;
      // Pixel centres on the vertices: shift by half a pixel so integer vertices cover their pixels.
      for (const TPoint& p : P) fp.push_back(FloatPoint(float(p.X + O.X) + 0.5f, float(p.Y + O.Y) + 0.5f));
      TThresholdFiller f(BrushColor32());
      PolygonFS(B, fp, f, pfAlternate);
    }
    if (PenVisible()) {
      for (std::size_t i = 0; i < P.size(); ++i) {
        const TPoint& a = P[i];
        const TPoint& b = P[(i + 1) % P.size()];
        StrokeLine(B, O, a.X, a.Y, b.X, b.Y, true);
      }
    }
  });
}

void TCanvas::FillRect(const TRect& R) {
  if (!BrushVisible() || R.IsEmpty()) return;
  TColor32 c = BrushColor32();
  Paint([&](TBitmap32& B, TPoint O) { B.FillRectS(R.Left + O.X, R.Top + O.Y, R.Right + O.X, R.Bottom + O.Y, c); });
}

void TCanvas::FrameRect(const TRect& R) {
  // The frame is drawn in the brush colour, not the pen colour.
  if (!BrushVisible() || R.IsEmpty()) return;
  TColor32 c = BrushColor32();
  Paint([&](TBitmap32& B, TPoint O) { B.FrameRectS(R.Left + O.X, R.Top + O.Y, R.Right + O.X, R.Bottom + O.Y, c); });
}

void TCanvas::DrawFocusRect(const TRect& R) {
  RECT r = R;
  ::DrawFocusRect(Handle(), &r);
}

// Pen width w draws w nested frames inward, and the fill is inset by w. For (0,0,10,10) with w=2,
// frames sit at 0..10 and 1..9 and the fill covers 2..8. A frame is skipped once the rectangle is
// too small to hold it.
void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  if (X2 < X1) std::swap(X1, X2);
  if (Y2 < Y1) std::swap(Y1, Y2);
  Paint([&](TBitmap32& B, TPoint O) {
    int w = PenVisible() ? FPen->Width() : 0;
    if (BrushVisible())
      B.FillRectS(X1 + O.X + w, Y1 + O.Y + w, X2 + O.X - w, Y2 + O.Y - w, BrushColor32());
    TColor32 pc = PenColor32();
    for (int i = 0; i < w; ++i)
      if (X2 - X1 > 2 * i && Y2 - Y1 > 2 * i) B.FrameRectS(X1 + O.X + i, Y1 + O.Y + i, X2 + O.X - i, Y2 + O.Y - i, pc);
  });
}

// Rings 0..w-1 are outlines and ring w is the interior fill. Each ring shrinks by 1 pixel per side
// and its corner diameters by 2. X3 and Y3 are diameters, halved into radii.
void TCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3) {
  if (X2 < X1) std::swap(X1, X2);
  if (Y2 < Y1) std::swap(Y1, Y2);
  Paint([&](TBitmap32& B, TPoint O) {
    int w = PenVisible() ? FPen->Width() : 0;
    TColor32 pc = PenColor32();
    for (int ring = 0; ring <= w; ++ring) {
      int x1 = X1 + ring, y1 = Y1 + ring, x2 = X2 - ring, y2 = Y2 - ring;
      std::vector<TSpan> rows = RoundSpans(x1, y1, x2, y2, std::max(0, X3 - 2 * ring) / 2.0,
                                           std::max(0, Y3 - 2 * ring) / 2.0);
      for (int i = 0; i < int(rows.size()); ++i) {
        const TSpan& s = rows[std::size_t(i)];
        if (s.R < s.L) continue;
        int y = y1 + i + O.Y;
        if (ring == w) {
          // Interior.
          if (BrushVisible()) B.HorzLineS(s.L + O.X, y, s.R + O.X, BrushColor32());
          continue;
        }
        // Outline ring: pixels with a 4-neighbour outside the shape.
        for (int x = s.L; x <= s.R; ++x) {
          bool edge = x == s.L || x == s.R || !InSpan(rows, i - 1, x) || !InSpan(rows, i + 1, x);
          if (edge) B.SetPixelS(x + O.X, y, pc);
        }
      }
      if (ring < w) {
        // The next ring starts inside this outline; keep going.
      }
    }
  });
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
  if (X2 < X1) std::swap(X1, X2);
  if (Y2 < Y1) std::swap(Y1, Y2);
  // Corners as large as the whole rectangle turn it into an ellipse.
  RoundRect(X1, Y1, X2, Y2, X2 - X1, Y2 - Y1);
}

COLORREF TCanvas::Pixels(int X, int Y) {
  // CLR_INVALID, for example for a point outside the clip, is reported as clNone.
  COLORREF c = GetPixel(Handle(), X, Y);
  return c == CLR_INVALID ? COLORREF(clNone) : c;
}

void TCanvas::SetPixels(int X, int Y, TColor Value) {
  Changing();
  SetPixel(Handle(), X, Y, COLORREF(ColorToRGB(Value)));
  Changed();
}

void TCanvas::TextOut(int X, int Y, const std::string& Text) {
  Changing();
  SelectFont();
  ::TextOut(FHandle, X, Y, Text.c_str(), int(Text.size()));
  SIZE sz{};
  GetTextExtentPoint32(FHandle, Text.c_str(), int(Text.size()), &sz);
  // The pen position advances by the text width, so successive TextOut calls continue on the same
  // line.
  FPenPos = {X + sz.cx, Y};
  Changed();
}

void TCanvas::TextRect(const TRect& R, int X, int Y, const std::string& Text) {
  Changing();
  SelectFont();
  // Text is clipped to R and filled with the brush colour when the brush is visible.
  UINT opt = ETO_CLIPPED | (BrushVisible() ? ETO_OPAQUE : 0);
  RECT r = R;
  ExtTextOut(FHandle, X, Y, opt, &r, Text.c_str(), UINT(Text.size()), nullptr);
  Changed();
}

int TCanvas::TextRect(TRect& R, std::string& Text, TTextFormat Format) {
  UINT flags = TextFormatFlags(Format);
  if (!(flags & DT_CALCRECT)) Changing();
  SelectFont();
  RECT r = R;
  // DrawText gets a writable copy because DT_MODIFYSTRING may rewrite it. With DT_CALCRECT it only
  // measures, so no change events fire.
  std::vector<char> buf(Text.begin(), Text.end());
  buf.push_back('\0');
  int h = DrawText(FHandle, buf.data(), int(Text.size()), &r, flags);
  if (flags & DT_MODIFYSTRING) Text = std::string(buf.data());
  R = r;
  if (!(flags & DT_CALCRECT)) Changed();
  return h;
}

SIZE TCanvas::TextExtent(const std::string& Text) {
  SelectFont();
  SIZE sz{};
  GetTextExtentPoint32(FHandle, Text.c_str(), int(Text.size()), &sz);
  return sz;
}

void TCanvas::Draw(int X, int Y, TGraphic* Graphic) {
  if (!Graphic || Graphic->Empty()) return;
  // The graphic is drawn at its natural size.
  StretchDraw(Bounds(X, Y, Graphic->Width(), Graphic->Height()), Graphic);
}

void TCanvas::StretchDraw(const TRect& R, TGraphic* Graphic) {
  if (!Graphic || Graphic->Empty() || R.IsEmpty()) return;
  Paint([&](TBitmap32& B, TPoint O) {
    TRect d = R;
    ::OffsetRect(d, O.X, O.Y);
    Graphic->Draw(B, d);
  });
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Source, const TRect& S) {
  if (!Source) return;
  Changing();
  // This copies through the DC with FCopyMode instead of Paint, so the DC's own clipping applies.
  StretchBlt(Handle(), Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), Source->Handle(), S.Left, S.Top, S.Width(),
             S.Height(), FCopyMode);
  Changed();
}

void TCanvas::DrawBitmap32(int X, int Y, const TBitmap32& Src, int Alpha) {
  // A non-positive Alpha draws nothing. Clipping is checked per pixel here because ScanLine writes
  // bypass the bitmap's clip.
  if (Src.Empty() || Alpha <= 0) return;
  Paint([&](TBitmap32& B, TPoint O) {
    TRect clip = B.ClipRect();
    int dx = X + O.X, dy = Y + O.Y;
    for (int y = 0; y < Src.Height(); ++y) {
      int ty = dy + y;
      if (ty < clip.Top || ty >= clip.Bottom) continue;
      const TColor32* s = Src.ScanLine(y);
      TColor32* d = B.ScanLine(ty);
      for (int x = 0; x < Src.Width(); ++x) {
        int tx = dx + x;
        if (tx < clip.Left || tx >= clip.Right) continue;
        d[tx] = BlendRegEx(s[x], d[tx], Alpha);
      }
    }
  });
}

HFONT CreateFontHandle(const TFont* Font) {
  LOGFONT lf;
  lf.lfHeight = Font->Height();
  lf.lfWeight = Font->Style().Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = Font->Style().Contains(fsItalic);
  lf.lfUnderline = Font->Style().Contains(fsUnderline);
  lf.lfStrikeOut = Font->Style().Contains(fsStrikeOut);
  lf.lfCharSet = BYTE(Font->Charset());
  // Face names are truncated to LF_FACESIZE-1 characters.
  std::strncpy(lf.lfFaceName, Font->Name().c_str(), LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

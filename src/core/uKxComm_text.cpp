// Glow behind text, the grey box blur of its mask, translucent colour over a device context,
// two-colour integer gradients and text measuring.
#include <algorithm>
#include <cstring>
#include <vector>

#include "uKxComm.h"
#include "uKxComm_dc.h"
#include "uKxImageScope.h"
#include "vcl/Canvas.h"
#include "vcl/Graphics.h"
#include "vcl/SysUtils.h"

namespace {

using kxcomm::TBitmapDC;

// A font handle made from a component-library font and selected into a DC for a scope.
class TSelectedFont {
 public:
  // Only height, weight, the four style flags, charset and face name come from Font; the new
  // handle stays selected in DC until the destructor runs.
  TSelectedFont(HDC DC, const TFont* Font) : FDC(DC) {
    LOGFONT lf;
    lf.lfHeight = Font->Height();
    lf.lfWeight = Font->Style().Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = Font->Style().Contains(fsItalic);
    lf.lfUnderline = Font->Style().Contains(fsUnderline);
    lf.lfStrikeOut = Font->Style().Contains(fsStrikeOut);
    lf.lfCharSet = BYTE(Font->Charset());
    std::strncpy(lf.lfFaceName, Font->Name().c_str(), LF_FACESIZE - 1);
    FFont = CreateFontIndirect(&lf);
    FOld = SelectObject(DC, FFont);
  }
  // The previous object is put back before the delete, since GDI must not delete a font that is
  // still selected into a DC.
  ~TSelectedFont() {
    SelectObject(FDC, FOld);
    DeleteObject(FFont);
  }
  TSelectedFont(const TSelectedFont&) = delete;
  TSelectedFont& operator=(const TSelectedFont&) = delete;

 private:
  HDC FDC;
  HFONT FFont;
  HGDIOBJ FOld;
};

// One box-filter pass over n values spaced Stride channels apart (one colour channel of a row or
// a column), edge values repeated beyond the ends; Tmp holds a copy of the input.
void BoxPass(std::uint8_t* First, int N, std::ptrdiff_t Stride, int Radius, std::vector<int>& Tmp) {
  // Each output is the truncated mean of the 2*Radius+1 inputs around it, kept as a running sum;
  // reading from Tmp keeps already overwritten values out of later sums. Example: N=3, Radius=1,
  // values 0,30,60 give sums 30, 90, 150 and outputs 10, 30, 50.
  Tmp.resize(std::size_t(N));
  for (int i = 0; i < N; ++i) Tmp[std::size_t(i)] = First[i * Stride];
  auto at = [&](int k) { return Tmp[std::size_t(std::clamp(k, 0, N - 1))]; };
  const int window = 2 * Radius + 1;
  int sum = 0;
  for (int k = -Radius; k <= Radius; ++k) sum += at(k);
  for (int i = 0; i < N; ++i) {
    First[i * Stride] = std::uint8_t(sum / window);
    sum += at(i + Radius + 1) - at(i - Radius);
  }
}

}  // namespace

void KxBoxBlur(TBitmap32* Bitmap, int Radius, int Passes) {
  // Radius 0 or less returns before the grey step, so the colours stay as they were.
  if (!Bitmap || Bitmap->Width() <= 0 || Bitmap->Height() <= 0 || Radius <= 0) return;
  const int w = Bitmap->Width(), h = Bitmap->Height();
  auto* bytes = reinterpret_cast<std::uint8_t*>(Bitmap->Bits());
  std::vector<int> tmp;
  // Rows are taken as w*4 bytes each with no gap between them; channels 0 to 2 are blurred and
  // byte 3 is never touched. Columns get one pass more than rows.
  for (int y = 0; y < h; ++y)
    for (int pass = 0; pass < Passes; ++pass)
      for (int ch = 0; ch < 3; ++ch) BoxPass(bytes + std::ptrdiff_t(y) * w * 4 + ch, w, 4, Radius, tmp);
  for (int x = 0; x < w; ++x)
    for (int pass = 0; pass < Passes + 1; ++pass)
      for (int ch = 0; ch < 3; ++ch) BoxPass(bytes + std::ptrdiff_t(x) * 4 + ch, h, std::ptrdiff_t(w) * 4, Radius, tmp);
  // Each pixel becomes the truncated mean of its three channels, so 255, 0, 0 turns into 85.
  for (int i = 0; i < w * h; ++i) {
    std::uint8_t* p = bytes + std::ptrdiff_t(i) * 4;
    std::uint8_t g = std::uint8_t((p[0] + p[1] + p[2]) / 3);
    p[0] = p[1] = p[2] = g;
  }
  Bitmap->Changed();
}

void DrawEffectText(TCanvas* Canvas, const TRect& Rect, const std::string& Text, UINT Format, int /*Reserved*/,
                    TColor GlowColor, int Radius, bool /*Reserved2*/) {
  if (!Canvas || Trim(Text).empty() || Rect.Width() < 0 || Rect.Height() < 0) return;
  const int w = Rect.Width(), h = Rect.Height();
  if (w == 0 || h == 0) return;
  HDC dc = Canvas->Handle();

  TBitmap32 back(w, h);
  TBitmapDC backDC(&back);
  BitBlt(backDC.Handle(), 0, 0, w, h, dc, Rect.Left, Rect.Top, SRCCOPY);

  TBitmap32 mask(w, h);
  mask.Clear(0xFFFFFFFF);
  {
    TBitmapDC maskDC(&mask);
    TSelectedFont font(maskDC.Handle(), Canvas->Font());
    // After the grey step of KxBoxBlur the glyphs read about 85 and the white background 255, with
    // a soft edge between them.
    SetTextColor(maskDC.Handle(), RGB(255, 0, 0));
    SetBkMode(maskDC.Handle(), TRANSPARENT);
    RECT r{0, 0, w, h};
    // DT_CALCRECT is masked out so DrawText paints rather than only measures.
    DrawText(maskDC.Handle(), Text.c_str(), int(Text.size()), &r, Format & ~UINT(DT_CALCRECT));
  }
  KxBoxBlur(&mask, 1, 2);

  const TColor glow = ColorToRGB(GlowColor);
  const int g[3] = {(glow >> 16) & 0xFF, (glow >> 8) & 0xFF, glow & 0xFF};  // B, G, R byte order
  auto* px = reinterpret_cast<std::uint8_t*>(back.Bits());
  const auto* m = reinterpret_cast<const std::uint8_t*>(mask.Bits());
  // Each pass scales a channel's distance from the glow by grey/256: with grey 85, glow 0 and
  // value 200, two passes give 66 and then 21, while grey 255 barely moves it. Radius 0 or less
  // makes no pass; only this tinted background goes back to the canvas, and the text itself is not
  // drawn here.
  for (int pass = 0; pass < 2 * Radius; ++pass)
    for (int i = 0; i < w * h; ++i) {
      const int grey = m[std::ptrdiff_t(i) * 4];
      std::uint8_t* p = px + std::ptrdiff_t(i) * 4;
      for (int ch = 0; ch < 3; ++ch) p[ch] = std::uint8_t((((p[ch] - g[ch]) * grey) >> 8) + g[ch]);
    }
  BitBlt(dc, Rect.Left, Rect.Top, w, h, backDC.Handle(), 0, 0, SRCCOPY);
}

// AlphaFormat 0 makes AlphaBlend use only the constant opacity; Alpha is clamped, so 0 leaves the
// DC as it was and 255 covers Rect with Color.
void ColorBlend(HDC DC, const TRect& Rect, TColor Color, int Alpha) {
  if (!DC || Rect.Width() <= 0 || Rect.Height() <= 0) return;
  TBitmap32 fill(Rect.Width(), Rect.Height());
  fill.Clear(ColorToColor32(Color));
  TBitmapDC fillDC(&fill);
  BLENDFUNCTION bf;
  bf.BlendOp = AC_SRC_OVER;
  bf.SourceConstantAlpha = BYTE(std::clamp(Alpha, 0, 255));
  bf.AlphaFormat = 0;
  AlphaBlend(DC, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), fillDC.Handle(), 0, 0, Rect.Width(),
             Rect.Height(), bf);
}

// A zero side is widened to one pixel; a negative one draws nothing.
void FillGradient(TCanvas* Canvas, TColor StartColor, TColor EndColor, bool Horizontal, const TRect& Rect) {
  if (!Canvas) return;
  int w = Rect.Width(), h = Rect.Height();
  if (w == 0) w = 1;
  if (h == 0) h = 1;
  if (w < 0 || h < 0) return;
  const TColor s = ColorToRGB(StartColor), e = ColorToRGB(EndColor);
  const int s3[3] = {s & 0xFF, (s >> 8) & 0xFF, (s >> 16) & 0xFF};  // R, G, B
  const int d3[3] = {(e & 0xFF) - s3[0], ((e >> 8) & 0xFF) - s3[1], ((e >> 16) & 0xFF) - s3[2]};
  const int n = Horizontal ? w : h;
  // The step is the per-pixel fraction of the colour difference with 24 fraction bits. Example:
  // n=4 and red from 0 to 100 give reds 0, 25, 50, 75, so the last stripe stops one step short of
  // EndColor.
  const std::int64_t step = kximg::RoundInt(16777216.0 / n);
  std::vector<TColor32> colors(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    std::uint8_t c[3];
    for (int ch = 0; ch < 3; ++ch) {
      // The product as the 32-bit arithmetic forms it; the shift rounds down, also below zero.
      const auto p = std::int32_t(std::uint32_t(step * i * d3[ch]));
      c[ch] = std::uint8_t(s3[ch] + (p >> 24));
    }
    colors[std::size_t(i)] = Color32(c[0], c[1], c[2], 255);
  }
  TBitmap32 bmp(w, h);
  for (int y = 0; y < h; ++y) {
    TColor32* row = bmp.ScanLine(y);
    for (int x = 0; x < w; ++x) row[x] = colors[std::size_t(Horizontal ? x : y)];
  }
  Canvas->DrawBitmap32(Rect.Left, Rect.Top, bmp);
}

namespace {
// DT_CALCRECT widens the empty rectangle to the text's extent in the font currently selected into
// DC; a null DC leaves it empty, so both callers below return 0.
RECT CalcTextRect(HDC DC, const std::string& Text) {
  RECT r{0, 0, 0, 0};
  if (DC) DrawText(DC, Text.c_str(), int(Text.size()), &r, DT_CALCRECT);
  return r;
}
}  // namespace

int CalcTextWidthW(HDC DC, const std::string& Text) { return CalcTextRect(DC, Text).Width(); }

int CalcTextHeightW(HDC DC, const std::string& Text) { return CalcTextRect(DC, Text).Height(); }

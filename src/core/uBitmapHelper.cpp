// Bitmap helpers: hue/saturation/brightness adjustment and the fade into the average colour.
#include "uBitmapHelper.h"

#include <algorithm>
#include <cmath>

#include "gfx/Color32.h"

namespace {

int Clamp255(int v) { return std::clamp(v, 0, 255); }

int RoundInt(double v) { return int(std::nearbyint(v)); }

// A positive l moves the channel toward 255 by the fraction l/255 of the remaining distance and a
// negative l moves it toward 0 by the fraction -l/255 of its value. For example, c = 100 and l =
// 51 give 100 + 51 * 155 / 255 = 131.
int BrightnessChannel(int c, int l) {
  if (l > 0) return Clamp255(c + l * (255 - c) / 255);
  if (l < 0) return Clamp255(c + l * c / 255);
  return c;
}

// The adjustment in the order rule of MakeHSBColor; s and b already scaled to 0..255 units.
void AdjustChannels(int& r, int& g, int& b, int hue, int s, int bright) {
  // When saturation rises, brightness is applied first and hue/saturation second; otherwise
  // hue/saturation comes first and brightness last.
  if (s > 0) {
    if (bright != 0) HSBBrightnessStep(r, g, b, bright);
    HSBHueSaturationStep(r, g, b, s, hue);
  } else {
    HSBHueSaturationStep(r, g, b, s, hue);
    if (bright != 0) HSBBrightnessStep(r, g, b, bright);
  }
}

}  // namespace

void HSBBrightnessStep(int& R, int& G, int& B, int L) {
  R = BrightnessChannel(R, L);
  G = BrightnessChannel(G, L);
  B = BrightnessChannel(B, L);
}

void HSBHueSaturationStep(int& R, int& G, int& B, int S, int Hue) {
  const int mx = std::max({R, G, B}), mn = std::min({R, G, B});
  if (mx == mn) return;  // grey: no hue, no saturation
  // lum and sat are the HSL lightness and saturation on a 0..255 scale. For example, mx = 200 and
  // mn = 100 give lum 150 and sat 100 * 255 / 210 = 121.
  const int lum = (mx + mn) / 2;
  const int sat = mx + mn > 255 ? (mx - mn) * 255 / (510 - mx - mn) : (mx - mn) * 255 / (mx + mn);

  if (Hue != 0) {
    const int d = mx - mn;
    int h;
    if (R == mx)
      h = (G - B) * 60 / d;
    else if (G == mx)
      h = (B - R) * 60 / d + 120;
    else
      h = (R - G) * 60 / d + 240;
    h += Hue;
    if (h < 0)
      h += 360;
    else if (h > 360)
      h -= 360;
    // Hue shifts beyond one turn are brought back into 0..360.
    while (h < 0) h += 360;
    while (h > 360) h -= 360;
    // The top channel stays mx and the bottom stays mn. m is the middle channel, rebuilt from the
    // position inside the 60 degree sector (mirrored in odd sectors), pulled toward 128 as sat
    // falls and shifted by lightness. For example, pure red (255, 0, 0) with Hue 60 gives sector
    // 1, m 254, and the result (254, 255, 0).
    const int sector = h / 60;
    int f = h % 60;
    if (sector % 2 != 0) f = 60 - f;
    int m = (f * 255 + 30) / 60;
    m = m - (255 - sat) * (m - 128) / 255;
    const int k = lum - 128;
    if (k > 0)
      m = (k * (255 - m) + 64) / 128 + m;
    else if (k < 0)
      m = m * k / 128 + m;
    m = Clamp255(m);
    switch (sector) {
      case 1: R = m; G = mx; B = mn; break;
      case 2: R = mn; G = mx; B = m; break;
      case 3: R = mn; G = m; B = mx; break;
      case 4: R = m; G = mn; B = mx; break;
      case 5: R = mx; G = mn; B = m; break;
      default: R = mx; G = m; B = mn; break;  // 0 and 6 (exactly 360 degrees)
    }
  }

  if (S != 0) {
    // A negative S pulls each channel toward lum, and S = -255 makes every channel lum. A positive
    // S pushes channels away from lum, for example S = 51 and sat = 121 give f = 65025 / 204 - 255
    // = 63.
    const int f = S > 0 ? 65025 / std::max(sat, 255 - S) - 255 : S;
    R = Clamp255(R + f * (R - lum) / 255);
    G = Clamp255(G + f * (G - lum) / 255);
    B = Clamp255(B + f * (B - lum) / 255);
  }
}

void MakeHSBColor(TColor Color, int Hue, int Sat, int Bright, TColor& Result) {
  const TColor32 c = Color32(Color);
  int r = RedComponent(c), g = GreenComponent(c), b = BlueComponent(c);
  // Sat and Bright are percentages turned into 0..255 units, so 100 gives 255 and 50 gives 127.
  AdjustChannels(r, g, b, Hue, Sat * 255 / 100, Bright * 255 / 100);
  Result = RGBColor(r, g, b);
}

void GdipHSBAdjustment(TBitmap32* Bmp, int Hue, int Sat, int Bright) {
  // Each pixel keeps its alpha and only its red, green and blue bytes change.
  if (Bmp == nullptr || Bmp->Empty() || (Hue == 0 && Sat == 0 && Bright == 0)) return;
  const int s = Sat * 255 / 100, l = Bright * 255 / 100;
  TColor32* p = Bmp->Bits();
  const std::size_t n = std::size_t(Bmp->Width()) * std::size_t(Bmp->Height());
  for (std::size_t i = 0; i < n; ++i) {
    const TColor32 c = p[i];
    int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
    AdjustChannels(r, g, b, Hue, s, l);
    p[i] = (c & 0xFF000000u) | (TColor32(r) << 16) | (TColor32(g) << 8) | TColor32(b);
  }
  Bmp->Changed();
}

// Sides is not used. Color receives the average colour, and the right and bottom strips of the
// picture are faded into that colour.
void MakeBmp(TBitmap32* Bmp, TColor& Color, TSmoothSides /*Sides*/) {
  if (Bmp == nullptr) return;
  const int w = Bmp->Width(), h = Bmp->Height();
  const std::size_t n = std::size_t(std::max(w, 0)) * std::size_t(std::max(h, 0));

  // Average colour (an empty picture counts as one black pixel).
  std::uint64_t sr = 0, sg = 0, sb = 0;
  const TColor32* src = Bmp->Bits();
  for (std::size_t i = 0; i < n; ++i) {
    sr += (src[i] >> 16) & 0xFF;
    sg += (src[i] >> 8) & 0xFF;
    sb += src[i] & 0xFF;
  }
  const std::uint64_t count = n == 0 ? 1 : n;
  const int ar = int(sr / count), ag = int(sg / count), ab = int(sb / count);
  Color = RGBColor(ar, ag, ab);
  // Returning here also means w and h are at least 1 below.
  if (n == 0) return;
  const TColor32 avg = Color32(ar, ag, ab);

  // The fade width, clamped to the picture; the alpha falls by 255 / F per pixel.
  const int f = std::min({KX_SMOOTH_FADE_WIDTH, w, h});
  const double step = 255.0 / double(f);
  // Distances are clamped to f - 1, so the outermost pixel never reaches alpha 0. For example,
  // with f = 10 the step is 25.5, distance 0 gives 255 and distance 9 gives 25.
  auto alphaAt = [&](double dist) { return 255 - RoundInt(std::min(dist, double(f - 1)) * step); };

  TBitmap32 out(w, h);
  const int x0 = w - f, y0 = h - f;  // where the right and bottom strips begin
  for (int y = 0; y < h; ++y) {
    const TColor32* s = Bmp->ScanLine(y);
    TColor32* d = out.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      // The source alpha is ignored; each pixel is treated as opaque before blending.
      const TColor32 p = s[x] | 0xFF000000u;
      int a;
      if (x < x0 && y < y0)
        a = 255;
      else if (x >= x0 && y >= y0)
        a = alphaAt(std::sqrt(double(x - x0) * double(x - x0) + double(y - y0) * double(y - y0)));
      else if (x >= x0)
        a = alphaAt(double(x - x0));
      else
        a = alphaAt(double(y - y0));
      // An alpha of 255 keeps the pixel, and smaller values lean toward the average colour.
      d[x] = a == 255 ? p : CombineReg(p, avg, a);
    }
  }
  out.SetDrawMode(Bmp->DrawMode());
  Bmp->BeginUpdate();
  // The result is copied into Bmp's existing buffer, so Bmp keeps its size and the change is
  // signalled inside one update.
  std::copy(out.Bits(), out.Bits() + n, Bmp->Bits());
  Bmp->Changed();
  Bmp->EndUpdate();
}

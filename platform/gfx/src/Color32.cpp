// TColor32 helpers: TColor conversion with system colours, blending, HSL, grey and premultiplication.
#include "gfx/Color32.h"

#include <algorithm>
#include <cmath>

#include "ColorMath.h"

namespace {

// Light-theme defaults for the 31 system colour indices (scroll bar .. menu bar), as $RRGGBB.
constexpr std::uint32_t kSysColors[31] = {
    0xC8C8C8,  //  0 scroll bar
    0x000000,  //  1 desktop background
    0x99B4D1,  //  2 active caption
    0xBFCDDB,  //  3 inactive caption
    0xF0F0F0,  //  4 menu
    0xFFFFFF,  //  5 window
    0x646464,  //  6 window frame
    0x000000,  //  7 menu text
    0x000000,  //  8 window text
    0x000000,  //  9 caption text
    0xB4B4B4,  // 10 active border
    0xF4F7FC,  // 11 inactive border
    0xABABAB,  // 12 application workspace
    0x0078D7,  // 13 highlight
    0xFFFFFF,  // 14 highlight text
    0xF0F0F0,  // 15 button face
    0xA0A0A0,  // 16 button shadow
    0x6D6D6D,  // 17 grey text
    0x000000,  // 18 button text
    0x000000,  // 19 inactive caption text
    0xFFFFFF,  // 20 button highlight
    0x696969,  // 21 3-D dark shadow
    0xE3E3E3,  // 22 3-D light
    0x000000,  // 23 info text
    0xFFFFE1,  // 24 info background
    0xB5B5B5,  // 25 (unassigned)
    0x0066CC,  // 26 hot light
    0xB9D1EA,  // 27 gradient active caption
    0xD7E4F2,  // 28 gradient inactive caption
    0x3399FF,  // 29 menu highlight
    0xF0F0F0,  // 30 menu bar
};

TColor32 BuiltinSysColor(int index) {
  if (index < 0 || index >= int(std::size(kSysColors))) return clBlack32;
  return 0xFF000000u | kSysColors[index];
}

TSysColorResolver gResolver = nullptr;

}  // namespace

void SetSysColorResolver(TSysColorResolver resolver) { gResolver = resolver; }

TColor32 Color32(TColor c) {
  if (c < 0) {
    int index = int(std::uint32_t(c) & 0xFFu);
    TColor32 r = gResolver ? gResolver(index) : BuiltinSysColor(index);
    return r | 0xFF000000u;
  }
  std::uint32_t v = std::uint32_t(c);
  return Color32(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), 255);
}

TColor WinColor(TColor32 c) { return RGBColor(RedComponent(c), GreenComponent(c), BlueComponent(c)); }

TColor32 BlendReg(TColor32 f, TColor32 b) { return gfxmath::Over(f, b); }

TColor32 BlendRegEx(TColor32 f, TColor32 b, int master) {
  master = std::clamp(master, 0, 255);
  return gfxmath::Over(SetAlpha(f, gfxmath::Div255(std::uint32_t(AlphaComponent(f)) * std::uint32_t(master))), b);
}

TColor32 MergeReg(TColor32 f, TColor32 b) { return gfxmath::Over(f, b); }

TColor32 CombineReg(TColor32 a, TColor32 b, int w) {
  w = std::clamp(w, 0, 255);
  std::uint32_t wa = std::uint32_t(w), wb = 255u - wa;
  TColor32 r = 0;
  for (int sh = 0; sh < 32; sh += 8) {
    std::uint32_t ca = (a >> sh) & 0xFF, cb = (b >> sh) & 0xFF;
    r |= gfxmath::Div255(ca * wa + cb * wb) << sh;
  }
  return r;
}

// HSL on 0..255 scales. With r, g, b in 0..1, mx/mn the largest/smallest channel and d = mx - mn:
//   L = (mx + mn) / 2
//   S = 0 when d = 0, else d / (mx + mn) when L <= 1/2, else d / (2 - mx - mn)
//   hue fraction (of a full turn) from the sextant of the largest channel:
//     r largest: (g - b) / d / 6 (plus 1 when negative), g largest: (2 + (b - r) / d) / 6,
//     b largest: (4 + (r - g) / d) / 6
// Each of H, S, L is then scaled by 255 and rounded; H = 255 is a full turn (the same as 0).
void RGBtoHSL(TColor32 c, int& h, int& s, int& l) {
  double r = RedComponent(c) / 255.0, g = GreenComponent(c) / 255.0, b = BlueComponent(c) / 255.0;
  double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  double d = mx - mn;
  double L = (mx + mn) / 2.0;
  double S = 0, H = 0;
  if (d > 0) {
    S = L <= 0.5 ? d / (mx + mn) : d / (2.0 - mx - mn);
    if (mx == r) {
      H = (g - b) / d / 6.0;
      if (H < 0) H += 1.0;
    } else if (mx == g) {
      H = (2.0 + (b - r) / d) / 6.0;
    } else {
      H = (4.0 + (r - g) / d) / 6.0;
    }
  }
  h = int(std::lround(H * 255.0)) % 255;
  s = int(std::lround(S * 255.0));
  l = int(std::lround(L * 255.0));
}

namespace {
double HueToChannel(double m1, double m2, double t) {
  if (t < 0) t += 1.0;
  if (t > 1) t -= 1.0;
  if (t * 6.0 < 1.0) return m1 + (m2 - m1) * t * 6.0;
  if (t * 2.0 < 1.0) return m2;
  if (t * 3.0 < 2.0) return m1 + (m2 - m1) * (2.0 / 3.0 - t) * 6.0;
  return m1;
}
}  // namespace

// Inverse of RGBtoHSL: m2 = L (1 + S) when L <= 1/2, else L + S - L S; m1 = 2 L - m2; each channel
// follows the hue fraction shifted by +1/3 (red), 0 (green), -1/3 (blue) through the usual
// piecewise-linear ramp between m1 and m2. Inputs are clamped to 0..255 (H wraps modulo 256).
TColor32 HSLtoRGB(int h, int s, int l, int a) {
  h = ((h % 256) + 256) % 256;
  s = std::clamp(s, 0, 255);
  l = std::clamp(l, 0, 255);
  double H = h / 255.0, S = s / 255.0, L = l / 255.0;
  if (s == 0) {
    int v = int(std::lround(L * 255.0));
    return Color32(v, v, v, a);
  }
  double m2 = L <= 0.5 ? L * (1.0 + S) : L + S - L * S;
  double m1 = 2.0 * L - m2;
  auto ch = [&](double t) { return std::clamp(int(std::lround(HueToChannel(m1, m2, t) * 255.0)), 0, 255); };
  return Color32(ch(H + 1.0 / 3.0), ch(H), ch(H - 1.0 / 3.0), a);
}

int Intensity(TColor32 c) {
  return int((77u * std::uint32_t(RedComponent(c)) + 150u * std::uint32_t(GreenComponent(c)) +
              29u * std::uint32_t(BlueComponent(c))) >> 8);
}

TColor32 Gray32(TColor32 c) {
  int v = Intensity(c);
  return Color32(v, v, v, AlphaComponent(c));
}

TColor32 Premultiply(TColor32 c) { return gfxmath::Premul(c); }

TColor32 Unpremultiply(TColor32 c) { return gfxmath::Unpremul(c); }

// TColor32 helpers: construction, channel access, conversion from TColor, blending, HSL.
#pragma once

#include "gfx/Types.h"

constexpr TColor32 clBlack32 = 0xFF000000u;
constexpr TColor32 clWhite32 = 0xFFFFFFFFu;
constexpr TColor32 clRed32 = 0xFFFF0000u;
constexpr TColor32 clGreen32 = 0xFF00FF00u;
constexpr TColor32 clBlue32 = 0xFF0000FFu;
constexpr TColor32 clGray32 = 0xFF7F7F7Fu;
constexpr TColor32 clTransparent32 = 0x00000000u;

constexpr TColor32 Color32(int r, int g, int b, int a = 255) {
  return (TColor32(a & 0xFF) << 24) | (TColor32(r & 0xFF) << 16) | (TColor32(g & 0xFF) << 8) | TColor32(b & 0xFF);
}
constexpr int RedComponent(TColor32 c) { return int((c >> 16) & 0xFF); }
constexpr int GreenComponent(TColor32 c) { return int((c >> 8) & 0xFF); }
constexpr int BlueComponent(TColor32 c) { return int(c & 0xFF); }
constexpr int AlphaComponent(TColor32 c) { return int(c >> 24); }
constexpr TColor32 SetAlpha(TColor32 c, int a) { return (c & 0x00FFFFFFu) | (TColor32(a & 0xFF) << 24); }

// TColor ($00BBGGRR). System colours (negative) resolve through the installed resolver.
using TSysColorResolver = TColor32 (*)(int index);
void SetSysColorResolver(TSysColorResolver resolver);  // nullptr restores the built-in table
TColor32 Color32(TColor c);                              // opaque result
TColor WinColor(TColor32 c);                             // drops alpha
constexpr TColor RGBColor(int r, int g, int b) { return TColor((b & 0xFF) << 16 | (g & 0xFF) << 8 | (r & 0xFF)); }

// Source-over of straight-alpha F onto straight-alpha B (correct for transparent B too).
TColor32 BlendReg(TColor32 f, TColor32 b);
// Source-over with F's alpha scaled by master (0..255).
TColor32 BlendRegEx(TColor32 f, TColor32 b, int master);
// Merge: like blend, but the result's alpha is the union of both coverages
// (identical to BlendReg for straight alpha; kept as the named combine mode).
TColor32 MergeReg(TColor32 f, TColor32 b);
// Linear interpolation: w = 255 gives A, w = 0 gives B (all four channels).
TColor32 CombineReg(TColor32 a, TColor32 b, int w);

// HSL on integer 0..255 scales (formulas in Color32.cpp). H is the hue as a fraction of a full turn
// times 255 (red 0, green 85, blue 170); HSLtoRGB takes H modulo 256 and clamps S and L to 0..255.
// HSLtoRGB(RGBtoHSL(c)) is within 4 levels of c per channel (the hue step is 1/255 of a turn).
void RGBtoHSL(TColor32 c, int& h, int& s, int& l);
TColor32 HSLtoRGB(int h, int s, int l, int a = 255);
// Greyscale keeping alpha: (77 R + 150 G + 29 B) >> 8 per channel.
TColor32 Gray32(TColor32 c);
int Intensity(TColor32 c);

// Premultiply: each colour channel := channel * A / 255 rounded to nearest (the channel * A * 257
// >> 16 form with its rounding term), alpha kept; opaque pixels stay unchanged, alpha 0 gives 0.
// Unpremultiply: channel := min(255, channel * 255 / A) rounded to nearest; alpha 0 gives 0.
// Premultiply(Unpremultiply(Premultiply(c))) == Premultiply(c).
TColor32 Premultiply(TColor32 c);
TColor32 Unpremultiply(TColor32 c);

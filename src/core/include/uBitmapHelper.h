// Bitmap helpers: the image-editor style hue/saturation/brightness adjustment and the fade of a
// picture into its average colour.
//
// Pictures are 32-bit bitmaps treated as opaque RGB where noted. All divisions are integer
// divisions truncating toward zero; every clamp is to 0..255.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "gfx/Bitmap32.h"
#include "gfx/Types.h"

// ---- Hue / saturation / brightness ----

// Brightness step, L in -255..255: L > 0 moves each channel towards 255 by L / 255 of the way,
// L < 0 towards 0.
void HSBBrightnessStep(int& R, int& G, int& B, int L);
// Hue/saturation step: Hue in degrees rotates the colour's hue (grey pixels never change),
// S in -255..255 moves the channels away from (S > 0) or towards (S < 0) the lightness.
void HSBHueSaturationStep(int& R, int& G, int& B, int S, int Hue);

// Adjusts a colour: Sat and Bright are percentages (-100..100, scaled by 255 div 100). With a
// positive scaled saturation the brightness step runs first, otherwise after the hue/saturation
// step; a zero scaled brightness skips it. System colours are resolved; the result is opaque RGB.
void MakeHSBColor(TColor Color, int Hue, int Sat, int Bright, TColor& Result);
// The same adjustment on every pixel of Bmp (alpha kept); nothing when all three are 0.
void GdipHSBAdjustment(TBitmap32* Bmp, int Hue, int Sat, int Bright);

// ---- Fading into the average colour ----

// Scoped (TSmoothSide::ssRight): the component library's shift-state flags use ssLeft and ssRight
// unqualified, and both headers may meet in one translation unit.
enum class TSmoothSide { ssLeft, ssTop, ssRight, ssBottom };

// A set of TSmoothSide.
class TSmoothSides {
 public:
  constexpr TSmoothSides() = default;
  constexpr TSmoothSides(std::initializer_list<TSmoothSide> sides) {
    for (TSmoothSide s : sides) FBits |= std::uint8_t(1u << unsigned(s));
  }
  constexpr bool Contains(TSmoothSide s) const { return (FBits >> unsigned(s)) & 1u; }
  constexpr bool Empty() const { return FBits == 0; }
  friend constexpr bool operator==(TSmoothSides, TSmoothSides) = default;

 private:
  std::uint8_t FBits = 0;
};

// Fade width of MakeBmp for pictures of at least that size.
constexpr int KX_SMOOTH_FADE_WIDTH = 100;

// Fades the picture (as opaque RGB) into its average colour towards the right and bottom:
// Color receives the mean R, G, B; the picture keeps its top-left block, its right and bottom
// strips of width F = min(100, W, H) are blended over the average colour with an alpha falling
// from 255 by 255 / F per pixel (2.55 for F = 100), the bottom-right F x F corner by the distance
// from its top-left. Sides is accepted for callers; the right and bottom sides are the ones faded.
void MakeBmp(TBitmap32* Bmp, TColor& Color, TSmoothSides Sides);

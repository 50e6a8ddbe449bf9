// Operations on 32-bit bitmaps: placing an image into a target (at the origin, centred, tiled,
// stretched, nine-block stretched with automatic insets, scaled to cover), uniform resizing,
// rotation with a colour key, and per-pixel colour operations (hue/saturation/lightness shift,
// colour mask, master alpha, premultiplication, average colour).
//
// Image arguments are pointers: a nil or empty image makes a function return without drawing.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "gfx/Bitmap32.h"
#include "gfx/PngImage.h"
#include "uKxSkinIntf.h"

// Owning arrays of plain bitmaps (see Pngs2Bmps).
using TBmp32Array = std::vector<std::unique_ptr<TBitmap32>>;
using TBmp32Array9Block = std::array<std::array<std::unique_ptr<TBitmap32>, 3>, 3>;

// ---- Placing an image ----

// The automatic insets of the nine-block stretch of a SW x SH source into DW x DH: a third of
// the source (at least 1 pixel) on each side; a vertical three-slice (0, ch, 0, 2 ch) when the
// widths match, a horizontal three-slice (cw, 0, 2 cw, 0) when the heights match (the latter
// wins when both match). A source side of 1 pixel is stretched whole (insets 0 and 1 on that
// axis) so the insets never reach outside the source.
TRect AutoCapInsets(int srcW, int srcH, int dstW, int dstH);

// Nine-block stretch of Src over the whole of Dst with automatic insets (see AutoCapInsets and
// DrawBitmapCapInsets in uKxComm).
void StretchBitmap(TBitmap32* Src, TBitmap32* Dst, bool AllStretch);

// A PNG stretched over Dst: one copy when it already has Dst's size, otherwise a nine-block
// stretch with automatic insets (edges tiled). Blend selects blend mode for the loaded image.
void Png2Bitmap(const TPngImage* Png, TBitmap32* Dst, bool Blend);

// Covers Dst with copies of Src starting at (OffsetX, OffsetY), drawn with Src's draw mode.
void TileBitmap(const TBitmap32* Src, TBitmap32* Dst, int OffsetX, int OffsetY);
void TileBitmap(const TBitmap32* Src, TBitmap32* Dst);
// Loads the PNG (blend mode when it has alpha) and tiles it over Dst.
void TileBitmap(const TPngImage* Png, TBitmap32* Dst);
// Draws Src stretched into DstRect.
void TileBitmap(const TBitmap32* Src, TBitmap32* Dst, const TRect& DstRect);
// Strip tiling: repeats the piece SrcRect of Src downwards over DstRect when both have the same
// width, rightwards when they have the same height, the last piece cut (never squeezed);
// nothing when neither matches.
void TileBitmap(const TBitmap32* Src, TBitmap32* Dst, const TRect& SrcRect, const TRect& DstRect);

// Places Src into Dst by fill type (ftGradient draws nothing: the caller paints a gradient).
void DrawImage(TBitmap32* Src, TBitmap32* Dst, TKxPngFillType FillType);
// Places a PNG into Dst by fill type; ftStretch resizes Dst (uniform scale DW / PngWidth).
void DrawPng(const TPngImage* Png, TBitmap32* Dst, TKxPngFillType FillType);
// Draws a non-empty PNG at (X, Y), blended when it has alpha.
void DrawPng(const TPngImage* Png, int X, int Y, TBitmap32* Dst);

// Scales Src to cover Dst (scale max(DW / SW, DH / SH) + Extra) and draws it centred, so the
// overflow is cut equally on both sides. Nearest selects the nearest-pixel resampler on Src
// (kept on Src afterwards), else the linear one. Unused has no effect.
void AutoStretchBitmap(TBitmap32* Src, TBitmap32* Dst, bool Unused = false, float Extra = 0.0f,
                       bool Nearest = false);
void AutoStretchBitmapEx(TBitmap32* Src, TBitmap32* Dst);

// Uniform scaling: Dst is sized to Src's bounds scaled by Scale and receives an opaque linear
// transform of Src (Src keeps the linear resampler; its draw mode is restored).
void ResizeBitmap32(TBitmap32* Src, TBitmap32* Dst, float Scale);

// Random source for ShakeBitmapGR32: returns a value in 0 .. n - 1.
using TKxRandomFunc = std::function<int(int n)>;

// Rotates Bmp by -Angle degrees around a randomly shifted pivot (factor f of 0.3 .. 0.9 drawn
// from Random, or from an internal generator when Random is empty). The result has the rotated
// bounds when Grow, else Bmp's size; uncovered pixels show FillColor, which becomes the outer
// colour and the colour key: Bmp ends in the colour-key transparent draw mode, switched before
// the transform (so pixels equal to the key are skipped) unless KeyAfter.
void ShakeBitmapGR32(TBitmap32* Bmp, bool Grow, TColor32 FillColor, bool KeyAfter, float Angle,
                     const TKxRandomFunc& Random = {});
void ShakeBitmap(TBitmap32* Bmp, float Angle, const TKxRandomFunc& Random = {});

// ---- Arrays of bitmaps ----

// Free every element (the 9-block form sets the cells to nil; the dynamic form keeps its length
// with nil elements).
void FreeArrayBmps(TBmp32Array& bmps);
void FreeArray9BlockBmp(TBmp32Array9Block& bmps);

// ---- Pixel operations ----

// Hue/saturation/lightness shift of every pixel with alpha > 0 on 0..255 scales: the hue wraps
// modulo 256; DS > 0 adds to the saturation, DS <= 0 scales it by (100 + DS) %; DL adds to the
// lightness; alpha is kept.
void ApplyHSL(TBitmap32* Bmp, int DH, int DS, int DL);
// Tints every pixel with alpha > 0 that is not near-white (R, G and B all above 240): its grey
// value times each mask channel, shr 8; alpha is kept.
void ApplyColorMask32(TBitmap32* Bmp, TColor32 Color);
void ApplyColorMask32(TBitmap32* Bmp, TColor Color);  // system colours resolved, alpha 255
// For 0 <= Alpha <= 255: blend mode with that master alpha; other values do nothing.
void ApplyAlpha(TBitmap32* Bmp, int Alpha);
// Premultiplies the colour channels by alpha: c := c * (A * 257) shr 16; alpha is kept.
void PremultiplyBitmap(TBitmap32* Bmp);
// Mean R, G, B over all pixels as a TColor (an empty bitmap counts as one black pixel).
TColor GetAverageColor(const TBitmap32* Bmp);

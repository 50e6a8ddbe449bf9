// Common helpers of the skinning system.
//
// Sections:
//   - Images: the nine-block painter, resizing, transforming, cutting skin images and PNG images
//     into strips, three-slices and nine blocks and re-assembling them, conversions.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gfx/Bitmap32.h"
#include "gfx/PngImage.h"
#include "gfx/Types.h"
#include "uKxGR32Lib.h"
#include "uKxSkinIntf.h"

// =====================================================================================
// Images
// =====================================================================================

// ---- Nine-block painter, resizing, transforming ----

// Paints Src over the whole of Dst in nine blocks. CapInsets (L, T, R, B) marks the stretchable
// centre in Src coordinates; corners keep their size, the centre and the left and right edges are
// stretched, the top and bottom edges are stretched when AllStretch, else tiled (cut, never
// squeezed). With AllStretch Src is copied opaquely (its draw mode is restored afterwards);
// otherwise each block is drawn with Src's own draw mode. Insets are clamped into Src.
void DrawBitmapCapInsets(TBitmap32* Src, TBitmap32* Dst, const TRect& CapInsets, bool AllStretch);

// A new W x H image with Img's drawing properties holding Img nine-block stretched (all
// stretched); nil for a nil Img.
std::unique_ptr<TKxSkinImage> ResizeImg(TBitmap32* Img, int W, int H);

// Applies the transformation with Src copied opaquely (its draw mode is restored afterwards).
void TransformImage(TBitmap32* Dst, TBitmap32* Src, const TAffineTransformation& Transformation);

// ---- Cutting and re-assembling skin images ----

// Copies the Dst-sized block of Src at (max(X, 0), max(Y, 0)) into Dst; when the block runs past
// Src, Dst is cleared to 0 first and only the overlapping part is copied.
void CropBitmap32(const TBitmap32* Src, TBitmap32* Dst, int X, int Y);

// N parts side by side, each Round(W / N) wide (half to even) and full height; part i is cropped
// at x = i * width. A nil Img or N <= 0 gives an empty array. Parts take Img's drawing properties.
void SpliteImg(const TBitmap32* Img, int N, TDynKxSkinImage& Parts);
// N parts stacked, each H div N high; part i cropped at y = i * height.
void SpliteVertImg(const TBitmap32* Img, int N, TDynKxSkinImage& Parts);
// Three parts CapW, W - 2 CapW and CapW wide; SpliteImg (Img, 3) when CapW <= 0 or
// CapW >= W div 3.
void SpliteHorz3Img(const TBitmap32* Img, int CapW, TDynKxSkinImage& Parts);
// Nine blocks of (W div 3) x (H div 3); Blocks[i][j] holds column i, row j.
void SpliteImgTo9Block(const TBitmap32* Img, TImgArray9Block& Blocks);
// The W x H block at the left edge, vertically centred ((ImgH - H) div 2); a full copy of Img
// when H <= 0, W <= 0, or the block does not fit. Nil for a nil Img.
std::unique_ptr<TKxSkinImage> SpliteImgCenterPart(const TBitmap32* Img, int H, int W);
// Three-slice vertical resize to Img.Width x H (ends kept, middle stretched); H <= 0 gives an
// image of Img's width and height 0. Nil for a nil Img.
std::unique_ptr<TKxSkinImage> ResizeVertImg(const TBitmap32* Img, int H);
// Three-slice horizontal resize to W x Img.Height with caps of CapW (0: equal thirds).
std::unique_ptr<TKxSkinImage> ResizeHorzImg(const TBitmap32* Img, int W, int CapW);

// ---- Cutting and re-assembling PNG images ----
// PNG parts keep the source's colour type, bit depth, palette and transparency.

// Copies the W x H block at (X, Y) of Src into a new Dst. Throws std::out_of_range
// ("Invalid position/size") when the block does not lie inside Src (negative positions and sizes
// included); a nil Src does nothing.
void CropPNG(const TPngImage* Src, int X, int Y, std::unique_ptr<TPngImage>& Dst, int H, int W);
// CropPNG of the block of Dst's size at (X, 0) / (X, Y), into Dst.
void CopyPng(const TPngImage* Src, TPngImage* Dst, int X);
void CopyPng(const TPngImage* Src, TPngImage* Dst, int X, int Y);

// N parts of PngW div N, full height.
void SplitePng(const TPngImage* Png, int N, TPngArray& Parts);
// Nine blocks; Blocks[r][c] holds row r, column c; the last row and column take the remainder.
void SplitePngTo9Block(const TPngImage* Png, TPngArray9Block& Blocks);
// Three stacked / side-by-side parts, the last one taking the remainder.
void SplitePngTo3vertBlock(const TPngImage* Png, TPngArray3Block& Blocks);
void SplitePngTo3horzBlock(const TPngImage* Png, TPngArray3Block& Blocks);
// Caps of CapW and a middle of PngW - 2 CapW; the equal split when CapW <= 0 or CapW >= PngW div 3.
void SplitePngTo3horzBlock(const TPngImage* Png, int CapW, TPngArray3Block& Blocks);

// PNG resizers: the end parts (or corners and edges) are placed at the edges of the new size and
// the middle parts repeated, wrapping around the part. Nil for a nil or empty Png or a size <= 0.
std::unique_ptr<TPngImage> ResizeVertPng(const TPngImage* Png, int H);             // thirds
std::unique_ptr<TPngImage> ResizeHorzPng(const TPngImage* Png, int W, int CapW);   // as SplitePngTo3horzBlock
std::unique_ptr<TPngImage> ResizePng(const TPngImage* Png, int W, int H);          // as SplitePngTo9Block
// Insets (L, T, R, B) mark the repeated centre in Png coordinates (as for DrawBitmapCapInsets);
// Parts receives the nine blocks cut at the insets ([row][column]).
std::unique_ptr<TPngImage> ResizePng(const TPngImage* Png, int W, int H, const TRect& Insets,
                                     TPngArray9Block& Parts);

// Renders Png over the whole of Bmp by its nine-block split (corners kept, edges and centre
// stretched; blocks with alpha blended).
void ExtendPicture(const TPngImage* Png, TBitmap32* Bmp);

// Converts each PNG to a new bitmap (nil stays nil). The 3 x 3 form sets blend mode on the
// bitmaps whose PNG has alpha when SetBlend.
void Pngs2Bmps(const TPngArray& Pngs, TBmp32Array& Bmps);
void Pngs2Bmps(const TPngArray9Block& Png9, TBmp32Array9Block& Bmp9, bool SetBlend);

// ---- Misc ----

// Sets the size to 0 x 0.
void ClearBmp32(TBitmap32* Bmp);
// JPEG of the bitmap's colour channels (alpha dropped).
std::vector<std::uint8_t> Bmp32ToJpg(const TBitmap32* Bmp);
void Bmp32ToJpg(const TBitmap32* Bmp, const std::string& FileName);
// When FileName exists and loads: cover-scales it (linear) into W x H, saves it as FileName
// followed by "<W>x<H>.jpg" and returns that name; otherwise returns an empty string.
std::string ResizeJpgImage(const std::string& FileName, int W, int H);

// 16.16 fixed-point coordinates.
using TKxFixed = std::int32_t;
struct TKxFixedPoint {
  TKxFixed X = 0;
  TKxFixed Y = 0;
  friend bool operator==(const TKxFixedPoint&, const TKxFixedPoint&) = default;
};

TFloatRect RectToFloatRect(const TRect& R);
// Each side rounded (half to even).
TRect FloatRectToRect(const TFloatRect& R);
// The four corners in 16.16 fixed point, clockwise from the top-left.
std::array<TKxFixedPoint, 4> RectToFixedPoint(const TRect& R);

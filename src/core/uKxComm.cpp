// Common helpers of the skinning system.
#include "uKxComm.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "gfx/Codecs.h"
#include "gfx/Color32.h"
#include "uKxImageScope.h"

// =====================================================================================
// Images
// =====================================================================================

using kximg::RoundInt;
using kximg::TDrawModeGuard;
using kximg::TUpdateGuard;
using kximg::Usable;

namespace {

// Draws srcRect of src stretched into dstRect of dst; nothing when either rectangle is empty.
void DrawPart(TBitmap32& dst, const TRect& dstRect, const TBitmap32& src, const TRect& srcRect) {
  // Both rectangles are tested because a zero-width source or target would leave the stretch with
  // no pixels to read or write, so such blocks are skipped silently.
  if (dstRect.IsEmpty() || srcRect.IsEmpty()) return;
  dst.Draw(dstRect, srcRect, src);
}

void DrawWhole(TBitmap32& dst, const TRect& dstRect, const TBitmap32* src) {
  if (src == nullptr) return;
  DrawPart(dst, dstRect, *src, src->BoundsRect());
}

// Gives 0 when the array has no entry i or the entry is null, so callers can take part sizes
// without checking the split's result first.
int PartW(const TDynKxSkinImage& parts, std::size_t i) { return parts.size() > i && parts[i] ? parts[i]->Width() : 0; }
int PartH(const TDynKxSkinImage& parts, std::size_t i) { return parts.size() > i && parts[i] ? parts[i]->Height() : 0; }

// A new part of w x h with img's drawing properties holding the block of img at (x, y).
std::unique_ptr<TKxSkinImage> CropPart(const TBitmap32* img, int x, int y, int w, int h) {
  // The properties are copied before SetSize and cropping, so the part draws with the same mode
  // and settings as the image it came from.
  auto part = std::make_unique<TKxSkinImage>();
  img->CopyPropertiesTo(*part);
  part->SetSize(w, h);
  CropBitmap32(img, part.get(), x, y);
  return part;
}

// A new empty image with img's drawing properties.
std::unique_ptr<TKxSkinImage> NewLike(const TBitmap32* img, int w, int h) {
  auto res = std::make_unique<TKxSkinImage>();
  img->CopyPropertiesTo(*res);
  res->SetSize(w, h);
  // Areas the caller never draws into stay at 0, since a new non-empty image is cleared first.
  if (!res->Empty()) res->Clear(0);
  return res;
}

}  // namespace

// ---- Nine-block painter, resizing, transforming ----

void DrawBitmapCapInsets(TBitmap32* Src, TBitmap32* Dst, const TRect& CapInsets, bool AllStretch) {
  if (!Usable(Src) || !Usable(Dst)) return;
  const int sw = Src->Width(), sh = Src->Height(), dw = Dst->Width(), dh = Dst->Height();
  // Insets outside the source would read outside it: clamp them in.
  const int l = std::clamp(CapInsets.Left, 0, sw), r = std::clamp(CapInsets.Right, l, sw);
  const int t = std::clamp(CapInsets.Top, 0, sh), b = std::clamp(CapInsets.Bottom, t, sh);
  // xr and yb are where the right column and bottom row start in Dst, so they keep their source
  // size: with sw = 30, r = 20 and dw = 100, xr = 90 and the right column is 10 pixels wide, the
  // same as sw - r.
  const int xr = dw + r - sw, yb = dh + b - sh;

  std::unique_ptr<TDrawModeGuard> opaque;
  // The guard is only made when AllStretch, so otherwise every block is drawn with Src's own draw
  // mode.
  if (AllStretch) opaque = std::make_unique<TDrawModeGuard>(*Src, dmOpaque);

  // Holds Dst's update state for all nine draws below, which all go through this one guard.
  TUpdateGuard update(*Dst);
  // Centre, left edge.
  DrawPart(*Dst, TRect{l, t, xr, yb}, *Src, TRect{l, t, r, b});
  DrawPart(*Dst, TRect{0, t, l, yb}, *Src, TRect{0, t, l, b});
  // Top edge.
  const TRect topSrc{l, 0, r, t}, topDst{l, 0, xr, t};
  // Tiling repeats the edge at its source height instead of squeezing it; both rectangles are
  // checked because tiling has no empty-rectangle test of its own here.
  if (AllStretch)
    DrawPart(*Dst, topDst, *Src, topSrc);
  else if (!topSrc.IsEmpty() && !topDst.IsEmpty())
    TileBitmap(Src, Dst, topSrc, topDst);
  // Right edge.
  DrawPart(*Dst, TRect{xr, t, dw, yb}, *Src, TRect{r, t, sw, b});
  // Bottom edge.
  const TRect bottomSrc{l, b, r, sh}, bottomDst{l, yb, xr, dh};
  if (AllStretch)
    DrawPart(*Dst, bottomDst, *Src, bottomSrc);
  else if (!bottomSrc.IsEmpty() && !bottomDst.IsEmpty())
    TileBitmap(Src, Dst, bottomSrc, bottomDst);
  // Corners.
  DrawPart(*Dst, TRect{0, 0, l, t}, *Src, TRect{0, 0, l, t});
  DrawPart(*Dst, TRect{xr, 0, dw, t}, *Src, TRect{r, 0, sw, t});
  DrawPart(*Dst, TRect{0, yb, l, dh}, *Src, TRect{0, b, l, sh});
  DrawPart(*Dst, TRect{xr, yb, dw, dh}, *Src, TRect{r, b, sw, sh});
}

std::unique_ptr<TKxSkinImage> ResizeImg(TBitmap32* Img, int W, int H) {
  if (Img == nullptr) return nullptr;
  // The new image is cleared and takes Img's drawing properties; StretchBitmap then fills it from
  // Img.
  auto res = NewLike(Img, W, H);
  StretchBitmap(Img, res.get(), true);
  return res;
}

void TransformImage(TBitmap32* Dst, TBitmap32* Src, const TAffineTransformation& Transformation) {
  if (Dst == nullptr || Src == nullptr) return;
  // The guard sets Src opaque only for the length of this call.
  TDrawModeGuard opaque(*Src, dmOpaque);
  Transform(*Dst, *Src, Transformation);
}

// ---- Cutting and re-assembling skin images ----

void CropBitmap32(const TBitmap32* Src, TBitmap32* Dst, int X, int Y) {
  if (!Usable(Src) || !Usable(Dst)) return;
  // Negative X or Y are clamped to 0, so the block is read from Src's top or left edge instead.
  const int x0 = std::max(X, 0), y0 = std::max(Y, 0);
  const int dw = Dst->Width(), dh = Dst->Height(), sw = Src->Width(), sh = Src->Height();
  // Clearing comes first, so the columns or rows past Src's edge end up 0. Example: Src 10 wide,
  // Dst 8 wide, X = 5 gives w = 5; five columns are copied and three stay cleared.
  if (x0 + dw > sw || y0 + dh > sh) Dst->Clear(0);
  const int w = std::min(dw, sw - x0), h = std::min(dh, sh - y0);
  if (w > 0 && h > 0)
    for (int y = 0; y < h; ++y)
      std::memcpy(Dst->ScanLine(y), Src->ScanLine(y0 + y) + x0, sizeof(TColor32) * std::size_t(w));
  // Changed is called even when nothing overlapped, so anything watching Dst still hears of the
  // clear.
  Dst->Changed();
}

void SpliteImg(const TBitmap32* Img, int N, TDynKxSkinImage& Parts) {
  Parts.clear();
  if (Img == nullptr || N <= 0) return;
  // The width is rounded, not truncated. With W = 11 and N = 3, w = 4 and the last part at x = 8
  // runs past the image, so CropBitmap32 clears its last column. With W = 10, w = 3 and column 9
  // falls in no part.
  const int w = RoundInt(double(Img->Width()) / double(N));
  for (int i = 0; i < N; ++i) Parts.push_back(CropPart(Img, i * w, 0, w, Img->Height()));
}

void SpliteVertImg(const TBitmap32* Img, int N, TDynKxSkinImage& Parts) {
  Parts.clear();
  if (Img == nullptr || N <= 0) return;
  // Integer division, so leftover rows at the bottom fall in no part.
  const int h = Img->Height() / N;
  for (int i = 0; i < N; ++i) Parts.push_back(CropPart(Img, 0, i * h, Img->Width(), h));
}

void SpliteHorz3Img(const TBitmap32* Img, int CapW, TDynKxSkinImage& Parts) {
  Parts.clear();
  if (Img == nullptr) return;
  const int w = Img->Width(), h = Img->Height();
  // Example: with w = 30, CapW = 10 is not below 30 / 3, so the image is split into equal thirds
  // instead.
  if (CapW <= 0 || CapW >= w / 3) {
    SpliteImg(Img, 3, Parts);
    return;
  }
  Parts.push_back(CropPart(Img, 0, 0, CapW, h));
  Parts.push_back(CropPart(Img, CapW, 0, w - 2 * CapW, h));
  Parts.push_back(CropPart(Img, w - CapW, 0, CapW, h));
}

void SpliteImgTo9Block(const TBitmap32* Img, TImgArray9Block& Blocks) {
  FreeArray9BlockImg(Blocks);
  if (Img == nullptr) return;
  // Remainder columns and rows are dropped: a 32-pixel-wide image gives three 10-pixel columns,
  // and columns 30 and 31 fall in no block.
  const int bw = Img->Width() / 3, bh = Img->Height() / 3;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) Blocks[i][j] = CropPart(Img, i * bw, j * bh, bw, bh);
}

std::unique_ptr<TKxSkinImage> SpliteImgCenterPart(const TBitmap32* Img, int H, int W) {
  if (Img == nullptr) return nullptr;
  // Example: a 30-pixel-high image with H = 10 gives top = 10, so rows 10 to 19 are taken.
  const int top = (Img->Height() - H) / 2;
  if (H <= 0 || W <= 0 || W > Img->Width() || top + H > Img->Height()) {
    auto copy = std::make_unique<TKxSkinImage>();
    copy->Assign(*Img);
    return copy;
  }
  return CropPart(Img, 0, top, W, H);
}

std::unique_ptr<TKxSkinImage> ResizeVertImg(const TBitmap32* Img, int H) {
  if (Img == nullptr) return nullptr;
  const int w = Img->Width();
  auto res = NewLike(Img, w, H);
  // An empty result or source is returned as it is, still cleared by NewLike.
  if (res->Empty() || Img->Empty()) return res;
  if (Img->Height() < 3) {
    // Too low for three parts: the whole image is stretched.
    DrawWhole(*res, res->BoundsRect(), Img);
    return res;
  }
  TDynKxSkinImage parts;
  SpliteVertImg(Img, 3, parts);
  const int topH = PartH(parts, 0), midH = PartH(parts, 1), bottomH = PartH(parts, 2);
  // Example with a 30-high image cut into 10-pixel thirds: H = 50 puts the middle at rows 10 to
  // 39, then the caps at 0 to 9 and 40 to 49. H = 8 instead stretches the middle third alone into
  // the 8 rows.
  if (midH < H) {
    // The middle is drawn first so the caps drawn after it cover any overlap.
    DrawWhole(*res, TRect{0, topH, w, H - bottomH}, parts[1].get());
    DrawWhole(*res, TRect{0, 0, w, topH}, parts[0].get());
    DrawWhole(*res, TRect{0, H - bottomH, w, H}, parts[2].get());
  } else {
    // At H of 3 or less the top third is used for the whole height instead of the middle.
    DrawWhole(*res, res->BoundsRect(), H <= 3 ? parts[0].get() : parts[1].get());
  }
  return res;
}

std::unique_ptr<TKxSkinImage> ResizeHorzImg(const TBitmap32* Img, int W, int CapW) {
  if (Img == nullptr) return nullptr;
  const int h = Img->Height();
  auto res = NewLike(Img, W, h);
  if (res->Empty() || Img->Empty()) return res;
  if (Img->Width() < 3) {
    // Too narrow for three parts: the whole image is stretched.
    DrawWhole(*res, res->BoundsRect(), Img);
    return res;
  }
  TDynKxSkinImage parts;
  // A CapW of 0 means equal thirds; any other value goes through SpliteHorz3Img, which itself
  // falls back to thirds for out-of-range caps.
  if (CapW != 0)
    SpliteHorz3Img(Img, CapW, parts);
  else
    SpliteImg(Img, 3, parts);
  const int leftW = PartW(parts, 0), rightW = PartW(parts, 2);
  // When the target is no wider than the left part, only that left part is drawn, into its own
  // width, in the else branch.
  if (leftW < W) {
    DrawWhole(*res, TRect{leftW, 0, W - rightW, h}, parts[1].get());
    if (CapW != 0) {
      // With caps, the right part is drawn only when W exceeds CapW + 3, while the left cap is
      // always drawn.
      if (CapW + 3 < W) DrawWhole(*res, TRect{W - rightW, 0, W, h}, parts[2].get());
      DrawWhole(*res, TRect{0, 0, leftW, h}, parts[0].get());
    } else {
      DrawWhole(*res, TRect{0, 0, leftW, PartH(parts, 0)}, parts[0].get());
      DrawWhole(*res, TRect{W - rightW, 0, W, h}, parts[2].get());
    }
  } else {
    DrawWhole(*res, TRect{0, 0, leftW, h}, parts[0].get());
  }
  return res;
}

// ---- Cutting and re-assembling PNG images ----

namespace {

// A new PNG of colMap.size() x rowMap.size() whose pixel (x, y) is png's (colMap[x], rowMap[y]).
std::unique_ptr<TPngImage> RemapPng(const TPngImage& png, const std::vector<int>& colMap,
                                    const std::vector<int>& rowMap) {
  const int w = int(colMap.size()), h = int(rowMap.size());
  auto out = std::make_unique<TPngImage>();
  out->CreateBlank(png.ColorType(), png.BitDepth(), w, h);
  if (!png.Palette().empty()) out->SetPalette(png.Palette());
  if (!png.Transparency().empty()) out->SetTransparency(png.Transparency());
  // The loop below copies colour samples by this width; alpha is copied separately by the alpha
  // rows further down.
  const int bits = png.BitsPerPixel();  // colour samples only; alpha lives apart
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* s = png.Scanline(rowMap[y]);
    std::uint8_t* d = out->Scanline(y);
    // Whole-byte pixels are copied with memcpy; packed pixels are copied bit by bit.
    if (bits % 8 == 0) {
      const std::size_t n = std::size_t(bits / 8);
      for (int x = 0; x < w; ++x) std::memcpy(d + std::size_t(x) * n, s + std::size_t(colMap[x]) * n, n);
    } else {
      // Packed samples (1, 2 or 4 bits), most significant bits first.
      for (int x = 0; x < w; ++x) {
        for (int k = 0; k < bits; ++k) {
          // Bit offsets of the source and target sample: with 4 bits and colMap[x] = 3, bits 12 to
          // 15 are read, which lie in byte 1.
          const std::size_t sb = std::size_t(colMap[x]) * std::size_t(bits) + std::size_t(k);
          const std::size_t db = std::size_t(x) * std::size_t(bits) + std::size_t(k);
          const int bit = (s[sb / 8] >> (7 - sb % 8)) & 1;
          // Each target bit is set or cleared explicitly, so the result does not depend on what
          // the new blank row held.
          if (bit)
            d[db / 8] = std::uint8_t(d[db / 8] | (0x80u >> (db % 8)));
          else
            d[db / 8] = std::uint8_t(d[db / 8] & ~(0x80u >> (db % 8)));
        }
      }
    }
    const std::uint8_t* sa = png.AlphaScanline(rowMap[y]);
    std::uint8_t* da = out->AlphaScanline(y);
    // Alpha is copied only when both images return an alpha row for this line.
    if (sa != nullptr && da != nullptr)
      for (int x = 0; x < w; ++x) da[x] = sa[colMap[x]];
  }
  return out;
}

std::vector<int> RangeMap(int from, int count) {
  // A negative count gives an empty map.
  std::vector<int> m(std::size_t(std::max(count, 0)));
  for (std::size_t i = 0; i < m.size(); ++i) m[i] = from + int(i);
  return m;
}

// Maps dstLen target positions onto a source axis of srcLen split at a <= b: [0, a) is kept at
// the start, [b, srcLen) at the end, [a, b) repeated in between (the end part wins an overlap).
std::vector<int> AxisMap(int srcLen, int a, int b, int dstLen) {
  std::vector<int> m(std::size_t(std::max(dstLen, 0)));
  const int tail = srcLen - b, mid = b - a;
  for (int x = 0; x < dstLen; ++x) {
    int s;
    // The end part is placed first, flush with the target's end. Example: srcLen 9, a = 3, b = 6,
    // dstLen 12 maps x = 9, 10, 11 to 6, 7, 8; x = 0 to 2 stay; x = 3 to 8 give 3, 4, 5, 3, 4, 5.
    if (x >= dstLen - tail)
      s = srcLen - (dstLen - x);
    else if (x < a)
      s = x;
    else if (mid > 0)
      s = a + (x - a) % mid;
    else
      s = std::min(a, srcLen - 1);
    // The clamp keeps every entry a valid source position, even when the target is shorter than
    // the two end parts together.
    m[std::size_t(x)] = std::clamp(s, 0, srcLen - 1);
  }
  return m;
}

std::unique_ptr<TPngImage> Crop(const TPngImage& png, int x, int y, int w, int h) {
  return RemapPng(png, RangeMap(x, w), RangeMap(y, h));
}

}  // namespace

void CropPNG(const TPngImage* Src, int X, int Y, std::unique_ptr<TPngImage>& Dst, int H, int W) {
  if (Src == nullptr) return;
  // Unlike CropBitmap32, a block reaching outside the source is refused here rather than clipped.
  if (X < 0 || Y < 0 || W < 0 || H < 0 || X + W > Src->Width() || Y + H > Src->Height())
    throw std::out_of_range("Invalid position/size");
  Dst = Crop(*Src, X, Y, W, H);
}

void CopyPng(const TPngImage* Src, TPngImage* Dst, int X) { CopyPng(Src, Dst, X, 0); }

void CopyPng(const TPngImage* Src, TPngImage* Dst, int X, int Y) {
  if (Dst == nullptr) return;
  std::unique_ptr<TPngImage> block;
  // Note the argument order of CropPNG: height comes before width.
  CropPNG(Src, X, Y, block, Dst->Height(), Dst->Width());
  Dst->Assign(*block);
}

void SplitePng(const TPngImage* Png, int N, TPngArray& Parts) {
  Parts.clear();
  if (Png == nullptr || N <= 0) return;
  const int w = Png->Width() / N;
  for (int i = 0; i < N; ++i) Parts.push_back(Crop(*Png, i * w, 0, w, Png->Height()));
}

void SplitePngTo9Block(const TPngImage* Png, TPngArray9Block& Blocks) {
  FreeArray9BlockPng(Blocks);
  if (Png == nullptr) return;
  const int cw = Png->Width() / 3, ch = Png->Height() / 3;
  // The last column and row take the remainder: a 32-wide PNG gives widths 10, 10 and 12.
  const int xs[3] = {0, cw, 2 * cw}, ws[3] = {cw, cw, Png->Width() - 2 * cw};
  const int ys[3] = {0, ch, 2 * ch}, hs[3] = {ch, ch, Png->Height() - 2 * ch};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) Blocks[r][c] = Crop(*Png, xs[c], ys[r], ws[c], hs[r]);
}

void SplitePngTo3vertBlock(const TPngImage* Png, TPngArray3Block& Blocks) {
  FreeArray3BlockPng(Blocks);
  if (Png == nullptr) return;
  const int h = Png->Height() / 3, w = Png->Width();
  Blocks[0] = Crop(*Png, 0, 0, w, h);
  Blocks[1] = Crop(*Png, 0, h, w, h);
  Blocks[2] = Crop(*Png, 0, 2 * h, w, Png->Height() - 2 * h);
}

void SplitePngTo3horzBlock(const TPngImage* Png, TPngArray3Block& Blocks) {
  FreeArray3BlockPng(Blocks);
  if (Png == nullptr) return;
  const int w = Png->Width() / 3, h = Png->Height();
  Blocks[0] = Crop(*Png, 0, 0, w, h);
  Blocks[1] = Crop(*Png, w, 0, w, h);
  Blocks[2] = Crop(*Png, 2 * w, 0, Png->Width() - 2 * w, h);
}

void SplitePngTo3horzBlock(const TPngImage* Png, int CapW, TPngArray3Block& Blocks) {
  if (Png == nullptr || CapW <= 0 || CapW >= Png->Width() / 3) {
    SplitePngTo3horzBlock(Png, Blocks);
    return;
  }
  FreeArray3BlockPng(Blocks);
  const int w = Png->Width(), h = Png->Height();
  Blocks[0] = Crop(*Png, 0, 0, CapW, h);
  Blocks[1] = Crop(*Png, CapW, 0, w - 2 * CapW, h);
  Blocks[2] = Crop(*Png, w - CapW, 0, CapW, h);
}

std::unique_ptr<TPngImage> ResizeVertPng(const TPngImage* Png, int H) {
  if (Png == nullptr || Png->Empty() || H <= 0) return nullptr;
  const int t = Png->Height() / 3;
  // The thirds come from integer division, so the bottom part also gets the remainder rows.
  return RemapPng(*Png, RangeMap(0, Png->Width()), AxisMap(Png->Height(), t, 2 * t, H));
}

std::unique_ptr<TPngImage> ResizeHorzPng(const TPngImage* Png, int W, int CapW) {
  if (Png == nullptr || Png->Empty() || W <= 0) return nullptr;
  const int sw = Png->Width();
  int a = sw / 3, b = 2 * (sw / 3);
  // Example: sw = 30 and CapW = 5 gives a = 5 and b = 25; CapW = 10 keeps the equal split, because
  // 10 is not below 30 / 3.
  if (CapW > 0 && CapW < sw / 3) {
    a = CapW;
    b = sw - CapW;
  }
  return RemapPng(*Png, AxisMap(sw, a, b, W), RangeMap(0, Png->Height()));
}

std::unique_ptr<TPngImage> ResizePng(const TPngImage* Png, int W, int H) {
  if (Png == nullptr || Png->Empty() || W <= 0 || H <= 0) return nullptr;
  const int cw = Png->Width() / 3, ch = Png->Height() / 3;
  return RemapPng(*Png, AxisMap(Png->Width(), cw, 2 * cw, W), AxisMap(Png->Height(), ch, 2 * ch, H));
}

std::unique_ptr<TPngImage> ResizePng(const TPngImage* Png, int W, int H, const TRect& Insets,
                                     TPngArray9Block& Parts) {
  // Parts is emptied first; the nine blocks below are cut even when W or H is not positive.
  FreeArray9BlockPng(Parts);
  if (Png == nullptr || Png->Empty()) return nullptr;
  const int sw = Png->Width(), sh = Png->Height();
  const int l = std::clamp(Insets.Left, 0, sw), r = std::clamp(Insets.Right, l, sw);
  const int t = std::clamp(Insets.Top, 0, sh), b = std::clamp(Insets.Bottom, t, sh);
  const int xs[3] = {0, l, r}, ws[3] = {l, r - l, sw - r};
  const int ys[3] = {0, t, b}, hs[3] = {t, b - t, sh - b};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) Parts[row][col] = Crop(*Png, xs[col], ys[row], ws[col], hs[row]);
  // Only the assembled image depends on W and H; Parts is already filled when this returns null.
  if (W <= 0 || H <= 0) return nullptr;
  return RemapPng(*Png, AxisMap(sw, l, r, W), AxisMap(sh, t, b, H));
}

void ExtendPicture(const TPngImage* Png, TBitmap32* Bmp) {
  if (Png == nullptr || Png->Empty() || !Usable(Bmp)) return;
  TPngArray9Block pngs;
  SplitePngTo9Block(Png, pngs);
  TBmp32Array9Block bmps;
  // With SetBlend, blocks whose PNG has alpha are drawn blended.
  Pngs2Bmps(pngs, bmps, true);
  const int dw = Bmp->Width(), dh = Bmp->Height();
  // The outer widths and heights come from the PNG split, so the right column and bottom row
  // include the remainder pixels.
  const int lw = pngs[0][0]->Width(), rw = pngs[0][2]->Width();
  const int th = pngs[0][0]->Height(), bh = pngs[2][0]->Height();
  // The corner parts keep their size and sit at Bmp's edges; the middle cells span whatever lies
  // between.
  const int xs[4] = {0, lw, dw - rw, dw}, ys[4] = {0, th, dh - bh, dh};
  TUpdateGuard update(*Bmp);
  // Centre and edges first, corners last so they keep their pixels where the target is small.
  const int order[9][2] = {{1, 1}, {1, 0}, {0, 1}, {1, 2}, {2, 1}, {0, 0}, {0, 2}, {2, 0}, {2, 2}};
  for (const auto& rc : order) {
    const int r = rc[0], c = rc[1];
    DrawWhole(*Bmp, TRect{xs[c], ys[r], xs[c + 1], ys[r + 1]}, bmps[r][c].get());
  }
}

void Pngs2Bmps(const TPngArray& Pngs, TBmp32Array& Bmps) {
  Bmps.clear();
  // Bmps gets as many entries as Pngs, so indices match; null PNG entries stay null.
  Bmps.resize(Pngs.size());
  for (std::size_t i = 0; i < Pngs.size(); ++i) {
    if (!Pngs[i]) continue;
    Bmps[i] = std::make_unique<TBitmap32>();
    // An empty PNG still gets a bitmap, which is left empty.
    if (!Pngs[i]->Empty()) Pngs[i]->AssignTo(*Bmps[i]);
  }
}

void Pngs2Bmps(const TPngArray9Block& Png9, TBmp32Array9Block& Bmp9, bool SetBlend) {
  FreeArray9BlockBmp(Bmp9);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      const TPngImage* png = Png9[r][c].get();
      if (png == nullptr) continue;
      Bmp9[r][c] = std::make_unique<TBitmap32>();
      if (!png->Empty()) png->AssignTo(*Bmp9[r][c]);
      if (SetBlend && png->HasAlpha()) Bmp9[r][c]->SetDrawMode(dmBlend);
    }
}

// ---- Misc ----

void ClearBmp32(TBitmap32* Bmp) {
  if (Bmp != nullptr) Bmp->SetSize(0, 0);
}

std::vector<std::uint8_t> Bmp32ToJpg(const TBitmap32* Bmp) {
  if (!Usable(Bmp)) return {};
  return SaveJPEGToMemory(*Bmp);
}

void Bmp32ToJpg(const TBitmap32* Bmp, const std::string& FileName) {
  if (!Usable(Bmp)) return;
  SaveJPEG(*Bmp, FileName);
}

std::string ResizeJpgImage(const std::string& FileName, int W, int H) {
  std::error_code ec;
  // Returns empty for a size that is not positive, an empty name, or a path that is not a regular
  // file.
  if (W <= 0 || H <= 0 || FileName.empty() || !std::filesystem::is_regular_file(FileName, ec)) return {};
  TBitmap32 src;
  try {
    LoadBitmap32FromFile(src, FileName);
  } catch (const EImageError&) {
    return {};
  }
  if (src.Empty()) return {};
  src.SetDrawMode(dmOpaque);
  // The target is cleared to black before the stretch.
  TBitmap32 dst(W, H);
  dst.Clear(clBlack32);
  AutoStretchBitmap(&src, &dst, false, 0.0f, false);
  // The size is appended after the whole name: "a.jpg" at 100 x 50 becomes "a.jpg100x50.jpg".
  const std::string name = FileName + std::to_string(W) + "x" + std::to_string(H) + ".jpg";
  try {
    SaveJPEG(dst, name);
  } catch (const EImageError&) {
    return {};
  }
  return name;
}

TFloatRect RectToFloatRect(const TRect& R) { return FloatRect(R); }

TRect FloatRectToRect(const TFloatRect& R) {
  return TRect{RoundInt(R.Left), RoundInt(R.Top), RoundInt(R.Right), RoundInt(R.Bottom)};
}

std::array<TKxFixedPoint, 4> RectToFixedPoint(const TRect& R) {
  // Each side is shifted left 16 bits through uint32, so 3 becomes 196608 and -1 becomes -65536
  // once converted back to int32.
  auto fx = [](int v) { return TKxFixed(std::uint32_t(v) << 16); };
  return {TKxFixedPoint{fx(R.Left), fx(R.Top)}, TKxFixedPoint{fx(R.Right), fx(R.Top)},
          TKxFixedPoint{fx(R.Right), fx(R.Bottom)}, TKxFixedPoint{fx(R.Left), fx(R.Bottom)}};
}

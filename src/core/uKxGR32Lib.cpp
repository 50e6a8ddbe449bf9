// Operations on 32-bit bitmaps: placing, tiling, cover scaling, resizing, rotation and pixel
// colour operations.
#include "uKxGR32Lib.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "gfx/Color32.h"
#include "uKxImageScope.h"
#include "uKxComm.h"

using kximg::RoundInt;
using kximg::TDrawModeGuard;
using kximg::TUpdateGuard;
using kximg::Usable;

namespace {

// Loads a PNG into a bitmap, in blend mode when asked to and the PNG has alpha.
bool LoadPng(const TPngImage* png, TBitmap32& bmp, bool blend) {
  // False for a null or empty PNG and when loading leaves bmp empty; blend only chooses the draw
  // mode.
  if (png == nullptr || png->Empty()) return false;
  png->AssignTo(bmp);
  bmp.SetDrawMode(blend ? dmBlend : dmOpaque);
  return !bmp.Empty();
}

TRect RoundedRect(const TFloatRect& r) {
  return TRect{RoundInt(r.Left), RoundInt(r.Top), RoundInt(r.Right), RoundInt(r.Bottom)};
}

// Seeded once on first use and shared by every shake made without a Random function.
std::mt19937& DefaultRandomEngine() {
  static std::mt19937 engine{std::random_device{}()};
  return engine;
}

}  // namespace

// ---- Placing an image ----

TRect AutoCapInsets(int srcW, int srcH, int dstW, int dstH) {
  int cw = std::max(srcW / 3, 1);
  int ch = std::max(srcH / 3, 1);
  // The middle third of each side, at least one pixel: a 30x12 source gives {10,4,20,8}. A side
  // whose size already matches the target gets 0 for both edges, and when both sides match, the
  // second assignment wins.
  TRect r{cw, ch, 2 * cw, 2 * ch};
  if (srcW == dstW) r = TRect{0, ch, 0, 2 * ch};
  if (srcH == dstH) r = TRect{cw, 0, 2 * cw, 0};
  // A one-pixel side has no thirds: the single column (row) is stretched over the whole target.
  if (r.Right > srcW) {
    r.Left = 0;
    r.Right = srcW;
  }
  if (r.Bottom > srcH) {
    r.Top = 0;
    r.Bottom = srcH;
  }
  return r;
}

void StretchBitmap(TBitmap32* Src, TBitmap32* Dst, bool AllStretch) {
  if (!Usable(Src) || !Usable(Dst)) return;
  DrawBitmapCapInsets(Src, Dst, AutoCapInsets(Src->Width(), Src->Height(), Dst->Width(), Dst->Height()),
                      AllStretch);
}

void Png2Bitmap(const TPngImage* Png, TBitmap32* Dst, bool Blend) {
  if (Png == nullptr || Png->Empty() || !Usable(Dst)) return;
  // The same-size path loads with the PNG's own alpha flag, not Blend; other sizes use the thirds
  // from AutoCapInsets.
  if (Png->Width() == Dst->Width() && Png->Height() == Dst->Height()) {
    TileBitmap(Png, Dst);
    return;
  }
  TBitmap32 tmp;
  if (!LoadPng(Png, tmp, Blend)) return;
  DrawBitmapCapInsets(&tmp, Dst, AutoCapInsets(tmp.Width(), tmp.Height(), Dst->Width(), Dst->Height()), false);
}

void TileBitmap(const TBitmap32* Src, TBitmap32* Dst, int OffsetX, int OffsetY) {
  if (!Usable(Src) || !Usable(Dst)) return;
  const int sw = std::max(Src->Width(), 1), sh = std::max(Src->Height(), 1);
  // A negative offset needs as many more copies as it shifts the first one out of the target.
  const int cols = (Dst->Width() - std::min(OffsetX, 0)) / sw + 1;
  const int rows = (Dst->Height() - std::min(OffsetY, 0)) / sh + 1;
  TUpdateGuard update(*Dst);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) Dst->Draw(c * sw + OffsetX, r * sh + OffsetY, *Src);
}

void TileBitmap(const TBitmap32* Src, TBitmap32* Dst) { TileBitmap(Src, Dst, 0, 0); }

void TileBitmap(const TPngImage* Png, TBitmap32* Dst) {
  if (Png == nullptr || !Usable(Dst)) return;
  TBitmap32 tmp;
  if (!LoadPng(Png, tmp, Png->HasAlpha())) return;
  TileBitmap(&tmp, Dst, 0, 0);
}

void TileBitmap(const TBitmap32* Src, TBitmap32* Dst, const TRect& DstRect) {
  if (!Usable(Src) || !Usable(Dst) || DstRect.IsEmpty()) return;
  // A single Draw from the whole source rectangle to DstRect; nothing is repeated here.
  Dst->Draw(DstRect, Src->BoundsRect(), *Src);
}

void TileBitmap(const TBitmap32* Src, TBitmap32* Dst, const TRect& SrcRect, const TRect& DstRect) {
  if (!Usable(Src) || !Usable(Dst)) return;
  // An empty SrcRect side counts as one pixel. Tiling runs only when one side of SrcRect equals
  // the same side of DstRect; otherwise nothing is drawn.
  const int sw = std::max(SrcRect.Width(), 1), sh = std::max(SrcRect.Height(), 1);
  const int dw = DstRect.Width(), dh = DstRect.Height();
  if (dw <= 0 || dh <= 0) return;
  if (sw == dw) {
    // Pieces stacked downwards; the last one cut to the remaining height.
    int n = dh / sh + (dh % sh != 0 ? 1 : 0);
    for (int i = 0; i < n; ++i) {
      int top = DstRect.Top + i * sh;
      int h = std::min(sh, DstRect.Bottom - top);
      Dst->Draw(TRect{DstRect.Left, top, DstRect.Right, top + h},
                TRect{SrcRect.Left, SrcRect.Top, SrcRect.Left + sw, SrcRect.Top + h}, *Src);
    }
  } else if (sh == dh) {
    // Pieces running rightwards; the last one cut to the remaining width.
    int n = dw / sw + (dw % sw != 0 ? 1 : 0);
    for (int i = 0; i < n; ++i) {
      int left = DstRect.Left + i * sw;
      int w = std::min(sw, DstRect.Right - left);
      Dst->Draw(TRect{left, DstRect.Top, left + w, DstRect.Bottom},
                TRect{SrcRect.Left, SrcRect.Top, SrcRect.Left + w, SrcRect.Top + sh}, *Src);
    }
  }
}

void DrawImage(TBitmap32* Src, TBitmap32* Dst, TKxPngFillType FillType) {
  if (!Usable(Src) || !Usable(Dst)) return;
  switch (FillType) {
    case ftNormal:
      Dst->Draw(0, 0, *Src);
      break;
    case ftTile:
      TileBitmap(Src, Dst);
      break;
    case ftAutoStretch:
      StretchBitmap(Src, Dst, false);
      break;
    case ftCenter:
      // A source larger than Dst gets negative coordinates, so it is centred and cut on both
      // sides; ftGradient draws nothing.
      Dst->Draw((Dst->Width() - Src->Width()) / 2, (Dst->Height() - Src->Height()) / 2, *Src);
      break;
    case ftStretch:
      Dst->Draw(Dst->BoundsRect(), Src->BoundsRect(), *Src);
      break;
    case ftGradient:
      break;
  }
}

void DrawPng(const TPngImage* Png, TBitmap32* Dst, TKxPngFillType FillType) {
  if (Png == nullptr || Png->Empty() || !Usable(Dst)) return;
  switch (FillType) {
    case ftNormal:
      DrawPng(Png, 0, 0, Dst);
      break;
    case ftTile:
      TileBitmap(Png, Dst);
      break;
    case ftAutoStretch:
      Png2Bitmap(Png, Dst, true);
      break;
    case ftCenter:
      DrawPng(Png, (Dst->Width() - Png->Width()) / 2, (Dst->Height() - Png->Height()) / 2, Dst);
      break;
    case ftStretch: {
      TBitmap32 tmp;
      if (!LoadPng(Png, tmp, Png->HasAlpha())) return;
      // Scaled uniformly by the width ratio, and ResizeBitmap32 resizes Dst to the result: a 50x20
      // PNG into a 100x100 Dst leaves Dst 100x40.
      ResizeBitmap32(&tmp, Dst, float(Dst->Width()) / float(Png->Width()));
      break;
    }
    case ftGradient:
      break;
  }
}

void DrawPng(const TPngImage* Png, int X, int Y, TBitmap32* Dst) {
  if (Png == nullptr || Png->Width() < 1 || Png->Height() < 1 || !Usable(Dst)) return;
  TBitmap32 tmp;
  if (!LoadPng(Png, tmp, Png->HasAlpha())) return;
  Dst->Draw(X, Y, tmp);
}

void AutoStretchBitmap(TBitmap32* Src, TBitmap32* Dst, bool /*Unused*/, float Extra, bool Nearest) {
  if (!Usable(Src) || !Usable(Dst)) return;
  // The larger ratio makes the image cover both sides, plus Extra. Example: 200x100 into 100x100
  // gives s = 1, and the 200x100 result is drawn at (-50, 0), cut evenly left and right.
  const float s = std::max(float(Dst->Width()) / float(Src->Width()), float(Dst->Height()) / float(Src->Height())) +
                  Extra;
  // The chosen resampler stays set on Src after the call.
  if (Nearest)
    Src->SetResampler(std::make_unique<TNearestResampler>());
  else
    Src->SetResampler(std::make_unique<TLinearResampler>());
  TAffineTransformation t;
  t.SrcRect = FloatRect(Src->BoundsRect());
  t.Scale(s, s);
  const TRect b = RoundedRect(t.GetTransformedBounds());
  if (b.Width() <= 0 || b.Height() <= 0) return;
  TBitmap32 tmp;
  Src->CopyPropertiesTo(tmp);
  tmp.SetSize(b.Width(), b.Height());
  tmp.Clear(0);
  // Shifting by the bounds' corner puts the scaled image at the origin of tmp.
  if (b.Left != 0 || b.Top != 0) t.Translate(float(-b.Left), float(-b.Top));
  Transform(tmp, *Src, t);
  Dst->Draw((Dst->Width() - tmp.Width()) / 2, (Dst->Height() - tmp.Height()) / 2, tmp);
}

void AutoStretchBitmapEx(TBitmap32* Src, TBitmap32* Dst) { AutoStretchBitmap(Src, Dst, false, 0.0f, false); }

void ResizeBitmap32(TBitmap32* Src, TBitmap32* Dst, float Scale) {
  if (!Usable(Src) || Dst == nullptr) return;
  Src->SetResampler(std::make_unique<TLinearResampler>());
  TAffineTransformation t;
  t.SrcRect = FloatRect(Src->BoundsRect());
  t.Scale(Scale, Scale);
  const TRect b = RoundedRect(t.GetTransformedBounds());
  // Dst takes the scaled bounds' size, e.g. 50x20 at 1.5 gives 75x30; when that size is empty
  // nothing is drawn.
  Dst->SetSize(b.Width(), b.Height());
  if (Dst->Empty()) return;
  Dst->Clear(0);
  if (b.Left != 0 || b.Top != 0) t.Translate(float(-b.Left), float(-b.Top));
  // Opaque mode copies Src's alpha into the cleared Dst instead of blending it.
  TDrawModeGuard opaque(*Src, dmOpaque);
  Transform(*Dst, *Src, t);
}

void ShakeBitmapGR32(TBitmap32* Bmp, bool Grow, TColor32 FillColor, bool KeyAfter, float Angle,
                     const TKxRandomFunc& Random) {
  if (!Usable(Bmp)) return;
  // Random's answer is clamped to 0..6; the shift before the rotation and the shift back after it
  // place the pivot at a fraction f of the size, so calls turn the picture about different points.
  const int pick = Random ? Random(7) : std::uniform_int_distribution<int>(0, 6)(DefaultRandomEngine());
  const float f = float(std::clamp(pick, 0, 6) + 3) / 10.0f;  // 0.3 .. 0.9

  TAffineTransformation t;
  t.SrcRect = FloatRect(Bmp->BoundsRect());
  t.Translate(-f * float(Bmp->Height()), -f * float(Bmp->Width()));
  t.Rotate(-Angle);
  int w = Bmp->Width(), h = Bmp->Height();
  // With Grow the result takes the rotated bounds' size, so corners are kept; otherwise it keeps
  // the original size.
  if (Grow) {
    const TRect b = RoundedRect(t.GetTransformedBounds());
    w = b.Width();
    h = b.Height();
  }
  t.Translate(f * float(h), f * float(w));

  TBitmap32 res;
  res.SetSize(w, h);
  res.Clear(FillColor);
  // Pixels mapped from outside Bmp take FillColor, the same as the cleared background.
  Bmp->SetOuterColor(FillColor);
  // KeyAfter decides when transparent mode is set: before the transform it affects how Bmp is
  // drawn into res, after it only the finished result.
  if (!KeyAfter) Bmp->SetDrawMode(dmTransparent);
  Transform(res, *Bmp, t);

  Bmp->BeginUpdate();
  Bmp->SetSize(res.Width(), res.Height());
  if (!res.Empty())
    std::memcpy(Bmp->Bits(), res.Bits(), sizeof(TColor32) * std::size_t(res.Width()) * std::size_t(res.Height()));
  if (KeyAfter) Bmp->SetDrawMode(dmTransparent);
  Bmp->Changed();
  Bmp->EndUpdate();
}

void ShakeBitmap(TBitmap32* Bmp, float Angle, const TKxRandomFunc& Random) {
  // No growth, and transparent mode is set before the transform.
  ShakeBitmapGR32(Bmp, false, 0x1FFFFFFFu, false, Angle, Random);
}

// ---- Arrays of bitmaps ----

void FreeArrayBmps(TBmp32Array& bmps) {
  // Each entry is emptied; the array keeps its length.
  for (auto& b : bmps) b.reset();
}

void FreeArray9BlockBmp(TBmp32Array9Block& bmps) {
  for (auto& row : bmps)
    for (auto& cell : row) cell.reset();
}

// ---- Pixel operations ----

void ApplyHSL(TBitmap32* Bmp, int DH, int DS, int DL) {
  if (!Usable(Bmp)) return;
  TColor32* p = Bmp->Bits();
  const std::size_t n = std::size_t(Bmp->Width()) * std::size_t(Bmp->Height());
  for (std::size_t i = 0; i < n; ++i) {
    const TColor32 c = p[i];
    const int a = AlphaComponent(c);
    if (a == 0) continue;
    int h, s, l;
    RGBtoHSL(c, h, s, l);
    // Hue wraps modulo 256 also for negative shifts: 250 plus 10 gives 4, 5 minus 10 gives 251.
    // Fully transparent pixels are skipped and alpha is kept.
    h = ((h + DH) % 256 + 256) % 256;
    // A positive DS adds to saturation, a negative one scales it by percent: 200 with -50 gives
    // 100. Saturation and lightness are clamped to 0..255.
    if (DS > 0)
      s += DS;
    else
      s += s * DS / 100;
    l += DL;
    p[i] = HSLtoRGB(h, std::clamp(s, 0, 255), std::clamp(l, 0, 255), a);
  }
  Bmp->Changed();
}

void ApplyColorMask32(TBitmap32* Bmp, TColor32 Color) {
  if (!Usable(Bmp)) return;
  const std::uint32_t mr = std::uint32_t(RedComponent(Color)), mg = std::uint32_t(GreenComponent(Color)),
                      mb = std::uint32_t(BlueComponent(Color));
  TColor32* p = Bmp->Bits();
  const std::size_t n = std::size_t(Bmp->Width()) * std::size_t(Bmp->Height());
  for (std::size_t i = 0; i < n; ++i) {
    const TColor32 c = p[i];
    if ((c >> 24) == 0) continue;
    const std::uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    if (r > 240 && g > 240 && b > 240) continue;  // white highlights stay
    // The weights 77, 150 and 29 sum to 256, so grey 100 with mask 255, 0, 128 gives 99, 0, 50.
    // Alpha is kept; transparent and near-white pixels are skipped.
    const std::uint32_t grey = (77 * r + 150 * g + 29 * b) >> 8;
    p[i] = (c & 0xFF000000u) | (((grey * mr) >> 8) << 16) | (((grey * mg) >> 8) << 8) | ((grey * mb) >> 8);
  }
  Bmp->Changed();
}

void ApplyColorMask32(TBitmap32* Bmp, TColor Color) { ApplyColorMask32(Bmp, SetAlpha(Color32(Color), 255)); }

void ApplyAlpha(TBitmap32* Bmp, int Alpha) {
  // Pixels are not changed, only the blend mode and master alpha used when Bmp is drawn later; a
  // value outside 0..255 changes nothing, not even the mode.
  if (Bmp == nullptr || Alpha < 0 || Alpha > 255) return;
  Bmp->BeginUpdate();
  Bmp->SetDrawMode(dmBlend);
  Bmp->SetMasterAlpha(Alpha);
  Bmp->EndUpdate();
}

void PremultiplyBitmap(TBitmap32* Bmp) {
  if (!Usable(Bmp)) return;
  TColor32* p = Bmp->Bits();
  const std::size_t n = std::size_t(Bmp->Width()) * std::size_t(Bmp->Height());
  for (std::size_t i = 0; i < n; ++i) {
    const TColor32 c = p[i];
    // a*257 over 2^16 approximates a/255: alpha 128 turns 200 into 100. The bitmap must hold
    // straight alpha, since a second run multiplies again.
    const std::uint32_t a = c >> 24, f = a * 257;
    const std::uint32_t r = (((c >> 16) & 0xFF) * f) >> 16, g = (((c >> 8) & 0xFF) * f) >> 16,
                        b = ((c & 0xFF) * f) >> 16;
    p[i] = (a << 24) | (r << 16) | (g << 8) | b;
  }
  Bmp->Changed();
}

TColor GetAverageColor(const TBitmap32* Bmp) {
  if (Bmp == nullptr) return RGBColor(0, 0, 0);
  std::uint64_t sr = 0, sg = 0, sb = 0;
  // A negative width or height counts as zero pixels.
  const std::uint64_t n = std::uint64_t(Bmp->Width() > 0 ? Bmp->Width() : 0) *
                          std::uint64_t(Bmp->Height() > 0 ? Bmp->Height() : 0);
  const TColor32* p = Bmp->Bits();
  for (std::uint64_t i = 0; i < n; ++i) {
    sr += (p[i] >> 16) & 0xFF;
    sg += (p[i] >> 8) & 0xFF;
    sb += p[i] & 0xFF;
  }
  // Alpha is ignored and every pixel counts fully; an empty bitmap divides by one and gives black,
  // as null does. Sums are 64-bit and the means truncated.
  const std::uint64_t count = n == 0 ? 1 : n;
  return RGBColor(int(sr / count), int(sg / count), int(sb / count));
}

// TBitmap32: a 32-bit ARGB (straight alpha) pixel buffer with draw modes, resamplers and primitives.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gfx/Color32.h"
#include "gfx/Types.h"

class TBitmap32;

// How Draw/DrawTo/Transform put a source's pixels onto the destination:
//   dmOpaque       copies them (master alpha does not apply);
//   dmBlend        source-over with the source's master alpha, straight alpha in and out, so the
//                  result is right on transparent and partly transparent destinations too;
//   dmCustom       treated as dmBlend (there is no per-pixel callback);
//   dmTransparent  colour key: pixels equal to the source's OuterColor are skipped, the others copied.
enum TDrawMode { dmOpaque, dmBlend, dmCustom, dmTransparent };
// Both combine modes give the same straight-alpha source-over (see MergeReg).
enum TCombineMode { cmBlend, cmMerge };

// Resamplers decide how a source rectangle is sampled when drawn at another size or transformed.
class TCustomResampler {
 public:
  virtual ~TCustomResampler() = default;
  virtual const char* ClassName() const = 0;
  virtual std::unique_ptr<TCustomResampler> Clone() const = 0;
  // Samples the source at a floating-point position (pixel centres at +0.5) with the bitmap's
  // outer colour outside it.
  virtual TColor32 GetSampleFloat(const TBitmap32& src, float x, float y) const = 0;
};

class TNearestResampler final : public TCustomResampler {
 public:
  const char* ClassName() const override { return "TNearestResampler"; }
  std::unique_ptr<TCustomResampler> Clone() const override { return std::make_unique<TNearestResampler>(); }
  TColor32 GetSampleFloat(const TBitmap32& src, float x, float y) const override;
};

class TLinearResampler final : public TCustomResampler {
 public:
  const char* ClassName() const override { return "TLinearResampler"; }
  std::unique_ptr<TCustomResampler> Clone() const override { return std::make_unique<TLinearResampler>(); }
  TColor32 GetSampleFloat(const TBitmap32& src, float x, float y) const override;
};

// Creates a resampler from its stored class name; unknown names give the nearest resampler.
std::unique_ptr<TCustomResampler> CreateResampler(const std::string& className);

class TBitmap32 {
 public:
  TBitmap32();
  TBitmap32(int width, int height);
  TBitmap32(const TBitmap32&) = delete;             // use Assign
  TBitmap32& operator=(const TBitmap32&) = delete;  // use Assign
  TBitmap32(TBitmap32&&) noexcept;
  TBitmap32& operator=(TBitmap32&&) noexcept;
  virtual ~TBitmap32();

  // Size. Pixel counts above 2^28 are refused with std::length_error (the bitmap stays as it was);
  // negative sizes count as 0 and a zero side empties the bitmap. The new pixels are undefined
  // unless cleared (growing keeps no layout: clear after resizing).
  void SetSize(int width, int height);
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  bool Empty() const { return FWidth <= 0 || FHeight <= 0; }
  TRect BoundsRect() const { return TRect{0, 0, FWidth, FHeight}; }
  TRect ClipRect() const { return FClipRect; }
  void SetClipRect(const TRect& r);  // clipped to the bounds; drawing primitives honour it
  void ResetClipRect();

  // Raw access, rows top to bottom, no padding.
  TColor32* Bits() { return FBits.data(); }
  const TColor32* Bits() const { return FBits.data(); }
  TColor32* ScanLine(int y) { return FBits.data() + std::size_t(y) * std::size_t(FWidth); }
  const TColor32* ScanLine(int y) const { return FBits.data() + std::size_t(y) * std::size_t(FWidth); }

  // Pixels. Pixel/SetPixel are unchecked; the S forms ignore coordinates outside the bitmap;
  // T forms blend (source-over with the combine mode and master alpha).
  TColor32 Pixel(int x, int y) const { return ScanLine(y)[x]; }
  void SetPixel(int x, int y, TColor32 c) { ScanLine(y)[x] = c; }
  TColor32 PixelS(int x, int y) const;  // outer colour outside
  void SetPixelS(int x, int y, TColor32 c);
  void SetPixelT(int x, int y, TColor32 c);
  void SetPixelTS(int x, int y, TColor32 c);

  // Filling. Rectangles are (x1, y1) inclusive to (x2, y2) exclusive.
  void Clear();  // transparent black
  void Clear(TColor32 c);
  void FillRect(int x1, int y1, int x2, int y2, TColor32 c);   // unchecked, opaque copy
  void FillRectS(int x1, int y1, int x2, int y2, TColor32 c);  // clipped, opaque copy
  void FillRectS(const TRect& r, TColor32 c) { FillRectS(r.Left, r.Top, r.Right, r.Bottom, c); }
  void FillRectT(int x1, int y1, int x2, int y2, TColor32 c);  // unchecked, blended
  void FillRectTS(int x1, int y1, int x2, int y2, TColor32 c); // clipped, blended
  void FillRectTS(const TRect& r, TColor32 c) { FillRectTS(r.Left, r.Top, r.Right, r.Bottom, c); }
  void FrameRectS(int x1, int y1, int x2, int y2, TColor32 c);
  void FrameRectS(const TRect& r, TColor32 c) { FrameRectS(r.Left, r.Top, r.Right, r.Bottom, c); }
  void FrameRectTS(int x1, int y1, int x2, int y2, TColor32 c);
  void FrameRectTS(const TRect& r, TColor32 c) { FrameRectTS(r.Left, r.Top, r.Right, r.Bottom, c); }

  // Lines. Horizontal/vertical lines include both end points.
  void HorzLine(int x1, int y, int x2, TColor32 c);
  void HorzLineS(int x1, int y, int x2, TColor32 c);
  void HorzLineT(int x1, int y, int x2, TColor32 c);
  void HorzLineTS(int x1, int y, int x2, TColor32 c);
  void VertLine(int x, int y1, int y2, TColor32 c);
  void VertLineS(int x, int y1, int y2, TColor32 c);
  void VertLineT(int x, int y1, int y2, TColor32 c);
  void VertLineTS(int x, int y1, int y2, TColor32 c);
  // Aliased and anti-aliased lines. End-point rule: both end points belong to the line, and
  // skipLast leaves out exactly the last one (so polylines can skip shared vertices); a zero-length
  // line is one pixel (none with skipLast). LineS/LineTS take one pixel per step along the major
  // axis, the minor coordinate rounded (halves away from the start). LineAS/LineFS put pixel
  // centres at integer coordinates and visit every major position from round(start) to round(end),
  // sharing the colour's alpha between the two pixels straddling the exact line; on pixel centres
  // they draw the aliased pixels at full strength. All four honour the clip rectangle.
  void LineS(int x1, int y1, int x2, int y2, TColor32 c, bool skipLast = false);
  void LineTS(int x1, int y1, int x2, int y2, TColor32 c, bool skipLast = false);
  void LineAS(int x1, int y1, int x2, int y2, TColor32 c, bool skipLast = false);
  void LineFS(float x1, float y1, float x2, float y2, TColor32 c, bool skipLast = false);

  // Draw puts src's pixels onto this bitmap, honouring src's DrawMode, CombineMode, MasterAlpha and
  // (for dmTransparent) OuterColor as the colour key, and this bitmap's ClipRect. srcRect is clipped
  // to src. Stretching maps each destination pixel centre linearly into srcRect; pixels whose centre
  // falls outside the part of srcRect inside src are left alone, so a partly outside srcRect keeps its
  // scale. Nearest is exact for integer ratios; linear interpolates within srcRect (edges repeated, no
  // bleeding from outside it) with alpha weighting; with dmTransparent and the linear resampler, key
  // pixels count as transparent and the result is blended. A bitmap may be drawn onto itself.
  // DrawTo is the same with the roles written the other way round.
  void Draw(int dstX, int dstY, const TBitmap32& src);
  void Draw(int dstX, int dstY, const TRect& srcRect, const TBitmap32& src);
  void Draw(const TRect& dstRect, const TRect& srcRect, const TBitmap32& src);  // stretches with src's resampler
  void DrawTo(TBitmap32& dst) const;
  void DrawTo(TBitmap32& dst, int dstX, int dstY) const;
  void DrawTo(TBitmap32& dst, int dstX, int dstY, const TRect& srcRect) const;
  void DrawTo(TBitmap32& dst, const TRect& dstRect) const;
  void DrawTo(TBitmap32& dst, const TRect& dstRect, const TRect& srcRect) const;

  // Drawing properties.
  TDrawMode DrawMode() const { return FDrawMode; }
  void SetDrawMode(TDrawMode m);
  TCombineMode CombineMode() const { return FCombineMode; }
  void SetCombineMode(TCombineMode m);
  int MasterAlpha() const { return FMasterAlpha; }
  void SetMasterAlpha(int a);  // 0..255
  TColor32 OuterColor() const { return FOuterColor; }
  void SetOuterColor(TColor32 c);
  const TCustomResampler& Resampler() const { return *FResampler; }
  void SetResampler(std::unique_ptr<TCustomResampler> r);  // nullptr selects nearest
  std::string ResamplerClassName() const { return FResampler->ClassName(); }
  void SetResamplerClassName(const std::string& name) { SetResampler(CreateResampler(name)); }

  // Copies size, pixels and drawing properties.
  void Assign(const TBitmap32& src);
  // Copies the drawing properties only (draw/combine mode, master alpha, outer colour, resampler).
  void CopyPropertiesTo(TBitmap32& dst) const;

  // Change notification: Changed() raises OnChange unless inside BeginUpdate/EndUpdate; changes
  // signalled inside an update are reported once by the EndUpdate that closes it.
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  void Changed();
  int UpdateCount() const { return FUpdateCount; }
  std::function<void(TBitmap32&)> OnChange;

 private:
  int FWidth = 0;
  int FHeight = 0;
  std::vector<TColor32> FBits;
  TRect FClipRect{};
  TDrawMode FDrawMode = dmOpaque;
  TCombineMode FCombineMode = cmBlend;
  int FMasterAlpha = 255;
  TColor32 FOuterColor = 0;
  std::unique_ptr<TCustomResampler> FResampler;
  int FUpdateCount = 0;
  bool FChangedInUpdate = false;  // a change was signalled inside BeginUpdate/EndUpdate
};

// Bulk pixel operations (whole bitmap unless a rectangle is given).
void PremultiplyBitmap32(TBitmap32& bmp);
void UnpremultiplyBitmap32(TBitmap32& bmp);
void ColorToGrayscale(TBitmap32& dst, const TBitmap32& src, bool preserveAlpha = true);
// Box blur of the given radius (each pass averages 2r+1 neighbours over rows, then columns), all four
// channels, edge pixels repeated; computed on premultiplied values so transparent areas do not darken
// their neighbours. Radii above 16383 are treated as 16383.
void BoxBlur(TBitmap32& bmp, int radius, int passes = 1);
// A fast approximate Gaussian (three box passes) of standard deviation radius / 2.
void FastBlur(TBitmap32& bmp, float radius);

// Affine transformations; angles in degrees, counter-clockwise on screen as in the 2-D pack.
class TAffineTransformation {
 public:
  TAffineTransformation();
  TFloatRect SrcRect;  // the part of the source that is transformed; defaults to the whole bitmap
  void Clear();        // identity
  void Translate(float dx, float dy);
  void Scale(float sx, float sy);
  void Scale(float s) { Scale(s, s); }
  void Rotate(float alphaDeg);                      // about the origin
  void Rotate(float cx, float cy, float alphaDeg);  // about (cx, cy)
  void Skew(float fx, float fy);
  void Invert();
  TFloatPoint Transform(TFloatPoint p) const;
  TFloatPoint ReverseTransform(TFloatPoint p) const;
  // Bounds of SrcRect after the transformation.
  TFloatRect GetTransformedBounds() const;
  TFloatRect GetTransformedBounds(const TFloatRect& r) const;
  double M[3][3];  // row-major; x' = M00 x + M01 y + M02, y' = M10 x + M11 y + M12
};

// Draws Src transformed into Dst, sampling through Src's resampler and combining with Src's draw
// mode. Translations by whole pixels with scale 1 map pixels exactly 1:1.
void Transform(TBitmap32& dst, const TBitmap32& src, const TAffineTransformation& t);

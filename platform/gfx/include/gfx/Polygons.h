// Anti-aliased vector drawing: polygon filling, stroking, dashes, growing and path building.
//
// Coordinates are in pixels with pixel (x, y) covering the square [x, x + 1) x [y, y + 1); a
// polygon edge on a whole coordinate therefore leaves the pixels beside it untouched. Angles are
// in radians; the point at angle a is (cx + r cos a, cy + r sin a), so with y pointing down
// growing angles run clockwise on screen.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "gfx/Bitmap32.h"

enum TPolyFillMode { pfAlternate, pfWinding };  // even-odd, non-zero
constexpr TPolyFillMode pfEvenOdd = pfAlternate;
constexpr TPolyFillMode pfNonZero = pfWinding;
enum TJoinStyle { jsMiter, jsBevel, jsRound };
enum TEndStyle { esButt, esSquare, esRound };

// Supplies the colour of each covered pixel. FillLine receives a run of pixels of one scan line:
// dst points at pixel (x, y) and holds length pixels, coverage holds one value per pixel (0..255,
// fill rule already applied). The filler composites onto dst with the given combine mode.
class TCustomPolygonFiller {
 public:
  virtual ~TCustomPolygonFiller() = default;
  virtual void FillLine(TColor32* dst, int x, int y, int length, const std::uint8_t* coverage,
                        TCombineMode mode) = 0;
};

// A solid colour composited source-over (straight alpha: onto a transparent pixel the result is
// the colour with alpha = coverage * colour alpha).
class TSolidFiller : public TCustomPolygonFiller {
 public:
  explicit TSolidFiller(TColor32 c) : Color(c) {}
  TColor32 Color;
  void FillLine(TColor32* dst, int x, int y, int length, const std::uint8_t* coverage, TCombineMode mode) override;
};

// Linear gradient between two points with colour stops (offsets 0..1, ascending); pads outside,
// so before the first stop the first colour shows and after the last stop the last one. Colours
// between two stops are interpolated channel by channel (straight alpha). Each pixel is sampled
// at its centre. Coinciding start and end points paint the last stop's colour.
class TLinearGradientPolygonFiller : public TCustomPolygonFiller {
 public:
  struct TStop { float Offset; TColor32 Color; };
  TFloatPoint StartPoint{};
  TFloatPoint EndPoint{};
  std::vector<TStop> Stops;
  void SetColors(TColor32 start, TColor32 end) { Stops = {{0.f, start}, {1.f, end}}; }
  TColor32 ColorAt(float t) const;  // t in 0..1 along the axis, clamped; no stops give transparent
  void FillLine(TColor32* dst, int x, int y, int length, const std::uint8_t* coverage, TCombineMode mode) override;
};

// Fills with the pixels of another bitmap: destination pixel (x, y) takes Pattern's pixel
// (x - OffsetX, y - OffsetY), its alpha scaled by the coverage. Outside the pattern nothing is
// drawn unless Wrap tiles it. A null or empty pattern draws nothing. Used to clip an image to an
// ellipse or any other polygon.
class TBitmapPolygonFiller : public TCustomPolygonFiller {
 public:
  TBitmapPolygonFiller() = default;
  explicit TBitmapPolygonFiller(const TBitmap32* pattern, int offsetX = 0, int offsetY = 0)
      : Pattern(pattern), OffsetX(offsetX), OffsetY(offsetY) {}
  const TBitmap32* Pattern = nullptr;
  int OffsetX = 0;
  int OffsetY = 0;
  bool Wrap = false;
  void FillLine(TColor32* dst, int x, int y, int length, const std::uint8_t* coverage, TCombineMode mode) override;
};

// Filling (composites onto the bitmap, honouring its clip rectangle and combine mode; the
// bitmap's master alpha is not applied). Polygons are closed implicitly; points that are NaN or
// infinite are skipped, and coordinates far outside the bitmap are clipped before rasterising,
// so neither overflows nor costs more than the visible part. A polygon needs 3 points to cover
// anything. Raises the bitmap's OnChange once when something may have been drawn.
void PolygonFS(TBitmap32& bmp, const TArrayOfFloatPoint& points, TColor32 color, TPolyFillMode mode = pfAlternate);
void PolyPolygonFS(TBitmap32& bmp, const TArrayOfArrayOfFloatPoint& points, TColor32 color,
                   TPolyFillMode mode = pfAlternate);
void PolygonFS(TBitmap32& bmp, const TArrayOfFloatPoint& points, TCustomPolygonFiller& filler,
               TPolyFillMode mode = pfAlternate);
void PolyPolygonFS(TBitmap32& bmp, const TArrayOfArrayOfFloatPoint& points, TCustomPolygonFiller& filler,
                   TPolyFillMode mode = pfAlternate);

// The coverage of a poly-polygon without compositing: calls span(x, y, length, coverage) for each
// run of covered pixels inside clip, rows top to bottom, coverage 1..255 per pixel (zero runs are
// skipped). Masks and custom compositing build on this.
using TCoverageSpanProc = std::function<void(int x, int y, int length, const std::uint8_t* coverage)>;
void RasterizePolyPolygon(const TArrayOfArrayOfFloatPoint& points, TPolyFillMode mode, const TRect& clip,
                          const TCoverageSpanProc& span);

// Stroking: the outline of a polyline as polygons to be filled with the non-zero rule. Joins
// turn miters whose length exceeds miterLimit times the stroke width into bevels (miterLimit < 1
// always bevels). Repeated points and NaN/infinite points are dropped; a width that is not
// positive gives no outline; a single point (or points that all coincide) gives a dot with round
// or square ends and nothing with butt ends. Closed polylines join their last point to the first.
// All output polygons wind the same way, so the outlines of several polylines can be filled
// together without holes where they overlap.
TArrayOfArrayOfFloatPoint BuildPolyline(const TArrayOfFloatPoint& points, float strokeWidth,
                                        TJoinStyle join = jsMiter, TEndStyle end = esButt,
                                        float miterLimit = 4.0f, bool closed = false);
TArrayOfArrayOfFloatPoint BuildPolyPolyline(const TArrayOfArrayOfFloatPoint& points, bool closed, float strokeWidth,
                                            TJoinStyle join = jsMiter, TEndStyle end = esButt,
                                            float miterLimit = 4.0f);
// Stroke and fill in one pass (a semi-transparent colour therefore blends once where the
// stroke overlaps itself).
void PolylineFS(TBitmap32& bmp, const TArrayOfFloatPoint& points, TColor32 color, bool closed = false,
                float strokeWidth = 1.0f, TJoinStyle join = jsMiter, TEndStyle end = esButt,
                float miterLimit = 4.0f);
void PolyPolylineFS(TBitmap32& bmp, const TArrayOfArrayOfFloatPoint& points, TColor32 color, bool closed = false,
                    float strokeWidth = 1.0f, TJoinStyle join = jsMiter, TEndStyle end = esButt,
                    float miterLimit = 4.0f);
void PolyPolylineFS(TBitmap32& bmp, const TArrayOfArrayOfFloatPoint& points, TCustomPolygonFiller& filler,
                    bool closed = false, float strokeWidth = 1.0f, TJoinStyle join = jsMiter,
                    TEndStyle end = esButt, float miterLimit = 4.0f);

// Splits a polyline into dash pieces (open polylines). The pattern alternates dash and gap
// lengths; an odd count is repeated once to make it even. The offset is the distance into the
// pattern at which the line starts (negative values and values beyond the pattern wrap). closed
// adds the closing segment, and a dash running across the start point is joined with the first
// piece. A zero-length dash gives a piece of two equal points (a dot when stroked with round
// ends). The line comes back unsplit (with the closing point appended when closed) when the
// pattern is empty, has a negative or non-finite entry, sums to zero or less, or would cut the
// line into more than MaxDashPieces pieces.
constexpr int MaxDashPieces = 100000;
TArrayOfArrayOfFloatPoint BuildDashedLine(const TArrayOfFloatPoint& points, const std::vector<float>& dashArray,
                                          float dashOffset = 0.0f, bool closed = false);

// Offsets a polygon outward by delta (inward when negative) with the given join at the corners
// that open up; the corners that close get the intersection of the two offset edges. Outward is
// decided by the polygon's winding, so both windings grow. An open polyline (closed false) is
// offset towards (-dy, dx) for a direction (dx, dy) (below a line running right) for positive delta.
TArrayOfFloatPoint Grow(const TArrayOfFloatPoint& points, float delta, TJoinStyle join = jsRound,
                        float miterLimit = 4.0f, bool closed = true);

// Shape builders. Steps 0 picks the vertex count from the radius so that the chords stay within
// 1/8 pixel of the true curve: Trunc(pi / arccos(r / (r + 0.125))) vertices for a full circle
// (at least 3, at most 16384; an ellipse uses its smaller radius). A radius of zero, a negative
// or non-finite radius gives no points.
TArrayOfFloatPoint Rectangle(const TFloatRect& r);
TArrayOfFloatPoint RoundRect(const TFloatRect& r, float radius);  // radius clipped to half the sides
TArrayOfFloatPoint Ellipse(float cx, float cy, float rx, float ry, int steps = 0);
TArrayOfFloatPoint Circle(float cx, float cy, float r, int steps = 0);
// Arc from startAngle to endAngle, both end points included; endAngle < startAngle runs the other
// way. Steps is the number of chords.
TArrayOfFloatPoint Arc(float cx, float cy, float r, float startAngle, float endAngle, int steps = 0);
// The arc with the centre in front: a closed pie slice.
TArrayOfFloatPoint Pie(float cx, float cy, float r, float startAngle, float endAngle, int steps = 0);
// Vertices for a full circle of radius r by the rule above (steps 0).
int CircleSteps(float r);

// Builds polygons from move/line/curve commands, flattening Béziers so that no point of the curve
// lies farther than Tolerance pixels from the chords (at most MaxCurveSegments chords per curve;
// a tolerance below 0.001 or not finite counts as 0.25).
//  - MoveTo ends the current polygon (if it has points) and starts a new one at the point.
//  - LineTo appends the point; curves append their intermediate points and the end point.
//  - ClosePath ends the current polygon as closed (the first point is not repeated) and makes
//    its first point the current point. A segment drawn next without a MoveTo starts a new
//    polygon whose first point is that segment's end point.
//  - EndPath ends the current polygon as open. Path() and Closed() end it too when they are read.
class TFlattenedPath {
 public:
  static constexpr int MaxCurveSegments = 1024;
  float Tolerance = 0.25f;
  void MoveTo(float x, float y);
  void LineTo(float x, float y);
  void CurveTo(float x1, float y1, float x2, float y2, float x, float y);  // cubic
  void ConicTo(float x1, float y1, float x, float y);                      // quadratic
  void ClosePath();
  void EndPath();  // finishes the current polygon (open)
  void Clear();
  const TArrayOfArrayOfFloatPoint& Path() const {
    Flush(false);
    return FPath;
  }
  // Closed flag per polygon of Path().
  const std::vector<bool>& Closed() const {
    Flush(false);
    return FClosed;
  }
  TFloatPoint CurrentPoint() const { return FCurrent; }

 private:
  void Flush(bool closed) const;
  mutable TArrayOfArrayOfFloatPoint FPath;
  mutable std::vector<bool> FClosed;
  mutable TArrayOfFloatPoint FPoints;
  TFloatPoint FCurrent{};
  TFloatPoint FStart{};
};

// Flattening helpers used by the path builder: the points after the start point (the end point
// included) of a cubic or quadratic Bézier, within tolerance of the curve.
void FlattenCubic(TArrayOfFloatPoint& out, TFloatPoint p0, TFloatPoint p1, TFloatPoint p2, TFloatPoint p3,
                  float tolerance = 0.25f);
void FlattenQuadratic(TArrayOfFloatPoint& out, TFloatPoint p0, TFloatPoint p1, TFloatPoint p2,
                      float tolerance = 0.25f);

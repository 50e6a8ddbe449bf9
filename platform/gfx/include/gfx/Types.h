// Basic geometry and colour value types shared by every layer.
#pragma once

#include <cstdint>
#include <vector>

// $AARRGGBB, straight (non-premultiplied) alpha; in memory the bytes are B, G, R, A.
using TColor32 = std::uint32_t;
// $00BBGGRR; negative values are system colours (index in the low byte).
using TColor = std::int32_t;

struct TPoint {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  constexpr int Width() const { return Right - Left; }
  constexpr int Height() const { return Bottom - Top; }
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  constexpr bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
  constexpr bool Contains(TPoint p) const { return Contains(p.X, p.Y); }
  friend bool operator==(const TRect&, const TRect&) = default;
};

constexpr TRect Rect(int l, int t, int r, int b) { return TRect{l, t, r, b}; }
constexpr TRect Bounds(int x, int y, int w, int h) { return TRect{x, y, x + w, y + h}; }
constexpr TPoint Point(int x, int y) { return TPoint{x, y}; }

// Intersection of two rectangles; returns false (and an empty result) when they do not overlap.
bool IntersectRect(TRect& dst, const TRect& a, const TRect& b);
// Smallest rectangle holding both; an empty operand is ignored.
bool UnionRect(TRect& dst, const TRect& a, const TRect& b);
void OffsetRect(TRect& r, int dx, int dy);
void InflateRect(TRect& r, int dx, int dy);
inline bool PtInRect(const TRect& r, TPoint p) { return r.Contains(p); }

struct TFloatPoint {
  float X = 0;
  float Y = 0;
  friend bool operator==(const TFloatPoint&, const TFloatPoint&) = default;
};

struct TFloatRect {
  float Left = 0;
  float Top = 0;
  float Right = 0;
  float Bottom = 0;
  float Width() const { return Right - Left; }
  float Height() const { return Bottom - Top; }
  friend bool operator==(const TFloatRect&, const TFloatRect&) = default;
};

inline TFloatPoint FloatPoint(float x, float y) { return TFloatPoint{x, y}; }
inline TFloatRect FloatRect(float l, float t, float r, float b) { return TFloatRect{l, t, r, b}; }
inline TFloatRect FloatRect(const TRect& r) {
  return TFloatRect{float(r.Left), float(r.Top), float(r.Right), float(r.Bottom)};
}

using TArrayOfFloatPoint = std::vector<TFloatPoint>;
using TArrayOfArrayOfFloatPoint = std::vector<TArrayOfFloatPoint>;
using TArrayOfColor32 = std::vector<TColor32>;

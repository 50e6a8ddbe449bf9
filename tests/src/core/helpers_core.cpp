/*
 * Builds bitmaps whose pixel colours encode their block or coordinates, so a check can tell which
 * source pixel landed where, and counts the pixels of a clipped region that differ from one
 * colour.
 */
#include "helpers_core.h"

#include <algorithm>
#include <cstdio>

namespace kxtest {

TColor32 BlockColor(int col, int row) { return Color32(20 + col * 100, 20 + row * 100, 200 - col * 30 - row * 50); }

TBitmap32 NineBlock(int w, int h) {
  TBitmap32 b(w, h);
  const int cw = w / 3, ch = h / 3;
  // The last bound is the full size, so the last column and row take the remainder: w = 31 gives
  // xs {0, 10, 20, 31}.
  const int xs[4] = {0, cw, 2 * cw, w}, ys[4] = {0, ch, 2 * ch, h};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) b.FillRect(xs[c], ys[r], xs[c + 1], ys[r + 1], BlockColor(c, r));
  return b;
}

TColor32 CoordColor(int x, int y, int tag) { return Color32(x, y, tag); }

TBitmap32 CoordBitmap(int w, int h, int tag) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, CoordColor(x, y, tag));
  return b;
}

int CountNot(const TBitmap32& bmp, const TRect& r, TColor32 c) {
  int n = 0;
  for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, bmp.Height()); ++y)
    for (int x = std::max(r.Left, 0); x < std::min(r.Right, bmp.Width()); ++x)
      if (bmp.Pixel(x, y) != c) ++n;
  return n;
}

std::string Hex(TColor32 c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", c);
  return buf;
}

}  // namespace kxtest

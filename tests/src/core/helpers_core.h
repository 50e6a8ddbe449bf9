// Fixtures shared by the core tests: small bitmaps whose pixels tell where they came from.
#pragma once

#include <string>

#include "gfx/Bitmap32.h"
#include "gfx/Color32.h"
#include "gfx/PngImage.h"

namespace kxtest {

// The colour of block (col, row) of the nine-block fixture; all nine differ.
TColor32 BlockColor(int col, int row);
// A w x h opaque bitmap cut into 3 x 3 blocks of (w / 3) x (h / 3) (the last row and column take
// the remainder), each filled with BlockColor.
TBitmap32 NineBlock(int w = 30, int h = 30);
// Every pixel distinct: R = x, G = y, B = tag, opaque.
TColor32 CoordColor(int x, int y, int tag = 0);
TBitmap32 CoordBitmap(int w, int h, int tag = 0);
// Number of pixels of r (clipped to bmp) that differ from c.
int CountNot(const TBitmap32& bmp, const TRect& r, TColor32 c);
std::string Hex(TColor32 c);

}  // namespace kxtest

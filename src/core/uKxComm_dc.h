// A memory device context onto a 32-bit bitmap, released with the scope, and the one way the
// skin's layered windows receive their pictures.
#pragma once

#include "gfx/Bitmap32.h"
#include "win/Windows.h"

namespace kxcomm {

class TBitmapDC {
 public:
  explicit TBitmapDC(TBitmap32* Bmp) : FDC(CreateBitmap32DC(Bmp)) {}
  ~TBitmapDC() { DeleteDC(FDC); }
  TBitmapDC(const TBitmapDC&) = delete;
  TBitmapDC& operator=(const TBitmapDC&) = delete;
  HDC Handle() const { return FDC; }

 private:
  HDC FDC;
};

// Gives a layered window its whole picture: `Premultiplied` (premultiplied ARGB) placed at the
// screen point Pos, its per-pixel alpha scaled by Alpha (0 hides the window's pixels).
void PushLayeredPicture(HWND Wnd, TBitmap32& Premultiplied, POINT Pos, BYTE Alpha = 255);

}  // namespace kxcomm

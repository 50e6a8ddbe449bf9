// A memory device context onto a 32-bit bitmap, released with the scope (shared by the uKxComm
// source files).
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

}  // namespace kxcomm

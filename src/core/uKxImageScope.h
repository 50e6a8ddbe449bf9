// Small helpers shared by the image units of the core: usable-image test, the system's rounding,
// and scope guards for a bitmap's draw mode and change notifications.
#pragma once

#include <cmath>

#include "gfx/Bitmap32.h"

namespace kximg {

inline bool Usable(const TBitmap32* b) { return b != nullptr && !b->Empty(); }

// Round half to even, the rounding of the system's Round.
inline int RoundInt(double v) { return int(std::nearbyint(v)); }

// Temporarily switches a bitmap's draw mode; restores it when leaving the scope.
class TDrawModeGuard {
 public:
  TDrawModeGuard(TBitmap32& bmp, TDrawMode mode) : FBmp(bmp), FOld(bmp.DrawMode()) { bmp.SetDrawMode(mode); }
  ~TDrawModeGuard() { FBmp.SetDrawMode(FOld); }
  TDrawModeGuard(const TDrawModeGuard&) = delete;
  TDrawModeGuard& operator=(const TDrawModeGuard&) = delete;

 private:
  TBitmap32& FBmp;
  TDrawMode FOld;
};

// Suspends a bitmap's change notifications for a scope.
class TUpdateGuard {
 public:
  explicit TUpdateGuard(TBitmap32& bmp) : FBmp(bmp) { bmp.BeginUpdate(); }
  ~TUpdateGuard() { FBmp.EndUpdate(); }
  TUpdateGuard(const TUpdateGuard&) = delete;
  TUpdateGuard& operator=(const TUpdateGuard&) = delete;

 private:
  TBitmap32& FBmp;
};

}  // namespace kximg

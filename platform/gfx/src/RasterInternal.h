// Private: entry points of the rasteriser shared with the other drawing sources.
#pragma once

#include <cstddef>

#include "gfx/Polygons.h"

// Fills the first count polygons of points with a solid colour, as PolyPolygonFS does.
void FillPolygonsSolid(TBitmap32& bmp, const TArrayOfFloatPoint* points, std::size_t count, TColor32 color,
                       TPolyFillMode mode);

// Scratch space kept per thread between calls of one drawing routine, so repeated calls reuse
// their buffers. A call made while the thread's copy is in use (a callback that draws again)
// gets a fresh copy of its own for the duration of the scope.
template <class T>
class TScratchScope {
 public:
  TScratchScope() : FOuterBusy(Busy()) { Busy() = true; }
  ~TScratchScope() { Busy() = FOuterBusy; }
  TScratchScope(const TScratchScope&) = delete;
  TScratchScope& operator=(const TScratchScope&) = delete;
  T& Get() { return FOuterBusy ? FOwn : Shared(); }

 private:
  static T& Shared() {
    thread_local T shared;
    return shared;
  }
  static bool& Busy() {
    thread_local bool busy = false;
    return busy;
  }
  bool FOuterBusy;
  T FOwn;
};

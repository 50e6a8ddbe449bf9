// Small helpers of the skinned form.
#include "uKxSkinForm_Util.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "gfx/Color32.h"
#include "vcl/Graphics.h"

namespace kxform {

bool HighDPIMode() { return false; }

int Scaled(const TControl*, int N) { return HighDPIMode() ? MulDiv(N, 96, 96) : N; }

TRect MonitorWorkArea(HWND Wnd, bool WorkArea) {
  HMONITOR m = Wnd ? MonitorFromWindow(Wnd, MONITOR_DEFAULTTONEAREST)
                   : MonitorFromPoint(TPoint{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO mi;
  if (m && GetMonitorInfo(m, &mi)) return WorkArea ? mi.rcWork : mi.rcMonitor;
  return TRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void FillVertGradient(TBitmap32& Bmp, TColor Start, TColor End, int Y0, int N) {
  if (N <= 0) N = 1;
  TColor32 s = Color32(ColorToRGB(Start)), e = Color32(ColorToRGB(End));
  const std::int64_t step = std::llround(16777216.0 / N);
  int sr = RedComponent(s), sg = GreenComponent(s), sb = BlueComponent(s);
  int dr = RedComponent(e) - sr, dg = GreenComponent(e) - sg, db = BlueComponent(e) - sb;
  // Floor division also for a falling channel; the product is formed in 64 bits so long
  // gradients with large channel differences do not overflow.
  auto part = [&](int i, int d) {
    std::int64_t p = step * i * d;
    return int(p >= 0 ? p >> 24 : -((-p + 16777215) >> 24));
  };
  int y1 = std::min(Bmp.Height(), Y0 + N);
  for (int y = std::max(0, Y0); y < y1; ++y) {
    int i = y - Y0;
    TColor32 c = Color32(sr + part(i, dr), sg + part(i, dg), sb + part(i, db));
    Bmp.FillRectS(0, y, Bmp.Width(), y + 1, c);
  }
}

}  // namespace kxform

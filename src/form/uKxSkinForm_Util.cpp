// Small helpers of the skinned form, on top of the shared display and drawing helpers.
#include "uKxSkinForm_Util.h"

#include "uKxComm.h"
#include "vcl/Canvas.h"

namespace kxform {

bool HighDPIMode() { return AppIsHighDPIMode(); }

int Scaled(const TControl* Control, int N) { return GetDPIScaledPixels(const_cast<TControl*>(Control), N); }

TRect MonitorWorkArea(HWND Wnd, bool WorkArea) {
  TRect r{};
  GetMonitorWorkArea(Wnd, WorkArea, r);
  return r;
}

void FillVertGradient(TBitmap32& Bmp, TColor Start, TColor End, int Y0, int N) {
  if (Bmp.Empty()) return;
  if (N <= 0) N = 1;
  TCanvas canvas(&Bmp);
  FillGradient(&canvas, Start, End, false, TRect{0, Y0, Bmp.Width(), Y0 + N});
}

}  // namespace kxform

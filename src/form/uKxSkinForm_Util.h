// Small helpers of the skinned form: display scaling, the form's monitor and the two-colour
// vertical gradient of the title bar and the colour background.
#pragma once

#include "gfx/Bitmap32.h"
#include "vcl/Controls.h"
#include "win/Windows.h"

namespace kxform {

// High-DPI mode is off: sizes are used as given (scale 1.0).
bool HighDPIMode();
int Scaled(const TControl* Control, int N);
// The work area (or the full area) of the monitor nearest to the window; the primary monitor's
// for a null window.
TRect MonitorWorkArea(HWND Wnd, bool WorkArea = true);
// Fills rows [Y0, Y1) of Bmp (clipped to it) with row i (counted from 0 at Y0) of an n-row
// gradient from Start to End: per channel Start + floor(step * i * (End - Start) / 2^24) with
// step = Round(2^24 / n). The last colour reached is one step before End.
void FillVertGradient(TBitmap32& Bmp, TColor Start, TColor End, int Y0, int N);

}  // namespace kxform

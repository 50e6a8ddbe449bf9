// Small helpers of the skinned form: display scaling, the form's monitor and the two-colour
// vertical gradient of the title bar and the colour background.
#pragma once

#include "gfx/Bitmap32.h"
#include "vcl/Controls.h"
#include "win/Windows.h"

namespace kxform {

// Whether the application scales for the display (off in this system: sizes are used as given).
bool HighDPIMode();
int Scaled(const TControl* Control, int N);
// The work area (or the full area) of the monitor nearest to the window.
TRect MonitorWorkArea(HWND Wnd, bool WorkArea = true);
// Draws the N-row vertical gradient from Start to End (FillGradient) over the full width of Bmp
// from row Y0 down; rows outside Bmp are cut.
void FillVertGradient(TBitmap32& Bmp, TColor Start, TColor End, int Y0, int N);

}  // namespace kxform

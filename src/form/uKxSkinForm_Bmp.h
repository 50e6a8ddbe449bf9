// Bridges to the bitmap helper unit for the skinned form.
#pragma once

#include "gfx/Bitmap32.h"

namespace kxform {

// The colour shifted by hue, saturation and brightness (see MakeHSBColor).
TColor HSBColor(TColor Color, int Hue, int Sat, int Bright);
// Fades the picture into its average colour on the right and bottom (see MakeBmp); returns that colour.
TColor FadeToAverage(TBitmap32* Bmp);

}  // namespace kxform

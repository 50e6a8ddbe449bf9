// Bridges to the bitmap helper unit (see uKxSkinForm_Bmp.h).
#include "uKxSkinForm_Bmp.h"

#include "uBitmapHelper.h"

namespace kxform {

TColor HSBColor(TColor Color, int Hue, int Sat, int Bright) {
  TColor r = Color;
  MakeHSBColor(Color, Hue, Sat, Bright, r);
  return r;
}

TColor FadeToAverage(TBitmap32* Bmp) {
  TColor c = TColor(0xFFFFFF);
  MakeBmp(Bmp, c, TSmoothSides{TSmoothSide::ssRight, TSmoothSide::ssBottom});
  return c;
}

}  // namespace kxform

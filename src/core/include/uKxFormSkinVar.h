// Process-wide look of skinned forms: the hue/saturation/brightness shift applied to form colours
// and pictures, and the form style that dialogs copy so they look like the last skinned form.
#pragma once

#include <cstdint>

class TKxFormSkinRes;

// Hue shift, saturation change and brightness change.
struct THSBRec {
  std::int32_t H = 0;
  std::int32_t S = 0;
  std::int32_t B = 0;
  friend bool operator==(const THSBRec&, const THSBRec&) = default;
};

// (0, 0, 0) at start. Skinned forms apply it to their colours (MakeHSBColor) and their picture
// (ApplyHSL) whenever any of the three values is not zero. Changed by the theme settings
// (TKxSkinRes::Load, ApplyDefault) and by the application.
extern THSBRec gHSB;

// True when any of the three values is not zero.
bool HSBActive(const THSBRec& HSB);

// Form settings without owner, created when the library starts (unless already present) and freed
// when it ends. Each skinned form copies its current settings into it; the skinned message box
// reads them.
extern TKxFormSkinRes* gKxFormStyle;

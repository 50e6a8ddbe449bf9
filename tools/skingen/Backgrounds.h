// Form background pictures shipped with the default skin: drawn in code so they stay editable.
#pragma once

#include <string>

#include "gfx/Bitmap32.h"

namespace skinart {

// Fresh green leaves over a soft light sky ("skin_bk_leaf.jpg", the default form picture).
void DrawLeafBackground(TBitmap32& out, int width, int height);
// Layered hills under a warm evening sky ("skin_bk_dusk.jpg").
void DrawDuskBackground(TBitmap32& out, int width, int height);
// Writes the pictures (skin_bk_leaf.jpg, skin_bk_leaf_small.jpg at 480 x 300, skin_bk_dusk.jpg)
// as JPEG files into `folder`; returns false when one cannot be written.
bool WriteBackgrounds(const std::string& folder);

}  // namespace skinart

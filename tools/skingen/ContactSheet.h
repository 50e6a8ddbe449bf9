// Contact sheet of a skin catalogue: every image with its name, size and frames on a
// checkerboard, on white and on the title blue, plus 4x zooms of a few images.
#pragma once

#include <string>

class TKxSkinImageList;

void RenderContactSheet(TKxSkinImageList& list, const std::string& pngFile);

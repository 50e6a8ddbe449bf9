// The default skin's catalogue: every image drawn from vector primitives.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uKxSkinIntf.h"

namespace skinart {

// One catalogue entry: name, size and frame layout (Frames 1 for single pictures).
struct TCatalogueEntry {
  std::string ResID;
  int Width;
  int Height;
  int Frames;
  bool Stacked;  // frames stacked top to bottom instead of side by side
};

// The catalogue in collection order.
const std::vector<TCatalogueEntry>& Catalogue();

// Draws the image of an entry (blend mode, nearest resampler).
std::unique_ptr<TKxSkinImage> DrawEntry(const TCatalogueEntry& e);

}  // namespace skinart

// Fuzz target for the SVG engine: the markup reader, style sheets, animation preparation and the
// renderer (a small raster at a couple of times), plus the path-data and value parsers alone.
#include <cstddef>
#include <cstdint>
#include <string>

#include "gfx/Bitmap32.h"
#include "uKxSvgRender_Internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  TKxSvgDocument doc(text);
  float w, h;
  doc.GetOriginalSize(w, h);
  TBitmap32 bmp;
  if (doc.IsValid()) {
    doc.RenderAt(&bmp, 24, 17, 0.0, 0, false, 1.0f);
    double t = doc.HasAnimation() ? doc.Duration() * 0.37 + 0.25 : 1.5;
    doc.RenderAt(&bmp, 17, 24, t, 0xFF336699u, true, 0.5f);
  }
  TArrayOfArrayOfFloatPoint polys = FlattenSvgPathData(text);
  TColor32 c;
  ParseSvgColor(text, c);
  ParseTransformList(text);
  return 0;
}

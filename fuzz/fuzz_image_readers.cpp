// Feeds arbitrary bytes to the image readers: PNG, JPEG and BMP through the detecting loader,
// and PNG through TPngImage. Any failure must surface as EImageError.
#include <cstddef>
#include <cstdint>

#include "gfx/Bitmap32.h"
#include "gfx/Codecs.h"
#include "gfx/PngImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    TBitmap32 bmp;
    bool hasAlpha = false;
    LoadBitmap32FromMemory(bmp, data, size, &hasAlpha);
    // Touch every pixel so that short buffers show up under the sanitizers.
    std::uint32_t sum = 0;
    for (int y = 0; y < bmp.Height(); ++y)
      for (int x = 0; x < bmp.Width(); ++x) sum += bmp.Pixel(x, y);
    (void)sum;
  } catch (const EImageError&) {
  }
  try {
    TPngImage png;
    png.LoadFromMemory(data, size);
    TBitmap32 out;
    png.AssignTo(out);
    if (!png.Empty() && png.Width() <= 64 && png.Height() <= 64) {
      const auto again = png.SaveToMemory();
      TPngImage back;
      back.LoadFromMemory(again.data(), again.size());
    }
  } catch (const EImageError&) {
  }
  return 0;
}

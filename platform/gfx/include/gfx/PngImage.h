// TPngImage: a decoded PNG kept in its own colour type and bit depth, with RGB (or grey/palette)
// scan lines and, for colour types 4 and 6, a separate 8-bit alpha scan line per row.
//
// Memory layout: Scanline(y) holds the colour samples of row y exactly as PNG packs them without
// the alpha channel: samples in R, G, B order (or one grey sample, or a palette index), bit depths
// below 8 packed most significant bit first, 16-bit samples as two big-endian bytes. Rows are
// RowBytes() apart without padding. AlphaScanline(y) holds Width() bytes of 8-bit alpha (for
// 16-bit images the high byte of the stored alpha sample).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/Bitmap32.h"

enum TPngColorType : std::uint8_t {
  COLOR_GRAYSCALE = 0,
  COLOR_RGB = 2,
  COLOR_PALETTE = 3,
  COLOR_GRAYSCALEALPHA = 4,
  COLOR_RGBALPHA = 6,
};

class TPngImage {
 public:
  TPngImage() = default;
  // A blank image; scan lines and alpha lines are zeroed. Throws std::invalid_argument on a
  // colour type / bit depth pair PNG does not allow, std::length_error on an overflowing size.
  void CreateBlank(TPngColorType colorType, int bitDepth, int width, int height);

  // Decoding/encoding; failures throw EImageError (see Codecs.h) with a clear message.
  void LoadFromMemory(const std::uint8_t* data, std::size_t size);
  void LoadFromFile(const std::string& fileName);
  std::vector<std::uint8_t> SaveToMemory() const;
  void SaveToFile(const std::string& fileName) const;
  void Assign(const TPngImage& src);

  // Conversion to and from 32-bit straight-alpha pixels.
  void AssignTo(TBitmap32& dst) const;
  void AssignFrom(const TBitmap32& src, bool withAlpha = true);  // RGB or RGBA, 8 bits

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  bool Empty() const { return FWidth <= 0 || FHeight <= 0; }
  TPngColorType ColorType() const { return FColorType; }
  int BitDepth() const { return FBitDepth; }
  bool HasAlpha() const { return FColorType == COLOR_GRAYSCALEALPHA || FColorType == COLOR_RGBALPHA || !FTrns.empty(); }
  // Bytes per scan line (without alpha, which lives in AlphaScanline).
  std::size_t RowBytes() const { return FRowBytes; }
  std::uint8_t* Scanline(int y) { return FData.data() + std::size_t(y) * FRowBytes; }
  const std::uint8_t* Scanline(int y) const { return FData.data() + std::size_t(y) * FRowBytes; }
  // nullptr unless the colour type is 4 or 6.
  std::uint8_t* AlphaScanline(int y);
  const std::uint8_t* AlphaScanline(int y) const;
  // Bits of one pixel in Scanline (alpha excluded): channels * bit depth.
  int BitsPerPixel() const;
  // Bytes of one pixel in Scanline for bit depths 8 and 16; 0 for packed depths (1, 2, 4).
  int BytesPerPixel() const { return BitsPerPixel() % 8 == 0 ? BitsPerPixel() / 8 : 0; }
  // Copies the w x h block at (srcX, srcY) of src into this image at (dstX, dstY): colour bits,
  // alpha bytes, and palette/tRNS when this image is empty or has other colour type/bit depth
  // (it is then recreated with src's format and size w x h and the block lands at (0, 0)).
  // Throws std::out_of_range when a block leaves either image.
  void CopyBlock(const TPngImage& src, int srcX, int srcY, int w, int h, int dstX = 0, int dstY = 0);
  // Palette (colour type 3) as $00RRGGBB entries, and tRNS alpha per palette entry. For colour
  // types 0 and 2 Transparency() holds the tRNS key colour as stored in the file (2 bytes grey,
  // or 6 bytes R, G, B, each a 16-bit big-endian sample); pixels equal to it are transparent.
  const std::vector<std::uint32_t>& Palette() const { return FPalette; }
  const std::vector<std::uint8_t>& Transparency() const { return FTrns; }
  // Replace the palette (at most 256 entries) and the tRNS data (checked against the colour type).
  void SetPalette(const std::vector<std::uint32_t>& palette);
  void SetTransparency(const std::vector<std::uint8_t>& trns);

 private:
  int FWidth = 0;
  int FHeight = 0;
  TPngColorType FColorType = COLOR_RGB;
  int FBitDepth = 8;
  std::size_t FRowBytes = 0;
  std::vector<std::uint8_t> FData;   // colour scan lines (RGB, grey or palette indices)
  std::vector<std::uint8_t> FAlpha;  // width bytes per row, for types 4 and 6
  std::vector<std::uint32_t> FPalette;
  std::vector<std::uint8_t> FTrns;
};

// TPngImage: a decoded PNG kept in its own colour type and bit depth, with RGB (or grey/palette)
// scan lines and, for colour types 4 and 6, a separate 8-bit alpha scan line per row.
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
  // Palette (colour type 3) as $00RRGGBB entries, and tRNS alpha per palette entry.
  const std::vector<std::uint32_t>& Palette() const { return FPalette; }
  const std::vector<std::uint8_t>& Transparency() const { return FTrns; }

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

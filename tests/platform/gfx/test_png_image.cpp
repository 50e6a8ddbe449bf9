// TPngImage: native colour types and bit depths, the scan-line layout, conversions and blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "gfx/Bitmap32.h"
#include "gfx/Codecs.h"
#include "gfx/PngImage.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Saves the image to a PNG byte buffer and decodes it into a fresh object, so a test sees only
// what survives encoding and decoding.
TPngImage Reload(const TPngImage& img) {
  const Bytes data = img.SaveToMemory();
  TPngImage back;
  back.LoadFromMemory(data.data(), data.size());
  return back;
}

void ExpectSameImage(const TPngImage& a, const TPngImage& b) {
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  EXPECT_EQ(a.ColorType(), b.ColorType());
  EXPECT_EQ(a.BitDepth(), b.BitDepth());
  // This is asserted rather than expected because the memcmp below reads a.RowBytes() bytes from
  // both images' rows.
  ASSERT_EQ(a.RowBytes(), b.RowBytes());
  EXPECT_EQ(a.Palette(), b.Palette());
  EXPECT_EQ(a.Transparency(), b.Transparency());
  for (int y = 0; y < a.Height(); ++y) {
    EXPECT_EQ(0, std::memcmp(a.Scanline(y), b.Scanline(y), a.RowBytes())) << "row " << y;
    // Both images must agree on having an alpha row before the alpha bytes are compared; alpha
    // holds one byte per pixel, so Width() bytes are compared.
    ASSERT_EQ(a.AlphaScanline(y) == nullptr, b.AlphaScanline(y) == nullptr);
    if (a.AlphaScanline(y)) {
      EXPECT_EQ(0, std::memcmp(a.AlphaScanline(y), b.AlphaScanline(y), std::size_t(a.Width())));
    }
  }
}

}  // namespace

// RowBytes is the size of the packed colour data: ceil(Width * channels * depth / 8), with alpha
// left out. For example, 1-bit grey at width 9 gives 2 bytes, and 16-bit RGB at width 3 gives 18.
// A zero entry marks a type/depth pair that must throw.
TEST(PngImage, CreateBlankChecksFormatAndSizesRows) {
  const struct {
    TPngColorType Type;
    int Depth;
    int Width;
    std::size_t RowBytes;  // 0: invalid pair
    bool Alpha;
  } cases[] = {
      {COLOR_GRAYSCALE, 1, 9, 2, false},   {COLOR_GRAYSCALE, 2, 5, 2, false},  {COLOR_GRAYSCALE, 4, 3, 2, false},
      {COLOR_GRAYSCALE, 8, 3, 3, false},   {COLOR_GRAYSCALE, 16, 3, 6, false}, {COLOR_RGB, 8, 3, 9, false},
      {COLOR_RGB, 16, 3, 18, false},       {COLOR_PALETTE, 1, 17, 3, false},   {COLOR_PALETTE, 4, 3, 2, false},
      {COLOR_PALETTE, 8, 3, 3, false},     {COLOR_GRAYSCALEALPHA, 8, 3, 3, true}, {COLOR_GRAYSCALEALPHA, 16, 3, 6, true},
      {COLOR_RGBALPHA, 8, 3, 9, true},     {COLOR_RGBALPHA, 16, 3, 18, true},
      {COLOR_RGB, 4, 3, 0, false},         {COLOR_PALETTE, 16, 3, 0, false},   {COLOR_RGBALPHA, 1, 3, 0, false},
      {COLOR_GRAYSCALE, 3, 3, 0, false},   {TPngColorType(1), 8, 3, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Type) << "/" << c.Depth);
    TPngImage img;
    if (c.RowBytes == 0) {
      EXPECT_THROW(img.CreateBlank(c.Type, c.Depth, c.Width, 2), std::invalid_argument);
      continue;
    }
    // The height is 2 and row 1 is checked, so the second row must also be allocated and zeroed.
    img.CreateBlank(c.Type, c.Depth, c.Width, 2);
    EXPECT_EQ(img.RowBytes(), c.RowBytes);
    EXPECT_EQ(img.AlphaScanline(1) != nullptr, c.Alpha);
    EXPECT_EQ(img.HasAlpha(), c.Alpha);
    for (std::size_t i = 0; i < img.RowBytes(); ++i) EXPECT_EQ(img.Scanline(1)[i], 0);
    if (c.Alpha) {
      // Width - 1 is the last byte of the separate alpha row, which must also start at zero.
      EXPECT_EQ(img.AlphaScanline(1)[c.Width - 1], 0);
    }
  }
  TPngImage big;
  // 65536 * 3 = 196608 bytes per row, times 8192 rows, is about 1.6 GB; the request must fail with
  // length_error and leave the image empty.
  EXPECT_THROW(big.CreateBlank(COLOR_RGB, 8, 1 << 16, 1 << 13), std::length_error);
  EXPECT_TRUE(big.Empty());
}

// Loading keeps the file's own format: colour bytes and alpha bytes apart, palette and tRNS.
TEST(PngImage, LoadKeepsFormatAndSeparatesAlpha) {
  // Pixel (2,1) becomes R = 20, G = 20, B = 33 and A = 200; the checks below read these values
  // back.
  TBitmap32 src(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) src.SetPixel(x, y, Color32(10 * x, 20 * y, 30 + x + y, 100 + 50 * x));
  TPngImage rgba;
  rgba.AssignFrom(src);
  const TPngImage img = Reload(rgba);
  EXPECT_EQ(img.ColorType(), COLOR_RGBALPHA);
  EXPECT_EQ(img.BitDepth(), 8);
  EXPECT_EQ(img.RowBytes(), 9u);
  // BytesPerPixel counts only colour bytes, so an RGBA image reports 3.
  EXPECT_EQ(img.BytesPerPixel(), 3);
  const std::uint8_t* row = img.Scanline(1);
  EXPECT_EQ(row[6], 20);  // x = 2: R, G, B
  EXPECT_EQ(row[7], 20);
  EXPECT_EQ(row[8], 33);
  EXPECT_EQ(img.AlphaScanline(1)[2], 200);

  TPngImage pal;
  // At 4 bits, byte 0x12 holds index 1 and then index 2, high nibble first. Byte 0x00 gives the
  // third pixel index 0, the only entry with a tRNS alpha (0x40).
  pal.CreateBlank(COLOR_PALETTE, 4, 3, 1);
  pal.SetPalette({0xFF0000, 0x00FF00, 0x0000FF});
  pal.SetTransparency({0x40});
  pal.Scanline(0)[0] = 0x12;
  pal.Scanline(0)[1] = 0x00;
  const TPngImage p2 = Reload(pal);
  ExpectSameImage(pal, p2);
  // HasAlpha is true because of the tRNS entry, even though a palette image has no alpha row.
  EXPECT_TRUE(p2.HasAlpha());
  TBitmap32 out;
  p2.AssignTo(out);
  EXPECT_EQ(out.Pixel(0, 0), 0xFF00FF00u);
  EXPECT_EQ(out.Pixel(1, 0), 0xFF0000FFu);
  EXPECT_EQ(out.Pixel(2, 0), 0x40FF0000u);
}

TEST(PngImage, EveryFormatSavesAndLoadsUnchanged) {
  const struct {
    TPngColorType Type;
    int Depth;
  } formats[] = {{COLOR_GRAYSCALE, 1},      {COLOR_GRAYSCALE, 2},       {COLOR_GRAYSCALE, 4},  {COLOR_GRAYSCALE, 8},
                 {COLOR_GRAYSCALE, 16},     {COLOR_RGB, 8},             {COLOR_RGB, 16},       {COLOR_PALETTE, 1},
                 {COLOR_PALETTE, 2},        {COLOR_PALETTE, 4},         {COLOR_PALETTE, 8},    {COLOR_GRAYSCALEALPHA, 8},
                 {COLOR_GRAYSCALEALPHA, 16}, {COLOR_RGBALPHA, 8},       {COLOR_RGBALPHA, 16}};
  for (const auto& f : formats) {
    SCOPED_TRACE(testing::Message() << int(f.Type) << "/" << f.Depth);
    TPngImage img;
    img.CreateBlank(f.Type, f.Depth, 7, 3);
    if (f.Type == COLOR_PALETTE) {
      std::vector<std::uint32_t> pal;
      // The palette gets one entry for each possible index (1 << Depth), so every byte pattern
      // written below refers to a defined colour.
      for (int i = 0; i < (1 << f.Depth); ++i) pal.push_back(std::uint32_t(i * 0x010203));
      img.SetPalette(pal);
    }
    for (int y = 0; y < 3; ++y) {
      for (std::size_t i = 0; i < img.RowBytes(); ++i) img.Scanline(y)[i] = std::uint8_t(i * 31 + std::size_t(y) * 7);
      if (f.Depth < 8) {  // keep padding bits of the last byte zero, as the decoder produces them
        // With 7 pixels, used is the number of meaningful bits in the last byte. For example, at 2
        // bits 14 % 8 = 6, so the mask is 0xFC; at 1 bit the mask is 0xFE, and at 4 bits it is
        // 0xF0.
        const int used = (7 * img.BitsPerPixel()) % 8;
        if (used) img.Scanline(y)[img.RowBytes() - 1] &= std::uint8_t(0xFF << (8 - used));
      }
      if (std::uint8_t* a = img.AlphaScanline(y))
        for (int x = 0; x < 7; ++x) a[x] = std::uint8_t(x * 40 + y);
    }
    ExpectSameImage(img, Reload(img));
  }
}

TEST(PngImage, ColourKeyTransparency) {
  TPngImage img;
  img.CreateBlank(COLOR_RGB, 16, 2, 1);
  // The samples are 16 bits, high byte first. Pixel 0 is R = 0x1234, G = 0, B = 0xFFFF. Pixel 1
  // differs only in R = 0x1235.
  const std::uint8_t px[12] = {0x12, 0x34, 0, 0, 0xFF, 0xFF, 0x12, 0x35, 0, 0, 0xFF, 0xFF};
  std::memcpy(img.Scanline(0), px, 12);
  img.SetTransparency({0x12, 0x34, 0, 0, 0xFF, 0xFF});
  const TPngImage back = Reload(img);
  ExpectSameImage(img, back);
  TBitmap32 out;
  back.AssignTo(out);
  // The key is compared at full 16-bit precision: the second pixel differs in its low byte only.
  EXPECT_EQ(out.Pixel(0, 0), 0x001200FFu);
  EXPECT_EQ(out.Pixel(1, 0), 0xFF1200FFu);
  // An RGB colour key needs 6 bytes, so a 2-byte key is rejected. RGBA images carry their own
  // alpha, and a 257-entry palette is also refused.
  EXPECT_THROW(img.SetTransparency({1, 2}), std::invalid_argument);
  TPngImage rgba;
  rgba.CreateBlank(COLOR_RGBALPHA, 8, 1, 1);
  EXPECT_THROW(rgba.SetTransparency({1}), std::invalid_argument);
  EXPECT_THROW(rgba.SetPalette(std::vector<std::uint32_t>(257)), std::invalid_argument);
}

TEST(PngImage, BitmapConversionsRoundTrip) {
  TBitmap32 src(4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) src.SetPixel(x, y, Color32(x * 60, y * 90, 7, x * 80));
  TPngImage png;
  // When alpha is kept, each ARGB pixel comes back unchanged. When alpha is dropped, the image
  // becomes RGB and AssignTo makes every pixel opaque; for example, pixel (0,0) = 0x00000007 comes
  // back as 0xFF000007.
  png.AssignFrom(src, true);
  TBitmap32 back;
  png.AssignTo(back);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(back.Pixel(x, y), src.Pixel(x, y));
  png.AssignFrom(src, false);
  EXPECT_EQ(png.ColorType(), COLOR_RGB);
  EXPECT_FALSE(png.HasAlpha());
  png.AssignTo(back);
  EXPECT_EQ(back.Pixel(0, 0), src.Pixel(0, 0) | 0xFF000000u);
  TPngImage copy;
  copy.Assign(png);
  ExpectSameImage(png, copy);
  TPngImage empty;
  // An empty image converts to an empty bitmap, but it cannot be saved.
  empty.AssignTo(back);
  EXPECT_TRUE(back.Empty());
  EXPECT_THROW(empty.SaveToMemory(), EImageError);
}

TEST(PngImage, CopyBlockCropsColourAndAlpha) {
  TBitmap32 src(5, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) src.SetPixel(x, y, Color32(x, y, x + y, 10 * x + y));
  TPngImage png;
  png.AssignFrom(src);
  TPngImage crop;
  // The 3x2 block starting at (1,2) keeps its colour and alpha, so each output pixel equals the
  // source pixel offset by (1,2).
  crop.CopyBlock(png, 1, 2, 3, 2);
  ASSERT_EQ(crop.Width(), 3);
  ASSERT_EQ(crop.Height(), 2);
  TBitmap32 out;
  crop.AssignTo(out);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(out.Pixel(x, y), src.Pixel(x + 1, y + 2));

  // Packed pixels are moved bit by bit.
  TPngImage mono;
  mono.CreateBlank(COLOR_GRAYSCALE, 1, 10, 1);
  // Bits are read from the most significant bit first. Pixels 3 to 8 are 0,1,0,0,1,1; packed with
  // two zero padding bits, they give 0b01001100.
  mono.Scanline(0)[0] = 0b01101001;
  mono.Scanline(0)[1] = 0b11000000;
  TPngImage part;
  part.CopyBlock(mono, 3, 0, 6, 1);
  EXPECT_EQ(part.Scanline(0)[0], 0b01001100);

  // The block runs from x = 3 to x = 6, past the source width of 5.
  EXPECT_THROW(crop.CopyBlock(png, 3, 0, 3, 1), std::out_of_range);
  EXPECT_THROW(crop.CopyBlock(png, 0, 0, 2, 2, 2, 1), std::out_of_range);
  EXPECT_THROW(crop.CopyBlock(png, -1, 0, 1, 1), std::out_of_range);
}

TEST(PngImage, BadDataThrowsAndKeepsImage) {
  TPngImage img;
  img.CreateBlank(COLOR_RGB, 8, 2, 2);
  const Bytes good = img.SaveToMemory();
  // The inputs are an empty buffer, a file cut after 30 bytes, and data without the PNG signature.
  // Each must throw EImageError, and target must keep its 3-wide greyscale image.
  const Bytes cases[] = {Bytes{}, Bytes(good.begin(), good.begin() + 30), Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0}};
  TPngImage target;
  target.CreateBlank(COLOR_GRAYSCALE, 8, 3, 1);
  for (const Bytes& b : cases) EXPECT_THROW(target.LoadFromMemory(b.data(), b.size()), EImageError);
  EXPECT_EQ(target.Width(), 3);
  EXPECT_EQ(target.ColorType(), COLOR_GRAYSCALE);
  // An unreadable path is reported through the same EImageError type.
  EXPECT_THROW(target.LoadFromFile("/nonexistent/dir/x.png"), EImageError);
}

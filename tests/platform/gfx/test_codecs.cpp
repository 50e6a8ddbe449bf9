// Image codecs: PNG, JPEG and BMP through LoadBitmap32FromMemory and the Save functions.
#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

#include "gfx/Bitmap32.h"
#include "gfx/Codecs.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// ---- an independent PNG writer on libpng, for inputs of every colour type and bit depth ----

struct TPngDesc {
  // Dimensions go straight into IHDR; WritePng relies on Rows holding exactly Height rows of equal
  // length, because it divides Rows.size() by Height to find the row stride.
  int Width = 1;
  int Height = 1;
  int ColorType = PNG_COLOR_TYPE_RGB;
  int BitDepth = 8;
  // Bytes exactly as the PNG row format packs them: sub-byte depths share a byte, most significant
  // bits first, and 16-bit samples are big-endian.
  Bytes Rows;  // packed file rows, Height of them
  std::vector<png_color> Palette;
  // When empty, no palette tRNS chunk is written; entries past its end stay opaque in the decoded
  // result.
  Bytes TrnsAlpha;       // palette tRNS
  bool HasKey = false;   // grey/RGB tRNS key
  png_color_16 Key{};
  bool Interlaced = false;
};

// libpng write callback: appends each block it emits to the Bytes vector registered as the io
// pointer, so the whole file ends up in memory.
void WriteToVector(png_structp png, png_bytep data, png_size_t len) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + len);
}

Bytes WritePng(const TPngDesc& s) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by longjmp back here; the structs are freed, the test is marked failed
  // and an empty vector is returned instead of a partial file.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "test PNG writer failed";
    return {};
  }
  // No flush callback is needed because the output is an in-memory vector.
  png_set_write_fn(png, &out, WriteToVector, nullptr);
  png_set_IHDR(png, info, png_uint_32(s.Width), png_uint_32(s.Height), s.BitDepth, s.ColorType,
               s.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!s.Palette.empty()) png_set_PLTE(png, info, s.Palette.data(), int(s.Palette.size()));
  if (!s.TrnsAlpha.empty()) png_set_tRNS(png, info, s.TrnsAlpha.data(), int(s.TrnsAlpha.size()), nullptr);
  // A colour key is a tRNS chunk with no alpha table; only the grey or red/green/blue fields
  // matching ColorType matter.
  if (s.HasKey) {
    png_color_16 k = s.Key;
    png_set_tRNS(png, info, nullptr, 0, &k);
  }
  png_write_info(png, info);
  // Every row is assumed to be the same length, e.g. 2 RGB8 pixels in one row give 6 bytes per
  // row.
  const std::size_t rowBytes = s.Rows.size() / std::size_t(s.Height);
  std::vector<png_bytep> rows;
  // libpng takes non-const row pointers even when writing, hence the const_cast; the rows are only
  // read.
  for (int y = 0; y < s.Height; ++y) rows.push_back(const_cast<png_bytep>(s.Rows.data() + std::size_t(y) * rowBytes));
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Bitwise reflected CRC-32 with the polynomial PNG uses for chunk CRCs, computed without a lookup
// table.
std::uint32_t Crc32(const std::uint8_t* p, std::size_t n) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    // 0u - (c & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // XORed in only for odd values.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

// Big-endian store, the byte order of PNG length, size and CRC fields.
void PutBE32(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v >> 24);
  p[1] = std::uint8_t(v >> 16);
  p[2] = std::uint8_t(v >> 8);
  p[3] = std::uint8_t(v);
}

// Rewrites the IHDR of a PNG (width, height) with a valid CRC.
Bytes WithIhdrSize(Bytes png, std::uint32_t w, std::uint32_t h) {
  // After the 8-byte signature come the IHDR length (8..11) and type (12..15), then width at 16
  // and height at 20.
  PutBE32(&png[16], w);
  PutBE32(&png[20], h);
  // The CRC sits after the 13 data bytes, at 29, and covers the type plus data: 4 + 13 = 17 bytes
  // from offset 12. The argument is a copy, so the caller's PNG is untouched.
  PutBE32(&png[29], Crc32(&png[12], 17));
  return png;
}

// Little-endian stores for BMP header fields; the target bytes must already exist, since nothing
// is resized.
void PutLE32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}
void PutLE16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = std::uint8_t(v);
  b[at + 1] = std::uint8_t(v >> 8);
}

// A hand-made BMP with a BITMAPINFOHEADER.
Bytes MakeBmp(int width, int height, int bpp, const Bytes& pixels, const std::vector<std::uint32_t>& palette = {},
              std::uint32_t compression = 0, const std::vector<std::uint32_t>& masks = {}) {
  // Bit-field masks and palette entries are 4 bytes each and sit between the 54 header bytes and
  // the pixel data, so the pixel offset is 14 + 40 + their size.
  const std::size_t paletteBytes = palette.size() * 4 + masks.size() * 4;
  const std::size_t off = 14 + 40 + paletteBytes;
  Bytes b(off, 0);
  b[0] = 'B';
  b[1] = 'M';
  PutLE32(b, 2, std::uint32_t(off + pixels.size()));
  PutLE32(b, 10, std::uint32_t(off));
  PutLE32(b, 14, 40);
  PutLE32(b, 18, std::uint32_t(width));
  // Height is written as given; a negative value becomes its two's-complement form and marks a
  // top-down image.
  PutLE32(b, 22, std::uint32_t(height));
  PutLE16(b, 26, 1);
  PutLE16(b, 28, std::uint32_t(bpp));
  PutLE32(b, 30, compression);
  // The colours-used field is set to the palette length, so an empty palette declares zero
  // colours.
  PutLE32(b, 46, std::uint32_t(palette.size()));
  std::size_t at = 54;
  // Masks go first, directly after the info header, as BI_BITFIELDS (compression 3) expects, then
  // the palette entries in B, G, R, reserved order.
  for (std::uint32_t m : masks) PutLE32(b, at, m), at += 4;
  for (std::uint32_t c : palette) PutLE32(b, at, c), at += 4;
  // Pixel bytes are copied verbatim: the caller supplies row padding to 4 bytes and bottom-up
  // order itself.
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

// Channels vary independently with x and y and alpha changes across the image, so swapped channels
// or lost alpha show up as mismatches.
TBitmap32 TestPattern(int w, int h) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y, Color32(x * 37 % 256, y * 53 % 256, (x * y * 11 + 7) % 256, (x * 29 + y * 13) % 256));
  // Alpha 0 with a nonzero colour checks that codecs keep straight (not premultiplied) colour
  // under full transparency.
  b.SetPixel(0, 0, 0x00123456u);  // colour kept under zero alpha
  return b;
}

// Size is checked before pixels so the pixel loop never reads outside the smaller bitmap.
void ExpectSamePixels(const TBitmap32& a, const TBitmap32& b) {
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) ASSERT_EQ(a.Pixel(x, y), b.Pixel(x, y)) << "at " << x << "," << y;
}

// Thin wrapper around LoadBitmap32FromMemory; any EImageError passes on to the caller.
Bytes Load(const Bytes& data, TBitmap32& bmp, bool* hasAlpha = nullptr) {
  LoadBitmap32FromMemory(bmp, data.data(), data.size(), hasAlpha);
  return data;
}

}  // namespace

TEST(Codecs, DetectsFormatBySignature) {
  const Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0};
  const Bytes jpg = {0xFF, 0xD8, 0xFF, 0xE0};
  const Bytes bmp = {'B', 'M', 0, 0};
  const Bytes gif = {'G', 'I', 'F', '8', '9', 'a'};
  EXPECT_EQ(DetectImageFormat(png.data(), png.size()), TImageFormat::PNG);
  EXPECT_EQ(DetectImageFormat(jpg.data(), jpg.size()), TImageFormat::JPEG);
  EXPECT_EQ(DetectImageFormat(bmp.data(), bmp.size()), TImageFormat::BMP);
  EXPECT_EQ(DetectImageFormat(gif.data(), gif.size()), TImageFormat::Unknown);
  // The full 8-byte PNG signature is required: 7 matching bytes are still Unknown.
  EXPECT_EQ(DetectImageFormat(png.data(), 7), TImageFormat::Unknown);
  // A null pointer with zero length must be accepted and report Unknown.
  EXPECT_EQ(DetectImageFormat(nullptr, 0), TImageFormat::Unknown);
}

// The round trip must be exact, including the colour under the zero-alpha pixel at the origin.
TEST(Codecs, PngRoundTripIsExactWithAlpha) {
  const TBitmap32 src = TestPattern(13, 7);
  const Bytes data = SavePNGToMemory(src);
  TBitmap32 back;
  bool hasAlpha = false;
  Load(data, back, &hasAlpha);
  EXPECT_TRUE(hasAlpha);
  ExpectSamePixels(src, back);
}

TEST(Codecs, PngWithoutAlphaLoadsOpaque) {
  const TBitmap32 src = TestPattern(5, 4);
  TBitmap32 back;
  // hasAlpha starts true so the test proves the loader clears it rather than leaving it alone.
  bool hasAlpha = true;
  Load(SavePNGToMemory(src, false), back, &hasAlpha);
  EXPECT_FALSE(hasAlpha);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(back.Pixel(x, y), src.Pixel(x, y) | 0xFF000000u);
}

TEST(Codecs, BmpRoundTrips) {
  const TBitmap32 src = TestPattern(7, 5);  // odd width: 24-bit rows need padding
  TBitmap32 back;
  bool hasAlpha = false;
  Load(SaveBMPToMemory(src, true), back, &hasAlpha);
  EXPECT_TRUE(hasAlpha);
  ExpectSamePixels(src, back);

  hasAlpha = true;
  Load(SaveBMPToMemory(src, false), back, &hasAlpha);
  EXPECT_FALSE(hasAlpha);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(back.Pixel(x, y), src.Pixel(x, y) | 0xFF000000u);
}

// Alpha 0 everywhere must come back as alpha 0, not be read as an opaque image.
TEST(Codecs, BmpFullyTransparentImageStaysTransparent) {
  // The alpha mask of the written header keeps alpha 0 meaningful.
  TBitmap32 src(3, 2);
  src.Clear(0x00FF0000u);
  TBitmap32 back;
  bool hasAlpha = false;
  Load(SaveBMPToMemory(src), back, &hasAlpha);
  EXPECT_TRUE(hasAlpha);
  ExpectSamePixels(src, back);
}

TEST(Codecs, JpegRoundTripWithinTolerance) {
  TBitmap32 src(48, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 48; ++x) src.SetPixel(x, y, Color32(x * 5, y * 7, 128 + (x - y)));
  // Both qualities are checked against separate mean-error limits below.
  for (int quality : {75, 95}) {
    TBitmap32 back;
    bool hasAlpha = true;
    Load(SaveJPEGToMemory(src, quality), back, &hasAlpha);
    EXPECT_FALSE(hasAlpha);
    ASSERT_EQ(back.Width(), 48);
    ASSERT_EQ(back.Height(), 32);
    double err = 0;
    int worst = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 48; ++x) {
        const TColor32 a = src.Pixel(x, y), b = back.Pixel(x, y);
        EXPECT_EQ(AlphaComponent(b), 255);
        for (int sh : {0, 8, 16}) {
          const int d = std::abs(int((a >> sh) & 0xFF) - int((b >> sh) & 0xFF));
          err += d;
          worst = std::max(worst, d);
        }
      }
    // Mean absolute error per channel, over 48 * 32 pixels * 3 channels; quality 90 and above must
    // stay under 2 levels, lower qualities under 4.
    EXPECT_LT(err / (48 * 32 * 3), quality >= 90 ? 2.0 : 4.0) << "quality " << quality;
    // No single channel may be off by 40 or more, catching local artefacts that a small mean would
    // hide.
    EXPECT_LT(worst, 40) << "quality " << quality;
  }
}

TEST(Codecs, JpegQualityChangesSize) {
  TBitmap32 src = TestPattern(64, 64);
  // The test pattern has fine detail, so quality 10 must compress to fewer bytes than quality 100.
  EXPECT_LT(SaveJPEGToMemory(src, 10).size(), SaveJPEGToMemory(src, 100).size());
}

// Each PNG colour type and bit depth decodes to the right straight-alpha pixels.
struct TPngCase {
  const char* Name;
  TPngDesc Desc;
  std::vector<TColor32> Expected;  // row-major
  bool HasAlpha;
};

TEST(Codecs, PngColourTypesAndDepthsDecode) {
  const std::vector<png_color> pal = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}};
  auto pngDesc = [](int w, int h, int ct, int depth, Bytes rows) {
    TPngDesc s;
    s.Width = w;
    s.Height = h;
    s.ColorType = ct;
    s.BitDepth = depth;
    s.Rows = std::move(rows);
    return s;
  };
  std::vector<TPngCase> cases;
  // 0xA0 is bits 1,0,1 for the three pixels: white, black, white.
  cases.push_back({"grey1", pngDesc(3, 1, PNG_COLOR_TYPE_GRAY, 1, {0xA0}), {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}, false});
  // 0x1B packs 0,1,2,3 in two-bit fields; scaling by 85 gives 0x00, 0x55, 0xAA, 0xFF.
  cases.push_back({"grey2", pngDesc(4, 1, PNG_COLOR_TYPE_GRAY, 2, {0x1B}), {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF}, false});
  // 0x3C is the samples 3 and 12; scaling by 17 gives 0x33 and 0xCC.
  cases.push_back({"grey4", pngDesc(2, 1, PNG_COLOR_TYPE_GRAY, 4, {0x3C}), {0xFF333333, 0xFFCCCCCC}, false});
  cases.push_back({"grey8", pngDesc(2, 1, PNG_COLOR_TYPE_GRAY, 8, {0x40, 0xFE}), {0xFF404040, 0xFFFEFEFE}, false});
  // Sixteen-bit samples keep their high byte: 0x1234 decodes to 0x12.
  cases.push_back({"grey16", pngDesc(1, 1, PNG_COLOR_TYPE_GRAY, 16, {0x12, 0x34}), {0xFF121212}, false});
  cases.push_back({"greyalpha8", pngDesc(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0x80, 0x40, 0x10, 0xFF}),
                   {0x40808080, 0xFF101010}, true});
  // Grey 0x8001 becomes 0x80 and alpha 0x7FFF becomes 0x7F, so 16-bit values reduce by taking the
  // high byte, not by rounding.
  cases.push_back({"greyalpha16", pngDesc(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, {0x80, 0x01, 0x7F, 0xFF}), {0x7F808080}, true});
  cases.push_back({"rgb8", pngDesc(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 250, 251, 252}), {0xFF010203, 0xFFFAFBFC}, false});
  cases.push_back({"rgb16", pngDesc(1, 1, PNG_COLOR_TYPE_RGB, 16, {0xAB, 0x01, 0xCD, 0x02, 0xEF, 0x03}), {0xFFABCDEF}, false});
  // The first pixel has alpha 0 yet must keep its colour 09 08 07.
  cases.push_back({"rgba8", pngDesc(2, 1, PNG_COLOR_TYPE_RGBA, 8, {9, 8, 7, 0, 1, 2, 3, 128}), {0x00090807, 0x80010203}, true});
  cases.push_back({"rgba16", pngDesc(1, 1, PNG_COLOR_TYPE_RGBA, 16, {0x11, 0, 0x22, 0, 0x33, 0, 0x44, 0x99}), {0x44112233}, true});
  {
    TPngDesc s = pngDesc(4, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2, 3});
    s.Palette = pal;
    cases.push_back({"palette8", s, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF0A141E}, false});
    // Only entries 0 and 1 get alpha (0x00 and 0x80); entries 2 and 3 decode fully opaque.
    s.TrnsAlpha = {0x00, 0x80};  // shorter than the palette: the rest is opaque
    cases.push_back({"palette8trns", s, {0x00FF0000, 0x8000FF00, 0xFF0000FF, 0xFF0A141E}, true});
  }
  {
    // 0xE4 is the two-bit indices 3, 2, 1, 0, so the palette comes out reversed; pal[3] = {10, 20,
    // 30} is 0xFF0A141E.
    TPngDesc s = pngDesc(4, 1, PNG_COLOR_TYPE_PALETTE, 2, {0xE4});  // 3, 2, 1, 0
    s.Palette = pal;
    cases.push_back({"palette2", s, {0xFF0A141E, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000}, false});
    // 0x40 is bits 0,1,0: red, green, red from a two-entry palette.
    s = pngDesc(3, 1, PNG_COLOR_TYPE_PALETTE, 1, {0x40});
    s.Palette = {pal[0], pal[1]};
    cases.push_back({"palette1", s, {0xFFFF0000, 0xFF00FF00, 0xFFFF0000}, false});
    // 0x21 is the indices 2 then 1: blue, then green.
    s = pngDesc(2, 1, PNG_COLOR_TYPE_PALETTE, 4, {0x21});
    s.Palette = pal;
    cases.push_back({"palette4", s, {0xFF0000FF, 0xFF00FF00}, false});
  }
  {
    TPngDesc s = pngDesc(2, 1, PNG_COLOR_TYPE_GRAY, 8, {0x40, 0x41});
    s.HasKey = true;
    // Only pixels whose grey value equals the key become transparent; 0x41 stays opaque.
    s.Key.gray = 0x40;
    cases.push_back({"greykey", s, {0x00404040, 0xFF414141}, true});
    s = pngDesc(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 1, 2, 4});
    s.HasKey = true;
    s.Key.red = 1;
    s.Key.green = 2;
    s.Key.blue = 3;
    // The key must match all three channels: {1,2,3} is transparent, {1,2,4} differing only in
    // blue stays opaque.
    cases.push_back({"rgbkey", s, {0x00010203, 0xFF010204}, true});
  }
  for (const TPngCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const Bytes data = WritePng(c.Desc);
    TBitmap32 bmp;
    // Start from the opposite of the expected flag so a loader that never sets it fails.
    bool hasAlpha = !c.HasAlpha;
    ASSERT_NO_THROW(Load(data, bmp, &hasAlpha));
    EXPECT_EQ(hasAlpha, c.HasAlpha);
    ASSERT_EQ(bmp.Width(), c.Desc.Width);
    ASSERT_EQ(bmp.Height(), c.Desc.Height);
    // All cases are a single row, so only row 0 is compared.
    for (int x = 0; x < c.Desc.Width; ++x) EXPECT_EQ(bmp.Pixel(x, 0), c.Expected[std::size_t(x)]) << "x " << x;
  }
}

TEST(Codecs, InterlacedPngMatchesNonInterlaced) {
  TPngDesc s;
  s.Width = 11;
  s.Height = 9;
  s.ColorType = PNG_COLOR_TYPE_RGBA;
  for (int i = 0; i < 11 * 9; ++i)
    for (int k = 0; k < 4; ++k) s.Rows.push_back(std::uint8_t(i * 7 + k * 50));
  TBitmap32 plain, inter;
  Load(WritePng(s), plain);
  s.Interlaced = true;
  Load(WritePng(s), inter);
  ExpectSamePixels(plain, inter);
  // Pixel (3, 2) is index 2 * 11 + 3 = 25, whose bytes are 25 * 7 + k * 50 mod 256 for R, G, B, A.
  EXPECT_EQ(plain.Pixel(3, 2), Color32((25 * 7 + 0) % 256, (25 * 7 + 50) % 256, (25 * 7 + 100) % 256, (25 * 7 + 150) % 256));
}

TEST(Codecs, BmpVariantsDecode) {
  // 8-bit palette, bottom-up, width 3 (rows padded to 4 bytes).
  {
    // Each row is 3 index bytes plus one pad byte; the first group in the file is the bottom row
    // (y = 1), the second is the top row.
    const Bytes px = {1, 0, 1, 0, /* bottom row */ 0, 1, 0, 0};
    TBitmap32 b;
    bool hasAlpha = true;
    // Palette entries are 0x00RRGGBB; the reserved byte is 0 and yet the pixels load opaque.
    Load(MakeBmp(3, 2, 8, px, {0x00FF0000, 0x000000FF}), b, &hasAlpha);
    EXPECT_FALSE(hasAlpha);
    EXPECT_EQ(b.Pixel(0, 0), 0xFFFF0000u);  // top row comes last in the file
    EXPECT_EQ(b.Pixel(1, 0), 0xFF0000FFu);
    EXPECT_EQ(b.Pixel(0, 1), 0xFF0000FFu);
    EXPECT_EQ(b.Pixel(1, 1), 0xFFFF0000u);
  }
  // 24-bit top-down.
  {
    // Height -2 makes the file top-down. Bytes are B, G, R, so 1,2,3 decode to 0xFF030201; each
    // 3-byte row is padded to 4.
    const Bytes px = {1, 2, 3, 0, /* second row */ 4, 5, 6, 0};
    TBitmap32 b;
    Load(MakeBmp(1, -2, 24, px), b);
    EXPECT_EQ(b.Pixel(0, 0), 0xFF030201u);
    EXPECT_EQ(b.Pixel(0, 1), 0xFF060504u);
  }
  // 1- and 4-bit palettes.
  {
    TBitmap32 b;
    // 0xA0 gives the indices 1, 0, 1 for three 1-bit pixels, so pixel 0 is palette entry 1 (white)
    // and pixel 1 entry 0 (black).
    Load(MakeBmp(3, 1, 1, {0xA0, 0, 0, 0}, {0x00000000, 0x00FFFFFF}), b);
    EXPECT_EQ(b.Pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(b.Pixel(1, 0), 0xFF000000u);
    // 0x10 gives the 4-bit indices 1 then 0, high nibble first.
    Load(MakeBmp(2, 1, 4, {0x10, 0, 0, 0}, {0x00000011, 0x00220000}), b);
    EXPECT_EQ(b.Pixel(0, 0), 0xFF220000u);
    EXPECT_EQ(b.Pixel(1, 0), 0xFF000011u);
  }
  // 32-bit BI_RGB: the fourth byte is alpha when any pixel uses it, else the image is opaque.
  {
    TBitmap32 b;
    bool hasAlpha = false;
    Load(MakeBmp(2, 1, 32, {1, 2, 3, 0x80, 4, 5, 6, 0}), b, &hasAlpha);
    EXPECT_TRUE(hasAlpha);
    EXPECT_EQ(b.Pixel(0, 0), 0x80030201u);
    // Once one pixel has nonzero alpha, alpha 0 elsewhere is kept as real transparency.
    EXPECT_EQ(b.Pixel(1, 0), 0x00060504u);
    Load(MakeBmp(2, 1, 32, {1, 2, 3, 0, 4, 5, 6, 0}), b, &hasAlpha);
    EXPECT_FALSE(hasAlpha);
    EXPECT_EQ(b.Pixel(0, 0), 0xFF030201u);
  }
  // 16-bit 565 bit fields.
  {
    TBitmap32 b;
    // Compression 3 is BI_BITFIELDS with red, green, blue masks: the little-endian word 0xF800
    // fills red and 0x001F fills blue.
    Load(MakeBmp(2, 1, 16, {0x00, 0xF8, 0x1F, 0x00}, {}, 3, {0xF800, 0x07E0, 0x001F}), b);
    EXPECT_EQ(b.Pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(b.Pixel(1, 0), 0xFF0000FFu);
  }
}

// Truncated and corrupt inputs: every one gives EImageError and leaves the target untouched.
TEST(Codecs, BadInputsThrowAndLeaveTargetUnchanged) {
  const TBitmap32 pattern = TestPattern(16, 16);
  const Bytes png = SavePNGToMemory(pattern);
  const Bytes jpg = SaveJPEGToMemory(pattern, 80);
  const Bytes bmp = SaveBMPToMemory(pattern);
  auto cut = [](const Bytes& b, std::size_t n) { return Bytes(b.begin(), b.begin() + std::ptrdiff_t(n)); };
  auto patch = [](Bytes b, std::size_t at, std::uint8_t v) {
    b[at] = v;
    return b;
  };
  Bytes badPngDims = WithIhdrSize(png, 0, 16);
  Bytes badPngType = png;
  // Offset 25 is the colour-type byte of IHDR; the CRC is recomputed so the failure comes from the
  // type, not from a CRC mismatch.
  badPngType[25] = 5;  // colour type 5 does not exist
  PutBE32(&badPngType[29], Crc32(&badPngType[12], 17));
  Bytes pngIdatGarbage = png;
  // IHDR ends at 33, so offset 41 begins the data of the next chunk; 19 bytes from there are
  // scrambled.
  for (std::size_t i = 41; i < 60 && i < png.size(); ++i) pngIdatGarbage[i] ^= 0x5A;
  // A start-of-image and APP0 marker followed by a segment length of 2 and bytes that are not
  // valid JPEG structure.
  Bytes jpgGarbage = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x02, 0x12, 0x34, 0x56};
  // Offset 14 is the info-header size field, normally 40.
  Bytes bmpBadHeader = patch(bmp, 14, 77);
  Bytes bmpBadOffset = bmp;
  // A pixel-data offset far past the end of the file.
  PutLE32(bmpBadOffset, 10, 0x7FFFFFF0u);
  Bytes bmpBadDepth = bmp;
  PutLE16(bmpBadDepth, 28, 7);
  Bytes bmpBadPlanes = bmp;
  PutLE16(bmpBadPlanes, 26, 2);
  // Compression 1 is run-length encoding for 8-bit images, which the loader refuses.
  Bytes bmpRle = MakeBmp(2, 2, 8, {0, 0, 0, 0, 0, 0, 0, 0}, {0}, 1);
  // An 8-bit image with no palette entries declared or present.
  Bytes bmpNoPalette = MakeBmp(2, 1, 8, {0, 0, 0, 0});

  const struct {
    const char* Name;
    Bytes Data;
    const char* MessagePart;
  } cases[] = {
      {"empty", {}, "no data"},
      {"unknown", {'G', 'I', 'F', '8', '9', 'a', 0, 0}, "unknown format"},
      {"png signature only", cut(png, 8), "PNG"},
      {"png cut in IHDR", cut(png, 20), "truncated"},
      {"png cut in IDAT", cut(png, png.size() / 2), "PNG"},
      {"png without IEND", cut(png, png.size() - 12), "truncated"},
      {"png bad IHDR crc", patch(png, 29, png[29] ^ 0xFF), "PNG"},
      {"png zero width", badPngDims, "PNG"},
      {"png bad colour type", badPngType, "PNG"},
      {"png corrupt IDAT", pngIdatGarbage, "PNG"},
      {"jpeg marker only", cut(jpg, 3), "JPEG"},
      {"jpeg cut in headers", cut(jpg, 100), "JPEG"},
      {"jpeg cut in scan", cut(jpg, jpg.size() - 40), "truncated"},
      {"jpeg garbage", jpgGarbage, "JPEG"},
      {"bmp signature only", cut(bmp, 2), "truncated"},
      {"bmp cut in header", cut(bmp, 30), "truncated"},
      {"bmp cut in pixels", cut(bmp, bmp.size() - 1), "truncated"},
      {"bmp bad header size", bmpBadHeader, "header size"},
      {"bmp bad offset", bmpBadOffset, "offset"},
      {"bmp bad depth", bmpBadDepth, "bit depth"},
      {"bmp bad planes", bmpBadPlanes, "planes"},
      {"bmp rle", bmpRle, "run-length"},
      {"bmp no palette", bmpNoPalette, "palette"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // A prefilled 2x2 target lets the test check that a failed load leaves size and pixels as they
    // were.
    TBitmap32 target(2, 2);
    target.Clear(0xFF112233u);
    try {
      LoadBitmap32FromMemory(target, c.Data.data(), c.Data.size());
      ADD_FAILURE() << "no error";
    } catch (const EImageError& e) {
      // Each error message must name the format or the specific problem.
      EXPECT_NE(std::string(e.what()).find(c.MessagePart), std::string::npos) << e.what();
    }
    ASSERT_EQ(target.Width(), 2);
    EXPECT_EQ(target.Pixel(1, 1), 0xFF112233u);
  }
}

// Declared sizes beyond the limits are refused before anything is allocated.
TEST(Codecs, OversizedImagesAreRefused) {
  const Bytes png = SavePNGToMemory(TestPattern(2, 2));
  Bytes jpgHuge = SaveJPEGToMemory(TestPattern(16, 16), 80);
  // SOF0 height and width follow the precision byte.
  for (std::size_t i = 2; i + 9 < jpgHuge.size(); ++i)
    if (jpgHuge[i] == 0xFF && jpgHuge[i + 1] == 0xC0) {
      jpgHuge[i + 5] = 0xFF, jpgHuge[i + 6] = 0xF0, jpgHuge[i + 7] = 0xFF, jpgHuge[i + 8] = 0xF0;
      break;
    }
  // 70000 * 3 = 210000 bytes per row; the data is present, so only the width limit can refuse it.
  Bytes bmpWide = MakeBmp(70000, 1, 24, Bytes(210000 + 4, 0));
  // 40000 * 40000 = 1.6e9 pixels declared with no pixel data at all.
  Bytes bmpPixels = MakeBmp(40000, 40000, 24, {});
  Bytes bmpMinHeight = MakeBmp(1, 1, 24, {0, 0, 0, 0});
  PutLE32(bmpMinHeight, 22, 0x80000000u);  // INT_MIN: negating it must not overflow
  const struct {
    const char* Name;
    Bytes Data;
  } cases[] = {
      {"png 2^31-1 square", WithIhdrSize(png, 0x7FFFFFFFu, 0x7FFFFFFFu)},
      {"png over pixel cap", WithIhdrSize(png, 65536, 65536)},
      {"png larger than its data", WithIhdrSize(png, 4000, 4000)},
      {"jpeg 65520 square", jpgHuge},
      {"bmp wider than 65535", bmpWide},
      {"bmp over pixel cap", bmpPixels},
      {"bmp height INT_MIN", bmpMinHeight},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TBitmap32 target;
    EXPECT_THROW(LoadBitmap32FromMemory(target, c.Data.data(), c.Data.size()), EImageError);
    // Refusal must come before the target is resized, so it stays empty.
    EXPECT_TRUE(target.Empty());
  }
}

TEST(Codecs, FilesRoundTripAndMissingFilesThrow) {
  // The process id in the name keeps concurrent test runs from sharing a directory.
  const auto dir = std::filesystem::temp_directory_path() / ("kx_codecs_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const TBitmap32 src = TestPattern(6, 3);
  const std::string png = (dir / "a.png").string(), bmp = (dir / "b.bmp").string(), jpg = (dir / "c.jpg").string();
  SavePNG(src, png);
  SaveBMP(src, bmp);
  SaveJPEG(src, jpg, 90);
  TBitmap32 back;
  LoadBitmap32FromFile(back, png);
  ExpectSamePixels(src, back);
  LoadBitmap32FromFile(back, bmp);
  ExpectSamePixels(src, back);
  // The reader goes by content, not by the extension.
  std::filesystem::rename(jpg, dir / "c.png");
  LoadBitmap32FromFile(back, (dir / "c.png").string());
  EXPECT_EQ(back.Width(), 6);
  try {
    LoadBitmap32FromFile(back, (dir / "missing.png").string());
    ADD_FAILURE() << "no error";
  } catch (const EImageError& e) {
    // The error for a missing file must include its path.
    EXPECT_NE(std::string(e.what()).find("missing.png"), std::string::npos);
  }
  // Saving into a directory that does not exist must throw instead of failing silently.
  EXPECT_THROW(SavePNG(src, (dir / "no" / "such" / "dir.png").string()), EImageError);
  TBitmap32 empty;
  // Every saver refuses an empty bitmap with EImageError.
  EXPECT_THROW(SavePNGToMemory(empty), EImageError);
  EXPECT_THROW(SaveBMPToMemory(empty), EImageError);
  EXPECT_THROW(SaveJPEGToMemory(empty), EImageError);
  std::filesystem::remove_all(dir);
}

// BMP reading and writing.
//
// Reads BITMAPFILEHEADER followed by a BITMAPCOREHEADER (12 bytes) or a BITMAPINFOHEADER and its
// later versions (40, 52, 56, 64, 108, 124 bytes): 1, 4 and 8 bits with a palette, 16 and 32 bits
// uncompressed or with bit fields, 24 bits; bottom-up and top-down rows. Every size and offset is
// checked with 64-bit arithmetic against the data before it is used.
#include <algorithm>
#include <cstring>
#include <string>

#include "gfx/Bitmap32.h"
#include "gfx/Codecs.h"

namespace {

// Compression codes from the header; the two run-length codes are recognised only to report them
// as unsupported.
constexpr std::uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6;

// Little-endian reads; callers check each offset against the data size before reading.
std::uint32_t U16(const std::uint8_t* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8; }
std::uint32_t U32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
// Signed view of the same bytes, used for width and height, where a negative height marks top-down
// rows.
std::int32_t S32(const std::uint8_t* p) { return std::int32_t(U32(p)); }

// Every error throws EImageError prefixed "BMP: "; in the loader all of them happen before dst is
// touched.
[[noreturn]] void Fail(const std::string& what) { throw EImageError("BMP: " + what); }

// A channel described by a bit mask: value = (pixel & mask) >> shift, scaled from 0..max to 0..255.
struct TChannel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;
  // The shift is the count of trailing zero bits and max the shifted mask: 0x7C00 gives shift 10
  // and max 31. A zero mask makes the channel read as 0.
  void Set(std::uint32_t m) {
    mask = m;
    shift = 0;
    max = 0;
    if (!m) return;
    while (!((m >> shift) & 1)) ++shift;
    max = m >> shift;
  }
  // Scales 0..max to 0..255 with rounding: for max 31, value 16 gives (16 * 255 + 15) / 31 = 132
  // and 31 gives 255.
  int Get(std::uint32_t px) const {
    if (!max) return 0;
    const std::uint64_t v = (px & mask) >> shift;
    return int((v * 255 + max / 2) / max);
  }
};

void Put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
  b.push_back(std::uint8_t(v));
  b.push_back(std::uint8_t(v >> 8));
}
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}

}  // namespace

void LoadBMPToBitmap32(TBitmap32& dst, const std::uint8_t* data, std::size_t size, bool* hasAlpha) {
  // At least 18 bytes are needed for the 14-byte file header plus the header-size field read next.
  if (!data || size < 2 || data[0] != 'B' || data[1] != 'M') Fail("not a BMP file (bad signature)");
  if (size < 14 + 4) Fail("data is truncated (file header)");
  const std::uint64_t offBits = U32(data + 10);
  const std::uint64_t hdrSize = U32(data + 14);
  if (hdrSize != 12 && hdrSize != 40 && hdrSize != 52 && hdrSize != 56 && hdrSize != 64 && hdrSize != 108 &&
      hdrSize != 124)
    Fail("unsupported header size " + std::to_string(hdrSize));
  // The whole info header must lie inside the data, so every header field read below is in range.
  if (14 + hdrSize > size) Fail("data is truncated (info header)");
  const std::uint8_t* h = data + 14;
  std::int64_t width, height;
  std::uint32_t bpp, compression = BI_RGB, clrUsed = 0;
  const bool core = hdrSize == 12;
  // The 12-byte core header has 16-bit dimensions (width unsigned, height signed) and no
  // compression or palette-count fields, which keep their BI_RGB and 0 defaults.
  if (core) {
    width = std::int64_t(U16(h + 4));
    height = std::int64_t(std::int16_t(U16(h + 6)));
    if (U16(h + 8) != 1) Fail("invalid number of planes");
    bpp = U16(h + 10);
  } else {
    width = S32(h + 4);
    height = S32(h + 8);
    if (U16(h + 12) != 1) Fail("invalid number of planes");
    bpp = U16(h + 14);
    compression = U32(h + 16);
    clrUsed = U32(h + 32);
  }
  // The 64-bit type lets even a height of -2^31 be negated without overflow.
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0 || height <= 0) Fail("invalid image size");
  if (width > kMaxBmpSide || height > kMaxBmpSide || std::uint64_t(width) * std::uint64_t(height) > kMaxImagePixels)
    Fail("image is too large (" + std::to_string(width) + " x " + std::to_string(height) + ")");
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
    Fail("unsupported bit depth " + std::to_string(bpp));
  if (compression == BI_RLE8 || compression == BI_RLE4) Fail("run-length compressed bitmaps are not supported");
  if (compression != BI_RGB && compression != BI_BITFIELDS && compression != BI_ALPHABITFIELDS)
    Fail("unsupported compression " + std::to_string(compression));
  // Bit-field masks apply only to 16- and 32-bit pixels.
  if (compression != BI_RGB && bpp != 16 && bpp != 32) Fail("bit fields need 16 or 32 bits per pixel");

  // Channel masks: defaults, then from the header (V2+ headers) or the 12/16 bytes after it.
  TChannel red, green, blue, alpha;
  bool alphaMask = false;
  // Defaults are 5-5-5 for 16 bits and 8-8-8 otherwise, the latter used by 32-bit BI_RGB.
  if (bpp == 16) {
    red.Set(0x7C00);
    green.Set(0x03E0);
    blue.Set(0x001F);
  } else {
    red.Set(0x00FF0000);
    green.Set(0x0000FF00);
    blue.Set(0x000000FF);
  }
  std::uint64_t paletteOffset = 14 + hdrSize;
  // Headers of 52 bytes or more hold the masks at offset 40; shorter ones are followed by 12 (16
  // with alpha) mask bytes, which then precede the palette. An alpha mask is read with
  // BI_ALPHABITFIELDS or a header of 56 bytes or more.
  if (compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS) {
    const std::uint64_t n = compression == BI_ALPHABITFIELDS ? 16 : 12;
    const std::uint8_t* m;
    if (hdrSize >= 52) {
      m = h + 40;
    } else {
      if (14 + hdrSize + n > size) Fail("data is truncated (bit field masks)");
      m = data + 14 + hdrSize;
      paletteOffset += n;
    }
    red.Set(U32(m));
    green.Set(U32(m + 4));
    blue.Set(U32(m + 8));
    if (n == 16 || hdrSize >= 56) {
      alpha.Set(U32(m + 12));
      alphaMask = alpha.mask != 0;
    }
  } else if (hdrSize >= 56 && bpp == 32) {
    // V3+ headers carry an alpha mask also for BI_RGB files written by some tools.
    const std::uint32_t am = U32(h + 52);
    // Only the exact top-byte mask is honoured for BI_RGB; any other value is ignored and alpha is
    // decided by the reserved-byte scan below.
    if (am == 0xFF000000u) {
      alpha.Set(am);
      alphaMask = true;
    }
  }

  // Pixel data must start after the headers and not past the end, which also keeps size - offBits
  // below from wrapping.
  if (offBits < 14 + hdrSize || offBits > size) Fail("invalid pixel data offset");

  // Palette.
  std::vector<TColor32> palette;
  if (bpp <= 8) {
    const std::uint64_t maxColors = std::uint64_t(1) << bpp;
    // A clrUsed of 0 means 2^bpp entries. The count is then limited to whole entries between the
    // headers and offBits (3 bytes each for core headers, 4 otherwise): a 4-bit file with 40 bytes
    // of room gets 10 colours.
    std::uint64_t colors = clrUsed ? clrUsed : maxColors;
    if (colors > maxColors) colors = maxColors;  // entries beyond the index range are never used
    const std::uint64_t entry = core ? 3 : 4;
    // The palette lies between the headers and the pixel data.
    std::uint64_t avail = 0;
    const std::uint64_t palEnd = std::min<std::uint64_t>(offBits, size);
    if (palEnd > paletteOffset) avail = (palEnd - paletteOffset) / entry;
    if (avail < colors) colors = avail;
    if (colors == 0) Fail("palette is missing");
    // Absent entries stay opaque black, so every index a pixel can hold is in range; in that
    // example indices 10 to 15 are black.
    palette.resize(std::size_t(maxColors), 0xFF000000u);
    for (std::uint64_t i = 0; i < colors; ++i) {
      const std::uint8_t* p = data + paletteOffset + i * entry;
      // Entries are stored B, G, R; alpha is forced opaque.
      palette[std::size_t(i)] = 0xFF000000u | TColor32(p[2]) << 16 | TColor32(p[1]) << 8 | p[0];
    }
  }

  // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits take 15 bytes, so the stride is
  // 16.
  const std::uint64_t stride = ((std::uint64_t(width) * bpp + 31) / 32) * 4;
  const std::uint64_t needed = stride * std::uint64_t(height);
  if (needed > size - offBits) Fail("data is truncated (pixel data)");

  // Decoding goes into a local bitmap; dst is resized and written only after the whole image has
  // been read.
  TBitmap32 tmp{int(width), int(height)};
  bool anyAlpha = false;
  for (std::int64_t y = 0; y < height; ++y) {
    // Bottom-up files store the last image row first, so file row height - 1 - y holds image row
    // y.
    const std::uint8_t* row = data + offBits + stride * std::uint64_t(topDown ? y : height - 1 - y);
    TColor32* d = tmp.ScanLine(int(y));
    for (std::int64_t x = 0; x < width; ++x) {
      TColor32 c;
      switch (bpp) {
        // Packed pixels start at the most significant bits: at 1 bit, x = 10 reads byte 1 shifted
        // by 5; at 4 bits the high nibble comes first.
        case 1: c = palette[(row[x >> 3] >> (7 - (x & 7))) & 1]; break;
        case 4: c = palette[(row[x >> 1] >> (4 - 4 * (x & 1))) & 15]; break;
        case 8: c = palette[row[x]]; break;
        case 24: {
          const std::uint8_t* p = row + 3 * x;
          c = 0xFF000000u | TColor32(p[2]) << 16 | TColor32(p[1]) << 8 | p[0];
          break;
        }
        default: {
          const std::uint32_t px = bpp == 16 ? U16(row + 2 * x) : U32(row + 4 * x);
          // Alpha comes from a mask when there is one, from the reserved top byte for 32-bit
          // BI_RGB, and is opaque otherwise; anyAlpha records any non-zero reserved byte.
          const int a = alphaMask ? alpha.Get(px) : bpp == 32 && compression == BI_RGB ? int(px >> 24) : 255;
          c = TColor32(a) << 24 | TColor32(red.Get(px)) << 16 | TColor32(green.Get(px)) << 8 | TColor32(blue.Get(px));
          if (bpp == 32 && compression == BI_RGB && !alphaMask && a != 0) anyAlpha = true;
          break;
        }
      }
      d[x] = c;
    }
  }
  bool transparent = alphaMask;
  if (bpp == 32 && compression == BI_RGB && !alphaMask) {
    // The fourth byte of a plain 32-bit BMP is reserved; writers that use it store alpha there.
    // When it is zero everywhere it carries nothing and the image is opaque.
    if (!anyAlpha) {
      for (int y = 0; y < tmp.Height(); ++y) {
        TColor32* d = tmp.ScanLine(y);
        for (int x = 0; x < tmp.Width(); ++x) d[x] |= 0xFF000000u;
      }
    }
    // hasAlpha is true with an alpha mask or a plain 32-bit file with some non-zero reserved byte,
    // false for every other file.
    transparent = anyAlpha;
  }
  dst.SetSize(tmp.Width(), tmp.Height());
  // After SetSize both bitmaps have the same size, so the pixels are copied in one block.
  std::memcpy(dst.Bits(), tmp.Bits(), std::size_t(tmp.Width()) * std::size_t(tmp.Height()) * sizeof(TColor32));
  if (hasAlpha) *hasAlpha = transparent;
}

std::vector<std::uint8_t> SaveBMPToMemory(const TBitmap32& src, bool withAlpha) {
  if (src.Empty()) Fail("cannot save an empty image");
  const std::uint64_t w = std::uint64_t(src.Width()), h = std::uint64_t(src.Height());
  // With alpha: 32 bits, the 124-byte header and BI_BITFIELDS with explicit masks, which the
  // loader reads back as an alpha mask. Without: 24-bit BI_RGB and the 40-byte header.
  const std::uint32_t bpp = withAlpha ? 32 : 24;
  const std::uint64_t stride = ((w * bpp + 31) / 32) * 4;
  const std::uint32_t hdrSize = withAlpha ? 124 : 40;
  const std::uint64_t offBits = 14 + hdrSize;
  const std::uint64_t total = offBits + stride * h;
  // The file-size field holds only 32 bits, so larger totals fail before anything is allocated.
  if (total > 0xFFFFFFFFu) Fail("image is too large for BMP");
  std::vector<std::uint8_t> b;
  b.reserve(std::size_t(total));
  b.push_back('B');
  b.push_back('M');
  Put32(b, std::uint32_t(total));
  Put32(b, 0);
  Put32(b, std::uint32_t(offBits));
  Put32(b, hdrSize);
  Put32(b, std::uint32_t(w));
  Put32(b, std::uint32_t(h));  // positive: bottom-up
  Put16(b, 1);
  Put16(b, bpp);
  Put32(b, withAlpha ? BI_BITFIELDS : BI_RGB);
  Put32(b, std::uint32_t(stride * h));
  Put32(b, 3780);  // 96 DPI in pixels per metre
  Put32(b, 3780);
  Put32(b, 0);
  Put32(b, 0);
  if (withAlpha) {
    // The masks follow the byte order of TColor32 in memory, so each pixel is written byte for
    // byte.
    Put32(b, 0x00FF0000u);
    Put32(b, 0x0000FF00u);
    Put32(b, 0x000000FFu);
    Put32(b, 0xFF000000u);
    Put32(b, 0x73524742u);               // 'sRGB' colour space
    for (int i = 0; i < 12; ++i) Put32(b, 0);  // end points (9) and gamma (3), unused for sRGB
    Put32(b, 4);                           // intent: LCS_GM_IMAGES
    Put32(b, 0);                           // profile data
    Put32(b, 0);                           // profile size
    Put32(b, 0);                           // reserved
  }
  // Counting y-- > 0 runs from h - 1 down to 0 without unsigned wrap-around; rows go bottom-up to
  // match the positive height.
  for (std::uint64_t y = h; y-- > 0;) {
    const TColor32* s = src.ScanLine(int(y));
    const std::size_t start = b.size();
    // At 24 bits, 5 pixels write 15 bytes and the padding loop adds one; 32-bit rows never need
    // padding.
    for (std::uint64_t x = 0; x < w; ++x) {
      const TColor32 c = s[x];
      // Bytes go low to high (B, G, R, then A), the in-memory order of TColor32; alpha is written
      // straight, not premultiplied.
      b.push_back(std::uint8_t(c));
      b.push_back(std::uint8_t(c >> 8));
      b.push_back(std::uint8_t(c >> 16));
      if (withAlpha) b.push_back(std::uint8_t(c >> 24));
    }
    while (b.size() - start < stride) b.push_back(0);
  }
  return b;
}

void SaveBMP(const TBitmap32& src, const std::string& fileName, bool withAlpha) {
  // Encoding errors throw before WriteImageFile is reached.
  WriteImageFile(fileName, SaveBMPToMemory(src, withAlpha));
}

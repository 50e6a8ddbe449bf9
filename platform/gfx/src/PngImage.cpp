// TPngImage: PNG decoding and encoding through libpng, conversion to and from TBitmap32.
//
// libpng reports errors by longjmp. The functions that call libpng keep only plain data in their
// frames (no objects with destructors), keep their state in a context struct reached through a
// pointer, and return an error text instead of throwing; the C++ callers turn that into
// EImageError after libpng has been cleaned up.
#include "gfx/PngImage.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "gfx/Codecs.h"

namespace {

// Lists the bit depths PNG allows for each colour type; for example, palette with 16 and RGB with
// 4 are refused. Both DecodePng and CreateBlank rely on it.
bool ValidPair(int colorType, int bitDepth) {
  switch (colorType) {
    case COLOR_GRAYSCALE:
      return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 || bitDepth == 16;
    case COLOR_PALETTE:
      return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8;
    case COLOR_RGB:
    case COLOR_GRAYSCALEALPHA:
    case COLOR_RGBALPHA:
      return bitDepth == 8 || bitDepth == 16;
    default:
      return false;
  }
}

// Colour samples per pixel stored in FData. Alpha lives apart in FAlpha, so grey-alpha counts 1
// and RGBA counts 3.
int ColorChannels(int colorType) {  // without alpha
  return (colorType == COLOR_RGB || colorType == COLOR_RGBALPHA) ? 3 : 1;
}

// The types whose alpha is kept in the separate FAlpha plane.
bool HasAlphaChannel(int colorType) { return colorType == COLOR_GRAYSCALEALPHA || colorType == COLOR_RGBALPHA; }

// ---- reading -------------------------------------------------------------------------------

struct TPngReadCtx {
  // LoadFromMemory callocs the context, so every field starts zero. The same pointer is given to
  // libpng as both the error pointer and the I/O pointer.
  const std::uint8_t* data;
  std::size_t size;
  // Bytes consumed so far by PngReadData; it never exceeds size.
  std::size_t pos;
  char error[200];
  // results
  png_uint_32 width, height;
  int bitDepth, colorType;
  std::uint8_t* raw;  // malloc'd, rowBytes * height, interleaved as in the file (alpha included)
  png_bytepp rows;    // malloc'd row pointers into raw (freed by DecodePng)
  // Bytes per raw row as reported by libpng, alpha samples included. For example, 8-bit RGBA with
  // width 10 gives 40.
  std::size_t rawRowBytes;
  png_color palette[256];
  // 0 means the file had no PLTE chunk.
  int numPalette;
  std::uint8_t trns[256];
  // numTrns counts the palette alpha entries. trnsColor and hasTrnsColor are used only for grey
  // and RGB colour keys.
  int numTrns;
  png_color_16 trnsColor;
  bool hasTrnsColor;
};

// Must not return. It formats the message into ctx->error and longjmps to the setjmp in DecodePng.
void PngReadError(png_structp png, png_const_charp msg) {
  auto* ctx = static_cast<TPngReadCtx*>(png_get_error_ptr(png));
  std::snprintf(ctx->error, sizeof ctx->error, "PNG: %s", msg ? msg : "decoding error");
  png_longjmp(png, 1);
}

// Warnings are dropped; the writer uses this function too.
void PngWarning(png_structp, png_const_charp) {}

// The test compares len with the bytes left, so it cannot overflow while pos <= size. Example:
// size 100, pos 90, len 20 gives 20 > 10, so the data is truncated.
void PngReadData(png_structp png, png_bytep out, png_size_t len) {
  auto* ctx = static_cast<TPngReadCtx*>(png_get_io_ptr(png));
  if (len > ctx->size - ctx->pos) {
    std::snprintf(ctx->error, sizeof ctx->error, "PNG: data is truncated");
    png_longjmp(png, 1);
  }
  std::memcpy(out, ctx->data + ctx->pos, len);
  ctx->pos += len;
}

// Returns nullptr on success or the error text (kept in ctx).
const char* DecodePng(TPngReadCtx* ctx) {
  // ctx becomes libpng's error pointer, so PngReadError can store its text there.
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, ctx, PngReadError, PngWarning);
  if (!png) return "PNG: out of memory";
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return "PNG: out of memory";
  }
  // Every png_error and failed read lands here. It destroys libpng's structures and frees rows and
  // raw; free accepts the null pointers they start with. raw is left null, so the caller never
  // frees it on failure.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(ctx->rows);
    ctx->rows = nullptr;
    std::free(ctx->raw);
    ctx->raw = nullptr;
    return ctx->error;
  }
  png_set_read_fn(png, ctx, PngReadData);
  // Sizes are checked below against our own limits; let libpng accept anything PNG allows.
  png_set_user_limits(png, 0x7fffffffu, 0x7fffffffu);
  png_read_info(png, info);
  int interlace = 0;
  // The interlace value is not needed here, because png_set_interlace_handling below makes
  // png_read_image assemble all passes.
  png_get_IHDR(png, info, &ctx->width, &ctx->height, &ctx->bitDepth, &ctx->colorType, &interlace, nullptr, nullptr);
  // png_error does not return; it jumps to the setjmp handler above.
  if (!ValidPair(ctx->colorType, ctx->bitDepth)) png_error(png, "invalid colour type / bit depth");
  const std::uint64_t pixels = std::uint64_t(ctx->width) * ctx->height;
  if (ctx->width == 0 || ctx->height == 0) png_error(png, "empty image");
  // Sides up to 0x7fffffff fit the int arguments of CreateBlank, which LoadFromMemory calls with
  // these values.
  if (ctx->width > 0x7fffffffu || ctx->height > 0x7fffffffu || pixels > kMaxImagePixels)
    png_error(png, "image is too large");
  png_colorp pal = nullptr;
  int numPal = 0;
  // pal points into libpng-owned memory that is freed with info, so it is copied into ctx.
  if (png_get_PLTE(png, info, &pal, &numPal) && pal) {
    if (numPal > 256) numPal = 256;
    std::memcpy(ctx->palette, pal, sizeof(png_color) * std::size_t(numPal));
    ctx->numPalette = numPal;
  }
  if (ctx->colorType == COLOR_PALETTE && ctx->numPalette == 0) png_error(png, "palette image without PLTE chunk");
  png_bytep trnsAlpha = nullptr;
  int numTrns = 0;
  png_color_16p trnsColor = nullptr;
  // Palette alpha entries are kept for palette images, and a colour key for grey and RGB. A tRNS
  // chunk on any other type is ignored.
  if (png_get_tRNS(png, info, &trnsAlpha, &numTrns, &trnsColor)) {
    if (ctx->colorType == COLOR_PALETTE && trnsAlpha && numTrns > 0) {
      if (numTrns > 256) numTrns = 256;
      std::memcpy(ctx->trns, trnsAlpha, std::size_t(numTrns));
      ctx->numTrns = numTrns;
    } else if ((ctx->colorType == COLOR_GRAYSCALE || ctx->colorType == COLOR_RGB) && trnsColor) {
      ctx->trnsColor = *trnsColor;
      ctx->hasTrnsColor = true;
    }
  }
  const int passes = png_set_interlace_handling(png);
  // No transformations are set apart from interlace handling, so rows arrive packed exactly as in
  // the file.
  png_read_update_info(png, info);
  ctx->rawRowBytes = png_get_rowbytes(png, info);
  const std::uint64_t rawSize = std::uint64_t(ctx->rawRowBytes) * ctx->height;
  // Deflate expands at most about 1032:1; more declared data than that cannot be in the input.
  if (rawSize / 1100 > ctx->size) png_error(png, "data is truncated (image larger than the data can hold)");
  // Zeroed: libpng leaves the padding bits of packed rows untouched.
  ctx->raw = static_cast<std::uint8_t*>(std::calloc(std::size_t(rawSize), 1));
  // One row pointer per image row, all pointing into raw.
  ctx->rows = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * ctx->height));
  if (!ctx->raw || !ctx->rows) png_error(png, "out of memory");
  for (png_uint_32 y = 0; y < ctx->height; ++y) ctx->rows[y] = ctx->raw + std::size_t(y) * ctx->rawRowBytes;
  (void)passes;
  png_read_image(png, ctx->rows);
  png_read_end(png, nullptr);
  // On success raw is kept for LoadFromMemory, while rows and the libpng structures are released.
  png_destroy_read_struct(&png, &info, nullptr);
  std::free(ctx->rows);
  ctx->rows = nullptr;
  return nullptr;
}

// ---- writing -------------------------------------------------------------------------------

struct TPngWriteCtx {
  // The output buffer grown by PngWriteData; SaveToMemory frees it on success and on failure.
  std::uint8_t* out;
  std::size_t size;
  std::size_t capacity;
  char error[200];
  std::uint8_t* row;  // malloc'd row buffer (freed by EncodePng)
};

// Same scheme as PngReadError, jumping to the setjmp in EncodePng.
void PngWriteError(png_structp png, png_const_charp msg) {
  auto* ctx = static_cast<TPngWriteCtx*>(png_get_error_ptr(png));
  std::snprintf(ctx->error, sizeof ctx->error, "PNG: %s", msg ? msg : "encoding error");
  png_longjmp(png, 1);
}

// The buffer starts at 4096 bytes and doubles until the chunk fits. Example: size 4000, capacity
// 4096, len 200 grows it to 8192.
void PngWriteData(png_structp png, png_bytep data, png_size_t len) {
  auto* ctx = static_cast<TPngWriteCtx*>(png_get_io_ptr(png));
  if (len > ctx->capacity - ctx->size) {
    std::size_t cap = ctx->capacity ? ctx->capacity : 4096;
    while (cap - ctx->size < len) cap *= 2;
    auto* p = static_cast<std::uint8_t*>(std::realloc(ctx->out, cap));
    if (!p) png_error(png, "out of memory");
    ctx->out = p;
    ctx->capacity = cap;
  }
  std::memcpy(ctx->out + ctx->size, data, len);
  ctx->size += len;
}

// Nothing to flush for an in-memory buffer.
void PngFlush(png_structp) {}

// A plain-data description of the image, filled by SaveToMemory. Its pointers borrow the image's
// vectors and a stack palette, so it must not outlive that call.
struct TPngWriteJob {
  int width, height, colorType, bitDepth;
  const std::uint8_t* data;   // colour scan lines
  std::size_t rowBytes;
  const std::uint8_t* alpha;  // width bytes per row, types 4 and 6
  const png_color* palette;
  int numPalette;
  const std::uint8_t* trns;
  int numTrns;
  png_color_16 trnsColor;
  bool hasTrnsColor;
};

// Returns nullptr or the error text, mirroring DecodePng.
const char* EncodePng(const TPngWriteJob* job, TPngWriteCtx* ctx) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, ctx, PngWriteError, PngWarning);
  if (!png) return "PNG: out of memory";
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return "PNG: out of memory";
  }
  // Frees the row buffer; ctx->out stays allocated for the caller to free.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::free(ctx->row);
    ctx->row = nullptr;
    return ctx->error;
  }
  png_set_write_fn(png, ctx, PngWriteData, PngFlush);
  png_set_IHDR(png, info, png_uint_32(job->width), png_uint_32(job->height), job->bitDepth, job->colorType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // A palette image must have a PLTE chunk, so an image without palette entries is written with
  // one black entry.
  if (job->colorType == COLOR_PALETTE) {
    png_color dummy{0, 0, 0};
    png_set_PLTE(png, info, job->numPalette > 0 ? job->palette : &dummy, job->numPalette > 0 ? job->numPalette : 1);
    if (job->numTrns > 0) png_set_tRNS(png, info, job->trns, job->numTrns, nullptr);
  } else if (job->hasTrnsColor) {
    png_color_16 c = job->trnsColor;
    png_set_tRNS(png, info, nullptr, 0, &c);
  }
  png_write_info(png, info);
  const bool alpha = HasAlphaChannel(job->colorType);
  const int bytesPerSample = job->bitDepth / 8;
  const int channels = ColorChannels(job->colorType);
  // Types without alpha are written exactly as stored. With alpha, each output pixel is its colour
  // samples followed by one alpha sample, so 8-bit RGBA with width 10 takes 40 bytes.
  std::size_t outRowBytes = job->rowBytes;
  if (alpha) outRowBytes = std::size_t(job->width) * std::size_t(channels + 1) * std::size_t(bytesPerSample);
  // Never asks malloc for zero bytes.
  ctx->row = static_cast<std::uint8_t*>(std::malloc(outRowBytes ? outRowBytes : 1));
  if (!ctx->row) png_error(png, "out of memory");
  std::uint8_t* const row = ctx->row;
  for (int y = 0; y < job->height; ++y) {
    const std::uint8_t* src = job->data + std::size_t(y) * job->rowBytes;
    if (!alpha) {
      std::memcpy(row, src, job->rowBytes);
    } else {
      // The alpha plane holds one byte per pixel even when the bit depth is 16.
      const std::uint8_t* a = job->alpha + std::size_t(y) * std::size_t(job->width);
      std::uint8_t* d = row;
      const int colorBytes = channels * bytesPerSample;
      for (int x = 0; x < job->width; ++x) {
        std::memcpy(d, src, std::size_t(colorBytes));
        d += colorBytes;
        src += colorBytes;
        *d++ = a[x];
        if (bytesPerSample == 2) *d++ = a[x];  // 8-bit alpha widened: v * 257
      }
    }
    // Rows are handed over one at a time.
    png_write_row(png, row);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::free(ctx->row);
  ctx->row = nullptr;
  return nullptr;
}

// Reads a big-endian 16-bit sample as PNG stores it: bytes 0x12, 0x34 give 0x1234.
std::uint16_t Sample16(const std::uint8_t* p) { return std::uint16_t(p[0] << 8 | p[1]); }

// Value of the packed sample x of a row with bit depth d (1, 2, 4, 8) or the high byte for 16.
int SampleAt(const std::uint8_t* row, int x, int depth) {
  // Samples are packed from the most significant bit. Example: depth 2, x = 5 reads byte 1 shifted
  // right by 6 - 2 = 4.
  switch (depth) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 2: return (row[x >> 2] >> (6 - 2 * (x & 3))) & 3;
    case 4: return (row[x >> 1] >> (4 - 4 * (x & 1))) & 15;
    case 8: return row[x];
    default: return row[2 * x];
  }
}

// Stretches a low-depth sample to 0..255, so 2-bit 3 and 4-bit 15 both give 255.
int ScaleTo8(int v, int depth) {
  switch (depth) {
    case 1: return v ? 255 : 0;
    case 2: return v * 85;
    case 4: return v * 17;
    default: return v;
  }
}

}  // namespace

// Counts colour bits only, without alpha; 8-bit RGBA gives 24. CopyBlock depends on this.
int TPngImage::BitsPerPixel() const { return ColorChannels(FColorType) * FBitDepth; }

// Everything is validated and built in locals before any member changes, so a throw leaves the
// image as it was. Negative sizes become 0. Row bytes round up: a 4-bit palette image of width 10
// takes (40 + 7) / 8 = 5 bytes. Palette and transparency are cleared.
void TPngImage::CreateBlank(TPngColorType colorType, int bitDepth, int width, int height) {
  if (!ValidPair(colorType, bitDepth)) throw std::invalid_argument("TPngImage: invalid colour type / bit depth");
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  const std::uint64_t pixels = std::uint64_t(width) * std::uint64_t(height);
  if (pixels > kMaxImagePixels) throw std::length_error("TPngImage: image is too large");
  const std::size_t rowBytes =
      std::size_t((std::uint64_t(width) * std::uint64_t(ColorChannels(colorType)) * std::uint64_t(bitDepth) + 7) / 8);
  std::vector<std::uint8_t> data(rowBytes * std::size_t(height), 0);
  std::vector<std::uint8_t> alpha;
  if (HasAlphaChannel(colorType)) alpha.assign(std::size_t(pixels), 0);
  FWidth = width;
  FHeight = height;
  FColorType = colorType;
  FBitDepth = bitDepth;
  FRowBytes = rowBytes;
  FData = std::move(data);
  FAlpha = std::move(alpha);
  FPalette.clear();
  FTrns.clear();
}

// Returns nullptr for types without an alpha plane; otherwise rows are FWidth bytes apart.
std::uint8_t* TPngImage::AlphaScanline(int y) {
  return FAlpha.empty() ? nullptr : FAlpha.data() + std::size_t(y) * std::size_t(FWidth);
}

const std::uint8_t* TPngImage::AlphaScanline(int y) const {
  return FAlpha.empty() ? nullptr : FAlpha.data() + std::size_t(y) * std::size_t(FWidth);
}

// Only the low 24 bits, 0x00RRGGBB, are kept from each entry.
void TPngImage::SetPalette(const std::vector<std::uint32_t>& palette) {
  if (palette.size() > 256) throw std::invalid_argument("TPngImage: a palette has at most 256 entries");
  FPalette = palette;
  for (auto& c : FPalette) c &= 0x00FFFFFFu;
}

// An empty vector clears the transparency for any type. Grey and RGB keys are big-endian 16-bit
// samples, as Sample16 reads them.
void TPngImage::SetTransparency(const std::vector<std::uint8_t>& trns) {
  if (trns.empty()) {
    FTrns.clear();
    return;
  }
  switch (FColorType) {
    case COLOR_PALETTE:
      if (trns.size() > 256) throw std::invalid_argument("TPngImage: tRNS has at most 256 entries");
      break;
    case COLOR_GRAYSCALE:
      if (trns.size() != 2) throw std::invalid_argument("TPngImage: grey tRNS is 2 bytes");
      break;
    case COLOR_RGB:
      if (trns.size() != 6) throw std::invalid_argument("TPngImage: RGB tRNS is 6 bytes");
      break;
    default:
      throw std::invalid_argument("TPngImage: tRNS is not allowed with an alpha channel");
  }
  FTrns = trns;
}

// Decodes into the local img, so *this is replaced only once everything has succeeded.
void TPngImage::LoadFromMemory(const std::uint8_t* data, std::size_t size) {
  if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) throw EImageError("PNG: not a PNG file (bad signature)");
  auto* ctx = static_cast<TPngReadCtx*>(std::calloc(1, sizeof(TPngReadCtx)));
  if (!ctx) throw EImageError("PNG: out of memory");
  ctx->data = data;
  ctx->size = size;
  // On failure DecodePng has already freed raw, so only ctx is freed here. err points into ctx,
  // which is why the message is copied before the free.
  const char* err = DecodePng(ctx);
  if (err) {
    std::string msg = err;
    std::free(ctx);
    throw EImageError(msg);
  }
  // After a successful decode, the guard frees raw and the context on every exit.
  struct TFree {
    TPngReadCtx* c;
    ~TFree() {
      std::free(c->raw);
      std::free(c);
    }
  } guard{ctx};

  TPngImage img;
  // DecodePng has already checked the colour type, bit depth and size, so CreateBlank's checks
  // pass here.
  img.CreateBlank(TPngColorType(ctx->colorType), ctx->bitDepth, int(ctx->width), int(ctx->height));
  const bool alpha = HasAlphaChannel(ctx->colorType);
  const int bps = ctx->bitDepth == 16 ? 2 : 1;
  const int colorBytes = ColorChannels(ctx->colorType) * bps;
  for (int y = 0; y < img.FHeight; ++y) {
    const std::uint8_t* src = ctx->raw + std::size_t(y) * ctx->rawRowBytes;
    std::uint8_t* dst = img.Scanline(y);
    // Without alpha, file rows and stored rows are packed alike and have the same length.
    if (!alpha) {
      std::memcpy(dst, src, img.FRowBytes);
    } else {
      std::uint8_t* a = img.AlphaScanline(y);
      // Splits interleaved pixels into colour bytes and one alpha byte. For 16-bit grey-alpha,
      // colorBytes and bps are both 2.
      for (int x = 0; x < img.FWidth; ++x) {
        std::memcpy(dst, src, std::size_t(colorBytes));
        dst += colorBytes;
        src += colorBytes;
        a[x] = src[0];  // 8-bit alpha, or the high byte of a 16-bit one
        src += bps;
      }
    }
  }
  // Palette entries are packed as 0x00RRGGBB, the form SetPalette keeps.
  for (int i = 0; i < ctx->numPalette; ++i)
    img.FPalette.push_back(std::uint32_t(ctx->palette[i].red) << 16 | std::uint32_t(ctx->palette[i].green) << 8 |
                           ctx->palette[i].blue);
  // Palette alpha is copied as it is. A colour key is turned back into big-endian bytes, 2 for
  // grey and 6 for RGB, matching SetTransparency.
  if (ctx->colorType == COLOR_PALETTE) {
    img.FTrns.assign(ctx->trns, ctx->trns + ctx->numTrns);
  } else if (ctx->hasTrnsColor) {
    auto put16 = [&](std::uint16_t v) {
      img.FTrns.push_back(std::uint8_t(v >> 8));
      img.FTrns.push_back(std::uint8_t(v & 0xFF));
    };
    if (ctx->colorType == COLOR_GRAYSCALE) {
      put16(ctx->trnsColor.gray);
    } else {
      put16(ctx->trnsColor.red);
      put16(ctx->trnsColor.green);
      put16(ctx->trnsColor.blue);
    }
  }
  *this = std::move(img);
}

void TPngImage::LoadFromFile(const std::string& fileName) {
  const std::vector<std::uint8_t> bytes = ReadImageFile(fileName);
  LoadFromMemory(bytes.data(), bytes.size());
}

// Builds a write job from the members and leaves the libpng calls to EncodePng.
std::vector<std::uint8_t> TPngImage::SaveToMemory() const {
  if (Empty()) throw EImageError("PNG: cannot save an empty image");
  TPngWriteJob job{};
  job.width = FWidth;
  job.height = FHeight;
  job.colorType = FColorType;
  job.bitDepth = FBitDepth;
  job.data = FData.data();
  job.rowBytes = FRowBytes;
  job.alpha = FAlpha.data();
  // Only the first numPalette entries of this stack array are filled.
  png_color pal[256];
  for (std::size_t i = 0; i < FPalette.size() && i < 256; ++i)
    pal[i] = png_color{png_byte(FPalette[i] >> 16), png_byte(FPalette[i] >> 8), png_byte(FPalette[i])};
  job.palette = pal;
  job.numPalette = int(std::min<std::size_t>(FPalette.size(), 256));
  if (FColorType == COLOR_PALETTE) {
    job.trns = FTrns.data();
    // Capped at the palette size, or at 1 for the dummy entry. Example: 4 palette entries with 10
    // tRNS bytes writes 4.
    job.numTrns = int(std::min<std::size_t>(FTrns.size(), std::size_t(std::max(job.numPalette, 1))));
  } else if (FColorType == COLOR_GRAYSCALE && FTrns.size() == 2) {
    job.hasTrnsColor = true;
    job.trnsColor.gray = Sample16(FTrns.data());
  } else if (FColorType == COLOR_RGB && FTrns.size() == 6) {
    job.hasTrnsColor = true;
    job.trnsColor.red = Sample16(FTrns.data());
    job.trnsColor.green = Sample16(FTrns.data() + 2);
    job.trnsColor.blue = Sample16(FTrns.data() + 4);
  }
  // Zeroed: out is null and capacity 0, so the first write allocates 4096 bytes.
  TPngWriteCtx ctx{};
  const char* err = EncodePng(&job, &ctx);
  if (err) {
    std::string msg = err;
    // out may hold partial output from a failed encode.
    std::free(ctx.out);
    throw EImageError(msg);
  }
  std::vector<std::uint8_t> out(ctx.out, ctx.out + ctx.size);
  std::free(ctx.out);
  return out;
}

void TPngImage::SaveToFile(const std::string& fileName) const { WriteImageFile(fileName, SaveToMemory()); }

void TPngImage::Assign(const TPngImage& src) {
  // Skips self-assignment.
  if (&src == this) return;
  *this = src;
}

// Produces 0xAARRGGBB pixels. 16-bit samples keep their high byte, and lower depths are stretched
// by ScaleTo8.
void TPngImage::AssignTo(TBitmap32& dst) const {
  if (Empty()) {
    dst.SetSize(0, 0);
    return;
  }
  dst.SetSize(FWidth, FHeight);
  const int depth = FBitDepth;
  const int maxSample = depth == 16 ? 65535 : (1 << depth) - 1;
  // Colour key of types 0 and 2, compared at the file's precision.
  bool keyed = false;
  std::uint16_t key[3] = {0, 0, 0};
  // The key is compared at full precision: a 16-bit grey key 0x1234 matches only 0x1234, not every
  // 0x12xx.
  if (FColorType == COLOR_GRAYSCALE && FTrns.size() == 2) {
    keyed = true;
    key[0] = Sample16(FTrns.data());
  } else if (FColorType == COLOR_RGB && FTrns.size() == 6) {
    keyed = true;
    for (int i = 0; i < 3; ++i) key[i] = Sample16(FTrns.data() + 2 * i);
  }
  (void)maxSample;
  for (int y = 0; y < FHeight; ++y) {
    const std::uint8_t* row = Scanline(y);
    const std::uint8_t* a = AlphaScanline(y);
    TColor32* d = dst.ScanLine(y);
    for (int x = 0; x < FWidth; ++x) {
      int r, g, b, al = 255;
      switch (FColorType) {
        case COLOR_GRAYSCALE:
        case COLOR_GRAYSCALEALPHA: {
          int v;
          std::uint16_t full;
          if (depth == 16) {
            full = Sample16(row + 2 * x);
            v = full >> 8;
          } else {
            full = std::uint16_t(SampleAt(row, x, depth));
            v = ScaleTo8(full, depth);
          }
          r = g = b = v;
          // At low depths the raw sample is compared, so a 4-bit key of 5 matches sample 5, which
          // is drawn as 85.
          if (keyed && full == key[0]) al = 0;
          break;
        }
        case COLOR_PALETTE: {
          const int idx = SampleAt(row, x, depth);
          if (std::size_t(idx) < FPalette.size()) {
            const std::uint32_t c = FPalette[std::size_t(idx)];
            r = int(c >> 16 & 0xFF);
            g = int(c >> 8 & 0xFF);
            b = int(c & 0xFF);
          } else {
            r = g = b = 0;  // index outside the palette: black
          }
          // Indices without a tRNS entry stay opaque.
          if (std::size_t(idx) < FTrns.size()) al = FTrns[std::size_t(idx)];
          break;
        }
        default: {  // RGB, RGBA
          if (depth == 16) {
            const std::uint8_t* p = row + 6 * x;
            const std::uint16_t rr = Sample16(p), gg = Sample16(p + 2), bb = Sample16(p + 4);
            r = rr >> 8;
            g = gg >> 8;
            b = bb >> 8;
            if (keyed && rr == key[0] && gg == key[1] && bb == key[2]) al = 0;
          } else {
            const std::uint8_t* p = row + 3 * x;
            r = p[0];
            g = p[1];
            b = p[2];
            // 8-bit samples are compared with the 16-bit key, so only keys below 256 can match.
            if (keyed && r == key[0] && g == key[1] && b == key[2]) al = 0;
          }
          break;
        }
      }
      // For types 4 and 6 the alpha plane decides the alpha.
      if (a) al = a[x];
      d[x] = TColor32(al) << 24 | TColor32(r) << 16 | TColor32(g) << 8 | TColor32(b);
    }
  }
}

// Builds 8-bit RGB, or RGBA when withAlpha is set, taking R, G, B and A from bits 16, 8, 0 and 24.
// Without withAlpha the alpha is dropped. *this changes only at the end.
void TPngImage::AssignFrom(const TBitmap32& src, bool withAlpha) {
  TPngImage img;
  img.CreateBlank(withAlpha ? COLOR_RGBALPHA : COLOR_RGB, 8, src.Width(), src.Height());
  for (int y = 0; y < img.FHeight; ++y) {
    const TColor32* s = src.ScanLine(y);
    std::uint8_t* d = img.Scanline(y);
    std::uint8_t* a = img.AlphaScanline(y);
    for (int x = 0; x < img.FWidth; ++x) {
      const TColor32 c = s[x];
      *d++ = std::uint8_t(c >> 16);
      *d++ = std::uint8_t(c >> 8);
      *d++ = std::uint8_t(c);
      if (a) a[x] = std::uint8_t(c >> 24);
    }
  }
  *this = std::move(img);
}

// If this image is empty or has a different format, it is recreated as w by h and the block goes
// to 0, 0. Palette and transparency are always taken from src.
void TPngImage::CopyBlock(const TPngImage& src, int srcX, int srcY, int w, int h, int dstX, int dstY) {
  if (w < 0 || h < 0 || srcX < 0 || srcY < 0 || std::int64_t(srcX) + w > src.FWidth ||
      std::int64_t(srcY) + h > src.FHeight)
    throw std::out_of_range("TPngImage: block outside the source image");
  if (Empty() || FColorType != src.FColorType || FBitDepth != src.FBitDepth) {
    CreateBlank(src.FColorType, src.FBitDepth, w, h);
    dstX = dstY = 0;
  }
  if (dstX < 0 || dstY < 0 || std::int64_t(dstX) + w > FWidth || std::int64_t(dstY) + h > FHeight)
    throw std::out_of_range("TPngImage: block outside the destination image");
  FPalette = src.FPalette;
  FTrns = src.FTrns;
  const int bpp = BitsPerPixel();
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* s = src.Scanline(srcY + y);
    std::uint8_t* d = Scanline(dstY + y);
    // Whole-byte pixels are copied per row; 16-bit RGB, for example, copies 6 bytes per pixel.
    if (bpp % 8 == 0) {
      const std::size_t b = std::size_t(bpp / 8);
      std::memcpy(d + std::size_t(dstX) * b, s + std::size_t(srcX) * b, std::size_t(w) * b);
    } else {
      for (int x = 0; x < w; ++x) {
        const std::size_t sb = std::size_t(srcX + x) * std::size_t(bpp);
        const std::size_t db = std::size_t(dstX + x) * std::size_t(bpp);
        const int mask = (1 << bpp) - 1;
        // Example: bpp 2 with sb = 10 reads byte 1 at bit offset 2, shifted right by 8 - 2 - 2 =
        // 4.
        const int v = (s[sb / 8] >> (8 - bpp - int(sb % 8))) & mask;
        const int shift = 8 - bpp - int(db % 8);
        d[db / 8] = std::uint8_t((d[db / 8] & ~(mask << shift)) | (v << shift));
      }
    }
    // Both images have the same colour type here, so when src has an alpha plane this image has
    // one too.
    if (const std::uint8_t* sa = src.AlphaScanline(srcY + y))
      std::memcpy(AlphaScanline(dstY + y) + dstX, sa + srcX, std::size_t(w));
  }
}

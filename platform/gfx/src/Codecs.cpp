// Format detection, file access and the PNG entry points of the image codecs.
#include "gfx/Codecs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "gfx/Bitmap32.h"
#include "gfx/PngImage.h"

// Checks signatures in order: the 8-byte PNG signature, then FF D8 FF for JPEG, then "BM" for BMP.
// Each test first checks size, so a buffer too short for a signature, or a null pointer, gives
// Unknown instead of a read past the end.
TImageFormat DetectImageFormat(const std::uint8_t* data, std::size_t size) {
  static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (!data) return TImageFormat::Unknown;
  if (size >= 8 && std::memcmp(data, kPng, 8) == 0) return TImageFormat::PNG;
  if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return TImageFormat::JPEG;
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') return TImageFormat::BMP;
  return TImageFormat::Unknown;
}

// hasAlpha may be null. JPEG decoding reports no alpha, so it is set false here. Empty input and
// unrecognised data both throw EImageError, each with its own message.
void LoadBitmap32FromMemory(TBitmap32& dst, const std::uint8_t* data, std::size_t size, bool* hasAlpha) {
  switch (DetectImageFormat(data, size)) {
    case TImageFormat::PNG:
      LoadPNGToBitmap32(dst, data, size, hasAlpha);
      return;
    case TImageFormat::JPEG:
      LoadJPEGToBitmap32(dst, data, size);
      if (hasAlpha) *hasAlpha = false;
      return;
    case TImageFormat::BMP:
      LoadBMPToBitmap32(dst, data, size, hasAlpha);
      return;
    default:
      throw EImageError(size == 0 ? "Image: no data" : "Image: unknown format (not PNG, JPEG or BMP)");
  }
}

// Errors from decoding are rethrown with the file name appended. Errors from ReadImageFile already
// name the file and pass through unchanged.
void LoadBitmap32FromFile(TBitmap32& dst, const std::string& fileName, bool* hasAlpha) {
  const std::vector<std::uint8_t> bytes = ReadImageFile(fileName);
  try {
    LoadBitmap32FromMemory(dst, bytes.data(), bytes.size(), hasAlpha);
  } catch (const EImageError& e) {
    throw EImageError(std::string(e.what()) + " in \"" + fileName + "\"");
  }
}

namespace {
// Deleter for unique_ptr, so the file is closed on every exit path, throws included.
struct TFileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
}  // namespace

// Reads in 64 KiB chunks until a read comes back short; a 100000-byte file reads 65536, then
// 34464, then stops. A short read means either end of file or an error, so ferror afterwards tells
// the two apart.
std::vector<std::uint8_t> ReadImageFile(const std::string& fileName) {
  std::unique_ptr<std::FILE, TFileCloser> f(std::fopen(fileName.c_str(), "rb"));
  if (!f) throw EImageError("Image: cannot open \"" + fileName + "\": " + std::strerror(errno));
  std::vector<std::uint8_t> out;
  std::uint8_t buf[65536];
  for (;;) {
    const std::size_t n = std::fread(buf, 1, sizeof buf, f.get());
    out.insert(out.end(), buf, buf + n);
    if (n < sizeof buf) break;
  }
  if (std::ferror(f.get())) throw EImageError("Image: cannot read \"" + fileName + "\"");
  return out;
}

void WriteImageFile(const std::string& fileName, const std::vector<std::uint8_t>& data) {
  std::unique_ptr<std::FILE, TFileCloser> f(std::fopen(fileName.c_str(), "wb"));
  if (!f) throw EImageError("Image: cannot create \"" + fileName + "\": " + std::strerror(errno));
  // Empty data skips fwrite and leaves an empty file.
  if (!data.empty() && std::fwrite(data.data(), 1, data.size(), f.get()) != data.size())
    throw EImageError("Image: cannot write \"" + fileName + "\"");
  // release() takes the file from the deleter so it is not closed twice. fclose is checked because
  // buffered data may fail only when flushed.
  if (std::fclose(f.release()) != 0) throw EImageError("Image: cannot write \"" + fileName + "\"");
}

void LoadPNGToBitmap32(TBitmap32& dst, const std::uint8_t* data, std::size_t size, bool* hasAlpha) {
  TPngImage png;
  png.LoadFromMemory(data, size);
  png.AssignTo(dst);  // decoding is complete: nothing can fail after dst changes
  if (hasAlpha) *hasAlpha = png.HasAlpha();
}

std::vector<std::uint8_t> SavePNGToMemory(const TBitmap32& src, bool withAlpha) {
  TPngImage png;
  png.AssignFrom(src, withAlpha);
  return png.SaveToMemory();
}

// Encoding finishes before the file is opened, so a failed encode leaves any existing file
// untouched.
void SavePNG(const TBitmap32& src, const std::string& fileName, bool withAlpha) {
  WriteImageFile(fileName, SavePNGToMemory(src, withAlpha));
}

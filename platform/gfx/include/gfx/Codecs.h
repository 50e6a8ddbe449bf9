// Image file codecs: PNG, JPEG and BMP into and out of TBitmap32.
//
// Readers detect the format by its signature, never by the file name. Every failure (unreadable
// file, unknown format, corrupt or truncated data, unsupported variant, a size over the limits)
// throws EImageError with a message naming the format and the problem; bad input never crashes
// and sizes are checked before anything is allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

class TBitmap32;

class EImageError : public std::runtime_error {
 public:
  explicit EImageError(const std::string& msg) : std::runtime_error(msg) {}
};

enum class TImageFormat { Unknown, PNG, JPEG, BMP };

// Largest image the readers accept: 2^28 pixels (1 GiB of 32-bit pixels), and each side at
// most 65535 pixels for BMP. Larger declared sizes are refused before allocating.
constexpr std::uint64_t kMaxImagePixels = std::uint64_t(1) << 28;
constexpr int kMaxBmpSide = 65535;

TImageFormat DetectImageFormat(const std::uint8_t* data, std::size_t size);

// Decodes PNG, JPEG or BMP into dst (straight alpha). hasAlpha, when given, receives whether the
// image carries transparency: PNG colour types 4 and 6 or a tRNS chunk; BMP with an alpha mask
// or a 32-bit BMP whose fourth bytes are not all zero; never for JPEG. On failure dst is left
// unchanged.
void LoadBitmap32FromMemory(TBitmap32& dst, const std::uint8_t* data, std::size_t size, bool* hasAlpha = nullptr);
void LoadBitmap32FromFile(TBitmap32& dst, const std::string& fileName, bool* hasAlpha = nullptr);

// Reads a whole file; throws EImageError when it cannot be read.
std::vector<std::uint8_t> ReadImageFile(const std::string& fileName);
void WriteImageFile(const std::string& fileName, const std::vector<std::uint8_t>& data);

// PNG: 8-bit RGBA (colour type 6) with alpha, 8-bit RGB (colour type 2) without.
std::vector<std::uint8_t> SavePNGToMemory(const TBitmap32& src, bool withAlpha = true);
void SavePNG(const TBitmap32& src, const std::string& fileName, bool withAlpha = true);

// JPEG: baseline, 4:2:0 below quality 90 and 4:4:4 from 90 up; quality is clamped to 1..100.
// Alpha is dropped (the colour channels are written as they are).
std::vector<std::uint8_t> SaveJPEGToMemory(const TBitmap32& src, int quality = 90);
void SaveJPEG(const TBitmap32& src, const std::string& fileName, int quality = 90);

// BMP: 32 bits per pixel with an alpha mask (BITMAPV5HEADER) when withAlpha, otherwise 24 bits
// per pixel (BITMAPINFOHEADER). Rows bottom-up.
std::vector<std::uint8_t> SaveBMPToMemory(const TBitmap32& src, bool withAlpha = true);
void SaveBMP(const TBitmap32& src, const std::string& fileName, bool withAlpha = true);

// Individual decoders (used by LoadBitmap32FromMemory once the signature is known).
void LoadPNGToBitmap32(TBitmap32& dst, const std::uint8_t* data, std::size_t size, bool* hasAlpha);
void LoadJPEGToBitmap32(TBitmap32& dst, const std::uint8_t* data, std::size_t size);
void LoadBMPToBitmap32(TBitmap32& dst, const std::uint8_t* data, std::size_t size, bool* hasAlpha);

// Colour, string, file, path and rectangle helpers, the installation folder from the registry and
// image conversions.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "uKxComm.h"
#include "uKxImageScope.h"
#include "vcl/Classes.h"
#include "vcl/Graphics.h"
#include "vcl/ImgList.h"
#include "vcl/SysUtils.h"

// ---- Colours ----

TColor WebColorToTColor(std::uint32_t C) {
  // A value that fits in 24 bits is read as RRGGBB and its outer bytes swapped, 0x336699 giving
  // 0x996633; a larger one has all four bytes reversed, 0x11223344 giving 0x44332211. A four-byte
  // value whose top byte is 0 takes the first path.
  if (C <= 0xFFFFFF) return TColor(((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF));
  return TColor(((C & 0xFF) << 24) | ((C & 0xFF00) << 8) | ((C >> 8) & 0xFF00) | (C >> 24));
}

// Red is the low byte; the top byte is dropped.
void TColor2RGB(TColor Color, std::uint8_t& R, std::uint8_t& G, std::uint8_t& B) {
  R = std::uint8_t(Color & 0xFF);
  G = std::uint8_t((Color >> 8) & 0xFF);
  B = std::uint8_t((Color >> 16) & 0xFF);
}

// ---- Files ----

std::string ReadUTF8File(const std::string& FileName) {
  // A missing path, one that is not a regular file and a file that will not open all raise
  // Exception; the error code keeps filesystem errors from being thrown instead.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(FileName, ec)) throw Exception(Format("File does not exist: %s", FileName.c_str()));
  std::ifstream in(FileName, std::ios::binary);
  if (!in) throw Exception(Format("File does not exist: %s", FileName.c_str()));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A leading UTF-8 byte order mark is removed; the rest of the bytes are returned unchecked.
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return text;
}

void WriteUTF8File(const std::string& Text, const std::string& FileName) {
  // The text is split into the list's lines and written by SaveToFile, which decides the line
  // breaks and encoding on disk.
  TStringList lines;
  lines.SetText(Text);
  lines.SaveToFile(FileName);
}

// ---- Strings ----

bool ExtractBetweenStrings(const TStrings* Source, TStrings& Dest, const std::string& StartMark,
                           const std::string& EndMark, bool CaseSensitive) {
  // Returns false and leaves Dest as it was when there are no lines or either mark is not found.
  if (!Source || Source->Count() == 0) return false;
  const std::string start = Trim(StartMark), end = Trim(EndMark);
  auto same = [&](const std::string& line, const std::string& mark) {
    const std::string t = Trim(line);
    return CaseSensitive ? t == mark : SameText(t, mark);
  };
  int first = -1, last = -1;
  for (int i = 0; i < Source->Count(); ++i)
    if (same(Source->Get(i), start)) {
      first = i;
      break;
    }
  if (first < 0) return false;
  // The end mark is searched only after the start line, so equal marks need two matching lines.
  // Example: lines a, [x], b, [/x] with marks [x] and [/x] append [x], b, [/x].
  for (int i = first + 1; i < Source->Count(); ++i)
    if (same(Source->Get(i), end)) {
      last = i;
      break;
    }
  if (last < 0) return false;
  // Lines are appended to Dest, not replacing it; EndUpdate runs also when Add throws.
  Dest.BeginUpdate();
  try {
    for (int i = first; i <= last; ++i) Dest.Add(Source->Get(i));
  } catch (...) {
    Dest.EndUpdate();
    throw;
  }
  Dest.EndUpdate();
  return true;
}

namespace {
// Byte length of the UTF-8 sequence starting with b (1 for stray bytes).
int Utf8Len(unsigned char b) {
  // Lead bytes F0 to F7 give 4, E0 to EF 3, C0 to DF 2; F8 to FF, ASCII and continuation bytes
  // count as one.
  if (b >= 0xF0 && b < 0xF8) return 4;
  if (b >= 0xE0) return b < 0xF0 ? 3 : 1;
  if (b >= 0xC0) return 2;
  return 1;
}

// An optional sign followed by at least one ASCII digit; a lone sign or an empty piece fails.
bool IsIntPiece(const std::string& p) {
  std::size_t i = 0;
  if (i < p.size() && (p[i] == '+' || p[i] == '-')) ++i;
  if (i == p.size()) return false;
  for (; i < p.size(); ++i)
    if (p[i] < '0' || p[i] > '9') return false;
  return true;
}
}  // namespace

// S is cut into pieces of up to five UTF-8 sequences, each checked by IsIntPiece: 1234567 gives
// 12345 and 67 and passes, 12a fails. Any number of digits passes, with no range check.
bool IsIntString(const std::string& S) {
  if (S.empty()) return false;
  std::size_t pos = 0;
  while (pos < S.size()) {
    std::size_t end = pos;
    for (int n = 0; n < 5 && end < S.size(); ++n)
      end = std::min(S.size(), end + std::size_t(Utf8Len(static_cast<unsigned char>(S[end]))));
    if (!IsIntPiece(S.substr(pos, end - pos))) return false;
    pos = end;
  }
  return true;
}

// Joined and normalised on the text alone, without touching the file system: dir/sub with ../x
// gives dir/x, and an absolute Relative replaces Base. A result longer than 260 characters comes
// back empty.
std::string GetAbsolutePathEx(const std::string& Base, const std::string& Relative) {
  namespace fs = std::filesystem;
  std::string result = (fs::path(Base) / fs::path(Relative)).lexically_normal().string();
  if (result.size() > 260) return std::string();
  return result;
}

std::string GetKxSkinInstallPath() {
  // The value name is formatted from kVersion with no decimals, giving Path28 under the current
  // user's key; a missing or empty value gives an empty string.
  constexpr double kVersion = 28;
  std::string value;
  if (!kxwin::RegReadString(HKEY_CURRENT_USER, "Software\\KxSkin", Format("Path%.0f", kVersion), value)) return {};
  if (value.empty()) return {};
  return IncludeTrailingPathDelimiter(value);
}

// ---- Rectangles ----

TRect IntRect(const TFloatRect& R) {
  return TRect{kximg::RoundInt(R.Left), kximg::RoundInt(R.Top), kximg::RoundInt(R.Right), kximg::RoundInt(R.Bottom)};
}
int GetRectWidth(const TRect& R) { return R.Right - R.Left; }
int GetRectHeight(const TRect& R) { return R.Bottom - R.Top; }
int RectWidth(const TRect& R) { return R.Right - R.Left; }
int RectHeight(const TRect& R) { return R.Bottom - R.Top; }
float RectWidth(const TFloatRect& R) { return R.Right - R.Left; }
float RectHeight(const TFloatRect& R) { return R.Bottom - R.Top; }
void IncRect(TRect& R, int DX, int DY) {
  R.Left += DX;
  R.Right += DX;
  R.Top += DY;
  R.Bottom += DY;
}
TRect NullRect() { return TRect{0, 0, 0, 0}; }
// Any rectangle under one pixel wide or tall counts as null, inverted ones included.
bool IsNullRect(const TRect& R) { return R.Width() < 1 || R.Height() < 1; }
bool PointInRect(const TRect& R, TPoint P) {
  // All four edges count as inside: {0,0,10,10} holds (10,10).
  return P.X >= R.Left && P.X <= R.Right && P.Y >= R.Top && P.Y <= R.Bottom;
}
bool RectInRect(const TRect& Inner, const TRect& Outer) {
  // Only the top-left and bottom-right corners are tested, both with inclusive edges.
  return PointInRect(Outer, TPoint{Inner.Left, Inner.Top}) && PointInRect(Outer, TPoint{Inner.Right, Inner.Bottom});
}

// ---- Image conversions ----

std::unique_ptr<TPngImage> ConvertBmpToPng(const TBitmap32* Bmp) {
  if (!Bmp) return nullptr;
  auto png = std::make_unique<TPngImage>();
  png->AssignFrom(*Bmp, true);
  return png;
}

std::unique_ptr<TPngImage> ConvertBmpToPng(TBitmap* Bmp) {
  if (!Bmp) return nullptr;
  if (Bmp->PixelFormat() == pf32bit) return ConvertBmpToPng(&Bmp->Bitmap32());
  // Other formats carry no alpha: the colours alone.
  auto png = std::make_unique<TPngImage>();
  png->AssignFrom(Bmp->Bitmap32(), false);
  return png;
}

std::unique_ptr<TPngImage> GetPngFromImageList(TCustomImageList* ImageList, int Index) {
  if (!ImageList) return nullptr;
  const TBitmap32* image = ImageList->Image(Index);
  if (!image) return nullptr;
  // The list keeps straight-alpha 32-bit images: copied onto a cleared bitmap they stay
  // transparent where the list image is.
  TBitmap32 bmp(ImageList->Width(), ImageList->Height());
  bmp.Clear(0);
  TBitmap32 src;
  src.Assign(*image);
  src.SetDrawMode(dmOpaque);
  bmp.Draw(0, 0, src);
  return ConvertBmpToPng(&bmp);
}

std::unique_ptr<TBitmap32> PngToGPImage(const TPngImage* Png) {
  if (!Png || Png->Empty()) return nullptr;
  auto bmp = std::make_unique<TBitmap32>();
  Png->AssignTo(*bmp);
  return bmp;
}

std::unique_ptr<TBitmap32> BitToGPImage(TBitmap* Bmp) {
  if (!Bmp || Bmp->Width() <= 0 || Bmp->Height() <= 0) return nullptr;
  auto bmp = std::make_unique<TBitmap32>();
  bmp->Assign(Bmp->Bitmap32());
  // Formats other than 32-bit get every alpha byte set to 255, so the result is opaque.
  if (Bmp->PixelFormat() != pf32bit)
    for (int i = 0; i < bmp->Width() * bmp->Height(); ++i) bmp->Bits()[i] |= 0xFF000000u;
  return bmp;
}

void SetBitmapAlpha(TBitmap32* Bmp, std::uint8_t Alpha) {
  if (!Bmp || Bmp->Empty()) return;
  // Every pixel is overwritten with black at that alpha, so 0x80 gives 0x80000000 everywhere and
  // the colours are lost.
  Bmp->Clear(TColor32(Alpha) << 24);
}

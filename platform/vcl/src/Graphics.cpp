/*
 * Font, pen and brush hold drawing attributes and raise OnChange only when a value really changes.
 * The graphic classes (bitmap, PNG, JPEG and icon) read the rest of a stream, decode it through
 * the gfx codecs into TBitmap32 pixels, and draw by stretching a temporary TBitmap32 onto the
 * target in an opacity mode chosen per class. Through AssignToBitmap32 any graphic can be
 * converted to another. TPicture owns one graphic, created from a registry keyed by file extension
 * and forwarding its OnChange. It streams that graphic as a binary Data property: a
 * length-prefixed class name, then the graphic's own data.
 */
#include "vcl/Graphics.h"

#include <cmath>
#include <cstring>
#include <map>

#include "gfx/Codecs.h"
#include "vcl/Canvas.h"
#include "vcl/Streaming.h"
#include "vcl/TypInfo.h"

namespace {

// Rounded a * b / c, as the platform's MulDiv (halves away from zero).
int RoundMulDiv(int a, int b, int c) {
  // As with the platform's MulDiv, a zero divisor gives -1. long double keeps a*b from overflowing
  // int. For example, (-11, 72, 96) is -8.25, which rounds to -8.
  if (c == 0) return -1;
  long double r = (long double)a * b / c;
  return int(std::llround(r));
}

struct TCharsetName {
  int Value;
  const char* Name;
};

// Lookups scan the table in order and stop at the first match.
const TCharsetName kCharsets[] = {
    {ANSI_CHARSET, "ANSI_CHARSET"},         {DEFAULT_CHARSET, "DEFAULT_CHARSET"},
    {SYMBOL_CHARSET, "SYMBOL_CHARSET"},     {MAC_CHARSET, "MAC_CHARSET"},
    {SHIFTJIS_CHARSET, "SHIFTJIS_CHARSET"}, {HANGEUL_CHARSET, "HANGEUL_CHARSET"},
    {JOHAB_CHARSET, "JOHAB_CHARSET"},       {GB2312_CHARSET, "GB2312_CHARSET"},
    {CHINESEBIG5_CHARSET, "CHINESEBIG5_CHARSET"}, {GREEK_CHARSET, "GREEK_CHARSET"},
    {TURKISH_CHARSET, "TURKISH_CHARSET"},   {VIETNAMESE_CHARSET, "VIETNAMESE_CHARSET"},
    {HEBREW_CHARSET, "HEBREW_CHARSET"},     {ARABIC_CHARSET, "ARABIC_CHARSET"},
    {BALTIC_CHARSET, "BALTIC_CHARSET"},     {RUSSIAN_CHARSET, "RUSSIAN_CHARSET"},
    {THAI_CHARSET, "THAI_CHARSET"},         {EASTEUROPE_CHARSET, "EASTEUROPE_CHARSET"},
    {OEM_CHARSET, "OEM_CHARSET"},
};

// Draws src (already in the wanted draw mode) stretched into rect of the target.
void DrawStretched(TBitmap32& target, const TRect& rect, const TBitmap32& src) {
  // An empty source or rectangle draws nothing. An exact size match is drawn without stretching.
  if (src.Empty() || rect.IsEmpty()) return;
  if (rect.Width() == src.Width() && rect.Height() == src.Height())
    target.Draw(rect.Left, rect.Top, src);
  else
    target.Draw(rect, src.BoundsRect(), src);
}

}  // namespace

// Values not in the table return false and leave Ident untouched.
bool CharsetToIdent(std::int64_t Charset, std::string& Ident) {
  for (const auto& c : kCharsets)
    if (c.Value == Charset) {
      Ident = c.Name;
      return true;
    }
  return false;
}

// The name is matched without regard to case.
bool IdentToCharset(const std::string& Ident, std::int64_t& Charset) {
  for (const auto& c : kCharsets)
    if (SameText(Ident, c.Name)) {
      Charset = c.Value;
      return true;
    }
  return false;
}

const TEnumInfo TFontStyleInfo{"TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}};
const TEnumInfo TFontPitchInfo{"TFontPitch", {"fpDefault", "fpVariable", "fpFixed"}};
const TEnumInfo TFontQualityInfo{"TFontQuality",
                                 {"fqDefault", "fqDraft", "fqProof", "fqNonAntialiased", "fqAntialiased",
                                  "fqClearType", "fqClearTypeNatural"}};
const TEnumInfo TPenStyleInfo{"TPenStyle",
                              {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear",
                               "psInsideFrame", "psUserStyle", "psAlternate"}};
const TEnumInfo TPenModeInfo{"TPenMode",
                             {"pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy", "pmMergePenNot",
                              "pmMaskPenNot", "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge", "pmMask",
                              "pmNotMask", "pmXor", "pmNotXor"}};
const TEnumInfo TBrushStyleInfo{"TBrushStyle",
                                {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal",
                                 "bsCross", "bsDiagCross"}};

// ---------------------------------------------------------------------------------------------

TClass TGraphicsObject::StaticClass() {
  static const TClass c = TClassBuilder<TGraphicsObject>("TGraphicsObject", TPersistent::StaticClass()).Build();
  return c;
}

void TGraphicsObject::Changed() {
  if (OnChange) OnChange(this);
}

TClass TFont::StaticClass() {
  // Charset is limited to 0..255 and streams as an identifier where the table has one. Size is
  // derived from Height and is never stored, so Height alone carries the size.
  static const TClass c = TClassBuilder<TFont>("TFont", TGraphicsObject::StaticClass())
                              .Persistent()
                              .Int("Charset", &TFont::Charset, &TFont::SetCharset, std::nullopt, 0, 255)
                              .Idents(&CharsetToIdent, &IdentToCharset)
                              .Color("Color", &TFont::Color, &TFont::SetColor)
                              .Int("Height", &TFont::Height, &TFont::SetHeight)
                              .Str("Name", &TFont::Name, &TFont::SetName, "")
                              .Int("Orientation", &TFont::Orientation, &TFont::SetOrientation, 0)
                              .Enum("Pitch", &TFontPitchInfo, &TFont::Pitch, &TFont::SetPitch, fpDefault)
                              .Int("Size", &TFont::Size, &TFont::SetSize)
                              .NeverStored()
                              .Enum("Quality", &TFontQualityInfo, &TFont::Quality, &TFont::SetQuality, fqDefault)
                              .Set("Style", &TFontStyleInfo, &TFont::Style, &TFont::SetStyle)
                              .Build();
  return c;
}

TFont::TFont() = default;

void TFont::SetName(const std::string& Value) {
  // An empty name is ignored, so the current name stays.
  if (Value.empty() || Value == FName) return;
  FName = Value;
  Changed();
}

void TFont::SetHeight(int Value) {
  if (Value == FHeight) return;
  FHeight = Value;
  Changed();
}

// Size is -Height×72/PPI, rounded. For example, Height -11 at 96 DPI gives -(-8) = 8, and Height
// -13 gives 10.
int TFont::Size() const { return -RoundMulDiv(FHeight, 72, FPixelsPerInch); }

// At 96 DPI, size 8 gives 8×96/72 = 10.67, rounded to 11, so Height becomes -11.
void TFont::SetSize(int Value) { SetHeight(-RoundMulDiv(Value, FPixelsPerInch, 72)); }

void TFont::SetStyle(TFontStyles Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Changed();
}

void TFont::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Changed();
}

void TFont::SetCharset(int Value) {
  if (Value == FCharset) return;
  FCharset = Value;
  Changed();
}

void TFont::SetPitch(TFontPitch Value) {
  if (Value == FPitch) return;
  FPitch = Value;
  Changed();
}

void TFont::SetOrientation(int Value) {
  if (Value == FOrientation) return;
  FOrientation = Value;
  Changed();
}

void TFont::SetQuality(TFontQuality Value) {
  if (Value == FQuality) return;
  FQuality = Value;
  Changed();
}

void TFont::Assign(TPersistent* Source) {
  if (auto* f = dynamic_cast<TFont*>(Source)) {
    if (f == this) return;
    // Equality is computed before copying, so OnChange fires only on a real difference. Assigning
    // a font to itself does nothing.
    bool same = FName == f->FName && FHeight == f->FHeight && FStyle == f->FStyle && FColor == f->FColor &&
                FCharset == f->FCharset && FPitch == f->FPitch && FOrientation == f->FOrientation &&
                FQuality == f->FQuality && FPixelsPerInch == f->FPixelsPerInch;
    FName = f->FName;
    FHeight = f->FHeight;
    FStyle = f->FStyle;
    FColor = f->FColor;
    FCharset = f->FCharset;
    FPitch = f->FPitch;
    FOrientation = f->FOrientation;
    FQuality = f->FQuality;
    FPixelsPerInch = f->FPixelsPerInch;
    if (!same) Changed();
    return;
  }
  TPersistent::Assign(Source);
}

TClass TPen::StaticClass() {
  static const TClass c = TClassBuilder<TPen>("TPen", TGraphicsObject::StaticClass())
                              .Persistent()
                              .Color("Color", &TPen::Color, &TPen::SetColor, clBlack)
                              .Enum("Mode", &TPenModeInfo, &TPen::Mode, &TPen::SetMode, pmCopy)
                              .Enum("Style", &TPenStyleInfo, &TPen::Style, &TPen::SetStyle, psSolid)
                              .Int("Width", &TPen::Width, &TPen::SetWidth, 1)
                              .Build();
  return c;
}

void TPen::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Changed();
}

void TPen::SetMode(TPenMode Value) {
  if (Value == FMode) return;
  FMode = Value;
  Changed();
}

void TPen::SetStyle(TPenStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Changed();
}

void TPen::SetWidth(int Value) {
  // Widths below 1 become 1; for example, 0 stores 1.
  if (Value < 1) Value = 1;
  if (Value == FWidth) return;
  FWidth = Value;
  Changed();
}

void TPen::Assign(TPersistent* Source) {
  if (auto* p = dynamic_cast<TPen*>(Source)) {
    if (p == this) return;
    bool same = FColor == p->FColor && FMode == p->FMode && FStyle == p->FStyle && FWidth == p->FWidth;
    FColor = p->FColor;
    FMode = p->FMode;
    FStyle = p->FStyle;
    FWidth = p->FWidth;
    if (!same) Changed();
    return;
  }
  TPersistent::Assign(Source);
}

TClass TBrush::StaticClass() {
  static const TClass c = TClassBuilder<TBrush>("TBrush", TGraphicsObject::StaticClass())
                              .Persistent()
                              .Color("Color", &TBrush::Color, &TBrush::SetColor, clWhite)
                              .Enum("Style", &TBrushStyleInfo, &TBrush::Style, &TBrush::SetStyle, bsSolid)
                              .Build();
  return c;
}

void TBrush::SetColor(TColor Value) {
  // Giving a clear brush a real colour turns it solid. The change fires even when the colour is
  // unchanged; for example, bsClear with clRed becomes bsSolid.
  bool styleChange = FStyle == bsClear && Value != clNone;
  if (Value == FColor && !styleChange) return;
  FColor = Value;
  if (styleChange) FStyle = bsSolid;
  Changed();
}

void TBrush::SetStyle(TBrushStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Changed();
}

void TBrush::SetBitmap(TBitmap* Value) {
  if (Value == FBitmap) return;
  // Only the pointer is stored; no copy of the bitmap is made.
  FBitmap = Value;
  Changed();
}

void TBrush::Assign(TPersistent* Source) {
  if (auto* b = dynamic_cast<TBrush*>(Source)) {
    if (b == this) return;
    // The bitmap pointer is shared with the source, not copied.
    bool same = FColor == b->FColor && FStyle == b->FStyle && FBitmap == b->FBitmap;
    FColor = b->FColor;
    FStyle = b->FStyle;
    FBitmap = b->FBitmap;
    if (!same) Changed();
    return;
  }
  TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------------------------
// TGraphic

TClass TGraphic::StaticClass() {
  static const TClass c = TClassBuilder<TGraphic>("TGraphic", TPersistent::StaticClass()).Build();
  return c;
}

void TGraphic::Changed() {
  // Every change marks the graphic as modified before notifying.
  FModified = true;
  if (OnChange) OnChange(this);
}

// The base graphic has a fixed size, so resizing throws.
void TGraphic::SetWidth(int) { throw EInvalidGraphicOperation("Cannot change the size of a " + ClassName()); }
void TGraphic::SetHeight(int) { throw EInvalidGraphicOperation("Cannot change the size of a " + ClassName()); }

void TGraphic::SetTransparent(bool Value) {
  if (Value == FTransparent) return;
  FTransparent = Value;
  Changed();
}

void TGraphic::LoadFromFile(const std::string& FileName) {
  TFileStream fs(FileName, fmOpenRead);
  LoadFromStream(fs);
}

void TGraphic::SaveToFile(const std::string& FileName) {
  TFileStream fs(FileName, fmCreate);
  SaveToStream(fs);
}

namespace {

std::vector<std::uint8_t> ReadRest(TStream& s) {
  // The stream is read from its current position to the end. The size is capped at 2^31 bytes, and
  // a position past the end reads nothing.
  std::int64_t n = s.Size() - s.Position();
  if (n < 0) n = 0;
  if (n > (std::int64_t(1) << 31)) throw EInvalidGraphic("Image data too large");
  std::vector<std::uint8_t> data(static_cast<std::size_t>(n));
  if (n > 0) s.ReadBuffer(data.data(), n);
  return data;
}

void WriteAll(TStream& s, const std::vector<std::uint8_t>& data) {
  if (!data.empty()) s.WriteBuffer(data.data(), std::int64_t(data.size()));
}

// Decodes with gfx's codecs, turning their errors into EInvalidGraphic.
void Decode(TBitmap32& dst, const std::vector<std::uint8_t>& data, bool* hasAlpha) {
  // Only image and length errors are converted to EInvalidGraphic; other exceptions pass through
  // unchanged.
  try {
    LoadBitmap32FromMemory(dst, data.data(), data.size(), hasAlpha);
  } catch (const EImageError& e) {
    throw EInvalidGraphic(e.what());
  } catch (const std::length_error& e) {
    throw EInvalidGraphic(e.what());
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TBitmap

TClass TBitmap::StaticClass() {
  static const TClass c = TClassBuilder<TBitmap>("TBitmap", TGraphic::StaticClass()).Persistent().Build();
  return c;
}

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int AWidth, int AHeight) { SetSize(AWidth, AHeight); }

TBitmap::~TBitmap() = default;

TCanvas* TBitmap::Canvas() {
  // The canvas is created on first request and draws straight into FImage.
  if (!FCanvas) FCanvas = std::make_unique<TCanvas>(&FImage);
  return FCanvas.get();
}

void TBitmap::SetSize(int AWidth, int AHeight) {
  // The new buffer is built before FImage changes, so a failed size leaves the old image intact.
  // It is cleared to transparent black for pf32bit and to opaque black otherwise. The overlap is
  // then copied: 100×50 resized to 80×60 keeps 80 pixels of each of the first 50 rows, and the
  // last 10 rows stay cleared.
  if (AWidth == Width() && AHeight == Height()) return;
  TBitmap32 fresh;
  try {
    fresh.SetSize(AWidth, AHeight);
  } catch (const std::length_error& e) {
    throw EInvalidGraphic(std::string("Bitmap too large: ") + e.what());
  }
  fresh.Clear(FPixelFormat == pf32bit ? 0x00000000u : 0xFF000000u);
  // Keep the overlapping part of the old pixels.
  int w = std::min(fresh.Width(), FImage.Width()), h = std::min(fresh.Height(), FImage.Height());
  for (int y = 0; y < h; ++y) std::memcpy(fresh.ScanLine(y), FImage.ScanLine(y), std::size_t(w) * 4);
  FImage.SetSize(fresh.Width(), fresh.Height());
  if (!fresh.Empty()) std::memcpy(FImage.Bits(), fresh.Bits(), std::size_t(fresh.Width()) * fresh.Height() * 4);
  Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
  // pfDevice is treated as pf24bit; every format other than 24- and 32-bit is rejected.
  if (Value == pfDevice) Value = pf24bit;
  if (Value != pf24bit && Value != pf32bit) throw EInvalidGraphic("Unsupported pixel format");
  if (Value == FPixelFormat) return;
  FPixelFormat = Value;
  Changed();
}

void TBitmap::SetAlphaFormat(TAlphaFormat Value) {
  if (Value == FAlphaFormat) return;
  FAlphaFormat = Value;
  Changed();
}

TColor TBitmap::TransparentColor() const {
  // A fixed colour wins when set. Otherwise the colour is taken from the pixel in column 0 of the
  // last row. An empty image gives clDefault.
  if (FTransparentMode == tmFixed && FTransparentColor != clDefault) return FTransparentColor;
  if (FImage.Empty()) return clDefault;
  return WinColor(FImage.Pixel(0, FImage.Height() - 1));
}

void TBitmap::SetTransparentColor(TColor Value) {
  FTransparentColor = Value;
  // Setting clDefault switches back to automatic mode.
  FTransparentMode = Value == clDefault ? tmAuto : tmFixed;
  Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode Value) {
  if (Value == FTransparentMode) return;
  // Switching to fixed mode freezes the colour that automatic mode currently reports.
  if (Value == tmAuto) FTransparentColor = clDefault;
  else FTransparentColor = TransparentColor();
  FTransparentMode = Value;
  Changed();
}

TColor32* TBitmap::ScanLine(int Row) {
  // Rows outside 0..Height-1 throw instead of returning a pointer.
  if (Row < 0 || Row >= Height()) throw EInvalidGraphicOperation(Format("Scan line index out of range (%d)", Row));
  return FImage.ScanLine(Row);
}

void TBitmap::AssignToBitmap32(TBitmap32& Dst) const {
  Dst.SetSize(Width(), Height());
  if (FImage.Empty()) return;
  std::size_t n = std::size_t(Width()) * Height();
  const TColor32* s = FImage.Bits();
  TColor32* d = Dst.Bits();
  for (std::size_t i = 0; i < n; ++i) {
    // Alpha is forced opaque unless the bitmap is 32-bit with a meaningful alpha channel.
    // Premultiplied pixels are unpremultiplied first.
    if (FPixelFormat != pf32bit || FAlphaFormat == afIgnored)
      d[i] = s[i] | 0xFF000000u;
    else if (FAlphaFormat == afPremultiplied)
      d[i] = Unpremultiply(s[i]);
    else
      d[i] = s[i];
  }
}

void TBitmap::Draw(TBitmap32& Target, const TRect& Rect) {
  TBitmap32 tmp;
  AssignToBitmap32(tmp);
  // A transparent bitmap drops pixels matching its transparent colour. 32-bit data with alpha is
  // blended, and everything else is drawn opaque.
  if (Transparent()) {
    tmp.SetDrawMode(dmTransparent);
    tmp.SetOuterColor(Color32(ColorToRGB(TransparentColor())));
  } else if (FPixelFormat == pf32bit && FAlphaFormat != afIgnored) {
    tmp.SetDrawMode(dmBlend);
  } else {
    tmp.SetDrawMode(dmOpaque);
  }
  DrawStretched(Target, Rect, tmp);
}

void TBitmap::LoadFromStream(TStream& Stream) {
  // Pixel format and alpha format come from whether the decoder reported alpha.
  std::vector<std::uint8_t> data = ReadRest(Stream);
  TBitmap32 tmp;
  bool alpha = false;
  Decode(tmp, data, &alpha);
  FImage.SetSize(tmp.Width(), tmp.Height());
  if (!tmp.Empty()) std::memcpy(FImage.Bits(), tmp.Bits(), std::size_t(tmp.Width()) * tmp.Height() * 4);
  FPixelFormat = alpha ? pf32bit : pf24bit;
  FAlphaFormat = alpha ? afDefined : afIgnored;
  Changed();
}

void TBitmap::SaveToStream(TStream& Stream) {
  TBitmap32 tmp;
  // The bitmap is written as a BMP, with its alpha channel only when it is pf32bit.
  tmp.SetSize(Width(), Height());
  if (!FImage.Empty()) std::memcpy(tmp.Bits(), FImage.Bits(), std::size_t(Width()) * Height() * 4);
  WriteAll(Stream, SaveBMPToMemory(tmp, FPixelFormat == pf32bit));
}

void TBitmap::ReadData(TStream& Stream) {
  // The 4-byte size prefix must equal exactly the bytes left in the stream.
  std::int32_t size = 0;
  Stream.ReadBuffer(&size, 4);
  if (size < 0 || std::int64_t(size) != Stream.Size() - Stream.Position())
    throw EInvalidGraphic("Bitmap data size does not match");
  LoadFromStream(Stream);
}

void TBitmap::WriteData(TStream& Stream) {
  // The image is encoded into memory first, so its length can be written ahead of the data.
  TMemoryStream ms;
  SaveToStream(ms);
  std::int32_t size = std::int32_t(ms.Size());
  Stream.WriteBuffer(&size, 4);
  ms.SaveToStream(Stream);
}

void TBitmap::Assign(TPersistent* Source) {
  // From another bitmap, all state is copied. From another graphic, only the pixels are copied,
  // and its Transparent flag picks 32-bit with alpha or 24-bit. A null source empties the image.
  if (auto* b = dynamic_cast<TBitmap*>(Source)) {
    if (b == this) return;
    FImage.Assign(b->FImage);
    FPixelFormat = b->FPixelFormat;
    FAlphaFormat = b->FAlphaFormat;
    FTransparentMode = b->FTransparentMode;
    FTransparentColor = b->FTransparentColor;
    FTransparent = b->FTransparent;
    Changed();
    return;
  }
  if (auto* g = dynamic_cast<TGraphic*>(Source)) {
    TBitmap32 tmp;
    g->AssignToBitmap32(tmp);
    FImage.SetSize(tmp.Width(), tmp.Height());
    if (!tmp.Empty()) std::memcpy(FImage.Bits(), tmp.Bits(), std::size_t(tmp.Width()) * tmp.Height() * 4);
    FPixelFormat = g->Transparent() ? pf32bit : pf24bit;
    FAlphaFormat = g->Transparent() ? afDefined : afIgnored;
    Changed();
    return;
  }
  if (!Source) {
    FImage.SetSize(0, 0);
    Changed();
    return;
  }
  TGraphic::Assign(Source);
}

// ---------------------------------------------------------------------------------------------
// TPngGraphic

TClass TPngGraphic::StaticClass() {
  // The class is registered under the name TPngImage rather than the C++ type name.
  static const TClass c = TClassBuilder<TPngGraphic>("TPngImage", TGraphic::StaticClass()).Persistent().Build();
  return c;
}

void TPngGraphic::LoadFromStream(TStream& Stream) {
  // The PNG is decoded into a temporary first, so a failed load leaves FPng unchanged.
  std::vector<std::uint8_t> data = ReadRest(Stream);
  TPngImage png;
  try {
    png.LoadFromMemory(data.data(), data.size());
  } catch (const std::exception& e) {
    throw EInvalidGraphic(e.what());
  }
  FPng.Assign(png);
  Changed();
}

void TPngGraphic::SaveToStream(TStream& Stream) {
  if (FPng.Empty()) throw EInvalidGraphicOperation("Cannot save an empty PNG image");
  WriteAll(Stream, FPng.SaveToMemory());
}

void TPngGraphic::AssignToBitmap32(TBitmap32& Dst) const {
  if (FPng.Empty()) {
    Dst.SetSize(0, 0);
    return;
  }
  FPng.AssignTo(Dst);
}

// PNG images are always drawn blended.
void TPngGraphic::Draw(TBitmap32& Target, const TRect& Rect) {
  TBitmap32 tmp;
  AssignToBitmap32(tmp);
  tmp.SetDrawMode(dmBlend);
  DrawStretched(Target, Rect, tmp);
}

void TPngGraphic::Assign(TPersistent* Source) {
  if (auto* p = dynamic_cast<TPngGraphic*>(Source)) {
    if (p != this) {
      FPng.Assign(p->FPng);
      Changed();
    }
    return;
  }
  if (auto* g = dynamic_cast<TGraphic*>(Source)) {
    TBitmap32 tmp;
    g->AssignToBitmap32(tmp);
    TPngImage png;
    // An empty source yields an empty PNG. Otherwise the source's Transparent flag decides whether
    // alpha is kept.
    if (!tmp.Empty()) png.AssignFrom(tmp, g->Transparent());
    FPng.Assign(png);
    Changed();
    return;
  }
  TGraphic::Assign(Source);
}

// ---------------------------------------------------------------------------------------------
// TJPEGImage

TClass TJPEGImage::StaticClass() {
  static const TClass c = TClassBuilder<TJPEGImage>("TJPEGImage", TGraphic::StaticClass()).Persistent().Build();
  return c;
}

void TJPEGImage::LoadFromStream(TStream& Stream) {
  std::vector<std::uint8_t> data = ReadRest(Stream);
  // The bytes must be sniffed as JPEG. The original bytes are kept, so SaveToStream writes them
  // unchanged rather than re-encoding.
  if (DetectImageFormat(data.data(), data.size()) != TImageFormat::JPEG) throw EInvalidGraphic("JPEG error: not a JPEG file");
  TBitmap32 tmp;
  Decode(tmp, data, nullptr);
  FImage.Assign(tmp);
  FData = std::move(data);
  Changed();
}

void TJPEGImage::SaveToStream(TStream& Stream) {
  if (!FData.empty()) {
    WriteAll(Stream, FData);
    return;
  }
  if (FImage.Empty()) throw EInvalidGraphicOperation("Cannot save an empty JPEG image");
  WriteAll(Stream, SaveJPEGToMemory(FImage, FQuality));
}

void TJPEGImage::AssignToBitmap32(TBitmap32& Dst) const {
  Dst.Assign(FImage);
  // JPEG pixels are always drawn opaque.
  Dst.SetDrawMode(dmOpaque);
}

void TJPEGImage::Draw(TBitmap32& Target, const TRect& Rect) {
  TBitmap32 tmp;
  AssignToBitmap32(tmp);
  DrawStretched(Target, Rect, tmp);
}

void TJPEGImage::Assign(TPersistent* Source) {
  if (auto* j = dynamic_cast<TJPEGImage*>(Source)) {
    if (j != this) {
      FImage.Assign(j->FImage);
      FData = j->FData;
      FQuality = j->FQuality;
      Changed();
    }
    return;
  }
  if (auto* g = dynamic_cast<TGraphic*>(Source)) {
    TBitmap32 tmp;
    g->AssignToBitmap32(tmp);
    FImage.Assign(tmp);
    // Every pixel is forced opaque. The stored bytes are dropped, so the next save encodes with
    // FQuality.
    for (int y = 0; y < FImage.Height(); ++y)
      for (int x = 0; x < FImage.Width(); ++x) FImage.SetPixel(x, y, FImage.Pixel(x, y) | 0xFF000000u);
    FData.clear();
    Changed();
    return;
  }
  TGraphic::Assign(Source);
}

// ---------------------------------------------------------------------------------------------
// TIcon

TClass TIcon::StaticClass() {
  static const TClass c = TClassBuilder<TIcon>("TIcon", TGraphic::StaticClass()).Persistent().Build();
  return c;
}

namespace {

// These helpers read and write little-endian integers from byte buffers.
std::uint16_t Le16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }
std::uint32_t Le32(const std::uint8_t* p) { return std::uint32_t(p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24); }
void Put16(std::vector<std::uint8_t>& v, std::uint32_t x) {
  v.push_back(std::uint8_t(x));
  v.push_back(std::uint8_t(x >> 8));
}
void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

// One DIB icon entry: BITMAPINFOHEADER with double height (colour rows, then the 1-bit AND mask).
void DecodeDibIcon(TBitmap32& dst, const std::uint8_t* p, std::size_t n) {
  // The entry is a BITMAPINFOHEADER whose height counts the colour rows and the mask rows
  // together. For example, 32×32 at 8 bpp with 0 colours gives 256 colours, a 1024-byte palette
  // and 32-byte colour rows. It then needs 40 + 1024 + 1024 = 2088 bytes, followed by 4-byte mask
  // rows.
  if (n < 40) throw EInvalidGraphic("Icon image too short");
  std::uint32_t hdr = Le32(p);
  std::int32_t w = std::int32_t(Le32(p + 4)), h2 = std::int32_t(Le32(p + 8));
  int bpp = Le16(p + 14);
  if (hdr < 40 || hdr > n || w <= 0 || h2 <= 0 || w > 1024 || h2 > 2048) throw EInvalidGraphic("Invalid icon image header");
  int h = h2 / 2;
  if (h <= 0) throw EInvalidGraphic("Invalid icon image header");
  // Rebuild a BMP file for the colour part and decode it with the regular reader.
  std::uint32_t colors = Le32(p + 32);
  // A colour count of zero means the full palette for the bit depth.
  if (bpp <= 8 && colors == 0) colors = 1u << bpp;
  std::uint64_t palette = bpp <= 8 ? std::uint64_t(colors) * 4 : 0;
  std::uint64_t rowBytes = ((std::uint64_t(w) * std::uint64_t(bpp) + 31) / 32) * 4;
  std::uint64_t maskRow = ((std::uint64_t(w) + 31) / 32) * 4;
  std::uint64_t colorBytes = rowBytes * std::uint64_t(h);
  std::uint64_t need = std::uint64_t(hdr) + palette + colorBytes;
  if (bpp == 0 || need > n) throw EInvalidGraphic("Icon image data too short");
  std::vector<std::uint8_t> bmp;
  // A 14-byte file header is prepended. It holds the BM signature, the total size, a reserved
  // word, and the pixel offset just past the header and palette.
  bmp.reserve(std::size_t(14 + need));
  bmp.push_back('B');
  bmp.push_back('M');
  Put32(bmp, std::uint32_t(14 + need));
  Put32(bmp, 0);
  Put32(bmp, std::uint32_t(14 + hdr + palette));
  std::size_t at = bmp.size();
  bmp.insert(bmp.end(), p, p + need);
  // The height field becomes the colour height alone, so the reader ignores the mask rows.
  bmp[at + 8] = std::uint8_t(h);
  bmp[at + 9] = std::uint8_t(h >> 8);
  bmp[at + 10] = 0;
  bmp[at + 11] = 0;
  bool alpha = false;
  TBitmap32 tmp;
  try {
    LoadBitmap32FromMemory(tmp, bmp.data(), bmp.size(), &alpha);
  } catch (const EImageError& e) {
    throw EInvalidGraphic(e.what());
  }
  // The decoded image must have exactly the size the header promised.
  if (tmp.Width() != w || tmp.Height() != h) throw EInvalidGraphic("Invalid icon image");
  if (bpp == 32) {
    // 32-bit entries carry alpha; when all alpha bytes are zero the mask decides instead.
    bool anyAlpha = false;
    for (int y = 0; y < h && !anyAlpha; ++y)
      for (int x = 0; x < w; ++x)
        if (p[hdr + std::size_t(y) * rowBytes + std::size_t(x) * 4 + 3]) {
          anyAlpha = true;
          break;
        }
    if (anyAlpha) {
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          tmp.SetPixel(x, h - 1 - y, SetAlpha(tmp.Pixel(x, h - 1 - y), p[hdr + std::size_t(y) * rowBytes + std::size_t(x) * 4 + 3]));
      dst.Assign(tmp);
      return;
    }
  }
  const std::uint8_t* mask = p + need;
  // The mask is optional; without it every pixel stays opaque.
  bool haveMask = need + maskRow * std::uint64_t(h) <= n;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Mask bits run from the high bit first. A set bit makes the pixel fully transparent (0);
      // the rest become opaque.
      bool transparent = haveMask && (mask[std::size_t(y) * maskRow + std::size_t(x) / 8] & (0x80 >> (x % 8)));
      TColor32 c = tmp.Pixel(x, h - 1 - y);
      tmp.SetPixel(x, h - 1 - y, transparent ? 0 : SetAlpha(c, 255));
    }
  dst.Assign(tmp);
}

}  // namespace

void TIcon::LoadFromStream(TStream& Stream) {
  std::vector<std::uint8_t> d = ReadRest(Stream);
  // The header needs reserved 0, type 1 (icon) and a non-zero entry count, with every 16-byte
  // directory entry inside the data.
  if (d.size() < 6 || Le16(d.data()) != 0 || Le16(d.data() + 2) != 1) throw EInvalidGraphic("Not an icon file");
  std::size_t count = Le16(d.data() + 4);
  if (count == 0 || 6 + count * 16 > d.size()) throw EInvalidGraphic("Invalid icon directory");
  std::size_t best = 0;
  std::uint64_t bestArea = 0;
  int bestBpp = -1;
  // The entry with the largest area is chosen; ties go to the higher bit depth. A width or height
  // byte of 0 means 256.
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* e = d.data() + 6 + i * 16;
    std::uint64_t w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
    int bpp = Le16(e + 6);
    if (w * h > bestArea || (w * h == bestArea && bpp > bestBpp)) {
      best = i;
      bestArea = w * h;
      bestBpp = bpp;
    }
  }
  const std::uint8_t* e = d.data() + 6 + best * 16;
  std::uint64_t size = Le32(e + 8), offset = Le32(e + 12);
  // The chosen entry's image must lie inside the data.
  if (size == 0 || offset + size > d.size()) throw EInvalidGraphic("Icon image outside the file");
  const std::uint8_t* img = d.data() + offset;
  TBitmap32 tmp;
  // An entry is decoded as PNG when it sniffs as PNG, otherwise as a DIB.
  if (DetectImageFormat(img, std::size_t(size)) == TImageFormat::PNG) {
    std::vector<std::uint8_t> png(img, img + size);
    Decode(tmp, png, nullptr);
  } else {
    DecodeDibIcon(tmp, img, std::size_t(size));
  }
  FImage.Assign(tmp);
  Changed();
}

void TIcon::SaveToStream(TStream& Stream) {
  if (FImage.Empty()) throw EInvalidGraphicOperation("Cannot save an empty icon");
  // The image is written as a one-entry icon with a PNG payload. The payload starts at offset 22,
  // after the 6-byte header and the 16-byte entry, and sizes of 256 or more are written as 0.
  std::vector<std::uint8_t> png = SavePNGToMemory(FImage, true);
  std::vector<std::uint8_t> out;
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, 1);
  out.push_back(std::uint8_t(FImage.Width() >= 256 ? 0 : FImage.Width()));
  out.push_back(std::uint8_t(FImage.Height() >= 256 ? 0 : FImage.Height()));
  out.push_back(0);
  out.push_back(0);
  Put16(out, 1);
  Put16(out, 32);
  Put32(out, std::uint32_t(png.size()));
  Put32(out, 22);
  out.insert(out.end(), png.begin(), png.end());
  WriteAll(Stream, out);
}

void TIcon::AssignToBitmap32(TBitmap32& Dst) const { Dst.Assign(FImage); }

void TIcon::Draw(TBitmap32& Target, const TRect& Rect) {
  TBitmap32 tmp;
  tmp.Assign(FImage);
  tmp.SetDrawMode(dmBlend);
  DrawStretched(Target, Rect, tmp);
}

void TIcon::Assign(TPersistent* Source) {
  // Any graphic, including another icon, is copied through its pixels.
  if (auto* g = dynamic_cast<TGraphic*>(Source)) {
    if (g == this) return;
    TBitmap32 tmp;
    g->AssignToBitmap32(tmp);
    FImage.Assign(tmp);
    Changed();
    return;
  }
  TGraphic::Assign(Source);
}

// ---------------------------------------------------------------------------------------------
// TPicture

namespace {

std::map<std::string, TGraphicClass>& Formats() {
  // Keys are uppercase extensions without the dot. The map is created on first use.
  static std::map<std::string, TGraphicClass> f = {
      {"BMP", TBitmap::StaticClass()},     {"PNG", TPngGraphic::StaticClass()}, {"JPG", TJPEGImage::StaticClass()},
      {"JPEG", TJPEGImage::StaticClass()}, {"ICO", TIcon::StaticClass()},
  };
  return f;
}

TGraphic* NewGraphic(TGraphicClass c) {
  // The class must derive from TGraphic and be creatable; otherwise the call throws.
  if (!c || !c->InheritsFrom(TGraphic::StaticClass()) || !c->CreatePersistent)
    throw EInvalidGraphic("Invalid graphic class");
  return static_cast<TGraphic*>(c->CreatePersistent());
}

}  // namespace

TClass TPicture::StaticClass() {
  static const TClass c = TClassBuilder<TPicture>("TPicture", TPersistent::StaticClass()).Persistent().Build();
  return c;
}

// The picture owns its graphic.
TPicture::~TPicture() { delete FGraphic; }

void TPicture::RegisterFileFormat(const std::string& Extension, const std::string&, TGraphicClass Class) {
  // The extension is normalised, so ".png" and "png" both key PNG. A new registration replaces the
  // existing one.
  std::string ext = UpperCase(Extension);
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  Formats()[ext] = Class;
}

TGraphicClass TPicture::GraphicClassForExtension(const std::string& Extension) {
  std::string ext = UpperCase(Extension);
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  auto it = Formats().find(ext);
  return it == Formats().end() ? nullptr : it->second;
}

void TPicture::Changed() {
  if (OnChange) OnChange(this);
}

// The old graphic is deleted and the new one owned. Its changes are forwarded to the picture's
// OnChange, which also fires here.
void TPicture::Attach(TGraphic* g) {
  delete FGraphic;
  FGraphic = g;
  if (FGraphic) FGraphic->OnChange = [this](TObject*) { Changed(); };
  Changed();
}

void TPicture::SetGraphic(TGraphic* Value) {
  if (!Value) {
    Attach(nullptr);
    return;
  }
  // A fresh instance of the source's class is filled by Assign. If that fails, it is deleted and
  // the current graphic stays.
  TGraphic* g = NewGraphic(Value->ClassType());
  try {
    g->Assign(Value);
  } catch (...) {
    delete g;
    throw;
  }
  Attach(g);
}

TBitmap* TPicture::Bitmap() {
  // A graphic that is not a bitmap is replaced by an empty bitmap, discarding its content.
  if (auto* b = dynamic_cast<TBitmap*>(FGraphic)) return b;
  auto* b = new TBitmap;
  Attach(b);
  return b;
}

void TPicture::LoadFromFile(const std::string& FileName) {
  // The graphic class comes from the file extension; a failed load leaves the current graphic in
  // place.
  std::string ext = ExtractFileExt(FileName);
  TGraphicClass c = GraphicClassForExtension(ext);
  if (!c) throw EInvalidGraphic("Unknown picture file extension (" + ext + ")");
  TGraphic* g = NewGraphic(c);
  try {
    g->LoadFromFile(FileName);
  } catch (...) {
    delete g;
    throw;
  }
  Attach(g);
}

void TPicture::SaveToFile(const std::string& FileName) {
  // With no graphic, nothing is written.
  if (FGraphic) FGraphic->SaveToFile(FileName);
}

void TPicture::Assign(TPersistent* Source) {
  if (!Source) {
    Attach(nullptr);
    return;
  }
  // A picture copies the other picture's graphic; a graphic is copied directly.
  if (auto* p = dynamic_cast<TPicture*>(Source)) {
    if (p != this) SetGraphic(p->FGraphic);
    return;
  }
  if (auto* g = dynamic_cast<TGraphic*>(Source)) {
    SetGraphic(g);
    return;
  }
  TPersistent::Assign(Source);
}

void TPicture::DefineProperties(TFiler& Filer) {
  // The Data layout is one length byte, the class name, then the graphic's own ReadData and
  // WriteData format. It is stored only for a non-empty graphic. On reading, the name is matched
  // against registered classes without regard to case, and errors other than EReadError are
  // rewrapped as EReadError.
  Filer.DefineBinaryProperty(
      "Data",
      [this](TStream& s) {
        std::uint8_t len = 0;
        s.ReadBuffer(&len, 1);
        std::string cls(len, '\0');
        if (len) s.ReadBuffer(cls.data(), len);
        TGraphicClass c = nullptr;
        for (auto& f : Formats())
          if (SameText(f.second->Name, cls)) c = f.second;
        if (!c) throw EReadError("Unknown graphic class " + cls);
        TGraphic* g = NewGraphic(c);
        try {
          g->ReadData(s);
        } catch (const EReadError&) {
          delete g;
          throw;
        } catch (const std::exception& e) {
          delete g;
          throw EReadError(e.what());
        }
        Attach(g);
      },
      [this](TStream& s) {
        std::string cls = FGraphic->ClassName();
        std::uint8_t len = std::uint8_t(cls.size());
        s.WriteBuffer(&len, 1);
        s.WriteBuffer(cls.data(), len);
        FGraphic->WriteData(s);
      },
      FGraphic != nullptr && !FGraphic->Empty());
}

// Graphics objects of the component library that need no window system: colour names and, on top
// of gfx, fonts, pens, brushes and pictures.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gfx/Bitmap32.h"
#include "gfx/Color32.h"
#include "gfx/PngImage.h"
#include "gfx/Types.h"
#include "vcl/Classes.h"

constexpr TColor clSystemColor = TColor(0xFF000000u);

constexpr TColor clScrollBar = clSystemColor | 0;
constexpr TColor clBackground = clSystemColor | 1;
constexpr TColor clActiveCaption = clSystemColor | 2;
constexpr TColor clInactiveCaption = clSystemColor | 3;
constexpr TColor clMenu = clSystemColor | 4;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowFrame = clSystemColor | 6;
constexpr TColor clMenuText = clSystemColor | 7;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clCaptionText = clSystemColor | 9;
constexpr TColor clActiveBorder = clSystemColor | 10;
constexpr TColor clInactiveBorder = clSystemColor | 11;
constexpr TColor clAppWorkSpace = clSystemColor | 12;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clInactiveCaptionText = clSystemColor | 19;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor cl3DDkShadow = clSystemColor | 21;
constexpr TColor cl3DLight = clSystemColor | 22;
constexpr TColor clInfoText = clSystemColor | 23;
constexpr TColor clInfoBk = clSystemColor | 24;
constexpr TColor clHotLight = clSystemColor | 26;
constexpr TColor clGradientActiveCaption = clSystemColor | 27;
constexpr TColor clGradientInactiveCaption = clSystemColor | 28;
constexpr TColor clMenuHighlight = clSystemColor | 29;
constexpr TColor clMenuBar = clSystemColor | 30;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clLtGray = clSilver;
constexpr TColor clDkGray = clGray;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// clXxx names (standard, extended and system colours, clNone, clDefault); names compare case-insensitively.
bool ColorToIdent(TColor Color, std::string& Ident);
bool IdentToColor(const std::string& Ident, TColor& Color);
std::string ColorToString(TColor Color);        // the name, else "$00BBGGRR"
TColor StringToColor(const std::string& S);     // a name or an integer; EConvertError otherwise
void GetColorValues(void (*Proc)(const std::string& Name, void* Data), void* Data);
// The RGB value of a colour: system colours resolve through gfx's system colour table.
TColor ColorToRGB(TColor Color);

// Character sets of fonts (stored by these names).
constexpr int ANSI_CHARSET = 0;
constexpr int DEFAULT_CHARSET = 1;
constexpr int SYMBOL_CHARSET = 2;
constexpr int MAC_CHARSET = 77;
constexpr int SHIFTJIS_CHARSET = 128;
constexpr int HANGEUL_CHARSET = 129;
constexpr int JOHAB_CHARSET = 130;
constexpr int GB2312_CHARSET = 134;
constexpr int CHINESEBIG5_CHARSET = 136;
constexpr int GREEK_CHARSET = 161;
constexpr int TURKISH_CHARSET = 162;
constexpr int VIETNAMESE_CHARSET = 163;
constexpr int HEBREW_CHARSET = 177;
constexpr int ARABIC_CHARSET = 178;
constexpr int BALTIC_CHARSET = 186;
constexpr int RUSSIAN_CHARSET = 204;
constexpr int THAI_CHARSET = 222;
constexpr int EASTEUROPE_CHARSET = 238;
constexpr int OEM_CHARSET = 255;
using TFontCharset = std::uint8_t;
bool CharsetToIdent(std::int64_t Charset, std::string& Ident);
bool IdentToCharset(const std::string& Ident, std::int64_t& Charset);

struct TEnumInfo;

// ---------------------------------------------------------------------------------------------
// Graphics objects: each raises OnChange after a setter changed its value.

class TGraphicsObject : public TPersistent {
  KX_CLASS(TGraphicsObject)
 public:
  TNotifyEvent OnChange;

 protected:
  virtual void Changed();
};

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };
enum TFontQuality { fqDefault, fqDraft, fqProof, fqNonAntialiased, fqAntialiased, fqClearType, fqClearTypeNatural };
extern const TEnumInfo TFontStyleInfo;
extern const TEnumInfo TFontPitchInfo;
extern const TEnumInfo TFontQualityInfo;

// Size is in points and Height in pixels at PixelsPerInch (96): Height = -MulDiv(Size, 96, 72).
// The stored form keeps Height (Size is derived and not stored).
class TFont : public TGraphicsObject {
  KX_CLASS(TFont)
 public:
  TFont();
  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value);  // "" is ignored
  int Height() const { return FHeight; }
  void SetHeight(int Value);
  int Size() const;
  void SetSize(int Value);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  int Charset() const { return FCharset; }
  void SetCharset(int Value);
  TFontPitch Pitch() const { return FPitch; }
  void SetPitch(TFontPitch Value);
  int Orientation() const { return FOrientation; }
  void SetOrientation(int Value);
  TFontQuality Quality() const { return FQuality; }
  void SetQuality(TFontQuality Value);
  int PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int Value) { if (Value > 0) FPixelsPerInch = Value; }
  void Assign(TPersistent* Source) override;

 private:
  std::string FName = "Tahoma";
  int FHeight = -11;
  TFontStyles FStyle;
  TColor FColor = clWindowText;
  int FCharset = DEFAULT_CHARSET;
  TFontPitch FPitch = fpDefault;
  int FOrientation = 0;
  TFontQuality FQuality = fqDefault;
  int FPixelsPerInch = 96;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle, psAlternate };
enum TPenMode {
  pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
  pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};
extern const TEnumInfo TPenStyleInfo;
extern const TEnumInfo TPenModeInfo;

class TPen : public TGraphicsObject {
  KX_CLASS(TPen)
 public:
  TPen() = default;
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TPenMode Mode() const { return FMode; }
  void SetMode(TPenMode Value);
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle Value);
  int Width() const { return FWidth; }
  void SetWidth(int Value);  // values below 1 count as 1
  void Assign(TPersistent* Source) override;

 private:
  TColor FColor = clBlack;
  TPenMode FMode = pmCopy;
  TPenStyle FStyle = psSolid;
  int FWidth = 1;
};

enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
extern const TEnumInfo TBrushStyleInfo;

class TBitmap;
class TCanvas;

class TBrush : public TGraphicsObject {
  KX_CLASS(TBrush)
 public:
  TBrush() = default;
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);  // a colour other than clNone turns bsClear back into bsSolid
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle Value);
  TBitmap* Bitmap() const { return FBitmap; }  // pattern bitmap, not owned
  void SetBitmap(TBitmap* Value);
  void Assign(TPersistent* Source) override;

 private:
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
  TBitmap* FBitmap = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Pictures

KX_DECLARE_EXCEPTION(EInvalidGraphic, Exception);
KX_DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception);

// Base of the image classes. Draw paints the image into a 32-bit target rectangle (stretched),
// honouring transparency; the canvas-based drawing comes with the window layer.
class TGraphic : public TPersistent {
  KX_CLASS(TGraphic)
 public:
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void SetWidth(int Value);
  virtual void SetHeight(int Value);
  virtual bool Empty() const { return Width() <= 0 || Height() <= 0; }
  virtual bool Transparent() const { return FTransparent; }
  virtual void SetTransparent(bool Value);
  bool Modified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }
  virtual void LoadFromStream(TStream& Stream) = 0;
  virtual void SaveToStream(TStream& Stream) = 0;
  void LoadFromFile(const std::string& FileName);
  void SaveToFile(const std::string& FileName);
  virtual void Draw(TBitmap32& Target, const TRect& Rect) = 0;
  // The image as 32-bit straight-alpha pixels.
  virtual void AssignToBitmap32(TBitmap32& Dst) const = 0;
  // Stored form inside a picture's Data: by default the file bytes.
  virtual void ReadData(TStream& Stream) { LoadFromStream(Stream); }
  virtual void WriteData(TStream& Stream) { SaveToStream(Stream); }
  TNotifyEvent OnChange;

 protected:
  virtual void Changed();
  bool FTransparent = false;
  bool FModified = false;
};

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TTransparentMode { tmAuto, tmFixed };
enum TAlphaFormat { afIgnored, afDefined, afPremultiplied };

// A bitmap held in 32-bit pixels (B, G, R, A). ScanLine rows are 4 bytes per pixel whatever the
// pixel format; pf24bit means the alpha bytes are ignored (drawn opaque, saved as 24-bit BMP).
class TBitmap : public TGraphic {
  KX_CLASS(TBitmap)
 public:
  TBitmap();
  TBitmap(int AWidth, int AHeight);
  ~TBitmap() override;
  int Width() const override { return FImage.Width(); }
  int Height() const override { return FImage.Height(); }
  void SetWidth(int Value) override { SetSize(Value, Height()); }
  void SetHeight(int Value) override { SetSize(Width(), Value); }
  void SetSize(int AWidth, int AHeight);  // new pixels are black (opaque for pf24bit)
  TPixelFormat PixelFormat() const { return FPixelFormat; }
  void SetPixelFormat(TPixelFormat Value);  // only pf24bit / pf32bit (pfDevice counts as pf24bit)
  TAlphaFormat AlphaFormat() const { return FAlphaFormat; }
  void SetAlphaFormat(TAlphaFormat Value);
  TColor TransparentColor() const;  // tmAuto: the bottom-left pixel's colour
  void SetTransparentColor(TColor Value);  // switches to tmFixed
  TTransparentMode TransparentMode() const { return FTransparentMode; }
  void SetTransparentMode(TTransparentMode Value);
  TColor32* ScanLine(int Row);  // EInvalidGraphicOperation when Row is outside the bitmap
  TBitmap32& Bitmap32() { return FImage; }
  const TBitmap32& Bitmap32() const { return FImage; }
  // A canvas drawing into the bitmap's pixels (made on first use, owned by the bitmap; it follows
  // size changes).
  TCanvas* Canvas();

  void LoadFromStream(TStream& Stream) override;  // BMP, PNG or JPEG by signature
  void SaveToStream(TStream& Stream) override;    // BMP, 24 or 32 bits by pixel format
  void Draw(TBitmap32& Target, const TRect& Rect) override;
  void AssignToBitmap32(TBitmap32& Dst) const override;
  void Assign(TPersistent* Source) override;  // from any TGraphic
  void ReadData(TStream& Stream) override;    // 32-bit size, then the BMP file
  void WriteData(TStream& Stream) override;
  void Dormant() {}
  void FreeImage() {}

 private:
  TBitmap32 FImage;
  std::unique_ptr<TCanvas> FCanvas;
  TPixelFormat FPixelFormat = pf24bit;
  TAlphaFormat FAlphaFormat = afIgnored;
  TTransparentMode FTransparentMode = tmAuto;
  TColor FTransparentColor = clDefault;
};

// PNG image as a graphic: keeps the decoded PNG (colour type, bit depth, separate alpha lines)
// from gfx's TPngImage and draws it blended.
class TPngGraphic : public TGraphic {
  KX_CLASS(TPngGraphic)
 public:
  TPngGraphic() = default;
  int Width() const override { return FPng.Width(); }
  int Height() const override { return FPng.Height(); }
  bool Transparent() const override { return FPng.HasAlpha(); }
  TPngImage& Png() { return FPng; }
  const TPngImage& Png() const { return FPng; }
  void LoadFromStream(TStream& Stream) override;
  void SaveToStream(TStream& Stream) override;
  void Draw(TBitmap32& Target, const TRect& Rect) override;
  void AssignToBitmap32(TBitmap32& Dst) const override;
  void Assign(TPersistent* Source) override;  // from any TGraphic (RGBA when it is transparent)

 private:
  TPngImage FPng;
};

class TJPEGImage : public TGraphic {
  KX_CLASS(TJPEGImage)
 public:
  TJPEGImage() = default;
  int Width() const override { return FImage.Width(); }
  int Height() const override { return FImage.Height(); }
  int CompressionQuality() const { return FQuality; }
  void SetCompressionQuality(int Value) { FQuality = Value < 1 ? 1 : Value > 100 ? 100 : Value; }
  void LoadFromStream(TStream& Stream) override;  // keeps the file bytes for saving unchanged
  void SaveToStream(TStream& Stream) override;
  void Draw(TBitmap32& Target, const TRect& Rect) override;
  void AssignToBitmap32(TBitmap32& Dst) const override;
  void Assign(TPersistent* Source) override;

 private:
  TBitmap32 FImage;
  std::vector<std::uint8_t> FData;  // original file, empty after Assign
  int FQuality = 90;
};

// Icon files (.ico): the largest image of the file, PNG-compressed or DIB entries.
class TIcon : public TGraphic {
  KX_CLASS(TIcon)
 public:
  TIcon() { FTransparent = true; }
  int Width() const override { return FImage.Width(); }
  int Height() const override { return FImage.Height(); }
  void LoadFromStream(TStream& Stream) override;
  void SaveToStream(TStream& Stream) override;  // one 32-bit PNG-compressed entry
  void Draw(TBitmap32& Target, const TRect& Rect) override;
  void AssignToBitmap32(TBitmap32& Dst) const override;
  void Assign(TPersistent* Source) override;

 private:
  TBitmap32 FImage;
};

using TGraphicClass = TClass;

// Holds one graphic whose class follows the file extension (.bmp, .png, .jpg/.jpeg, .ico and
// registered formats). Stored as the binary property Data: the class name (1 length byte) and
// the graphic's data.
class TPicture : public TPersistent {
  KX_CLASS(TPicture)
 public:
  TPicture() = default;
  ~TPicture() override;
  TGraphic* Graphic() const { return FGraphic; }
  void SetGraphic(TGraphic* Value);  // copies Value into a new graphic of its class
  TBitmap* Bitmap();                 // the graphic as a bitmap, replacing another kind by a blank bitmap
  int Width() const { return FGraphic ? FGraphic->Width() : 0; }
  int Height() const { return FGraphic ? FGraphic->Height() : 0; }
  void LoadFromFile(const std::string& FileName);  // EInvalidGraphic for an unknown extension
  void SaveToFile(const std::string& FileName);
  void Assign(TPersistent* Source) override;  // from a TPicture, a TGraphic or nullptr (clears)
  void DefineProperties(TFiler& Filer) override;
  static void RegisterFileFormat(const std::string& Extension, const std::string& Description, TGraphicClass Class);
  static TGraphicClass GraphicClassForExtension(const std::string& Extension);
  TNotifyEvent OnChange;

 private:
  void Changed();
  void Attach(TGraphic* g);
  TGraphic* FGraphic = nullptr;
};

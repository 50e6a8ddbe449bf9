// Shared skin types: the skin image class, the enumerations every skinned component uses and the
// fixed image arrays filled by the cutting functions.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "gfx/Bitmap32.h"
#include "gfx/PngImage.h"
#include "vcl/Classes.h"
#include "vcl/Graphics.h"
#include "vcl/Menus.h"  // the owner-draw state set

struct TEnumInfo;

// ---- Skin image ----

// A skin image: a 32-bit ARGB bitmap with a free tag and a flag telling whether its pixels were
// rasterised from an SVG resource. CopyPropertiesTo (inherited) copies neither field.
class TKxSkinImage : public TBitmap32 {
 public:
  TKxSkinImage() = default;
  TKxSkinImage(int width, int height) : TBitmap32(width, height) {}
  TKxSkinImage(TKxSkinImage&&) noexcept = default;
  TKxSkinImage& operator=(TKxSkinImage&&) noexcept = default;
  ~TKxSkinImage() override = default;

  std::int32_t Tag() const { return FTag; }
  void SetTag(std::int32_t value) { FTag = value; }
  bool IsFromSVG() const { return FIsFromSVG; }
  void SetIsFromSVG(bool value) { FIsFromSVG = value; }

 private:
  std::int32_t FTag = 0;
  bool FIsFromSVG = false;
};

// ---- Enumerations ----

enum TEllipsisPosition { epNone, epPathEllipsis, epEndEllipsis, epWordEllipsis };
enum TGradientDirection { gdHorizontal, gdVertical };
enum TGradientAlign { gaCenter, gaLeft, gaRight };
enum TKxTextKind { tkAll, tkEN, tkNumInt, tkNumReal, tkENandNum };
enum TKxSwitchButtonCaptionAlign { sbcaLeft, sbcaRigth };
enum TKxAboutInfo { aiKxSkinComponent };
enum TKxCorner { TopLeft, TopRight, BottomLeft, BottomRight };
enum TNCBoderSideKind { skTitle, skLeft, skRight, skBottom };
enum TKxSkinStyle { ssColor, ssPicture };
enum TKxFillStyle { mfsBlur, mfsTile, mfsStretch, mfs9Block };
// How an image fills a control rectangle (see DrawImage).
enum TKxPngFillType { ftNormal, ftTile, ftAutoStretch, ftCenter, ftStretch, ftGradient };
enum TKxSkinCustomComboBoxStyle { csDropDown, csDropDownList };
enum TSide { sdLeft, sdTop, sdRight, sdBottom };
using TSides = TSet<TSide>;
using TKxCorners = TSet<TKxCorner>;
enum TKxColorBoxStyle {
  kxcbStandardColors, kxcbExtendedColors, kxcbSystemColors, kxcbIncludeNone, kxcbIncludeDefault,
  kxcbCustomColor, kxcbPrettyNames
};
using TKxColorBoxStyles = TSet<TKxColorBoxStyle>;

// Value names for the streaming system (forms store these types by name).
extern const TEnumInfo TEllipsisPositionInfo;
extern const TEnumInfo TGradientDirectionInfo;
extern const TEnumInfo TGradientAlignInfo;
extern const TEnumInfo TKxTextKindInfo;
extern const TEnumInfo TKxSwitchButtonCaptionAlignInfo;
extern const TEnumInfo TKxAboutInfoInfo;
extern const TEnumInfo TKxCornerInfo;
extern const TEnumInfo TNCBoderSideKindInfo;
extern const TEnumInfo TKxSkinStyleInfo;
extern const TEnumInfo TKxFillStyleInfo;
extern const TEnumInfo TKxPngFillTypeInfo;
extern const TEnumInfo TKxSkinCustomComboBoxStyleInfo;
extern const TEnumInfo TSideInfo;
extern const TEnumInfo TKxColorBoxStyleInfo;

// Text-drawing flags per truncation kind: 0, DT_PATH_ELLIPSIS, DT_END_ELLIPSIS, DT_WORD_ELLIPSIS.
// Labels combine the entry into their DrawText flags.
inline constexpr std::array<std::uint32_t, 4> KxEllipsis{0x0, 0x4000, 0x8000, 0x40000};

// ---- Events ----

using TKxDPIChangedEvent = std::function<void(TObject* Sender, std::int32_t NewPPI)>;
using TCustomPaintEvent = std::function<void(TObject* Sender, TBitmap32* Bitmap32)>;
using TKxDrawSkinItemEvent = std::function<void(TObject* Sender, TCanvas* Cnvs, std::int32_t Index,
                                                std::int32_t ItemWidth, std::int32_t ItemHeight, TRect TxtRect,
                                                TOwnerDrawState State)>;

// ---- Small records ----

// A combo box's button.
struct TKxCBButtonX {
  TRect R{};
  bool MouseIn = false;
  bool Down = false;
};

struct TKxCBItem {
  TRect R{};
  TOwnerDrawState State;
};

// 32-bit colour values. TkxColorRec sees them as the pixels of TBitmap32 (B in bits 0-7, G 8-15,
// R 16-23, A 24-31; HiWord is bits 0-15 and LoWord bits 16-31); TkxColorRecBor as a TColor (R in
// bits 0-7, G 8-15, B 16-23, A 24-31).
using TkxColor = std::uint32_t;
struct TkxColorRec {
  TkxColor Color = 0;
  std::uint8_t B() const { return std::uint8_t(Color); }
  std::uint8_t G() const { return std::uint8_t(Color >> 8); }
  std::uint8_t R() const { return std::uint8_t(Color >> 16); }
  std::uint8_t A() const { return std::uint8_t(Color >> 24); }
  std::uint16_t HiWord() const { return std::uint16_t(Color); }
  std::uint16_t LoWord() const { return std::uint16_t(Color >> 16); }
  void SetB(std::uint8_t v) { Color = (Color & 0xFFFFFF00u) | v; }
  void SetG(std::uint8_t v) { Color = (Color & 0xFFFF00FFu) | (TkxColor(v) << 8); }
  void SetR(std::uint8_t v) { Color = (Color & 0xFF00FFFFu) | (TkxColor(v) << 16); }
  void SetA(std::uint8_t v) { Color = (Color & 0x00FFFFFFu) | (TkxColor(v) << 24); }
};
struct TkxColorRecBor {
  TkxColor Color = 0;
  std::uint8_t R() const { return std::uint8_t(Color); }
  std::uint8_t G() const { return std::uint8_t(Color >> 8); }
  std::uint8_t B() const { return std::uint8_t(Color >> 16); }
  std::uint8_t A() const { return std::uint8_t(Color >> 24); }
  void SetR(std::uint8_t v) { Color = (Color & 0xFFFFFF00u) | v; }
  void SetG(std::uint8_t v) { Color = (Color & 0xFFFF00FFu) | (TkxColor(v) << 8); }
  void SetB(std::uint8_t v) { Color = (Color & 0xFF00FFFFu) | (TkxColor(v) << 16); }
  void SetA(std::uint8_t v) { Color = (Color & 0x00FFFFFFu) | (TkxColor(v) << 24); }
};
// Views over pixel memory (a bitmap's scan lines, a colour table).
struct TRGBQuad {
  std::uint8_t rgbBlue = 0;
  std::uint8_t rgbGreen = 0;
  std::uint8_t rgbRed = 0;
  std::uint8_t rgbReserved = 0;
};
using TkxColorArray = std::span<TkxColor>;
using TIntArray = std::span<std::int32_t>;
using TRGBQuadArray = std::span<TRGBQuad>;

// ---- Caption, glow and offset objects ----

// The glow (light) behind a text. Setters raise OnChanged only when the value changes.
class TKxLightClass : public TPersistent {
  KX_CLASS(TKxLightClass)
 public:
  TKxLightClass() = default;
  // From another light: Active and Color through the setters (BlurRadius is kept).
  void Assign(TPersistent* Source) override;

  std::int32_t BlurRadius() const { return FBlurRadius; }
  void SetBlurRadius(std::int32_t Value);
  bool Active() const { return FActive; }
  void SetActive(bool Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TNotifyEvent OnChanged;

 private:
  void Changed();
  TColor FColor = 16777214;
  bool FActive = false;
  std::int32_t FBlurRadius = 1;
};

// A text with its glow and visibility.
class TKxTextObj : public TPersistent {
  KX_CLASS(TKxTextObj)
 public:
  TKxTextObj();
  ~TKxTextObj() override;
  // From another text object: Light, then Text and Visible through the setters.
  void Assign(TPersistent* Source) override;

  TKxLightClass* Light() const { return FLight.get(); }
  void SetLight(TKxLightClass* Value);  // assigns into the owned light
  const std::string& Text() const { return FText; }
  void SetText(const std::string& Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  TNotifyEvent OnChanged;

 protected:
  void Changed();

 private:
  bool FVisible = true;
  std::unique_ptr<TKxLightClass> FLight;
  std::string FText;
};

// A text with glow, font and offsets. The font's changes raise OnChanged.
class TKxCaption : public TKxTextObj {
  KX_CLASS(TKxCaption)
 public:
  TKxCaption();
  ~TKxCaption() override;
  // From a caption: the text-object part and the font; from another text object its part only.
  void Assign(TPersistent* Source) override;

  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value);  // assigns into the owned font and raises OnChanged
  std::int32_t OffsetX() const { return FOffsetX; }
  void SetOffsetX(std::int32_t Value);
  std::int32_t OffsetY() const { return FOffsetY; }
  void SetOffsetY(std::int32_t Value);

 private:
  std::unique_ptr<TFont> FFont;
  std::int32_t FOffsetX = 0;
  std::int32_t FOffsetY = 0;
};

// An X/Y pair; setters raise OnChanged on a change.
class TKxOffset : public TPersistent {
  KX_CLASS(TKxOffset)
 public:
  TKxOffset() = default;
  void Assign(TPersistent* Source) override;  // X and Y through the setters
  std::int32_t X() const { return FX; }
  void SetX(std::int32_t Value);
  std::int32_t Y() const { return FY; }
  void SetY(std::int32_t Value);
  TNotifyEvent OnChanged;

 private:
  std::int32_t FX = 0;
  std::int32_t FY = 0;
};

// ---- Image arrays ----
// Owning arrays: an element is nil until a function fills it; the arrays free their elements.

using TDynKxSkinImage = std::vector<std::unique_ptr<TKxSkinImage>>;
// 3 x 3 skin images; the cell order is the one of the function that fills it.
using TImgArray9Block = std::array<std::array<std::unique_ptr<TKxSkinImage>, 3>, 3>;
using TPngArray = std::vector<std::unique_ptr<TPngImage>>;
using TPngArray9Block = std::array<std::array<std::unique_ptr<TPngImage>, 3>, 3>;
using TPngArray3Block = std::array<std::unique_ptr<TPngImage>, 3>;

// Release helpers: free every element; the dynamic forms also empty the array, the fixed forms
// set every cell to nil.
void FreeDynImg(TDynKxSkinImage& images);
void FreeDynPng(TPngArray& pngs);
void FreeArray9BlockImg(TImgArray9Block& blocks);
void FreeArray9BlockPng(TPngArray9Block& blocks);
void FreeArray3BlockPng(TPngArray3Block& blocks);

// ---- Resource names, version counter and image lookup ----

// The name of a skin image: a catalogue resource ID ("KxSkinBtn_close"), an image file name or an
// SVG resource name. Lookups compare names without regard to case and surrounding blanks.
using TKxResID = std::string;

// Resource version counter: 0 at start; moved whenever the set of skin images may have changed.
// Frame strips compare it with the value seen when they last resolved their image.
extern std::int32_t gResVersion;
// Set by an application to make skinned controls rebuild their cached, resized faces at the next
// paint (the tool bar reads it); false by default.
extern bool gResImageChanged;

// How frame strips resolve an image by name. The resource manager installs its lookup with
// SetKxImageLookup; until then (or after an empty lookup is installed) names resolve in the main
// image list of the skin data module. The image stays owned by its list.
using TKxImageLookup = std::function<TKxSkinImage*(const TKxResID& ResID, bool UseDPIImage)>;
void SetKxImageLookup(TKxImageLookup Lookup);
TKxSkinImage* KxLookupImage(const TKxResID& ResID, bool UseDPIImage);

// ---- Frame strips ----

struct TKxSize {
  int cx = 0;
  int cy = 0;
  friend bool operator==(const TKxSize&, const TKxSize&) = default;
};

// One skin image cut into Count equal frames, side by side (MultiLineMode false) or stacked, of
// which four are the state frames Normal, Hot, Pressed and Disable. The image is resolved by name
// and re-resolved whenever gResVersion moved; frames are cut once per source object, size, Count
// and orientation and kept in a frame cache owned by the strip.
class TPngPictures : public TPersistent {
  KX_CLASS(TPngPictures)
 public:
  TPngPictures();
  ~TPngPictures() override;

  // From another strip: Active, Image, Count, Normal, Hot, Pressed, Disable, MultiLineMode
  // through the setters, in that order.
  void Assign(TPersistent* Source) override;

  bool Active() const { return FActive; }
  void SetActive(bool Value);
  bool MultiLineMode() const { return FMultiLineMode; }
  void SetMultiLineMode(bool Value);  // stores only
  const TKxResID& Image() const { return FImage; }
  void SetImage(const TKxResID& Value);
  int Normal() const { return FNormal; }
  void SetNormal(int Value);
  int Hot() const { return FHot; }
  void SetHot(int Value);
  int Pressed() const { return FPressed; }
  void SetPressed(int Value);  // stores only
  int Disable() const { return FDisable; }
  void SetDisable(int Value);
  int Count() const { return FCount; }
  void SetCount(int Value);
  // Raised by every change that matters for drawing (not by Pressed or MultiLineMode); setting a
  // handler calls it once at once unless locked.
  const TNotifyEvent& PicturesChanged() const { return FPicturesChanged; }
  void SetPicturesChanged(TNotifyEvent Handler);

  TKxSkinImage* SourceImage() const { return FSourceImage; }
  TKxSize SourceSize();  // (0, 0) without a source image
  double DPIScale() const { return FDPIScale; }
  int ResVersion() const { return FResVersion; }

  void Lock() { FLocked = true; }
  void UnLock() { FLocked = false; }
  bool Locked() const { return FLocked; }

  // The state frames: AImage is the caller's image; on success the frame's pixels and drawing
  // properties are assigned into it and the result is true; on failure it is left as it was.
  bool GetNormalImage(TKxSkinImage* AImage);
  bool GetHotImage(TKxSkinImage* AImage);
  bool GetPressedImage(TKxSkinImage* AImage);
  bool GetDisableImage(TKxSkinImage* AImage);
  // Any frame 0 .. Count - 1.
  bool GetImageByIndex(int Index, TKxSkinImage* AImage);
  // Size of one frame; 0 without a source image or with Count below 1.
  int GetSingleWidth();
  int GetSingleHeight();

  // Largest source side the cutter accepts.
  static constexpr int MaxSourceSide = 10000;

 protected:
  void DoChanged();
  // Re-resolves the image when gResVersion moved or the source is missing (and, in high-DPI mode,
  // when the display scale changed).
  void AutoSetImageForDPI();
  void InvalidateFrameCache();

 private:
  bool CacheIsStale() const;

  int FHot = 1;
  TKxSkinImage* FSourceImage = nullptr;  // owned by the image's list
  int FPressed = 2;
  int FNormal = 0;
  bool FActive = false;
  int FCount = 3;
  TNotifyEvent FPicturesChanged;
  int FDisable = 0;
  bool FMultiLineMode = false;
  TKxResID FImage;
  double FDPIScale = 1.0;
  bool FLocked = false;
  TDynKxSkinImage FFrameCache;
  TKxSkinImage* FCacheSrc = nullptr;
  int FCacheW = 0;
  int FCacheH = 0;
  int FCacheCount = 0;
  bool FCacheMultiLine = false;
  std::int32_t FResVersion = 0;
};

// The same strip under another class name (offered a different editor at design time).
class TPngPicturesEx : public TPngPictures {
  KX_CLASS(TPngPicturesEx)
 public:
  TPngPicturesEx() = default;
};

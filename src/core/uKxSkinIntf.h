// Shared skin types: the skin image class, the enumerations every skinned component uses and the
// fixed image arrays filled by the cutting functions.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gfx/Bitmap32.h"
#include "gfx/PngImage.h"
#include "vcl/Classes.h"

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

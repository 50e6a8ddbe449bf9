// Shared skin types: the skin image class, the enumerations every skinned component uses and the
// fixed image arrays filled by the cutting functions.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/Bitmap32.h"
#include "gfx/PngImage.h"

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

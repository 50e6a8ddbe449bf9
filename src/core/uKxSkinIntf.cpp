// Shared skin types: release helpers of the image arrays.
#include "uKxSkinIntf.h"

void FreeDynImg(TDynKxSkinImage& images) { images.clear(); }

void FreeDynPng(TPngArray& pngs) { pngs.clear(); }

void FreeArray9BlockImg(TImgArray9Block& blocks) {
  for (auto& row : blocks)
    for (auto& cell : row) cell.reset();
}

void FreeArray9BlockPng(TPngArray9Block& blocks) {
  for (auto& row : blocks)
    for (auto& cell : row) cell.reset();
}

void FreeArray3BlockPng(TPngArray3Block& blocks) {
  for (auto& cell : blocks) cell.reset();
}

// ---------------------------------------------------------------------------------------------
// Resource version and image lookup

#include "gfx/Bitmap32.h"
#include "uKxComm.h"
#include "uKxSkinImageList.h"
#include "uKxSkinLinkResDM.h"
#include "vcl/TypInfo.h"

std::int32_t gResVersion = 0;

namespace {

TKxImageLookup& InstalledLookup() {
  static TKxImageLookup lookup;
  return lookup;
}

// The display scale frame strips record when they resolve an image (1.0 while high-DPI mode is
// off, so display-scale variants are never chosen).
double CurrentDPIScale() { return GetDPIScaleValue(nullptr); }
bool HighDPIModeOn() { return AppIsHighDPIMode(); }

}  // namespace

void SetKxImageLookup(TKxImageLookup Lookup) { InstalledLookup() = std::move(Lookup); }

TKxSkinImage* KxLookupImage(const TKxResID& ResID, bool UseDPIImage) {
  if (const TKxImageLookup& lookup = InstalledLookup()) return lookup(ResID, UseDPIImage);
  TKxSkinImageList* list = GetKxSkinResDM_KxSkinImageListMain();
  return list ? list->GetImageByResID(ResID) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// TPngPictures

TClass TPngPictures::StaticClass() {
  using T = TPngPictures;
  static const TClass c = TClassBuilder<T>("TPngPictures", TPersistent::StaticClass())
                              .Persistent()
                              .Bool("Active", &T::Active, &T::SetActive, false)
                              .Bool("MultiLineMode", &T::MultiLineMode, &T::SetMultiLineMode, false)
                              .Str("Image", &T::Image, &T::SetImage, "")
                              .Int("Normal", &T::Normal, &T::SetNormal, 0)
                              .Int("Hot", &T::Hot, &T::SetHot, 1)
                              .Int("Disable", &T::Disable, &T::SetDisable, 0)
                              .Int("Count", &T::Count, &T::SetCount, 3)
                              .Int("Pressed", &T::Pressed, &T::SetPressed, 2)
                              .Build();
  return c;
}

TClass TPngPicturesEx::StaticClass() {
  static const TClass c =
      TClassBuilder<TPngPicturesEx>("TPngPicturesEx", TPngPictures::StaticClass()).Persistent().Build();
  return c;
}

TPngPictures::TPngPictures() = default;

TPngPictures::~TPngPictures() { FreeDynImg(FFrameCache); }

void TPngPictures::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TPngPictures*>(Source)) {
    SetActive(src->FActive);
    SetImage(src->FImage);
    SetCount(src->FCount);
    SetNormal(src->FNormal);
    SetHot(src->FHot);
    SetPressed(src->FPressed);
    SetDisable(src->FDisable);
    SetMultiLineMode(src->FMultiLineMode);
    return;
  }
  TPersistent::Assign(Source);
}

void TPngPictures::SetActive(bool Value) {
  FActive = Value;
  DoChanged();
}

void TPngPictures::SetMultiLineMode(bool Value) { FMultiLineMode = Value; }

void TPngPictures::SetImage(const TKxResID& Value) {
  if (Value == FImage) return;
  FImage = Value;
  FDPIScale = CurrentDPIScale();
  FSourceImage = KxLookupImage(Value, true);
  FResVersion = gResVersion;
  DoChanged();
}

void TPngPictures::SetNormal(int Value) {
  FNormal = Value;
  DoChanged();
}

void TPngPictures::SetHot(int Value) {
  FHot = Value;
  DoChanged();
}

void TPngPictures::SetPressed(int Value) { FPressed = Value; }

void TPngPictures::SetDisable(int Value) {
  FDisable = Value;
  DoChanged();
}

void TPngPictures::SetCount(int Value) {
  FCount = Value;
  DoChanged();
}

void TPngPictures::SetPicturesChanged(TNotifyEvent Handler) {
  FPicturesChanged = std::move(Handler);
  DoChanged();
}

void TPngPictures::DoChanged() {
  if (!FLocked && FPicturesChanged) FPicturesChanged(this);
}

void TPngPictures::AutoSetImageForDPI() {
  if (FResVersion != gResVersion || !FSourceImage) {
    // Resolve the name again: the image object may have been replaced or freed since.
    FSourceImage = Trim(FImage).empty() ? nullptr : KxLookupImage(FImage, true);
    FResVersion = gResVersion;
    InvalidateFrameCache();
  }
  if (HighDPIModeOn() && CurrentDPIScale() != FDPIScale) {
    FDPIScale = CurrentDPIScale();
    FSourceImage = KxLookupImage(FImage, true);
    DoChanged();
  }
}

void TPngPictures::InvalidateFrameCache() {
  FreeDynImg(FFrameCache);
  if (FCount > 0) FFrameCache.resize(std::size_t(FCount));
  FCacheSrc = FSourceImage;
  FCacheCount = FCount;
  FCacheMultiLine = FMultiLineMode;
  FCacheW = FSourceImage ? FSourceImage->Width() : 0;
  FCacheH = FSourceImage ? FSourceImage->Height() : 0;
}

bool TPngPictures::CacheIsStale() const {
  int w = FSourceImage ? FSourceImage->Width() : 0;
  int h = FSourceImage ? FSourceImage->Height() : 0;
  return FCacheSrc != FSourceImage || FCacheCount != FCount || FCacheMultiLine != FMultiLineMode || FCacheW != w ||
         FCacheH != h || FFrameCache.size() != std::size_t(FCount > 0 ? FCount : 0);
}

bool TPngPictures::GetImageByIndex(int Index, TKxSkinImage* AImage) {
  TKxSkinImage* src = FSourceImage;
  if (!src || !AImage || Index < 0 || Index >= FCount) return false;
  if (src->Width() <= 0 || src->Height() <= 0) return false;
  if (src->Width() > MaxSourceSide || src->Height() > MaxSourceSide) return false;
  if (CacheIsStale()) InvalidateFrameCache();
  std::unique_ptr<TKxSkinImage>& slot = FFrameCache[std::size_t(Index)];
  if (!slot) {
    int w = src->Width(), h = src->Height(), dx = 0, dy = 0;
    if (FMultiLineMode) {
      h = src->Height() / FCount;
      dy = Index * h;
    } else {
      w = src->Width() / FCount;
      dx = Index * w;
    }
    if (w < 1 || h < 1) return false;
    auto frame = std::make_unique<TKxSkinImage>();
    src->CopyPropertiesTo(*frame);
    frame->SetSize(w, h);
    frame->Clear(0);
    TAffineTransformation t;
    t.SrcRect = FloatRect(float(dx), float(dy), float(dx + w), float(dy + h));
    t.Translate(float(-dx), float(-dy));
    TransformImage(frame.get(), src, t);
    slot = std::move(frame);
  }
  AImage->Assign(*slot);
  return true;
}

bool TPngPictures::GetNormalImage(TKxSkinImage* AImage) {
  AutoSetImageForDPI();
  return GetImageByIndex(FNormal, AImage);
}

bool TPngPictures::GetHotImage(TKxSkinImage* AImage) {
  AutoSetImageForDPI();
  return GetImageByIndex(FHot, AImage);
}

bool TPngPictures::GetPressedImage(TKxSkinImage* AImage) {
  AutoSetImageForDPI();
  return GetImageByIndex(FPressed, AImage);
}

bool TPngPictures::GetDisableImage(TKxSkinImage* AImage) {
  AutoSetImageForDPI();
  return GetImageByIndex(FDisable, AImage);
}

// The size accessors re-resolve first, so that a source image freed by its list (gResVersion
// moved) is never touched.
int TPngPictures::GetSingleWidth() {
  AutoSetImageForDPI();
  if (!FSourceImage || FSourceImage->Empty() || FCount < 1) return 0;
  return FMultiLineMode ? FSourceImage->Width() : FSourceImage->Width() / FCount;
}

int TPngPictures::GetSingleHeight() {
  AutoSetImageForDPI();
  if (!FSourceImage || FSourceImage->Empty() || FCount < 1) return 0;
  return FMultiLineMode ? FSourceImage->Height() / FCount : FSourceImage->Height();
}

TKxSize TPngPictures::SourceSize() {
  AutoSetImageForDPI();
  if (!FSourceImage || FSourceImage->Empty()) return {};
  return {FSourceImage->Width(), FSourceImage->Height()};
}

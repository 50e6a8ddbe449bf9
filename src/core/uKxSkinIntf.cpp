// Shared skin types: release helpers of the image arrays.
#include "uKxSkinIntf.h"

// Clearing destroys each owned image through its unique_ptr and leaves the vector with size 0, so
// a later resize starts from empty slots.
void FreeDynImg(TDynKxSkinImage& images) { images.clear(); }

void FreeDynPng(TPngArray& pngs) { pngs.clear(); }

// Fixed arrays keep their 3 x 3 shape; only the cells are reset, so the array can be refilled in
// place by index.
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
bool gResImageChanged = false;

namespace {

// A function-local static is built on first use, so SetKxImageLookup and KxLookupImage also work
// when called during the static initialisation of another unit.
TKxImageLookup& InstalledLookup() {
  static TKxImageLookup lookup;
  return lookup;
}

// The display scale frame strips record when they resolve an image (1.0 while high-DPI mode is
// off, so display-scale variants are never chosen).
double CurrentDPIScale() { return GetDPIScaleValue(nullptr); }
bool HighDPIModeOn() { return AppIsHighDPIMode(); }

}  // namespace

// Installing an empty function makes KxLookupImage fall back to the main image list again, because
// it tests whether the installed function is set before calling it.
void SetKxImageLookup(TKxImageLookup Lookup) { InstalledLookup() = std::move(Lookup); }

// If a lookup is installed, it alone decides and receives UseDPIImage. The fallback ignores
// UseDPIImage and asks the data module's main list. Without a data module or list the result is
// nil. The returned pointer is borrowed from its list.
TKxSkinImage* KxLookupImage(const TKxResID& ResID, bool UseDPIImage) {
  if (const TKxImageLookup& lookup = InstalledLookup()) return lookup(ResID, UseDPIImage);
  TKxSkinImageList* list = GetKxSkinResDM_KxSkinImageListMain();
  return list ? list->GetImageByResID(ResID) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// TPngPictures

TClass TPngPictures::StaticClass() {
  using T = TPngPictures;
  // These are the streaming defaults and they match the field initialisers. With Count 3 the
  // frames are 0 .. 2: Normal takes frame 0, Hot 1 and Pressed 2, and Disable also defaults to
  // frame 0, the Normal frame.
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
  // Registers no property of its own, so it streams exactly the properties of TPngPictures under
  // its own class name.
  static const TClass c =
      TClassBuilder<TPngPicturesEx>("TPngPicturesEx", TPngPictures::StaticClass()).Persistent().Build();
  return c;
}

TPngPictures::TPngPictures() = default;

// Only the cut frames are owned here; the source image belongs to its list and is not freed.
TPngPictures::~TPngPictures() { FreeDynImg(FFrameCache); }

// Each setter that raises PicturesChanged fires the handler separately, so a full copy can call it
// up to six times (Active, Image when it differs, Count, Normal, Hot, Disable). Lock the strip
// first to silence them. Frames are cut lazily, so setting Image before Count does no harm.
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
  // Any source that is not a strip is handed to the base class.
  TPersistent::Assign(Source);
}

void TPngPictures::SetActive(bool Value) {
  FActive = Value;
  DoChanged();
}

void TPngPictures::SetMultiLineMode(bool Value) { FMultiLineMode = Value; }

// An equal name returns at once, without a lookup or a handler call. The comparison is exact, so a
// name that differs only in case is resolved again.
void TPngPictures::SetImage(const TKxResID& Value) {
  if (Value == FImage) return;
  FImage = Value;
  // The scale and version recorded with the resolved image let AutoSetImageForDPI tell later
  // whether this resolution is still current.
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

// A change made while locked is dropped here, not queued. UnLock calls nothing, so a caller that
// needs a redraw after unlocking must trigger it.
void TPngPictures::DoChanged() {
  if (!FLocked && FPicturesChanged) FPicturesChanged(this);
}

// Two independent checks run in order. First, a moved version or a missing source resolves the
// name again (a blank name gives nil without a lookup) and drops every cut frame, without raising
// the handler. Second, in high-DPI mode only, a changed display scale resolves the name again and
// raises the handler. The frames are not dropped there, but CacheIsStale sees a new source object
// or size before the next cut.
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

// resize fills the new slots with nil, so each frame is cut on its first request; a Count of 0 or
// below leaves the cache empty. The recorded source, Count, orientation and size form the snapshot
// that CacheIsStale compares against.
void TPngPictures::InvalidateFrameCache() {
  FreeDynImg(FFrameCache);
  if (FCount > 0) FFrameCache.resize(std::size_t(FCount));
  FCacheSrc = FSourceImage;
  FCacheCount = FCount;
  FCacheMultiLine = FMultiLineMode;
  FCacheW = FSourceImage ? FSourceImage->Width() : 0;
  FCacheH = FSourceImage ? FSourceImage->Height() : 0;
}

// Any difference from the snapshot makes the cache stale. Example: after SetCount(4) on a strip
// cut with Count 3, FCacheCount 3 differs from 4 and the cache holds 3 slots instead of 4, so the
// next GetImageByIndex drops all frames and cuts them again. The final size test also keeps every
// index below Count a valid slot.
bool TPngPictures::CacheIsStale() const {
  int w = FSourceImage ? FSourceImage->Width() : 0;
  int h = FSourceImage ? FSourceImage->Height() : 0;
  return FCacheSrc != FSourceImage || FCacheCount != FCount || FCacheMultiLine != FMultiLineMode || FCacheW != w ||
         FCacheH != h || FFrameCache.size() != std::size_t(FCount > 0 ? FCount : 0);
}

bool TPngPictures::GetImageByIndex(int Index, TKxSkinImage* AImage) {
  // The source may have been replaced or freed since the last call: resolve it again first.
  AutoSetImageForDPI();
  TKxSkinImage* src = FSourceImage;
  // A failing guard leaves AImage untouched and returns false. Index must lie in 0 .. Count - 1,
  // so a Count of 0 or below rejects every index.
  if (!src || !AImage || Index < 0 || Index >= FCount) return false;
  if (src->Width() <= 0 || src->Height() <= 0) return false;
  // Sides above MaxSourceSide are refused before any cut, which also bounds the size of every
  // frame.
  if (src->Width() > MaxSourceSide || src->Height() > MaxSourceSide) return false;
  if (CacheIsStale()) InvalidateFrameCache();
  // After the staleness check the cache has exactly Count slots, so Index is in range here.
  std::unique_ptr<TKxSkinImage>& slot = FFrameCache[std::size_t(Index)];
  if (!slot) {
    // Integer division sets the frame size. Example: a 96 x 24 strip with Count 3 side by side
    // gives 32 x 24 frames, and frame 2 starts at dx 64; a stacked 24 x 96 strip gives 24 x 32
    // frames with frame 2 at dy 64. A remainder is dropped: width 100 and Count 3 give width 33,
    // and column 99 is never shown.
    int w = src->Width(), h = src->Height(), dx = 0, dy = 0;
    if (FMultiLineMode) {
      h = src->Height() / FCount;
      dy = Index * h;
    } else {
      w = src->Width() / FCount;
      dx = Index * w;
    }
    // A strip narrower than its frame count, such as width 2 with Count 3, gives width 0 and fails
    // without caching anything.
    if (w < 1 || h < 1) return false;
    auto frame = std::make_unique<TKxSkinImage>();
    src->CopyPropertiesTo(*frame);
    frame->SetSize(w, h);
    // The frame is cleared to 0 in every channel before the copy, so any pixel the transform does
    // not write stays fully transparent.
    frame->Clear(0);
    TAffineTransformation t;
    // The source rectangle picks the frame out of the strip, and the translation moves its corner
    // (dx, dy) to (0, 0) of the frame.
    t.SrcRect = FloatRect(float(dx), float(dy), float(dx + w), float(dy + h));
    t.Translate(float(-dx), float(-dy));
    TransformImage(frame.get(), src, t);
    slot = std::move(frame);
  }
  // The cache keeps owning the cut frame and only assigns it into the caller's image, so later
  // calls reuse it without cutting again.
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
  // Example: a 96-pixel-wide strip with Count 3 gives 32 side by side; when stacked, the full
  // width of 96 is one frame's width.
  if (!FSourceImage || FSourceImage->Empty() || FCount < 1) return 0;
  return FMultiLineMode ? FSourceImage->Width() : FSourceImage->Width() / FCount;
}

int TPngPictures::GetSingleHeight() {
  AutoSetImageForDPI();
  // Example: a stacked 96-pixel-high strip with Count 3 gives 32; side by side, the full height is
  // returned.
  if (!FSourceImage || FSourceImage->Empty() || FCount < 1) return 0;
  return FMultiLineMode ? FSourceImage->Height() / FCount : FSourceImage->Height();
}

TKxSize TPngPictures::SourceSize() {
  AutoSetImageForDPI();
  // An empty source reports (0, 0), like a missing one.
  if (!FSourceImage || FSourceImage->Empty()) return {};
  return {FSourceImage->Width(), FSourceImage->Height()};
}

// ---------------------------------------------------------------------------------------------
// Value names of the shared enumerations

const TEnumInfo TEllipsisPositionInfo{"TEllipsisPosition",
                                      {"epNone", "epPathEllipsis", "epEndEllipsis", "epWordEllipsis"}};
// Each list gives the value names in the declaration order of its enumeration in the header, so an
// enum value indexes its own name.
const TEnumInfo TGradientDirectionInfo{"TGradientDirection", {"gdHorizontal", "gdVertical"}};
const TEnumInfo TGradientAlignInfo{"TGradientAlign", {"gaCenter", "gaLeft", "gaRight"}};
const TEnumInfo TKxTextKindInfo{"TKxTextKind", {"tkAll", "tkEN", "tkNumInt", "tkNumReal", "tkENandNum"}};
const TEnumInfo TKxSwitchButtonCaptionAlignInfo{"TKxSwitchButtonCaptionAlign", {"sbcaLeft", "sbcaRigth"}};
const TEnumInfo TKxAboutInfoInfo{"TKxAboutInfo", {"aiKxSkinComponent"}};
const TEnumInfo TKxCornerInfo{"TKxCorner", {"TopLeft", "TopRight", "BottomLeft", "BottomRight"}};
const TEnumInfo TNCBoderSideKindInfo{"TNCBoderSideKind", {"skTitle", "skLeft", "skRight", "skBottom"}};
const TEnumInfo TKxSkinStyleInfo{"TKxSkinStyle", {"ssColor", "ssPicture"}};
const TEnumInfo TKxFillStyleInfo{"TKxFillStyle", {"mfsBlur", "mfsTile", "mfsStretch", "mfs9Block"}};
const TEnumInfo TKxPngFillTypeInfo{"TKxPngFillType",
                                   {"ftNormal", "ftTile", "ftAutoStretch", "ftCenter", "ftStretch", "ftGradient"}};
const TEnumInfo TKxSkinCustomComboBoxStyleInfo{"TKxSkinCustomComboBoxStyle", {"csDropDown", "csDropDownList"}};
const TEnumInfo TSideInfo{"TSide", {"sdLeft", "sdTop", "sdRight", "sdBottom"}};
const TEnumInfo TKxColorBoxStyleInfo{"TKxColorBoxStyle",
                                     {"kxcbStandardColors", "kxcbExtendedColors", "kxcbSystemColors",
                                      "kxcbIncludeNone", "kxcbIncludeDefault", "kxcbCustomColor", "kxcbPrettyNames"}};

// ---------------------------------------------------------------------------------------------
// TKxLightClass

TClass TKxLightClass::StaticClass() {
  using T = TKxLightClass;
  static const TClass c = TClassBuilder<T>("TKxLightClass", TPersistent::StaticClass())
                              .Persistent()
                              .Int("BlurRadius", &T::BlurRadius, &T::SetBlurRadius, 1)
                              .Bool("Active", &T::Active, &T::SetActive, false)
                              .Color("Color", &T::Color, &T::SetColor, 16777214)
                              .Build();
  return c;
}

// OnChanged is optional; without a handler a change only updates the field.
void TKxLightClass::Changed() {
  if (OnChanged) OnChanged(this);
}

// The equality guard raises OnChanged only for a real change, so assigning an equal value is
// silent.
void TKxLightClass::SetBlurRadius(std::int32_t Value) {
  if (Value == FBlurRadius) return;
  FBlurRadius = Value;
  Changed();
}

void TKxLightClass::SetActive(bool Value) {
  if (Value == FActive) return;
  FActive = Value;
  Changed();
}

void TKxLightClass::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Changed();
}

// Copies Active and Color through the setters, so OnChanged fires once for each of these values
// that actually changes.
void TKxLightClass::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TKxLightClass*>(Source)) {
    SetActive(src->Active());
    SetColor(src->Color());
    return;
  }
  TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------------------------
// TKxTextObj

TClass TKxTextObj::StaticClass() {
  using T = TKxTextObj;
  // Light is streamed as a sub-object read through its getter, so streaming fills the light this
  // object already owns.
  static const TClass c = TClassBuilder<T>("TKxTextObj", TPersistent::StaticClass())
                              .Persistent()
                              .Object("Light", &TKxLightClass::StaticClass, &T::Light)
                              .Str("Text", &T::Text, &T::SetText, "")
                              .Bool("Visible", &T::Visible, &T::SetVisible, true)
                              .Build();
  return c;
}

// The light is created with the object and owned by it, so Light() is never nil.
TKxTextObj::TKxTextObj() : FLight(std::make_unique<TKxLightClass>()) {}

TKxTextObj::~TKxTextObj() = default;

void TKxTextObj::Changed() {
  if (OnChanged) OnChanged(this);
}

// Copies the given light's values into the owned one; the caller keeps its own object.
void TKxTextObj::SetLight(TKxLightClass* Value) { FLight->Assign(Value); }

void TKxTextObj::SetText(const std::string& Value) {
  if (Value == FText) return;
  FText = Value;
  Changed();
}

void TKxTextObj::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  Changed();
}

// The values go through the setters, so Changed fires once for Text and once for Visible, each
// only if it changes.
void TKxTextObj::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TKxTextObj*>(Source)) {
    SetLight(src->Light());
    SetText(src->Text());
    SetVisible(src->Visible());
    return;
  }
  TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------------------------
// TKxCaption

TClass TKxCaption::StaticClass() {
  using T = TKxCaption;
  static const TClass c = TClassBuilder<T>("TKxCaption", TKxTextObj::StaticClass())
                              .Persistent()
                              .Int("OffsetX", &T::OffsetX, &T::SetOffsetX, 0)
                              .Int("OffsetY", &T::OffsetY, &T::SetOffsetY, 0)
                              .Object("Font", &TFont::StaticClass, &T::Font)
                              .Build();
  return c;
}

TKxCaption::TKxCaption() : FFont(std::make_unique<TFont>()) {
  // The hook turns every font change into Changed. It captures this, which is why the destructor
  // clears it before the font is freed along with the caption.
  FFont->OnChange = [this](TObject*) { Changed(); };
}

TKxCaption::~TKxCaption() { FFont->OnChange = nullptr; }

void TKxCaption::SetFont(TFont* Value) {
  // The font raises OnChanged itself when the assignment changes it; raise it once either way.
  TNotifyEvent keep = std::move(FFont->OnChange);
  // Moving from a std::function leaves the source valid but unspecified, so this explicit nullptr
  // is what guarantees the font has no handler while Assign runs.
  FFont->OnChange = nullptr;
  FFont->Assign(Value);
  FFont->OnChange = std::move(keep);
  Changed();
}

void TKxCaption::SetOffsetX(std::int32_t Value) {
  if (Value == FOffsetX) return;
  FOffsetX = Value;
  Changed();
}

void TKxCaption::SetOffsetY(std::int32_t Value) {
  if (Value == FOffsetY) return;
  FOffsetY = Value;
  Changed();
}

void TKxCaption::Assign(TPersistent* Source) {
  // The base copies Light, Text and Visible. The font is then assigned directly rather than
  // through SetFont, so any change events it raises reach Changed through the hook.
  TKxTextObj::Assign(Source);
  if (auto* src = dynamic_cast<TKxCaption*>(Source)) FFont->Assign(src->Font());
}

// ---------------------------------------------------------------------------------------------
// TKxOffset

TClass TKxOffset::StaticClass() {
  using T = TKxOffset;
  static const TClass c = TClassBuilder<T>("TKxOffset", TPersistent::StaticClass())
                              .Persistent()
                              .Int("X", &T::X, &T::SetX, 0)
                              .Int("Y", &T::Y, &T::SetY, 0)
                              .Build();
  return c;
}

// Setting an equal value raises nothing; otherwise OnChanged, if set, receives this offset.
void TKxOffset::SetX(std::int32_t Value) {
  if (Value == FX) return;
  FX = Value;
  if (OnChanged) OnChanged(this);
}

void TKxOffset::SetY(std::int32_t Value) {
  if (Value == FY) return;
  FY = Value;
  if (OnChanged) OnChanged(this);
}

// X and Y are copied in that order, so a change of both raises OnChanged twice.
void TKxOffset::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TKxOffset*>(Source)) {
    SetX(src->X());
    SetY(src->Y());
    return;
  }
  TPersistent::Assign(Source);
}

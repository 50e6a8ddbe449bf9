// Skin image lists: items with cache mode, the collection, the list component and its stored form.
#include "uKxSkinImageList.h"

#include <algorithm>
#include <cstring>

#include "vcl/Streaming.h"
#include "vcl/TypInfo.h"

namespace {

// Own copies of the drawing-mode names: the stored form may be read while other units are still
// being initialised.
const TEnumInfo& DrawModeInfo() {
  static const TEnumInfo info{"TDrawMode", {"dmOpaque", "dmBlend", "dmCustom", "dmTransparent"}};
  return info;
}

const TEnumInfo& CombineModeInfo() {
  static const TEnumInfo info{"TCombineMode", {"cmBlend", "cmMerge"}};
  return info;
}

// The only resampler names SetResamplerClassName accepts.
const char* const kResamplerNames[] = {"TNearestResampler", "TLinearResampler"};

}  // namespace

// Builds the key that IndexOfResID compares. It trims bytes up to and including space from both
// ends and uppercases ASCII letters, so "  btnClose\t" gives "BTNCLOSE". An empty or all-blank ID
// gives an empty key.
std::string KxResNameKey(const std::string& ResID) {
  std::size_t b = 0, e = ResID.size();
  while (b < e && static_cast<unsigned char>(ResID[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(ResID[e - 1]) <= ' ') --e;
  std::string key(ResID, b, e - b);
  for (char& c : key) {
    // On the first byte at or above 0x80, the trimmed key, with any letters before it already
    // uppercased, goes to AnsiUpperCase instead.
    if (static_cast<unsigned char>(c) >= 0x80) return AnsiUpperCase(key);  // non-ASCII: full case mapping
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return key;
}

bool IsKnownResamplerClassName(const std::string& Name) {
  for (const char* n : kResamplerNames)
    if (Name == n) return true;
  return false;
}

// Reads a header of two little-endian 32-bit values (width, then height) and then width*height
// 4-byte pixels. The rest of the stream must be exactly that long. Any fault throws EReadError
// before Bmp is touched.
void KxReadBitmapData(TStream& Stream, TBitmap32& Bmp) {
  std::int64_t avail = Stream.Size() - Stream.Position();
  if (avail < 8)
    throw EReadError("Bitmap data too short: " + std::to_string(avail) + " bytes, the 8-byte size header is missing");
  std::uint8_t hdr[8];
  Stream.ReadBuffer(hdr, 8);
  auto le32 = [&](int o) {
    return std::int32_t(std::uint32_t(hdr[o]) | std::uint32_t(hdr[o + 1]) << 8 | std::uint32_t(hdr[o + 2]) << 16 |
                        std::uint32_t(hdr[o + 3]) << 24);
  };
  std::int64_t w = le32(0), h = le32(4);
  // Negative sides and sides above KxMaxStoredImageSide are refused.
  if (w < 0 || h < 0 || w > KxMaxStoredImageSide || h > KxMaxStoredImageSide)
    throw EReadError("Invalid image size " + std::to_string(w) + " x " + std::to_string(h) + " in bitmap data (each side 0.." +
                     std::to_string(KxMaxStoredImageSide) + ")");
  // Exactly one zero side is refused; 0 x 0 stands for an empty image.
  if ((w == 0) != (h == 0))
    throw EReadError("Invalid image size " + std::to_string(w) + " x " + std::to_string(h) + " in bitmap data");
  std::int64_t expected = 8 + w * h * 4;  // at most 8 + 2^30: no overflow in 64 bits
  // Trailing bytes are refused as well as missing ones. For example, 2 x 3 needs 8 + 24 = 32
  // bytes.
  if (avail != expected)
    throw EReadError("Bitmap data of " + std::to_string(avail) + " bytes does not match its size " + std::to_string(w) +
                     " x " + std::to_string(h) + " (" + std::to_string(expected) + " bytes expected)");
  // Pixels go into a scratch bitmap first, so a failing ReadBuffer leaves Bmp as it was.
  TBitmap32 tmp;
  if (w > 0) {
    tmp.SetSize(int(w), int(h));
    Stream.ReadBuffer(tmp.Bits(), w * h * 4);
  }
  // Resizing and copying inside one update bracket, followed by Changed, lets Bmp's listeners see
  // a single change.
  Bmp.BeginUpdate();
  if (w > 0) {
    Bmp.SetSize(int(w), int(h));
    std::memcpy(Bmp.Bits(), tmp.Bits(), std::size_t(w * h * 4));
  } else {
    Bmp.SetSize(0, 0);
  }
  Bmp.Changed();
  Bmp.EndUpdate();
}

// ---------------------------------------------------------------------------------------------
// TKxSkinBitmapData

TClass TKxSkinBitmapData::StaticClass() {
  using T = TKxSkinBitmapData;
  // Each property is registered with its getter, its setter and its default. OuterColor uses a
  // 64-bit integer with range 0..0xFFFFFFFF, so every unsigned 32-bit colour fits.
  static const TClass c = TClassBuilder<T>("TBitmap32", TPersistent::StaticClass())
                              .Enum("DrawMode", &DrawModeInfo(), &T::DrawMode, &T::SetDrawMode, dmOpaque)
                              .Enum("CombineMode", &CombineModeInfo(), &T::CombineMode, &T::SetCombineMode, cmBlend)
                              .Int("MasterAlpha", &T::MasterAlpha, &T::SetMasterAlpha, 255, 0, 255)
                              .Int("OuterColor", &T::OuterColor, &T::SetOuterColor, 0, 0, 0xFFFFFFFFll)
                              .Str("ResamplerClassName", &T::ResamplerClassName, &T::SetResamplerClassName, "")
                              .Build();
  return c;
}

// Every accessor goes through GetBitmap, so reading or writing a property of a cached item first
// restores its image from the cache.
TDrawMode TKxSkinBitmapData::DrawMode() const { return FItem->GetBitmap()->DrawMode(); }
void TKxSkinBitmapData::SetDrawMode(TDrawMode Value) { FItem->GetBitmap()->SetDrawMode(Value); }
TCombineMode TKxSkinBitmapData::CombineMode() const { return FItem->GetBitmap()->CombineMode(); }
void TKxSkinBitmapData::SetCombineMode(TCombineMode Value) { FItem->GetBitmap()->SetCombineMode(Value); }
int TKxSkinBitmapData::MasterAlpha() const { return FItem->GetBitmap()->MasterAlpha(); }
void TKxSkinBitmapData::SetMasterAlpha(int Value) { FItem->GetBitmap()->SetMasterAlpha(Value); }
std::int64_t TKxSkinBitmapData::OuterColor() const { return FItem->GetBitmap()->OuterColor(); }
void TKxSkinBitmapData::SetOuterColor(std::int64_t Value) { FItem->GetBitmap()->SetOuterColor(TColor32(Value)); }
std::string TKxSkinBitmapData::ResamplerClassName() const { return FItem->GetBitmap()->ResamplerClassName(); }

// Any other name, including an empty one, throws EPropertyError and leaves the image unchanged.
void TKxSkinBitmapData::SetResamplerClassName(const std::string& Value) {
  if (!IsKnownResamplerClassName(Value)) throw EPropertyError("Unknown resampler class '" + Value + "'");
  FItem->GetBitmap()->SetResamplerClassName(Value);
}

TPersistent* TKxSkinBitmapData::GetOwner() const { return FItem; }

void TKxSkinBitmapData::DefineProperties(TFiler& Filer) {
  Filer.DefineBinaryProperty(
      "Data",
      [this](TStream& s) {
        // Decoded into a scratch bitmap first, so a refused payload leaves the item as it was.
        TBitmap32 tmp;
        KxReadBitmapData(s, tmp);
        TKxSkinImage* bmp = FItem->GetBitmap();
        bmp->BeginUpdate();
        if (tmp.Empty()) {
          bmp->SetSize(0, 0);
        } else {
          bmp->SetSize(tmp.Width(), tmp.Height());
          std::memcpy(bmp->Bits(), tmp.Bits(), std::size_t(tmp.Width()) * std::size_t(tmp.Height()) * 4);
        }
        bmp->Changed();
        bmp->EndUpdate();
        // Lets the item re-cache the newly loaded pixels when auto caching applies.
        FItem->BitmapDataLoaded();
      },
      [this](TStream& s) {
        // Writes the 8-byte size header and then the raw pixels. The property is stored only when
        // the image is not empty, so a 0 x 0 image writes nothing.
        const TKxSkinImage* bmp = FItem->GetBitmap();
        std::int32_t wh[2] = {bmp->Width(), bmp->Height()};
        s.WriteBuffer(wh, 8);
        s.WriteBuffer(bmp->Bits(), std::int64_t(bmp->Width()) * bmp->Height() * 4);
      },
      !FItem->GetBitmap()->Empty());
}

// ---------------------------------------------------------------------------------------------
// TKxSkinBitmapItem

TClass TKxSkinBitmapItem::StaticClass() {
  using T = TKxSkinBitmapItem;
  static const TClass c = TClassBuilder<T>("TKxSkinBitmapItem", TCollectionItem::StaticClass())
                              .Item()
                              .Str("ResID", &T::ResID, &T::SetResID, "")
                              .Object("Bitmap", &TKxSkinBitmapData::StaticClass, &T::BitmapData)
                              .Str("Description", &T::Description, &T::SetDescription, "")
                              .Build();
  return c;
}

// A new item starts uncached and holds an empty image. The data object keeps a back pointer to the
// item, which GetOwner returns.
TKxSkinBitmapItem::TKxSkinBitmapItem(TCollection* Collection)
    : TCollectionItem(Collection),
      FBitmap(std::make_unique<TKxSkinImage>()),
      FBitmapData(std::make_unique<TKxSkinBitmapData>(this)) {}

TKxSkinBitmapItem::~TKxSkinBitmapItem() = default;

// An unchanged ID is ignored. A new one restamps the owning list, because its ResID lookups depend
// on every ID.
void TKxSkinBitmapItem::SetResID(const std::string& Value) {
  if (Value == FResID) return;
  FResID = Value;
  if (TKxSkinImageList* list = ImageList()) list->MarkChanged();
}

TKxSkinImageList* TKxSkinBitmapItem::ImageList() const {
  TCollection* c = Collection();
  return c ? dynamic_cast<TKxSkinImageList*>(c->GetOwner()) : nullptr;
}

bool TKxSkinBitmapItem::IsDesigning() const {
  TKxSkinImageList* list = ImageList();
  return list && list->ComponentState().Contains(csDesigning);
}

// True only at run time on a list whose AutoCacheMode is set. An item outside any list never
// caches on its own.
bool TKxSkinBitmapItem::AutoCaches() const {
  TKxSkinImageList* list = ImageList();
  return list && !list->ComponentState().Contains(csDesigning) && list->AutoCacheMode();
}

// A cached item holds no image. The first access builds one from the cache but leaves FCacheMode
// set, so the cache stays the item's record.
TKxSkinImage* TKxSkinBitmapItem::GetBitmap() {
  if (!FBitmap) RestoreBitmapFromCache();
  return FBitmap.get();
}

// Caching is switched off first, so FBitmap exists before it is written to.
void TKxSkinBitmapItem::SetBitmap(const TBitmap32* Value) {
  DisableCacheMode();
  if (Value) {
    // Assigning an image to itself is skipped. A null Value empties the image instead.
    if (Value != FBitmap.get()) FBitmap->Assign(*Value);
  } else {
    FBitmap->SetSize(0, 0);
    FBitmap->Changed();
  }
  // Re-caches the new pixels when the list asks for automatic caching.
  if (AutoCaches()) EnableCacheMode();
  // The image object may have been replaced: holders of the old one learn it through the list.
  Changed(false);
}

// Called after the stored "Data" property has been read into the item's image.
void TKxSkinBitmapItem::BitmapDataLoaded() {
  if (FCacheMode) {
    // The pixels went into a restored image of a cached item: record them again.
    FCacheMode = false;
  }
  if (AutoCaches()) EnableCacheMode();
}

// Does nothing at design time, when the item is already cached, or when the image is missing or
// empty. An empty image therefore always stays in memory.
void TKxSkinBitmapItem::EnableCacheMode() {
  if (FCacheMode || IsDesigning()) return;
  if (!FBitmap || FBitmap->Empty()) return;
  CacheBitmapData();
  FBitmap.reset();
  FCacheMode = true;
}

void TKxSkinBitmapItem::DisableCacheMode() {
  if (!FCacheMode) return;
  if (!FBitmap) RestoreBitmapFromCache();
  FCacheMode = false;
}

void TKxSkinBitmapItem::CacheBitmapData() {
  const TKxSkinImage& b = *FBitmap;
  TBitmapCache& c = FBitmapCache;
  c.Width = b.Width();
  c.Height = b.Height();
  // Width*height*4 bytes; for example, 16 x 16 gives 1024.
  c.DataSize = std::int32_t(std::int64_t(b.Width()) * b.Height() * 4);
  c.DrawMode = b.DrawMode();
  c.CombineMode = b.CombineMode();
  c.MasterAlpha = std::uint8_t(b.MasterAlpha());
  c.OuterColor = b.OuterColor();
  c.ResamplerClassName = b.ResamplerClassName();
  c.HasAlpha = true;
  c.Data.assign(reinterpret_cast<const std::uint8_t*>(b.Bits()),
                reinterpret_cast<const std::uint8_t*>(b.Bits()) + c.DataSize);
}

void TKxSkinBitmapItem::RestoreBitmapFromCache() {
  auto b = std::make_unique<TKxSkinImage>();
  const TBitmapCache& c = FBitmapCache;
  // Pixels are copied only when both sides are positive and the stored bytes match DataSize.
  // Otherwise the new image stays empty but still gets the saved draw settings.
  if (c.Width > 0 && c.Height > 0 && c.Data.size() == std::size_t(c.DataSize)) {
    b->SetSize(c.Width, c.Height);
    std::memcpy(b->Bits(), c.Data.data(), c.Data.size());
  }
  b->SetDrawMode(c.DrawMode);
  b->SetCombineMode(c.CombineMode);
  b->SetMasterAlpha(c.MasterAlpha);
  b->SetOuterColor(c.OuterColor);
  // An empty name is skipped, so the image keeps the resampler it was created with.
  if (!c.ResamplerClassName.empty()) b->SetResamplerClassName(c.ResamplerClassName);
  FBitmap = std::move(b);
  FBitmap->Changed();
}

void TKxSkinBitmapItem::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TKxSkinBitmapItem*>(Source)) {
    src->AssignTo(this);
    return;
  }
  TCollectionItem::Assign(Source);
}

// Copies the ID and description directly, with no list restamp. The image goes through SetBitmap,
// which restores a cached source image via GetBitmap.
void TKxSkinBitmapItem::AssignTo(TPersistent* Dest) {
  if (auto* dst = dynamic_cast<TKxSkinBitmapItem*>(Dest)) {
    if (dst == this) return;
    dst->FResID = FResID;
    dst->FDescription = FDescription;
    dst->SetBitmap(GetBitmap());
    return;
  }
  TCollectionItem::AssignTo(Dest);
}

std::string TKxSkinBitmapItem::GetDisplayName() const {
  return FResID.empty() ? TCollectionItem::GetDisplayName() : FResID;
}

// ---------------------------------------------------------------------------------------------
// TKxSkinBitmapCollection

TClass TKxSkinBitmapCollection::StaticClass() {
  static const TClass c =
      TClassBuilder<TKxSkinBitmapCollection>("TKxSkinBitmapCollection", TCollection::StaticClass()).Build();
  return c;
}

TKxSkinBitmapCollection::TKxSkinBitmapCollection(TPersistent* AOwner)
    : TCollection(TKxSkinBitmapItem::StaticClass()), FOwner(AOwner) {}

TKxSkinBitmapItem* TKxSkinBitmapCollection::Add() { return static_cast<TKxSkinBitmapItem*>(TCollection::Add()); }

TKxSkinBitmapItem* TKxSkinBitmapCollection::Items(int Index) const {
  return static_cast<TKxSkinBitmapItem*>(TCollection::Items(Index));
}

void TKxSkinBitmapCollection::SetItems(int Index, TKxSkinBitmapItem* Value) { TCollection::SetItems(Index, Value); }

// Any item change restamps the list and then raises its OnChange.
void TKxSkinBitmapCollection::Update(TCollectionItem* /*Item*/) {
  if (auto* list = dynamic_cast<TKxSkinImageList*>(FOwner)) {
    list->MarkChanged();
    if (list->OnChange) list->OnChange(list);
  }
}

// Adding or removing items restamps the list but raises no OnChange.
void TKxSkinBitmapCollection::Notify(TCollectionItem* /*Item*/, TCollectionNotification /*Action*/) {
  if (auto* list = dynamic_cast<TKxSkinImageList*>(FOwner)) list->MarkChanged();
}

void TKxSkinBitmapCollection::EnableAllCacheMode() {
  for (int i = 0; i < Count(); ++i) Items(i)->EnableCacheMode();
}

void TKxSkinBitmapCollection::DisableAllCacheMode() {
  for (int i = 0; i < Count(); ++i) Items(i)->DisableCacheMode();
}

// ---------------------------------------------------------------------------------------------
// TKxSkinImageList

TClass TKxSkinImageList::StaticClass() {
  using T = TKxSkinImageList;
  static const TClass c = TClassBuilder<T>("TKxSkinImageList", TComponent::StaticClass())
                              .Component()
                              .Object("Bitmaps", &TKxSkinBitmapCollection::StaticClass, &T::Bitmaps)
                              .Bool("AutoCacheMode", &T::AutoCacheMode, &T::SetAutoCacheMode, true)
                              .Build();
  return c;
}

namespace {

// Change stamps are unique across all lists, so a list made at the address of a freed one never
// matches an index built for the old one.
std::uint64_t NextChangeStamp() {
  static std::uint64_t stamp = 0;
  return ++stamp;
}

}  // namespace

// The collection is owned through a raw pointer and deleted in the destructor.
TKxSkinImageList::TKxSkinImageList(TComponent* AOwner)
    : TComponent(AOwner), FBitmap32Collection(new TKxSkinBitmapCollection(this)), FChangeStamp(NextChangeStamp()) {}

void TKxSkinImageList::MarkChanged() { FChangeStamp = NextChangeStamp(); }

TKxSkinImageList::~TKxSkinImageList() { delete FBitmap32Collection; }

// The flag is always stored. At design time that is all; at run time every item is cached or
// uncached immediately.
void TKxSkinImageList::SetAutoCacheMode(bool Value) {
  FAutoCacheMode = Value;
  if (ComponentState().Contains(csDesigning)) return;
  if (Value)
    EnableCacheMode();
  else
    DisableCacheMode();
}

// Items that are empty or already cached are skipped by EnableCacheMode.
void TKxSkinImageList::EnableCacheMode() { FBitmap32Collection->EnableAllCacheMode(); }

void TKxSkinImageList::DisableCacheMode() { FBitmap32Collection->DisableAllCacheMode(); }

// The index goes to the collection unchecked.
void TKxSkinImageList::EnableItemCacheMode(int Index) { FBitmap32Collection->Items(Index)->EnableCacheMode(); }

void TKxSkinImageList::DisableItemCacheMode(int Index) { FBitmap32Collection->Items(Index)->DisableCacheMode(); }

TKxSkinImage* TKxSkinImageList::Bitmap(int Index) const { return FBitmap32Collection->Items(Index)->GetBitmap(); }

void TKxSkinImageList::SetBitmap(int Index, const TBitmap32* Value) {
  FBitmap32Collection->Items(Index)->SetBitmap(Value);
}

// A linear search that recomputes every item's key on each call. The first matching item wins, so
// IDs that differ only in case or surrounding blanks resolve to the lower index.
int TKxSkinImageList::IndexOfResID(const TKxResID& ResID) const {
  std::string key = KxResNameKey(ResID);
  for (int i = 0; i < FBitmap32Collection->Count(); ++i)
    if (KxResNameKey(FBitmap32Collection->Items(i)->ResID()) == key) return i;
  return -1;
}

// Returns nullptr when no ID matches. Otherwise the image is restored from the cache when the item
// is cached.
TKxSkinImage* TKxSkinImageList::GetImageByResID(const TKxResID& ResID) const {
  int i = IndexOfResID(ResID);
  return i < 0 ? nullptr : FBitmap32Collection->Items(i)->GetBitmap();
}

// ---------------------------------------------------------------------------------------------

void FixPixelFormat(TBitmap32* Bmp) {
  // Walks every pixel in place and calls Changed at the end, even when no pixel was altered. A
  // null or empty bitmap is left alone.
  if (!Bmp || Bmp->Empty()) return;
  bool blend = Bmp->DrawMode() == dmBlend;
  TColor32* p = Bmp->Bits();
  std::size_t n = std::size_t(Bmp->Width()) * std::size_t(Bmp->Height());
  for (std::size_t i = 0; i < n; ++i) {
    TColor32 c = p[i];
    int a = AlphaComponent(c);
    // Fully transparent pixels have all channels cleared, whatever the draw mode.
    if (a == 0) {
      p[i] = 0;
      continue;
    }
    // Outside blend mode only the clearing above applies, and opaque pixels are never touched.
    if (!blend || a == 255) continue;
    int r = RedComponent(c), g = GreenComponent(c), b = BlueComponent(c);
    // A pixel is scaled only when some channel exceeds alpha. All three channels are then
    // multiplied by 255/alpha with truncation and capped at 255. For example, a=128 with r=200,
    // g=64 gives r=255 and g=127.
    if (a < r || a < g || a < b) {
      r = std::min(255, r * 255 / a);
      g = std::min(255, g * 255 / a);
      b = std::min(255, b * 255 / a);
      p[i] = Color32(r, g, b, a);
    }
  }
  Bmp->Changed();
}

void RegisterKxSkinImageListClasses() {
  // Registers the list class for streaming. The item, collection and data classes are reached
  // through its property types.
  RegisterClass(TKxSkinImageList::StaticClass());
}

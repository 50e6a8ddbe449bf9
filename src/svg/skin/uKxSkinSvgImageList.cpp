// The SVG image list: items, collection, recolouring, native images, and its installation into
// the skin resources (the data module's SVG list and the resource manager's SVG access).
#include "uKxSkinSvgImageList.h"

#include <algorithm>
#include <cstring>

#include "gfx/Bitmap32.h"
#include "gfx/Color32.h"
#include "uKxSkinImageList.h"
#include "uKxSkinResDM.h"
#include "uKxSkinResManager.h"
#include "uKxSkinSvgAnimate.h"
#include "uKxSkinSvgImage.h"
#include "uKxSvgRender.h"
#include "vcl/Canvas.h"
#include "vcl/SysUtils.h"
#include "vcl/TypInfo.h"

namespace {

// Unique across all items, so an item made where a freed one lived never matches its stamp.
std::uint64_t NextSvgItemStamp() {
  // Stamps start at 1, so the 0 that the SVG access's Stamp returns for a missing item is never a
  // real item's stamp.
  static std::uint64_t stamp = 0;
  return ++stamp;
}

// Whitespace-only text counts as blank, and the list neither draws nor rasterises an item whose
// source is blank.
bool Blank(const std::string& s) { return Trim(s).empty(); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// TKxSkinSvgImageItem

TClass TKxSkinSvgImageItem::StaticClass() {
  using T = TKxSkinSvgImageItem;
  // Publishes ResID and Description as string properties with empty defaults, and SVGData as an
  // object property given by its getter alone, with no setter registered.
  static const TClass c = TClassBuilder<T>("TKxSkinSvgImageItem", TCollectionItem::StaticClass())
                              .Item()
                              .Str("ResID", &T::ResID, &T::SetResID, "")
                              .Object("SVGData", &TKxSvgBrush::StaticClass, &T::SVGData)
                              .Str("Description", &T::Description, &T::SetDescription, "")
                              .Build();
  return c;
}

// Each item owns its brush, and the brush's OnChange restamps the item, so any edit of the source,
// colour or size through the brush's setters gives the item a new Stamp.
TKxSkinSvgImageItem::TKxSkinSvgImageItem(TCollection* Collection)
    : TCollectionItem(Collection), FSVGData(new TKxSvgBrush()), FStamp(NextSvgItemStamp()) {
  FSVGData->OnChange = [this](TObject*) { Touch(); };
}

// The handler captures this, so it is cleared before the brush is deleted and nothing the brush
// does while being deleted can call back into the item.
TKxSkinSvgImageItem::~TKxSkinSvgImageItem() {
  FSVGData->OnChange = nullptr;
  delete FSVGData;
}

// Takes a fresh value from the shared counter rather than incrementing a per-item one, so no two
// items share a stamp, and an item never keeps its stamp across an edit.
void TKxSkinSvgImageItem::Touch() { FStamp = NextSvgItemStamp(); }

// An equal value returns early with no notification. A real rename tells the owning list that
// names changed, but only when the collection's owner is a TKxSkinSvgImageList. It also restamps
// the item, and Changed(false) reports the edit to the collection, whose Update marks the list for
// refresh.
void TKxSkinSvgImageItem::SetResID(const std::string& Value) {
  if (Value == FResID) return;
  FResID = Value;
  if (Collection())
    if (auto* list = dynamic_cast<TKxSkinSvgImageList*>(Collection()->GetOwner())) list->NamesChanged();
  Touch();
  Changed(false);
}

// Description affects neither the picture nor the lookup by name, so it leaves the stamp and the
// names alone.
void TKxSkinSvgImageItem::SetDescription(const std::string& Value) {
  if (Value == FDescription) return;
  FDescription = Value;
  Changed(false);
}

// A null Value keeps the current brush but still restamps the item and reports a change.
void TKxSkinSvgImageItem::SetSVGData(TKxSvgBrush* Value) {
  if (Value) FSVGData->Assign(Value);
  Touch();
  Changed(false);
}

// Fields are copied directly rather than through the setters, so the owner hears of a name change
// even when the ResID is equal, and the brush's own Assign also fires OnChange. Assigning an item
// to itself does nothing, and any other source type goes to TCollectionItem::Assign.
void TKxSkinSvgImageItem::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TKxSkinSvgImageItem*>(Source)) {
    if (src == this) return;
    FResID = src->FResID;
    if (Collection())
      if (auto* list = dynamic_cast<TKxSkinSvgImageList*>(Collection()->GetOwner())) list->NamesChanged();
    FDescription = src->FDescription;
    FSVGData->Assign(src->FSVGData);
    Touch();
    Changed(false);
    return;
  }
  TCollectionItem::Assign(Source);
}

// An item without a ResID falls back to the base class's display name.
std::string TKxSkinSvgImageItem::GetDisplayName() const {
  return FResID.empty() ? TCollectionItem::GetDisplayName() : FResID;
}

// ---------------------------------------------------------------------------------------------
// TKxSkinSvgImageCollection

TClass TKxSkinSvgImageCollection::StaticClass() {
  static const TClass c =
      TClassBuilder<TKxSkinSvgImageCollection>("TKxSkinSvgImageCollection", TCollection::StaticClass()).Build();
  return c;
}

// Handing the item class to TCollection makes its Add create TKxSkinSvgImageItem objects, which
// the static_casts in Add and Items rely on.
TKxSkinSvgImageCollection::TKxSkinSvgImageCollection(TKxSkinSvgImageList* AOwner)
    : TCollection(TKxSkinSvgImageItem::StaticClass()), FOwner(AOwner) {}

TKxSkinSvgImageItem* TKxSkinSvgImageCollection::Add() { return static_cast<TKxSkinSvgImageItem*>(TCollection::Add()); }

TKxSkinSvgImageItem* TKxSkinSvgImageCollection::Items(int Index) const {
  return static_cast<TKxSkinSvgImageItem*>(TCollection::Items(Index));
}

// Items reach their list through this, via Collection()->GetOwner(), when their ResID changes.
TPersistent* TKxSkinSvgImageCollection::GetOwner() const { return FOwner; }

// Every notification counts as a name change, whatever the item or action, so additions and
// deletions reach the owner as well as renames.
void TKxSkinSvgImageCollection::Notify(TCollectionItem* /*Item*/, TCollectionNotification /*Action*/) {
  if (FOwner) FOwner->NamesChanged();
}

// Each item edit marks the list through MarkRefresh and then runs Change, where AutoRefresh can
// turn a pending refresh into one at once.
void TKxSkinSvgImageCollection::Update(TCollectionItem* /*Item*/) {
  if (!FOwner) return;
  FOwner->MarkRefresh();
  FOwner->Change();
}

// ---------------------------------------------------------------------------------------------
// TKxSkinSvgImageList

TClass TKxSkinSvgImageList::StaticClass() {
  using T = TKxSkinSvgImageList;
  // Publishes the Images collection and AutoRefresh, which defaults to false.
  static const TClass c = TClassBuilder<T>(KxSkinSvgImageListClassName, TCustomImageList::StaticClass())
                              .Component()
                              .Object("Images", &TKxSkinSvgImageCollection::StaticClass, &T::Images)
                              .Bool("AutoRefresh", &T::AutoRefresh, &T::SetAutoRefresh, false)
                              .Build();
  return c;
}

// The seen size starts as the current size, so Change only flags a refresh once Width or Height
// actually differs from it.
TKxSkinSvgImageList::TKxSkinSvgImageList(TComponent* AOwner)
    : TCustomImageList(AOwner), FImages(new TKxSkinSvgImageCollection(this)), FSeenWidth(Width()), FSeenHeight(Height()) {}

// Deleting the collection deletes its items, and each item deletes its brush.
TKxSkinSvgImageList::~TKxSkinSvgImageList() {
  delete FImages;
  FImages = nullptr;
}

bool TKxSkinSvgImageList::Designing() const { return ComponentState().Contains(csDesigning); }

// Items are copied from Value into the list's own collection, which keeps its own objects, and a
// null Value or the list's own collection is ignored. The refresh is only flagged here, not done.
void TKxSkinSvgImageList::SetImages(TKxSkinSvgImageCollection* Value) {
  if (!Value || Value == FImages) return;
  FImages->Assign(Value);
  FNeedsRefresh = true;
}

// Switching on with a refresh pending refreshes at once, unless AutoRefreshNow finds the list
// designing or loading.
void TKxSkinSvgImageList::SetAutoRefresh(bool Value) {
  if (Value == FAutoRefresh) return;
  FAutoRefresh = Value;
  if (Value && FNeedsRefresh) AutoRefreshNow();
}

// BeginUpdate and EndUpdate gather the add and the setters' notifications into one batch. The
// const_cast only fits Assign's parameter type, since TKxSvgBrush::Assign only reads its source.
// Returns the new item's index.
int TKxSkinSvgImageList::AddSvg(const std::string& AResID, const TKxSvgBrush* ASvgData, const std::string& ADescription) {
  FImages->BeginUpdate();
  TKxSkinSvgImageItem* item = FImages->Add();
  if (ASvgData) item->SVGData()->Assign(const_cast<TKxSvgBrush*>(ASvgData));
  item->SetResID(AResID);
  item->SetDescription(ADescription);
  FNeedsRefresh = true;
  FImages->EndUpdate();
  return item->Index();
}

// A linear, case-insensitive scan that returns the first matching index or -1, without the name
// cache that IndexOfResName keeps.
int TKxSkinSvgImageList::FindByResID(const std::string& AResID) const {
  for (int i = 0; i < FImages->Count(); ++i)
    if (AnsiSameText(FImages->Items(i)->ResID(), AResID)) return i;
  return -1;
}

// The name map is built lazily from the end of the collection backwards, so for duplicate keys the
// lowest index is written last and wins. A miss returns -1 at once. A hit whose item no longer
// carries the key drops the map, and the second pass rebuilds it: a map holding "b"→1 after "b"
// moved to index 0 rebuilds to "b"→0.
int TKxSkinSvgImageList::IndexOfResName(const std::string& AResID) const {
  const std::string key = KxResNameKey(AResID);
  for (int pass = 0; pass < 2; ++pass) {
    if (!FNameIndexValid) {
      FNameIndex.clear();
      for (int i = FImages->Count() - 1; i >= 0; --i) FNameIndex[KxResNameKey(FImages->Items(i)->ResID())] = i;
      FNameIndexValid = true;
    }
    auto it = FNameIndex.find(key);
    if (it == FNameIndex.end()) return -1;
    // Items may have been moved behind the index's back: a hit must still carry the name.
    if (it->second < FImages->Count() && KxResNameKey(FImages->Items(it->second)->ResID()) == key) return it->second;
    FNameIndexValid = false;
  }
  return -1;
}

// Plain drawing uses style 0 and goes through DoDraw, so it gets the same automatic refresh.
void TKxSkinSvgImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled) {
  DoDraw(Index, Canvas, X, Y, 0, Enabled);
}

// The refresh keeps the native images current, while the drawing below renders the SVG itself at
// the list's size in its default colour.
void TKxSkinSvgImageList::DoDraw(int Index, TCanvas* Canvas, int X, int Y, unsigned Style, bool Enabled) {
  if (FAutoRefresh && FNeedsRefresh && !Designing()) AutoRefreshNow();
  DoDrawWithColor(Index, Canvas, X, Y, Style, clDefault, Enabled, -1, -1);
}

// A null canvas, an out-of-range index or a blank source draws nothing. The brush is copied so
// that greying and recolouring neither change the stored SVG nor fire the item's OnChange and
// restamp it. A custom size applies only when both sides are positive, so 32×0 falls back to
// Width()×Height().
void TKxSkinSvgImageList::DoDrawWithColor(int Index, TCanvas* Canvas, int X, int Y, unsigned /*Style*/, TColor AColor,
                                          bool Enabled, int NewWidth, int NewHeight) {
  if (!Canvas || Index < 0 || Index >= FImages->Count()) return;
  const TKxSkinSvgImageItem* item = FImages->Items(Index);
  if (Blank(item->SVGData()->Source())) return;
  TKxSvgBrush copy;
  copy.Assign(item->SVGData());
  copy.SetGrayScale(!Enabled);
  if (AColor != clNone && AColor != clDefault) ApplyColorToSvg(&copy, AColor);
  int w = Width(), h = Height();
  if (NewWidth > 0 && NewHeight > 0) {
    w = NewWidth;
    h = NewHeight;
  }
  DrawSvg(Canvas, Bounds(X, Y, w, h), &copy, 1.0f);
}

// The flag blocks re-entry, and the two guards' destructors end the update and clear the flag even
// if rendering throws. They are declared in this order, so EndUpdate runs while FRefreshing is
// still true, and a Change it causes returns early from RefreshImages instead of starting a nested
// refresh.
void TKxSkinSvgImageList::RefreshImages() {
  if (FRefreshing) return;
  FRefreshing = true;
  struct TReset {
    bool& Flag;
    ~TReset() { Flag = false; }
  } reset{FRefreshing};
  BeginUpdate();
  struct TEnd {
    TCustomImageList* List;
    ~TEnd() { List->EndUpdate(); }
  } end{this};
  // An empty collection leaves no images behind (stale pictures of deleted items would be drawn).
  Clear();
  if (FImages->Count() > 0) {
    const int w = Width(), h = Height();
    // One 32-bit premultiplied bitmap at the list's size is reused for every item.
    TBitmap bmp;
    bmp.SetPixelFormat(pf32bit);
    bmp.SetAlphaFormat(afPremultiplied);
    bmp.SetSize(w, h);
    TBitmap32 raster;
    for (int i = 0; i < FImages->Count(); ++i) {
      const TKxSvgBrush* brush = FImages->Items(i)->SVGData();
      if (Blank(brush->Source())) continue;
      TColor32* dst = bmp.Bitmap32().Bits();
      std::fill(dst, dst + std::size_t(w) * std::size_t(h), TColor32(0xFF000000u));
      // A render counts only if it succeeds at exactly w×h; any other outcome leaves the image
      // fully transparent.
      if (RenderSvgToBitmap32(brush->Source(), &raster, w, h, TColor32(brush->OverrideColor()), brush->UsesOverride(),
                              1.0f) &&
          raster.Width() == w && raster.Height() == h) {
        // The bitmap holds premultiplied pixels: the renderer's straight-alpha ones are converted.
        const TColor32* src = raster.Bits();
        for (std::size_t p = 0, n = std::size_t(w) * std::size_t(h); p < n; ++p) dst[p] = Premultiply(src[p]);
      } else {
        std::fill(dst, dst + std::size_t(w) * std::size_t(h), TColor32(0));
      }
      // The bitmap is marked changed after the direct pixel writes, and Add gets no mask, so
      // transparency rests on the alpha channel alone.
      bmp.Bitmap32().Changed();
      Add(&bmp, nullptr);
    }
  }
  // Cleared only after every item has been added.
  FNeedsRefresh = false;
}

// Nothing is rendered while the list is designing or loading; Loaded calls this again once loading
// ends.
void TKxSkinSvgImageList::AutoRefreshNow() {
  if (Designing() || ComponentState().Contains(csLoading)) return;
  RefreshImages();
  FNeedsRefresh = false;
}

// A size change, such as 16×16 to 24×24, flags a refresh because the rasterised images are at the
// old size. The base Change runs first, then the automatic refresh.
void TKxSkinSvgImageList::Change() {
  if (Width() != FSeenWidth || Height() != FSeenHeight) {
    FSeenWidth = Width();
    FSeenHeight = Height();
    FNeedsRefresh = true;
  }
  TCustomImageList::Change();
  if (FAutoRefresh && FNeedsRefresh && !Designing()) AutoRefreshNow();
}

// The base Loaded clears csLoading, which AutoRefreshNow skipped on, so this is where a streamed
// list first gets its images.
void TKxSkinSvgImageList::Loaded() {
  TCustomImageList::Loaded();
  if (FAutoRefresh) AutoRefreshNow();
}

// ---------------------------------------------------------------------------------------------
// Recolouring

std::string ColorToHtmlColor(TColor AColor) {
  // TColor keeps red in its low byte, so the bytes are written in reverse: clRed (0x0000FF) gives
  // "#ff0000". ColorToRGB first turns system colours into RGB, and the buffer holds the seven
  // characters plus the terminator.
  TColor rgb = ColorToRGB(AColor);
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", unsigned(rgb) & 0xFF, (unsigned(rgb) >> 8) & 0xFF,
                (unsigned(rgb) >> 16) & 0xFF);
  return buf;
}

namespace {

// Every occurrence of Pattern (ASCII, compared without regard to case) replaced by With.
std::string ReplaceAllCI(const std::string& Text, const std::string& Pattern, const std::string& With) {
  // Only Text is lowered, so Pattern must be passed in lower case; "FILL=\"Black\"" then matches
  // "fill=\"black\"". Text that matches nowhere is copied byte by byte.
  std::string out;
  std::size_t i = 0, n = Text.size(), m = Pattern.size();
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  while (i < n) {
    if (i + m <= n) {
      std::size_t k = 0;
      while (k < m && lower(Text[i + k]) == Pattern[k]) ++k;
      if (k == m) {
        out += With;
        i += m;
        continue;
      }
    }
    out.push_back(Text[i++]);
  }
  return out;
}

}  // namespace

// Only black fills and strokes written exactly as these attributes, with double quotes and no
// spaces, are recoloured. Colours inside style attributes, and all other colours, stay as they
// are. For example fill="#000" with clRed becomes fill="#ff0000".
void ApplyColorToSvg(TKxSvgBrush* Brush, TColor AColor) {
  if (!Brush) return;
  const std::string colour = ColorToHtmlColor(AColor);
  const std::string fill = "fill=\"" + colour + "\"", stroke = "stroke=\"" + colour + "\"";
  std::string s = Brush->Source();
  for (const char* p : {"fill=\"black\"", "fill=\"#000000\"", "fill=\"#000\""}) s = ReplaceAllCI(s, p, fill);
  for (const char* p : {"stroke=\"black\"", "stroke=\"#000000\"", "stroke=\"#000\""}) s = ReplaceAllCI(s, p, stroke);
  Brush->SetSource(s);
}

// ---------------------------------------------------------------------------------------------
// Installation into the skin resources

namespace {

// A null or non-list component gives null, which every access function below turns into a neutral
// result.
TKxSkinSvgImageList* AsList(TComponent* List) { return dynamic_cast<TKxSkinSvgImageList*>(List); }

// Also null for an index outside the collection.
TKxSkinSvgImageItem* ItemOf(TComponent* List, int Index) {
  TKxSkinSvgImageList* l = AsList(List);
  if (!l || Index < 0 || Index >= l->Images()->Count()) return nullptr;
  return l->Images()->Items(Index);
}

// Captureless functions that take the list as a plain TComponent. Each answers 0, an empty string,
// -1 or false when the component is not an SVG list or the index is out of range.
TKxSvgImageListAccess MakeAccess() {
  TKxSvgImageListAccess a;
  a.Count = [](TComponent* List) {
    TKxSkinSvgImageList* l = AsList(List);
    return l ? l->Images()->Count() : 0;
  };
  a.ResID = [](TComponent* List, int Index) {
    TKxSkinSvgImageItem* item = ItemOf(List, Index);
    return item ? item->ResID() : std::string();
  };
  // Only the source is set on the temporary brush; its other fields keep their defaults when
  // AddSvg copies it.
  a.Add = [](TComponent* List, const std::string& SvgText, const std::string& ResID, const std::string& Description) {
    TKxSkinSvgImageList* l = AsList(List);
    if (!l) return -1;
    TKxSvgBrush brush;
    brush.SetSource(SvgText);
    return l->AddSvg(ResID, &brush, Description);
  };
  // Goes through the brush setter, so the brush's OnChange restamps the item when the text
  // differs.
  a.SetSource = [](TComponent* List, int Index, const std::string& SvgText) {
    if (TKxSkinSvgImageItem* item = ItemOf(List, Index)) item->SVGData()->SetSource(SvgText);
  };
  a.Delete = [](TComponent* List, int Index) {
    if (TKxSkinSvgImageList* l = AsList(List); l && Index >= 0 && Index < l->Images()->Count()) l->Images()->Delete(Index);
  };
  // Copies only the items, not AutoRefresh, and does nothing unless both components are SVG lists.
  a.Assign = [](TComponent* Dest, TComponent* Source) {
    TKxSkinSvgImageList* d = AsList(Dest);
    TKxSkinSvgImageList* s = AsList(Source);
    if (d && s) d->SetImages(s->Images());
  };
  // The brush's own size, scaled, decides the image size, whereas RenderItemSize renders at an
  // exact W×H.
  a.RenderItem = [](TComponent* List, int Index, double Scale, TKxSkinImage& Image) {
    TKxSkinSvgImageItem* item = ItemOf(List, Index);
    return item && SvgBrushToKxSkinImage(item->SVGData(), Image, float(Scale), 1.0f);
  };
  a.RenderItemSize = [](TComponent* List, int Index, int W, int H, TKxSkinImage& Image) {
    TKxSkinSvgImageItem* item = ItemOf(List, Index);
    return item && SvgBrushToKxSkinImageSize(item->SVGData(), Image, W, H, 1.0f);
  };
  a.RenderText = [](const std::string& SvgText, double Scale, TKxSkinImage& Image) {
    return SvgDataToKxSkinImage(SvgText, Image, float(Scale), 1.0f);
  };
  a.IndexOf = [](TComponent* List, const std::string& ResID) {
    TKxSkinSvgImageList* l = AsList(List);
    return l ? l->IndexOfResName(ResID) : -1;
  };
  // A missing item gives 0, which no item ever holds.
  a.Stamp = [](TComponent* List, int Index) -> std::uint64_t {
    TKxSkinSvgImageItem* item = ItemOf(List, Index);
    return item ? item->Stamp() : 0;
  };
  return a;
}

}  // namespace

// Registers the list together with the single-image and animation classes, so each can be found by
// its class name when streamed.
void RegisterKxSkinSvgClasses() {
  RegisterClasses({TKxSkinSvgImageList::StaticClass(), TKxSkinSvgImage::StaticClass(), TKxSkinSvgAnimate::StaticClass()});
}

namespace {

// The unit's start: the classes are registered, the resource manager gets its SVG access and the
// data module its SVG list class (a module built before that is made again with the list).
struct TKxSkinSvgUnit {
  TKxSkinSvgUnit() {
    RegisterKxSkinSvgClasses();
    SetKxSvgImageListAccess(MakeAccess());
    SetKxSkinSvgImageListClass(TKxSkinSvgImageList::StaticClass());
  }
};

TKxSkinSvgUnit gSvgUnit;

}  // namespace

// Named on the link line of every program that links kx_svgskin (see its CMakeLists.txt), so this
// object file, and with it the unit's start above, is always part of the program.
extern "C" {
int KxSkinSvgUnitLinkAnchor = 1;
}

// Image lists kept as 32-bit images; change links.
#include "vcl/ImgList.h"

#include <algorithm>

#include "gfx/Color32.h"
#include "vcl/TypInfo.h"

// Keeps a list of equal-sized 32-bit images that are cut from source bitmaps, and tells registered
// listeners when the list changes. Each add path turns its input into a TBitmap32 and ends in
// AddImages, which slices the result into tiles of the list's width and height. Every edit calls
// Change, which is held back while FUpdateCount is above zero and fires once from EndUpdate. A
// TChangeLink and the list it is registered with point at each other, so whichever is destroyed
// first detaches itself from the other.
TChangeLink::~TChangeLink() {
  if (FSender) FSender->UnRegisterChanges(this);
}

void TChangeLink::Change() {
  if (OnChange) OnChange(FSender);
}

// Registers Width and Height as properties with a default of 16, read and written through the
// getters and clamping setters.
TClass TCustomImageList::StaticClass() {
  static const TClass c = TClassBuilder<TCustomImageList>("TCustomImageList", TComponent::StaticClass())
                              .Int("Width", &TCustomImageList::Width, &TCustomImageList::SetWidth, 16)
                              .Int("Height", &TCustomImageList::Height, &TCustomImageList::SetHeight, 16)
                              .Build();
  return c;
}

TClass TImageList::StaticClass() {
  static const TClass c = TClassBuilder<TImageList>("TImageList", TCustomImageList::StaticClass()).Component().Build();
  return c;
}

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}

// Sizes below 1 are raised to 1, the same rule SetWidth and SetHeight apply.
TCustomImageList::TCustomImageList(TComponent* AOwner, int AWidth, int AHeight)
    : TComponent(AOwner), FWidth(std::max(1, AWidth)), FHeight(std::max(1, AHeight)) {}

// Nulls each link's FSender so a link destroyed later does not call UnRegisterChanges on this
// freed list.
TCustomImageList::~TCustomImageList() {
  for (TChangeLink* l : FLinks) l->FSender = nullptr;
}

// Raising 0 or a negative value to 1 keeps the tile loop in AddImages advancing. A real size
// change clears all images, because they were cut for the old size, and Clear fires Change.
void TCustomImageList::SetWidth(int Value) {
  Value = std::max(1, Value);
  if (Value == FWidth) return;
  FWidth = Value;
  Clear();
}

void TCustomImageList::SetHeight(int Value) {
  Value = std::max(1, Value);
  if (Value == FHeight) return;
  FHeight = Value;
  Clear();
}

// While an update is open, the change is only flagged, so EndUpdate can report a batch of edits
// once.
void TCustomImageList::Change() {
  if (FUpdateCount > 0) {
    FChanged = true;
    return;
  }
  // Iterates over a copy, so a link's handler can unregister links without invalidating the loop.
  for (TChangeLink* l : std::vector<TChangeLink*>(FLinks)) l->Change();
  if (OnChange) OnChange(this);
}

void TCustomImageList::EndUpdate() {
  // A zero count stays at zero, and the deferred Change fires only when the last nested update
  // closes and something changed.
  if (FUpdateCount > 0 && --FUpdateCount == 0 && FChanged) {
    FChanged = false;
    Change();
  }
}

// A link belongs to at most one list: null or duplicate registrations are ignored, and a link
// owned by another list is first removed from it.
void TCustomImageList::RegisterChanges(TChangeLink* Value) {
  if (!Value || std::find(FLinks.begin(), FLinks.end(), Value) != FLinks.end()) return;
  if (Value->FSender && Value->FSender != this) Value->FSender->UnRegisterChanges(Value);
  Value->FSender = this;
  FLinks.push_back(Value);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* Value) {
  auto it = std::find(FLinks.begin(), FLinks.end(), Value);
  if (it == FLinks.end()) return;
  FLinks.erase(it);
  Value->FSender = nullptr;
}

// Returns the index of the first new image, or -1 if the source is smaller than one tile.
int TCustomImageList::AddImages(const TBitmap32& Src) {
  if (Src.Width() < FWidth || Src.Height() < FHeight) return -1;
  int first = Count();
  // Tiles are taken left to right from the top FHeight rows only. For example, a 40x16 source with
  // width 16 yields tiles at x=0 and x=16, and the last 8 columns are dropped.
  for (int x = 0; x + FWidth <= Src.Width(); x += FWidth) {
    TBitmap32 img(FWidth, FHeight);
    for (int y = 0; y < FHeight; ++y) std::copy_n(Src.ScanLine(y) + x, FWidth, img.ScanLine(y));
    FImages.push_back(std::move(img));
  }
  Change();
  return first;
}

int TCustomImageList::Add(TBitmap* Image, TBitmap* Mask) {
  if (!Image || Image->Empty()) return -1;
  TBitmap32 src;
  Image->AssignToBitmap32(src);
  // A source without its own 32-bit format gets the top byte of every pixel set to 0xFF.
  if (Image->PixelFormat() != pf32bit)
    for (int i = 0; i < src.Width() * src.Height(); ++i) src.Bits()[i] |= 0xFF000000u;
  // Only the area covered by both the image and the mask is tested. An image pixel becomes 0
  // wherever the mask's low three bytes are all ones.
  if (Mask && !Mask->Empty()) {
    TBitmap32 m;
    Mask->AssignToBitmap32(m);
    for (int y = 0; y < std::min(src.Height(), m.Height()); ++y)
      for (int x = 0; x < std::min(src.Width(), m.Width()); ++x)
        if ((m.Pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) src.SetPixel(x, y, 0);
  }
  return AddImages(src);
}

int TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
  if (!Image || Image->Empty()) return -1;
  TBitmap32 src;
  Image->AssignToBitmap32(src);
  TColor32 key;
  // clDefault takes the key from the bottom-left pixel. The comparison ignores the top byte.
  if (MaskColor == clDefault) key = src.Pixel(0, src.Height() - 1) & 0xFFFFFF;
  else key = Color32(ColorToRGB(MaskColor)) & 0xFFFFFF;
  for (int i = 0; i < src.Width() * src.Height(); ++i) {
    TColor32& p = src.Bits()[i];
    // Pixels that match the key become 0. All others keep their colour and have their top byte set
    // to 0xFF.
    p = (p & 0xFFFFFF) == key ? 0 : (p | 0xFF000000u);
  }
  return AddImages(src);
}

int TCustomImageList::AddBitmap32(const TBitmap32& Image) { return AddImages(Image); }

// A bad index throws before any work is done. The image goes through a temporary list of the same
// size so it is converted exactly as Add does it, and only its first tile is kept. If the
// conversion fails, nothing changes and no event fires.
void TCustomImageList::Replace(int Index, TBitmap* Image, TBitmap* Mask) {
  if (Index < 0 || Index >= Count()) throw EInvalidOperation("Invalid image list index");
  TCustomImageList tmp(nullptr, FWidth, FHeight);
  if (tmp.Add(Image, Mask) < 0) return;
  FImages[std::size_t(Index)].Assign(*tmp.Image(0));
  Change();
}

void TCustomImageList::Delete(int Index) {
  if (Index < 0 || Index >= Count()) throw EInvalidOperation("Invalid image list index");
  FImages.erase(FImages.begin() + Index);
  Change();
}

void TCustomImageList::Clear() {
  FImages.clear();
  Change();
}

// NewIndex is the position the image ends up at after removal. Moving index 0 to 2 in [A,B,C]
// gives [B,C,A].
void TCustomImageList::Move(int CurIndex, int NewIndex) {
  if (CurIndex < 0 || CurIndex >= Count() || NewIndex < 0 || NewIndex >= Count())
    throw EInvalidOperation("Invalid image list index");
  TBitmap32 img = std::move(FImages[std::size_t(CurIndex)]);
  FImages.erase(FImages.begin() + CurIndex);
  FImages.insert(FImages.begin() + NewIndex, std::move(img));
  Change();
}

const TBitmap32* TCustomImageList::Image(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return &FImages[std::size_t(Index)];
}

// Returns false for a bad index or a null target, otherwise copies the image as a 32-bit bitmap of
// the same size.
bool TCustomImageList::GetBitmap(int Index, TBitmap* Image) const {
  const TBitmap32* src = this->Image(Index);
  if (!src || !Image) return false;
  Image->SetPixelFormat(pf32bit);
  Image->SetSize(src->Width(), src->Height());
  Image->Bitmap32().Assign(*src);
  return true;
}

// A bad index or null canvas draws nothing. Disabled images are drawn from a grey copy that keeps
// each pixel's alpha.
void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled) {
  const TBitmap32* src = Image(Index);
  if (!src || !Canvas) return;
  if (Enabled) {
    Canvas->DrawBitmap32(X, Y, *src);
    return;
  }
  TBitmap32 grey(src->Width(), src->Height());
  for (int i = 0; i < src->Width() * src->Height(); ++i) {
    TColor32 p = src->Bits()[i];
    // The weights add up to 256, so the shift makes a weighted average within 0..255. White gives
    // (255*256)>>8 = 255.
    int l = (RedComponent(p) * 61 + GreenComponent(p) * 174 + BlueComponent(p) * 21) >> 8;
    grey.Bits()[i] = Color32(l, l, l, AlphaComponent(p));
  }
  Canvas->DrawBitmap32(X, Y, grey, 128);
}

/*
 * Implements a skinned tool bar whose items live in an owned collection. An item change goes
 * through Changed to the collection's Update, which repaints the bar. DrawBody lays the items out
 * in a row, or in a column when MultiLine is set, stores each item's rectangle in FRect and caches
 * resized button faces. The mouse handlers hit-test those stored rectangles, so hit testing
 * follows the last paint. DoSetItemDown raises the other items in the same GroupIndex. When the
 * laid-out length exceeds the client size, back and front buttons shift FDispOffset in ScrollSize
 * steps, and a timer repeats the step while a button is held.
 */
#include "uKxSkinToolbar.h"

#include <algorithm>

#include "uKxComm.h"
#include "uSimpleTimer.h"
#include "vcl/Canvas.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/TypInfo.h"

// Name tables used by the Kind and TextLayout property registrations below.
const TEnumInfo TToolbarItemKindInfo{"TToolbarItemKind", {"tkButton", "tkSpacer"}};
const TEnumInfo TToolbarItemLayoutInfo{"TToolbarItemLayout", {"ilBottom", "ilTop", "ilLeft", "ilRight"}};

namespace {

// Caption colour for disabled items, and the frame colour drawn around image-less items at design
// time.
constexpr TColor kDisabledCaption = 13750737;
constexpr TColor kDesignFrame = 4959219;
// Interval handed to the scroll timer that repeats scrolling while a back or front button is held.
constexpr unsigned kScrollRepeat = 10;

// Configures a frame strip. A negative Disable leaves the disabled frame unset, and Vertical turns
// on multi-line mode, which the up and down strips use.
void InitStrip(TPngPictures& P, const char* Image, int Count, int Normal, int Hot, int Pressed, int Disable,
               bool Vertical = false) {
  P.Lock();
  P.SetActive(true);
  P.SetImage(Image);
  P.SetCount(Count);
  P.SetNormal(Normal);
  P.SetHot(Hot);
  P.SetPressed(Pressed);
  if (Disable >= 0) P.SetDisable(Disable);
  P.SetMultiLineMode(Vertical);
  P.UnLock();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Items
// ---------------------------------------------------------------------------------------------
TClass TKxSkinToolbarItem::StaticClass() {
  using T = TKxSkinToolbarItem;
  static const TClass c =
      TClassBuilder<T>("TKxSkinToolbarItem", TCollectionItem::StaticClass())
          .Item()
          .Bool("AllowAllUp", &T::AllowAllUp, &T::SetAllowAllUp, false)
          .Int("Tag", &T::Tag, &T::SetTag, 0)
          .Bool("Down", &T::Down, &T::SetDown, false)
          .Int("ImageIndex", &T::ImageIndex, &T::SetImageIndex, -1)
          .Int("ImageHotIndex", &T::ImageHotIndex, &T::SetImageHotIndex, -1)
          .Int("ImageDownIndex", &T::ImageDownIndex, &T::SetImageDownIndex, -1)
          .Int("ImageDisableIndex", &T::ImageDisableIndex, &T::SetImageDisableIndex, -1)
          .Enum("Kind", &TToolbarItemKindInfo, &T::Kind, &T::SetKind, tkButton)
          .Bool("Visible", &T::Visible, &T::SetVisible, true)
          .Bool("Enabled", &T::Enabled, &T::SetEnabled, true)
          .Object("Text", &TKxTextObj::StaticClass, &T::Text)
          .Enum("TextLayout", &TToolbarItemLayoutInfo, &T::TextLayout, &T::SetTextLayout, ilBottom)
          .Color("LineColor", &T::LineColor, &T::SetLineColor, 8684676)
          .Int("GroupIndex", &T::GroupIndex, &T::SetGroupIndex, 0)
          .Str("Hint", &T::Hint, &T::SetHint, "")
          .Build();
  return c;
}

// The base is given nullptr and SetCollection runs last, so the item joins its collection only
// after FText and its change handler exist.
TKxSkinToolbarItem::TKxSkinToolbarItem(TCollection* Collection)
    : TCollectionItem(nullptr), FText(std::make_unique<TKxTextObj>()) {
  FText->SetText("Text");
  FText->OnChanged = [this](TObject*) { ItemChanged(); };
  SetCollection(Collection);
}

// Detaches the text handler and, when the item belongs to a tool bar, drops the tool bar's free
// notification for the item's menu.
TKxSkinToolbarItem::~TKxSkinToolbarItem() {
  FText->OnChanged = nullptr;
  if (TKxSkinCustomToolbar* t = Toolbar(); t && FDropdownMenu) t->RemoveFreeNotification(FDropdownMenu);
}

// Returns null when the item is not in a TKxSkinToolbarItems, or when that collection's owner is
// not a tool bar.
TKxSkinCustomToolbar* TKxSkinToolbarItem::Toolbar() const {
  auto* items = dynamic_cast<TKxSkinToolbarItems*>(Collection());
  return items ? dynamic_cast<TKxSkinCustomToolbar*>(items->GetOwner()) : nullptr;
}

void TKxSkinToolbarItem::Assign(TPersistent* Source) {
  // Another tool bar item is copied through the setters, so each field that changes announces
  // itself. Any other source falls back to the base Assign.
  auto* s = dynamic_cast<TKxSkinToolbarItem*>(Source);
  if (!s) {
    TCollectionItem::Assign(Source);
    return;
  }
  SetAllowAllUp(s->FAllowAllUp);
  SetTag(s->FTag);
  SetDown(s->FDown);
  SetDropdownMenu(s->FDropdownMenu);
  SetImageIndex(s->FImageIndex);
  SetImageHotIndex(s->FImageHotIndex);
  SetImageDownIndex(s->FImageDownIndex);
  SetImageDisableIndex(s->FImageDisableIndex);
  SetKind(s->FKind);
  SetVisible(s->FVisible);
  SetEnabled(s->FEnabled);
  SetText(s->FText.get());
  SetTextLayout(s->FTextLayout);
  SetLineColor(s->FLineColor);
  SetGroupIndex(s->FGroupIndex);
}

std::string TKxSkinToolbarItem::GetDisplayName() const {
  return FText->Text().empty() ? TCollectionItem::GetDisplayName() : FText->Text();
}

// Reports a change of this single item. The collection's Update then repaints the bar.
void TKxSkinToolbarItem::ItemChanged() { Changed(false); }

// Each setter stores a changed value and announces the change, which repaints the tool bar.
#define KX_ITEM_SETTER(Name, Type, Field)        \
  void TKxSkinToolbarItem::Set##Name(Type Value) { \
    if (Field == Value) return;                  \
    Field = Value;                               \
    ItemChanged();                               \
  }
KX_ITEM_SETTER(Kind, TToolbarItemKind, FKind)
KX_ITEM_SETTER(ImageIndex, int, FImageIndex)
KX_ITEM_SETTER(ImageHotIndex, int, FImageHotIndex)
KX_ITEM_SETTER(ImageDownIndex, int, FImageDownIndex)
KX_ITEM_SETTER(ImageDisableIndex, int, FImageDisableIndex)
KX_ITEM_SETTER(Enabled, bool, FEnabled)
KX_ITEM_SETTER(Visible, bool, FVisible)
KX_ITEM_SETTER(TextLayout, TToolbarItemLayout, FTextLayout)
KX_ITEM_SETTER(LineColor, TColor, FLineColor)
#undef KX_ITEM_SETTER

void TKxSkinToolbarItem::SetText(TKxTextObj* Value) {
  // A null value is ignored. Otherwise the contents are copied into the item's own text object,
  // which the item keeps owning.
  if (Value) FText->Assign(Value);
}

// Moves the tool bar's free notification from the old menu to the new one, so Notification can
// clear FDropdownMenu when the menu is freed. Without a tool bar, only the field changes.
void TKxSkinToolbarItem::SetDropdownMenu(TPopupMenu* Value) {
  if (FDropdownMenu == Value) return;
  TKxSkinCustomToolbar* t = Toolbar();
  if (t && FDropdownMenu) t->RemoveFreeNotification(FDropdownMenu);
  FDropdownMenu = Value;
  if (t && Value) t->FreeNotification(Value);
  ItemChanged();
}

void TKxSkinToolbarItem::SetDown(bool Value) {
  if (FDown == Value) return;
  FDown = Value;
  ItemChanged();
  // Pressing an item down also goes through SetFocusItemIndex, which raises the other items in its
  // group. Raising an item leaves the group alone.
  if (Value)
    if (TKxSkinCustomToolbar* t = Toolbar()) t->SetFocusItemIndex(Index());
}

void TKxSkinToolbarItem::Click() {
  TKxSkinCustomToolbar* t = Toolbar();
  // The focus index is written directly, so no down-state change or focus event happens here.
  if (t) t->FFocusItemIndex = Index();
  if (OnClick) {
    OnClick(this);
  } else if (FDropdownMenu && t) {
    const TPoint p = t->ClientToScreen(TPoint{t->DropdownMenuOffset()->X() + FRect.Left,
                                              FRect.Bottom + t->DropdownMenuOffset()->Y()});
    FDropdownMenu->Popup(p.X, p.Y);
  }
  if (t) t->DoItemClick(Index());
}

// ---------------------------------------------------------------------------------------------
// The collection
// ---------------------------------------------------------------------------------------------
TClass TKxSkinToolbarItems::StaticClass() {
  static const TClass c =
      TClassBuilder<TKxSkinToolbarItems>("TKxSkinToolbarItems", TOwnedCollection::StaticClass()).Build();
  return c;
}

TKxSkinToolbarItems::TKxSkinToolbarItems(TKxSkinCustomToolbar* AOwner, TClass ItemClass)
    : TOwnedCollection(AOwner, ItemClass), FToolbar(AOwner) {}

TKxSkinToolbarItem* TKxSkinToolbarItems::AddItem(TKxSkinToolbarItem* Item, int Index) {
  // An Index outside 0..Count-1, including -1, appends the new item. A null Item leaves the new
  // item at its defaults.
  TKxSkinToolbarItem* n = Index >= 0 && Index < Count() ? Insert(Index) : Add();
  if (Item) n->Assign(Item);
  return n;
}

void TKxSkinToolbarItems::Update(TCollectionItem*) {
  if (!FToolbar) return;
  FToolbar->Invalidate();
  FToolbar->DoItemsChanged();
}

void TKxSkinToolbarItems::Notify(TCollectionItem* Item, TCollectionNotification Action) {
  TOwnedCollection::Notify(Item, Action);
  if (!FToolbar) return;
  // An addition may change automatic widths, so DoItemsChanged can mark the faces for rebuilding.
  // cnDeleting arrives while the item is still counted, and ItemDeleted relies on that.
  if (Action == cnAdded) FToolbar->DoItemsChanged();
  if (Action == cnDeleting) FToolbar->ItemDeleted(Item);
}

// ---------------------------------------------------------------------------------------------
// The tool bar
// ---------------------------------------------------------------------------------------------
TClass TKxSkinCustomToolbar::StaticClass() {
  using T = TKxSkinCustomToolbar;
  static const TClass c =
      TClassBuilder<T>("TKxSkinCustomToolbar", TKxSkinCustomPanel::StaticClass())
          .Bool("AllowArrowKeys", &T::AllowArrowKeys, &T::SetAllowArrowKeys, false)
          .Bool("AutoButtonWidth", &T::AutoButtonWidth, &T::SetAutoButtonWidth, false)
          .Object("TextOffset", &TKxBtnItemOffset::StaticClass, &T::TextOffset)
          .Object("Items", &TKxSkinToolbarItems::StaticClass, &T::Items)
          .Object("ButtonImage", &TPngPictures::StaticClass, &T::ButtonImage)
          .Int("ButtonWidth", &T::ButtonWidth, &T::SetButtonWidth, 48)
          .Int("MaxButtonWidth", &T::MaxButtonWidth, &T::SetMaxButtonWidth, 0)
          .Int("ButtonHeight", &T::ButtonHeight, &T::SetButtonHeight, 48)
          .Int("SpaceSize", &T::SpaceSize, &T::SetSpaceSize, 3)
          .Bool("MultiLine", &T::MultiLine, &T::SetMultiLine, false)
          .Object("DropdownMenuOffset", &TKxBtnItemOffset::StaticClass, &T::DropdownMenuOffset)
          .Int("ScrollSize", &T::ScrollSize, &T::SetScrollSize, 15)
          .Bool("ScrollButtonVisible", &T::ScrollButtonVisible, &T::SetScrollButtonVisible, true)
          .Int("MarginSize", &T::MarginSize, &T::SetMarginSize, 20)
          .Int("MarginTextSize", &T::MarginTextSize, &T::SetMarginTextSize, 2)
          .Int("PressedOffset", &T::PressedOffset, &T::SetPressedOffset, 0)
          .Object("FontHot", &TFont::StaticClass, &T::FontHot)
          .Object("FontDown", &TFont::StaticClass, &T::FontDown)
          .Build();
  return c;
}

TClass TKxSkinToolbar::StaticClass() {
  static const TClass c =
      TClassBuilder<TKxSkinToolbar>("TKxSkinToolbar", TKxSkinCustomToolbar::StaticClass()).Component().Build();
  return c;
}

TKxSkinCustomToolbar::TKxSkinCustomToolbar(TComponent* AOwner)
    : TKxSkinCustomPanel(AOwner),
      FImagesChangeLink(std::make_unique<TChangeLink>()),
      FButtonImage(std::make_unique<TPngPictures>()),
      FGoBackBtnPng(std::make_unique<TPngPictures>()),
      FGoFrontBtnPng(std::make_unique<TPngPictures>()),
      FGoUpBtnPng(std::make_unique<TPngPictures>()),
      FGoDownBtnPng(std::make_unique<TPngPictures>()),
      FDropdownMenuPictures(std::make_unique<TPngPictures>()),
      FDropdownMenuOffset(std::make_unique<TKxBtnItemOffset>(this)),
      FFontDown(std::make_unique<TFont>()),
      FFontHot(std::make_unique<TFont>()),
      FTextOffset(std::make_unique<TKxBtnItemOffset>(this)) {
  // FItems is created in the body because it needs GetToolbarItemClass. A virtual call inside a
  // constructor resolves to this class's version, so a derived override is not reached here.
  FItems = std::make_unique<TKxSkinToolbarItems>(this, GetToolbarItemClass());
  FImagesChangeLink->OnChange = [this](TObject*) { Invalidate(); };
  InitStrip(*FButtonImage, "KxSkinFlatBtn", 3, 0, 1, 2, -1);
  InitStrip(*FGoBackBtnPng, "KxSkinBrower_back", 4, 0, 1, 2, 3);
  // The front and down strips store their frames in reverse: normal is 3, hot 2, pressed 1 and
  // disabled 0.
  InitStrip(*FGoFrontBtnPng, "KxSkinBrower_front", 4, 3, 2, 1, 0);
  InitStrip(*FGoUpBtnPng, "KxSkinBrower_up", 4, 0, 1, 2, 3, true);
  InitStrip(*FGoDownBtnPng, "KxSkinBrower_down", 4, 3, 2, 1, 0, true);
  InitStrip(*FDropdownMenuPictures, "KxSkinDropdownMenu", 4, 0, 1, 2, -1);
  // Any change to the button strip forces the cached, resized faces to be rebuilt on the next
  // paint.
  FButtonImage->SetPicturesChanged([this](TObject*) {
    FRezieButtonImage = true;
    Invalidate();
  });
  FDropdownMenuOffset->SetX(-4);
  FDropdownMenuOffset->SetY(-4);
  // The timer is created disabled. MouseDown on a scroll button enables it and MouseUp disables it
  // again.
  FTimer = std::make_unique<TSimpleTimer>(kScrollRepeat, [this](TObject* Sender) { TimerTick(Sender); });
  FTimer->SetEnabled(false);
  SetBorderSides(TSides{});
  SetDelayRefresh(true);
  SetAlign(alTop);
  SetBounds(Left(), Top(), Width(), 52);
}

// Stops the timer and detaches the handlers first. FItems is reset here so the item destructors,
// which reach back to this tool bar, run while the tool bar's members still exist.
TKxSkinCustomToolbar::~TKxSkinCustomToolbar() {
  FTimer->Stop(true);
  FButtonImage->SetPicturesChanged(nullptr);
  if (FImages) FImages->UnRegisterChanges(FImagesChangeLink.get());
  FItems.reset();
}

TClass TKxSkinCustomToolbar::GetToolbarItemClass() { return TKxSkinToolbarItem::StaticClass(); }

// Moves the change link and the free notification from the old image list to the new one, so list
// changes repaint the bar and Notification can clear FImages when the list is freed.
void TKxSkinCustomToolbar::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  if (FImages) {
    FImages->UnRegisterChanges(FImagesChangeLink.get());
    RemoveFreeNotification(FImages);
  }
  FImages = Value;
  if (FImages) {
    FImages->RegisterChanges(FImagesChangeLink.get());
    FreeNotification(FImages);
  }
  Invalidate();
}

void TKxSkinCustomToolbar::SetButtonImage(TPngPictures* Value) {
  FButtonImage->Assign(Value);
  FRezieButtonImage = true;
  Invalidate();
}

// A width of 0 switches to automatic widths, which DrawBody derives from the client width.
void TKxSkinCustomToolbar::SetButtonWidth(int Value) {
  if (FButtonWidth == Value) return;
  FButtonWidth = Value;
  FRezieButtonImage = true;
  Invalidate();
}

void TKxSkinCustomToolbar::SetAllowArrowKeys(bool Value) {
  if (FAllowArrowKeys == Value) return;
  FAllowArrowKeys = Value;
  // Arrow-key navigation needs keyboard focus, so TabStop follows this setting.
  SetTabStop(Value);
}

void TKxSkinCustomToolbar::Notification(TComponent* AComponent, TOperation Operation) {
  TKxSkinCustomPanel::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FImages) {
    FImages = nullptr;
    Invalidate();
  }
  // Clears every item's reference to a freed menu. The field is written directly, so this causes
  // no repaint.
  if (FItems)
    for (int i = 0; i < FItems->Count(); ++i)
      if (FItems->Items(i)->FDropdownMenu == AComponent) FItems->Items(i)->FDropdownMenu = nullptr;
}

int TKxSkinCustomToolbar::VisibleItemCount() const {
  int n = 0;
  // Each visible item adds true, counted as 1.
  for (int i = 0; i < FItems->Count(); ++i) n += FItems->Items(i)->Visible();
  return n;
}

// Returns the first visible item whose rectangle from the last paint contains P, or -1 when none
// does. Disabled items are included.
int TKxSkinCustomToolbar::GetItemAt(TPoint P) const {
  for (int i = 0; i < FItems->Count(); ++i) {
    TKxSkinToolbarItem* it = FItems->Items(i);
    if (it->Visible() && PtInRect(it->FRect, P)) return i;
  }
  return -1;
}

void TKxSkinCustomToolbar::SetFocusItemIndex(int Index) {
  FFocusItemIndex = Index;
  DoSetItemDown();
}

void TKxSkinCustomToolbar::DoSetItemDown() {
  // An index outside the collection does nothing. FDown is written directly between BeginUpdate
  // and EndUpdate, so the whole group change lands as one update. For example, focusing B while A
  // is down in the same group puts B down and raises A; this applies to group 0 as well.
  if (FFocusItemIndex < 0 || FFocusItemIndex >= FItems->Count()) return;
  TKxSkinToolbarItem* item = FItems->Items(FFocusItemIndex);
  FItems->BeginUpdate();
  item->FDown = true;
  for (int i = 0; i < FItems->Count(); ++i) {
    TKxSkinToolbarItem* o = FItems->Items(i);
    if (o != item && o->FGroupIndex == item->FGroupIndex) o->FDown = false;
  }
  FItems->EndUpdate();
  if (OnItemDown) OnItemDown(item, FFocusItemIndex);
  Invalidate();
  if (OnItemFocusChanged) OnItemFocusChanged(this);
}

void TKxSkinCustomToolbar::ItemDeleted(TCollectionItem* Gone) {
  // This runs before removal, so a count of 1 means the bar is about to be empty.
  if (FItems->Count() <= 1) {  // the last item goes
    ResetDispOffset();
    return;
  }
  if (FDispOffset.X == 0 && FDispOffset.Y == 0) return;
  // What the remaining visible items need; when they fit, the scrolling is over.
  int sum = 0, n = 0;
  for (int i = 0; i < FItems->Count(); ++i) {
    TKxSkinToolbarItem* it = FItems->Items(i);
    if (it == Gone || !it->Visible()) continue;
    sum += FMultiLine ? it->FRect.Height() : it->FRect.Width();
    ++n;
  }
  // Adds the sizes of the remaining visible items plus one gap more than their count. Two items 48
  // wide with a gap of 3 need 96 + 9 = 105, so on a bar 120 wide the offset resets.
  sum += (n + 1) * GetDPIScaledPixels(this, FSpaceSize);
  if (sum < (FMultiLine ? Height() : Width())) ResetDispOffset();
}

void TKxSkinCustomToolbar::DoItemsChanged() {
  // Only automatic widths depend on the item count.
  if (FButtonWidth == 0) FRezieButtonImage = true;
}

void TKxSkinCustomToolbar::DoButtonWidthChanged(TKxSkinToolbarItem* Item, int& Width) {
  if (OnButtonWidthChanged) OnButtonWidthChanged(Item, Width);
}

// Extra width reserved at the right of each button. It is zero here, and DrawBody subtracts it
// from the text and image area.
int TKxSkinCustomToolbar::GetExWidth() { return 0; }

void TKxSkinCustomToolbar::DoDrawItem(TBitmap32* Bitmap, TKxSkinToolbarItemData* ItemData) {
  if (OnDrawItem) OnDrawItem(this, Bitmap, ItemData);
}

void TKxSkinCustomToolbar::DoItemClick(int Index) {
  if (OnItemClick) OnItemClick(this, Index);
}

TBitmap32* TKxSkinCustomToolbar::GetDoubleBuffer() { return &FBodyBuffer; }

void TKxSkinCustomToolbar::DrawBody(TBitmap32* Buffer) {
  TKxSkinCustomPanel::DrawBody(Buffer);
  if (!Buffer || Buffer->Empty()) return;
  // At run time, when FStopDrawBody is set, the bar repaints from the copy of the last full paint
  // instead of laying out again.
  if (FStopDrawBody && !IsDesigning()) {
    Buffer->Draw(0, 0, FBodyBuffer);
    return;
  }
  Buffer->BeginUpdate();
  TCanvas canvas(Buffer);
  const int bh = GetDPIScaledPixels(this, FButtonHeight);
  const int sp = GetDPIScaledPixels(this, FSpaceSize);
  int x, y;
  // The leading gap runs along the layout axis: vertical for a column, horizontal for a row.
  if (FMultiLine) {
    x = FDispOffset.X;
    y = FDispOffset.Y + sp;
  } else {
    x = FDispOffset.X + sp;
    y = FDispOffset.Y;
  }
  int w = GetDPIScaledPixels(this, FButtonWidth);
  int rem = 0;
  // With automatic widths, the client width is split evenly and the remainder goes to the item at
  // the last collection index. A width of 100 with 3 visible items gives 33 each, and the last
  // gets 34. The max guards against division by zero when no item is visible.
  if (w == 0) {
    const int n = std::max(1, VisibleItemCount());
    w = Width() / n;
    rem = Width() % n;
  }
  const int baseW = w;
  const int iw = FImages ? FImages->Width() : 0, ih = FImages ? FImages->Height() : 0;
  int total = 0;
  const int lastIndex = FItems->Count() - 1;
  for (int i = 0; i < FItems->Count(); ++i) {
    TKxSkinToolbarItem* item = FItems->Items(i);
    if (!item->Visible()) continue;
    // Each item starts from a fresh copy of the control font, so a hot or down font does not carry
    // over to the next item.
    TFont font;
    font.Assign(Font());
    FFontColor = Font()->Color();
    w = baseW;
    bool ellipsis = false;
    const std::string& caption = item->Text()->Text();
    if (FMultiLine || !FAutoButtonWidth) {
      if (i == lastIndex) w = baseW + rem;
    } else {
      // In a row with automatic widths, the width is the text width plus 14, plus the image width
      // and another 14 for side layouts. The handler may then adjust it, and a smaller
      // MaxButtonWidth clamps it and turns on the end ellipsis.
      w = KxTextExtent(&font, caption).cx + 14;
      if (FImages && (item->TextLayout() == ilLeft || item->TextLayout() == ilRight)) w += iw + 14;
      DoButtonWidthChanged(item, w);
      if (FMaxButtonWidth > 0 && GetDPIScaledPixels(this, FMaxButtonWidth) < w) {
        w = GetDPIScaledPixels(this, FMaxButtonWidth);
        ellipsis = true;
      }
    }
    // Centres the button across the layout axis.
    if (FMultiLine) x = (Width() - w) / 2;
    else y = (Height() - bh) / 2;

    // A spacer draws a line in the middle of a gap-sized band and takes up two gaps along the
    // axis.
    if (item->Kind() == tkSpacer) {
      const TColor32 line = Color32(item->LineColor());
      if (FMultiLine) {
        TRect r{x, y, x + w, y + sp};
        InflateRect(r, -4, -1);
        Buffer->HorzLineS(r.Left, r.Top + (r.Height() - 2) / 2, r.Right - 1, line);
        item->FRect = TRect{x, y, x + w, y + 2 * sp};
        y += 2 * sp;
      } else {
        TRect r{x, y, x + sp, y + bh};
        InflateRect(r, -1, -4);
        Buffer->VertLineS(r.Left + (r.Width() - 2) / 2, r.Top, r.Bottom - 1, line);
        item->FRect = TRect{x, y, x + 2 * sp, y + bh};
        x += 2 * sp;
      }
      total += 2 * sp;
      DoDrawItem(Buffer, item);
      continue;
    }

    const TRect R{x, y, x + w, y + bh};
    item->FRect = R;
    // The menu-arrow area is a strip of FMenuBtnWidth at the button's right end. Items without a
    // menu get an empty rectangle.
    item->FMenuButtonRect = item->DropdownMenu()
                                ? TRect{R.Right - GetDPIScaledPixels(this, FMenuBtnWidth), R.Top, R.Right, R.Bottom}
                                : TRect{};
    TRect T = R;
    OffsetRect(T, FTextOffset->X(), FTextOffset->Y());

    if (FButtonImage->Active()) {
      const bool edge = rem != 0 && (i == 0 || i == lastIndex);
      const bool mark = FRezieButtonImage || gResImageChanged;
      // All buttons share one cache of faces, so it is rebuilt when it is marked stale, when
      // images changed globally, for the wider edge items while a remainder exists, for every
      // button with automatic row widths, or whenever this button's size differs from the cached
      // one.
      const bool rebuild = mark || edge || (FAutoButtonWidth && !FMultiLine) ||
                           FLastBtnImgW != R.Width() || FLastBtnImgH != R.Height();
      if (rebuild) {
        TKxSkinImage frame;
        auto resize = [&](int index, TKxSkinImage& into) {
          into.SetSize(0, 0);
          if (FButtonImage->GetImageByIndex(index, &frame) && !frame.Empty())
            if (auto r = ResizeImg(&frame, R.Width(), R.Height())) into.Assign(*r);
        };
        resize(FButtonImage->Pressed(), FDownImage);
        resize(FButtonImage->Hot(), FHotImage);
        resize(FButtonImage->Normal(), FNormalImage);
        FRezieButtonImage = false;
        FLastBtnImgW = R.Width();
        FLastBtnImgH = R.Height();
      }
    }
    // While a scroll button is hot, no item is drawn hot.
    const bool scrollHot = FHotOtherBtn == gbBack || FHotOtherBtn == gbFront;
    const bool hot = i == FHotItemIndex;
    const TKxSkinImage* face = &FNormalImage;
    // The down state wins over hot, for the face, the font and the caption colour.
    if (item->Down()) {
      face = &FDownImage;
      SetDPIScaledFont(FFontDown.get(), &font);
      FFontColor = FFontDown->Color();
    } else if (!scrollHot && hot) {
      face = &FHotImage;
      SetDPIScaledFont(FFontHot.get(), &font);
      FFontColor = FFontHot->Color();
    }
    if (FButtonImage->Active() && !face->Empty()) Buffer->Draw(R.Left, R.Top, *face);

    // m is the width reserved at the right for the menu arrow plus GetExWidth.
    int m = 0;
    if (item->DropdownMenu()) {
      const TRect& a = item->FMenuButtonRect;
      int frameIndex = FDropdownMenuPictures->Normal();
      if (hot && FHotOtherBtn == gbMenu)
        frameIndex = FDownOtherBtn ? FDropdownMenuPictures->Pressed() : FDropdownMenuPictures->Hot();
      TKxSkinImage arrow;
      if (FDropdownMenuPictures->GetImageByIndex(frameIndex, &arrow) && !arrow.Empty()) {
        // The arrow's centre band is cut to the arrow area's height minus 6 and centred
        // vertically.
        if (auto band = SpliteImgCenterPart(&arrow, a.Height() - 6, arrow.Width()))
          Buffer->Draw(a.Left, a.Top + (a.Height() - band->Height()) / 2, *band);
      }
      m = GetDPIScaledPixels(this, FMenuBtnWidth);
    }
    m += GetExWidth();

    const SIZE ts = KxTextExtent(&font, caption);
    const int tw = ts.cx, th = ts.cy;
    unsigned flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    int ix = R.Left, iy = R.Top;
    if (FImages) {
      // Without a visible caption or without an image, no layout applies. With no image, the text
      // area just loses the reserved right part. Otherwise the image is centred in the text area
      // minus that part.
      if (!item->Text()->Visible() || item->ImageIndex() < 0) {
        if (item->ImageIndex() < 0) {
          T.Right -= m;
        } else {
          ix = (T.Width() - iw - m) / 2 + x;
          iy = (T.Height() - ih) / 2 + y;
        }
      } else {
        T.Right -= m;
        InflateRect(T, -1, -1);
        const int mt = GetDPIScaledPixels(this, FMarginTextSize);
        switch (item->TextLayout()) {
          // The image sits above the text and the pair is centred. After the one-pixel inset, a
          // text area 46 high with a 24 high image and 16 high text gives iy = y + 3, and the text
          // starts below the image plus the text margin.
          case ilBottom:
            ix = (T.Width() - iw - m) / 2 + x;
            iy = (T.Height() - ih - th) / 2 + y;
            flags = DT_CENTER | DT_SINGLELINE;
            T.Top = iy + ih + mt;
            break;
          // The text sits above the image, so the image is pushed down by the text height and the
          // text bottom ends at the image top less the margin.
          case ilTop:
            ix = (T.Width() - iw - m) / 2 + x;
            iy = (T.Height() - ih - th) / 2 + y + th;
            flags = DT_CENTER | DT_BOTTOM | DT_SINGLELINE;
            T.Bottom = iy - mt;
            break;
          // The text is right-aligned to the left of the image. In a column, the image is anchored
          // at the right edge, inside the margin and the menu width.
          case ilLeft:
            flags = DT_RIGHT | DT_VCENTER | DT_SINGLELINE;
            ix = FMultiLine ? R.Right - iw - GetDPIScaledPixels(this, FMarginSize) -
                                  GetDPIScaledPixels(this, FMenuBtnWidth) - 2
                            : (T.Width() - iw - tw - m) / 2 + x + tw;
            iy = (T.Height() - ih) / 2 + y;
            T.Right = ix - mt;
            break;
          // The text starts to the right of the image. In a column, the image is anchored at the
          // left margin.
          case ilRight:
            flags = DT_VCENTER | DT_SINGLELINE;
            ix = FMultiLine ? GetDPIScaledPixels(this, FMarginSize) + R.Left + 2 : (T.Width() - iw - tw - m) / 2 + x;
            iy = (T.Height() - ih) / 2 + y;
            T.Left = ix + iw + mt;
            break;
        }
        InflateRect(T, -2, -2);
      }
      // The image never starts left of the button.
      ix = std::max(ix, R.Left);
    }
    // A group-0 item that is down shifts its image and text by PressedOffset while no scroll or
    // menu button is hot and the item is hovered or allows all up.
    if (item->FGroupIndex == 0 && item->Down() && FHotOtherBtn == gbNone && (hot || item->AllowAllUp())) {
      ix += FPressedOffset;
      iy += FPressedOffset;
      OffsetRect(T, FPressedOffset, FPressedOffset);
    }
    // The disabled colour overrides any font colour chosen above.
    if (!item->Enabled()) FFontColor = kDisabledCaption;

    // A disabled item uses its disabled index. An enabled item uses the down index before the hot
    // index. Any of these that is negative falls back to ImageIndex.
    if (FImages && item->ImageIndex() >= 0) {
      int index = item->ImageIndex();
      if (item->Enabled()) {
        if (item->Down() && item->ImageDownIndex() >= 0) index = item->ImageDownIndex();
        else if (hot && !scrollHot && item->ImageHotIndex() >= 0) index = item->ImageHotIndex();
      } else if (item->ImageDisableIndex() >= 0) {
        index = item->ImageDisableIndex();
      }
      FImages->Draw(&canvas, ix, iy, index, true);
    } else if (IsDesigning()) {
      canvas.Brush()->SetColor(kDesignFrame);
      canvas.FrameRect(R);
    }

    if (item->Text()->Visible() && !caption.empty()) {
      if (ellipsis) flags |= DT_END_ELLIPSIS;
      // The glow is skipped at design time. The text itself is always drawn.
      if (!IsDesigning()) KxBufferGlow(*Buffer, &font, T, caption, flags, KxGlowOf(item->Text()->Light()));
      KxBufferDrawText(*Buffer, &font, T, caption, flags, FFontColor);
    }

    if (FMultiLine) {
      y += bh + sp;
      total += bh + sp;
    } else {
      x += R.Width() + sp;
      total += R.Width() + sp;
    }
    DoDrawItem(Buffer, item);
  }
  // The end positions after the last item tell the scroll buttons whether the content runs past
  // the client edge.
  FDispX = x;
  FDispY = y;
  DrawScrollButtons(Buffer, total);
  if (OnCustomDraw) OnCustomDraw(this, Buffer);
  Buffer->EndUpdate();
  // Keeps a copy of the finished paint for the FStopDrawBody path and for GetDoubleBuffer.
  FBodyBuffer.Assign(*Buffer);
}

void TKxSkinCustomToolbar::DrawScrollButtons(TBitmap32* Buffer, int Total) {
  FEnabledScroll = false;
  // Scrolling is enabled only while the laid-out total exceeds the client length along the axis.
  const bool overflow = FMultiLine ? Total > Height() : Total > Width();
  if (!overflow) return;
  FEnabledScroll = true;
  TPngPictures& back = FMultiLine ? *FGoUpBtnPng : *FGoBackBtnPng;
  TPngPictures& front = FMultiLine ? *FGoDownBtnPng : *FGoFrontBtnPng;
  const int offset = FMultiLine ? FDispOffset.Y : FDispOffset.X;
  const bool atEnd = FMultiLine ? Height() >= FDispY : Width() >= FDispX;
  // Picks a strip frame and, as a side effect, sets FStopScroll when the hot button is disabled,
  // which makes the timer's repeated steps return without scrolling.
  auto frameOf = [&](TPngPictures& strip, bool disabled, TOtherButtonKind kind) {
    const bool isHot = FHotOtherBtn == kind;
    if (disabled) {
      if (isHot) FStopScroll = true;
      return strip.Disable();
    }
    if (isHot) {
      FStopScroll = false;
      return FDownOtherBtn ? strip.Pressed() : strip.Hot();
    }
    return strip.Normal();
  };
  // Back is disabled at offset 0 or more. Front is disabled once the end position is within the
  // client size.
  const int backFrame = frameOf(back, offset >= 0, gbBack);
  const int frontFrame = frameOf(front, atEnd, gbFront);
  // The frames, and with them FStopScroll, are still worked out when the buttons are hidden.
  if (!FScrollButtonVisible) return;
  TKxSkinImage img;
  if (back.GetImageByIndex(backFrame, &img) && !img.Empty()) Buffer->Draw(FGoBackBtnRect.Left, FGoBackBtnRect.Top, img);
  if (front.GetImageByIndex(frontFrame, &img) && !img.Empty())
    Buffer->Draw(FGoFrontBtnRect.Left, FGoFrontBtnRect.Top, img);
}

void TKxSkinCustomToolbar::Resize() {
  if (FButtonWidth == 0) FRezieButtonImage = true;
  TKxSkinCustomPanel::Resize();
  // A resize resets the scroll offset and places the scroll buttons again. A row puts front at the
  // right edge 2 pixels down, with back just left of it. A column puts them at the bottom right,
  // with back above front.
  ResetDispOffset();
  TKxSkinImage b, f;
  if (FMultiLine) {
    FGoUpBtnPng->GetNormalImage(&b);
    FGoDownBtnPng->GetNormalImage(&f);
    const int fr = Width() - 1, ft = Height() - f.Height() - 2;
    FGoFrontBtnRect = TRect{fr - f.Width(), ft, fr, ft + f.Height()};
    FGoBackBtnRect = TRect{FGoFrontBtnRect.Left, ft - b.Height() - 1, FGoFrontBtnRect.Left + b.Width(), ft - 1};
  } else {
    FGoBackBtnPng->GetNormalImage(&b);
    FGoFrontBtnPng->GetNormalImage(&f);
    const int fr = Width() - 1;
    FGoFrontBtnRect = TRect{fr - f.Width(), 2, fr, 2 + f.Height()};
    const int br = FGoFrontBtnRect.Left - 1;
    FGoBackBtnRect = TRect{br - b.Width(), 2, br, 2 + b.Height()};
  }
}

bool TKxSkinCustomToolbar::DoClickGoBackButton() {
  if (FStopScroll) return false;
  int& offset = FMultiLine ? FDispOffset.Y : FDispOffset.X;
  // Moves toward 0 and stops there: an offset of -20 with a step of 15 goes to -5 and then to 0.
  if (offset < 0) offset = std::min(0, offset + GetDPIScaledPixels(this, FScrollSize));
  Invalidate();
  return true;
}

bool TKxSkinCustomToolbar::DoClickGoFrontButton() {
  if (FStopScroll) return false;
  // Steps forward only while the end position lies beyond the client size. The step is not clamped
  // at the end.
  const bool beyond = FMultiLine ? Height() < FDispY : Width() < FDispX;
  if (beyond) (FMultiLine ? FDispOffset.Y : FDispOffset.X) -= GetDPIScaledPixels(this, FScrollSize);
  Invalidate();
  return true;
}

void TKxSkinCustomToolbar::ScrollBack() {
  FHotItemIndex = -1;
  FHotOtherBtn = gbBack;
  // Makes the button hot and repaints even when scrolling is stopped.
  if (!DoClickGoBackButton()) Invalidate();
}

void TKxSkinCustomToolbar::ScrollFront() {
  FHotItemIndex = -1;
  FHotOtherBtn = gbFront;
  if (!DoClickGoFrontButton()) Invalidate();
}

void TKxSkinCustomToolbar::TimerTick(TObject*) {
  // While the buttons are hidden, the timer does not scroll.
  if (!FScrollButtonVisible) return;
  if (FHotOtherBtn == gbBack) DoClickGoBackButton();
  else if (FHotOtherBtn == gbFront) DoClickGoFrontButton();
}

void TKxSkinCustomToolbar::MouseMove(TShiftState Shift, int X, int Y) {
  TKxSkinCustomPanel::MouseMove(Shift, X, Y);
  const TPoint p{X, Y};
  const int oldHot = FHotItemIndex;
  const TOtherButtonKind oldOther = FHotOtherBtn;
  // The scroll buttons are hit-tested only while they are shown and scrolling is enabled. Items
  // are hit only when enabled and visible.
  const bool buttons = FEnabledScroll && FScrollButtonVisible;
  if (buttons && PtInRect(FGoBackBtnRect, p)) {
    FHotItemIndex = -1;
    FHotOtherBtn = gbBack;
  } else if (buttons && PtInRect(FGoFrontBtnRect, p)) {
    FHotItemIndex = -1;
    FHotOtherBtn = gbFront;
  } else {
    int hit = -1;
    for (int i = 0; i < FItems->Count(); ++i) {
      TKxSkinToolbarItem* it = FItems->Items(i);
      if (it->Enabled() && it->Visible() && PtInRect(it->FRect, p)) {
        hit = i;
        break;
      }
    }
    FHotItemIndex = hit;
    FHotOtherBtn = gbNone;
    if (hit >= 0) {
      TKxSkinToolbarItem* it = FItems->Items(hit);
      // The hint is re-armed only when the pointer moves onto a different item, and only when
      // hints are shown.
      if (hit != oldHot && ShowHint()) {
        SetHint(it->Hint());
        Application->CancelHint();
        Application->ActivateHint(ClientToScreen(p));
      }
      if (it->DropdownMenu() && PtInRect(it->FMenuButtonRect, p)) FHotOtherBtn = gbMenu;
    }
  }
  // Repaints only when the hot item or the hot button changed.
  if (FHotItemIndex != oldHot || FHotOtherBtn != oldOther) Invalidate();
}

void TKxSkinCustomToolbar::MouseLeave() {
  TKxSkinCustomPanel::MouseLeave();
  const bool was = FHotItemIndex != -1 || FHotOtherBtn != gbNone;
  FHotItemIndex = -1;
  FHotOtherBtn = gbNone;
  if (was) Invalidate();
}

void TKxSkinCustomToolbar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TKxSkinCustomPanel::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  // Pressing a scroll button only starts the timer, so the first step comes from the timer's tick.
  if (FHotOtherBtn == gbBack || FHotOtherBtn == gbFront) {
    FDownOtherBtn = true;
    FTimer->SetEnabled(true);
    return;
  }
  FFocusItemIndex = GetItemAt(TPoint{X, Y});
  if (FFocusItemIndex < 0) return;
  // A press on the menu area only marks the button as pressed for drawing. The menu opens on
  // release.
  FDownOtherBtn = FHotOtherBtn == gbMenu;
  if (FDownOtherBtn) {
    Invalidate();
    return;
  }
  TKxSkinToolbarItem* item = FItems->Items(FFocusItemIndex);
  if (!item->Enabled()) return;
  // An AllowAllUp item toggles on each press. Any other item goes down and raises the rest of its
  // group.
  if (item->AllowAllUp()) item->SetDown(!item->Down());
  else DoSetItemDown();
}

void TKxSkinCustomToolbar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TKxSkinCustomPanel::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  const bool wasDownOther = FDownOtherBtn;
  FDownOtherBtn = false;
  FTimer->SetEnabled(false);
  // After a scroll-button press, the release does nothing to the items unless the menu area is
  // hot.
  if (FFocusItemIndex >= 0 && FFocusItemIndex < FItems->Count() && (!wasDownOther || FHotOtherBtn == gbMenu)) {
    TKxSkinToolbarItem* item = FItems->Items(FFocusItemIndex);
    if (item->DropdownMenu() && FHotOtherBtn == gbMenu) {
      // The menu opens under the item at the DPI-scaled DropdownMenuOffset.
      PopupItemMenu(item, item->FRect.Left + GetDPIScaledPixels(this, FDropdownMenuOffset->X()),
                    item->FRect.Bottom + GetDPIScaledPixels(this, FDropdownMenuOffset->Y()));
      return;
    }
    if (item->Down() && item->FGroupIndex == 0 && !item->AllowAllUp()) {
      item->FDown = false;  // a momentary button comes up
    }
    // The click fires only when the release happens over the same enabled button item that took
    // the press.
    if (FHotItemIndex == FFocusItemIndex && item->Enabled() && item->Kind() == tkButton) item->Click();
  }
  Invalidate();
}

void TKxSkinCustomToolbar::PopupItemMenu(TKxSkinToolbarItem* Item, int X, int Y) {
  Invalidate();
  const TPoint p = ClientToScreen(TPoint{X, Y});
  Item->DropdownMenu()->Popup(p.X, p.Y);
}

void TKxSkinCustomToolbar::KeyDown(WORD& Key, TShiftState Shift) {
  TKxSkinCustomPanel::KeyDown(Key, Shift);
  if (!FAllowArrowKeys) return;
  // The arrow keys follow the orientation: up and down in a column, left and right in a row. Each
  // press moves the focus by one index within the collection.
  const WORD back = FMultiLine ? VK_UP : VK_LEFT, front = FMultiLine ? VK_DOWN : VK_RIGHT;
  if (Key == back && FFocusItemIndex - 1 >= 0) SetFocusItemIndex(FFocusItemIndex - 1);
  else if (Key == front && FFocusItemIndex + 1 < FItems->Count()) SetFocusItemIndex(FFocusItemIndex + 1);
}

void TKxSkinCustomToolbar::WndProc(TMessage& Message) {
  if (Message.Msg == WM_GETDLGCODE && FAllowArrowKeys) {
    // Asking for DLGC_WANTARROWS keeps dialog navigation from taking the arrow keys before KeyDown
    // sees them.
    Message.Result = DLGC_WANTARROWS;
    return;
  }
  TKxSkinCustomPanel::WndProc(Message);
}

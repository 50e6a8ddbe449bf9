// Menu items and menus built into native menu handles; shortcuts; the popup list window.
#include "vcl/Menus.h"

#include <algorithm>
#include <unordered_map>

#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/TypInfo.h"
#include "win/Menus.h"
#include "win/TextDraw.h"

// The one list of popup menus; its window receives the commands and owner-draw messages of every
// popup shown through TPopupMenu::Popup.
TPopupList* PopupList = new TPopupList;

// ---------------------------------------------------------------------------------------------
// Shortcuts
// ---------------------------------------------------------------------------------------------
namespace {
// Display names of keys that are neither letters, digits nor function keys.
struct TKeyName {
  WORD Key;
  const char* Name;
};
const TKeyName KeyNames[] = {
    {VK_BACK, "BkSp"}, {VK_TAB, "Tab"},     {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"},   {VK_SPACE, "Space"},
    {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"},  {VK_END, "End"},      {VK_HOME, "Home"},    {VK_LEFT, "Left"},
    {VK_UP, "Up"},     {VK_RIGHT, "Right"}, {VK_DOWN, "Down"},    {VK_INSERT, "Ins"},   {VK_DELETE, "Del"},
};

std::string KeyName(WORD k) {
  // Virtual-key codes of letters and digits equal their upper-case ASCII characters, so the code
  // itself is the name. F1 to F24 are counted from VK_F1, so VK_F1 + 4 gives "F5". Other keys come
  // from KeyNames, and unknown keys get an empty name.
  if ((k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9')) return std::string(1, char(k));
  if (k >= VK_F1 && k <= VK_F1 + 23) return "F" + std::to_string(k - VK_F1 + 1);
  for (const auto& n : KeyNames)
    if (n.Key == k) return n.Name;
  return std::string();
}

// Command ids of the items, shared by every menu (0 is never used).
std::unordered_map<UINT, TMenuItem*>& Commands() {
  // Maps each live item's command id back to its item; TMenuItem's constructor adds an entry and
  // its destructor erases it.
  static std::unordered_map<UINT, TMenuItem*> m;
  return m;
}
// Next id to try; it moves round-robin, so a freed id is not handed out again at once.
UINT NextCommand = 1;
UINT UniqueCommand(TMenuItem* Item) {
  auto& m = Commands();
  // Up to 0xF000 tries, enough to visit each id from 1 to 0xEFFF once while skipping ids in use;
  // when every one is taken, the loop ends and 0 is returned.
  for (int guard = 0; guard < 0xF000; ++guard) {
    UINT c = NextCommand;
    // After 0xEFFF the counter wraps to 1, so the loop never hands out 0.
    NextCommand = NextCommand >= 0xEFFF ? 1 : NextCommand + 1;
    if (!m.count(c)) {
      m[c] = Item;
      return c;
    }
  }
  return 0;
}
}  // namespace

TShortCut ShortCut(WORD Key, TShiftState Shift) {
  // Keys above 0xFF do not fit the shortcut's key byte and give scNone; otherwise the modifier
  // flags are or-ed onto the key, so Ctrl with 'S' gives 'S' | scCtrl.
  if (Key & 0xFF00) return scNone;
  TShortCut r = Key;
  if (Shift.Contains(ssShift)) r |= scShift;
  if (Shift.Contains(ssCtrl)) r |= scCtrl;
  if (Shift.Contains(ssAlt)) r |= scAlt;
  return r;
}

void ShortCutToKey(TShortCut S, WORD& Key, TShiftState& Shift) {
  // Inverse of ShortCut: the low byte is the key, and each modifier bit becomes a shift state; any
  // other states in Shift are cleared first.
  Key = S & 0xFF;
  Shift = {};
  if (S & scShift) Shift.Include(ssShift);
  if (S & scCtrl) Shift.Include(ssCtrl);
  if (S & scAlt) Shift.Include(ssAlt);
}

std::string ShortCutToText(TShortCut S) {
  std::string name = KeyName(S & 0xFF);
  // A key with no name gives an empty text even when modifiers are set. Modifiers are written in
  // the fixed order Shift, Ctrl, Alt, so Ctrl+Shift+S comes out as "Shift+Ctrl+S".
  if (name.empty()) return std::string();
  std::string r;
  if (S & scShift) r += "Shift+";
  if (S & scCtrl) r += "Ctrl+";
  if (S & scAlt) r += "Alt+";
  return r + name;
}

TShortCut TextToShortCut(const std::string& Text) {
  std::string rest = Text;
  TShortCut mods = 0;
  // Prefixes are stripped without regard to case, in any order and as often as they occur, until a
  // pass finds none: "ctrl+alt+del" leaves Ctrl and Alt in mods and "del" in rest.
  for (;;) {
    bool found = false;
    for (auto [prefix, bit] : {std::pair<const char*, TShortCut>{"Shift+", scShift}, {"Ctrl+", scCtrl}, {"Alt+", scAlt}}) {
      std::size_t n = std::string(prefix).size();
      // A prefix is only stripped when something follows it, so "Ctrl+" alone stays whole and then
      // matches no key.
      if (rest.size() > n && SameText(rest.substr(0, n), prefix)) {
        mods |= bit;
        rest = rest.substr(n);
        found = true;
      }
    }
    if (!found) break;
  }
  // The rest is matched against the names KeyName gives for codes 8 to 254, the first match
  // winning; an unknown or empty name gives scNone.
  for (WORD k = 8; k < 255; ++k) {
    std::string n = KeyName(k);
    if (!n.empty() && SameText(n, rest)) return TShortCut(k | mods);
  }
  return scNone;
}

// ---------------------------------------------------------------------------------------------
// TMenuItem
// ---------------------------------------------------------------------------------------------
namespace {
const TEnumInfo TMenuBreakInfo{"TMenuBreak", {"mbNone", "mbBreak", "mbBarBreak"}};
std::string ShortCutText(TMenuItem* i) { return ShortCutToText(i->ShortCut()); }
void SetShortCutText(TMenuItem* i, const std::string& s) { i->SetShortCut(TextToShortCut(s)); }
}  // namespace

TClass TMenuItem::StaticClass() {
  // Built in a lambda so ShortCut can be added after the chained calls; ImageIndex defaults to -1,
  // meaning no image.
  static const TClass c = [] {
    TClassBuilder<TMenuItem> b("TMenuItem", TComponent::StaticClass());
    b.Component()
        .Str("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption)
        .Bool("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked, false)
        .Bool("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem, false)
        .Int("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex, 0)
        .Bool("AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck, false)
        .Bool("Default", &TMenuItem::Default, &TMenuItem::SetDefault, false)
        .Bool("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled, true)
        .Bool("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible, true)
        .Int("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex, -1)
        .Str("Hint", &TMenuItem::Hint, &TMenuItem::SetHint)
        .Enum("Break", &TMenuBreakInfo, &TMenuItem::Break, &TMenuItem::SetBreak, mbNone);
    // ShortCut is stored by its number, as the form files do.
    b.Int("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut, 0);
    (void)ShortCutText;
    (void)SetShortCutText;
    return b.Build();
  }();
  return c;
}

// Each item takes a command id on creation, and is found by that id when a WM_COMMAND or
// owner-draw message arrives.
TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) { FCommand = UniqueCommand(this); }

TMenuItem::~TMenuItem() {
  // Detaching first tells the menu about the change while this item is still whole.
  if (FParent) FParent->Remove(this);
  while (!FItems.empty()) {
    // Children are deleted from the back; each one's FParent is cleared first, so its destructor
    // does not call Remove on this item while it is being destroyed.
    TMenuItem* c = FItems.back();
    FItems.pop_back();
    c->FParent = nullptr;
    delete c;
  }
  // Freeing the id lets UniqueCommand hand it out again and keeps messages carrying it from
  // reaching a deleted item.
  Commands().erase(FCommand);
  delete FBitmap;
}

void TMenuItem::MenuChanged(bool Rebuild) {
  // Items not under a TMenu just keep the new value; the menu learns of it once the tree is
  // attached.
  if (TMenu* m = GetParentMenu()) m->MenuChanged(this, Rebuild);
}

void TMenuItem::SetCaption(const std::string& V) {
  // Each setter returns early on an unchanged value, so no rebuild is requested; otherwise the
  // owning menu is told to rebuild.
  if (FCaption == V) return;
  FCaption = V;
  MenuChanged(true);
}
void TMenuItem::SetShortCut(TShortCut V) {
  if (FShortCut == V) return;
  FShortCut = V;
  MenuChanged(true);
}
void TMenuItem::SetChecked(bool V) {
  if (FChecked == V) return;
  FChecked = V;
  // Checking a radio item unchecks the other checked radio items of its group among its siblings.
  if (V && FRadioItem) TurnSiblingsOff();
  MenuChanged(true);
}
void TMenuItem::SetRadioItem(bool V) {
  if (FRadioItem == V) return;
  FRadioItem = V;
  // Becoming a radio item while checked applies the same group rule.
  if (FChecked && V) TurnSiblingsOff();
  MenuChanged(true);
}
void TMenuItem::SetGroupIndex(int V) {
  if (FGroupIndex == V) return;
  FGroupIndex = V;
  // Moving to another group while checked unchecks the checked radio items of the new group.
  if (FChecked && FRadioItem) TurnSiblingsOff();
  MenuChanged(true);
}
void TMenuItem::SetDefault(bool V) {
  if (FDefault == V) return;
  // Only one sibling can be the default: the others are cleared directly, and the single
  // MenuChanged below covers them.
  if (V && FParent)
    for (TMenuItem* s : FParent->FItems)
      if (s != this) s->FDefault = false;
  FDefault = V;
  MenuChanged(true);
}
void TMenuItem::SetEnabled(bool V) {
  if (FEnabled == V) return;
  FEnabled = V;
  MenuChanged(true);
}
void TMenuItem::SetVisible(bool V) {
  if (FVisible == V) return;
  FVisible = V;
  MenuChanged(true);
}
void TMenuItem::SetImageIndex(int V) {
  if (FImageIndex == V) return;
  FImageIndex = V;
  MenuChanged(true);
}
void TMenuItem::SetBreak(TMenuBreak V) {
  if (FBreak == V) return;
  FBreak = V;
  MenuChanged(true);
}

TBitmap* TMenuItem::Bitmap() {
  // Created on first access and owned by the item; any change to the picture rebuilds the menu.
  if (!FBitmap) {
    FBitmap = new TBitmap;
    FBitmap->OnChange = [this](TObject*) { MenuChanged(true); };
  }
  return FBitmap;
}

void TMenuItem::TurnSiblingsOff() {
  if (!FParent) return;
  // Only siblings that are radio items with the same GroupIndex are touched; their flags change
  // directly without a MenuChanged of their own, so each caller requests the rebuild.
  for (TMenuItem* s : FParent->FItems)
    if (s != this && s->FRadioItem && s->FGroupIndex == FGroupIndex && s->FChecked) {
      s->FChecked = false;
    }
}

TMenuItem* TMenuItem::Items(int Index) const {
  // Out-of-range indexes throw EListError.
  if (Index < 0 || Index >= Count()) throw EListError(Format("List index out of bounds (%d)", Index));
  return FItems[std::size_t(Index)];
}

int TMenuItem::IndexOf(TMenuItem* Item) const {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  // -1 when Item is not a direct child.
  return it == FItems.end() ? -1 : int(it - FItems.begin());
}

int TMenuItem::MenuIndex() const { return FParent ? FParent->IndexOf(const_cast<TMenuItem*>(this)) : -1; }

void TMenuItem::SetMenuIndex(int Value) {
  if (!FParent) return;
  TMenuItem* p = FParent;
  int cur = MenuIndex();
  // The target is clamped to the existing positions. The item is removed before it is inserted, so
  // Value counts positions without it: moving A of [A,B,C] to 2 gives [B,C,A].
  Value = std::clamp(Value, 0, p->Count() - 1);
  if (cur == Value) return;
  p->FItems.erase(p->FItems.begin() + cur);
  p->FItems.insert(p->FItems.begin() + Value, this);
  MenuChanged(true);
}

void TMenuItem::Add(TMenuItem* Item) { Insert(Count(), Item); }

void TMenuItem::Insert(int Index, TMenuItem* Item) {
  if (!Item) return;
  // An item has one parent only and must be removed from the old one first.
  if (Item->FParent) throw EInvalidOperation("Menu inserted twice");
  // Index may equal Count, which appends.
  if (Index < 0 || Index > Count()) throw EListError(Format("Menu index out of range (%d)", Index));
  // Walking up from this item rejects putting an item into itself or into one of its own
  // descendants, which would make a cycle.
  for (TMenuItem* p = this; p; p = p->FParent)
    if (p == Item) throw EInvalidOperation("Menu item cannot contain itself");
  FItems.insert(FItems.begin() + Index, Item);
  Item->FParent = this;
  // An inserted checked radio item wins: the checked items of its group among its new siblings are
  // unchecked.
  if (Item->FChecked && Item->FRadioItem) Item->TurnSiblingsOff();
  MenuChanged(true);
}

void TMenuItem::Delete(int Index) {
  // Items() checks the index and throws before anything is removed; the item is then freed.
  TMenuItem* c = Items(Index);
  Remove(c);
  delete c;
}

void TMenuItem::Remove(TMenuItem* Item) {
  int i = IndexOf(Item);
  // An item that is not a direct child is ignored.
  if (i < 0) return;
  FItems.erase(FItems.begin() + i);
  Item->FParent = nullptr;
  MenuChanged(true);
}

void TMenuItem::Clear() {
  while (!FItems.empty()) Delete(Count() - 1);
}

TMenuItem* TMenuItem::Find(const std::string& ACaption) const {
  // Hotkey markers are stripped from both sides and case is ignored; only direct children are
  // searched, and the first match wins.
  std::string want = StripHotkey(ACaption);
  for (TMenuItem* i : FItems)
    if (AnsiSameText(StripHotkey(i->FCaption), want)) return i;
  return nullptr;
}

TMenu* TMenuItem::GetParentMenu() const {
  // The root item of a tree holds the menu pointer set by TMenu; a tree not attached to a menu
  // gives nullptr.
  const TMenuItem* i = this;
  while (i->FParent) i = i->FParent;
  return i->FMenu;
}

TComponent* TMenuItem::GetParentComponent() const {
  // Top-level items report their TMenu as parent, and deeper items their parent item.
  if (FParent && FParent->FMenu) return FParent->FMenu;
  return FParent;
}

void TMenuItem::SetParentComponent(TComponent* Value) {
  // Any current parent is left first; a Value that is neither a menu nor an item leaves the item
  // detached.
  if (FParent) FParent->Remove(this);
  if (auto* m = dynamic_cast<TMenu*>(Value)) m->Items()->Add(this);
  else if (auto* i = dynamic_cast<TMenuItem*>(Value)) i->Add(this);
}

void TMenuItem::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
  // Only children owned by Root are reported; items owned elsewhere are left out.
  for (TMenuItem* i : FItems)
    if (i->Owner() == Root) Proc(i);
}

void TMenuItem::Click() {
  // Disabled items ignore clicks. AutoCheck toggles the check before OnClick, so the handler sees
  // the new state.
  if (!FEnabled) return;
  if (FAutoCheck) SetChecked(!FChecked);
  if (OnClick) OnClick(this);
}

void TMenuItem::ReleaseHandles() {
  // Only the stored handles are dropped; the native menus go away through DestroyMenu on the top
  // menu, which also frees its sub-menus.
  FHandle = nullptr;
  for (TMenuItem* i : FItems) i->ReleaseHandles();
}

void TMenuItem::AppendTo(HMENU Menu, bool MainBar, bool OwnerDraw) {
  // Hidden items are left out together with all their children, so the native menu holds only
  // visible items.
  if (!FVisible) return;
  MENUITEMINFO mi;
  mi.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_DATA;
  // The command id serves both as the item id, which comes back in WM_COMMAND, and as the item
  // data, which owner-draw messages use to find the item.
  mi.wID = FCommand;
  mi.dwItemData = FCommand;
  std::string text;
  if (IsLine()) {
    // Owner-drawn menus measure and draw their separators too.
    mi.fType = OwnerDraw ? (MFT_SEPARATOR | MFT_OWNERDRAW) : MFT_SEPARATOR;
  } else {
    mi.fType = OwnerDraw ? MFT_OWNERDRAW : MFT_STRING;
    text = FCaption;
    // The shortcut follows a tab, which shows it right-aligned in a drop-down; the menu bar shows
    // no shortcuts.
    if (FShortCut && !MainBar) text += "\t" + ShortCutToText(FShortCut);
    mi.fMask |= MIIM_STRING;
    // dwTypeData points into text, which lives until InsertMenuItem below has copied it.
    mi.dwTypeData = text.data();
    mi.cch = UINT(text.size());
  }
  if (FRadioItem) mi.fType |= MFT_RADIOCHECK;
  if (FBreak == mbBreak) mi.fType |= MFT_MENUBREAK;
  if (FBreak == mbBarBreak) mi.fType |= MFT_MENUBARBREAK;
  mi.fState = (FChecked ? MFS_CHECKED : 0) | (FEnabled ? 0 : MFS_GRAYED) | (FDefault ? MFS_DEFAULT : 0);
  if (!FItems.empty()) {
    // An item with children gets its own popup, filled recursively; its handle is kept so
    // WM_INITMENUPOPUP can be matched back to this item.
    FHandle = CreatePopupMenu();
    for (TMenuItem* c : FItems) c->AppendTo(FHandle, false, OwnerDraw);
    mi.fMask |= MIIM_SUBMENU;
    mi.hSubMenu = FHandle;
  } else {
    FHandle = nullptr;
  }
  // Inserted by position at the current count, which appends after the items already added.
  InsertMenuItem(Menu, UINT(GetMenuItemCount(Menu)), TRUE, &mi);
}

namespace {
TOwnerDrawState StateFromODS(UINT s) {
  // Turns the system's owner-draw state flags into the library's set, one flag at a time.
  TOwnerDrawState r;
  if (s & ODS_SELECTED) r.Include(odSelected);
  if (s & ODS_GRAYED) r.Include(odGrayed);
  if (s & ODS_DISABLED) r.Include(odDisabled);
  if (s & ODS_CHECKED) r.Include(odChecked);
  if (s & ODS_FOCUS) r.Include(odFocused);
  if (s & ODS_DEFAULT) r.Include(odDefault);
  if (s & ODS_HOTLIGHT) r.Include(odHotLight);
  if (s & ODS_INACTIVE) r.Include(odInactive);
  if (s & ODS_NOACCEL) r.Include(odNoAccel);
  return r;
}
}  // namespace

void TMenuItem::MeasureItem(TCanvas* ACanvas, int& Width, int& Height) {
  if (IsLine()) {
    // Separators get a fixed 10 by 9 size. Text items are measured without hotkey markers, with
    // six spaces before the shortcut, plus 40 pixels; their height is at least 19, or the text
    // height plus 6.
    Width = 10;
    Height = 9;
  } else {
    std::string t = StripHotkey(FCaption);
    if (FShortCut) t += "      " + ShortCutToText(FShortCut);
    Width = ACanvas->TextWidth(t) + 40;
    Height = std::max(19, ACanvas->TextHeight("Wg") + 6);
  }
  // OnMeasureItem sees the default size and may change it.
  if (OnMeasureItem) OnMeasureItem(this, ACanvas, Width, Height);
}

void TMenuItem::AdvancedDrawItem(TCanvas* C, TRect R, TOwnerDrawState State, bool TopLevel) {
  if (OnAdvancedDrawItem) {
    // A handler replaces the whole default drawing.
    OnAdvancedDrawItem(this, C, R, State);
    return;
  }
  bool selected = State.Contains(odSelected);
  C->Brush()->SetColor(selected ? clHighlight : clMenu);
  C->FillRect(R);
  if (IsLine()) {
    C->Pen()->SetColor(clBtnShadow);
    // A separator is one line across the middle of the cell, 2 pixels in from each side.
    int y = (R.Top + R.Bottom) / 2;
    C->MoveTo(R.Left + 2, y);
    C->LineTo(R.Right - 2, y);
    return;
  }
  TMenu* m = GetParentMenu();
  // Drop-down text starts 24 pixels in, leaving room for the image or check mark drawn from 3
  // pixels; bar items start at 6.
  int textLeft = R.Left + (TopLevel ? 6 : 24);
  // The menu's image list wins when ImageIndex is valid for it, then the item's bitmap, then a
  // drawn check mark; the image is drawn grayed when the item is disabled or grayed.
  if (m && m->Images() && FImageIndex >= 0 && FImageIndex < m->Images()->Count()) {
    m->Images()->Draw(C, R.Left + 3, R.Top + (R.Height() - m->Images()->Height()) / 2, FImageIndex,
                      FEnabled && !State.Contains(odGrayed));
  } else if (HasBitmap()) {
    C->Draw(R.Left + 3, R.Top + (R.Height() - FBitmap->Height()) / 2, FBitmap);
  } else if (FChecked) {
    C->Brush()->SetColor(selected ? clHighlightText : clMenuText);
    int cy = (R.Top + R.Bottom) / 2;
    // A 6 by 6 mark around the vertical middle: a circle for radio items, a square otherwise.
    if (FRadioItem) C->Ellipse(R.Left + 8, cy - 3, R.Left + 14, cy + 3);
    else C->FillRect(Rect(R.Left + 8, cy - 3, R.Left + 14, cy + 3));
  }
  // A clear brush keeps the text from painting over the background filled above.
  C->Brush()->SetStyle(bsClear);
  C->Font()->SetColor(!FEnabled || State.Contains(odGrayed) ? clGrayText : selected ? clHighlightText : clMenuText);
  // Default items are drawn bold.
  if (FDefault) C->Font()->SetStyle({fsBold});
  TRect tr = Rect(textLeft, R.Top, R.Right - 6, R.Bottom);
  std::string cap = FCaption;
  // The caption keeps hotkey processing, so "&" underlines the next letter; the shortcut is drawn
  // with tfNoPrefix, so its text shows as written.
  C->TextRect(tr, cap, TTextFormat{tfLeft, tfVerticalCenter, tfSingleLine});
  // Shortcuts go right-aligned in the same rectangle, and only in drop-downs, as in AppendTo.
  if (FShortCut && !TopLevel) {
    std::string sc = ShortCutToText(FShortCut);
    C->TextRect(tr, sc, TTextFormat{tfRight, tfVerticalCenter, tfSingleLine, tfNoPrefix});
  }
}

// ---------------------------------------------------------------------------------------------
// TMenu
// ---------------------------------------------------------------------------------------------
TClass TMenu::StaticClass() {
  static const TClass c = TClassBuilder<TMenu>("TMenu", TComponent::StaticClass())
                              .Bool("OwnerDraw", &TMenu::OwnerDraw, &TMenu::SetOwnerDraw, false)
                              .Build();
  return c;
}

// The root item is unowned; it holds the top-level items and the pointer back to this menu that
// GetParentMenu reaches.
TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), FItems(new TMenuItem(nullptr)), FImageChangeLink(new TChangeLink) {
  FItems->FMenu = this;
  // Any change in the image list rebuilds the menu.
  FImageChangeLink->OnChange = [this](TObject*) { MenuChanged(nullptr, true); };
}

TMenu::~TMenu() {
  // Images are detached before the change link is freed, so the list no longer calls it. The
  // root's pointer back is cleared before the items are deleted, so their MenuChanged calls stop
  // at the root instead of reaching this menu.
  Destroying();
  SetImages(nullptr);
  delete FImageChangeLink;
  DestroyHandle();
  FItems->FMenu = nullptr;
  delete FItems;
}

void TMenu::DestroyHandle() {
  if (FHandle) DestroyMenu(FHandle);
  FHandle = nullptr;
  FItems->ReleaseHandles();
  // FNeedRebuild makes the next Handle() call build a fresh menu.
  FNeedRebuild = true;
}

void TMenu::RebuildHandle() {
  // The new menu is built and set on the window before the old one is destroyed, so a shown bar
  // never points to a destroyed menu.
  HMENU old = FHandle;
  FItems->ReleaseHandles();
  // A main bar uses CreateMenu, popups use CreatePopupMenu.
  FHandle = IsMainBar() ? CreateMenu() : CreatePopupMenu();
  for (TMenuItem* i : FItems->FItems) i->AppendTo(FHandle, IsMainBar(), FOwnerDraw);
  if (IsMainBar() && FWindowHandle && IsWindow(FWindowHandle)) {
    ::SetMenu(FWindowHandle, FHandle);
    // DrawMenuBar repaints the bar to show the new items.
    DrawMenuBar(FWindowHandle);
  }
  if (old && IsMenu(old)) DestroyMenu(old);
  FNeedRebuild = false;
}

HMENU TMenu::Handle() {
  // Built on demand: after a change, when none exists, or when the stored handle is no longer a
  // valid menu.
  if (FNeedRebuild || !FHandle || !IsMenu(FHandle)) RebuildHandle();
  return FHandle;
}

void TMenu::MenuChanged(TMenuItem*, bool Rebuild) {
  // Changes only mark the menu for rebuilding, and the native menu is built on the next Handle()
  // call; OnChange runs on every change, whether a rebuild is needed or not.
  if (Rebuild) FNeedRebuild = true;
  if (OnChange) OnChange(this);
}

void TMenu::SetOwnerDraw(bool Value) {
  if (FOwnerDraw == Value) return;
  FOwnerDraw = Value;
  MenuChanged(nullptr, true);
}

void TMenu::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  // The change link and the free notification move from the old list to the new one, so image
  // changes rebuild the menu and a freed list is noticed in Notification.
  if (FImages) {
    FImages->UnRegisterChanges(FImageChangeLink);
    FImages->RemoveFreeNotification(this);
  }
  FImages = Value;
  if (Value) {
    Value->RegisterChanges(FImageChangeLink);
    Value->FreeNotification(this);
  }
  MenuChanged(nullptr, true);
}

void TMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // A freed image list is forgotten, and the menu is rebuilt without images.
  if (Operation == opRemove && AComponent == FImages) {
    FImages = nullptr;
    MenuChanged(nullptr, true);
  }
}

void TMenu::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
  FItems->GetChildren(Proc, Root);
}

TMenuItem* TMenu::FindItem(std::uintptr_t Value, TFindItemKind Kind) const {
  // Depth-first search over every item below the root, the first hit in menu order winning; zero
  // handles and zero shortcuts never match, so looking up 0 finds nothing for those kinds.
  std::function<TMenuItem*(TMenuItem*)> walk = [&](TMenuItem* i) -> TMenuItem* {
    for (TMenuItem* c : i->FItems) {
      bool hit = (Kind == fkCommand && c->FCommand == Value) ||
                 (Kind == fkHandle && c->FHandle && reinterpret_cast<std::uintptr_t>(c->FHandle) == Value) ||
                 (Kind == fkShortCut && c->FShortCut && c->FShortCut == Value);
      if (hit) return c;
      if (TMenuItem* r = walk(c)) return r;
    }
    return nullptr;
  };
  return walk(FItems);
}

bool TMenu::IsShortCut(WORD Key, TShiftState Shift) {
  // Key and shift state are turned into a shortcut; a key that cannot form one ends the search.
  TShortCut sc = ::ShortCut(Key, Shift);
  if (sc == scNone) return false;
  TMenuItem* i = FindItem(sc, fkShortCut);
  if (!i) return false;
  // Every parent must be enabled and visible too.
  for (TMenuItem* p = i; p && p != FItems; p = p->Parent())
    if (!p->Enabled() || !p->Visible()) return false;
  // Click still checks the item's own Enabled and applies AutoCheck; true tells the caller the key
  // was used.
  i->Click();
  return true;
}

bool TMenu::DispatchCommand(WORD ACommand) {
  // The id is the one AppendTo gave the item, coming back in WM_COMMAND.
  TMenuItem* i = FindItem(ACommand, fkCommand);
  if (!i) return false;
  i->Click();
  return true;
}

bool TMenu::DispatchPopup(HMENU AHandle) {
  // The handle is the sub-menu named in WM_INITMENUPOPUP; only items with children have one.
  TMenuItem* i = FindItem(reinterpret_cast<std::uintptr_t>(AHandle), fkHandle);
  if (!i) return false;
  // Opening a sub-menu raises its item's OnClick (items may be updated there).
  if (i->OnClick) i->OnClick(i);
  return true;
}

bool TMenu::DispatchOwnerDraw(TMessage& M) {
  if (M.Msg == WM_MEASUREITEM) {
    auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(M.LParam);
    // Only menu owner-draw messages are taken; those for controls return false.
    if (!mis || mis->CtlType != ODT_MENU) return false;
    // itemData carries the command id stored by AppendTo.
    TMenuItem* i = FindItem(mis->itemData, fkCommand);
    if (!i) return false;
    TCanvas c;
    // Measuring uses a screen device context, and the canvas lets go of it before it is released.
    HDC dc = GetDC(nullptr);
    c.SetHandle(dc);
    int w = int(mis->itemWidth), h = int(mis->itemHeight);
    i->MeasureItem(&c, w, h);
    c.SetHandle(nullptr);
    ReleaseDC(nullptr, dc);
    // Negative sizes from a handler are stored as 0.
    mis->itemWidth = UINT(std::max(0, w));
    mis->itemHeight = UINT(std::max(0, h));
    M.Result = 1;
    return true;
  }
  if (M.Msg == WM_DRAWITEM) {
    auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(M.LParam);
    if (!dis || dis->CtlType != ODT_MENU) return false;
    TMenuItem* i = FindItem(dis->itemData, fkCommand);
    if (!i) return false;
    TCanvas c;
    c.SetHandle(dis->hDC);
    // The DC is saved and restored around drawing, so pen, brush and font changes stay out of the
    // system's DC.
    int saved = SaveDC(dis->hDC);
    // Top-level means a direct child of the root in a main bar, drawn with its text 6 pixels in
    // and no shortcut.
    i->AdvancedDrawItem(&c, dis->rcItem, StateFromODS(dis->itemState), IsMainBar() && i->Parent() == FItems);
    RestoreDC(dis->hDC, saved);
    c.SetHandle(nullptr);
    M.Result = 1;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// TMainMenu / TPopupMenu
// ---------------------------------------------------------------------------------------------
TClass TMainMenu::StaticClass() {
  static const TClass c = TClassBuilder<TMainMenu>("TMainMenu", TMenu::StaticClass())
                              .Component()
                              .Bool("AutoMerge", &TMainMenu::AutoMerge, &TMainMenu::SetAutoMerge, false)
                              .Build();
  return c;
}

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}

void TMainMenu::MenuChanged(TMenuItem* Source, bool Rebuild) {
  // The base marks the menu for rebuilding and fires OnChange; a bar shown on a live window is
  // then rebuilt at once, except while the component is being destroyed.
  TMenu::MenuChanged(Source, Rebuild);
  // A menu bar on show follows its items at once.
  if (Rebuild && FWindowHandle && IsWindow(FWindowHandle) && !ComponentState().Contains(csDestroying)) RebuildHandle();
}

namespace {
const TEnumInfo TPopupAlignmentInfo{"TPopupAlignment", {"paLeft", "paRight", "paCenter"}};
const TEnumInfo TTrackButtonInfo{"TTrackButton", {"tbRightButton", "tbLeftButton"}};
}  // namespace

TClass TPopupMenu::StaticClass() {
  static const TClass c =
      TClassBuilder<TPopupMenu>("TPopupMenu", TMenu::StaticClass())
          .Component()
          .Bool("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup, true)
          .Enum("Alignment", &TPopupAlignmentInfo, &TPopupMenu::Alignment, &TPopupMenu::SetAlignment, paLeft)
          .Enum("TrackButton", &TTrackButtonInfo, &TPopupMenu::TrackButton, &TPopupMenu::SetTrackButton, tbRightButton)
          .Build();
  return c;
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {
  // Registering in PopupList lets its window route WM_COMMAND, owner-draw and popup-opening
  // messages to this menu; the destructor takes it out again.
  if (PopupList) PopupList->Add(this);
}

TPopupMenu::~TPopupMenu() {
  if (PopupList) PopupList->Remove(this);
}

void TPopupMenu::SetPopupComponent(TComponent* Value) {
  if (FPopupComponent == Value) return;
  if (FPopupComponent) FPopupComponent->RemoveFreeNotification(this);
  FPopupComponent = Value;
  // The free notification makes Notification clear FPopupComponent when that component is freed.
  if (Value) Value->FreeNotification(this);
}

void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TMenu::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FPopupComponent) FPopupComponent = nullptr;
}

void TPopupMenu::DoPopup(TObject* Sender) {
  if (OnPopup) OnPopup(Sender);
}

void TPopupMenu::Popup(int X, int Y) {
  // OnPopup runs before Handle(), so items changed in the handler appear in the menu that is
  // shown.
  FPopupPoint = Point(X, Y);
  DoPopup(this);
  if (!PopupList) return;
  HMENU h = Handle();
  // The list window owns the menu, so its commands and owner-draw messages reach
  // TPopupList::WndProc.
  HWND owner = PopupList->Window();
  // Alignment picks how the menu sits against X; TrackButton picks which mouse button chooses
  // items.
  UINT flags = (FAlignment == paRight ? TPM_RIGHTALIGN : FAlignment == paCenter ? TPM_CENTERALIGN : TPM_LEFTALIGN) |
               (FTrackButton == tbLeftButton ? TPM_LEFTBUTTON : TPM_RIGHTBUTTON);
  TrackPopupMenu(h, flags, X, Y, 0, owner, nullptr);
  // The choice arrives as a posted command: handle it before returning, so Popup is blocking.
  MSG m;
  while (PeekMessage(&m, owner, WM_COMMAND, WM_COMMAND, PM_REMOVE)) DispatchMessage(&m);
  // OnClose runs after the chosen command's OnClick has been handled.
  if (OnClose) OnClose(this);
}

// ---------------------------------------------------------------------------------------------
// TPopupList
// ---------------------------------------------------------------------------------------------
TPopupList::TPopupList() = default;

TPopupList::~TPopupList() {
  if (IsUtilWindowOf(FWindow, this)) DeallocateHWnd(FWindow);
}

HWND TPopupList::Window() {
  // Allocated on first use, and allocated again whenever IsUtilWindowOf no longer accepts FWindow
  // for this list; its messages go to WndProc.
  if (!IsUtilWindowOf(FWindow, this)) FWindow = AllocateHWnd([this](TMessage& M) { WndProc(M); }, this);
  return FWindow;
}

void TPopupList::Add(TPopupMenu* Menu) { FMenus.push_back(Menu); }

// Removes every entry for Menu; a menu not in the list is ignored.
void TPopupList::Remove(TPopupMenu* Menu) { FMenus.erase(std::remove(FMenus.begin(), FMenus.end(), Menu), FMenus.end()); }

bool TPopupList::DispatchCommand(WORD Command) {
  // Runs over a copy of the list, so a click handler that creates or frees popup menus does not
  // disturb the loop; the first menu that knows the command takes it.
  for (TPopupMenu* m : std::vector<TPopupMenu*>(FMenus))
    if (m->DispatchCommand(Command)) return true;
  return false;
}

bool TPopupList::DispatchOwnerDraw(TMessage& M) {
  for (TPopupMenu* m : FMenus)
    if (m->DispatchOwnerDraw(M)) return true;
  return false;
}

void TPopupList::WndProc(TMessage& M) {
  switch (M.Msg) {
    case WM_COMMAND:
      // The command id is in the low word of wParam.
      if (DispatchCommand(LOWORD(M.WParam))) return;
      break;
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
      if (DispatchOwnerDraw(M)) return;
      break;
    case WM_INITMENUPOPUP:
      for (TPopupMenu* m : FMenus)
        if (m->DispatchPopup(reinterpret_cast<HMENU>(M.WParam))) return;
      break;
    default: break;
  }
  // Messages no menu handled go to the default window procedure.
  M.Result = DefWindowProc(FWindow, M.Msg, M.WParam, M.LParam);
}

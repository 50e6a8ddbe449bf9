/*
 * Draws a form's main menu as a row of caption buttons in the skinned title area and shows each
 * top-level entry's sub-items as a separate pop-up menu. TKxSkinMainMenu holds the settings and,
 * in Build, turns every visible top-level item of the assigned main menu into a TKxMainMenuData
 * record that owns a cloned TPopupMenu. Each TKxSkinNCMenuItem is built over one of those records
 * and reads its caption, enabled state, click handler and pop-up menu from it. An open drop-down
 * is the bar's focus menu; moving onto another entry queues that entry as the next focus menu and
 * cancels the open loop, so MenuClosed and ClickQueued can then open the queued one. Assigning a
 * menu at run time takes one use of the popup-list replacement, which the destructor gives back.
 */
#include "uKxSkinMainMenu.h"

#include <algorithm>
#include <cctype>

#include "gfx/Bitmap32.h"
#include "gfx/Color32.h"
#include "uKxComm.h"
#include "uKxMessages.h"
#include "uKxPopupListEx.h"
#include "uKxSkinMenu.h"
#include "vcl/Canvas.h"
#include "vcl/Forms.h"
#include "vcl/TypInfo.h"
#include "win/Windows.h"

namespace {
constexpr TColor kDisabledText = TColor(13092292);  // RGB 196, 197, 199
// Every entry button joins this one group index, so the caption-button group handling treats the
// whole bar as one group.
constexpr int kMenuGroup = 99;

// A null component counts as not designing.
bool Designing(TComponent* C) { return C && C->ComponentState().Contains(csDesigning); }

// The accelerator character of a caption ("&File" -> 'F'; "&&" is a literal ampersand), 0 for none.
unsigned AccelOf(const std::string& Caption) {
  // The loop stops one short of the end, so a trailing '&' yields 0; for "A&&&B" the pair at 1–2
  // is skipped and the '&' at 3 returns 'B'.
  for (std::size_t i = 0; i + 1 < Caption.size(); ++i) {
    if (Caption[i] != '&') continue;
    if (Caption[i + 1] == '&') {
      ++i;
      continue;
    }
    // Going through unsigned char keeps characters above 127 from reaching toupper as negative
    // values.
    return unsigned(std::toupper(static_cast<unsigned char>(Caption[i + 1])));
  }
  return 0;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// TKxSkinMainMenu

TClass TKxSkinMainMenu::StaticClass() {
  using T = TKxSkinMainMenu;
  // The published properties with their stored defaults; Space defaults to 8, matching the value
  // the field starts with.
  static const TClass c = TClassBuilder<T>("TKxSkinMainMenu", TPersistent::StaticClass())
                              .Reference("MainMenu", &TMainMenu::StaticClass, &T::MainMenu, &T::SetMainMenu)
                              .Object("Font", &TFont::StaticClass, &T::Font)
                              .Object("Pos", &TNCCtrlPos::StaticClass, &T::Pos)
                              .Object("Pictures", &TPngPictures::StaticClass, &T::Pictures)
                              .Reference("MenuSkin", &TKxSkinMenu::StaticClass, &T::MenuSkin, &T::SetMenuSkin)
                              .Color("HotColor", &T::HotColor, &T::SetHotColor, 11463932)
                              .Color("PressColor", &T::PressColor, &T::SetPressColor, 8184058)
                              .Int("Space", &T::Space, &T::SetSpace, 8)
                              .Build();
  return c;
}

// FForm is the owner of the skin-form component, or null when that owner is not a windowed
// control; FPos is created only after FForm is known because it is bound to it.
TKxSkinMainMenu::TKxSkinMainMenu(TComponent* KxSkinForm)
    : FFont(new TFont), FPos(nullptr), FPictures(new TPngPictures), FKxSkinForm(KxSkinForm) {
  FForm = KxSkinForm ? dynamic_cast<TWinControl*>(KxSkinForm->Owner()) : nullptr;
  FPos = new TNCCtrlPos(FForm);
  FPos->SetXValue(5);
  FPos->SetYValue(5);
  FPos->SetAlign(caLeft);
  // Kept with the settings; the entries paint colour fills.
  FPictures->SetImage("KxSkinFlatBtn");
  // Three frames in the strip: 0 normal, 1 hot, 2 pressed.
  FPictures->SetCount(3);
  FPictures->SetNormal(0);
  FPictures->SetHot(1);
  FPictures->SetPressed(2);
  FPictures->SetActive(true);
}

// The entries are detached before the font and position objects go, so no surviving button calls
// back into this bar; the popup-list use is returned only if SetMainMenu took one.
TKxSkinMainMenu::~TKxSkinMainMenu() {
  if (FHooked) TryUnHookPopupList();
  FHooked = false;
  ClearEntries();
  delete FPictures;
  delete FPos;
  delete FFont;
}

// MainMenu, MenuSkin and Space go through their setters so free notifications, the popup-list hook
// and the refresh follow; the two colours are copied straight into the fields without a refresh.
void TKxSkinMainMenu::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TKxSkinMainMenu*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  if (s == this) return;
  SetMainMenu(s->FMainMenu);
  FFont->Assign(s->FFont);
  FPos->Assign(s->FPos);
  FPictures->Assign(s->FPictures);
  SetMenuSkin(s->FMenuSkin);
  FHotColor = s->FHotColor;
  FPressColor = s->FPressColor;
  SetSpace(s->FSpace);
}

// The skin form is registered for the free notice of the current menu only; the popup-list use is
// taken once per bar and never at design time, and clearing the menu to null keeps it until the
// destructor.
void TKxSkinMainMenu::SetMainMenu(TMainMenu* Value) {
  if (Value == FMainMenu) return;
  if (FMainMenu && FKxSkinForm) FMainMenu->RemoveFreeNotification(FKxSkinForm);
  FMainMenu = Value;
  if (FMainMenu && FKxSkinForm) FMainMenu->FreeNotification(FKxSkinForm);
  if (FMainMenu && !FHooked && !Designing(FKxSkinForm)) {
    FHooked = true;
    HookPopupList();
  }
  Refresh();
}

void TKxSkinMainMenu::SetFont(TFont* Value) {
  // Copies the font's settings into the owned font; no Refresh runs, so entry sizes stay as they
  // were measured.
  if (Value && Value != FFont) FFont->Assign(Value);
}
void TKxSkinMainMenu::SetPos(TNCCtrlPos* Value) {
  if (Value && Value != FPos) FPos->Assign(Value);
}
void TKxSkinMainMenu::SetPictures(TPngPictures* Value) {
  if (Value && Value != FPictures) FPictures->Assign(Value);
}

// No Refresh runs here; Build reads the skin when it decides whether the pop-up menus are
// owner-drawn.
void TKxSkinMainMenu::SetMenuSkin(TKxSkinMenu* Value) {
  if (Value == FMenuSkin) return;
  if (FMenuSkin && FKxSkinForm) FMenuSkin->RemoveFreeNotification(FKxSkinForm);
  FMenuSkin = Value;
  if (FMenuSkin && FKxSkinForm) FMenuSkin->FreeNotification(FKxSkinForm);
}

void TKxSkinMainMenu::SetSpace(int Value) {
  if (Value == FSpace) return;
  FSpace = Value;
  Refresh();
}

// Reset runs before the form is asked to repaint through MM_INVALIDATE; a form that is being
// destroyed gets no message.
void TKxSkinMainMenu::Refresh() {
  Reset();
  if (FForm && !FForm->ComponentState().Contains(csDestroying)) FForm->Perform(MM_INVALIDATE, 0, 0);
}

void TKxSkinMainMenu::ClearEntries() {
  // The caption buttons go first: they point into the entry data.
  for (auto& d : FList) {
    TKxSkinNCMenuItem* item = d->NCMenuItem;
    d->NCMenuItem = nullptr;
    // Entries whose button was never made or is already freed are skipped.
    if (!item || !IsLiveNCCtrl(item)) continue;
    // Detach clears the button's back pointers first, so its later destruction neither calls
    // ItemGone on this bar nor touches the record FList.clear is about to free.
    item->Detach();
    item->RemoveSelf();  // the host frees it
    if (IsLiveNCCtrl(item)) delete item;  // no host took it (yet)
  }
  // Both focus pointers may name buttons just removed, so they are forgotten with the entries.
  FLastFocusMenu = nullptr;
  FNextFocusMenu = nullptr;
  FList.clear();
}

// Makes an unowned deep copy of an item and its sub-items; the copy shares the source's OnClick,
// so choosing it runs the original handler.
TMenuItem* TKxSkinMainMenu::CloneItem(TMenuItem* Source) {
  auto* n = new TMenuItem(nullptr);
  n->SetCaption(Source->Caption());
  n->SetShortCut(Source->ShortCut());
  n->SetChecked(Source->Checked());
  try {
    // A name that cannot be set throws; the exception is swallowed and the copy stays unnamed.
    n->SetName(Source->Name() + "Copy");
  } catch (...) {
  }
  n->OnClick = Source->OnClick;
  n->SetEnabled(Source->Enabled());
  n->SetImageIndex(Source->ImageIndex());
  n->SetGroupIndex(Source->GroupIndex());
  n->SetAutoCheck(Source->AutoCheck());
  n->SetVisible(Source->Visible());
  n->SetRadioItem(Source->RadioItem());
  n->SetTag(Source->Tag());
  n->SetHint(Source->Hint());
  n->SetDefault(Source->Default());
  if (Source->HasBitmap()) n->Bitmap()->Assign(Source->Bitmap());
  // The copy has no drawing handler of its own yet, so the skin can attach its handlers before the
  // children are added.
  if (FMenuSkin) FMenuSkin->DrawMenuItem(n);
  for (int i = 0; i < Source->Count(); ++i) n->Add(CloneItem(Source->Items(i)));
  return n;
}

// FDone is set even when no main menu is assigned; every call starts from an empty list, and the
// button pointer of each new record stays null here.
void TKxSkinMainMenu::Build() {
  FDone = true;
  ClearEntries();
  if (!FMainMenu) return;
  TMenuItem* root = FMainMenu->Items();
  for (int i = 0; i < root->Count(); ++i) {
    TMenuItem* top = root->Items(i);
    if (!top->Visible()) continue;
    auto pm = std::make_shared<TPopupMenu>(nullptr);
    pm->SetImages(FMainMenu->Images());
    pm->SetOwnerDraw(FMenuSkin != nullptr);
    // Only the children of a top-level item are cloned into its pop-up menu; the top-level item
    // itself becomes the record's caption, enabled state and click handler.
    for (int k = 0; k < top->Count(); ++k) pm->Items()->Add(CloneItem(top->Items(k)));
    auto d = std::make_unique<TKxMainMenuData>();
    d->Caption = top->Caption();
    d->PopupMenu = std::move(pm);
    d->Enabled = top->Enabled();
    d->OnClick = top->OnClick;
    FList.push_back(std::move(d));
  }
}

// Releases the button whose drop-down just closed and makes it hot again if the cursor is still
// over it; returns true when another entry is queued, with its click count set to 1 so its next
// LMouseDown opens the drop-down.
bool TKxSkinMainMenu::MenuClosed() {
  if (FLastFocusMenu) {
    TKxSkinNCMenuItem* f = FLastFocusMenu;
    FLastFocusMenu = nullptr;
    f->SetDown(false);
    if (f->CursorEnter() && f->Enabled()) f->SetState(bsHot);
  }
  if (!FNextFocusMenu) return false;
  FNextFocusMenu->FClickCount = 1;
  return true;
}

// The queue is emptied before the click, so a close notice arriving during Click cannot run the
// same entry twice.
void TKxSkinMainMenu::ClickQueued() {
  TKxSkinNCMenuItem* next = FNextFocusMenu;
  FNextFocusMenu = nullptr;
  if (!next || !IsLiveNCCtrl(next)) return;
  next->FClickCount = 1;
  next->Click();
}

// Only the low byte of the key is compared, upper-cased: 'f' or 'F' both hit "&File".
bool TKxSkinMainMenu::ClickAccelerator(unsigned Key) {
  if (Key == 0) return false;
  const unsigned k = unsigned(std::toupper(int(Key & 0xFF)));
  // Hits are collected first because a click can run a menu loop that rebuilds FList.
  std::vector<TKxSkinNCMenuItem*> hits;
  for (auto& d : FList)
    if (d->NCMenuItem && AccelOf(d->Caption) == k) hits.push_back(d->NCMenuItem);
  for (TKxSkinNCMenuItem* item : hits) {
    if (!IsLiveNCCtrl(item)) continue;
    // A click from the keyboard opens at once, as the release of a mouse click does.
    item->FClickCount = 1;
    item->Click();
  }
  // True when any entry matched, even if none of the matched buttons was still alive.
  return !hits.empty();
}

// Forgets a button everywhere the bar keeps a pointer to it.
void TKxSkinMainMenu::ItemGone(TKxSkinNCMenuItem* Item) {
  for (auto& d : FList)
    if (d->NCMenuItem == Item) d->NCMenuItem = nullptr;
  if (FLastFocusMenu == Item) FLastFocusMenu = nullptr;
  if (FNextFocusMenu == Item) FNextFocusMenu = nullptr;
}

// ---------------------------------------------------------------------------------------------
// TKxSkinNCMenuItem

TClass TKxSkinNCMenuItem::StaticClass() {
  // Registered with no properties of its own beyond the base button's.
  static const TClass c =
      TClassBuilder<TKxSkinNCMenuItem>("TKxSkinNCMenuItem", TKxSkinCustomNCButton::StaticClass()).Build();
  return c;
}

TKxSkinNCMenuItem::TKxSkinNCMenuItem(TComponent* AOwner, TKxMainMenuData* MenuData, TKxSkinMainMenu* KxSkinMainMenu)
    : TKxSkinCustomNCButton(AOwner),
      FMenuData(MenuData),
      FKxSkinMainMenu(KxSkinMainMenu) {
  // The entry paints colour fills instead of the picture strip.
  FPicture->SetActive(false);
  SetGroupIndex(kMenuGroup);
  if (FMenuData) {
    SetCaption(FMenuData->Caption);
    SetEnabled(FMenuData->Enabled);
  }
  // The size depends on the caption set just above, so measuring comes last.
  ResetItemSize();
}

TKxSkinNCMenuItem::~TKxSkinNCMenuItem() {
  // The back pointer in the record is cleared only when it still names this button, so a record
  // already handed to a newer button keeps that pointer.
  UnlinkFromHost();
  if (FKxSkinMainMenu) FKxSkinMainMenu->ItemGone(this);
  if (FMenuData && FMenuData->NCMenuItem == this) FMenuData->NCMenuItem = nullptr;
  FKxSkinMainMenu = nullptr;
  FMenuData = nullptr;
}

// After detaching, Paint draws nothing and LMouseDown does nothing, since both need the record and
// the bar.
void TKxSkinNCMenuItem::Detach() {
  if (FKxSkinMainMenu) FKxSkinMainMenu->ItemGone(this);
  FKxSkinMainMenu = nullptr;
  FMenuData = nullptr;
}

bool TKxSkinNCMenuItem::HasSubItems() const {
  return FMenuData && FMenuData->PopupMenu && FMenuData->PopupMenu->Items()->Count() > 0;
}

// Measures the caption on a 1×1 bitmap with the bar's font; a caption measuring 40×15 gives an
// entry of 44×19.
void TKxSkinNCMenuItem::ResetItemSize() {
  if (!FMenuData || !FKxSkinMainMenu) return;
  TBitmap32 b;
  b.SetSize(1, 1);
  TCanvas c(&b);
  c.SetFont(FKxSkinMainMenu->Font());
  TRect r{0, 0, 0, 0};
  std::string text = FMenuData->Caption;
  c.TextRect(r, text, TTextFormat{tfCalcRect, tfSingleLine});
  FPos->SetWidth(r.Width() + 4);
  FPos->SetHeight(r.Height() + 4);
}

int TKxSkinNCMenuItem::GetWidth() const { return FPos->DisplayWidth(); }
int TKxSkinNCMenuItem::GetHeight() const { return FPos->DisplayHeight(); }

// The base class adjusts first, then the caption is measured again.
void TKxSkinNCMenuItem::DPIChanged(int NewPPI) {
  TKxSkinCustomNCButton::DPIChanged(NewPPI);
  ResetItemSize();
}

void TKxSkinNCMenuItem::NCMouseMove(TPoint /*CursorPos*/) {
  // The entries track the cursor on the hub tick (which also runs inside a drop-down's loop).
}

// On each tick the cursor position is forwarded to the base move handling only while the cursor is
// over the host window; any exception is swallowed so the timer never throws.
void TKxSkinNCMenuItem::DoTimer(TObject* Sender) {
  TKxSkinCustomNCButton::DoTimer(Sender);
  if (Designing()) return;
  try {
    POINT pt{};
    if (!GetCursorPos(&pt)) return;
    HWND h = HostHandle();
    if (h && WindowFromPoint(pt) == h) TKxSkinNCCtrlBase::NCMouseMove(TPoint{pt.X, pt.Y});
  } catch (...) {
  }
}

// Sliding from an open drop-down onto this entry resets this entry's click count and releases the
// open one; the switch is queued only when the entry's bottom edge passes the test below.
void TKxSkinNCMenuItem::MouseEnter() {
  TKxSkinCustomNCButton::MouseEnter();
  TKxSkinMainMenu* bar = FKxSkinMainMenu;
  if (!bar || !Visible() || !Enabled()) return;
  TKxSkinNCMenuItem* open = bar->FocusMenu();
  if (!open || open == this) return;
  FClickCount = 0;
  open->SetDown(false);
  if (FPos->Y() + FPos->DisplayHeight() - 2 > 5) {
    bar->SetNextFocusMenu(this);
    // Ends the open drop-down's loop; its close notice queues this entry.
    if (PopupList) SendMessage(PopupList->Window(), WM_CANCELMODE, 0, 0);
  }
}

void TKxSkinNCMenuItem::MouseLeave() {
  // A new press cycle starts from zero the next time the cursor comes back.
  if (Visible() && Enabled()) FClickCount = 0;
  TKxSkinCustomNCButton::MouseLeave();
}

// FClickCount drives the cycle: with C++ remainder a count of 0 gives -1, so a press at 0 only
// advances the count; at 1, as set by a release, the keyboard or a queued switch, the drop-down
// opens (counts 1, 4, 7…), while plain entries run their click at 1, 3, 5….
void TKxSkinNCMenuItem::LMouseDown() {
  TKxSkinMainMenu* bar = FKxSkinMainMenu;
  if (!FMenuData || !bar || !FMenuData->PopupMenu) return;
  if (!Visible() || !Enabled()) return;
  // Handlers reached from here may free this button; the watch reports that, and nothing of the
  // button is touched afterwards.
  auto alive = FAlive.Watch();
  if (HasSubItems()) {
    if ((FClickCount - 1) % 3 == 0) {
      bar->SetNextFocusMenu(nullptr);
      bar->SetFocusMenu(this);
      SetDown(true);
      TKxSkinCustomNCButton::LMouseDown();
      if (!alive) return;
      // The form's top-left in screen coordinates.
      RECT wr{};
      if (HWND h = HostHandle()) GetWindowRect(h, &wr);
      // The drop-down goes below the entry, in screen coordinates taken from the host window's
      // rectangle; with a skin it moves left by the skin's border offset, otherwise one pixel
      // down.
      int x = wr.Left + FPos->X();
      int y = wr.Top + FPos->Y() + FPos->DisplayHeight();
      if (bar->MenuSkin())
        x -= bar->MenuSkin()->BorderOffset();
      else
        y += 1;
      // Shared: the bar may rebuild or go away while the menu's loop runs.
      std::shared_ptr<TPopupMenu> menu = FMenuData->PopupMenu;
      // Popup runs the pop-up menu's loop and returns when the menu has closed.
      menu->Popup(x, y);
      if (!alive) return;
    }
    ++FClickCount;
    return;
  }
  // An entry with no sub-items gets the base press first; its OnClick runs only while record and
  // bar are still there.
  TKxSkinCustomNCButton::LMouseDown();
  if (!alive || !FMenuData || !FKxSkinMainMenu) return;
  if (FMenuData->OnClick) {
    if ((FClickCount - 1) % 2 == 0) {
      bar->SetNextFocusMenu(nullptr);
      bar->SetFocusMenu(this);
      SetDown(true);
      TNotifyEvent click = FMenuData->OnClick;
      click(this);
      if (!alive) return;
      // No drop-down stays open behind a plain entry: it lets go as soon as its click ran.
      if (FKxSkinMainMenu && FKxSkinMainMenu->FocusMenu() == this) FKxSkinMainMenu->SetFocusMenu(nullptr);
    }
    ++FClickCount;
  }
}

void TKxSkinNCMenuItem::LMouseUp() {
  auto alive = FAlive.Watch();
  TKxSkinCustomNCButton::LMouseUp();
  if (!alive) return;
  // The group latch of the caption button holds only while this entry's drop-down is open.
  if (Down() && (!FKxSkinMainMenu || FKxSkinMainMenu->FocusMenu() != this)) {
    SetDown(false);
    if (CursorEnter() && Enabled()) SetState(bsHot);
  }
}

// Hidden or disabled entries ignore clicks; the base Click runs only if the button survived
// LMouseDown.
void TKxSkinNCMenuItem::Click() {
  if (!Visible() || !Enabled()) return;
  auto alive = FAlive.Watch();
  LMouseDown();
  if (!alive) return;
  TKxSkinCustomNCButton::Click();
}

void TKxSkinNCMenuItem::Paint(TBitmap32& Canvas) {
  if (!FMenuData || !FMenuData->PopupMenu || !FKxSkinMainMenu) return;
  // Everything else depends on record and bar, which a detached button no longer has.
  TKxSkinNCCtrlBase::Paint(Canvas);  // the maximized shift
  if (IsDestroying() || !Form()) return;
  const int two = GetDPIScaledPixels(Form(), 2);
  // The fill reaches two scaled pixels above and below the entry's rectangle.
  TRect r{FPos->X(), FPos->Y(), FPos->X() + FPos->DisplayWidth(), FPos->Y() + FPos->DisplayHeight()};
  r.Top -= two;
  r.Bottom += two;
  if (Enabled()) {
    // Hot and pressed fills are drawn at alpha 128 so the title bar shows through; a disabled
    // entry gets no fill.
    if (State() == bsHot)
      Canvas.FillRectTS(r, SetAlpha(ColorToColor32(FKxSkinMainMenu->HotColor()), 128));
    else if (State() == bsPressed)
      Canvas.FillRectTS(r, SetAlpha(ColorToColor32(FKxSkinMainMenu->PressColor()), 128));
  }
  TCanvas c(&Canvas);
  c.SetFont(FKxSkinMainMenu->Font());
  // The font size is scaled for the form's DPI each time the entry is painted.
  c.Font()->SetSize(GetDPIScaledPixels(Form(), FKxSkinMainMenu->Font()->Size()));
  if (!Enabled()) c.Font()->SetColor(kDisabledText);
  c.Brush()->SetStyle(bsClear);
  TRect tr = r;
  // The caption is centred in the fill rectangle moved up by one pixel.
  tr.Top -= 1;
  tr.Bottom -= 1;
  std::string text = FMenuData->Caption;
  c.TextRect(tr, text, TTextFormat{tfCenter, tfVerticalCenter, tfSingleLine});
}

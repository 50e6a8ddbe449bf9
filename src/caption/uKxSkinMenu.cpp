/*
 * Skins owner-drawn menus: TKxSkinMenu attaches its measuring and drawing handlers to menu items,
 * those of its owner and any handed to it through DrawMenuItem, and draws each pop-up menu
 * window's items into one 32-bit picture per window that is pushed to the window as a layered
 * image. A process-wide state shared by all run-time instances switches the platform's menu fade
 * and animation off and installs a thread hook that subclasses every new menu window and strips
 * its drop shadow; the last instance restores all of it. TMenuWnds keeps the picture and the
 * background per menu window and drops records whose window is hidden or has been resized.
 * Measuring clears MenuDrawn and drawing sets it, and in between the subclass suppresses the
 * platform's frame and background painting.
 */
#include "uKxSkinMenu.h"
#include "uKxComm_dc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

#include "gfx/Bitmap32.h"
#include "gfx/Color32.h"
#include "gfx/Text.h"
#include "uKxComm.h"
#include "uKxGR32Lib.h"
#include "vcl/Canvas.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/SysUtils.h"
#include "vcl/TypInfo.h"
#include "win/Menus.h"
#include "win/System.h"

int gMenuFontQuality = 0;

namespace {

// ---------------------------------------------------------------------------------------------
// Process state shared by all instances (UI thread only)

struct TMenuUnitState {
  // The WH_CALLWNDPROC hook on the UI thread, null while no run-time instance exists.
  HHOOK Hook = nullptr;
  int Instances = 0;
  // Starts true so the subclass lets all painting through until a menu has been measured.
  bool MenuDrawn = true;
  // Settings as they were found when the first instance came; restored when the last one goes.
  BOOL SavedSelectionFade = FALSE;
  BOOL SavedMenuFade = FALSE;
  BOOL SavedMenuAnimation = FALSE;
  // Every menu window currently carrying the unit's subclass, so the last release can take it off
  // again.
  std::set<HWND> Subclassed;
};

// Created on first use and shared by every instance.
TMenuUnitState& State() {
  static TMenuUnitState s;
  return s;
}

constexpr UINT_PTR kMenuSubclassId = 0x4B584D4E;  // one id for the unit's subclass on every menu window
constexpr TColor kDisabledTextColor = 13551034;    // RGB 186, 197, 206

// "#32768" is the system class name of menu windows; the length check skips the case-insensitive
// comparison for other names.
bool IsMenuWindowClass(HWND Wnd) {
  std::string name = GetClassNameStr(Wnd);
  if (name.size() != 6) return false;
  return CompareText(name, "#32768") == 0;
}

// The subclass removes itself on WM_NCDESTROY and still passes that message on down the chain.
LRESULT CALLBACK MenuSubclassProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, UINT_PTR, DWORD_PTR) {
  TMenuUnitState& s = State();
  if (!s.MenuDrawn) {
    // Between measuring a menu and drawing its first item the platform paints neither the frame
    // nor the background: the layered picture replaces both.
    if (Msg == WM_ERASEBKGND) return 1;
    if (Msg == WM_NCPAINT) return 0;
  }
  if (Msg == WM_NCDESTROY) {
    RemoveWindowSubclass(Wnd, MenuSubclassProc, kMenuSubclassId);
    s.Subclassed.erase(Wnd);
  }
  return DefSubclassProc(Wnd, Msg, WParam, LParam);
}

// CS_DROPSHADOW is a class style, so clearing it removes the shadow from every window of the menu
// class, not only this one; the subclass is added once per window.
void CatchMenuWindow(HWND Wnd) {
  TMenuUnitState& s = State();
  LONG_PTR style = GetClassLongPtr(Wnd, GCL_STYLE);
  if (style & CS_DROPSHADOW) SetClassLongPtr(Wnd, GCL_STYLE, style & ~LONG_PTR(CS_DROPSHADOW));
  if (!GetWindowSubclass(Wnd, MenuSubclassProc, kMenuSubclassId, nullptr)) {
    SetWindowSubclass(Wnd, MenuSubclassProc, kMenuSubclassId, 0);
    s.Subclassed.insert(Wnd);
  }
}

// The next hook is called first and its result returned unchanged; only HC_ACTION calls with
// WParam 0 that carry a message record are inspected, and only WM_CREATE of a menu-class window is
// acted on.
LRESULT MenuHookProc(int Code, WPARAM WParam, LPARAM LParam) {
  TMenuUnitState& s = State();
  HHOOK self = s.Hook;
  LRESULT result = CallNextHookEx(self, Code, WParam, LParam);
  if (Code == HC_ACTION && WParam == 0 && LParam) {
    const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(LParam);
    if (cwp->message == WM_CREATE && cwp->hwnd && IsMenuWindowClass(cwp->hwnd)) CatchMenuWindow(cwp->hwnd);
  }
  return result;
}

// Returns FALSE when the query fails, since the value starts as FALSE.
BOOL GetSetting(UINT Action) {
  BOOL v = FALSE;
  SystemParametersInfo(Action, 0, &v, 0);
  return v;
}

void PutSetting(UINT Action, BOOL Value, UINT WinIni) {
  // These set actions take the flag itself in the pointer argument, not the address of a value.
  SystemParametersInfo(Action, 0, reinterpret_cast<void*>(std::uintptr_t(Value ? 1 : 0)), WinIni);
}

// The first run-time instance saves the settings, switches the menu effects off and installs the
// hook; the last one undoes all of it.
void AcquireMenuUnit() {
  // A count at or below zero is reset to zero and treated as the first acquisition: settings are
  // saved, selection fade goes off with a change broadcast, and the hook is installed for the
  // current thread only.
  TMenuUnitState& s = State();
  if (s.Instances <= 0) {
    s.Instances = 0;
    s.SavedSelectionFade = GetSetting(SPI_GETSELECTIONFADE);
    s.SavedMenuFade = GetSetting(SPI_GETMENUFADE);
    s.SavedMenuAnimation = GetSetting(SPI_GETMENUANIMATION);
    PutSetting(SPI_SETSELECTIONFADE, FALSE, SPIF_SENDCHANGE);
    s.Hook = SetWindowsHookEx(WH_CALLWNDPROC, MenuHookProc, nullptr, GetCurrentThreadId());
  }
  ++s.Instances;
  // Menu fade and animation are switched off again on every acquisition, without a broadcast.
  PutSetting(SPI_SETMENUFADE, FALSE, 0);
  PutSetting(SPI_SETMENUANIMATION, FALSE, 0);
}

void ReleaseMenuUnit() {
  TMenuUnitState& s = State();
  // Instances above one only drop the count.
  if (--s.Instances > 0) return;
  s.Instances = 0;
  if (s.Hook) UnhookWindowsHookEx(s.Hook);
  s.Hook = nullptr;
  // Our subclass comes off each menu window still open, wherever it sits in that window's chain.
  std::set<HWND> windows;
  // The set is taken out of the state first, so the state ends empty whatever happens during
  // removal.
  windows.swap(s.Subclassed);
  for (HWND w : windows)
    if (IsWindow(w)) RemoveWindowSubclass(w, MenuSubclassProc, kMenuSubclassId);
  // A later first instance starts from the drawn state again.
  s.MenuDrawn = true;
  // The three saved settings are restored with a change broadcast.
  PutSetting(SPI_SETMENUFADE, s.SavedMenuFade, SPIF_SENDCHANGE);
  PutSetting(SPI_SETMENUANIMATION, s.SavedMenuAnimation, SPIF_SENDCHANGE);
  PutSetting(SPI_SETSELECTIONFADE, s.SavedSelectionFade, SPIF_SENDCHANGE);
}

// ---------------------------------------------------------------------------------------------
// Handlers as named function objects, so a menu item's event can be recognised as ours

// The thunks hold the component through a shared cell that the component empties when it goes,
// so an item that outlives it (its owner freeing components in any order) calls nothing.
struct TMeasureThunk {
  std::shared_ptr<TKxSkinMenu*> Self;
  void operator()(TObject* Sender, TCanvas* C, int& W, int& H) const {
    if (*Self) (*Self)->MeasureItemHandler(Sender, C, W, H);
  }
};
struct TDrawThunk {
  std::shared_ptr<TKxSkinMenu*> Self;
  void operator()(TObject* Sender, TCanvas* C, TRect R, TOwnerDrawState S) const {
    if (*Self) (*Self)->AdvancedDrawItemHandler(Sender, C, R, S);
  }
};

// target<TDrawThunk> is non-null only when the stored callable is exactly that type, and the cell
// comparison limits the match to this component's thunks, not another TKxSkinMenu's.
bool IsOurs(const TMenuItem* Item, const std::shared_ptr<TKxSkinMenu*>& Self) {
  const auto* d = Item->OnAdvancedDrawItem.target<TDrawThunk>();
  return d && d->Self == Self;
}

// True for items placed directly on a main menu bar; the handlers leave those to the platform.
bool IsMainMenuTopItem(TMenuItem* Item) {
  TMenu* m = Item->GetParentMenu();
  return m && dynamic_cast<TMainMenu*>(m) && Item->Parent() == m->Items();
}

TFontDesc DescOf(const TFont* F, bool Bold) {
  TFontDesc d;
  d.Name = F->Name();
  d.Height = F->Height();
  // A default item is drawn bold even if the font is not.
  d.Bold = Bold || F->Style().Contains(fsBold);
  d.Italic = F->Style().Contains(fsItalic);
  d.Underline = F->Style().Contains(fsUnderline);
  d.StrikeOut = F->Style().Contains(fsStrikeOut);
  return d;
}

// The shown caption: '&' marks the mnemonic and is not drawn ("&&" shows one '&').
std::string ShownCaption(const TMenuItem* Item) { return StripHotkey(Item->Caption()); }

void DrawFrame(TBitmap32& Dst, const TDynKxSkinImage& Frames, std::size_t Index, int X, int Y) {
  // An index past the strip, a missing frame or an empty frame draws nothing.
  if (Index >= Frames.size() || !Frames[Index] || Frames[Index]->Empty()) return;
  Frames[Index]->SetDrawMode(dmBlend);
  Dst.Draw(X, Y, *Frames[Index]);
}

// The picture is copied before premultiplying, so the stored picture keeps plain alpha and can be
// drawn over again for the next item.
void PushToWindow(HWND Wnd, const TRect& WindowRect, const TBitmap32& Picture) {
  TBitmap32 pm;
  pm.Assign(Picture);
  PremultiplyBitmap32(pm);
  // The picture is made at the window's size (a resized window gets a new one).
  kxcomm::PushLayeredPicture(Wnd, pm, POINT{WindowRect.Left, WindowRect.Top});
}

}  // namespace

namespace kxskinmenu {
int LiveInstances() { return State().Instances; }
bool HookInstalled() { return State().Hook != nullptr; }
// A null handle reports false.
bool IsSubclassed(HWND Menu) { return Menu && GetWindowSubclass(Menu, MenuSubclassProc, kMenuSubclassId, nullptr); }
bool MenuDrawn() { return State().MenuDrawn; }
}  // namespace kxskinmenu

// ---------------------------------------------------------------------------------------------
// TMenuWnds

TMenuWnds::~TMenuWnds() { Clear(); }

// The picture is moved out of the caller's record, so a pointer taken from it before the call
// still points at the stored picture; the background is copied.
void TMenuWnds::Add(TMenuWndRec& Data) {
  auto rec = std::make_unique<TMenuWndRec>();
  rec->Handle = Data.Handle;
  rec->hBit = std::move(Data.hBit);
  rec->BgBmp32 = std::make_unique<TBitmap32>();
  if (Data.BgBmp32) rec->BgBmp32->Assign(*Data.BgBmp32);
  FList.push_back(std::move(rec));
}

// Walks from the end so erasing by index skips nothing, pruning every stale record on the way
// rather than only the one asked for, and returns the picture of the newest matching record;
// records without a picture are pruned only when their window is hidden.
TBitmap32* TMenuWnds::GetHBITMAP(HWND Handle) {
  TBitmap32* found = nullptr;
  for (int i = int(FList.size()) - 1; i >= 0; --i) {
    TMenuWndRec& r = *FList[std::size_t(i)];
    bool stale = !IsWindowVisible(r.Handle);
    if (!stale && r.hBit) {
      // A window that changed size (or a handle value used again by a new window) starts afresh.
      RECT wr{};
      GetWindowRect(r.Handle, &wr);
      stale = wr.Width() != r.hBit->Width() || wr.Height() != r.hBit->Height();
    }
    if (stale) {
      FList.erase(FList.begin() + i);
      continue;
    }
    if (!found && r.Handle == Handle) found = r.hBit.get();
  }
  return found;
}

// The newest record for the window wins; nothing is pruned here.
TBitmap32* TMenuWnds::GetBgPng(HWND Handle) const {
  for (auto it = FList.rbegin(); it != FList.rend(); ++it)
    if ((*it)->Handle == Handle) return (*it)->BgBmp32.get();
  return nullptr;
}

bool TMenuWnds::WasShown(HWND Handle) const {
  for (auto it = FList.rbegin(); it != FList.rend(); ++it)
    if ((*it)->Handle == Handle) return (*it)->Shown;
  return false;
}

// Marks only the newest record for the window; an unknown handle is ignored.
void TMenuWnds::SetShown(HWND Handle) {
  for (auto it = FList.rbegin(); it != FList.rend(); ++it)
    if ((*it)->Handle == Handle) {
      (*it)->Shown = true;
      return;
    }
}

void TMenuWnds::Clear() { FList.clear(); }

// ---------------------------------------------------------------------------------------------
// TKxSkinMenu

TClass TKxSkinMenu::StaticClass() {
  using T = TKxSkinMenu;
  // The published properties with their stored defaults; About is never stored.
  static const TClass c = TClassBuilder<T>("TKxSkinMenu", TComponent::StaticClass())
                              .Component()
                              .Enum("About", &TKxAboutInfoInfo, &T::About, &T::SetAbout)
                              .NeverStored()
                              .Object("Font", &TFont::StaticClass, &T::Font)
                              .Object("HotFont", &TFont::StaticClass, &T::HotFont)
                              .Color("LineColor", &T::LineColor, &T::SetLineColor, 12895428)
                              .Str("Menu_bk", &T::Menu_bk, &T::SetMenu_bk, "KxSkinMenu_bk")
                              .Str("Menu_hilight", &T::Menu_hilight, &T::SetMenu_hilight, "KxSkinMenu_hilight")
                              .Str("Menu_Check", &T::Menu_Check, &T::SetMenu_Check, "KxSkinMenu_icon_check")
                              .Str("Menu_Radio", &T::Menu_Radio, &T::SetMenu_Radio, "KxSkinMenu_icon_radio")
                              .Str("Menu_SubArrow", &T::Menu_SubArrow, &T::SetMenu_SubArrow, "KxSkinMenu_sub_arrow")
                              .Int("BorderOffset", &T::BorderOffset, &T::SetBorderOffset, 6)
                              .Int("BorderWidth", &T::BorderWidth, &T::SetBorderWidth, 0)
                              .Int("GlyphBarWidth", &T::GlyphBarWidth, &T::SetGlyphBarWidth, 31)
                              .Build();
  return c;
}

TKxSkinMenu::TKxSkinMenu(TComponent* AOwner)
    : TComponent(AOwner), FOwner(AOwner), FSelfRef(std::make_shared<TKxSkinMenu*>(this)) {
  FFont = new TFont;
  FFont->SetSize(9);
  FHotFont = new TFont;
  FHotFont->SetSize(9);
  FHotFont->SetColor(clWhite);
  // At run time the unit is acquired and the owner's items are taken over at once; Loaded repeats
  // the take-over after streaming, and items that already carry a drawing handler are skipped
  // then.
  if (!ComponentState().Contains(csDesigning)) {
    FRunTime = true;
    AcquireMenuUnit();
    SetupMenuItems();
  }
}

TKxSkinMenu::~TKxSkinMenu() {
  // The cell is emptied before cleanup, so a thunk still left on an item calls nothing from here
  // on.
  Destroying();
  *FSelfRef = nullptr;
  FMenuWnds.Clear();
  // Items are cleaned up before the unit is released, in the reverse order of the constructor.
  if (FRunTime) {
    CleanupMenuItems();
    FRunTime = false;
    ReleaseMenuUnit();
  }
  delete FFont;
  delete FHotFont;
}

void TKxSkinMenu::SetFont(TFont* Value) {
  if (Value && Value != FFont) FFont->Assign(Value);
}

void TKxSkinMenu::SetHotFont(TFont* Value) {
  if (Value && Value != FHotFont) FHotFont->Assign(Value);
}

void TKxSkinMenu::SetMenu_Check(const TKxResID& Value) {
  // Clearing the cached strip makes the next draw load the new image.
  FMenu_Check = Value;
  FCheckImg.clear();
}

void TKxSkinMenu::SetMenu_Radio(const TKxResID& Value) {
  FMenu_Radio = Value;
  FRadioImg.clear();
}

void TKxSkinMenu::SetMenu_SubArrow(const TKxResID& Value) {
  FMenu_SubArrow = Value;
  FSubArrowImg.clear();
}

// Scales by the main form's DPI; when there is no application or main form, null is passed.
int TKxSkinMenu::Scaled(int Value) const {
  TControl* main = Application ? Application->MainForm() : nullptr;
  return GetDPIScaledPixels(main, Value);
}

// ---- Taking items over ----

void TKxSkinMenu::DrawMenuItem(TMenuItem* Item) { SetupMenuItem(Item); }

// The early return also covers items this component already took over, since they carry its
// drawing handler; the list holds each item once, and items owned by another component are also
// recorded in FOtherOwners.
void TKxSkinMenu::SetupMenuItem(TMenuItem* Item) {
  if (!Item || Item->OnAdvancedDrawItem) return;  // an application's own drawing wins
  Item->OnAdvancedDrawItem = TDrawThunk{FSelfRef};
  Item->OnMeasureItem = TMeasureThunk{FSelfRef};
  Item->FreeNotification(this);
  if (std::find(FMenuItemList.begin(), FMenuItemList.end(), Item) == FMenuItemList.end())
    FMenuItemList.push_back(Item);
  if (Item->Owner() != FOwner && !IsOtherOwners(Item)) FOtherOwners.push_back(Item);
}

// Only components owned directly by the owner are looked at.
void TKxSkinMenu::SetupMenuItems() {
  if (!FOwner) return;
  for (int i = 0; i < FOwner->ComponentCount(); ++i)
    if (auto* item = dynamic_cast<TMenuItem*>(FOwner->Components(i))) SetupMenuItem(item);
}

// Used only at design time, where it switches owner drawing on for every menu of the owner.
void TKxSkinMenu::SetupMenus() {
  if (!FOwner) return;
  for (int i = 0; i < FOwner->ComponentCount(); ++i)
    if (auto* m = dynamic_cast<TMenu*>(FOwner->Components(i))) m->SetOwnerDraw(true);
}

// Items not in the list are ignored; the free notice is withdrawn in either case.
void TKxSkinMenu::CleanupMenuItem(TMenuItem* Item) {
  auto it = std::find(FMenuItemList.begin(), FMenuItemList.end(), Item);
  if (it == FMenuItemList.end()) return;
  FMenuItemList.erase(it);
  std::erase(FOtherOwners, Item);
  // Only our own handlers come off: an item the application has given other handlers since keeps them.
  if (IsOurs(Item, FSelfRef)) {
    Item->OnAdvancedDrawItem = nullptr;
    Item->OnMeasureItem = nullptr;
  }
  Item->RemoveFreeNotification(this);
}

void TKxSkinMenu::CleanupMenuItems() {
  // While the owner frees its components, items it owns may be gone already (they are taken out
  // of the owner before they are freed, so no notice reaches this component): those are only
  // forgotten.
  const bool ownerGoing = FOwner && FOwner->ComponentState().Contains(csDestroying);
  // Each pass removes the last element through one branch or the other, so the loop ends; items of
  // other owners are always cleaned properly, since they may live on.
  while (!FMenuItemList.empty()) {
    TMenuItem* item = FMenuItemList.back();
    if (ownerGoing && !IsOtherOwners(item))
      FMenuItemList.pop_back();
    else
      CleanupMenuItem(item);
  }
}

bool TKxSkinMenu::IsOtherOwners(TMenuItem* Item) const {
  return std::find(FOtherOwners.begin(), FOtherOwners.end(), Item) != FOtherOwners.end();
}

// At design time only owner drawing is switched on; at run time the streamed items are taken over.
void TKxSkinMenu::Loaded() {
  TComponent::Loaded();
  if (ComponentState().Contains(csDesigning))
    SetupMenus();
  else
    SetupMenuItems();
}

// At design time inserting this component or any menu switches owner drawing on; at run time each
// inserted menu item is taken over.
void TKxSkinMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (!AComponent) return;
  if (ComponentState().Contains(csDesigning)) {
    if (Operation != opInsert) return;
    if (AComponent == this)
      SetupMenus();
    else if (auto* m = dynamic_cast<TMenu*>(AComponent))
      m->SetOwnerDraw(true);
    return;
  }
  if (Operation == opInsert) {
    if (auto* item = dynamic_cast<TMenuItem*>(AComponent)) SetupMenuItem(item);
  } else if (Operation == opRemove) {
    // The item is being freed: its own parts are gone already, so only the list forgets it.
    std::erase_if(FMenuItemList, [&](TMenuItem* i) { return static_cast<TComponent*>(i) == AComponent; });
    std::erase_if(FOtherOwners, [&](TMenuItem* i) { return static_cast<TComponent*>(i) == AComponent; });
  }
}

// ---- Queries ----

bool TKxSkinMenu::IsFirstMeauItem(TMenuItem* Item) const {
  // True for the first visible child of its parent; for children [hidden A, B], B is first, a
  // hidden item is never first, and an item with no parent always is.
  if (!Item || !Item->Visible()) return false;
  TMenuItem* p = Item->Parent();
  if (!p) return true;
  for (int i = 0; i < p->Count(); ++i) {
    TMenuItem* c = p->Items(i);
    if (c == Item) return true;
    if (c->Visible()) return false;
  }
  return true;
}

// The same test from the end: the last visible child of its parent.
bool TKxSkinMenu::IsLastMenuItem(TMenuItem* Item) const {
  if (!Item || !Item->Visible()) return false;
  TMenuItem* p = Item->Parent();
  if (!p) return true;
  for (int i = p->Count() - 1; i >= 0; --i) {
    TMenuItem* c = p->Items(i);
    if (c == Item) return true;
    if (c->Visible()) return false;
  }
  return true;
}

// Reads the right-to-left extended styles from the window of the item's menu; false when the menu
// or its window is missing.
bool TKxSkinMenu::MenuIsRightToLeft(TMenuItem* Item) const {
  TMenu* m = Item ? Item->GetParentMenu() : nullptr;
  if (!m) return false;
  HWND w = m->WindowHandle();
  return w && (GetWindowLongPtr(w, GWL_EXSTYLE) & (WS_EX_LAYOUTRTL | WS_EX_RTLREADING)) != 0;
}

// ---- Measuring ----

void TKxSkinMenu::MeasureItemHandler(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (!item) return;
  MeasureMenuItem(item, ACanvas, Width, Height);
}

// Clears MenuDrawn so the subclass holds back the platform's painting until the first item is
// drawn; separators are a fixed 3 pixels, not scaled.
void TKxSkinMenu::MeasureMenuItem(TMenuItem* Item, TCanvas* ACanvas, int& Width, int& Height) {
  if (Item->ComponentState().Contains(csDestroying)) return;
  State().MenuDrawn = false;
  if (Item->IsLine()) {
    Height = 3;
    return;
  }
  // Top-level items of a main menu bar keep the platform's size.
  if (IsMainMenuTopItem(Item)) return;
  const int bo = Scaled(FBorderOffset);
  const int gb = Scaled(FGlyphBarWidth);
  TFontDesc font = DescOf(FFont, Item->Default());
  font.Height = Scaled(font.Height);
  std::string text = ShownCaption(Item);
  if (Item->ShortCut() != scNone) text += ShortCutToText(Item->ShortCut());
  (void)ACanvas;  // measured with the item font directly (the same text engine draws it)
  // Caption plus shortcut text plus both border offsets and the glyph column: at 100% with offsets
  // of 6 and a bar of 31, text 60 wide gives 103.
  Width = TextWidth(font, text) + 2 * bo + gb;
  // The height follows the highlight image only when it exists, otherwise the platform's value is
  // kept: a 24-pixel image with offset 6 gives 27.
  if (TKxSkinImage* hi = KxLookupImage(Fmenu_hilight, false); hi && !hi->Empty())
    Height = hi->Height() + bo / 2;
  TMenuItem* parent = Item->Parent();
  // An only child gets a whole border offset more, a first or last item half of one, matching the
  // content shrink in the drawing handler.
  if (parent && parent->Count() == 1)
    Height += bo;
  else if (IsFirstMeauItem(Item) || IsLastMenuItem(Item))
    Height += bo / 2;
}

// ---- Drawing ----

void TKxSkinMenu::EnsureFrames(TDynKxSkinImage& Cache, const TKxResID& ResID) {
  // Loads and splits the strip into three frames only once; a missing image leaves the cache
  // empty, so the next call tries again.
  if (!Cache.empty()) return;
  TKxSkinImage* img = KxLookupImage(ResID, false);
  if (!img || img->Empty()) return;
  SpliteImg(img, 3, Cache);
}

// The DC's window is the menu window; it is made layered and gets one picture per window, built
// when its first item is drawn. The parameter State shadows the unit's State(), so the final
// MenuDrawn reset is written ::State().
void TKxSkinMenu::AdvancedDrawItemHandler(TObject* Sender, TCanvas* ACanvas, TRect ARect, TOwnerDrawState State) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (!item || !ACanvas) return;
  HWND wnd = WindowFromDC(ACanvas->Handle());
  FMenuWindowHandle = wnd;
  if (!wnd || !IsWindow(wnd) || IsMainMenuTopItem(item)) return;
  RECT wr{};
  GetWindowRect(wnd, &wr);
  if (wr.Width() <= 0 || wr.Height() <= 0) return;
  LONG_PTR ex = GetWindowLongPtr(wnd, GWL_EXSTYLE);
  if (!(ex & WS_EX_LAYERED)) SetWindowLongPtr(wnd, GWL_EXSTYLE, ex | WS_EX_LAYERED);

  const int bo = Scaled(FBorderOffset);
  // Offset of the item rectangle inside the picture: with a border offset of 6, 3 at 100%, 2 at
  // 150% (lround of 1.25 is 1) and 1 at 200%.
  int shift = bo / 2;
  double scale = GetDPIScaleValue(Application ? Application->MainForm() : nullptr);
  if (scale > 1) shift = bo / 2 - int(std::lround(scale - 0.25));
  TRect bg = ARect;
  OffsetRect(bg, shift, shift);
  TRect content = bg;
  // First and last items lose the half offset they gained in measuring, so their content stays as
  // high as the others.
  if (IsFirstMeauItem(item)) content.Top += bo / 2;
  if (IsLastMenuItem(item)) content.Bottom -= bo / 2;

  TBitmap32* pic = FMenuWnds.GetHBITMAP(wnd);
  if (!pic) {
    TMenuWndRec rec;
    rec.Handle = wnd;
    rec.hBit = std::make_unique<TBitmap32>(wr.Width(), wr.Height());
    rec.hBit->Clear();
    const int bw = Scaled(FBorderWidth);
    // The background is smaller than the window by the border width on each side, never below
    // zero.
    rec.BgBmp32 = std::make_unique<TBitmap32>(std::max(0, wr.Width() - 2 * bw), std::max(0, wr.Height() - 2 * bw));
    rec.BgBmp32->Clear();
    TKxSkinImage* bk = KxLookupImage(Fmenu_bk, false);
    if (bk && !bk->Empty() && !rec.BgBmp32->Empty()) {
      const int sw = bk->Width(), sh = bk->Height();
      // Stretched with its outer thirds as caps: a 30×30 image keeps 10-pixel corners.
      DrawBitmapCapInsets(bk, rec.BgBmp32.get(), TRect{sw / 3, sh / 3, sw - sw / 3, sh - sh / 3}, true);
    }
    // The whole shape first: the rim outside the items' rectangles belongs to the background too.
    rec.BgBmp32->SetDrawMode(dmOpaque);
    rec.hBit->Draw(0, 0, *rec.BgBmp32);
    pic = rec.hBit.get();
    FMenuWnds.Add(rec);
    // Separators drawn by the platform get no message of their own, so they are painted once, when
    // the picture is created.
    PaintPlainSeparators(wnd, item, *pic);
  }
  // Each item's area is reset from the background, clipped to the background's size, so the
  // previous highlight does not remain.
  if (TBitmap32* back = FMenuWnds.GetBgPng(wnd)) {
    back->SetDrawMode(dmOpaque);
    TRect src = bg;
    if (src.Right > back->Width()) src.Right = back->Width();
    if (src.Bottom > back->Height()) src.Bottom = back->Height();
    // Reset the item's part of the picture (transparent where the background has no pixels).
    pic->FillRectS(bg, 0);
    if (src.Width() > 0 && src.Height() > 0) pic->Draw(bg.Left, bg.Top, src, *back);
  }
  // Clipping is lifted before the item is painted.
  pic->ResetClipRect();
  PaintMenuItem(item, *pic, State, content);

  // The first pass pushes once the last item is in; after that every change is pushed, so an item
  // losing its highlight without another gaining it is shown too.
  if (IsLastMenuItem(item) || State.Contains(odSelected) || FMenuWnds.WasShown(wnd)) {
    // The picture is placed at the window's top-left.
    PushToWindow(wnd, wr, *pic);
    FMenuWnds.SetShown(wnd);
  }
  ::State().MenuDrawn = true;
}

void TKxSkinMenu::PaintPlainSeparators(HWND Wnd, TMenuItem* Item, TBitmap32& Bitmap) {
  // Separators the menu holds as plain (not owner-drawn) entries get no drawing message of their
  // own: their lines go into the picture with the background.
  TMenuItem* parent = Item->Parent();
  // MN_GETHMENU gives the menu handle behind the menu window.
  auto menu = reinterpret_cast<HMENU>(SendMessage(Wnd, MN_GETHMENU, 0, 0));
  if (!parent || !menu) return;
  RECT wr{};
  GetWindowRect(Wnd, &wr);
  // pos counts visible items only and indexes the platform menu by that position.
  int pos = -1;
  for (int i = 0; i < parent->Count(); ++i) {
    TMenuItem* c = parent->Items(i);
    if (!c->Visible()) continue;
    ++pos;
    if (!c->IsLine()) continue;
    MENUITEMINFO mi;
    mi.fMask = MIIM_FTYPE;
    // Owner-drawn separators are left out, since they receive their own drawing message.
    if (!GetMenuItemInfo(menu, UINT(pos), TRUE, &mi) || (mi.fType & MFT_OWNERDRAW)) continue;
    RECT r{};
    if (!GetMenuItemRect(nullptr, menu, UINT(pos), &r)) continue;
    // Turns screen coordinates into picture coordinates.
    OffsetRect(r, -wr.Left, -wr.Top);
    // The line in the middle of the platform's separator row.
    TRect line = r;
    // For a row from 10 to 19 at 100%, the line's top is 13.
    line.Top = (r.Top + r.Bottom) / 2 - Scaled(1);
    PaintMenuItem(c, Bitmap, TOwnerDrawState(), line);
  }
}

// The glyph column is the left part of the rectangle, as wide as the glyph bar, and the text runs
// from one pixel past it to two border offsets before the right edge; separators get the glyph and
// icon steps, then a line, and no text.
void TKxSkinMenu::PaintMenuItem(TMenuItem* Item, TBitmap32& Bitmap, TOwnerDrawState State, const TRect& R) {
  const int bo = Scaled(FBorderOffset);
  const int gb = Scaled(FGlyphBarWidth);
  const int px = Scaled(1);
  const bool enabled = Item->Enabled() && !State.Contains(odDisabled) && !State.Contains(odGrayed);
  const bool selected = State.Contains(odSelected);
  TRect G = R;
  G.Right = R.Left + gb;
  TRect T{R.Left + gb + px, R.Top, R.Right - 2 * bo, R.Bottom};

  // The hot font follows the normal font's size on every call.
  FHotFont->SetSize(FFont->Size());
  TFont* f = (selected || State.Contains(odHotLight)) ? FHotFont : FFont;
  TFontDesc font = DescOf(f, Item->Default());
  font.Height = Scaled(font.Height);
  TColor32 color = Color32(enabled ? f->Color() : kDisabledTextColor);

  EnsureFrames(FSubArrowImg, FMenu_SubArrow);
  const bool hasSub = Item->Count() > 0;
  int ax = 0, ay = 0;
  if (!FSubArrowImg.empty() && FSubArrowImg[0]) {
    // The arrow sits 4 pixels plus a border offset in from the right, centred vertically.
    ax = R.Right - FSubArrowImg[0]->Width() - 4 - bo;
    ay = int(std::lround(R.Top + (R.Height() - FSubArrowImg[0]->Height()) / 2.0));
  }

  // The highlight image is stretched over the rectangle inset by half an offset plus a pixel at
  // the sides and a pixel top and bottom; items with sub-items show arrow frame 1, others their
  // check glyph.
  if (selected && enabled) {
    TRect H = R;
    H.Left += bo / 2 + px;
    H.Right -= bo / 2 + px;
    H.Top += px;
    H.Bottom -= px;
    TKxSkinImage* hi = KxLookupImage(Fmenu_hilight, false);
    if (hi && !hi->Empty() && H.Width() > 0 && H.Height() > 0) {
      std::unique_ptr<TKxSkinImage> hot = ResizeImg(hi, H.Width(), H.Height());
      if (hot) {
        hot->SetDrawMode(dmBlend);
        Bitmap.Draw(H.Left, H.Top, *hot);
      }
    }
    if (hasSub)
      DrawFrame(Bitmap, FSubArrowImg, 1, ax, ay);
    else
      DrawCheckGlyph(Item, Bitmap, State, G);
  } else if (hasSub) {
    // Arrow frame 0 for enabled items, 2 for disabled ones; items with sub-items never show a
    // check glyph.
    DrawFrame(Bitmap, FSubArrowImg, enabled ? 0 : 2, ax, ay);
  } else {
    DrawCheckGlyph(Item, Bitmap, State, G);
  }

  // Icon from the menu's image list, centred in the glyph column.
  TMenu* menu = Item->GetParentMenu();
  TCustomImageList* images = menu ? menu->Images() : nullptr;
  // Only indexes inside the image list draw an icon.
  if (images && Item->ImageIndex() >= 0 && Item->ImageIndex() < images->Count()) {
    int ix = int(std::lround(G.Left + (G.Width() - images->Width()) / 2.0));
    int iy = int(std::lround(R.Top + (R.Height() - images->Height()) / 2.0));
    TBitmap32 scaled;
    // In high-DPI mode a scaled copy of the icon is blended in; when that fails or the mode is
    // off, the list draws through a device context over the picture.
    if (AppIsHighDPIMode() && GetDPIScaledImageList(Application ? Application->MainForm() : nullptr, images,
                                                    Item->ImageIndex(), &scaled)) {
      scaled.SetDrawMode(dmBlend);
      Bitmap.Draw(ix, iy, scaled);
    } else {
      HDC dc = CreateBitmap32DC(&Bitmap);
      TCanvas c;
      c.SetHandle(dc);
      images->Draw(&c, ix, iy, Item->ImageIndex(), enabled);
      // The handle is taken off the canvas before the context is deleted, so the canvas no longer
      // holds it.
      c.SetHandle(nullptr);
      DeleteDC(dc);
    }
  }

  if (Item->IsLine()) {
    int y = R.Top + px;
    // The line runs one pixel below the top, inset by half an offset at each end.
    Bitmap.HorzLineS(R.Left + bo / 2 + px, y, R.Right - bo / 2 - 2 * px, Color32(FLineColor));
    return;
  }

  // Right-to-left menus swap the sides of caption and shortcut.
  const bool rtl = MenuIsRightToLeft(Item);
  TTextFlags flags;
  flags.SingleLine = true;
  flags.VAlign = TVertAlign::Center;
  flags.NoPrefix = true;
  flags.HAlign = rtl ? THorzAlign::Right : THorzAlign::Left;
  std::string caption = ShownCaption(Item);
  TRect tr = T;
  DrawTextLayout(Bitmap, font, caption, tr, flags, color);
  if (Item->ShortCut() != scNone) {
    std::string sc = ShortCutToText(Item->ShortCut());
    TRect sr = T;
    // The shortcut is aligned 4 pixels in from the text area's right edge.
    sr.Right -= 4;
    flags.HAlign = rtl ? THorzAlign::Left : THorzAlign::Right;
    DrawTextLayout(Bitmap, font, sc, sr, flags, color);
  }
}

void TKxSkinMenu::DrawCheckGlyph(TMenuItem* Item, TBitmap32& Bitmap, TOwnerDrawState State, const TRect& G) {
  // Only checked items get a glyph.
  if (!State.Contains(odChecked)) return;
  EnsureFrames(FCheckImg, FMenu_Check);
  EnsureFrames(FRadioImg, FMenu_Radio);
  TMenu* menu = Item->GetParentMenu();
  // An item with an icon from the menu's image list shows no glyph.
  if (menu && menu->Images() && Item->ImageIndex() != -1) return;  // the icon stands for the state
  const int px = Scaled(1);
  // The frame size is taken from the check strip, or from the radio strip when the check strip is
  // missing, and used to centre whichever strip the item needs, one pixel right and down.
  int fw = 0, fh = 0;
  if (!FCheckImg.empty() && FCheckImg[0]) {
    fw = FCheckImg[0]->Width();
    fh = FCheckImg[0]->Height();
  } else if (!FRadioImg.empty() && FRadioImg[0]) {
    fw = FRadioImg[0]->Width();
    fh = FRadioImg[0]->Height();
  }
  const int x = G.Left + (G.Width() - fw) / 2 + px;
  const int y = int(std::lround(G.Top + (G.Height() - fh) / 2.0)) + px;
  const bool enabled = Item->Enabled() && !State.Contains(odDisabled) && !State.Contains(odGrayed);
  const TDynKxSkinImage& strip = Item->RadioItem() ? FRadioImg : FCheckImg;
  // Frame 1 for a selected enabled item, 0 for other enabled items, 2 for disabled ones.
  std::size_t frame = 0;
  if (State.Contains(odSelected) && enabled)
    frame = 1;
  else
    frame = enabled ? 0 : 2;
  DrawFrame(Bitmap, strip, frame, x, y);
}

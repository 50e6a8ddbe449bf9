// Menus: shortcuts, item trees, popup menus driven by injected input, main menu commands,
// owner drawing and the replaceable popup list.
#include <gtest/gtest.h>

#include "vcl/ExtCtrls.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vclctrl_fixture.h"
#include "win/Menus.h"

namespace {
// Creates an item owned by owner with the given caption and click handler. The item is not
// attached to any menu until the caller adds it.
TMenuItem* Item(TComponent* owner, const char* caption, TNotifyEvent click = nullptr) {
  auto* i = new TMenuItem(owner);
  i->SetCaption(caption);
  i->OnClick = std::move(click);
  return i;
}
// When a menu is open, clicks the item at the given position (once), or presses Esc for -1.
void ChooseWhenOpen(HMENU* menu, int position) {
  // The flag lives in shared storage because the handler is copied into the idle loop and outlives
  // this call. It makes the handler act only once.
  auto done = std::make_shared<bool>(false);
  kxwin::SetIdleHandler([=]() {
    if (*done) return false;
    if (!kxwin::IsMenuTracking()) return false;
    *done = true;
    // A negative position means close the menu with Esc instead of choosing an item.
    if (position < 0) {
      kxwin::InjectKeyPress(VK_ESCAPE);
      return true;
    }
    RECT r{};
    // menu is read only when the menu is open, so the pointed-to handle must still be valid at
    // that time. With no window given, the rectangle is in screen coordinates.
    if (!GetMenuItemRect(nullptr, *menu, UINT(position), &r)) return false;
    // Clicks the middle of the item's rectangle.
    kxwin::InjectClick((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    return true;
  });
}
}  // namespace

TEST(Menus, ShortCutTextRoundTrip) {
  const std::pair<TShortCut, const char*> cases[] = {
      {TShortCut('S' | scCtrl), "Ctrl+S"},
      {TShortCut(VK_F1 | scShift | scCtrl), "Shift+Ctrl+F1"},
      {TShortCut(VK_BACK | scAlt), "Alt+BkSp"},
      {TShortCut(VK_DELETE), "Del"},
      {TShortCut(VK_F12), "F12"},
  };
  // Each shortcut must turn into its text and back again. Modifiers appear in the order Shift,
  // Ctrl, Alt.
  for (auto [sc, text] : cases) {
    EXPECT_EQ(ShortCutToText(sc), text);
    EXPECT_EQ(TextToShortCut(text), sc) << text;
  }
  // Parsing ignores case. A trailing '+' with no key, or an unknown name, gives scNone.
  EXPECT_EQ(TextToShortCut("ctrl+s"), TShortCut('S' | scCtrl));
  EXPECT_EQ(TextToShortCut("Ctrl+"), scNone);
  EXPECT_EQ(TextToShortCut("Banana"), scNone);
  EXPECT_EQ(ShortCut('A', {ssCtrl, ssAlt}), TShortCut('A' | scCtrl | scAlt));
}

TEST(Menus, ItemTreesAndRadioGroups) {
  TPopupMenu menu(nullptr);
  TMenuItem* a = Item(&menu, "A");
  TMenuItem* b = Item(&menu, "&B");
  TMenuItem* sep = Item(&menu, "-");
  menu.Items()->Add(a);
  menu.Items()->Add(sep);
  // Inserting at 1 puts B between A and the separator, so the order is A, B, separator.
  menu.Items()->Insert(1, b);
  EXPECT_EQ(menu.Items()->Count(), 3);
  EXPECT_EQ(menu.Items()->IndexOf(b), 1);
  EXPECT_EQ(b->Parent(), menu.Items());
  EXPECT_EQ(b->GetParentMenu(), &menu);
  // Find ignores case and the '&' accelerator mark, so "b" finds "&B".
  EXPECT_EQ(menu.Items()->Find("b"), b);
  EXPECT_TRUE(sep->IsLine());
  // An item that already has a parent cannot be added again, and a parent cannot be made a child
  // of its own child.
  EXPECT_THROW(menu.Items()->Add(a), EInvalidOperation);
  EXPECT_THROW(a->Add(menu.Items()), EInvalidOperation);
  // The native menu follows: a separator and the items with their states.
  b->SetEnabled(false);
  HMENU h = menu.Handle();
  EXPECT_EQ(GetMenuItemCount(h), 3);
  EXPECT_TRUE(GetMenuState(h, 2, MF_BYPOSITION) & MF_SEPARATOR);
  // The disabled state is looked up by the item's command id, not by its position.
  EXPECT_TRUE(GetMenuState(h, b->Command(), MF_BYCOMMAND) & MF_GRAYED);
  // Radio items of one group check each other off; AutoCheck toggles on click.
  TMenuItem* r1 = Item(&menu, "R1");
  TMenuItem* r2 = Item(&menu, "R2");
  for (TMenuItem* r : {r1, r2}) {
    r->SetRadioItem(true);
    r->SetGroupIndex(1);
    r->SetAutoCheck(true);
    a->Add(r);
  }
  r1->SetChecked(true);
  // With AutoCheck set, Click checks R2. Since R1 and R2 share a group index as radio items, R1 is
  // unchecked.
  r2->Click();
  EXPECT_TRUE(r2->Checked());
  EXPECT_FALSE(r1->Checked());
  menu.Items()->Delete(0);  // frees A with its sub-items
  // Two items are left: B and the separator.
  EXPECT_EQ(menu.Items()->Count(), 2);
}

TEST_F(VclTest, PopupMenuChoiceByInjectedClickRunsTheItem) {
  TForm* f = MakeForm(100, 100, 300, 200);
  TPopupMenu menu(nullptr);
  std::string clicked;
  TMenuItem* one = Item(&menu, "One", [&](TObject*) { clicked += "one "; });
  TMenuItem* two = Item(&menu, "Two", [&](TObject*) { clicked += "two "; });
  menu.Items()->Add(one);
  menu.Items()->Add(Item(&menu, "-"));
  menu.Items()->Add(two);
  int popups = 0;
  menu.OnPopup = [&](TObject*) { ++popups; };
  menu.SetPopupComponent(f);
  HMENU h = menu.Handle();
  // Position 2 is "Two", because position 1 is the separator.
  ChooseWhenOpen(&h, 2);
  menu.Popup(150, 150);
  // Popup does not return until the menu has closed, so the click has already run.
  EXPECT_EQ(clicked, "two ");
  EXPECT_EQ(popups, 1);
  EXPECT_EQ(menu.PopupComponent(), f);
  // Esc closes without a choice.
  ChooseWhenOpen(&h, -1);
  menu.Popup(150, 150);
  EXPECT_EQ(clicked, "two ");
}

TEST_F(VclTest, RightClickOpensTheControlsPopupMenu) {
  TForm* f = MakeForm(100, 100, 300, 200);
  auto* p = new TPanel(f);
  p->SetBounds(10, 10, 100, 100);
  p->SetParent(f);
  auto* menu = new TPopupMenu(f);
  bool chosen = false;
  TMenuItem* it = Item(menu, "Pick", [&](TObject*) { chosen = true; });
  menu->Items()->Add(it);
  p->SetPopupMenu(menu);
  int popups = 0;
  menu->OnPopup = [&](TObject*) { ++popups; };
  Pump();
  HMENU h = menu->Handle();
  ChooseWhenOpen(&h, 0);
  // Screen point (150, 150) falls on the panel, so the panel's popup menu opens, and the panel
  // becomes PopupComponent.
  kxwin::InjectClick(150, 150, kxwin::MouseButton::Right);
  Pump();
  EXPECT_EQ(popups, 1);
  EXPECT_TRUE(chosen);
  EXPECT_EQ(menu->PopupComponent(), p);
  // Freeing the menu clears the control's reference.
  delete menu;
  EXPECT_EQ(p->PopupMenu(), nullptr);
}

TEST_F(VclTest, MainMenuCommandsAndShortcutsReachTheItems) {
  TForm* f = MakeForm(100, 100, 300, 200);
  auto* mm = new TMainMenu(f);
  TMenuItem* file = Item(mm, "&File");
  int saves = 0;
  TMenuItem* save = Item(mm, "&Save", [&](TObject*) { ++saves; });
  save->SetShortCut(TShortCut('S' | scCtrl));
  file->Add(save);
  mm->Items()->Add(file);
  f->SetMenu(mm);
  EXPECT_EQ(GetMenu(f->WindowHandle()), mm->Handle());
  // A WM_COMMAND carrying the item's command id runs that item's OnClick.
  SendMessage(f->WindowHandle(), WM_COMMAND, save->Command(), 0);
  EXPECT_EQ(saves, 1);
  f->SetFocus();
  Pump();
  kxwin::InjectKey(VK_CONTROL, true);
  // Ctrl is held around the S key press, so the form matches Ctrl+S against the menu's shortcuts.
  Key('S');
  kxwin::InjectKey(VK_CONTROL, false);
  Pump();
  EXPECT_EQ(saves, 2);
  // Changing the items rebuilds the bar on the window.
  file->Add(Item(mm, "E&xit"));
  // The bar is rebuilt in place: the window still shows the menu's handle, and the File submenu
  // now has two items.
  EXPECT_EQ(GetMenu(f->WindowHandle()), mm->Handle());
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(mm->Handle(), 0)), 2);
}

TEST_F(VclTest, OwnerDrawnPopupMeasuresAndDrawsItems) {
  MakeForm(100, 100, 300, 200);
  TPopupMenu menu(nullptr);
  menu.SetOwnerDraw(true);
  int measured = 0, drawn = 0;
  TMenuItem* it = Item(&menu, "Drawn");
  it->OnMeasureItem = [&](TObject*, TCanvas*, int& w, int& h) {
    ++measured;
    w = 120;
    h = 30;
  };
  it->OnAdvancedDrawItem = [&](TObject*, TCanvas* c, TRect r, TOwnerDrawState) {
    ++drawn;
    c->Brush()->SetColor(clRed);
    c->FillRect(r);
  };
  menu.Items()->Add(it);
  // Separators of an owner-drawn menu go through the same events.
  int sepMeasured = 0, sepDrawn = 0;
  TMenuItem* sep = Item(&menu, "-");
  sep->OnMeasureItem = [&](TObject*, TCanvas*, int&, int& h) {
    ++sepMeasured;
    h = 3;
  };
  sep->OnAdvancedDrawItem = [&](TObject*, TCanvas*, TRect, TOwnerDrawState) { ++sepDrawn; };
  menu.Items()->Add(sep);
  HMENU h = menu.Handle();
  RECT sepRect{};
  auto checked = std::make_shared<bool>(false);
  RECT itemRect{};
  // The rectangles are captured while the menu is open, then Esc closes it. The flag is shared so
  // that the capture happens once.
  kxwin::SetIdleHandler([&, checked]() {
    if (*checked || !kxwin::IsMenuTracking()) return false;
    *checked = true;
    GetMenuItemRect(nullptr, h, 0, &itemRect);
    GetMenuItemRect(nullptr, h, 1, &sepRect);
    kxwin::InjectKeyPress(VK_ESCAPE);
    return true;
  });
  menu.Popup(150, 150);
  EXPECT_GE(measured, 1);
  EXPECT_GE(drawn, 1);
  // The item gets the width asked for plus the check-mark column the system adds.
  EXPECT_EQ(itemRect.Right - itemRect.Left, 120 + GetSystemMetrics(SM_CXMENUCHECK) - 1);
  EXPECT_EQ(itemRect.Bottom - itemRect.Top, 30);
  EXPECT_GE(sepMeasured, 1);
  EXPECT_GE(sepDrawn, 1);
  // The separator takes the height its OnMeasureItem gives, not a fixed separator height.
  EXPECT_EQ(sepRect.Bottom - sepRect.Top, 3);
}

TEST_F(VclTest, ThePopupListCanBeReplaced) {
  struct TCountingList : TPopupList {
    int Commands = 0;
    void WndProc(TMessage& M) override {
      if (M.Msg == WM_COMMAND) ++Commands;
      TPopupList::WndProc(M);
    }
  };
  // The global list is replaced for this test and restored at the end, before the replacement is
  // freed.
  TPopupList* old = PopupList;
  auto* mine = new TCountingList;
  PopupList = mine;
  {
    MakeForm(100, 100, 300, 200);
    TPopupMenu menu(nullptr);
    // Creating a popup menu adds it to the global list, and its destruction at the end of the
    // block removes it again (count 0).
    EXPECT_EQ(mine->Count(), 1);
    bool clicked = false;
    TMenuItem* it = Item(&menu, "X", [&](TObject*) { clicked = true; });
    menu.Items()->Add(it);
    HMENU h = menu.Handle();
    ChooseWhenOpen(&h, 0);
    menu.Popup(150, 150);
    EXPECT_TRUE(clicked);
    // The command that chooses an item passes through the list's WndProc exactly once.
    EXPECT_EQ(mine->Commands, 1);
  }
  EXPECT_EQ(mine->Count(), 0);
  PopupList = old;
  delete mine;
}

TEST(ImageLists, MaskedImagesDrawEnabledOrGreyedAndNotifyLinks) {
  TImageList list(nullptr, 4, 4);
  int changes = 0;
  TChangeLink link;
  link.OnChange = [&](TObject*) { ++changes; };
  list.RegisterChanges(&link);
  // The 8 x 4 strip splits into two 4 x 4 images.
  TBitmap strip(8, 4);  // two images: red with a magenta key pixel, then blue
  strip.Bitmap32().Clear(0xFFFF0000u);
  strip.Bitmap32().FillRect(4, 0, 8, 4, 0xFF0000FFu);
  strip.Bitmap32().SetPixel(0, 0, 0xFFFF00FFu);
  // AddMasked returns the index of the first image added, and sends one change notification for
  // the whole strip.
  EXPECT_EQ(list.AddMasked(&strip, clFuchsia), 0);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(changes, 1);
  TBitmap32 target(10, 4);
  target.Clear(0xFFFFFFFFu);
  TCanvas c(&target);
  list.Draw(&c, 0, 0, 0);
  EXPECT_EQ(target.Pixel(0, 0), 0xFFFFFFFFu) << "the key colour is transparent";
  EXPECT_EQ(target.Pixel(1, 0), 0xFFFF0000u);
  // Passing false draws image 1 greyed. Pixel (6, 1) lies inside it at column 1.
  list.Draw(&c, 5, 0, 1, false);
  TColor32 g = target.Pixel(6, 1);
  // Greyed pixels have equal red and green channels.
  EXPECT_EQ((g >> 16) & 0xFF, (g >> 8) & 0xFF) << "greyed";
  EXPECT_GT(g & 0xFF, 0x80u) << "faded towards the background";
  list.Delete(0);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(list.Count(), 1);
  // Once the link is unregistered, Clear sends it no more notifications, so the count stays at 2.
  list.UnRegisterChanges(&link);
  list.Clear();
  EXPECT_EQ(changes, 2);
}

TEST_F(VclTest, MainMenuBarOpensItsDropDownFromAClickOnTheBar) {
  TForm* f = MakeForm(100, 100, 300, 200);
  f->SetBorderStyle(bsSizeable);
  auto* mm = new TMainMenu(f);
  TMenuItem* file = Item(mm, "&File");
  int opened = 0;
  TMenuItem* open = Item(mm, "&Open", [&](TObject*) { ++opened; });
  file->Add(open);
  mm->Items()->Add(file);
  f->SetMenu(mm);
  Pump();
  HWND h = f->WindowHandle();
  RECT bar{};
  // GetMenuItemRect gives the bar item's rectangle in screen coordinates, the same coordinates
  // WM_NCHITTEST and ClickAt take.
  ASSERT_TRUE(GetMenuItemRect(h, mm->Handle(), 0, &bar));
  // The bar item answers HTMENU; clicking it opens the drop-down, where the item is clicked.
  EXPECT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM((bar.Left + bar.Right) / 2, (bar.Top + bar.Bottom) / 2)),
            HTMENU);
  HMENU sub = GetSubMenu(mm->Handle(), 0);
  // The click on the bar opens the File drop-down, and the idle handler then clicks its first
  // item.
  ChooseWhenOpen(&sub, 0);
  ClickAt((bar.Left + bar.Right) / 2, (bar.Top + bar.Bottom) / 2);
  Pump();
  EXPECT_EQ(opened, 1);
  // Menu tracking must have ended once the item was chosen.
  EXPECT_FALSE(kxwin::IsMenuTracking());
}

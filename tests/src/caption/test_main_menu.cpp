// The menu bar in a skinned title bar, driven by injected input on the virtual clock: the entries
// built from a main menu, opening a drop-down (on the release of a first click, on the press once
// the cursor came back), sliding to a neighbour, closing by pressing the open entry, keyboard
// navigation into a sub-menu, accelerators, plain entries, the hot / pressed / disabled look, the
// popup-list replacement and freeing the bar or its form while a drop-down is open.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include <memory>
#include <string>
#include <vector>

#include "gfx/Bitmap32.h"
#include "gfx/Color32.h"
#include "host/Host.h"
#include "uKxMessages.h"
#include "uKxPopupListEx.h"
#include "uKxSkinForm.h"
#include "uKxSkinMainMenu.h"
#include "uKxSkinMenu.h"
#include "uKxSkinResManager.h"
#include "vcl/Canvas.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "win/Desktop.h"
#include "win/Menus.h"
#include "win/Windows.h"

namespace {

int Distance(TColor32 A, TColor32 B) {
  return std::max({std::abs(RedComponent(A) - RedComponent(B)), std::abs(GreenComponent(A) - GreenComponent(B)),
                   std::abs(BlueComponent(A) - BlueComponent(B))});
}

TColor32 Mix(TColor32 Under, TColor32 Over, int Alpha) {
  auto ch = [&](int u, int o) { return (u * (255 - Alpha) + o * Alpha) / 255; };
  return Color32(ch(RedComponent(Under), RedComponent(Over)), ch(GreenComponent(Under), GreenComponent(Over)),
                 ch(BlueComponent(Under), BlueComponent(Over)));
}

class MainMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kxwin::ResetWindowSystem();
    Host = std::make_unique<kxhost::THeadlessHost>();
    Application->ResetTerminated();
    Application->SetMainForm(nullptr);
    TKxSkinResManagerObj();
  }
  void TearDown() override {
    delete Form;
    Form = nullptr;
    kxwin::PumpMessages();
    Host.reset();
    kxwin::ResetWindowSystem();
  }

  TMenuItem* Add(TMenuItem* Parent, const char* Caption, int* Counter = nullptr) {
    auto* i = new TMenuItem(Form);
    i->SetCaption(Caption);
    if (Counter)
      i->OnClick = [this, Counter](TObject* Sender) {
        ++*Counter;
        LastSender = Sender;
      };
    Parent->Add(i);
    return i;
  }

  // A skinned form at (100, 100) 500 x 300 whose main menu reads
  //   &File (New, Open, -, Recent > One / Two, Exit)  &Edit (Undo, Cut disabled)  Hidden (invisible)
  //   &View (Toolbar checked)  &Help (no items, OnClick)  Gone (disabled, one item)
  void MakeForm(TNCCtrlAlign Align = caLeft, int XValue = 5, bool WithMenuSkin = false) {
    Form = new TForm(nullptr);
    Form->SetBorderStyle(bsSizeable);
    Form->SetBounds(100, 100, 500, 300);
    Skin = new TKxSkinForm(Form);
    Menu = new TMainMenu(Form);
    TMenuItem* root = Menu->Items();
    TMenuItem* file = Add(root, "&File");
    Add(file, "New", &NewClicks);
    Add(file, "Open");
    Add(file, "-");
    TMenuItem* recent = Add(file, "Recent");
    Add(recent, "One", &OneClicks);
    Add(recent, "Two", &TwoClicks);
    Exit = Add(file, "Exit");
    TMenuItem* edit = Add(root, "&Edit");
    Add(edit, "Undo");
    Add(edit, "Cut")->SetEnabled(false);
    Add(root, "Hidden")->SetVisible(false);
    Add(Add(root, "&View"), "Toolbar")->SetChecked(true);
    Add(root, "&Help", &HelpClicks);
    TMenuItem* gone = Add(root, "Gone");
    Add(gone, "Nothing");
    gone->SetEnabled(false);
    if (WithMenuSkin) Skin->MainMenu()->SetMenuSkin(new TKxSkinMenu(Form));
    Skin->MainMenu()->Pos()->SetAlign(Align);
    Skin->MainMenu()->Pos()->SetXValue(XValue);
    Skin->MainMenu()->SetMainMenu(Menu);
    Form->Show();
    Host->Step(300);
  }

  TKxSkinMainMenu* Bar() const { return Skin->MainMenu(); }
  TKxSkinNCMenuItem* Entry(int I) const { return Bar()->MenuList(I)->NCMenuItem; }
  TPopupMenu* DropDown(int I) const { return Bar()->MenuList(I)->PopupMenu.get(); }
  TPoint Center(int I) const {
    const TRect r = Entry(I)->ClientRect();
    return TPoint{Form->Left() + (r.Left + r.Right) / 2, Form->Top() + (r.Top + r.Bottom) / 2};
  }
  // Moves onto an entry and waits for the hover tracking (the 100 ms hub tick).
  void HoverEntry(int I) {
    const TPoint p = Center(I);
    Host->MouseMove(p.X, p.Y);
    Host->Wait(120);
  }
  // A click of its own (never the second half of a double click).
  void ClickEntry(int I) {
    Host->Wait(600);
    HoverEntry(I);
    const TPoint p = Center(I);
    Host->MouseDown(p.X, p.Y);
    Host->MouseUp(p.X, p.Y);
  }
  // Counts openings of every drop-down, with the clock time of each.
  void RecordOpenings() {
    for (int i = 0; i < Bar()->Count(); ++i) {
      DropDown(i)->OnPopup = [this, i](TObject*) { Opened.push_back({i, kxwin::ClockNow()}); };
      DropDown(i)->OnClose = [this, i](TObject*) { Closed.push_back({i, kxwin::ClockNow()}); };
    }
  }
  // Records whether a menu is tracked and which entry is open, at this point of the script.
  void Probe() {
    Host->Call([this] {
      Probes.push_back({kxwin::IsMenuTracking(), Bar()->FocusMenu()});
    });
  }

  struct TProbe {
    bool Tracking;
    TKxSkinNCMenuItem* Focus;
  };
  std::unique_ptr<kxhost::THeadlessHost> Host;
  TForm* Form = nullptr;
  TKxSkinForm* Skin = nullptr;
  TMainMenu* Menu = nullptr;
  TMenuItem* Exit = nullptr;
  int NewClicks = 0, OneClicks = 0, TwoClicks = 0, HelpClicks = 0;
  TObject* LastSender = nullptr;
  std::vector<std::pair<int, std::uint64_t>> Opened, Closed;
  std::vector<TProbe> Probes;
};

// ----- building -----------------------------------------------------------------------------------

TEST_F(MainMenuTest, OneEntryPerVisibleTopLevelItemInMenuOrderFromEitherEdge) {
  struct TCase {
    TNCCtrlAlign Align;
    int XValue;
    int FirstLeft;  // window coordinates
  };
  const TCase cases[] = {{caLeft, 5, 5}, {caRight, 300, 500 - 300}};
  for (const TCase& c : cases) {
    MakeForm(c.Align, c.XValue);
    ASSERT_EQ(Bar()->Count(), 5);
    const char* captions[] = {"&File", "&Edit", "&View", "&Help", "Gone"};
    int expectLeft = c.FirstLeft;
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(captions[i]);
      EXPECT_EQ(Bar()->MenuList(i)->Caption, captions[i]);
      TKxSkinNCMenuItem* e = Entry(i);
      ASSERT_NE(e, nullptr);
      EXPECT_TRUE(e->Hooked());
      EXPECT_EQ(e->GroupIndex(), 99);
      EXPECT_EQ(e->ClientRect().Left, expectLeft);
      EXPECT_EQ(e->ClientRect().Top, 5);
      EXPECT_GT(e->Pos()->Width(), 4);
      expectLeft += e->Pos()->Width() + Bar()->Space();
    }
    EXPECT_FALSE(Entry(4)->Enabled());
    // The drop-downs are clones: the sub-items, their states and the sub-menu.
    TPopupMenu* file = DropDown(0);
    ASSERT_EQ(file->Items()->Count(), 5);
    EXPECT_TRUE(file->Items()->Items(2)->IsLine());
    EXPECT_EQ(file->Items()->Items(3)->Count(), 2);
    EXPECT_FALSE(DropDown(1)->Items()->Items(1)->Enabled());
    EXPECT_TRUE(DropDown(2)->Items()->Items(0)->Checked());
    EXPECT_EQ(DropDown(3)->Items()->Count(), 0);
    delete Form;
    Form = nullptr;
    kxwin::PumpMessages();
  }
}

TEST_F(MainMenuTest, SpaceChangeOrNewMainMenuRebuildsTheEntries) {
  MakeForm();
  TKxSkinNCMenuItem* oldFirst = Entry(0);
  const int secondLeft = Entry(1)->ClientRect().Left;
  Bar()->SetSpace(20);
  Host->Step(200);
  EXPECT_EQ(Entry(1)->ClientRect().Left, secondLeft + 12);
  // Detaching the main menu takes the entries away with their caption buttons.
  (void)oldFirst;
  delete Menu;
  Menu = nullptr;
  Host->Step(200);
  EXPECT_EQ(Bar()->MainMenu(), nullptr);
  EXPECT_EQ(Bar()->Count(), 0);
  int buttons = 0;
  for (int i = 0; i < Form->ComponentCount(); ++i)
    if (dynamic_cast<TKxSkinNCMenuItem*>(Form->Components(i))) ++buttons;
  EXPECT_EQ(buttons, 0);
}

// ----- opening, sliding, closing ------------------------------------------------------------------

TEST_F(MainMenuTest, FirstClickOpensOnReleaseAndThePressOpensOnceTheCursorCameBack) {
  MakeForm();
  RecordOpenings();
  const TPoint file = Center(0);
  HoverEntry(0);
  Host->MouseDown(file.X, file.Y);
  Probe();  // pressed: nothing open yet
  Host->MouseUp(file.X, file.Y);
  Probe();  // released: the drop-down runs
  // Into the drop-down (the entry loses the cursor), out with Esc.
  Host->MouseMove(file.X, file.Y + 40);
  Host->Wait(120);
  Host->KeyPress(VK_ESCAPE);
  Host->Wait(600);  // no double click with the first press
  // Back onto the entry: this time the press opens it.
  HoverEntry(0);
  Host->MouseDown(file.X, file.Y);
  Probe();
  Host->KeyPress(VK_ESCAPE);
  Host->MouseUp(file.X, file.Y);
  Host->Wait(50);
  Host->RunScript();

  ASSERT_EQ(Probes.size(), 3u);
  EXPECT_FALSE(Probes[0].Tracking);
  EXPECT_TRUE(Probes[1].Tracking);
  EXPECT_EQ(Probes[1].Focus, Entry(0));
  EXPECT_TRUE(Probes[2].Tracking);
  EXPECT_EQ(Probes[2].Focus, Entry(0));
  ASSERT_EQ(Opened.size(), 2u);
  EXPECT_EQ(Opened[0].first, 0);
  // Closed again: nothing open, the entry released.
  EXPECT_EQ(Bar()->FocusMenu(), nullptr);
  EXPECT_FALSE(Entry(0)->Down());
  EXPECT_FALSE(kxwin::IsMenuTracking());
}

TEST_F(MainMenuTest, SlidingOntoTheNeighbourOpensItAbout20msAfterTheFirstCloses) {
  MakeForm();
  RecordOpenings();
  ClickEntry(0);
  const TPoint edit = Center(1);
  Host->MouseMove(edit.X, edit.Y);
  Host->Wait(150);
  Probe();
  Host->KeyPress(VK_ESCAPE);
  Host->Wait(50);
  Host->RunScript();

  ASSERT_EQ(Opened.size(), 2u);
  ASSERT_GE(Closed.size(), 1u);
  EXPECT_EQ(Opened[0].first, 0);
  EXPECT_EQ(Closed[0].first, 0);
  EXPECT_EQ(Opened[1].first, 1);
  const std::uint64_t gap = Opened[1].second - Closed[0].second;
  EXPECT_GE(gap, 20u);
  EXPECT_LE(gap, 30u);
  ASSERT_EQ(Probes.size(), 1u);
  EXPECT_TRUE(Probes[0].Tracking);
  EXPECT_EQ(Probes[0].Focus, Entry(1));
  EXPECT_FALSE(Entry(0)->Down());
  EXPECT_EQ(Bar()->FocusMenu(), nullptr);
  EXPECT_EQ(Bar()->NextFocusMenu(), nullptr);
}

TEST_F(MainMenuTest, PressingTheOpenEntryClosesItWithoutReopening) {
  MakeForm();
  RecordOpenings();
  ClickEntry(0);
  Probe();
  const TPoint file = Center(0);
  Host->MouseDown(file.X, file.Y);
  Host->MouseUp(file.X, file.Y);
  Host->Wait(150);
  Probe();
  Host->RunScript();

  ASSERT_EQ(Probes.size(), 2u);
  EXPECT_TRUE(Probes[0].Tracking);
  EXPECT_FALSE(Probes[1].Tracking);
  EXPECT_EQ(Opened.size(), 1u);
  EXPECT_EQ(Closed.size(), 1u);
  EXPECT_EQ(Bar()->FocusMenu(), nullptr);
  // Not left latched by the release that followed.
  EXPECT_FALSE(Entry(0)->Down());
  EXPECT_EQ(Entry(0)->State(), bsHot);
}

TEST_F(MainMenuTest, KeyboardWalksIntoASubMenuAndChoosesAnItem) {
  MakeForm();
  ClickEntry(0);
  // New, Open, (separator skipped) Recent; Right opens Recent on One; Down to Two; Enter.
  for (int vk : {VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN}) Host->KeyPress(vk);
  Host->Call([this] { Probes.push_back({kxwin::OpenMenuWindows().size() == 2, Bar()->FocusMenu()}); });
  Host->KeyPress(VK_RETURN);
  Host->Wait(50);
  Host->RunScript();

  ASSERT_EQ(Probes.size(), 1u);
  EXPECT_TRUE(Probes[0].Tracking) << "the sub-menu is open beside the drop-down";
  EXPECT_EQ(TwoClicks, 1);
  EXPECT_EQ(OneClicks, 0);
  EXPECT_EQ(NewClicks, 0);
  // The clone's click event is the source item's, raised by the clone.
  auto* sender = dynamic_cast<TMenuItem*>(LastSender);
  ASSERT_NE(sender, nullptr);
  EXPECT_EQ(sender->Caption(), "Two");
  EXPECT_EQ(sender->GetParentMenu(), DropDown(0));
  EXPECT_EQ(Bar()->FocusMenu(), nullptr);
}

TEST_F(MainMenuTest, DropDownOpensBelowItsEntryShiftedByTheMenuSkinBorder) {
  for (bool withSkin : {false, true}) {
    SCOPED_TRACE(withSkin ? "menu skin" : "no menu skin");
    MakeForm(caLeft, 5, withSkin);
    RECT shown{};
    ClickEntry(1);
    Host->Call([&] {
      auto open = kxwin::OpenMenuWindows();
      ASSERT_EQ(open.size(), 1u);
      GetWindowRect(open.front(), &shown);
    });
    Host->KeyPress(VK_ESCAPE);
    Host->Wait(50);
    Host->RunScript();
    const TRect r = Entry(1)->ClientRect();
    TKxSkinMenu* ms = Bar()->MenuSkin();
    EXPECT_EQ(DropDown(1)->OwnerDraw(), withSkin);
    EXPECT_EQ(bool(DropDown(1)->Items()->Items(0)->OnAdvancedDrawItem), withSkin);
    EXPECT_EQ(shown.Left, Form->Left() + r.Left - (ms ? ms->BorderOffset() : 0));
    EXPECT_EQ(shown.Top, Form->Top() + r.Bottom + (ms ? 0 : 1));
    delete Form;
    Form = nullptr;
    kxwin::PumpMessages();
  }
}

TEST_F(MainMenuTest, AltLetterOpensTheEntryOfItsAccelerator) {
  MakeForm();
  RecordOpenings();
  Host->Call([this] { EXPECT_NE(Form->Perform(CM_DIALOGCHAR, 'e', 0), 0); });
  Host->KeyPress(VK_ESCAPE);
  Host->Call([this] { EXPECT_EQ(Form->Perform(CM_DIALOGCHAR, 'q', 0), 0); });
  Host->RunScript();
  ASSERT_EQ(Opened.size(), 1u);
  EXPECT_EQ(Opened[0].first, 1);
}

TEST_F(MainMenuTest, PlainEntryFiresItsClickOncePerClickOnTheRelease) {
  MakeForm();
  const TPoint help = Center(3);
  HoverEntry(3);
  Host->MouseDown(help.X, help.Y);
  Host->Call([this] { EXPECT_EQ(HelpClicks, 0); });
  Host->MouseUp(help.X, help.Y);
  Host->Call([this] { EXPECT_EQ(HelpClicks, 1); });
  Host->Wait(600);  // a second click, not a double click
  Host->MouseDown(help.X, help.Y);
  Host->MouseUp(help.X, help.Y);
  Host->Wait(50);
  Host->RunScript();
  EXPECT_EQ(HelpClicks, 2);
  EXPECT_EQ(LastSender, Entry(3));
  // It does not stay latched, and a later slide finds no drop-down to switch from.
  EXPECT_FALSE(Entry(3)->Down());
  EXPECT_EQ(Bar()->FocusMenu(), nullptr);
}

TEST_F(MainMenuTest, DisabledEntryNeverOpens) {
  MakeForm();
  RecordOpenings();
  ClickEntry(4);
  Probe();
  ClickEntry(4);
  Probe();
  Host->RunScript();
  EXPECT_TRUE(Opened.empty());
  for (const TProbe& p : Probes) EXPECT_FALSE(p.Tracking);
}

// ----- look ---------------------------------------------------------------------------------------

TEST_F(MainMenuTest, HotPressedAndDisabledLook) {
  MakeForm();
  const TColor32 white = 0xFFFFFFFFu;
  auto paint = [&](TKxSkinNCMenuItem* e, TNCButtonState st, TBitmap32& out) {
    out.SetSize(500, 40);
    out.Clear(white);
    e->SetState(st);
    e->Paint(out);
  };
  struct TCase {
    TNCButtonState State;
    TColor Fill;
  };
  const TCase cases[] = {{bsHot, Bar()->HotColor()}, {bsPressed, Bar()->PressColor()}};
  TKxSkinNCMenuItem* file = Entry(0);
  const TRect r = file->ClientRect();
  for (const TCase& c : cases) {
    TBitmap32 b;
    paint(file, c.State, b);
    const TColor32 expect = Mix(white, ColorToColor32(c.Fill), 128);
    // The fill covers the entry grown by 2 at top and bottom.
    EXPECT_LE(Distance(b.Pixel(r.Left + 1, r.Top - 2), expect), 2) << c.State;
    EXPECT_LE(Distance(b.Pixel(r.Right - 1, r.Bottom + 1), expect), 2) << c.State;
    EXPECT_EQ(b.Pixel(r.Left + 1, r.Top - 3), white);
    EXPECT_EQ(b.Pixel(r.Right, r.Top + 2), white);
  }
  EXPECT_EQ(Bar()->HotColor(), TColor(11463932));
  EXPECT_EQ(Bar()->PressColor(), TColor(8184058));
  // Normal: no fill, dark caption text.
  TBitmap32 normal;
  paint(file, bsNormal, normal);
  EXPECT_EQ(normal.Pixel(r.Left + 1, r.Top - 2), white);
  // Disabled: no fill even when hot, caption in RGB 196, 197, 199.
  TKxSkinNCMenuItem* gone = Entry(4);
  const TRect g = gone->ClientRect();
  TBitmap32 dis;
  paint(gone, bsHot, dis);
  EXPECT_EQ(dis.Pixel(g.Left + 1, g.Top - 2), white);
  TColor32 darkest = white;
  for (int y = g.Top; y < g.Bottom; ++y)
    for (int x = g.Left; x < g.Right; ++x)
      if (Intensity(dis.Pixel(x, y)) < Intensity(darkest)) darkest = dis.Pixel(x, y);
  EXPECT_LE(Distance(darkest, Color32(196, 197, 199)), 3);
  // The real title bar shows the hover fill once the hub tick saw the cursor.
  HoverEntry(0);
  Host->RunScript();
  EXPECT_EQ(file->State(), bsHot);
  TBitmap32 shot;
  kxwin::ComposeWindow(Form->Handle(), shot);
  ::mkdir("/tmp/mainmenu", 0755);
  Host->SaveWindowPNG(Form->Handle(), "/tmp/mainmenu/test-bar-hot.png");
  const TColor32 under = shot.Pixel(r.Left + 1, r.Top - 3);
  EXPECT_GT(Distance(shot.Pixel(r.Left + 1, r.Top - 2), under), 20);
}

// ----- popup list, lifetime -----------------------------------------------------------------------

TEST_F(MainMenuTest, PopupListReportsTheMenuLoopToTheActiveForm) {
  MakeForm();
  ASSERT_NE(PopupListEx(), nullptr);
  EXPECT_EQ(PopupList, PopupListEx());
  std::vector<UINT> seen;
  const int id = Form->HookWindowProc([&](TMessage& M, const TWndMethod& Next) {
    if (M.Msg == MM_ENTERMENULOOP || M.Msg == MM_EXITMENULOOP || M.Msg == MM_MENUCLOSED) seen.push_back(M.Msg);
    Next(M);
  });
  ASSERT_EQ(Screen->ActiveForm(), Form);
  TPopupMenu context(nullptr);
  auto* it = new TMenuItem(&context);
  it->SetCaption("Item");
  context.Items()->Add(it);
  Host->KeyPress(VK_ESCAPE);
  context.Popup(300, 300);
  Form->UnhookWindowProc(id);
  const std::vector<UINT> expect = {MM_ENTERMENULOOP, MM_MENUCLOSED, MM_EXITMENULOOP};
  EXPECT_EQ(seen, expect);
}

TEST_F(MainMenuTest, PopupListHooksAreCountedAndRemovedByIdentity) {
  TPopupList* platformList = PopupList;
  ASSERT_EQ(PopupListHookCount(), 0);
  MakeForm();
  TForm* first = Form;
  TKxSkinForm* firstSkin = Skin;
  MakeForm();  // a second bar
  EXPECT_EQ(PopupListHookCount(), 2);
  TPopupListEx* ours = PopupListEx();
  // A menu made while the replacement is in place goes back to the platform's list with it.
  auto* late = new TPopupMenu(nullptr);
  delete first;  // the first bar goes first
  (void)firstSkin;
  EXPECT_EQ(PopupListHookCount(), 1);
  EXPECT_EQ(PopupList, ours);
  delete Form;
  Form = nullptr;
  EXPECT_EQ(PopupListHookCount(), 0);
  EXPECT_EQ(PopupList, platformList);
  bool found = false;
  for (int i = 0; i < PopupList->Count(); ++i) found = found || PopupList->Items(i) == late;
  EXPECT_TRUE(found);
  delete late;

  // Someone replaces the list after us: releasing ours leaves theirs in place.
  HookPopupList();
  TPopupList* mine = PopupList;
  auto* theirs = new TPopupList;
  PopupList = theirs;
  TryUnHookPopupList();
  EXPECT_EQ(PopupList, theirs);
  PopupList = mine;  // they hand ours back ...
  delete theirs;
  EXPECT_FALSE(PopupListEx());
  EXPECT_FALSE(static_cast<TPopupListEx*>(mine)->Armed());  // ... which is silent now
  PopupList = platformList;
  delete mine;
}

TEST_F(MainMenuTest, DestroyingTheBarRemovesItsCaptionButtonsFirst) {
  MakeForm();
  ASSERT_EQ(Bar()->Count(), 5);
  auto buttons = [this] {
    int n = 0;
    for (int i = 0; i < Form->ComponentCount(); ++i)
      if (dynamic_cast<TKxSkinNCMenuItem*>(Form->Components(i))) ++n;
    return n;
  };
  EXPECT_EQ(buttons(), 5);
  delete Skin;  // the skinned form and with it the bar
  Skin = nullptr;
  EXPECT_EQ(buttons(), 0);
  // The form still runs: hub ticks and mouse moves over the old title touch nothing freed.
  Host->MouseMove(Form->Left() + 20, Form->Top() + 10);
  Host->Wait(250);
  Host->RunScript();
  EXPECT_EQ(PopupListHookCount(), 0);
}

TEST_F(MainMenuTest, FreeingTheFormWhileADropDownIsOpenIsSafe) {
  struct TCase {
    const char* Name;
    bool FromItemClick;  // freed by the chosen item's click, else from outside the menu
  };
  for (TCase c : {TCase{"outside", false}, TCase{"item click", true}}) {
    SCOPED_TRACE(c.Name);
    MakeForm();
    bool freed = false;
    auto freeForm = [this, &freed](TObject*) {
      delete Form;
      Form = nullptr;
      freed = true;
    };
    if (c.FromItemClick) {
      Exit->OnClick = freeForm;
      Bar()->Refresh();  // the drop-downs are clones made when the entries are built
      Host->Step(100);
      ClickEntry(0);
      Host->Call([this] {
        // Click Exit (the last item) in the open drop-down.
        RECT r{};
        ASSERT_TRUE(GetMenuItemRect(nullptr, DropDown(0)->Handle(), 4, &r));
        kxwin::InjectClick((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
      });
    } else {
      ClickEntry(0);
      Host->Call([&] {
        ASSERT_TRUE(kxwin::IsMenuTracking());
        freeForm(nullptr);
      });
      // The drop-down lost its owner window (and its own windows) with the bar: its loop ends
      // at once, with no further input.
    }
    Host->Wait(300);
    Host->RunScript();
    EXPECT_TRUE(freed);
    MSG quit{};
    EXPECT_FALSE(PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "the menu loop ended by input";
    EXPECT_EQ(NCTimerHub(), nullptr);
    EXPECT_FALSE(kxwin::IsMenuTracking());
    EXPECT_EQ(PopupListHookCount(), 0);
  }
}

}  // namespace

// The custom button engine: state-frame choice, face, overlay and caption placement, mouse, group
// and allow-all-up behaviour as scripted presses, the drop-down part, auto-repeat on the virtual
// clock, keyboard, dialog keys, accelerators and the modal result.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "controls_probe.h"
#include "host/Host.h"
#include "skinctrl_fixture.h"
#include "uKxCustomButton.h"
#include "vcl/Menus.h"
#include "vcl/Streaming.h"
#include "vcl/TypInfo.h"

namespace {

constexpr TColor32 kNormal = 0xFF3060C0u, kHot = 0xFF40A0F0u, kPressed = 0xFF203080u, kDisabled = 0xFF909090u;
constexpr TColor32 kLayN = 0xFFC03030u, kLayH = 0xFFF06060u, kLayP = 0xFF801010u, kLayD = 0xFF604040u;
constexpr TColor32 kArrowN = 0xFF10C010u, kArrowH = 0xFF60F060u, kArrowP = 0xFF106010u;

// Exposes the engine's state and logs clicks, whatever handlers are assigned.
class TTestButton : public TKxSkinCustomButton {
 public:
  using TKxSkinCustomButton::TKxSkinCustomButton;
  std::vector<std::string>* Log = nullptr;
  void SetState(bool MouseIn, bool MouseDown, bool Down) {
    FMouseIn = MouseIn;
    FMouseDown = MouseDown;
    FDown = Down;
    Invalidate();
  }
  void Click() override {
    if (Log) Log->push_back(Name() + ":click");
    TKxSkinCustomButton::Click();
  }
};

// Records where it would pop up instead of running a menu loop.
class TTestMenu : public TPopupMenu {
 public:
  using TPopupMenu::TPopupMenu;
  std::vector<TPoint> Points;
  void Popup(int X, int Y) override { Points.push_back(TPoint{X, Y}); }
};

class ButtonTest : public SkinCtrlTest {
 protected:
  void SetUp() override {
    SkinCtrlTest::SetUp();
    AddStrip("TestFace", 30, 16, {kNormal, kHot, kPressed, kDisabled});
    AddStrip("TestLayer", 6, 6, {kLayN, kLayH, kLayP, kLayD});
    AddStrip("KxSkinDropdownMenu", 12, 20, {kArrowN, kArrowH, kArrowP, 0xFF000000u});
  }
  TTestButton* MakeButton(TWinControl* Parent, TRect R, const char* Name = "B") {
    auto* b = new TTestButton(Parent);
    b->SetName(Name);
    b->SetBoundsRect(R);
    b->SetParent(Parent);
    b->Log = &Log;
    b->SetTransparent(false);
    b->SetColor(clWhite);
    return b;
  }
  static void UseStrip(TPngPictures* P, const char* Image) {
    P->SetImage(Image);
    P->SetCount(4);
    P->SetDisable(3);
    P->SetActive(true);
  }
  // Bounding box of the pixels darker than mid grey (the caption on a white face); empty if none.
  static TRect DarkBox(const TBitmap32& B, int Threshold = 0xC8) {
    TRect r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = 0; y < B.Height(); ++y)
      for (int x = 0; x < B.Width(); ++x) {
        TColor32 c = B.Pixel(x, y);
        if (int((c >> 8) & 0xFF) < Threshold) {
          r.Left = std::min(r.Left, x);
          r.Top = std::min(r.Top, y);
          r.Right = std::max(r.Right, x + 1);
          r.Bottom = std::max(r.Bottom, y + 1);
        }
      }
    return r.Left == INT_MAX ? TRect{} : r;
  }
  std::vector<std::string> Log;
};

}  // namespace

// The face frame follows hot, then disabled, then pressed, then normal; an inactive strip draws no
// face at all.
TEST_F(ButtonTest, StateFrameChoiceForEveryState) {
  TForm* f = MakeForm();
  TTestButton* b = MakeButton(f, Rect(10, 10, 85, 35));
  UseStrip(b->Pictures(), "TestFace");
  struct Case {
    const char* Name;
    bool MouseIn, MouseDown, Down, Enabled;
    TKxButtonFace Face;
    TColor32 Pixel;
  };
  const Case cases[] = {
      {"normal", false, false, false, true, bfNormal, kNormal},
      {"hot", true, false, false, true, bfHot, kHot},
      {"hot while held", true, true, false, true, bfHot, kHot},
      {"held and down under the mouse", true, true, true, true, bfPressed, kPressed},
      {"held after leaving", false, true, false, true, bfPressed, kPressed},
      {"down group button", false, false, true, true, bfPressed, kPressed},
      {"disabled", false, false, false, false, bfDisabled, kDisabled},
      {"disabled and down", false, false, true, false, bfDisabled, kDisabled},
      {"hot beats disabled", true, false, false, false, bfHot, kHot},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    b->SetEnabled(c.Enabled);
    b->SetState(c.MouseIn, c.MouseDown, c.Down);
    Paint();
    EXPECT_EQ(TKxSkinCustomButtonTestProbe::CurrentFace(*b), c.Face);
    EXPECT_EQ(b->BackgroundPicture()->Pixel(5, 5), c.Pixel);
  }
  b->Pictures()->SetActive(false);
  b->SetEnabled(true);
  b->SetState(false, false, false);
  Paint();
  EXPECT_EQ(b->BackgroundPicture()->Pixel(5, 5), Color32(clWhite));
}

// The face is drawn unscaled at the image offset (moved right by PressedOffset when pressed) or
// stretched over the client area; the overlay strip at its own offset, moved on both axes.
TEST_F(ButtonTest, FaceAndOverlayPlacement) {
  TForm* f = MakeForm();
  TTestButton* b = MakeButton(f, Rect(10, 10, 85, 35));
  UseStrip(b->Pictures(), "TestFace");
  UseStrip(b->Layers(), "TestLayer");
  b->SetLayerMode(true);
  struct Case {
    const char* Name;
    int ImgX, ImgY, LayX, LayY, PressedOffset;
    bool Pressed, Stretch;
    TPoint FaceAt;   // top-left of the face
    TPoint LayerAt;  // top-left of the overlay
  };
  const Case cases[] = {
      {"plain", 0, 0, 0, 0, 1, false, false, {0, 0}, {0, 0}},
      {"offsets", 7, 3, 20, 5, 1, false, false, {7, 3}, {20, 5}},
      {"pressed", 7, 3, 20, 5, 1, true, false, {8, 3}, {21, 6}},
      {"pressed by 3", 0, 0, 10, 10, 3, true, false, {3, 0}, {13, 13}},
      {"stretched", 7, 3, 0, 0, 1, false, true, {0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    b->ImageOffset()->SetX(c.ImgX);
    b->ImageOffset()->SetY(c.ImgY);
    TKxBtnItemOffset lo(nullptr);
    lo.SetX(c.LayX);
    lo.SetY(c.LayY);
    b->SetLayersOffset(&lo);
    b->SetPressedOffset(c.PressedOffset);
    b->SetStreach(c.Stretch);
    b->SetState(false, false, c.Pressed);
    Paint();
    const TBitmap32& buf = *b->BackgroundPicture();
    TColor32 face = c.Pressed ? kPressed : kNormal, lay = c.Pressed ? kLayP : kLayN;
    // The face's top-left corner, outside the overlay.
    EXPECT_EQ(buf.Pixel(c.FaceAt.X + 8, c.FaceAt.Y + 8), face);
    if (c.FaceAt.X > 0) {
      EXPECT_EQ(buf.Pixel(c.FaceAt.X - 1, c.FaceAt.Y + 8), Color32(clWhite));
    }
    if (c.FaceAt.Y > 0) {
      EXPECT_EQ(buf.Pixel(c.FaceAt.X + 8, c.FaceAt.Y - 1), Color32(clWhite));
    }
    if (c.Stretch) {
      EXPECT_EQ(buf.Pixel(74, 24), face);
    }
    EXPECT_EQ(buf.Pixel(c.LayerAt.X, c.LayerAt.Y), lay);
    EXPECT_EQ(buf.Pixel(c.LayerAt.X + 5, c.LayerAt.Y + 5), lay);
    EXPECT_NE(buf.Pixel(c.LayerAt.X + 6, c.LayerAt.Y + 6), lay);
  }
}

// The caption is centred in the caption rectangle: the offsets move that rectangle's top-left, a
// pressed button moves it right by PressedOffset + 1 and down by half of PressedOffset.
TEST_F(ButtonTest, CaptionPlacement) {
  TForm* f = MakeForm();
  TTestButton* b = MakeButton(f, Rect(10, 10, 130, 50));
  b->SetCaptionVisible(true);
  b->SetCaption("Hg");
  b->Font()->SetColor(clBlack);
  b->Font()->SetSize(12);
  Paint();
  TRect base = DarkBox(*b->BackgroundPicture());
  ASSERT_GT(base.Width(), 0);
  EXPECT_NEAR((base.Left + base.Right) / 2.0, 60.0, 2.0);
  EXPECT_NEAR((base.Top + base.Bottom) / 2.0, 20.0, 4.0);

  struct Case {
    const char* Name;
    int OffX, OffY, PressedOffset;
    bool Pressed;
    double DX, DY;  // expected move of the caption
  };
  const Case cases[] = {
      {"offset", 10, 6, 1, false, 5, 3},
      {"negative offset", -10, -6, 1, false, -5, -3},
      {"pressed", 0, 0, 1, true, 1, 0.5},
      {"pressed by 5", 0, 0, 5, true, 3, 2.5},
      {"offset and pressed", 10, 6, 3, true, 7, 4.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    b->CaptionOffset()->SetX(c.OffX);
    b->CaptionOffset()->SetY(c.OffY);
    b->SetPressedOffset(c.PressedOffset);
    b->SetState(false, false, c.Pressed);
    Paint();
    TRect r = DarkBox(*b->BackgroundPicture());
    EXPECT_EQ(r.Width(), base.Width());
    EXPECT_NEAR(r.Left - base.Left, c.DX, 1.0);
    EXPECT_NEAR(r.Top - base.Top, c.DY, 1.0);
  }
}

// A word-wrapped caption starts at ((caption height - one line height) div 2): the top is
// replaced, not offset, so a caption offset of 10 moves it up by 5; the first line of a wrapped
// text stands where a one-line text stands.
TEST_F(ButtonTest, WordWrappedCaptionTop) {
  TForm* f = MakeForm();
  TTestButton* b = MakeButton(f, Rect(10, 10, 90, 70));
  b->SetCaptionVisible(true);
  b->SetWordWrap(true);
  b->Font()->SetColor(clBlack);
  b->SetCaption("Hg");
  Paint();
  TRect one = DarkBox(*b->BackgroundPicture());
  ASSERT_GT(one.Height(), 0);

  b->CaptionOffset()->SetY(10);
  Paint();
  TRect moved = DarkBox(*b->BackgroundPicture());
  EXPECT_NEAR(moved.Top, one.Top - 5, 1);

  b->CaptionOffset()->SetY(0);
  b->SetCaption("Hg Hg Hg Hg Hg Hg");
  Paint();
  TRect two = DarkBox(*b->BackgroundPicture());
  EXPECT_NEAR(two.Top, one.Top, 1);
  EXPECT_GT(two.Height(), one.Height() * 3 / 2);  // it did wrap

  b->SetWordWrap(false);  // single line: centred vertically
  b->SetCaption("Hg");
  b->CaptionOffset()->SetY(10);
  Paint();
  TRect single = DarkBox(*b->BackgroundPicture());
  EXPECT_NEAR(single.Top, one.Top + 5, 1);
}

// A disabled button draws its caption grey (0xB2B2B2), also when it shows the hot frame.
TEST_F(ButtonTest, DisabledCaptionIsGrey) {
  TForm* f = MakeForm();
  TTestButton* b = MakeButton(f, Rect(10, 10, 130, 50));
  b->SetCaptionVisible(true);
  b->SetCaption("HHHH");
  b->Font()->SetSize(14);
  b->Font()->SetColor(clBlack);
  b->HotFont()->SetColor(clRed);
  for (bool hot : {false, true}) {
    SCOPED_TRACE(hot ? "hot" : "plain");
    b->SetEnabled(false);
    b->SetState(hot, false, false);
    Paint();
    const TBitmap32& buf = *b->BackgroundPicture();
    TRect r = DarkBox(buf, 0xF0);
    ASSERT_GT(r.Width(), 0);
    int darkest = 255;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) {
        TColor32 c = buf.Pixel(x, y);
        EXPECT_EQ((c >> 16) & 0xFF, (c >> 8) & 0xFF);  // grey, not red or black
        darkest = std::min(darkest, int(c & 0xFF));
      }
    EXPECT_NEAR(darkest, 0xB2, 2);
  }
}

// Plain buttons: press and release over the button clicks once; pressing, leaving and releasing
// outside clicks nothing and leaves the button up; with AllowAllUp the mouse never makes it down.
TEST_F(ButtonTest, PlainButtonPressesAsScripts) {
  TForm* f = MakeForm();
  TTestButton* b = MakeButton(f, Rect(10, 10, 85, 35), "A");
  TPoint c = Centre(b);

  MoveTo(c.X, c.Y);
  EXPECT_TRUE(TKxSkinCustomButtonTestProbe::MouseIn(*b));
  Down(c.X, c.Y);
  EXPECT_TRUE(b->Down());
  EXPECT_TRUE(TKxSkinCustomButtonTestProbe::MouseDown(*b));
  Up(c.X, c.Y);
  EXPECT_EQ(Log, (std::vector<std::string>{"A:click"}));
  EXPECT_FALSE(b->Down());
  EXPECT_TRUE(TKxSkinCustomButtonTestProbe::MouseIn(*b));

  Log.clear();
  Down(c.X, c.Y);
  MoveTo(300, 200);
  EXPECT_FALSE(TKxSkinCustomButtonTestProbe::MouseIn(*b));
  EXPECT_FALSE(TKxSkinCustomButtonTestProbe::MouseDown(*b));
  EXPECT_EQ(TKxSkinCustomButtonTestProbe::CurrentFace(*b), bfPressed);  // still down until released
  Up(300, 200);
  EXPECT_TRUE(Log.empty());
  EXPECT_FALSE(b->Down());
  EXPECT_FALSE(TKxSkinCustomButtonTestProbe::MouseIn(*b));

  b->SetAllowAllUp(true);
  MoveTo(c.X, c.Y);
  Down(c.X, c.Y);
  EXPECT_FALSE(b->Down());
  Up(c.X, c.Y);
  EXPECT_EQ(Log, (std::vector<std::string>{"A:click"}));
}

// Group buttons as scripted clicks: the clicked one goes down and the others up; clicking a down
// button again keeps it down, or releases it with AllowAllUp.
TEST_F(ButtonTest, GroupAndAllowAllUpAsScripts) {
  struct Step {
    int Click;               // which button
    const char* Downs;       // state after the click, one letter per button
  };
  struct Case {
    const char* Name;
    bool AllowAllUp;
    std::vector<Step> Steps;
  };
  const Case cases[] = {
      {"group", false, {{1, "-D-"}, {1, "-D-"}, {0, "D--"}, {2, "--D"}}},
      {"allow all up", true, {{1, "-D-"}, {1, "---"}, {0, "D--"}, {2, "--D"}, {2, "---"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TForm* f = MakeForm();
    std::vector<TTestButton*> bs;
    for (int i = 0; i < 3; ++i) {
      std::string name(1, char('A' + i));
      bs.push_back(MakeButton(f, Rect(10 + 90 * i, 10, 85 + 90 * i, 35), name.c_str()));
      bs.back()->SetGroupIndex(1);
      bs.back()->SetAllowAllUp(c.AllowAllUp);
    }
    // An unrelated button of another group keeps its state.
    TTestButton* other = MakeButton(f, Rect(10, 60, 85, 85), "X");
    other->SetGroupIndex(2);
    other->SetDown(true);
    Log.clear();
    std::vector<std::string> expectLog;
    for (const Step& s : c.Steps) {
      TPoint p = Centre(bs[std::size_t(s.Click)]);
      ClickAt(p.X, p.Y);
      std::string downs;
      for (auto* b : bs) downs += b->Down() ? 'D' : '-';
      EXPECT_EQ(downs, s.Downs) << "after clicking " << s.Click;
      expectLog.push_back(std::string(1, char('A' + s.Click)) + ":click");
    }
    EXPECT_EQ(Log, expectLog);
    EXPECT_TRUE(other->Down());
    delete f;
    Forget(f);
  }
}

// SetDown in code releases the other buttons of the same group under the same parent.
TEST_F(ButtonTest, SetDownTurnsSiblingsOff) {
  TForm* f = MakeForm();
  TTestButton* a = MakeButton(f, Rect(10, 10, 85, 35), "A");
  TTestButton* b = MakeButton(f, Rect(100, 10, 175, 35), "B");
  TTestButton* c = MakeButton(f, Rect(190, 10, 265, 35), "C");
  a->SetGroupIndex(3);
  b->SetGroupIndex(3);
  c->SetGroupIndex(4);
  a->SetDown(true);
  c->SetDown(true);
  b->SetDown(true);
  EXPECT_FALSE(a->Down());
  EXPECT_TRUE(b->Down());
  EXPECT_TRUE(c->Down());
}

// The drop-down part: without a click handler a press anywhere opens the menu at (Left - 4,
// Bottom - 4) and no click follows; with one, only a press on the arrow part opens it and a press
// elsewhere clicks. A freed menu is forgotten.
TEST_F(ButtonTest, DropDownPart) {
  TForm* f = MakeForm();
  TTestButton* b = MakeButton(f, Rect(20, 30, 120, 60), "A");
  auto* menu = new TTestMenu(f);
  b->SetDropdownMenu(menu);
  EXPECT_EQ(b->DropdownMenuRect(), Rect(100 - 12 - 2, 0, 100, 30));
  const TPoint expected = f->ClientToScreen(TPoint{20 - 4, 60 - 4});

  TPoint mid = b->ClientToScreen(TPoint{30, 15});
  ClickAt(mid.X, mid.Y);
  ASSERT_EQ(menu->Points.size(), 1u);
  EXPECT_EQ(menu->Points[0], expected);
  EXPECT_TRUE(Log.empty());
  EXPECT_FALSE(b->Down());

  int clicks = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  TPoint arrow = b->ClientToScreen(TPoint{95, 15});
  MoveTo(arrow.X, arrow.Y);
  EXPECT_TRUE(TKxSkinCustomButtonTestProbe::MouseInDropdownMenuRect(*b));
  Paint();
  EXPECT_EQ(b->BackgroundPicture()->Pixel(90, 15), kArrowH);
  Down(arrow.X, arrow.Y);
  EXPECT_EQ(menu->Points.size(), 2u);
  Up(arrow.X, arrow.Y);
  EXPECT_EQ(clicks, 0);
  MoveTo(mid.X, mid.Y);
  EXPECT_FALSE(TKxSkinCustomButtonTestProbe::MouseInDropdownMenuRect(*b));
  Paint();
  EXPECT_EQ(b->BackgroundPicture()->Pixel(90, 15), kArrowN);
  Down(mid.X, mid.Y);
  Up(mid.X, mid.Y);
  EXPECT_EQ(menu->Points.size(), 2u);
  EXPECT_EQ(clicks, 1);

  delete menu;
  EXPECT_EQ(b->DropdownMenu(), nullptr);
  EXPECT_EQ(b->DropdownMenuRect().Width(), 0);
  Paint();
  EXPECT_EQ(b->BackgroundPicture()->Pixel(90, 15), Color32(clWhite));
  ClickAt(arrow.X, arrow.Y);
  EXPECT_EQ(clicks, 2);
}

// A fast second press on a drop-down button comes as a double click: it neither opens the menu
// again nor leaves the button down, held or with its arrow pressed, on the arrow part and (without
// a click handler) on the body. The last moment that still makes a double click and the first one
// after it are pinned.
TEST_F(ButtonTest, FastSecondPressDoesNotReopenTheDropDownMenu) {
  TForm* f = MakeForm();
  TTestButton* b = MakeButton(f, Rect(20, 30, 120, 60), "A");
  auto* menu = new TTestMenu(f);
  b->SetDropdownMenu(menu);
  const UINT dbl = GetDoubleClickTime();
  struct Case {
    const char* Part;
    TPoint At;
    UINT Gap;
    std::size_t Opened;
  };
  const Case cases[] = {
      {"arrow", {95, 15}, 0, 1}, {"arrow", {95, 15}, dbl, 1}, {"arrow", {95, 15}, dbl + 1, 2},
      {"body", {30, 15}, 0, 1},  {"body", {30, 15}, dbl, 1},  {"body", {30, 15}, dbl + 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Part) + " after " + std::to_string(c.Gap) + " ms");
    menu->Points.clear();
    const TPoint p = b->ClientToScreen(c.At);
    ClickAt(p.X, p.Y);
    ASSERT_EQ(menu->Points.size(), 1u);
    kxwin::RunFor(c.Gap);
    Down(p.X, p.Y);
    EXPECT_EQ(menu->Points.size(), c.Opened);
    EXPECT_FALSE(b->Down());
    Up(p.X, p.Y);
    EXPECT_FALSE(TKxSkinCustomButtonTestProbe::MouseDown(*b));
    EXPECT_FALSE(TKxSkinCustomButtonTestProbe::PressedInDropdownMenuRect(*b));
    EXPECT_TRUE(Log.empty());  // a menu button without a click handler never clicks
    kxwin::RunFor(dbl + 1);    // the next case starts with a single press
  }
}

// Held down with CycleDownClick, the repeat starts after 300 ms and fires every 10 ms; the click
// comes once on release. A button freed while its repeat timer runs leaves nothing behind.
TEST_F(ButtonTest, AutoRepeatOnTheVirtualClock) {
  TForm* f = MakeForm();
  TTestButton* b = MakeButton(f, Rect(10, 10, 85, 35), "A");
  b->SetCycleDownClick(true);
  std::vector<std::uint64_t> ticks;
  b->OnCycleDownClick = [&](TObject*) { ticks.push_back(kxwin::ClockNow()); };
  TPoint c = Centre(b);
  MoveTo(c.X, c.Y);
  Down(c.X, c.Y);
  const std::uint64_t t0 = kxwin::ClockNow();
  kxwin::RunFor(1000);
  Up(c.X, c.Y);
  ASSERT_FALSE(ticks.empty());
  EXPECT_GE(ticks.front() - t0, 300u);
  EXPECT_LE(ticks.front() - t0, 320u);
  EXPECT_GE(ticks.size(), 65u);
  EXPECT_LE(ticks.size(), 71u);
  for (std::size_t i = 1; i < ticks.size(); ++i) EXPECT_EQ(ticks[i] - ticks[i - 1], 10u);
  EXPECT_EQ(Log, (std::vector<std::string>{"A:click"}));
  std::size_t n = ticks.size();
  kxwin::RunFor(200);
  EXPECT_EQ(ticks.size(), n);

  // Without CycleDownClick nothing repeats.
  b->SetCycleDownClick(false);
  Down(c.X, c.Y);
  kxwin::RunFor(500);
  Up(c.X, c.Y);
  EXPECT_EQ(ticks.size(), n);

  // Freed while repeating.
  b->SetCycleDownClick(true);
  Down(c.X, c.Y);
  kxwin::RunFor(400);
  EXPECT_GT(ticks.size(), n);
  n = ticks.size();
  delete b;
  kxwin::RunFor(200);
  EXPECT_EQ(ticks.size(), n);
}

// Space, Enter and Escape work only when the button takes part in focus handling.
TEST_F(ButtonTest, KeyboardNeedsCanFocused) {
  for (bool canFocus : {true, false}) {
    SCOPED_TRACE(canFocus ? "CanFocused" : "not CanFocused");
    TForm* f = MakeForm();
    TTestButton* b = MakeButton(f, Rect(10, 10, 85, 35), "A");
    b->SetCanFocused(canFocus);
    b->SetCancel(true);
    b->SetFocus();
    Pump();
    ASSERT_TRUE(b->Focused());
    Log.clear();

    KeyDown(VK_SPACE);
    EXPECT_EQ(b->Down(), canFocus);
    KeyUp(VK_SPACE);
    EXPECT_FALSE(b->Down());
    EXPECT_EQ(Log.size(), canFocus ? 1u : 0u);

    Log.clear();
    Key(VK_RETURN);
    EXPECT_EQ(Log.size(), canFocus ? 1u : 0u);  // once, though Enter is also a dialog key

    Log.clear();
    Key(VK_ESCAPE);
    EXPECT_EQ(Log.size(), canFocus ? 1u : 0u);
    delete f;
    Forget(f);
  }
}

// The default button answers Enter while a control that is not a button has the focus; a focused
// button answers for itself.
TEST_F(ButtonTest, DefaultButtonAnswersEnter) {
  TForm* f = MakeForm();
  TTestButton* def = MakeButton(f, Rect(10, 10, 85, 35), "Def");
  TTestButton* other = MakeButton(f, Rect(100, 10, 175, 35), "Other");
  auto* field = new TKxSkinCustomControl(f);
  field->SetBounds(10, 60, 100, 30);
  field->SetParent(f);
  field->SetTabStop(true);
  Pump();
  field->SetFocus();
  Pump();
  EXPECT_FALSE(TKxSkinCustomButtonTestProbe::Active(*def));
  def->SetDefault(true);  // the form's buttons recompute who answers Enter at once
  EXPECT_TRUE(TKxSkinCustomButtonTestProbe::Active(*def));
  Key(VK_RETURN);
  EXPECT_EQ(Log, (std::vector<std::string>{"Def:click"}));

  Log.clear();
  other->SetFocus();
  Pump();
  EXPECT_FALSE(TKxSkinCustomButtonTestProbe::Active(*def));
  EXPECT_TRUE(TKxSkinCustomButtonTestProbe::Active(*other));
  Key(VK_RETURN);
  EXPECT_EQ(Log, (std::vector<std::string>{"Other:click"}));
}

// The caption's accelerator clicks the button; a repeat within 100 ms of the last click is
// swallowed unless CycleDownClick is set.
TEST_F(ButtonTest, AcceleratorRepeatGuard) {
  TForm* f = MakeForm();
  TTestButton* go = MakeButton(f, Rect(10, 10, 85, 35), "Go");
  go->SetCaption("&Go");
  TTestButton* holder = MakeButton(f, Rect(100, 10, 175, 35), "Holder");
  holder->SetCaption("Other");
  holder->SetFocus();
  Pump();
  auto press = [] {
    kxwin::InjectText("g");
    kxwin::PumpMessages();
  };
  press();
  kxwin::RunFor(50);
  press();
  EXPECT_EQ(Log, (std::vector<std::string>{"Go:click"}));
  kxwin::RunFor(150);
  press();
  EXPECT_EQ(Log.size(), 2u);
  go->SetCycleDownClick(true);
  press();
  EXPECT_EQ(Log.size(), 3u);
}

// With IgnoreMouse the mouse neither lights, presses nor clicks the button.
TEST_F(ButtonTest, IgnoreMouse) {
  TForm* f = MakeForm();
  TTestButton* b = MakeButton(f, Rect(10, 10, 85, 35), "A");
  b->SetIgnoreMouse(true);
  TPoint c = Centre(b);
  MoveTo(c.X, c.Y);
  EXPECT_FALSE(TKxSkinCustomButtonTestProbe::MouseIn(*b));
  Down(c.X, c.Y);
  EXPECT_FALSE(b->Down());
  EXPECT_FALSE(TKxSkinCustomButtonTestProbe::MouseDown(*b));
  Up(c.X, c.Y);
  EXPECT_TRUE(Log.empty());
}

// A button with a modal result ends the modal form it is on.
TEST_F(ButtonTest, ModalResultEndsTheModalForm) {
  kxhost::THeadlessHost desktop;
  auto* f = new TForm(nullptr);
  Owned.push_back(f);
  f->SetBorderStyle(bsNone);
  f->SetBounds(100, 100, 300, 200);
  TTestButton* ok = MakeButton(f, Rect(10, 10, 85, 35), "Ok");
  ok->SetModalResult(mrOk);
  TPoint c = f->ClientToScreen(TPoint{47, 22});
  desktop.MouseMove(c.X, c.Y);
  desktop.MouseDown(c.X, c.Y);
  desktop.MouseUp(c.X, c.Y);
  EXPECT_EQ(f->ShowModal(), mrOk);
  EXPECT_EQ(Log, (std::vector<std::string>{"Ok:click"}));

  // Without CanFocused the button leaves the form's result alone.
  ok->SetCanFocused(false);
  f->SetModalResult(mrNone);
  ok->Click();
  EXPECT_EQ(f->ModalResult(), mrNone);
}

// A picture of buttons in every state on the default skin, over a colour and over a picture.
TEST_F(ButtonTest, PictureOfButtonStates) {
  SetKxImageLookup(nullptr);  // the default catalogue
  gResVersion++;
  kxhost::THeadlessHost desktop;
  TForm* f = MakeForm(20, 20, 520, 110);
  f->SetColor(TColor(0xF0E8E0));
  auto* pictureHost = new TKxSkinCustomControl(f);
  pictureHost->SetBounds(0, 55, 520, 55);
  pictureHost->SetParent(f);
  pictureHost->OnBackgroundChanged = [](TObject*, TBitmap32* B) {
    for (int x = 0; x < B->Width(); ++x)
      B->VertLineS(x, 0, B->Height() - 1, Color32(40 + x * 180 / 520, 90, 200 - x * 150 / 520));
  };
  auto* menu = new TTestMenu(f);
  const char* names[] = {"Normal", "Hot", "Pressed", "Disabled", "Down", "Menu"};
  for (int row = 0; row < 2; ++row) {
    TWinControl* parent = row == 0 ? static_cast<TWinControl*>(f) : pictureHost;
    for (int i = 0; i < 6; ++i) {
      std::string name = std::string(names[i]) + std::to_string(row);
      TTestButton* b = MakeButton(f, Rect(10 + 84 * i, 14, 10 + 84 * i + 78, 41), name.c_str());
      b->SetParent(parent);
      b->SetTransparent(true);
      b->Pictures()->SetImage("KxSkinButton");
      b->Pictures()->SetCount(5);
      b->Pictures()->SetDisable(3);
      b->Pictures()->SetActive(true);
      b->SetStreach(true);
      b->SetCaptionVisible(true);
      b->SetCaption(names[i]);
      if (i == 1) b->SetState(true, false, false);
      if (i == 2) b->SetState(false, true, false);
      if (i == 3) b->SetEnabled(false);
      if (i == 4) b->SetDown(true);
      if (i == 5) b->SetDropdownMenu(menu);
    }
  }
  Paint();
  Paint();
  TBitmap32 shot;
  desktop.Snapshot(shot);
  TBitmap32 part(520, 110);
  part.Draw(0, 0, TRect{20, 20, 540, 130}, shot);
  SavePng(part, "button_states");
  // The corners of a transparent button over the picture show the picture.
  EXPECT_NE(part.Pixel(10, 69), part.Pixel(500, 69));
}

// The engine's published properties and owned sub-objects survive the form text; About is never
// written.
TEST_F(ButtonTest, PublishedPropertiesRoundTripThroughFormText) {
  RegisterClass(TKxSkinCustomButton::StaticClass());
  auto* owner = new TForm(nullptr);
  Owned.push_back(owner);
  auto* b = new TKxSkinCustomButton(owner);
  b->SetName("Btn");
  b->SetParent(owner);
  b->SetGroupIndex(2);
  b->SetAllowAllUp(true);
  b->SetCycleDownClick(true);
  b->SetPressedOffset(3);
  b->SetCanFocused(false);
  b->SetModalResult(mrCancel);
  b->SetTransparent(false);
  b->HotFont()->SetColor(clRed);
  b->DropdownMenuOffset()->SetX(7);
  std::string text = ComponentToText(owner);
  EXPECT_EQ(text.find("About"), std::string::npos);
  EXPECT_NE(text.find("GroupIndex = 2"), std::string::npos);

  auto* copy = new TForm(nullptr);
  Owned.push_back(copy);
  ReadComponentFromText(text, copy);
  auto* c = dynamic_cast<TKxSkinCustomButton*>(copy->FindComponent("Btn"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GroupIndex(), 2);
  EXPECT_TRUE(c->AllowAllUp());
  EXPECT_TRUE(c->CycleDownClick());
  EXPECT_EQ(c->PressedOffset(), 3);
  EXPECT_FALSE(c->CanFocused());
  EXPECT_EQ(c->ModalResult(), mrCancel);
  EXPECT_FALSE(c->Transparent());
  EXPECT_EQ(c->HotFont()->Color(), clRed);
  EXPECT_EQ(c->DropdownMenuOffset()->X(), 7);
  EXPECT_EQ(c->DropdownMenuOffset()->Y(), -4);
}

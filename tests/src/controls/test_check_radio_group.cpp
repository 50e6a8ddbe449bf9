// Check box, radio box and the group control driven by injected mouse and keyboard input: flipping,
// groups of radio boxes, click and change events, accelerators, the painted glyph frames, the
// column layout of the group control and its item list changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls_probe.h"
#include "uKxComm.h"
#include "uKxSkinCheckBox.h"
#include "uKxSkinGroupControls.h"
#include "uKxSkinRadioBox.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "win/Desktop.h"
#include "win/Windows.h"

namespace {

// The form colour doubles as the background of every reference picture, so the pixels a control
// leaves unpainted compare equal to Color32(kFormColor).
constexpr TColor kFormColor = 0xE0D0C0;

// Each test gets a fresh window system and a borderless 400 x 300 form at (100, 100). TearDown
// deletes the form and resets again, so no window, focus or capture carries over to the next test.
class SelectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kxwin::ResetWindowSystem();
    Form = new TForm(nullptr);
    Form->SetBorderStyle(bsNone);
    Form->SetColor(kFormColor);
    Form->SetBounds(100, 100, 400, 300);
    Form->Show();
    // Pumping here lets the form's show and paint messages run before a test injects any input.
    kxwin::PumpMessages();
  }
  void TearDown() override {
    delete Form;
    kxwin::PumpMessages();
    kxwin::ResetWindowSystem();
  }
  template <class T>
  T* Make(TWinControl* Parent, int X, int Y, int W = 113, int H = 17) {
    T* c = new T(Form);
    c->SetParent(Parent);
    c->SetBounds(X, Y, W, H);
    kxwin::PumpMessages();
    return c;
  }
  static void Press(TControl* C, int X, int Y, bool Down) {
    // The injection calls take screen coordinates, so the client point is converted through the
    // control's own ClientToScreen.
    const TPoint p = C->ClientToScreen(Point(X, Y));
    kxwin::InjectMouseButton(kxwin::MouseButton::Left, Down, p.X, p.Y);
    kxwin::PumpMessages();
  }
  static void Click(TControl* C, int X = 5, int Y = 8) {
    Press(C, X, Y, true);
    Press(C, X, Y, false);
    kxwin::RunFor(600);  // past the double-click time
  }
  static void MoveOver(TControl* C, int X, int Y) {
    const TPoint p = C->ClientToScreen(Point(X, Y));
    kxwin::InjectMouseMove(p.X, p.Y);
    kxwin::PumpMessages();
  }
  static void Key(int VK) {
    kxwin::InjectKeyPress(VK);
    kxwin::PumpMessages();
  }
  // Returns a reference into the control's own background buffer, which the next paint overwrites.
  // A test that needs two pictures at once copies the first with Assign, as the right-to-left
  // group test does.
  static TBitmap32& Painted(TKxSkinCustomControl* C) {
    C->Invalidate();
    kxwin::PumpMessages();
    return *C->BackgroundPicture();
  }
  // Frame Index of a four-frame strip drawn over the form colour, as a W x H picture with the frame
  // at (X, Y).
  static TBitmap32 Reference(const char* Strip, int Index, int W, int H, int X, int Y) {
    TBitmap32 ref(W, H);
    ref.Clear(Color32(kFormColor));
    TDynKxSkinImage frames;
    // SpliteImg cuts the strip into four equal frames, so Index must lie in 0..3. The strip is
    // looked up without a null check, so a missing strip name is not handled here.
    SpliteImg(KxLookupImage(Strip, true), 4, frames);
    ref.Draw(X, Y, *frames[std::size_t(Index)]);
    return ref;
  }
  TForm* Form = nullptr;
};

// Note returns a handler that captures this Log, so the Log must outlive the events it records.
// Events keep their firing order, which is what the order checks compare.
struct Log {
  std::vector<std::string> Events;
  TNotifyEvent Note(const std::string& What) {
    return [this, What](TObject*) { Events.push_back(What); };
  }
};

TEST_F(SelectTest, GlyphFrames) {
  // For the check box the frame is Checked * 2 + Hot. The radio box uses a different order: the
  // hot unchecked look is the last frame, 3, not frame 1.
  EXPECT_EQ(KxCheckBoxFrame(false, false), 0);
  EXPECT_EQ(KxCheckBoxFrame(false, true), 1);
  EXPECT_EQ(KxCheckBoxFrame(true, false), 2);
  EXPECT_EQ(KxCheckBoxFrame(true, true), 3);
  EXPECT_EQ(KxRadioBoxFrame(false, false), 0);
  EXPECT_EQ(KxRadioBoxFrame(true, false), 1);
  EXPECT_EQ(KxRadioBoxFrame(true, true), 2);
  EXPECT_EQ(KxRadioBoxFrame(false, true), 3);
}

TEST_F(SelectTest, CheckBoxFlipsOnThePressAndOnSpace) {
  auto* cb = Make<TKxSkinCheckBox>(Form, 10, 10);
  Log log;
  cb->OnChanged = log.Note("changed");
  cb->OnClick = log.Note("click");
  Press(cb, 5, 8, true);
  EXPECT_TRUE(cb->Checked());  // already on the press
  EXPECT_TRUE(cb->Focused());
  Press(cb, 5, 8, false);
  // The change fires during the press and the click only on the release, so "changed" always comes
  // first.
  EXPECT_EQ(log.Events, (std::vector<std::string>{"changed", "click"}));
  // The second press of a double click does not flip again.
  Press(cb, 5, 8, true);
  Press(cb, 5, 8, false);
  EXPECT_TRUE(cb->Checked());
  // Waiting past the double-click time makes the following Click a single press again, so it flips
  // the box back off.
  kxwin::RunFor(600);
  Click(cb);
  EXPECT_FALSE(cb->Checked());
  Key(VK_SPACE);
  EXPECT_TRUE(cb->Checked());
  Key(VK_SPACE);
  EXPECT_FALSE(cb->Checked());
  // Setting the same value raises nothing.
  log.Events.clear();
  // After the two Space presses the box is already unchecked, so this sets a value equal to the
  // current one.
  cb->SetChecked(false);
  EXPECT_TRUE(log.Events.empty());
}

TEST_F(SelectTest, CheckBoxAcceleratorFocusesWithoutFlipping) {
  auto* other = Make<TButton>(Form, 200, 10, 60, 20);
  auto* cb = Make<TKxSkinCheckBox>(Form, 10, 10);
  cb->SetCaption("&Apple");
  other->SetFocus();
  kxwin::PumpMessages();
  // Alt is held down through InjectKey while 'A' is pressed and released, which makes it an
  // accelerator for "&Apple" rather than typed text.
  kxwin::InjectKey(VK_MENU, true);
  Key('A');
  kxwin::InjectKey(VK_MENU, false);
  kxwin::PumpMessages();
  EXPECT_TRUE(cb->Focused());
  EXPECT_FALSE(cb->Checked());
}

TEST_F(SelectTest, CheckBoxPaintsTheFrameOfItsState) {
  auto* cb = Make<TKxSkinCheckBox>(Form, 10, 10, 113, 17);
  cb->SetCaption("");
  const TKxSkinImage* strip = KxLookupImage("KxSkinCheckBox", true);
  ASSERT_NE(strip, nullptr);
  // The strip holds four frames side by side, so one frame is a quarter of its width. The glyph is
  // centred vertically: with a frame height of 13, y = 8 - 6 = 2.
  const int fw = strip->Width() / 4, fh = strip->Height();
  const int y = 17 / 2 - fh / 2;
  struct Case {
    bool Checked, Hot;
    int Frame;
  };
  for (const Case& c : {Case{false, false, 0}, Case{false, true, 1}, Case{true, false, 2}, Case{true, true, 3}}) {
    cb->SetChecked(c.Checked);
    // Hot comes from moving the mouse over the box. The form's corner (390, 290) lies outside the
    // box's bounds (10..123, 10..27), so moving there clears it.
    if (c.Hot)
      MoveOver(cb, 50, 8);
    else
      MoveOver(Form, 390, 290);
    const TBitmap32 ref = Reference("KxSkinCheckBox", c.Frame, 113, 17, 0, y);
    const TBitmap32& b = Painted(cb);
    SCOPED_TRACE(c.Frame);
    // Only the glyph columns 0..fw are compared. With an empty caption the rest holds nothing to
    // check.
    for (int py = 0; py < 17; ++py)
      for (int px = 0; px < fw; ++px) ASSERT_EQ(b.Pixel(px, py), ref.Pixel(px, py)) << px << "," << py;
  }
  // Right to left: the glyph at the right edge.
  MoveOver(Form, 390, 290);
  cb->SetChecked(false);
  cb->SetBiDiMode(bdRightToLeft);
  const TBitmap32 ref = Reference("KxSkinCheckBox", 0, 113, 17, 113 - fw, y);
  const TBitmap32& b = Painted(cb);
  for (int px = 113 - fw; px < 113; ++px) EXPECT_EQ(b.Pixel(px, 8), ref.Pixel(px, 8));
  // The left edge, where the glyph stood before the switch, now shows only the form colour.
  EXPECT_EQ(b.Pixel(fw / 2, 8), Color32(kFormColor));
}

TEST_F(SelectTest, DisabledCaptionIsLightGrey) {
  auto* cb = Make<TKxSkinCheckBox>(Form, 10, 10, 113, 20);
  cb->SetCaption("MMMM");
  cb->Font()->SetSize(12);
  cb->SetEnabled(false);
  const TBitmap32& b = Painted(cb);
  int grey = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 20; x < b.Width(); ++x)
      if ((b.Pixel(x, y) & 0xFFFFFFu) == 0xD1D1D1u) ++grey;
  EXPECT_GT(grey, 10);
}

TEST_F(SelectTest, CheckBoxWithoutStripDrawsNothing) {
  auto* cb = Make<TKxSkinCheckBox>(Form, 10, 10, 113, 17);
  cb->SetCaption("Text");
  cb->SetPictures("NoSuchStrip");
  const TBitmap32& b = Painted(cb);
  // The middle row is plain form colour across the whole width. So an unknown strip suppresses the
  // caption "Text" as well as the glyph.
  for (int x = 0; x < 113; ++x) ASSERT_EQ(b.Pixel(x, 8), Color32(kFormColor));
}

TEST_F(SelectTest, RadioGroupsPerParentAndIndex) {
  auto* panel = Make<TPanel>(Form, 0, 0, 200, 150);
  auto* a = Make<TKxSkinRadioBox>(panel, 5, 5);
  auto* b = Make<TKxSkinRadioBox>(panel, 5, 25);
  auto* c = Make<TKxSkinRadioBox>(panel, 5, 45);
  auto* g2 = Make<TKxSkinRadioBox>(panel, 5, 65);
  auto* elsewhere = Make<TKxSkinRadioBox>(Form, 210, 5);
  // Three groups are in play: index 1 on the panel (a, b, c), index 2 on the panel (g2), and index
  // 1 on the form (elsewhere).
  for (auto* r : {a, b, c}) r->SetGroupIndex(1);
  g2->SetGroupIndex(2);
  elsewhere->SetGroupIndex(1);
  g2->SetChecked(true);
  elsewhere->SetChecked(true);
  a->SetChecked(true);
  // The default click point (5, 8) falls inside b, which lies at (5, 25) on the panel.
  Click(b);
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(b->Checked());
  EXPECT_FALSE(c->Checked());
  EXPECT_TRUE(g2->Checked());         // another group index
  EXPECT_TRUE(elsewhere->Checked());  // another parent
  // Checking in code releases a sibling just as a click does.
  c->SetChecked(true);
  EXPECT_FALSE(b->Checked());
}

TEST_F(SelectTest, RadioEventsByCodeAndByClick) {
  auto* r = Make<TKxSkinRadioBox>(Form, 10, 10);
  Log log;
  r->OnChanged = log.Note("changed");
  r->OnClick = log.Note("click");
  r->SetChecked(true);  // by code: changed, no click
  EXPECT_EQ(log.Events, (std::vector<std::string>{"changed"}));
  r->SetChecked(false);
  log.Events.clear();
  Click(r);  // unchecked: both once
  EXPECT_EQ(log.Events, (std::vector<std::string>{"changed", "click"}));
  EXPECT_TRUE(r->Checked());
  log.Events.clear();
  Click(r);  // already checked: neither
  EXPECT_TRUE(log.Events.empty());
  EXPECT_TRUE(r->Checked());
}

TEST_F(SelectTest, RadioSpaceAndCommandNotificationCheck) {
  auto* r1 = Make<TKxSkinRadioBox>(Form, 10, 10);
  auto* r2 = Make<TKxSkinRadioBox>(Form, 10, 30);
  r1->SetFocus();
  kxwin::PumpMessages();
  Key(VK_SPACE);
  EXPECT_TRUE(r1->Checked());
  Key(VK_SPACE);
  EXPECT_TRUE(r1->Checked());  // Space only checks
  int dbl = 0;
  r2->OnDblClick = [&](TObject*) { ++dbl; };
  // The high word of wParam is the notification code. 5 is BN_DOUBLECLICKED, which raises
  // OnDblClick without checking; 0, BN_CLICKED, checks the box and releases r1 in the same group.
  r2->Perform(CN_COMMAND, MAKEWPARAM(0, 5), 0);
  EXPECT_EQ(dbl, 1);
  EXPECT_FALSE(r2->Checked());
  r2->Perform(CN_COMMAND, MAKEWPARAM(0, 0), 0);
  EXPECT_TRUE(r2->Checked());
  EXPECT_FALSE(r1->Checked());
  EXPECT_EQ(r2->Perform(BM_SETCHECK, BST_UNCHECKED, 0), 1);  // answers its state, changes nothing
  EXPECT_TRUE(r2->Checked());
}

TEST_F(SelectTest, GroupLayoutInColumns) {
  // Five items in two columns: rows of 2, 2 and 1.
  EXPECT_EQ(KxGroupItemRects(5, 2, 50, 3, 3, 17, 3, 200),
            (std::vector<TRect>{Rect(3, 3, 53, 20), Rect(53, 3, 103, 20), Rect(3, 23, 53, 40), Rect(53, 23, 103, 40),
                                Rect(3, 43, 53, 60)}));
  // Columns below 1 count as 1.
  EXPECT_EQ(KxGroupItemRects(2, 0, 50, 0, 0, 10, 0, 200), (std::vector<TRect>{Rect(0, 0, 50, 10), Rect(0, 10, 50, 20)}));
  // Layout stops after the first item whose top lies below the control.
  EXPECT_EQ(KxGroupItemRects(5, 1, 50, 0, 0, 10, 0, 15).size(), 3u);
}

TEST_F(SelectTest, GroupFrames) {
  struct Case {
    TGroupControlKind Kind;
    bool Checked, Hot, Pressed;
    int Frame;
  };
  // Pressing changes the frame only for the radio kind: a pressed, hot, checked radio shows frame
  // 1 (checked, not hot), while a pressed check box keeps its hot frame 3.
  const Case cases[] = {
      {gckCheckBox, false, false, false, 0}, {gckCheckBox, false, true, false, 1}, {gckCheckBox, true, false, false, 2},
      {gckCheckBox, true, true, false, 3},   {gckCheckBox, true, false, true, 3},  {gckRadio, false, false, false, 0},
      {gckRadio, false, true, false, 3},     {gckRadio, true, false, false, 1},    {gckRadio, true, true, false, 2},
      {gckRadio, true, true, true, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KxGroupItemFrame(c.Kind, c.Checked, c.Hot, c.Pressed), c.Frame)
        << c.Kind << c.Checked << c.Hot << c.Pressed;
}

TEST_F(SelectTest, GroupDrivenByTheMouse) {
  auto* g = Make<TKxSkinGroupControls>(Form, 10, 10, 200, 100);
  g->Items()->SetCommaText("One,Two,Three,Four,Five");
  g->SetColumns(2);
  int changes = 0;
  g->OnChanged = [&](TObject*) { ++changes; };
  // Item rectangles are computed during paint, so the layout has to be painted before the test can
  // read ItemsRect or hit-test it.
  Painted(g);
  ASSERT_EQ(TKxSkinCustomGroupControlsTestProbe::ItemsRect(*g).size(), 5u);
  const TRect r3 = TKxSkinCustomGroupControlsTestProbe::ItemsRect(*g)[3];
  // (200 - 6) div 2 = 97, so item 3, in the second column of the second row, spans 100..197
  // horizontally and 23..40 vertically.
  EXPECT_EQ(r3, Rect(100, 23, 197, 40));  // column width (200 - 2 * 3) div 2
  MoveOver(g, r3.Left + 5, r3.Top + 5);
  EXPECT_EQ(TKxSkinCustomGroupControlsTestProbe::HotItemIndex(*g), 3);
  Click(g, r3.Left + 5, r3.Top + 5);
  EXPECT_EQ(g->ItemIndex(), 3);
  EXPECT_EQ(changes, 1);
  Click(g, r3.Left + 5, r3.Top + 5);  // the same radio item again still reports a change
  EXPECT_EQ(changes, 2);
  // Check-box kind: a press flips the item's check.
  g->SetKind(gckCheckBox);
  Painted(g);
  EXPECT_EQ(g->Pictures(), "KxSkinCheckBox");
  Click(g, r3.Left + 5, r3.Top + 5);
  EXPECT_TRUE(g->ItemChecked(3));
  Click(g, r3.Left + 5, r3.Top + 5);
  EXPECT_FALSE(g->ItemChecked(3));
  // Between the items nothing is hot and a press changes nothing.
  MoveOver(g, 150, 95);
  EXPECT_EQ(TKxSkinCustomGroupControlsTestProbe::HotItemIndex(*g), -1);
  Click(g, 150, 95);
  // Two changes come from the radio clicks and two from the check flips; the press between the
  // items adds none.
  EXPECT_EQ(changes, 4);
}

TEST_F(SelectTest, GroupItemListChanges) {
  auto* g = Make<TKxSkinGroupControls>(Form, 10, 10, 200, 100);
  g->SetKind(gckCheckBox);
  g->Items()->SetCommaText("a,b,c");
  g->SetItemChecked(1, true);
  g->SetItemChecked(7, true);  // out of range: ignored
  EXPECT_TRUE(g->ItemChecked(1));
  EXPECT_FALSE(g->ItemChecked(7));
  EXPECT_FALSE(g->ItemChecked(-1));
  g->SetItemIndex(7);  // no range check
  EXPECT_EQ(g->ItemIndex(), 7);
  TStringList other;
  other.SetCommaText("x,y,z");
  // The replacement list has three items, so the out-of-range index 7 becomes the last index, 2.
  g->SetItems(&other);
  EXPECT_FALSE(g->ItemChecked(1));  // every check cleared
  EXPECT_EQ(g->ItemIndex(), 2);     // brought into the list
}

TEST_F(SelectTest, GroupPressAfterTheListShrankBeforeTheNextPaint) {
  auto* g = Make<TKxSkinGroupControls>(Form, 10, 10, 200, 150);
  g->SetKind(gckCheckBox);
  g->Items()->SetCommaText("a,b,c,d,e,f");
  Painted(g);
  const TRect last = TKxSkinCustomGroupControlsTestProbe::ItemsRect(*g)[5];
  MoveOver(g, last.Left + 5, last.Top + 5);
  ASSERT_EQ(TKxSkinCustomGroupControlsTestProbe::HotItemIndex(*g), 5);
  int changes = 0;
  g->OnChanged = [&](TObject*) { ++changes; };
  // The list shrinks; no paint happens before the press.
  g->Items()->SetCommaText("a,b");
  // Changing the list clears the hot index and the item rectangles at once, before any repaint. A
  // press at an old rectangle therefore cannot reach an item that no longer exists.
  EXPECT_EQ(TKxSkinCustomGroupControlsTestProbe::HotItemIndex(*g), -1);
  EXPECT_TRUE(TKxSkinCustomGroupControlsTestProbe::ItemsRect(*g).empty());
  Press(g, last.Left + 5, last.Top + 5, true);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(g->ItemIndex(), -1);
  EXPECT_FALSE(g->ItemChecked(0));
  EXPECT_FALSE(g->ItemChecked(1));
  Press(g, last.Left + 5, last.Top + 5, false);
  // After the next paint only the two remaining items can be hit.
  Painted(g);
  EXPECT_EQ(TKxSkinCustomGroupControlsTestProbe::ItemsRect(*g).size(), 2u);
  // The old point belonged to item 5, which the new two-item layout does not contain.
  EXPECT_EQ(g->PtInItem(Point(last.Left + 5, last.Top + 5)), -1);
}

// Right to left, each item's glyph sits at the right edge of its rectangle and the left part
// keeps the plain background, for both kinds.
TEST_F(SelectTest, GroupHonoursRightToLeft) {
  // Both groups are created anew for each kind and freed at the end of the loop body, so the
  // second kind starts from default settings.
  for (TGroupControlKind kind : {gckRadio, gckCheckBox}) {
    SCOPED_TRACE(kind);
    auto* ltr = Make<TKxSkinGroupControls>(Form, 10, 10, 120, 50);
    auto* rtl = Make<TKxSkinGroupControls>(Form, 10, 70, 120, 50);
    for (auto* g : {ltr, rtl}) {
      // With no border sides drawn, the compared pixels come only from items and background.
      g->SetBorderSides(TSides{});
      g->SetKind(kind);
      g->Items()->Add("");  // no captions: only the glyphs differ
      g->Items()->Add("");
      // Selecting and checking item 0 gives it a glyph frame different from item 1's, for either
      // kind.
      g->SetItemIndex(0);
      g->SetItemChecked(0, true);
    }
    rtl->SetBiDiMode(bdRightToLeft);
    TBitmap32 a;
    a.Assign(Painted(ltr));
    const TBitmap32& b = Painted(rtl);
    const TKxSkinImage* strip = KxLookupImage(kind == gckRadio ? "KxSkinRadiobtn" : "KxSkinCheckBox", true);
    ASSERT_NE(strip, nullptr);
    const int fw = strip->Width() / 4;
    // Right to left changes only where the glyph is drawn inside each item, not the item
    // rectangles themselves.
    ASSERT_EQ(TKxSkinCustomGroupControlsTestProbe::ItemsRect(*rtl), TKxSkinCustomGroupControlsTestProbe::ItemsRect(*ltr));
    ASSERT_EQ(TKxSkinCustomGroupControlsTestProbe::ItemsRect(*rtl).size(), 2u);
    for (const TRect& r : TKxSkinCustomGroupControlsTestProbe::ItemsRect(*rtl))
      for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = 0; x < fw; ++x) {
          ASSERT_EQ(b.Pixel(r.Right - fw + x, y), a.Pixel(r.Left + x, y)) << x << "," << y;  // the glyph moved
          ASSERT_EQ(b.Pixel(r.Left + x, y), a.Pixel(r.Right - 1, y)) << x << "," << y;       // background left
        }
    bool glyphSeen = false;  // the comparison above is not of two empty pictures
    const TRect r0 = TKxSkinCustomGroupControlsTestProbe::ItemsRect(*ltr)[0];
    const int mid = r0.Top + r0.Height() / 2;
    // The glyph columns of the left-to-right picture are compared with the background taken at the
    // item's right edge.
    for (int x = 0; x < fw; ++x) glyphSeen |= a.Pixel(r0.Left + x, mid) != a.Pixel(r0.Right - 1, mid);
    EXPECT_TRUE(glyphSeen);
    delete ltr;
    delete rtl;
  }
}

TEST_F(SelectTest, GroupStripFollowsTheKindUnlessCustom) {
  auto* g = Make<TKxSkinGroupControls>(Form, 10, 10, 200, 60);
  g->Items()->SetCommaText("a,b");
  Painted(g);
  // The strip follows the kind until a custom one is set with SetPictures. After that, changing
  // the kind keeps the custom strip.
  EXPECT_EQ(g->Pictures(), "KxSkinRadiobtn");
  g->SetKind(gckCheckBox);
  Painted(g);
  EXPECT_EQ(g->Pictures(), "KxSkinCheckBox");
  g->SetPictures("KxSkinUncheckedCheckbox_18");
  g->SetKind(gckRadio);
  Painted(g);
  EXPECT_EQ(g->Pictures(), "KxSkinUncheckedCheckbox_18");
  // OnDrawItem runs for every laid-out item, also when the strip has no frames.
  g->SetPictures("NoSuchStrip");
  std::vector<int> drawn;
  // The handler receives the item index and its rectangle; the strip here has no frames, so only
  // the handler runs for each item.
  g->OnDrawItem = [&](TObject*, TBitmap32*, int Index, const TRect&) { drawn.push_back(Index); };
  Painted(g);
  EXPECT_EQ(drawn, (std::vector<int>{0, 1}));
}

}  // namespace

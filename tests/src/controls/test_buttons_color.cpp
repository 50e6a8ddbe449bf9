// The colour, corner and switch buttons: the fill of every state, rounded shapes and borders,
// and the switch flipped by the mouse and by Space.
#include <gtest/gtest.h>

#include <algorithm>

#include "controls_probe.h"
#include "uKxSkinCornerButton.h"
#include "uKxSkinSwitchButton.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "win/Desktop.h"
#include "win/Windows.h"
#include "plainform_fixture.h"

namespace {

constexpr TColor kFormColor = 0x30A050;  // green

class ColorButtonTest : public PlainFormTest {
 protected:
  ColorButtonTest() : PlainFormTest(kFormColor) {}
  void MoveAway() { PlainFormTest::MoveAway(290, 190); }
  static void Press(TControl* C, int X, int Y, bool Down) {
    const TPoint p = C->ClientToScreen(Point(X, Y));
    kxwin::InjectMouseButton(kxwin::MouseButton::Left, Down, p.X, p.Y);
    kxwin::PumpMessages();
  }
};

TEST_F(ColorButtonTest, FillOfEveryState) {
  auto* b = Make<TKxSkinColorButton>(10, 10, 80, 30);
  b->SetCaption("");
  EXPECT_EQ(Painted(b).Pixel(3, 3), Color32(b->NormalColor()));
  MoveOver(b, 40, 15);
  EXPECT_EQ(Painted(b).Pixel(3, 3), Color32(b->HotColor()));
  MoveAway();
  b->SetDown(true);  // pressed look without the mouse over it
  EXPECT_EQ(Painted(b).Pixel(3, 3), Color32(b->PressedColor()));
  b->SetDown(false);
  b->SetEnabled(false);
  EXPECT_EQ(Painted(b).Pixel(3, 3), Color32(TColor(0xD3D3D3)));
  // The opacity applies to every state.
  b->SetEnabled(true);
  b->SetAlpha(0);
  EXPECT_EQ(Painted(b).Pixel(3, 3), Color32(kFormColor));
}

TEST_F(ColorButtonTest, DisabledCaptionIsGrey) {
  auto* b = Make<TKxSkinColorButton>(10, 10, 80, 30);
  b->SetCaption("MMMM");
  b->Font()->SetSize(14);
  b->SetEnabled(false);
  const TBitmap32& bmp = Painted(b);
  int grey = 0;
  for (int y = 0; y < bmp.Height(); ++y)
    for (int x = 0; x < bmp.Width(); ++x)
      if ((bmp.Pixel(x, y) & 0xFFFFFFu) == 0x8C8C8Cu) ++grey;
  EXPECT_GT(grey, 10);
}

TEST_F(ColorButtonTest, BorderLinesOnlyWithoutRoundFrame) {
  auto* b = Make<TKxSkinColorButton>(10, 10, 80, 30);
  b->SetCaption("");
  b->SetBorderColor(clBlack);
  b->SetBorderSides(TSides{sdLeft, sdBottom});
  TBitmap32& square = Painted(b);
  EXPECT_EQ(square.Pixel(0, 15), Color32(clBlack));
  EXPECT_EQ(square.Pixel(40, 29), Color32(clBlack));
  EXPECT_EQ(square.Pixel(79, 15), Color32(b->NormalColor()));
  EXPECT_EQ(square.Pixel(40, 0), Color32(b->NormalColor()));

  b->SetRoundSize(8);
  b->SetRoundFrame(true);  // smooth: an anti-aliased rounded fill, no border lines
  TBitmap32& round = Painted(b);
  EXPECT_EQ(round.Pixel(0, 0), Color32(kFormColor));  // outside the rounded corner
  EXPECT_EQ(round.Pixel(0, 15), Color32(b->NormalColor()));
  EXPECT_EQ(round.Pixel(40, 29), Color32(b->NormalColor()));
  const TColor32 edge = round.Pixel(2, 2);  // on the corner arc: partly covered
  EXPECT_NE(edge, Color32(kFormColor));
  EXPECT_NE(edge, Color32(b->NormalColor()));
}

TEST_F(ColorButtonTest, HotImageWhileHotOrPressed) {
  auto* b = Make<TKxSkinColorButton>(10, 10, 80, 30);
  b->SetCaption("");
  b->SetImage("KxSkinSearch_icon");
  TBitmap32 normalPlain, pressedPlain;
  normalPlain.Assign(Painted(b));
  b->SetDown(true);
  pressedPlain.Assign(Painted(b));
  b->SetHotImage("KxSkinCancel_18_Hot");
  auto same = [](const TBitmap32& a, const TBitmap32& c) {
    return a.Width() == c.Width() && a.Height() == c.Height() &&
           std::equal(a.Bits(), a.Bits() + a.Width() * a.Height(), c.Bits());
  };
  EXPECT_FALSE(same(Painted(b), pressedPlain));  // pressed: the hot icon
  b->SetDown(false);
  EXPECT_TRUE(same(Painted(b), normalPlain));  // normal: the plain icon
}

TEST_F(ColorButtonTest, CornerButtonDefaultsAndSquareCorners) {
  auto* b = Make<TKxSkinCornerButton>(10, 10, 80, 30);
  EXPECT_EQ(b->RoundSize(), 10);
  EXPECT_EQ(b->PressedOffset(), 0);
  EXPECT_TRUE(b->RoundFrame());
  EXPECT_EQ(b->BorderSides(), (TSides{sdLeft, sdTop, sdRight, sdBottom}));
  b->SetCaption("");
  b->SetCorners(TKxCorners{TopLeft, TopRight});
  TBitmap32& bmp = Painted(b);
  const TColor32 border = Color32(b->BorderColor());
  // Square bottom corners with one-pixel edges, rounded top corners.
  EXPECT_EQ(bmp.Pixel(0, 29), border);
  EXPECT_EQ(bmp.Pixel(79, 29), border);
  EXPECT_EQ(bmp.Pixel(0, 25), border);
  EXPECT_EQ(bmp.Pixel(5, 29), border);
  EXPECT_EQ(bmp.Pixel(0, 0), Color32(kFormColor));
  EXPECT_EQ(bmp.Pixel(79, 0), Color32(kFormColor));
  // The straight edges are bordered, the inside keeps the fill.
  EXPECT_EQ(bmp.Pixel(40, 0), border);
  EXPECT_EQ(bmp.Pixel(0, 15), border);
  EXPECT_EQ(bmp.Pixel(40, 15), Color32(b->NormalColor()));
}

TEST_F(ColorButtonTest, CornerButtonWithoutBordersHasNoOutline) {
  auto* b = Make<TKxSkinCornerButton>(10, 10, 80, 30);
  b->SetCaption("");
  b->SetBorderSides(TSides{});
  TBitmap32& bmp = Painted(b);
  EXPECT_EQ(bmp.Pixel(40, 0), Color32(b->NormalColor()));
  EXPECT_EQ(bmp.Pixel(0, 15), Color32(b->NormalColor()));
  EXPECT_EQ(bmp.Pixel(0, 0), Color32(kFormColor));
}

TEST_F(ColorButtonTest, SwitchFlipsOnPressNotOnTheDoubleClick) {
  auto* s = Make<TKxSkinSwitchButton>(10, 10, 34, 18);
  int changes = 0;
  s->OnChanged = [&](TObject*) { ++changes; };
  Press(s, 10, 9, true);
  EXPECT_TRUE(s->Checked());  // on the press already
  EXPECT_TRUE(TKxSkinSwitchButtonTestProbe::MouseDown(*s));
  Press(s, 10, 9, false);
  EXPECT_FALSE(TKxSkinSwitchButtonTestProbe::MouseDown(*s));
  Press(s, 10, 9, true);  // within the double-click time: a double click
  Press(s, 10, 9, false);
  EXPECT_TRUE(s->Checked());
  EXPECT_EQ(changes, 1);
  kxwin::RunFor(1000);
  Press(s, 10, 9, true);
  Press(s, 10, 9, false);
  EXPECT_FALSE(s->Checked());
  EXPECT_EQ(changes, 2);
  EXPECT_TRUE(s->Focused());  // a press gives it the focus
}

TEST_F(ColorButtonTest, SwitchSpaceOnlyWhenItMayTakeTheFocus) {
  auto* s = Make<TKxSkinSwitchButton>(10, 10, 34, 18);
  int changes = 0;
  s->OnChanged = [&](TObject*) { ++changes; };
  s->SetFocus();
  kxwin::PumpMessages();
  kxwin::InjectKeyPress(VK_SPACE);
  kxwin::PumpMessages();
  EXPECT_TRUE(s->Checked());
  EXPECT_EQ(changes, 1);
  s->SetCanFocused(false);
  kxwin::InjectKeyPress(VK_SPACE);
  kxwin::PumpMessages();
  EXPECT_TRUE(s->Checked());
  EXPECT_EQ(changes, 1);
}

TEST_F(ColorButtonTest, SwitchDrawsTheStripOfItsStateAndCaption) {
  auto* s = Make<TKxSkinSwitchButton>(10, 10, 90, 20);
  const TColor32 off = Painted(s).Pixel(10, 10);
  s->SetChecked(true);
  const TColor32 on = Painted(s).Pixel(10, 10);
  EXPECT_NE(off, on);
  // With the caption on the left the switch moves right of the text.
  s->SetCaptionVisible(true);
  TBitmap32& b = Painted(s);
  EXPECT_EQ(b.Pixel(2, 10), Color32(kFormColor));
  // A strip that does not resolve draws nothing at all, not even the caption.
  s->ImageON()->SetImage("NoSuchImage");
  TBitmap32& none = Painted(s);
  for (int x = 0; x < 90; x += 3) EXPECT_EQ(none.Pixel(x, 10), Color32(kFormColor));
}

}  // namespace

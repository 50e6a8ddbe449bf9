// Panels, the border panel and the expand box: fills over the parent's pixels, borders per side,
// gradient bands, the hot frame of the border panel and collapsing the expand box by its title.
#include <gtest/gtest.h>

#include <vector>

#include "controls_probe.h"
#include "uKxSkinExpandBox.h"
#include "uKxSkinPanel.h"
#include "vcl/Forms.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "win/Desktop.h"
#include "win/Windows.h"
#include "plainform_fixture.h"

namespace {

constexpr int kFormX = 100, kFormY = 100;
constexpr TColor kFormColor = 0x2040C0;  // $00BBGGRR: a brick red

class PanelTest : public PlainFormTest {
 protected:
  PanelTest() : PlainFormTest(kFormColor, kFormX, kFormY) {}
};

TColor32 Opaque(TColor c) { return Color32(c); }

TEST_F(PanelTest, TransparentPanelShowsTheParentAndItsDoubleBorder) {
  auto* p = Make<TKxSkinPanel>(10, 10, 40, 30);
  p->SetAlpha(0);
  TBitmap32& b = Painted(p);
  const TColor32 outer = Opaque(p->BorderColor()), inner = 0xFFFFFFFFu, parent = Opaque(kFormColor);
  EXPECT_EQ(b.Pixel(20, 15), parent);  // nothing over the parent inside
  EXPECT_EQ(b.Pixel(0, 15), outer);
  EXPECT_EQ(b.Pixel(1, 15), inner);
  EXPECT_EQ(b.Pixel(39, 15), outer);
  EXPECT_EQ(b.Pixel(38, 15), inner);
  EXPECT_EQ(b.Pixel(20, 0), outer);
  EXPECT_EQ(b.Pixel(20, 1), inner);
  EXPECT_EQ(b.Pixel(20, 29), outer);
  EXPECT_EQ(b.Pixel(20, 28), inner);
  EXPECT_EQ(b.Pixel(2, 15), parent);
}

TEST_F(PanelTest, BordersFollowTheChosenSides) {
  struct Case {
    TSides Sides;
    bool Left, Top, Right, Bottom;
  };
  const Case cases[] = {
      {TSides{}, false, false, false, false},
      {TSides{sdLeft}, true, false, false, false},
      {TSides{sdTop}, false, true, false, false},
      {TSides{sdRight}, false, false, true, false},
      {TSides{sdBottom}, false, false, false, true},
      {TSides{sdLeft, sdBottom}, true, false, false, true},
  };
  auto* p = Make<TKxSkinPanel>(10, 10, 40, 30);
  p->SetAlpha(0);
  p->SetDoubleBorder(false);
  const TColor32 outer = Opaque(p->BorderColor()), parent = Opaque(kFormColor);
  for (const Case& c : cases) {
    p->SetBorderSides(c.Sides);
    TBitmap32& b = Painted(p);
    SCOPED_TRACE(testing::Message() << "sides mask " << c.Sides.Mask());
    EXPECT_EQ(b.Pixel(0, 15), c.Left ? outer : parent);
    EXPECT_EQ(b.Pixel(20, 0), c.Top ? outer : parent);
    EXPECT_EQ(b.Pixel(39, 15), c.Right ? outer : parent);
    EXPECT_EQ(b.Pixel(20, 29), c.Bottom ? outer : parent);
    EXPECT_EQ(b.Pixel(1, 15), parent);  // single lines: nothing inside
  }
  // The client area shrinks by the border on each bordered side (2 with double borders).
  p->SetBorderSides(TSides{sdLeft, sdTop});
  p->SetDoubleBorder(true);
  auto* child = new TPanel(Form);
  child->SetParent(p);
  child->SetAlign(alClient);
  kxwin::PumpMessages();
  EXPECT_EQ(child->BoundsRect(), Rect(2, 2, 40, 30));
}

TEST_F(PanelTest, BorderLinesOfTinyPanels) {
  using L = TKxBorderLine;
  const TSides all{sdLeft, sdTop, sdRight, sdBottom};
  // A 2 x 2 panel has no room for the inner right and bottom lines.
  EXPECT_EQ(KxPanelBorderLines(2, 2, all, true),
            (std::vector<L>{{0, 0, 0, 2, false}, {1, 1, 1, 2, true}, {0, 0, 2, 0, false}, {1, 1, 2, 1, true},
                            {1, 0, 1, 2, false}, {0, 1, 2, 1, false}}));
  // One pixel wide: only the left and top lines.
  EXPECT_EQ(KxPanelBorderLines(1, 5, all, false), (std::vector<L>{{0, 0, 0, 5, false}, {0, 0, 1, 0, false}}));
}

TEST_F(PanelTest, OpaqueColourHidesTheParentAndSkipsCustomDraw) {
  auto* p = Make<TKxSkinPanel>(10, 10, 40, 30);
  p->SetBorderSides(TSides{});
  p->SetColor(clBlue);
  int customDraws = 0;
  p->OnCustomDraw = [&](TObject*, TBitmap32*) { ++customDraws; };
  p->SetAlpha(255);
  EXPECT_EQ(Painted(p).Pixel(20, 15), Opaque(clBlue));
  EXPECT_EQ(customDraws, 0);
  p->SetAlpha(128);
  const TColor32 c = Painted(p).Pixel(20, 15);
  EXPECT_EQ(customDraws, 1);
  // Half blue over the red parent.
  EXPECT_NEAR(int(c & 0xFF), (0xFF + 0x20) / 2, 2);          // blue
  EXPECT_NEAR(int((c >> 16) & 0xFF), (0x00 + 0xC0) / 2, 2);  // red
}

TEST_F(PanelTest, GradientBandsByAlignment) {
  using B = TKxGradientBand;
  EXPECT_EQ(KxGradientBands(100, 60, gaLeft), (std::vector<B>{{0, 60, 0}}));
  EXPECT_EQ(KxGradientBands(100, 60, gaRight), (std::vector<B>{{40, 100, 100}}));
  EXPECT_EQ(KxGradientBands(101, 20, gaCenter), (std::vector<B>{{30, 50, 50}, {50, 70, 50}}));
}

TEST_F(PanelTest, GradientFadesFromTheStartColourOutwards) {
  auto* p = Make<TKxSkinPanel>(10, 10, 100, 40);
  p->SetBorderSides(TSides{});
  p->SetAlpha(255);
  p->SetGradientStartColor(clBlack);
  p->SetGradientEndColor(clWhite);
  p->SetGradientDirection(gdHorizontal);
  p->SetGradientAlign(gaCenter);
  p->SetGradientSize(40);
  p->SetBackgroundFillType(ftGradient);
  TBitmap32& b = Painted(p);
  EXPECT_EQ(b.Pixel(50, 20), Opaque(clBlack));  // the start colour where the bands meet
  EXPECT_EQ(b.Pixel(49, 20), Opaque(clBlack));
  const int g10 = int(b.Pixel(10, 20) & 0xFF), g29 = int(b.Pixel(29, 20) & 0xFF), g70 = int(b.Pixel(70, 20) & 0xFF);
  EXPECT_GT(g10, g29);  // lighter towards the outer end of the band
  EXPECT_EQ(g29, g70);  // mirrored around the middle (pixels 49 and 50 both start)
  EXPECT_EQ(b.Pixel(5, 20), Opaque(kFormColor));  // outside the bands the parent shows
}

TEST_F(PanelTest, BorderPanelFrameTurnsHotWhileTheHostedControlHasTheFocus) {
  auto* bp = Make<TKxSkinBorderPanel>(10, 10, 120, 24);
  auto* edit = new TButton(Form);
  edit->SetParent(bp);
  edit->SetAlign(alClient);
  edit->OnEnter = [bp](TObject*) { bp->UpdateFrame(false, true); };
  edit->OnExit = [bp](TObject*) { bp->UpdateFrame(false, false); };
  auto* other = Make<TButton>(10, 100, 80, 20);
  kxwin::PumpMessages();
  EXPECT_EQ(edit->BoundsRect(), Rect(2, 2, 118, 22));  // the client is inset by NCSize
  const TColor32 normalEdge = Painted(bp).Pixel(60, 0);
  EXPECT_FALSE(bp->HotFrameShown());

  edit->SetFocus();
  kxwin::PumpMessages();
  EXPECT_TRUE(bp->InControl());
  EXPECT_TRUE(bp->HotFrameShown());  // the mouse is elsewhere: the focus alone makes it hot
  const TColor32 hotEdge = Painted(bp).Pixel(60, 0);
  EXPECT_NE(hotEdge, normalEdge);

  bp->SetActiveHotFrame(false);
  EXPECT_FALSE(bp->HotFrameShown());
  EXPECT_EQ(Painted(bp).Pixel(60, 0), normalEdge);
  bp->SetActiveHotFrame(true);

  other->SetFocus();
  kxwin::PumpMessages();
  EXPECT_FALSE(bp->InControl());
  EXPECT_EQ(Painted(bp).Pixel(60, 0), normalEdge);
}

TEST_F(PanelTest, BorderPanelFollowsTheMouse) {
  auto* bp = Make<TKxSkinBorderPanel>(10, 10, 120, 24);
  const TPoint inside = bp->ClientToScreen(Point(60, 12));
  kxwin::InjectMouseMove(inside.X, inside.Y);
  kxwin::PumpMessages();
  EXPECT_TRUE(bp->OverControl());
  kxwin::InjectMouseMove(kFormX + 250, kFormY + 180);
  kxwin::PumpMessages();
  EXPECT_FALSE(bp->OverControl());
}

TEST_F(PanelTest, ExpandBoxCollapsesByItsTitleOnlyWhenAllowed) {
  auto* box = Make<TKxSkinExpandBox>(10, 10, 150, 120);
  int changes = 0;
  box->OnChanged = [&](TObject*) { ++changes; };

  box->SetAllowCollapse(false);
  ClickAt(box, 40, 10);
  EXPECT_TRUE(box->Expand());
  EXPECT_EQ(box->Height(), 120);
  EXPECT_EQ(changes, 0);

  box->SetAllowCollapse(true);
  ClickAt(box, 40, 60);  // below the title: nothing
  EXPECT_TRUE(box->Expand());
  ClickAt(box, 40, 10);
  EXPECT_FALSE(box->Expand());
  EXPECT_EQ(box->Height(), box->TitleHeight() + 1);
  EXPECT_EQ(changes, 1);
  ClickAt(box, 40, 10);
  EXPECT_TRUE(box->Expand());
  EXPECT_EQ(box->Height(), 120);
  EXPECT_EQ(changes, 2);
}

TEST_F(PanelTest, ExpandBoxKeepsItsTitleHeightInRange) {
  auto* box = Make<TKxSkinExpandBox>(10, 10, 150, 60);
  box->SetTitleHeight(0);
  EXPECT_EQ(box->TitleHeight(), 1);
  box->SetTitleHeight(-7);
  EXPECT_EQ(box->TitleHeight(), 1);
  box->SetTitleHeight(500);
  EXPECT_EQ(box->TitleHeight(), 60);
  box->SetTitleHeight(25);
  // The box never gets lower than its title; with collapsing off a resize is remembered.
  box->SetHeight(10);
  EXPECT_EQ(box->Height(), 25);
  box->SetAllowCollapse(false);
  box->SetHeight(90);
  EXPECT_EQ(TKxSkinExpandBoxTestProbe::ExpandedHeight(*box), 90);
  // The client area lies below the title, inside the frame lines.
  auto* child = new TPanel(Form);
  child->SetParent(box);
  child->SetAlign(alClient);
  kxwin::PumpMessages();
  EXPECT_EQ(child->BoundsRect(), Rect(1, 25, 149, 89));
}

TEST_F(PanelTest, ExpandBoxTitleBar) {
  auto* box = Make<TKxSkinExpandBox>(10, 10, 150, 80);
  box->SetTransparent(false);
  TBitmap32& b = Painted(box);
  const TColor32 border = Opaque(box->BorderColor());
  EXPECT_EQ(b.Pixel(60, 0), border);
  EXPECT_EQ(b.Pixel(60, 24), border);  // the line under the title while expanded
  EXPECT_EQ(b.Pixel(0, 50), border);
  EXPECT_EQ(b.Pixel(149, 50), border);
  EXPECT_EQ(b.Pixel(60, 79), border);
  EXPECT_EQ(b.Pixel(60, 20), Opaque(box->TitleColor()));
  EXPECT_EQ(b.Pixel(60, 50), Opaque(box->Color()));  // below the title: the base's background
}

}  // namespace

// The skinned, tool, animated and link buttons: the frame each state shows, the grey caption of a
// disabled button, the animation played on hover and leave on the virtual clock, and the link
// button's hot font and alignment.
#include <gtest/gtest.h>

#include <vector>

#include "controls_probe.h"
#include "uKxGR32Lib.h"
#include "uKxSkinButton.h"
#include "vcl/Forms.h"
#include "win/Desktop.h"
#include "win/Windows.h"
#include "plainform_fixture.h"

namespace {

constexpr TColor kFormColor = 0xC8B4A0;

class SkinButtonTest : public PlainFormTest {
 protected:
  SkinButtonTest() : PlainFormTest(kFormColor) {}
  // Frame Index of Strip nine-block stretched over a W x H picture of the form colour.
  static TBitmap32 Stretched(TPngPictures* Strip, int Index, int W, int H) {
    TBitmap32 ref(W, H);
    ref.Clear(Color32(kFormColor));
    TKxSkinImage frame;
    if (Strip->GetImageByIndex(Index, &frame)) StretchBitmap(&frame, &ref, false);
    return ref;
  }
  static bool Same(const TBitmap32& A, const TBitmap32& B) {
    if (A.Width() != B.Width() || A.Height() != B.Height()) return false;
    for (int y = 0; y < A.Height(); ++y)
      for (int x = 0; x < A.Width(); ++x)
        if (A.Pixel(x, y) != B.Pixel(x, y)) return false;
    return true;
  }
};

TEST_F(SkinButtonTest, SkinButtonShowsTheFrameOfEachState) {
  auto* b = Make<TKxSkinButton>(10, 10, 75, 27);
  b->SetCaption("");
  TPngPictures* p = b->Pictures();
  EXPECT_EQ(p->Image(), "KxSkinButton");
  EXPECT_EQ(p->Count(), 5);
  EXPECT_TRUE(p->Active());
  EXPECT_TRUE(Same(Painted(b), Stretched(p, 0, 75, 27)));  // normal
  MoveOver(b, 30, 10);
  EXPECT_TRUE(Same(Painted(b), Stretched(p, 1, 75, 27)));  // hot
  MoveAway();
  b->SetDown(true);
  EXPECT_TRUE(Same(Painted(b), Stretched(p, 2, 75, 27)));  // pressed look
  b->SetDown(false);
  b->SetEnabled(false);
  EXPECT_TRUE(Same(Painted(b), Stretched(p, 3, 75, 27)));  // disabled
  // The four looks differ from each other.
  EXPECT_FALSE(Same(Stretched(p, 0, 75, 27), Stretched(p, 1, 75, 27)));
  EXPECT_FALSE(Same(Stretched(p, 0, 75, 27), Stretched(p, 2, 75, 27)));
  EXPECT_FALSE(Same(Stretched(p, 0, 75, 27), Stretched(p, 3, 75, 27)));
}

TEST_F(SkinButtonTest, DisabledSkinButtonCaptionIsGrey) {
  auto* b = Make<TKxSkinButton>(10, 10, 100, 30);
  b->SetCaption("MMMM");
  b->Font()->SetSize(12);
  b->SetEnabled(false);
  const TBitmap32& bmp = Painted(b);
  int grey = 0;
  for (int y = 0; y < bmp.Height(); ++y)
    for (int x = 0; x < bmp.Width(); ++x)
      if ((bmp.Pixel(x, y) & 0xFFFFFFu) == 0xB2B2B2u) ++grey;
  EXPECT_GT(grey, 10);
}

TEST_F(SkinButtonTest, ToolButtonHasNoDisabledFrame) {
  auto* b = Make<TKxSkinToolButton>(10, 10, 40, 30);
  TPngPictures* p = b->Pictures();
  EXPECT_EQ(p->Image(), "KxSkinFlatBtn");
  EXPECT_EQ(p->Count(), 3);
  EXPECT_TRUE(Same(Painted(b), Stretched(p, 0, 40, 30)));
  MoveOver(b, 20, 15);
  EXPECT_TRUE(Same(Painted(b), Stretched(p, 1, 40, 30)));
  MoveAway();
  b->SetDown(true);
  EXPECT_TRUE(Same(Painted(b), Stretched(p, 2, 40, 30)));
  b->SetDown(false);
  b->SetEnabled(false);
  EXPECT_TRUE(Same(Painted(b), Stretched(p, 0, 40, 30)));  // the normal frame
}

TEST_F(SkinButtonTest, ToolButtonIconMovesWhenPressed) {
  auto* b = Make<TKxSkinToolButton>(10, 10, 40, 30);
  b->Pictures()->SetActive(false);  // only the icon
  b->SetImage("KxSkinSearch_icon");
  const TKxSkinImage* icon = KxLookupImage("KxSkinSearch_icon", true);
  ASSERT_NE(icon, nullptr);
  TBitmap32 normal;
  normal.Assign(Painted(b));
  b->SetDown(true);
  const TBitmap32& pressed = Painted(b);
  // The pressed picture is the normal one moved by PressedOffset (1) on both axes.
  for (int y = 0; y + 1 < icon->Height(); ++y)
    for (int x = 0; x + 1 < icon->Width(); ++x) ASSERT_EQ(pressed.Pixel(x + 1, y + 1), normal.Pixel(x, y));
}

TEST_F(SkinButtonTest, AnimateButtonTimerInterval) {
  auto* b = Make<TKxSkinAnimateButton>(10, 10, 48, 48);
  b->Animate()->SetPicture("KxSkinButton");
  b->Animate()->SetCount(8);
  EXPECT_EQ(TKxSkinAnimateButtonTestProbe::FrameCount(*b), 8);
  EXPECT_EQ(TKxSkinAnimateButtonTestProbe::Timer(*b)->Interval(), 10u);  // 80 div 8
  b->Animate()->SetCount(20);
  EXPECT_EQ(TKxSkinAnimateButtonTestProbe::Timer(*b)->Interval(), 5u);  // 80 div 20 = 4, raised to 5
  b->SetAnimateSpeed(300);
  EXPECT_EQ(TKxSkinAnimateButtonTestProbe::Timer(*b)->Interval(), 15u);
  // A name that does not resolve keeps the frames.
  b->Animate()->SetPicture("NoSuchStrip");
  EXPECT_EQ(TKxSkinAnimateButtonTestProbe::FrameCount(*b), 20);
  b->Animate()->SetCount(0);
  EXPECT_EQ(TKxSkinAnimateButtonTestProbe::FrameCount(*b), 0);
}

TEST_F(SkinButtonTest, AnimateButtonPlaysOnHoverAndBackOnLeave) {
  auto* b = Make<TKxSkinAnimateButton>(10, 10, 48, 48);
  b->Animate()->SetPicture("KxSkinButton");
  b->Animate()->SetCount(5);  // interval 16 ms
  const std::uint64_t step = TKxSkinAnimateButtonTestProbe::Timer(*b)->Interval();
  std::vector<int> seen;
  auto tick = [&] {
    kxwin::RunFor(step);
    seen.push_back(TKxSkinAnimateButtonTestProbe::CurrentFrame(*b));
  };
  MoveOver(b, 20, 20);
  for (int i = 0; i < 6; ++i) tick();
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 4}));
  EXPECT_FALSE(TKxSkinAnimateButtonTestProbe::Timer(*b)->Enabled());  // stopped on the last frame
  seen.clear();
  MoveAway();
  for (int i = 0; i < 6; ++i) tick();
  EXPECT_EQ(seen, (std::vector<int>{4, 3, 2, 1, 0, 0}));
  EXPECT_FALSE(TKxSkinAnimateButtonTestProbe::Timer(*b)->Enabled());
  // Leaving half-way and coming back restarts at frame 0.
  seen.clear();
  MoveOver(b, 20, 20);
  tick();
  tick();
  tick();
  MoveAway();
  tick();
  MoveOver(b, 20, 20);
  tick();
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 0}));
}

TEST_F(SkinButtonTest, LinkButtonUsesTheHotFontUnderTheMouse) {
  auto* l = Make<TKxURLButton>(10, 10, 100, 20);
  l->SetCaption("MMMM");
  l->Font()->SetColor(clBlack);
  EXPECT_EQ(l->FontHot()->Color(), clBlue);
  EXPECT_EQ(l->Cursor(), crHandPoint);
  // Pixels clearly bluer than red (text of the blue hot font).
  auto bluish = [](const TBitmap32& B) {
    int n = 0;
    for (int y = 0; y < B.Height(); ++y)
      for (int x = 0; x < B.Width(); ++x) {
        const TColor32 c = B.Pixel(x, y);
        if (int(c & 0xFF) > int((c >> 16) & 0xFF) + 60) ++n;
      }
    return n;
  };
  EXPECT_EQ(bluish(Painted(l)), 0);
  int enter = 0;
  l->OnMouseEnter = [&](TObject*) { ++enter; };
  MoveOver(l, 5, 5);
  EXPECT_TRUE(TKxURLButtonTestProbe::MouseIn(*l));
  EXPECT_GT(bluish(Painted(l)), 10);
  EXPECT_EQ(enter, 0);  // the platform's enter event is not raised
}

TEST_F(SkinButtonTest, LinkButtonBottomAlignment) {
  auto* l = Make<TKxURLButton>(10, 10, 100, 20);
  l->SetCaption("Mm");
  l->Font()->SetColor(clBlack);
  l->SetAutoSize(false);
  l->SetBounds(10, 10, 100, 50);
  l->SetAlignmentVertical(taAlignBottom);
  const TBitmap32& b = Painted(l);
  int first = -1;
  for (int y = 0; y < b.Height() && first < 0; ++y)
    for (int x = 0; x < b.Width(); ++x)
      if ((b.Pixel(x, y) & 0xFF) < 0x80) {
        first = y;
        break;
      }
  EXPECT_GE(first, 50 - KxTextExtent(l->Font(), "Mm").cy);
}

}  // namespace

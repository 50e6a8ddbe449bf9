// The skinned scroll bar: thumb geometry, the value model and its events, thumb drags, the arrow and
// page auto-repeat on the window layer's clock, keys and wheel of a focusable bar, auto-hide and
// the binding control going away first. The bars use the default skin (arrows 9 long, track and
// thumbs 10 thick).
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "plainform_fixture.h"
#include "scrollbar_probe.h"
#include "uKxSkinScrollBar.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "win/Desktop.h"
#include "win/Windows.h"

namespace {

using Probe = TKxSkinScrollBarTestProbe;

class ScrollBarTest : public PlainFormTest {
 protected:
  ScrollBarTest() : PlainFormTest(0x808080) {}

  // A vertical bar 200 high at (20, 0), range 0..100 without a page.
  TKxSkinScrollBar* Vertical(int Height = 200) {
    auto* b = Make<TKxSkinScrollBar>(20, 0, 10, Height);
    b->SetKind(sbVertical);
    b->SetBounds(20, 0, 10, Height);
    kxwin::PumpMessages();
    b->CalcRects();
    return b;
  }
  // A horizontal bar 200 long at (40, 100).
  TKxSkinScrollBar* Horizontal() {
    auto* b = Make<TKxSkinScrollBar>(40, 100, 200, 19);
    b->CalcRects();
    return b;
  }
  static void Press(TControl* C, int X, int Y) {
    const TPoint p = C->ClientToScreen(Point(X, Y));
    kxwin::InjectMouseMove(p.X, p.Y);
    kxwin::InjectMouseButton(kxwin::MouseButton::Left, true, p.X, p.Y);
    kxwin::PumpMessages();
  }
  static void Release(TControl* C, int X, int Y) {
    const TPoint p = C->ClientToScreen(Point(X, Y));
    kxwin::InjectMouseButton(kxwin::MouseButton::Left, false, p.X, p.Y);
    kxwin::PumpMessages();
  }
};

// ----- geometry ----------------------------------------------------------------------------------

TEST(ScrollThumbLayout, ThumbFollowsLengthRangePageAndPosition) {
  struct Case {
    const char* Name;
    TScrollBarKind Kind;
    int TrackStart, TrackEnd, Min, Max, Page, Pos;
    int Length, Start, End;
  };
  const Case cases[] = {
      // No page: a 21-long thumb whose centre runs from 19 to 181 on the track 9..191.
      {"no page, start", sbVertical, 9, 191, 0, 100, 0, 0, 21, 9, 29},
      {"no page, middle", sbVertical, 9, 191, 0, 100, 0, 50, 21, 90, 110},
      {"no page, end", sbVertical, 9, 191, 0, 100, 0, 100, 21, 171, 191},
      {"no page, one step", sbVertical, 9, 191, 0, 100, 0, 1, 21, 11, 31},  // round(1.62) = 2
      {"no page, offset range", sbHorizontal, 9, 191, -50, 50, 0, 0, 21, 90, 110},
      {"empty range", sbVertical, 9, 191, 7, 7, 0, 7, 21, 9, 29},
      // A page: the page's share of the track, at least 21.
      {"page 10 of 100 raised to 21", sbVertical, 9, 191, 0, 99, 10, 0, 21, 9, 29},
      {"page 10, last position", sbVertical, 9, 191, 0, 99, 10, 90, 21, 171, 191},
      {"page 50 of 100", sbVertical, 9, 191, 0, 99, 50, 25, 91, 55, 145},
      {"half a pixel rounds to even, up", sbVertical, 0, 182, 0, 3, 1, 0, 46, 0, 46},
      {"half a pixel rounds to even, down", sbVertical, 0, 182, 0, 3, 3, 0, 136, 0, 136},
      // The page covers the whole range, or more: the thumb fills the track.
      {"page covers range, vertical", sbVertical, 9, 191, 0, 99, 100, 0, 182, 9, 191},
      {"page twice the range, horizontal", sbHorizontal, 9, 191, 0, 49, 100, 0, 182, 9, 191},
      {"page ten times the range, vertical", sbVertical, 9, 191, 0, 9, 100, 0, 182, 9, 191},
      {"page one short of the range", sbVertical, 9, 191, 0, 100, 100, 1, 180, 11, 191},
      // A track shorter than the shortest thumb keeps the shortest thumb.
      {"short track", sbVertical, 9, 19, 0, 99, 50, 0, 21, 9, 29},
      // 32-bit extremes neither overflow nor lose the middle.
      {"full 32-bit range", sbVertical, 9, 191, INT_MIN, INT_MAX, 0, 0, 21, 90, 110},
      {"full 32-bit range, end", sbVertical, 9, 191, INT_MIN, INT_MAX, 0, INT_MAX, 21, 171, 191},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TKxScrollThumb t =
        KxScrollThumbLayout(c.Kind, c.TrackStart, c.TrackEnd, c.Min, c.Max, c.Page, c.Pos, KxScrollMinThumb);
    EXPECT_EQ(t.Length, c.Length);
    EXPECT_EQ(t.Start, c.Start);
    EXPECT_EQ(t.End, c.End);
    EXPECT_EQ(t.Offset1, c.TrackStart + c.Length / 2);
    EXPECT_EQ(t.Offset2, c.TrackEnd - c.Length / 2);
  }
}

TEST(ScrollThumbLayout, DragPositionScalesTravelToTheRange) {
  struct Case {
    const char* Name;
    int Delta, OldBOffset, Offset1, Offset2, Min, Max, Page;
    int Expected;
  };
  const Case cases[] = {
      {"no move", 0, 81, 19, 181, 0, 100, 0, 50},
      {"16 down", 16, 81, 19, 181, 0, 100, 0, 60},  // 97 / 162 * 100 = 59.9
      {"last pixel before the end", 80, 81, 19, 181, 0, 100, 0, 99},
      {"at the end", 81, 81, 19, 181, 0, 100, 0, 100},
      {"past the end", 500, 81, 19, 181, 0, 100, 0, 100},
      {"past the start", -500, 81, 19, 181, 0, 100, 0, 0},
      {"offset range", 0, 81, 19, 181, 100, 200, 0, 150},
      {"page: range less the page", 0, 81, 19, 181, 0, 99, 10, 45},
      {"page: end", 81, 81, 19, 181, 0, 99, 10, 90},
      {"half rounds to even, down", 0, 81, 19, 181, 0, 5, 0, 2},
      {"half rounds to even, up", 0, 81, 19, 181, 0, 7, 0, 4},
      {"no travel", 30, 0, 50, 50, 0, 100, 0, 0},
      {"32-bit range end", 81, 81, 19, 181, INT_MIN, INT_MAX, 0, INT_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(KxScrollDragPosition(c.Delta, c.OldBOffset, c.Offset1, c.Offset2, c.Min, c.Max, c.Page), c.Expected);
  }
}

TEST_F(ScrollBarTest, SkinGivesThicknessArrowsAndTrack) {
  auto* h = Make<TKxSkinScrollBar>(10, 10, 200, 19);
  EXPECT_EQ(h->Height(), 10);  // the horizontal track image's height
  EXPECT_EQ(h->Width(), 200);
  auto* v = Vertical();
  EXPECT_EQ(v->Width(), 10);
  EXPECT_EQ(v->Buttons(KxScrollDecArrow).R, Rect(0, 0, 10, 9));
  EXPECT_EQ(v->Buttons(KxScrollIncArrow).R, Rect(0, 191, 10, 200));
  EXPECT_EQ(v->TrackRect(), Rect(0, 9, 10, 191));
  v->SetPosition(50);
  v->CalcRects();
  EXPECT_EQ(Probe::Offset1(*v), 19);
  EXPECT_EQ(Probe::Offset2(*v), 181);
  EXPECT_EQ(v->ThumbRect(), Rect(0, 90, 10, 110));
  h->CalcRects();
  EXPECT_EQ(h->Buttons(KxScrollDecArrow).R, Rect(0, 0, 9, 10));
  EXPECT_EQ(h->Buttons(KxScrollIncArrow).R, Rect(191, 0, 200, 10));
  EXPECT_EQ(h->ThumbRect(), Rect(9, 0, 29, 10));
  // Turning a bar swaps its sides; the skin then sets the new thickness.
  h->SetKind(sbVertical);
  EXPECT_EQ(h->Width(), 10);
  EXPECT_EQ(h->Height(), 200);
}

TEST_F(ScrollBarTest, PaintsTrackThumbAndArrowsOnlyWhileTheMouseIsOver) {
  auto* v = Vertical();
  v->SetPosition(50);
  TBitmap32& b = Painted(v);
  const TColor32 parent = Color32(TColor(0x808080));
  const TColor32 trackPixel = b.Pixel(5, 60);
  const TColor32 thumbPixel = b.Pixel(5, 100);
  EXPECT_NE(thumbPixel, trackPixel);
  EXPECT_EQ(b.Pixel(5, 4), parent);  // no arrow at rest
  MoveOver(v, 5, 150);
  TBitmap32& over = Painted(v);
  EXPECT_NE(over.Pixel(5, 4), parent);  // both arrows show while the mouse is over the bar
  EXPECT_NE(over.Pixel(5, 195), parent);
  MoveAway();
  v->SetEnabled(false);
  TBitmap32& off = Painted(v);
  EXPECT_EQ(off.Pixel(5, 100), trackPixel);  // a disabled bar draws the track but no thumb
}

// ----- value model -----------------------------------------------------------------------------

TEST_F(ScrollBarTest, PositionClampsAndReportsOnlyChanges) {
  auto* b = Horizontal();
  int changes = 0;
  b->OnChange = [&](TObject*) { ++changes; };
  struct Step {
    int Set, Expected, Changes;
  };
  const Step steps[] = {{50, 50, 1}, {50, 50, 1}, {101, 100, 2}, {100, 100, 2}, {-1, 0, 3}, {0, 0, 3}};
  for (const Step& s : steps) {
    b->SetPosition(s.Set);
    EXPECT_EQ(b->Position(), s.Expected) << "set " << s.Set;
    EXPECT_EQ(changes, s.Changes) << "set " << s.Set;
  }
  // With a page the last position is Max - PageSize + 1.
  b->SetRange(0, 99, 10, 0);
  b->SetPosition(91);
  EXPECT_EQ(b->Position(), 90);
  EXPECT_EQ(b->MaxPosition(), 90);
}

TEST_F(ScrollBarTest, SetRangeStoresAnInRangePositionSilently) {
  auto* b = Horizontal();
  int changes = 0;
  b->OnChange = [&](TObject*) { ++changes; };
  b->SetRange(0, 200, 20, 181);  // the last position inside
  EXPECT_EQ(b->Position(), 181);
  EXPECT_EQ(changes, 0);
  b->SetRange(0, 200, 20, 182);  // the first outside goes through SetPosition
  EXPECT_EQ(b->Position(), 181);
  EXPECT_EQ(changes, 0);  // clamped to the position it already had
  b->SetRange(0, 100, 20, 182);
  EXPECT_EQ(b->Position(), 81);
  EXPECT_EQ(changes, 1);
  b->SetRange(10, 100, 20, 9);
  EXPECT_EQ(b->Position(), 10);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(b->Min(), 10);
  EXPECT_EQ(b->Max(), 100);
  EXPECT_EQ(b->PageSize(), 20);
}

TEST_F(ScrollBarTest, MinMaxAndPageKeepThePositionAbsolute) {
  auto* b = Horizontal();
  int changes = 0;
  b->OnChange = [&](TObject*) { ++changes; };
  b->SetRange(100, 200, 10, 150);
  // A maximum that still leaves room for the page at the position keeps the position.
  b->SetMax(180);
  EXPECT_EQ(b->Position(), 150);
  b->SetMax(160);  // the last maximum that keeps 150: 160 - 10 + 1 = 151
  EXPECT_EQ(b->Position(), 150);
  b->SetMax(158);  // the upper limit drops to 149
  EXPECT_EQ(b->Position(), 149);
  b->SetMax(50);  // below Min: the position stops at Min
  EXPECT_EQ(b->Position(), 100);
  EXPECT_EQ(changes, 0);

  b->SetRange(100, 200, 10, 150);
  b->SetPageSize(51);  // 150 + 51 = 201 <= 201: accepted
  EXPECT_EQ(b->PageSize(), 51);
  b->SetPageSize(52);  // one more would put the position past the end
  EXPECT_EQ(b->PageSize(), 51);
  b->SetPageSize(-1);
  EXPECT_EQ(b->PageSize(), 51);
  b->SetPageSize(0);
  EXPECT_EQ(b->PageSize(), 0);

  b->SetMin(160);  // the position rises to a new minimum
  EXPECT_EQ(b->Position(), 160);
  b->SetMin(0);
  EXPECT_EQ(b->Position(), 160);
  b->SetMax(100);  // without a page the position drops to Max
  EXPECT_EQ(b->Position(), 100);
  EXPECT_EQ(changes, 0);
}

TEST_F(ScrollBarTest, PositionsAre32Bit) {
  auto* b = Horizontal();
  b->SetRange(0, 3000000, 100000, 2900001);
  EXPECT_EQ(b->Position(), 2900001);
  b->SetRange(INT_MIN, INT_MAX, 0, 0);
  b->SetPosition(INT_MAX);
  EXPECT_EQ(b->Position(), INT_MAX);
  b->SetSmallChange(10);
  b->CalcRects();
  // A step past the end stays at the end instead of wrapping round.
  Press(b, b->Buttons(KxScrollIncArrow).R.Left + 4, 5);
  Release(b, b->Buttons(KxScrollIncArrow).R.Left + 4, 5);
  EXPECT_EQ(b->Position(), INT_MAX);
  b->SetPosition(INT_MIN);
  Press(b, 4, 5);
  Release(b, 4, 5);
  EXPECT_EQ(b->Position(), INT_MIN);
}

// ----- mouse -------------------------------------------------------------------------------------

TEST_F(ScrollBarTest, ThumbDragFollowsTheMouseAndReportsItsEnd) {
  auto* v = Vertical();
  v->SetPosition(50);
  v->CalcRects();
  int last = 0;
  v->OnLastChange = [&](TObject*) { ++last; };
  Press(v, 5, 100);
  EXPECT_TRUE(v->Dragging());
  EXPECT_TRUE(v->Buttons(KxScrollThumb).Down);
  struct Step {
    int Y, Expected;
  };
  // Moves keep the capture even outside the bar; the ends are pinned.
  const Step steps[] = {{116, 60}, {180, 99}, {181, 100}, {600, 100}, {100, 50}, {20, 1}, {19, 0}, {-300, 0}};
  for (const Step& s : steps) {
    MoveOver(v, 5, s.Y);
    EXPECT_EQ(v->Position(), s.Expected) << "y " << s.Y;
  }
  EXPECT_EQ(last, 0);
  Release(v, 5, 19);
  EXPECT_FALSE(v->Dragging());
  EXPECT_FALSE(v->Buttons(KxScrollThumb).Down);
  EXPECT_EQ(last, 1);
  // A press elsewhere ends with no OnLastChange.
  Press(v, 5, 195);
  Release(v, 5, 195);
  EXPECT_EQ(last, 1);
}

TEST_F(ScrollBarTest, PagedThumbDragCoversRangeLessThePage) {
  auto* h = Horizontal();
  h->SetRange(0, 99, 10, 0);
  h->CalcRects();
  EXPECT_EQ(h->ThumbRect(), Rect(9, 0, 29, 10));
  Press(h, 19, 5);
  MoveOver(h, 19 + 81, 5);
  EXPECT_EQ(h->Position(), 45);
  MoveOver(h, 19 + 162, 5);
  EXPECT_EQ(h->Position(), 90);
  Release(h, 19 + 162, 5);
}

TEST_F(ScrollBarTest, ArrowRepeatRunsOnTheClockWhileHeld) {
  auto* v = Vertical();
  std::vector<std::uint64_t> at;
  const std::uint64_t t0 = kxwin::ClockNow();
  v->OnChange = [&](TObject*) { at.push_back(kxwin::ClockNow() - t0); };
  Press(v, 5, 195);  // the down arrow steps at once
  EXPECT_EQ(v->Position(), 1);
  EXPECT_EQ(v->RepeatMode(), stmIncArrow);
  kxwin::RunFor(KxScrollFirstRepeatDelay - 1);
  EXPECT_TRUE(Probe::WaitMode(*v));
  kxwin::RunFor(1);  // the first tick only arms the repeat
  EXPECT_FALSE(Probe::WaitMode(*v));
  EXPECT_EQ(v->Position(), 1);
  kxwin::RunFor(KxScrollRepeatInterval - 1);
  EXPECT_EQ(v->Position(), 1);
  kxwin::RunFor(1);
  EXPECT_EQ(v->Position(), 2);
  kxwin::RunFor(2 * KxScrollRepeatInterval);
  EXPECT_EQ(v->Position(), 4);
  Release(v, 5, 195);
  EXPECT_EQ(v->RepeatMode(), stmNone);
  kxwin::RunFor(500);
  EXPECT_EQ(v->Position(), 4);
  EXPECT_EQ(at, (std::vector<std::uint64_t>{0, 61, 111, 161}));

  // The up arrow steps back the same way.
  Press(v, 5, 4);
  EXPECT_EQ(v->Position(), 3);
  kxwin::RunFor(KxScrollFirstRepeatDelay + KxScrollRepeatInterval);
  EXPECT_EQ(v->Position(), 2);
  Release(v, 5, 4);
}

TEST_F(ScrollBarTest, MovingOffAHeldArrowPausesItsRepeat) {
  auto* v = Vertical();
  Press(v, 5, 195);
  kxwin::RunFor(KxScrollFirstRepeatDelay + KxScrollRepeatInterval);
  EXPECT_EQ(v->Position(), 2);
  MoveOver(v, 5, 150);  // off the arrow, still held
  EXPECT_FALSE(v->Buttons(KxScrollIncArrow).MouseIn);
  kxwin::RunFor(300);
  EXPECT_EQ(v->Position(), 2);
  MoveOver(v, 5, 195);  // back on: the repeat resumes at the repeat period
  EXPECT_TRUE(v->Buttons(KxScrollIncArrow).MouseIn);
  kxwin::RunFor(KxScrollRepeatInterval);
  EXPECT_EQ(v->Position(), 3);
  Release(v, 5, 195);
}

TEST_F(ScrollBarTest, ArrowEventsReplaceTheSmallStep) {
  auto* v = Vertical();
  v->SetPosition(10);
  v->SetSmallChange(5);
  int up = 0, down = 0;
  v->OnUpButtonClick = [&](TObject*) { ++up; };
  Press(v, 5, 195);
  Release(v, 5, 195);
  EXPECT_EQ(up, 1);
  EXPECT_EQ(v->Position(), 10);  // the handler did not move it
  Press(v, 5, 4);
  Release(v, 5, 4);
  EXPECT_EQ(v->Position(), 5);  // no handler for the other arrow: the small step
  v->OnDownButtonClick = [&](TObject*) { ++down; };
  Press(v, 5, 4);
  kxwin::RunFor(KxScrollFirstRepeatDelay + KxScrollRepeatInterval);
  Release(v, 5, 4);
  EXPECT_EQ(down, 2);  // the press and one repeat
  EXPECT_EQ(v->Position(), 5);
}

TEST_F(ScrollBarTest, PageRepeatStopsWhenTheThumbReachesTheCursor) {
  auto* v = Vertical();
  v->SetLargeChange(10);
  int pageDown = 0;
  v->OnPageDown = [&](TObject*) { ++pageDown; };
  Press(v, 5, 150);
  EXPECT_EQ(v->Position(), 10);
  EXPECT_EQ(pageDown, 1);
  EXPECT_EQ(v->RepeatMode(), stmPageInc);
  kxwin::RunFor(KxScrollFirstRepeatDelay + 6 * KxScrollRepeatInterval);
  EXPECT_EQ(v->Position(), 70);  // thumb 142 long: its bottom (142) is still above 150
  kxwin::RunFor(KxScrollRepeatInterval);
  EXPECT_EQ(v->Position(), 80);  // now it covers the cursor (bottom 159)
  EXPECT_EQ(v->RepeatMode(), stmPageInc);
  kxwin::RunFor(KxScrollRepeatInterval);  // this tick finds the thumb past the cursor and stops
  EXPECT_EQ(v->RepeatMode(), stmNone);
  kxwin::RunFor(500);
  EXPECT_EQ(v->Position(), 80);
  EXPECT_EQ(pageDown, 8);
  Release(v, 5, 150);

  // Toward the start the same, with OnPageUp.
  int pageUp = 0;
  v->OnPageUp = [&](TObject*) { ++pageUp; };
  Press(v, 5, 20);
  EXPECT_EQ(v->Position(), 70);
  kxwin::RunFor(1000);
  EXPECT_EQ(v->RepeatMode(), stmNone);
  EXPECT_EQ(v->Position(), 0);
  EXPECT_EQ(pageUp, 8);
  Release(v, 5, 20);
}

TEST_F(ScrollBarTest, HoverMarksOnePartAtATime) {
  auto* v = Vertical();
  v->SetPosition(50);
  Painted(v);
  MoveOver(v, 5, 100);
  EXPECT_EQ(Probe::ActiveButton(*v), KxScrollThumb);
  EXPECT_TRUE(v->Buttons(KxScrollThumb).MouseIn);
  MoveOver(v, 5, 8);  // last pixel row of the up arrow
  EXPECT_EQ(Probe::ActiveButton(*v), KxScrollDecArrow);
  EXPECT_FALSE(v->Buttons(KxScrollThumb).MouseIn);
  MoveOver(v, 5, 9);  // first row of the track
  EXPECT_EQ(Probe::ActiveButton(*v), -1);
  EXPECT_TRUE(Probe::MouseInClientRect(*v));
  MoveAway();
  EXPECT_FALSE(Probe::MouseInClientRect(*v));
  // While the thumb is held, other parts do not light up.
  Press(v, 5, 100);
  MoveOver(v, 5, 195);
  EXPECT_EQ(Probe::ActiveButton(*v), -1);
  EXPECT_FALSE(v->Buttons(KxScrollIncArrow).MouseIn);
  Release(v, 5, 195);
}

// ----- keyboard and wheel --------------------------------------------------------------------------

TEST_F(ScrollBarTest, FocusableBarStepsByKeysAndWheel) {
  auto* v = Vertical();
  v->SetCanFocused(true);
  EXPECT_TRUE(v->TabStop());
  v->SetPosition(50);
  v->SetSmallChange(3);
  Press(v, 5, 150);  // the press focuses the bar first
  Release(v, 5, 150);
  EXPECT_TRUE(v->Focused());
  const int start = v->Position();
  struct Step {
    int Vk, Delta;
  };
  const Step keys[] = {{VK_DOWN, 3}, {VK_RIGHT, 3}, {VK_UP, -3}, {VK_LEFT, -3}, {VK_HOME, 0}};
  for (const Step& k : keys) {
    const int before = v->Position();
    kxwin::InjectKeyPress(k.Vk);
    kxwin::PumpMessages();
    EXPECT_EQ(v->Position(), before + k.Delta) << "key " << k.Vk;
  }
  EXPECT_EQ(v->Position(), start);
  const TPoint c = v->ClientToScreen(Point(5, 100));
  kxwin::InjectMouseWheel(120, c.X, c.Y);  // forward scrolls toward the start
  kxwin::PumpMessages();
  EXPECT_EQ(v->Position(), start - 3);
  kxwin::InjectMouseWheel(-120, c.X, c.Y);
  kxwin::InjectMouseWheel(-240, c.X, c.Y);  // one step per message, whatever the delta
  kxwin::PumpMessages();
  EXPECT_EQ(v->Position(), start + 3);
}

TEST_F(ScrollBarTest, UnfocusableBarIgnoresKeys) {
  auto* v = Vertical();
  v->SetPosition(50);
  auto* other = Make<TKxSkinScrollBar>(100, 0, 200, 19);
  other->SetCanFocused(true);
  other->SetFocus();
  Press(v, 5, 150);
  Release(v, 5, 150);
  EXPECT_FALSE(v->Focused());
  const int pos = v->Position();
  kxwin::InjectKeyPress(VK_DOWN);
  kxwin::PumpMessages();
  EXPECT_EQ(v->Position(), pos);
}

// ----- auto-hide and links ---------------------------------------------------------------------------

TEST_F(ScrollBarTest, AutoHideShowsTheBarOnlyWithAPage) {
  auto* v = Vertical();
  v->SetAutoHide(true);
  EXPECT_FALSE(v->Visible());
  v->SetRange(0, 100, 20, 0);
  EXPECT_TRUE(v->Visible());
  v->SetRange(0, 100, 0, 0);
  EXPECT_FALSE(v->Visible());
  v->SetRange(0, 100, 20, 0);
  EXPECT_TRUE(v->Visible());
}

TEST_F(ScrollBarTest, AlignedAutoHideBarMakesTheParentRearrange) {
  auto* panel = Make<TPanel>(0, 0, 200, 150);
  auto* fill = new TPanel(Form);
  fill->SetParent(panel);
  fill->SetAlign(alClient);
  auto* v = new TKxSkinScrollBar(Form);
  v->SetKind(sbVertical);
  v->SetParent(panel);
  v->SetAlign(alRight);
  v->SetAutoHide(true);
  kxwin::PumpMessages();
  const int full = fill->Width();
  v->SetRange(0, 100, 20, 0);
  const int height = v->Height();
  kxwin::RunFor(KxScrollRealignDelay);
  EXPECT_TRUE(v->Visible());
  EXPECT_EQ(v->Height(), height);  // one less and back
  EXPECT_EQ(fill->Width(), full - v->Width());
  v->SetRange(0, 100, 0, 0);
  kxwin::RunFor(KxScrollRealignDelay);
  EXPECT_EQ(fill->Width(), full);
}

TEST_F(ScrollBarTest, BindingControlFreedFirstIsForgotten) {
  auto* v = Vertical();
  auto* host = Make<TPanel>(100, 0, 100, 100);
  v->SetBindingWinControl(host);
  EXPECT_EQ(v->BindingWinControl(), host);
  delete host;
  EXPECT_EQ(v->BindingWinControl(), nullptr);
  // And the other way round: a bar freed first leaves nothing behind in the host it named.
  auto* host2 = Make<TPanel>(100, 0, 100, 100);
  auto* bar2 = Make<TKxSkinScrollBar>(0, 150, 100, 10);
  bar2->SetBindingWinControl(host2);
  delete bar2;
  delete host2;
}

TEST_F(ScrollBarTest, BarFreedByItsOwnHandlersStopsCleanly) {
  // A host that frees the bar from its handlers: during an arrow repeat, a page repeat and a
  // range update. Nothing of the bar is touched afterwards (the sanitizer runs see it).
  auto* v = Vertical();
  v->OnChange = [&](TObject*) {
    if (v->Position() == 3) delete v;
  };
  Press(v, 5, 195);
  kxwin::RunFor(500);
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, false, 0, 0);
  kxwin::PumpMessages();
  EXPECT_EQ(Form->ControlCount(), 0);

  auto* p = Vertical();
  int pages = 0;
  p->OnPageDown = [&](TObject*) {
    if (++pages == 3) delete p;
  };
  Press(p, 5, 150);
  kxwin::RunFor(500);
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, false, 0, 0);
  kxwin::PumpMessages();
  EXPECT_EQ(pages, 3);
  EXPECT_EQ(Form->ControlCount(), 0);

  auto* r = Vertical();
  r->SetAutoHide(true);
  r->OnChange = [&](TObject*) { delete r; };
  r->SetRange(0, 100, 10, 500);
  EXPECT_EQ(Form->ControlCount(), 0);
}

TEST_F(ScrollBarTest, NewBarHasThePublishedDefaults) {
  auto* b = Horizontal();
  EXPECT_EQ(b->Kind(), sbHorizontal);
  EXPECT_EQ(b->Max(), 100);
  EXPECT_EQ(b->SmallChange(), 1);
  EXPECT_EQ(b->LargeChange(), 1);
  EXPECT_FALSE(b->AutoHide());
  EXPECT_FALSE(b->CanFocused());
  EXPECT_EQ(b->Scrollbar_bkg(), "KxSkinScrollbar_bkg");
}

}  // namespace

// The progress bar (fill, thumb, slider input, repeat on the virtual clock, keys) and the colour
// track bar (ranges, gradients, stepping by one while a track press is held, keys, Lock).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skinctrl_fixture.h"
#include "uKxHLSTrackBar.h"
#include "uKxSkinProgressBar.h"

// Static accessors that read the thumb rectangle, the track rectangle and the paging flag straight
// from a bar, for checks that no public getter covers.
struct TKxSkinProgressBarTestProbe {
  static TRect ThumbRct(const TKxSkinProgressBar& B) { return B.FThumbRct; }
  static TRect TrackRct(const TKxSkinProgressBar& B) { return B.FTrackRct; }
  static bool Paging(const TKxSkinProgressBar& B) { return B.FPaging; }
};
struct TKxHLSTrackBarTestProbe {
  static TRect ThumbRct(const TKxHLSTrackBar& B) { return B.FThumbRct; }
  static TRect TrackRct(const TKxHLSTrackBar& B) { return B.FTrackRct; }
  static bool Paging(const TKxHLSTrackBar& B) { return B.FPaging; }
};

namespace {

using PB = TKxSkinProgressBarTestProbe;
using TB = TKxHLSTrackBarTestProbe;

// Each image is filled with its own solid colour, so counting pixels of one colour tells which
// image painted them.
const TColor32 kTrack = Color32(200, 0, 0);
const TColor32 kFill = Color32(0, 180, 0);
const TColor32 kThumb = Color32(0, 0, 220);
const TColor32 kThumbHot = Color32(250, 250, 0);

// Fixture for both bars. SetUp adds the strip images the bars draw from: track and fill are 10 by
// 9, the thumb images are 8 by 13. It then creates the form that Make places controls on.
class SliderTest : public SkinCtrlTest {
 protected:
  void SetUp() override {
    SkinCtrlTest::SetUp();
    AddStrip("KxSkinBar_base", 10, 9, {kTrack});
    AddStrip("KxSkinBar_cur", 10, 9, {kFill});
    AddStrip("Thumb", 8, 13, {kThumb});
    AddStrip("ThumbHot", 8, 13, {kThumbHot});
    AddStrip("KxSkinSlider_dragBackground", 8, 13, {kThumb});
    Form = MakeForm(100, 100, 400, 200);
  }
  // Paints once right after placing the control, so its rectangles are computed before the test
  // reads them.
  template <class T>
  T* Make(int X, int Y, int W, int H) {
    T* c = new T(Form);
    c->SetParent(Form);
    c->SetBounds(X, Y, W, H);
    Paint();
    return c;
  }
  // Invalidates and then paints, so the returned buffer shows the current state. It is the
  // control's own bitmap, so the next paint overwrites what an earlier call returned.
  static TBitmap32& Painted(TKxSkinCustomControl* C) {
    C->Invalidate();
    Paint();
    return *C->BackgroundPicture();
  }
  // Pixels of row Y equal to Color.
  static int CountInRow(const TBitmap32& B, int Y, TColor32 Color) {
    int n = 0;
    for (int x = 0; x < B.Width(); ++x) n += B.Pixel(x, Y) == Color;
    return n;
  }
  // MoveTo, Down and Up take screen coordinates, while the tests think in client pixels.
  static TPoint At(TControl* C, int X, int Y) { return C->ClientToScreen(TPoint{X, Y}); }
  // A 150 by 17 bar with its thumb shown, painted so the thumb rectangle is known. OnChanged is
  // attached after SetValue, so the setup value is not counted in Changes.
  TKxSkinProgressBar* Slider(int Value = 50) {
    auto* b = Make<TKxSkinProgressBar>(10, 10, 150, 17);
    b->TrackButton()->SetNormal("Thumb");
    b->TrackButton()->SetVisible(true);
    b->SetValue(Value);
    Painted(b);
    b->OnChanged = [this](TObject*) { ++Changes; };
    return b;
  }
  TForm* Form = nullptr;
  int Changes = 0;
};

// ---------------------------------------------------------------------------------------------
// Progress bar
// ---------------------------------------------------------------------------------------------
TEST_F(SliderTest, ProgressFillWidthFollowsTheValue) {
  // Fill is the expected number of fill pixels in a row. Worked examples: 150 * 50 / 100 = 75; 150
  // * 1 / 100 = 1.5 is drawn as 1; 0..3 at 1 gives 150 / 3 = 50. When Min equals Max, the width
  // counts as 1, so the fill is 0.
  struct Case {
    int Width, Min, Max, Value, Fill;
  } cases[] = {
      {150, 0, 100, 50, 75},  {150, 0, 100, 0, 0},     {150, 0, 100, 100, 150}, {150, 0, 100, 1, 1},
      {150, -50, 50, 0, 75},  {150, 0, 3, 1, 50},      {30, 0, 100, 50, 15},    {150, 5, 5, 5, 0},  // range 0 counts 1
  };
  auto* b = Make<TKxSkinProgressBar>(10, 10, 150, 17);
  for (const Case& c : cases) {
    b->SetWidth(c.Width);
    b->SetMaxValue(c.Max);
    b->SetMinValue(c.Min);
    b->SetValue(c.Value);
    const TBitmap32& buf = Painted(b);
    const int row = 8;  // images are 9 high, centred in 17: rows 4..12
    EXPECT_EQ(CountInRow(buf, row, kFill), c.Fill) << c.Width << " " << c.Min << ".." << c.Max << " = " << c.Value;
    EXPECT_EQ(CountInRow(buf, row, kTrack), c.Width - c.Fill);
    // The track image covers rows 4..12, so row 3 must still look like row 2, which only the
    // background reaches.
    EXPECT_EQ(buf.Pixel(0, 3), buf.Pixel(0, 2)) << "nothing above the track image";
  }
}

TEST_F(SliderTest, ProgressDrawsNothingOfItsOwnBelowThirtyPixelsOrWithoutItsTrack) {
  auto* b = Make<TKxSkinProgressBar>(10, 10, 30, 17);
  // Painted is called once per count. At width 30, track and fill together cover the whole row; at
  // width 29, nothing of the bar's own is drawn.
  EXPECT_EQ(CountInRow(Painted(b), 8, kTrack) + CountInRow(Painted(b), 8, kFill), 30);  // first width that draws
  b->SetWidth(29);
  EXPECT_EQ(CountInRow(Painted(b), 8, kTrack) + CountInRow(Painted(b), 8, kFill), 0);
  b->SetWidth(150);
  b->TrackButton()->SetNormal("Thumb");
  b->TrackButton()->SetVisible(true);
  // A name with no registered image leaves the bar without a track. Then neither fill nor thumb is
  // drawn, even though the thumb is visible.
  b->SetBar_Background("missing");
  const TBitmap32& buf = Painted(b);
  EXPECT_EQ(CountInRow(buf, 8, kFill) + CountInRow(buf, 8, kThumb), 0) << "no track: no fill and no thumb";
}

TEST_F(SliderTest, ProgressThumbSitsAtTheFillsEnd) {
  // The thumb is 8 wide and covers rows 2..15, centred in 17. Its right edge is the fill end plus
  // Offset; with AlwaysShow it is pushed back inside 0..150. Worked examples: value 50 gives fill
  // 75, so 67..75, and offset 4 gives 71..79. Value 0 without AlwaysShow gives -8..0. Value 100
  // with offset 6 gives 148..156 unclamped and 142..150 clamped. Value 6 gives fill 9, so 1..9.
  struct Case {
    int Value, Offset;
    bool AlwaysShow;
    TRect Thumb;
  } cases[] = {
      {50, 0, true, {67, 2, 75, 15}},   {50, 4, true, {71, 2, 79, 15}},     {0, 0, true, {0, 2, 8, 15}},
      {0, 0, false, {-8, 2, 0, 15}},    {100, 0, true, {142, 2, 150, 15}},  {100, 6, true, {142, 2, 150, 15}},
      {100, 6, false, {148, 2, 156, 15}}, {5, 0, true, {0, 2, 8, 15}},      {6, 0, true, {1, 2, 9, 15}},
  };
  auto* b = Make<TKxSkinProgressBar>(10, 10, 150, 17);
  b->TrackButton()->SetNormal("Thumb");
  b->TrackButton()->SetVisible(true);
  for (const Case& c : cases) {
    b->SetValue(c.Value);
    b->TrackButton()->SetOffset(c.Offset);
    b->TrackButton()->SetAlwaysShow(c.AlwaysShow);
    const TBitmap32& buf = Painted(b);
    EXPECT_EQ(PB::ThumbRct(*b), c.Thumb) << c.Value << " offset " << c.Offset << " always " << c.AlwaysShow;
    // The pixel check runs only when the thumb lies wholly inside the 150-pixel bar.
    if (c.Thumb.Left >= 0 && c.Thumb.Right <= 150) {
      EXPECT_EQ(buf.Pixel(c.Thumb.Left, 8), kThumb);
    }
  }
  // The track lies one pixel in from each edge, 148 wide; the drag and press formulas below start
  // at 1 and divide by 148.
  EXPECT_EQ(PB::TrackRct(*b), (TRect{1, 1, 149, 16}));
  // The hot image while the mouse is over the bar (and it is kept inside the bar then).
  b->TrackButton()->SetHot("ThumbHot");
  b->TrackButton()->SetAlwaysShow(false);
  b->SetValue(0);
  MoveTo(At(b, 100, 8).X, At(b, 100, 8).Y);
  const TBitmap32& hot = Painted(b);
  EXPECT_EQ(PB::ThumbRct(*b), (TRect{0, 2, 8, 15}));
  EXPECT_EQ(hot.Pixel(0, 8), kThumbHot);
}

TEST_F(SliderTest, ProgressThumbDragFollowsThePointer) {
  auto* b = Slider(50);
  // Grabbed 2 px right of the thumb's centre (71, 8): Round(100 * (X - 1 - 2) / 148), the track
  // starting at 1 and 148 wide; the press itself changes nothing.
  const TPoint grab = At(b, 73, 8);
  MoveTo(grab.X, grab.Y);
  Down(grab.X, grab.Y);
  EXPECT_EQ(b->Value(), 50);
  // Worked examples: x 76 gives 100 * 73 / 148 = 49.3, so 49; x 101 gives 66.2, so 66; x 2 gives a
  // negative value, clamped to 0; x 150 gives 99.3, so 99; x 151 gives exactly 100.
  struct Step {
    int X, Value;
  } steps[] = {{77, 50}, {76, 49}, {101, 66}, {2, 0}, {-40, 0}, {149, 99}, {150, 99}, {151, 100}, {400, 100}};
  // Counts the steps whose value differs from the previous one, so the comparison with Changes
  // shows that repeated values raise no event.
  int changes = 0, last = 50;
  for (const Step& s : steps) {
    const TPoint p = At(b, s.X, 8);
    MoveTo(p.X, p.Y);
    EXPECT_EQ(b->Value(), s.Value) << "x " << s.X;
    if (s.Value != last) ++changes;
    last = s.Value;
  }
  EXPECT_EQ(Changes, changes) << "one event per change";
  const TPoint end = At(b, 400, 8);
  Up(end.X, end.Y);
  EXPECT_FALSE(b->MouseCapture());
  EXPECT_EQ(b->Value(), 100);
  // 100 * (75 - 1 - 2) / 148 = 48.6, which rounds to 49.
  EXPECT_EQ(b->ValueAt(75, 0), 49) << "the last grab offset still counts";
}

TEST_F(SliderTest, ProgressTrackPressJumpsOnceWhileHeld) {
  auto* b = Slider(50);
  const TPoint p = At(b, 120, 8);
  MoveTo(p.X, p.Y);
  Down(p.X, p.Y);
  EXPECT_EQ(b->Value(), 80);  // Round(100 * 119 / 148)
  EXPECT_EQ(Changes, 1);
  // The virtual clock runs 900 ms in uneven steps, and the value stays where the single jump put
  // it.
  for (int t : {199, 1, 100, 100, 500}) {
    kxwin::RunFor(t);
    EXPECT_EQ(b->Value(), 80);
  }
  EXPECT_EQ(Changes, 1);
  Up(p.X, p.Y);
  EXPECT_FALSE(PB::Paging(*b));
  EXPECT_EQ(Changes, 1);
  // Left of the thumb: towards the start.
  const TPoint q = At(b, 20, 8);
  MoveTo(q.X, q.Y);
  Down(q.X, q.Y);
  Up(q.X, q.Y);
  EXPECT_EQ(b->Value(), 13);  // Round(100 * 19 / 148) = 12.8
}

// No visible track button: presses and keys leave the start value 50 alone, and no event fires.
TEST_F(SliderTest, ProgressWithoutTrackButtonTakesNoInput) {
  auto* b = Make<TKxSkinProgressBar>(10, 10, 150, 17);
  b->OnChanged = [this](TObject*) { ++Changes; };
  const TPoint p = At(b, 120, 8);
  MoveTo(p.X, p.Y);
  Down(p.X, p.Y);
  Up(p.X, p.Y);
  b->SetFocus();
  Key(VK_END);
  EXPECT_EQ(b->Value(), 50);
  EXPECT_EQ(Changes, 0);
}

// Both bars share one table. End and Home go to Max and Min; Left, Down, Subtract and Next step
// -1; Up, Right, Add and Prior step +1, held at the range ends; Space does nothing. The progress
// bar announces only real changes.
TEST_F(SliderTest, KeysStepBothControls) {
  struct Case {
    int Key, From, To;
  } cases[] = {
      {VK_END, 50, 100},  {VK_HOME, 50, 0},      {VK_LEFT, 50, 49},  {VK_DOWN, 50, 49},  {VK_SUBTRACT, 50, 49},
      {VK_NEXT, 50, 49},  {VK_UP, 50, 51},       {VK_RIGHT, 50, 51}, {VK_ADD, 50, 51},   {VK_PRIOR, 50, 51},
      {VK_LEFT, 0, 0},    {VK_NEXT, 0, 0},       {VK_UP, 100, 100},  {VK_PRIOR, 100, 100}, {VK_RIGHT, 99, 100},
      {VK_SPACE, 50, 50},
  };
  auto* b = Slider(50);
  auto* t = Make<TKxHLSTrackBar>(10, 50, 230, 28);
  // The track bar's range starts as 0..10 (see the range test); 100 gives both bars the same
  // 0..100.
  t->SetMax(100);
  int trackChanges = 0;
  t->OnChange = [&](TObject*) { ++trackChanges; };
  for (const Case& c : cases) {
    b->SetValue(c.From);
    b->SetFocus();
    Changes = 0;
    Key(c.Key);
    EXPECT_EQ(b->Value(), c.To) << "progress bar key " << c.Key << " from " << c.From;
    EXPECT_EQ(Changes, c.From != c.To ? 1 : 0);
    t->SetValue(c.From);
    t->SetFocus();
    trackChanges = 0;
    Key(c.Key);
    EXPECT_EQ(t->Value(), c.To) << "track bar key " << c.Key << " from " << c.From;
    // the track bar announces every step key, changed or not
    EXPECT_EQ(trackChanges, c.Key == VK_SPACE ? 0 : 1);
  }
  // Both bars ask for arrow keys, so the arrow keys reach them rather than moving the focus.
  EXPECT_EQ(SendMessage(b->Handle(), WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
  EXPECT_EQ(SendMessage(t->Handle(), WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
}

TEST_F(SliderTest, ProgressUpdateBlockAndRangeSetters) {
  auto* b = Make<TKxSkinProgressBar>(10, 10, 150, 17);
  b->OnChanged = [this](TObject*) { ++Changes; };
  b->BeginUpdate();
  b->SetValue(70);
  EXPECT_EQ(Changes, 0);
  b->EndUpdate();
  b->EndUpdate();  // never below zero: the next change is announced
  b->SetValue(60);
  EXPECT_EQ(Changes, 1);
  b->SetMaxValue(40);  // the value follows the range silently
  EXPECT_EQ(b->Value(), 40);
  b->SetMinValue(45);
  EXPECT_EQ(b->Value(), 45);
  // Still 1: a value clamped by a range change raises no event.
  EXPECT_EQ(Changes, 1);
  b->SetMinValue(0);
  b->SetMaxValue(100);
  b->SetValue(500);
  EXPECT_EQ(b->Value(), 100);
  b->SetValue(-5);
  EXPECT_EQ(b->Value(), 0);
}

// ---------------------------------------------------------------------------------------------
// Colour track bar
// ---------------------------------------------------------------------------------------------
TEST_F(SliderTest, TrackBarRangesKeepMaxAboveMin) {
  auto* t = Make<TKxHLSTrackBar>(10, 50, 230, 28);
  EXPECT_EQ(t->Min(), 0);
  EXPECT_EQ(t->Max(), 10);
  t->SetKind(hlsH);
  EXPECT_EQ(t->Min(), -180);
  EXPECT_EQ(t->Max(), 180);
  t->SetValue(150);
  t->SetKind(hlsS);
  EXPECT_EQ(t->Min(), -100);
  EXPECT_EQ(t->Max(), 100);
  EXPECT_EQ(t->Value(), 150) << "the kind leaves the value alone";
  t->SetKind(hlsB);
  EXPECT_EQ(t->Max(), 100);
  // Each case calls SetMax or SetMin with Arg and then expects Min, Max and Value. A Max at or
  // below Min becomes Min + 1: with Min -100, SetMax(-150) gives -99. A Min at or above Max is
  // left out: with Max -99, SetMin(20) keeps -100. The value is clamped into the range. At
  // INT32_MIN, Max becomes INT32_MIN + 1.
  struct Case {
    bool SetsMax;
    int Arg, Min, Max, Value;
  } cases[] = {
      {true, 50, -100, 50, 50},     {true, -100, -100, -99, -99}, {true, -150, -100, -99, -99},
      {false, -99, -100, -99, -99}, {false, 20, -100, -99, -99},   {false, -500, -500, -99, -99},
      {true, INT32_MIN, -500, -499, -499}, {false, INT32_MAX, -500, -499, -499}, {false, INT32_MIN, INT32_MIN, -499, -499},
      {true, INT32_MIN, INT32_MIN, INT32_MIN + 1, INT32_MIN + 1},
  };
  // Starting from value 100, the first case's lower Max of 50 pulls the value down to 50.
  t->SetMax(100);
  t->SetValue(100);
  for (const Case& c : cases) {
    if (c.SetsMax) t->SetMax(c.Arg);
    else t->SetMin(c.Arg);
    EXPECT_EQ(t->Min(), c.Min) << (c.SetsMax ? "max " : "min ") << c.Arg;
    EXPECT_EQ(t->Max(), c.Max);
    EXPECT_EQ(t->Value(), c.Value);
    EXPECT_LT(t->Min(), t->Max());
  }
}

TEST_F(SliderTest, TrackBarGradientsAndThumb) {
  auto* t = Make<TKxHLSTrackBar>(10, 50, 230, 28);
  // Opaque, so the sampled pixels are the bar's own and not the form behind it.
  t->SetTransparent(false);
  t->SetKind(hlsS);
  t->SetValue(0);
  const TBitmap32& s = Painted(t);
  // The track covers x 6..224, 218 wide, in rows 1..7.
  EXPECT_EQ(TB::TrackRct(*t), (TRect{6, 1, 224, 7}));
  EXPECT_EQ(s.Pixel(5, 0), Color32(0x90, 0x90, 0x90)) << "the frame of the track";
  EXPECT_EQ(s.Pixel(6, 3), Color32(0x7F, 0x7F, 0x7F)) << "grey at the start of the saturation band";
  EXPECT_GT(RedComponent(s.Pixel(223, 3)), 0xF0u);
  // thumb: x = Trunc((230 - 8) * (0 - -100) / 200) = 111 at y 4
  EXPECT_EQ(TB::ThumbRct(*t), (TRect{111, 4, 119, 17}));
  EXPECT_EQ(s.Pixel(111, 10), kThumb);
  t->SetKind(hlsH);
  t->SetValue(-180);
  const TBitmap32& h = Painted(t);
  EXPECT_EQ(h.Pixel(6, 3), Color32(255, 0, 0)) << "red first";
  const int seg = 218 / 6;  // 36
  EXPECT_EQ(h.Pixel(6 + seg, 3), Color32(255, 255, 0)) << "yellow at the second band";
  // The lowest hue, -180, puts the thumb at the far left.
  EXPECT_EQ(TB::ThumbRct(*t).Left, 0);
  t->SetKind(hlsB);
  EXPECT_EQ(Painted(t).Pixel(6, 3), Color32(0, 0, 0));
}

TEST_F(SliderTest, TrackBarPressStepsByOneUntilTheThumbPassesThePointer) {
  auto* t = Make<TKxHLSTrackBar>(10, 50, 230, 28);
  Painted(t);
  int changes = 0;
  t->OnChange = [&](TObject*) { ++changes; };
  const TPoint p = At(t, 120, 3);
  MoveTo(p.X, p.Y);
  Down(p.X, p.Y);
  // thumb left g = Trunc(v * 222 / 10): 0, 22, 44, 66, 88, 111 <= 120 < 133
  struct Tick {
    int Advance, Value;
  } ticks[] = {{0, 1}, {199, 1}, {1, 2}, {99, 2}, {1, 3}, {100, 4}, {100, 5}, {100, 6}, {100, 6}, {1000, 6}};
  for (const Tick& k : ticks) {
    if (k.Advance) kxwin::RunFor(k.Advance);
    EXPECT_EQ(t->Value(), k.Value) << "after " << k.Advance;
  }
  EXPECT_FALSE(TB::Paging(*t)) << "the repeat ended when the thumb passed the pointer";
  EXPECT_EQ(changes, 0) << "stepping is announced on the release";
  Up(p.X, p.Y);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(t->Value(), 6);
}

TEST_F(SliderTest, TrackBarDragAndZeroWidthTrack) {
  auto* t = Make<TKxHLSTrackBar>(10, 50, 230, 28);
  t->SetMax(100);
  t->SetValue(0);
  Painted(t);
  int changes = 0;
  t->OnChange = [&](TObject*) { ++changes; };
  const TPoint grab = At(t, 4, 10);  // the thumb's centre (0..8, 4..17)
  Down(grab.X, grab.Y);
  struct Step {
    int X, Value;
  } steps[] = {{6, 0}, {7, 0}, {8, 1}, {115, 50}, {224, 100}, {500, 100}, {-20, 0}};
  for (const Step& s : steps) {
    const TPoint p = At(t, s.X, 10);
    MoveTo(p.X, p.Y);
    EXPECT_EQ(t->Value(), s.Value) << "x " << s.X;
  }
  EXPECT_EQ(changes, 0);
  Up(At(t, -20, 10).X, At(t, -20, 10).Y);
  EXPECT_EQ(changes, 1);
  // A bar too narrow for its track: no division by its zero (or negative) width.
  for (int w : {12, 10, 4}) {
    t->SetWidth(w);
    Painted(t);
    // Presses at the centre of the thumb wherever the narrow bar placed it, then drags 30 pixels
    // right.
    const TPoint c = At(t, TB::ThumbRct(*t).Left + 4, 10);
    Down(c.X, c.Y);
    MoveTo(c.X + 30, c.Y);
    Up(c.X + 30, c.Y);
    EXPECT_GE(t->Value(), t->Min()) << w;
    EXPECT_LE(t->Value(), t->Max()) << w;
  }
}

// Lock stops OnChange but not the changes themselves: SetValue and the End key still move the
// value. UnLock restores the events.
TEST_F(SliderTest, TrackBarLockSilencesChanges) {
  auto* t = Make<TKxHLSTrackBar>(10, 50, 230, 28);
  int changes = 0;
  t->OnChange = [&](TObject*) { ++changes; };
  t->SetValue(3);
  t->SetValue(3);  // unchanged values are announced as well
  EXPECT_EQ(changes, 2);
  t->Lock();
  t->SetValue(5);
  t->SetFocus();
  Key(VK_END);
  EXPECT_EQ(t->Value(), 10);
  EXPECT_EQ(changes, 2);
  t->UnLock();
  t->SetValue(4);
  EXPECT_EQ(changes, 3);
}

}  // namespace

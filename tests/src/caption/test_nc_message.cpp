// The caption marquee on the virtual clock: where the text stands at chosen times, wrapping round,
// crossing once without LoopMode, stopping and starting, the strip it draws straight onto the
// window, clicking with AllowClick, and freeing in any order with no timer left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "helpers_nchost.h"
#include "uKxSkinNCMessage.h"
#include "uSimpleTimer.h"
#include "vcl/Canvas.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/Streaming.h"

// Where the marquee's text stands: its left edge in window coordinates, once the first step ran
// (friend of TCustomKxSkinNCMessage).
struct TKxSkinNCMessageTestProbe {
  static int DispX(const TCustomKxSkinNCMessage& M) { return M.FDispX; }
};

namespace {

constexpr int kHostW = 800;  // the default area is then 250 .. 650 (Pos.X = 800 - 150)

class NCMessageTest : public NCTest {
 protected:
  void TearDown() override {
    NCTest::TearDown();
    // Nothing of the marquee's timer survives its control.
    EXPECT_EQ(GetSimpleTimerCount(), 0);
    EXPECT_EQ(GetSimpleTimerActiveCount(), 0);
  }
  TKxSkinNCMessage* MakeMarquee(TNCTestHost* Host, const std::string& Text) {
    auto* m = new TKxSkinNCMessage(Host->Form());
    m->SetText(Text);
    m->Font()->SetColor(clRed);
    Pump();
    return m;
  }
  // One timer step per call (the default speed is 100 ms).
  static void Ticks(int N, int Ms = 100) { kxwin::RunFor(std::uint64_t(N) * std::uint64_t(Ms)); }
  static int TextWidth(TKxSkinNCMessage* M) {
    TBitmap32 scratch(1, 1);
    TCanvas c(&scratch);
    c.SetFont(M->Font());
    return c.TextExtent(M->Text()).cx;
  }
  static bool IsTextPixel(TColor32 C) {
    return RedComponent(C) > 0x90 && GreenComponent(C) < 0x60 && BlueComponent(C) < 0x60;
  }
  // The window's own pixels (what the strip was drawn onto).
  static void Surface(TNCTestHost* Host, TBitmap32& Out) { kxwin::ComposeWindow(Host->Handle(), Out); }
  // Leftmost column of Area (window coordinates) holding a red text pixel; -1 when none.
  static int FirstTextColumn(const TBitmap32& S, const TRect& Area) {
    for (int x = std::max(0, Area.Left); x < Area.Right; ++x)
      for (int y = Area.Top; y < Area.Bottom; ++y)
        if (IsTextPixel(S.Pixel(x, y))) return x;
    return -1;
  }
};

TEST_F(NCMessageTest, DefaultsAndTheAreaLeftOfItsRightEdge) {
  TNCTestHost* host = MakeHost(100, 100, kHostW, 300);
  auto* m = new TKxSkinNCMessage(host->Form());
  Pump();
  EXPECT_EQ(m->Text(), "TKxSkinNCMessage");
  EXPECT_EQ(m->Pos()->Align(), caRight);
  EXPECT_EQ(m->Pos()->XValue(), 150);
  EXPECT_EQ(m->Width(), 400);
  EXPECT_EQ(m->Speed(), 100u);
  EXPECT_EQ(m->Step(), 2);
  EXPECT_EQ(m->Cursor(), crHandPoint);
  EXPECT_FALSE(m->AllowClick());
  EXPECT_TRUE(m->LoopMode());
  EXPECT_TRUE(m->Scrolling()) << "scrolling starts with the control";
  const TRect r = m->ClientRect();
  EXPECT_EQ(r.Left, 250);
  EXPECT_EQ(r.Right, 650);
  EXPECT_EQ(r.Top, 5);
  EXPECT_GT(r.Height(), 0);
  m->SetWidth(-3);
  EXPECT_EQ(m->Width(), 0);

  // On a form being designed nothing scrolls.
  TComponent designed(nullptr);
  designed.SetDesigning(true);
  auto* still = new TKxSkinNCMessage(&designed);
  EXPECT_FALSE(still->Scrolling());
  still->StartScroll();
  EXPECT_FALSE(still->Scrolling());
}

TEST_F(NCMessageTest, TheTextStandsWhereTheClockSays) {
  TNCTestHost* host = MakeHost(100, 100, kHostW, 300);
  TKxSkinNCMessage* m = MakeMarquee(host, "News");
  const TRect area = m->MessageRect();
  struct {
    int Ticks;  // from the start
    int DispX;
  } const times[] = {{1, 648}, {5, 640}, {10, 630}, {50, 550}};
  int done = 0;
  int lastInk = -1, lastX = 0;
  for (const auto& t : times) {
    Ticks(t.Ticks - done);
    done = t.Ticks;
    EXPECT_EQ(TKxSkinNCMessageTestProbe::DispX(*m), t.DispX) << "after " << t.Ticks << " steps";
    // The strip on the window shows the text from its left edge on (a glyph starts at most a
    // couple of pixels right of it).
    TBitmap32 s;
    Surface(host, s);
    const int ink = FirstTextColumn(s, area);
    ASSERT_GE(ink, t.DispX);
    EXPECT_LE(ink, t.DispX + 3);
    if (lastInk >= 0) {
      EXPECT_EQ(lastInk - ink, lastX - t.DispX) << "the picture moved by the steps";
    }
    lastInk = ink;
    lastX = t.DispX;
  }
  // Another speed: two steps per 100 ms.
  m->SetSpeed(50);
  const int before = TKxSkinNCMessageTestProbe::DispX(*m);
  Ticks(1);
  EXPECT_EQ(TKxSkinNCMessageTestProbe::DispX(*m), before - 4);
}

TEST_F(NCMessageTest, WrapsRoundAndLeavesNoRemnant) {
  TNCTestHost* host = MakeHost(100, 100, kHostW, 300);
  TKxSkinNCMessage* m = MakeMarquee(host, "Hi");
  m->SetWidth(40);  // area 610 .. 650
  const TRect area = m->MessageRect();
  ASSERT_EQ(area.Left, 610);
  const int tw = TextWidth(m);
  ASSERT_GT(tw, 0);
  int prev = 650;
  int wraps = 0;
  for (int i = 0; i < 60; ++i) {
    Ticks(1);
    const int x = TKxSkinNCMessageTestProbe::DispX(*m);
    if (prev - 2 + tw < area.Left) {
      ++wraps;
      EXPECT_EQ(x, 650) << "back at the right edge once the text has left";
      // Nothing of the text is left in the area.
      TBitmap32 s;
      Surface(host, s);
      EXPECT_EQ(FirstTextColumn(s, area), -1);
    } else {
      EXPECT_EQ(x, prev - 2);
    }
    prev = x;
  }
  EXPECT_GE(wraps, 2);
  EXPECT_TRUE(m->Scrolling());
}

TEST_F(NCMessageTest, WithoutLoopModeCrossesOnceThenStartsOverOnRequest) {
  TNCTestHost* host = MakeHost(100, 100, kHostW, 300);
  TKxSkinNCMessage* m = MakeMarquee(host, "Once");
  m->SetLoopMode(false);
  m->SetWidth(40);
  const TRect area = m->MessageRect();
  const int tw = TextWidth(m);
  // Steps until the text has left: 650 - 2k + tw < 610.
  const int steps = (40 + tw) / 2 + 1;
  Ticks(steps + 5);
  EXPECT_FALSE(m->Scrolling());
  EXPECT_LT(TKxSkinNCMessageTestProbe::DispX(*m) + tw, area.Left);
  const int stoppedAt = TKxSkinNCMessageTestProbe::DispX(*m);
  Ticks(10);
  EXPECT_EQ(TKxSkinNCMessageTestProbe::DispX(*m), stoppedAt) << "stays stopped";
  TBitmap32 s;
  Surface(host, s);
  EXPECT_EQ(FirstTextColumn(s, area), -1) << "the area is clear";

  m->StartScroll();
  EXPECT_TRUE(m->Scrolling());
  Ticks(1);
  EXPECT_EQ(TKxSkinNCMessageTestProbe::DispX(*m), 648) << "in again from the right edge";
  // A new text starts over as well.
  Ticks(3);
  m->SetText("Again");
  Ticks(1);
  EXPECT_EQ(TKxSkinNCMessageTestProbe::DispX(*m), 648);
}

TEST_F(NCMessageTest, StopAndStartPauseWhereTheTextIs) {
  TNCTestHost* host = MakeHost(100, 100, kHostW, 300);
  TKxSkinNCMessage* m = MakeMarquee(host, "Paused text");
  Ticks(10);
  ASSERT_EQ(TKxSkinNCMessageTestProbe::DispX(*m), 630);
  struct {
    const char* Name;
    std::function<void()> Stop, Start;
  } const ways[] = {
      {"StopScroll / StartScroll", [m] { m->StopScroll(); }, [m] { m->StartScroll(); }},
      {"ActiveScroll", [m] { m->SetActiveScroll(false); }, [m] { m->SetActiveScroll(true); }},
  };
  int at = 630;
  for (const auto& w : ways) {
    SCOPED_TRACE(w.Name);
    w.Stop();
    EXPECT_FALSE(m->Scrolling());
    Ticks(7);
    EXPECT_EQ(TKxSkinNCMessageTestProbe::DispX(*m), at);
    w.Start();
    EXPECT_TRUE(m->Scrolling());
    Ticks(3);
    at -= 6;
    EXPECT_EQ(TKxSkinNCMessageTestProbe::DispX(*m), at);
  }
  // While ActiveScroll is off a new text waits as well.
  m->SetActiveScroll(false);
  m->SetText("Other");
  Ticks(5);
  EXPECT_FALSE(m->Scrolling());
}

TEST_F(NCMessageTest, StepZeroMovesOnePixelAndABlankTextStaysPut) {
  TNCTestHost* host = MakeHost(100, 100, kHostW, 300);
  TKxSkinNCMessage* m = MakeMarquee(host, "Slow");
  m->SetStep(0);
  EXPECT_EQ(m->Step(), 1);
  Ticks(4);
  EXPECT_EQ(TKxSkinNCMessageTestProbe::DispX(*m), 646);
  m->SetStep(5);
  Ticks(2);
  EXPECT_EQ(TKxSkinNCMessageTestProbe::DispX(*m), 636);

  TKxSkinNCMessage* blank = MakeMarquee(host, "   ");
  const int before = TKxSkinNCMessageTestProbe::DispX(*blank);
  Ticks(20);
  EXPECT_EQ(TKxSkinNCMessageTestProbe::DispX(*blank), before);
}

// A caption repaint draws the text where it stands, over the title it is given now (not over the
// pixels saved at an earlier paint).
TEST_F(NCMessageTest, TheCaptionRepaintDrawsTheTextOverTheNewTitle) {
  TNCTestHost* host = MakeHost(100, 100, kHostW, 300);
  TKxSkinNCMessage* m = MakeMarquee(host, "Repaint");
  Ticks(30);  // the text stands inside the area, at 590
  const TRect area = m->MessageRect();
  const TColor32 newTitle = 0xFF004000u;
  TBitmap32 title(kHostW, TNCTestHost::TitleHeight);
  title.Clear(newTitle);
  m->Paint(title);
  const int ink = FirstTextColumn(title, area);
  ASSERT_GE(ink, TKxSkinNCMessageTestProbe::DispX(*m));
  EXPECT_LE(ink, TKxSkinNCMessageTestProbe::DispX(*m) + 3);
  int oldTitle = 0, text = 0;
  for (int y = area.Top; y < area.Bottom; ++y)
    for (int x = area.Left; x < area.Right; ++x) {
      oldTitle += title.Pixel(x, y) == TNCTestHost::TitleColor;
      text += IsTextPixel(title.Pixel(x, y));
    }
  EXPECT_EQ(oldTitle, 0);
  EXPECT_GT(text, 0);
  for (int x = area.Left; x < TKxSkinNCMessageTestProbe::DispX(*m); ++x) EXPECT_EQ(title.Pixel(x, area.Top + 2), newTitle);
  // The next step draws onto the window over that same title.
  Ticks(1);
  TBitmap32 s;
  Surface(host, s);
  EXPECT_EQ(s.Pixel(area.Right - 1, area.Top + 1), newTitle);
}

TEST_F(NCMessageTest, ClickableMarqueeTurnsHotShowsItsCursorAndClicks) {
  TNCTestHost* host = MakeHost(100, 100, kHostW, 300);
  TKxSkinNCMessage* m = MakeMarquee(host, "Click me");
  m->SetAllowClick(true);
  int clicks = 0, ups = 0;
  m->OnClick = [&](TObject*) { ++clicks; };
  m->OnLMouseUp = [&](TObject*) { ++ups; };
  const TRect r = m->ClientRect();
  const int px = host->ScreenX(r.Left + 100), py = host->ScreenY(r.Top + 2);
  MoveTo(px, py);
  EXPECT_EQ(m->State(), bsHot);
  EXPECT_TRUE(gHookedCursor);
  EXPECT_EQ(GetCursor(), Screen->Cursors(crHandPoint));
  // Drawn in the hot font (blue) from the next step on.
  Ticks(60);
  TBitmap32 s;
  Surface(host, s);
  bool blue = false;
  for (int x = r.Left; x < r.Right; ++x)
    for (int y = r.Top; y < r.Bottom; ++y) {
      const TColor32 c = s.Pixel(x, y);
      blue |= BlueComponent(c) > 0xB0 && RedComponent(c) < 0x60;
    }
  EXPECT_TRUE(blue);
  Press(px, py);
  Release(px, py);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(ups, 1);
  EXPECT_TRUE(host->SysCommands.empty());
  MoveTo(host->ScreenX(20), py);
  EXPECT_EQ(m->State(), bsNormal);
  EXPECT_FALSE(gHookedCursor);

  // Switched off while hovered, the marquee still gives the cursor back when the mouse leaves.
  MoveTo(px, py);
  EXPECT_TRUE(gHookedCursor);
  m->SetAllowClick(false);
  MoveTo(host->ScreenX(20), py);
  EXPECT_FALSE(gHookedCursor);
  EXPECT_EQ(GetCursor(), Screen->Cursors(crDefault));

  // Without AllowClick hovering changes nothing.
  HCURSOR before = GetCursor();
  MoveTo(px, py);
  EXPECT_EQ(m->State(), bsNormal);
  EXPECT_FALSE(gHookedCursor);
  EXPECT_EQ(GetCursor(), before);
}

TEST_F(NCMessageTest, AClickHandlerMayFreeTheMarquee) {
  TNCTestHost* host = MakeHost(100, 100, kHostW, 300);
  TKxSkinNCMessage* m = MakeMarquee(host, "Close");
  m->SetAllowClick(true);
  m->OnLMouseUp = [&](TObject*) { delete m; };
  int clicks = 0;
  m->OnClick = [&](TObject*) { ++clicks; };
  const TRect r = m->ClientRect();
  MoveTo(host->ScreenX(r.Left + 10), host->ScreenY(r.Top + 2));
  Press(host->ScreenX(r.Left + 10), host->ScreenY(r.Top + 2));
  Release(host->ScreenX(r.Left + 10), host->ScreenY(r.Top + 2));
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(host->List.empty());
  Ticks(10);
}

// Freed in any order, nothing ticks on: the fixture's tear-down checks that no timer is left.
TEST_F(NCMessageTest, FreedInAnyOrderLeavesNoTimer) {
  struct {
    const char* Name;
    std::function<void(TNCTestHost*, TKxSkinNCMessage*)> Free;
  } const orders[] = {
      {"marquee first", [](TNCTestHost*, TKxSkinNCMessage* m) { delete m; }},
      {"with its form",
       [](TNCTestHost* h, TKxSkinNCMessage*) {
         h->Detach();
         delete h->Form();
         h->FormGone();
       }},
      {"host component first, then the marquee",
       [](TNCTestHost* h, TKxSkinNCMessage* m) {
         h->Detach();
         kxwin::RunFor(500);  // ticks without a host draw nothing and touch nothing
         delete m;
       }},
      {"stopped, then freed",
       [](TNCTestHost*, TKxSkinNCMessage* m) {
         m->StopScroll();
         delete m;
       }},
  };
  for (const auto& o : orders) {
    SCOPED_TRACE(o.Name);
    TNCTestHost* host = MakeHost(100, 100, kHostW, 300);
    TKxSkinNCMessage* m = MakeMarquee(host, "Going");
    Ticks(3);
    ASSERT_EQ(GetSimpleTimerActiveCount(), 1);
    o.Free(host, m);
    Pump();
    EXPECT_EQ(GetSimpleTimerCount(), 0);
    EXPECT_EQ(GetSimpleTimerActiveCount(), 0);
    kxwin::RunFor(1000);
  }
  // A marquee whose owner is no window has no area to draw in and still frees its timer.
  TComponent owner(nullptr);
  auto* loose = new TKxSkinNCMessage(&owner);
  kxwin::RunFor(500);
  EXPECT_TRUE(loose->Scrolling());
}

TEST_F(NCMessageTest, RoundTripsThroughTheStoredText) {
  RegisterKxSkinNCMessageClasses();
  TDataModule module(nullptr);
  module.SetName("Module");
  auto* m = new TKxSkinNCMessage(&module);
  m->SetName("Ticker");
  m->SetText("Stored");
  m->SetWidth(250);
  m->SetSpeed(40);
  m->SetStep(3);
  m->SetLoopMode(false);
  m->SetAllowClick(true);
  const std::string text = ComponentToText(&module);
  TDataModule copy(nullptr);
  ReadComponentFromText(text, &copy);
  auto* back = dynamic_cast<TKxSkinNCMessage*>(copy.FindComponent("Ticker"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Text(), "Stored");
  EXPECT_EQ(back->Width(), 250);
  EXPECT_EQ(back->Speed(), 40u);
  EXPECT_EQ(back->Step(), 3);
  EXPECT_FALSE(back->LoopMode());
  EXPECT_TRUE(back->AllowClick());
}

}  // namespace

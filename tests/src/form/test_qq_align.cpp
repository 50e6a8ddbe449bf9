// Edge docking on the headless desktop: dragging a form by its caption against the edges of the
// work area (primary monitor with a task bar, and other monitors whose work areas do not start at
// 0), hiding a docked form once the mouse leaves it and revealing it when the mouse comes back, on
// the virtual clock.
#include <algorithm>

#include "helpers_form.h"
#include "uKxQQAlign.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Streaming.h"
#include "win/System.h"

namespace {

struct EdgeCase {
  const char* Name;
  TAnchors Anchors;
  TRect Start;       // window rectangle before the drag
  int DX, DY;        // drag
  TRect Docked;      // after the drag (the mouse still over the form)
  TAnchorKind Edge;  // the docked edge
  TRect Hidden;      // once the mouse has left
  TPoint Reveal;     // a point of the visible strip
};

class DockTest : public FormTest {
 protected:
  struct TDocked {
    TForm* Form = nullptr;
    TKxQQAlign* Align = nullptr;
    HWND Handle = nullptr;
  };

  TDocked MakeDocked(TRect Bounds, TAnchors Anchors = TAnchors{akTop}) {
    auto* f = new TForm(nullptr);
    Owned.push_back(f);
    f->SetBounds(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
    auto* a = new TKxQQAlign(f);
    a->SetAnchors(Anchors);
    f->Show();
    Settle();
    return TDocked{f, a, f->Handle()};
  }

  // A point of the caption bar (screen coordinates), found by hit testing.
  static TPoint CaptionPoint(HWND h) {
    const TRect r = WindowRect(h);
    for (int y = 0; y < 40; ++y)
      if (HitTest(h, r.Width() / 2, y) == HTCAPTION) return TPoint{r.Left + r.Width() / 2, r.Top + y};
    ADD_FAILURE() << "no caption";
    return TPoint{r.Left + r.Width() / 2, r.Top + 10};
  }

  // Drags the form by its caption in a few steps; the mouse stays where it was released.
  TPoint DragBy(HWND h, int DX, int DY) {
    const TPoint p = CaptionPoint(h);
    Host->MouseMove(p.X, p.Y);
    Host->MouseDown(p.X, p.Y);
    for (int i = 1; i <= 4; ++i) Host->MouseMove(p.X + DX * i / 4, p.Y + DY * i / 4);
    Host->MouseUp(p.X + DX, p.Y + DY);
    Host->RunScript();
    return TPoint{p.X + DX, p.Y + DY};
  }

  // Moves the mouse and lets the docking timer run a few times.
  void MouseTo(int X, int Y) {
    Host->MouseMove(X, Y);
    Host->RunScript();
    Host->Step(100);
  }

  // Replaces the monitors: the primary 1024 x 768 one keeps its task bar reserve.
  static void UseMonitors(const std::vector<kxwin::TMonitorDef>& Extra) {
    std::vector<kxwin::TMonitorDef> mons;
    kxwin::TMonitorDef primary;
    primary.Bounds = TRect{0, 0, 1024, 768};
    primary.Primary = true;
    mons.push_back(primary);
    mons.insert(mons.end(), Extra.begin(), Extra.end());
    kxwin::SetMonitors(mons);
  }

  // Drags the form of the case to its edge, then moves the mouse away from it and back.
  void RunEdgeCase(const EdgeCase& c) {
    SCOPED_TRACE(c.Name);
    TDocked d = MakeDocked(c.Start, c.Anchors);
    DragBy(d.Handle, c.DX, c.DY);
    EXPECT_EQ(WindowRect(d.Handle), c.Docked);
    EXPECT_EQ(d.Align->CurAnchors(), TAnchors{c.Edge});
    // While the mouse is over it the form stays.
    MouseTo((c.Docked.Left + c.Docked.Right) / 2, (c.Docked.Top + c.Docked.Bottom) / 2);
    EXPECT_EQ(WindowRect(d.Handle), c.Docked);
    // The mouse leaves: the form slides out, leaving its strip; over the strip it comes back.
    const TPoint away{c.Reveal.X + (c.Edge == akRight ? -600 : 600), c.Reveal.Y + (c.Edge == akTop ? 300 : 0)};
    for (int round = 0; round < 2; ++round) {
      MouseTo(away.X, away.Y);
      EXPECT_EQ(WindowRect(d.Handle), c.Hidden);
      MouseTo(c.Reveal.X, c.Reveal.Y);
      EXPECT_EQ(WindowRect(d.Handle), c.Docked);
    }
    Owned.erase(std::find(Owned.begin(), Owned.end(), d.Form));
    delete d.Form;
  }
};

}  // namespace

TEST_F(DockTest, EachAnchoredEdgeStopsTheDragThenHidesAndReveals) {
  // Primary monitor 1024 x 768, work area (0, 0, 1024, 738).
  const EdgeCase cases[] = {
      {"top", TAnchors{akTop}, {300, 200, 700, 500}, 40, -350, {340, 0, 740, 300}, akTop,
       {340, -298, 740, 2}, {500, 1}},
      {"left", TAnchors{akLeft}, {300, 200, 700, 500}, -420, 20, {0, 220, 400, 520}, akLeft,
       {-398, 220, 2, 520}, {1, 300}},
      {"right", TAnchors{akRight}, {300, 200, 700, 500}, 500, -30, {624, 170, 1024, 470}, akRight,
       {1022, 170, 1422, 470}, {1023, 300}},
      {"a top-left corner docks at the side", TAnchors{akTop, akLeft}, {300, 200, 700, 500}, -700,
       -500, {0, 0, 400, 300}, akLeft, {-398, 0, 2, 300}, {1, 150}},
  };
  for (const EdgeCase& c : cases) RunEdgeCase(c);
}

TEST_F(DockTest, DraggingCannotLeaveTheWorkAreaOnAnchoredSides) {
  TDocked d = MakeDocked(TRect{300, 200, 700, 500}, TAnchors{akLeft, akTop, akRight});
  // Down past the task bar: the form stops at the work area's bottom (738).
  DragBy(d.Handle, 0, 600);
  EXPECT_EQ(WindowRect(d.Handle), (TRect{300, 438, 700, 738}));
  EXPECT_TRUE(d.Align->CurAnchors().Empty());
  EXPECT_FALSE(d.Align->Timer()->Enabled());  // nothing docked, nothing to watch
  // Far right and up: stopped at the corner; a corner docks at the side, not the top.
  DragBy(d.Handle, 900, -900);
  EXPECT_EQ(WindowRect(d.Handle), (TRect{624, 0, 1024, 300}));
  EXPECT_EQ(d.Align->CurAnchors(), TAnchors{akRight});
  EXPECT_TRUE(d.Align->Timer()->Enabled());
  EXPECT_EQ(d.Form->Width(), 400);
  EXPECT_EQ(d.Form->Height(), 300);
}

TEST_F(DockTest, ASecondMonitorDocksAgainstItsOwnWorkArea) {
  // A monitor right of the primary whose work area starts 40 pixels down (a task bar at its top),
  // and one at negative coordinates left of the primary, 100 pixels higher.
  kxwin::TMonitorDef right;
  right.Bounds = TRect{1024, 0, 1824, 600};
  right.WorkArea = TRect{1024, 40, 1824, 600};
  kxwin::TMonitorDef left;
  left.Bounds = TRect{-800, -100, 0, 500};
  UseMonitors({right, left});

  const EdgeCase cases[] = {
      {"top of the right monitor", TAnchors{akTop}, {1200, 200, 1600, 500}, 30, -400, {1230, 40, 1630, 340}, akTop,
       {1230, -258, 1630, 42}, {1400, 41}},
      {"right edge of the right monitor", TAnchors{akRight}, {1200, 200, 1600, 500}, 600, 0,
       {1424, 200, 1824, 500}, akRight, {1822, 200, 2222, 500}, {1823, 300}},
      {"left edge of the left monitor", TAnchors{akLeft}, {-500, 100, -200, 300}, -600, 0, {-800, 100, -500, 300},
       akLeft, {-1098, 100, -798, 300}, {-799, 200}},
      {"top of the left monitor", TAnchors{akTop}, {-500, 100, -200, 300}, 0, -400, {-500, -100, -200, 100}, akTop,
       {-500, -298, -200, -98}, {-350, -99}},
  };
  for (const EdgeCase& c : cases) RunEdgeCase(c);
}

TEST_F(DockTest, AHiddenFormKeepsTheMonitorItDockedOn) {
  // A monitor above the primary: a form hidden at the primary's top lies mostly on it.
  kxwin::TMonitorDef above;
  above.Bounds = TRect{0, -600, 1024, 0};
  UseMonitors({above});
  TDocked d = MakeDocked(TRect{300, 200, 700, 500});
  DragBy(d.Handle, 0, -300);
  ASSERT_EQ(WindowRect(d.Handle).Top, 0);
  MouseTo(600, 600);
  ASSERT_EQ(WindowRect(d.Handle), (TRect{300, -298, 700, 2}));
  // Shown again while hidden: the docked edge is worked out against the same work area.
  d.Form->Hide();
  d.Form->Show();
  Settle();
  EXPECT_EQ(d.Align->CurAnchors(), TAnchors{akTop});
  EXPECT_EQ(d.Align->WorkArea(), (TRect{0, 0, 1024, 738}));
  MouseTo(500, 1);
  EXPECT_EQ(WindowRect(d.Handle), (TRect{300, 0, 700, 300}));
}

TEST_F(DockTest, OnlyAnchoredEdgesDock) {
  // Top anchor only: a form dragged exactly onto the left edge must not slide out there, since it
  // could never be revealed on that side.
  TDocked d = MakeDocked(TRect{300, 200, 700, 500});
  DragBy(d.Handle, -300, 0);
  ASSERT_EQ(WindowRect(d.Handle), (TRect{0, 200, 400, 500}));
  EXPECT_TRUE(d.Align->CurAnchors().Empty());
  MouseTo(800, 600);
  EXPECT_EQ(WindowRect(d.Handle), (TRect{0, 200, 400, 500}));
  // Without the left anchor the left side is no wall.
  DragBy(d.Handle, -100, 0);
  EXPECT_EQ(WindowRect(d.Handle), (TRect{-100, 200, 300, 500}));
}

TEST_F(DockTest, ShowingWorksOutTheDockedEdgeWithoutMoving) {
  auto* f = new TForm(nullptr);
  Owned.push_back(f);
  f->SetBounds(300, 0, 400, 300);
  auto* a = new TKxQQAlign(f);
  EXPECT_TRUE(a->Active());
  EXPECT_EQ(a->Anchors(), TAnchors{akTop});
  Host->MouseMove(800, 600);
  f->Show();
  EXPECT_EQ(a->CurAnchors(), TAnchors{akTop});
  EXPECT_EQ(WindowRect(f->Handle()), (TRect{300, 0, 700, 300}));
  EXPECT_TRUE(a->Timer()->Enabled());
  EXPECT_EQ(a->Timer()->Interval(), 30u);
  Host->RunScript();
  Host->Step(40);
  EXPECT_EQ(WindowRect(f->Handle()), (TRect{300, -298, 700, 2}));
}

TEST_F(DockTest, InactiveMaximisedOrFreedLeavesTheFormAlone) {
  TDocked d = MakeDocked(TRect{300, 200, 700, 500});
  // A move step below the work area is clamped on a normal form and left alone on a maximised one.
  TRect r{300, 600, 700, 900};
  d.Form->Perform(WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r, (TRect{300, 438, 700, 738}));
  d.Form->SetWindowState(wsMaximized);
  r = TRect{300, 600, 700, 900};
  d.Form->Perform(WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r, (TRect{300, 600, 700, 900}));
  d.Form->SetWindowState(wsNormal);
  Settle();
  ASSERT_EQ(WindowRect(d.Handle), (TRect{300, 200, 700, 500}));

  d.Align->SetActive(false);
  DragBy(d.Handle, 0, -300);
  EXPECT_EQ(WindowRect(d.Handle), (TRect{300, -100, 700, 200}));
  EXPECT_FALSE(d.Align->Timer()->Enabled());

  // Active again and docked; switching off stops the timer where the form is.
  d.Align->SetActive(true);
  DragBy(d.Handle, 0, 50);
  ASSERT_EQ(WindowRect(d.Handle).Top, 0);
  EXPECT_TRUE(d.Align->Timer()->Enabled());
  d.Align->SetActive(false);
  EXPECT_FALSE(d.Align->Timer()->Enabled());
  MouseTo(800, 600);
  EXPECT_EQ(WindowRect(d.Handle).Top, 0);

  // Freed: the hook is gone, the form moves freely.
  d.Align->SetActive(true);
  delete d.Align;
  DragBy(d.Handle, 0, -150);
  EXPECT_EQ(WindowRect(d.Handle), (TRect{300, -150, 700, 150}));
  MouseTo(800, 600);
  EXPECT_EQ(WindowRect(d.Handle), (TRect{300, -150, 700, 150}));
}

TEST_F(DockTest, AStoredFormKeepsActiveAndAnchors) {
  RegisterKxQQAlignClasses();
  TForm src(nullptr);
  src.SetName("Form1");
  auto* a = new TKxQQAlign(&src);
  a->SetName("Dock1");
  std::string text = ComponentToText(&src);
  // Active is always written; Anchors only when not [akTop]; About never.
  EXPECT_NE(text.find("Active = True"), std::string::npos) << text;
  EXPECT_EQ(text.find("Anchors"), std::string::npos) << text;
  EXPECT_EQ(text.find("About"), std::string::npos) << text;
  a->SetActive(false);
  a->SetAnchors(TAnchors{akLeft, akRight});
  text = ComponentToText(&src);

  TForm dst(nullptr);
  ReadComponentFromText(text, &dst);
  auto* b = dynamic_cast<TKxQQAlign*>(dst.FindComponent("Dock1"));
  ASSERT_TRUE(b);
  EXPECT_FALSE(b->Active());
  EXPECT_EQ(b->Anchors(), (TAnchors{akLeft, akRight}));
}

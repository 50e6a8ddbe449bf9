// The caption-bar control framework: registration with a host through the window's queue (retried
// by the shared 100 ms timer), the live registry that tells real controls from forged or stale
// pointers, the position object, hover tracking with hints, and unlinking in any order.
#include <gtest/gtest.h>

#include <stdexcept>

#include "helpers_nchost.h"
#include "uKxMessages.h"
#include "uKxSkinNCCtrlBase.h"

namespace {

TEST_F(NCTest, ControlJoinsItsHostOnceAndStopsAsking) {
  TNCTestHost* host = MakeHost();
  auto* c = new TKxSkinNCCtrlBase(host->Form());
  EXPECT_TRUE(IsLiveNCCtrl(c));
  EXPECT_FALSE(c->Hooked());
  Pump();
  ASSERT_EQ(host->List.size(), 1u);
  EXPECT_EQ(host->List[0], c);
  EXPECT_TRUE(c->Hooked());
  EXPECT_EQ(c->ParentObject(), host->Form());
  const int asked = host->AddRequests;
  kxwin::RunFor(350);
  EXPECT_EQ(host->AddRequests, asked);
}

TEST_F(NCTest, RegistrationIsRetriedEvery100msUntilAHostAccepts) {
  TNCTestHost* host = MakeHost();
  host->Accepting = false;  // a form without a skinned-form component
  auto* c = new TKxSkinNCCtrlBase(host->Form());
  Pump();
  EXPECT_EQ(host->AddRequests, 1);
  kxwin::RunFor(300);
  EXPECT_EQ(host->AddRequests, 4);
  EXPECT_FALSE(c->Hooked());
  EXPECT_TRUE(host->List.empty());

  host->Accepting = true;
  kxwin::RunFor(100);
  EXPECT_TRUE(c->Hooked());
  EXPECT_EQ(host->List.size(), 1u);
}

TEST_F(NCTest, RegistryAcceptsOnlyLiveControls) {
  TNCTestHost* host = MakeHost();
  auto* a = new TKxSkinNCCtrlBase(host->Form());
  int notAControl = 0;
  EXPECT_EQ(NCCtrlFromParam(0), nullptr);
  EXPECT_EQ(NCCtrlFromParam(reinterpret_cast<WPARAM>(&notAControl)), nullptr);
  EXPECT_EQ(NCCtrlFromParam(reinterpret_cast<WPARAM>(a)), a);
  EXPECT_FALSE(IsLiveNCCtrl(&notAControl));

  // A control freed before its queued registration is handled leaves a stale pointer in the queue;
  // a forged one may be posted by anyone. Neither reaches the list.
  auto* b = new TKxSkinNCCtrlBase(host->Form());
  const void* stale = b;
  delete b;
  EXPECT_FALSE(IsLiveNCCtrl(stale));
  PostMessage(host->Handle(), MM_ADDNCCTRL, reinterpret_cast<WPARAM>(&notAControl), 0);
  Pump();
  ASSERT_EQ(host->List.size(), 1u);
  EXPECT_EQ(host->List[0], a);

  delete a;
  EXPECT_TRUE(host->List.empty());
  EXPECT_EQ(NCTimerHub(), nullptr);  // the hub goes with the last control
}

struct PosCase {
  TNCCtrlAlign Align;
  int XValue, YValue, FormWidth;
  TPoint Offset;
  TRect Expected;
};

TEST_F(NCTest, ClientRectFollowsAlignOffsetsAndHostWidth) {
  const PosCase cases[] = {
      {caLeft, 5, 3, 400, {0, 0}, {5, 3, 30, 28}},
      {caRight, 40, -1, 500, {0, 0}, {460, -1, 485, 24}},
      {caRight, 40, -1, 400, {0, 0}, {360, -1, 385, 24}},
      {caRight, 0, 0, 300, {0, 0}, {300, 0, 325, 25}},
      {caLeft, 5, 3, 400, {2, -1}, {7, 2, 32, 27}},
  };
  for (const PosCase& pc : cases) {
    TNCTestHost* host = MakeHost(100, 100, pc.FormWidth, 200);
    auto* c = new TKxSkinNCCtrlBase(host->Form());
    c->Pos()->SetAlign(pc.Align);
    c->Pos()->SetXValue(pc.XValue);
    c->Pos()->SetYValue(pc.YValue);
    c->SetClientRectOffset(pc.Offset);
    EXPECT_EQ(c->ClientRect(), pc.Expected) << "align " << pc.Align << " x " << pc.XValue << " width " << pc.FormWidth;
    EXPECT_EQ(c->Pos()->DisplayWidth(), 25);
    EXPECT_EQ(c->Pos()->DisplayHeight(), 25);
  }
}

TEST_F(NCTest, PositionChangeEventsAndDesignedPosition) {
  TNCTestHost* host = MakeHost();
  auto* c = new TKxSkinNCCtrlBase(host->Form());
  TNCCtrlPos* p = c->Pos();
  int changes = 0;
  TNotifyEvent inner = p->OnChanged;  // the control's own handler keeps OldPos
  p->OnChanged = [&](TObject* s) {
    ++changes;
    inner(s);
  };
  p->SetXValue(0);  // unchanged
  p->SetWidth(80);  // plain stores
  p->SetHeight(30);
  p->SetUseDefault(true);
  EXPECT_EQ(changes, 0);
  p->SetXValue(12);
  p->SetYValue(4);
  p->SetAlign(caRight);
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(c->OldPos(), (TPoint{12, 4}));

  p->Lock();
  p->SetXValue(99);
  p->UnLock();
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(c->OldPos(), (TPoint{12, 4}));
  EXPECT_EQ(c->ClientRect(), (TRect{400 - 99, 4, 400 - 99 + 80, 34}));
}

TEST_F(NCTest, MaximizedHostDrawsControlsOnePixelUpAndTowardTheirEdge) {
  TNCTestHost* host = MakeHost(100, 100, 500, 300);
  auto* right = new TKxSkinNCCtrlBase(host->Form());
  right->Pos()->SetAlign(caRight);
  right->Pos()->SetXValue(40);
  right->Pos()->SetYValue(4);
  auto* left = new TKxSkinNCCtrlBase(host->Form());
  left->Pos()->SetXValue(10);
  left->Pos()->SetYValue(4);
  Pump();

  host->PaintTitle();
  EXPECT_EQ(right->Pos()->X(), 460);
  EXPECT_EQ(right->Pos()->Y(), 4);
  EXPECT_EQ(left->Pos()->X(), 10);

  host->Form()->SetWindowState(wsMaximized);
  Pump();
  host->PaintTitle();
  const int w = host->Form()->Width();
  EXPECT_EQ(right->Pos()->X(), w - 40 + 1);
  EXPECT_EQ(right->Pos()->Y(), 3);
  EXPECT_EQ(left->Pos()->X(), 9);
  EXPECT_EQ(left->Pos()->Y(), 3);
  EXPECT_EQ(right->OldPos(), (TPoint{40, 4}));  // the designed position stays

  host->Form()->SetWindowState(wsNormal);
  Pump();
  host->PaintTitle();
  EXPECT_EQ(right->Pos()->X(), host->Form()->Width() - 40);
  EXPECT_EQ(right->Pos()->Y(), 4);
  EXPECT_EQ(left->Pos()->X(), 10);
}

// Cursor points in window coordinates around a control at (10, 2) of 20 x 10: the left and top
// edges are inside, the right and bottom edges outside.
TEST_F(NCTest, HoverFollowsNonClientMouseMoves) {
  TNCTestHost* host = MakeHost();
  auto* c = new TKxSkinNCCtrlBase(host->Form());
  c->Pos()->SetXValue(10);
  c->Pos()->SetYValue(2);
  c->Pos()->SetWidth(20);
  c->Pos()->SetHeight(10);
  int enters = 0, leaves = 0;
  c->OnMouseEnter = [&](TObject* s) {
    EXPECT_EQ(s, c);
    ++enters;
  };
  c->OnMouseLeave = [&](TObject*) { ++leaves; };
  Pump();
  struct {
    int X, Y;
    bool Inside;
  } const points[] = {{10, 2, true}, {29, 11, true}, {30, 5, false}, {15, 12, false},
                      {9, 5, false}, {15, 1, false}, {20, 6, true}};
  bool was = false;
  int expectEnters = 0, expectLeaves = 0;
  for (const auto& pt : points) {
    const int invalidates = host->Invalidates;
    MoveTo(host->ScreenX(pt.X), host->ScreenY(pt.Y));
    EXPECT_EQ(c->CursorEnter(), pt.Inside) << pt.X << "," << pt.Y;
    if (pt.Inside != was) {
      (pt.Inside ? expectEnters : expectLeaves)++;
      EXPECT_GT(host->Invalidates, invalidates) << "enter and leave repaint the caption bar";
    }
    was = pt.Inside;
  }
  EXPECT_EQ(enters, expectEnters);
  EXPECT_EQ(leaves, expectLeaves);
}

TEST_F(NCTest, LeavingThroughAnotherWindowIsNoticedByTheTimer) {
  TNCTestHost* host = MakeHost();
  TNCTestHost* other = MakeHost(600, 100, 200, 200);
  other->Accepting = false;
  // Two controls on the same spot; the one served first throws from its leave handler and the
  // other is still served.
  auto* a = new TKxSkinNCCtrlBase(host->Form());
  auto* b = new TKxSkinNCCtrlBase(host->Form());
  int aLeaves = 0;
  a->OnMouseLeave = [&](TObject*) { ++aLeaves; };
  b->OnMouseLeave = [&](TObject*) { throw std::runtime_error("handler failed"); };
  Pump();
  MoveTo(host->ScreenX(5), host->ScreenY(5));
  ASSERT_TRUE(a->CursorEnter());
  ASSERT_TRUE(b->CursorEnter());

  MoveTo(other->ScreenX(50), other->ScreenY(50));
  EXPECT_TRUE(a->CursorEnter());  // no non-client move reached the host
  kxwin::RunFor(100);
  EXPECT_FALSE(a->CursorEnter());
  EXPECT_FALSE(b->CursorEnter());
  EXPECT_EQ(aLeaves, 1);
}

TEST_F(NCTest, ControlFreedByItsOwnTimerHandlerLeavesTheHubSound) {
  TNCTestHost* host = MakeHost();
  TNCTestHost* other = MakeHost(600, 100, 200, 200);
  auto* c = new TKxSkinNCCtrlBase(host->Form());
  c->OnMouseLeave = [c](TObject*) { delete c; };
  Pump();
  MoveTo(host->ScreenX(5), host->ScreenY(5));
  ASSERT_TRUE(c->CursorEnter());
  MoveTo(other->ScreenX(50), other->ScreenY(50));
  kxwin::RunFor(100);
  EXPECT_FALSE(IsLiveNCCtrl(c));
  EXPECT_TRUE(host->List.empty());
  EXPECT_EQ(NCTimerHub(), nullptr);

  // A new control gets a working hub again.
  host->Accepting = false;
  auto* d = new TKxSkinNCCtrlBase(host->Form());
  Pump();
  const int asked = host->AddRequests;
  kxwin::RunFor(200);
  EXPECT_EQ(host->AddRequests, asked + 2);
  delete d;
}

TEST_F(NCTest, HintShowsBesideTheCursorWhileHovering) {
  TNCTestHost* host = MakeHost();
  auto* c = new TKxSkinNCCtrlBase(host->Form());
  const std::string text = "Pin the window";
  c->SetHint(text);
  auto* quiet = new TKxSkinNCCtrlBase(host->Form());  // no hint
  quiet->Pos()->SetXValue(100);
  Pump();

  MoveTo(host->ScreenX(5), host->ScreenY(6));
  THintWindow* hw = c->HintWindow();
  ASSERT_TRUE(hw->HandleAllocated());
  EXPECT_TRUE(IsWindowVisible(hw->WindowHandle()));
  RECT r{};
  GetWindowRect(hw->WindowHandle(), &r);
  const SIZE sz = hw->Canvas()->TextExtent(text);
  EXPECT_GT(sz.cx, 0);
  EXPECT_EQ(r.Left, host->ScreenX(5) + 16);
  EXPECT_EQ(r.Top, host->ScreenY(6) + 16);
  EXPECT_EQ(r.Width(), sz.cx + 8);
  EXPECT_EQ(r.Height(), sz.cy + 2);

  MoveTo(host->ScreenX(110), host->ScreenY(6));
  EXPECT_FALSE(hw->HandleAllocated());
  EXPECT_TRUE(quiet->CursorEnter());
  EXPECT_FALSE(quiet->HintWindow()->HandleAllocated());
}

TEST_F(NCTest, HidingDropsHoverAndShowingAsksForAHostAgain) {
  TNCTestHost* host = MakeHost();
  host->Accepting = false;
  auto* c = new TKxSkinNCCtrlBase(host->Form());
  c->SetHint("hint");
  int enters = 0, leaves = 0;
  c->OnMouseEnter = [&](TObject*) { ++enters; };
  c->OnMouseLeave = [&](TObject*) { ++leaves; };
  Pump();
  // Not hosted, so mouse input comes straight from the test here.
  SetCursorPos(host->ScreenX(5), host->ScreenY(5));
  c->NCMouseMove(TPoint{});
  ASSERT_TRUE(c->CursorEnter());
  ASSERT_TRUE(c->HintWindow()->HandleAllocated());

  c->SetVisible(false);
  EXPECT_FALSE(c->CursorEnter());
  EXPECT_FALSE(c->HintWindow()->HandleAllocated());
  EXPECT_EQ(leaves, 1);
  // Hidden: tracking goes on, but no enter effects.
  c->NCMouseMove(TPoint{});
  EXPECT_TRUE(c->CursorEnter());
  EXPECT_EQ(enters, 1);
  EXPECT_FALSE(c->HintWindow()->HandleAllocated());

  const int asked = host->AddRequests;
  c->SetVisible(true);
  Pump();
  EXPECT_EQ(host->AddRequests, asked + 1);
}

TEST_F(NCTest, ControlsLeaveTheirHostInAnyOrder) {
  TNCTestHost* host = MakeHost();
  auto* a = new TKxSkinNCCtrlBase(host->Form());
  auto* b = new TKxSkinNCCtrlBase(host->Form());
  auto* c = new TKxSkinNCCtrlBase(host->Form());
  auto* d = new TKxSkinNCCtrlBase(host->Form());
  Pump();
  ASSERT_EQ(host->List.size(), 4u);

  delete b;  // destroyed: unlinked at once, not freed again by the host
  EXPECT_EQ(host->List, (std::vector<TKxSkinNCCtrlBase*>{a, c, d}));
  c->RemoveSelf();  // asks the host to free it
  EXPECT_FALSE(IsLiveNCCtrl(c));
  EXPECT_EQ(host->List, (std::vector<TKxSkinNCCtrlBase*>{a, d}));
  EXPECT_EQ(host->Form()->ComponentCount(), 2);

  // The skinned-form side goes away first: the remaining controls lose their host, none is freed.
  host->Detach();
  EXPECT_FALSE(a->Hooked());
  EXPECT_EQ(a->ParentObject(), nullptr);
  EXPECT_TRUE(IsLiveNCCtrl(a));
  kxwin::RunFor(200);  // re-registration requests reach the bare form harmlessly
  delete d;
  EXPECT_TRUE(IsLiveNCCtrl(a));
  // The form frees what is left.
  delete host->Form();
  host->FormGone();
  EXPECT_FALSE(IsLiveNCCtrl(a));
  EXPECT_EQ(NCTimerHub(), nullptr);
}

TEST_F(NCTest, FormDestroyedWithHostedControlsLeavesNoLiveEntry) {
  TNCTestHost* host = MakeHost();
  auto* a = new TKxSkinNCCtrlBase(host->Form());
  auto* b = new TKxSkinNCCtrlBase(host->Form());
  Pump();
  ASSERT_EQ(host->List.size(), 2u);
  std::vector<TKxSkinNCCtrlBase*> entries = host->List;
  delete host->Form();  // the controls go with their owner while the host still lists them
  host->FormGone();
  for (TKxSkinNCCtrlBase* e : entries) EXPECT_FALSE(IsLiveNCCtrl(e));
  (void)a;
  (void)b;
  host->Detach();  // touches no entry that is not live
  EXPECT_TRUE(host->List.empty());
}

TEST_F(NCTest, ControlWithoutAWindowOwnerStaysInert) {
  TComponent owner(nullptr);
  auto* c = new TKxSkinNCCtrlBase(&owner);
  EXPECT_EQ(c->Form(), nullptr);
  TBitmap32 bmp(50, 20);
  c->Paint(bmp);
  c->Invalidate();
  c->RemoveSelf();
  c->NCMouseMove(TPoint{});
  kxwin::RunFor(200);
  EXPECT_TRUE(IsLiveNCCtrl(c));
  EXPECT_FALSE(c->CursorEnter());
  EXPECT_EQ(c->Pos()->X(), 0);
}

TEST_F(NCTest, DesignedControlsNeitherRegisterNorTrack) {
  TNCTestHost* host = MakeHost();
  host->Form()->SetDesigning(true, false);
  auto* c = new TKxSkinNCCtrlBase(host->Form());
  EXPECT_TRUE(c->ComponentState().Contains(csDesigning));
  int enters = 0;
  c->OnMouseEnter = [&](TObject*) { ++enters; };
  Pump();
  kxwin::RunFor(200);
  EXPECT_EQ(host->AddRequests, 0);
  EXPECT_FALSE(c->Hooked());

  SetCursorPos(host->ScreenX(5), host->ScreenY(5));
  c->NCMouseMove(TPoint{});
  EXPECT_FALSE(c->CursorEnter());
  EXPECT_EQ(enters, 0);
  const int invalidates = host->Invalidates;
  c->Invalidate();
  EXPECT_EQ(host->Invalidates, invalidates);
}

}  // namespace

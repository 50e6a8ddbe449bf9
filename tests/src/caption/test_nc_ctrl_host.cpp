// The host side of the caption-bar protocol shared by every host: registration and removal, which
// control a press reaches under each host's rules, and walks that survive handlers freeing other
// controls, taking the list away or freeing the host itself.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "helpers_nchost.h"
#include "uKxNCCtrlHost.h"
#include "uKxSkinNCButton.h"
#include "uKxSkinNCImage.h"
#include "uKxSkinNCLabel.h"

namespace {

// A host reduced to what the dispatch needs: its list and its alive guard. Freed by handlers in
// some tests; the list source then must not be read any more.
struct TFakeHost {
  TKxNCCtrlItems List;
  TKxAliveGuard Alive;
};

TKxNCCtrlListSource SourceOf(TFakeHost* H) {
  return [H] { return &H->List; };
}

// The rules each real host uses (the skinned form, a picture border's side window, the alpha form).
TKxNCPressRules FormRules() { return TKxNCPressRules{}; }
TKxNCPressRules BorderRules() { return TKxNCPressRules{false, false, false, false}; }
TKxNCPressRules AlphaRules() { return TKxNCPressRules{true, true, false, false}; }

class NCHostTest : public NCTest {
 protected:
  void SetUp() override {
    NCTest::SetUp();
    Host = MakeHost();
    Host->PassSysCommands = false;  // a drag handle's move command is only recorded
  }
  // Gives C a 20 x 10 rectangle at (X, 2) of the host window.
  static void Place(TKxSkinNCCtrlBase* C, int X) {
    C->Pos()->SetXValue(X);
    C->Pos()->SetYValue(2);
    C->Pos()->SetWidth(20);
    C->Pos()->SetHeight(10);
  }
  void Hover(int X) { MoveTo(Host->ScreenX(X + 5), Host->ScreenY(5)); }
  TNCTestHost* Host = nullptr;
};

TEST_F(NCHostTest, AddAcceptsOnlyLiveUnlistedControlsAndRemoveFreesTheLiveOne) {
  auto* a = new TKxSkinNCCtrlBase(Host->Form());
  auto* b = new TKxSkinNCCtrlBase(Host->Form());
  Pump();
  TFakeHost h;
  TObject* owner = Host->Form();
  EXPECT_EQ(KxNCHostAdd(h.List, WPARAM(a), owner), a);
  EXPECT_EQ(KxNCHostAdd(h.List, WPARAM(a), owner), nullptr) << "listed once";
  EXPECT_EQ(KxNCHostAdd(h.List, WPARAM(0x1234), owner), nullptr) << "forged value";
  EXPECT_EQ(KxNCHostAdd(h.List, WPARAM(b), owner), b);
  EXPECT_EQ(h.List, (TKxNCCtrlItems{a, b}));
  EXPECT_TRUE(b->Hooked());
  EXPECT_EQ(b->ParentObject(), owner);

  EXPECT_FALSE(KxNCHostRemove(h.List, reinterpret_cast<TKxSkinNCCtrlBase*>(0x1234)));
  EXPECT_TRUE(KxNCHostRemove(h.List, a));  // still alive: freed
  EXPECT_FALSE(IsLiveNCCtrl(a));
  EXPECT_EQ(h.List, (TKxNCCtrlItems{b}));

  KxNCHostRelease(h.List, owner);
  EXPECT_TRUE(h.List.empty());
  EXPECT_TRUE(IsLiveNCCtrl(b)) << "the owner form frees what is left";
  EXPECT_FALSE(b->Hooked());
  EXPECT_EQ(b->ParentObject(), nullptr);
}

// Which control kinds take a press under each host's rules, with the cursor inside.
TEST_F(NCHostTest, PressRulesOfEachHost) {
  enum TKind { kButton, kHiddenButton, kImageDragging, kImagePlain, kLabelDragging, kLabelPlain };
  struct TCase {
    const char* Name;
    TKind Kind;
    bool Form, Border, Alpha;  // taken by the skinned form / a border window / the alpha form
  } const cases[] = {
      {"button", kButton, true, true, true},
      {"hidden button", kHiddenButton, false, true, false},
      {"image with CaptureMouse", kImageDragging, true, true, true},
      {"image without CaptureMouse", kImagePlain, false, true, false},
      {"label with CaptureMouse", kLabelDragging, true, true, true},
      {"label without CaptureMouse", kLabelPlain, false, true, true},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    TKxSkinNCCtrlBase* c = nullptr;
    switch (tc.Kind) {
      case kButton:
      case kHiddenButton: c = new TKxSkinNCButton(Host->Form()); break;
      case kImageDragging:
      case kImagePlain: {
        auto* img = new TKxSkinNCImage(Host->Form());
        img->SetPicture("strip3");
        img->SetCaptureMouse(tc.Kind == kImageDragging);
        c = img;
        break;
      }
      case kLabelDragging:
      case kLabelPlain: {
        auto* lbl = new TKxSkinNCLabel(Host->Form());
        lbl->SetCaption("Caption");
        lbl->SetCaptureMouse(tc.Kind == kLabelDragging);
        c = lbl;
        break;
      }
    }
    Place(c, 10);
    if (tc.Kind == kHiddenButton) c->SetVisible(false);
    int downs = 0;
    c->OnLMouseDown = [&downs](TObject*) { ++downs; };
    Pump();
    Hover(10);
    ASSERT_TRUE(c->CursorEnter());
    EXPECT_EQ(KxNCTakesPress(c, FormRules()), tc.Form);
    EXPECT_EQ(KxNCTakesPress(c, BorderRules()), tc.Border);
    EXPECT_EQ(KxNCTakesPress(c, AlphaRules()), tc.Alpha);
    EXPECT_EQ(KxNCIsDragHandle(c), tc.Kind >= kImageDragging);

    const TKxNCCtrlListSource list = [this] { return &Host->List; };
    TKxAliveGuard alive;
    const TKxNCPressResult r = KxNCDispatchPress(list, true, FormRules(), alive.Watch());
    EXPECT_EQ(r, tc.Form ? TKxNCPressResult::Taken : TKxNCPressResult::None);
    EXPECT_EQ(downs, tc.Form ? 1 : 0);
    // Out of the cursor's reach nothing takes a press, whatever the rules.
    Hover(200);
    EXPECT_EQ(KxNCDispatchPress(list, true, BorderRules(), alive.Watch()), TKxNCPressResult::None);
    delete c;
    Pump();
  }
}

TEST_F(NCHostTest, PressGoesToTheFirstListedControlThatTakesIt) {
  auto* hidden = new TKxSkinNCButton(Host->Form());
  auto* first = new TKxSkinNCButton(Host->Form());
  auto* second = new TKxSkinNCButton(Host->Form());
  for (auto* c : {hidden, first, second}) Place(c, 10);  // all under the cursor
  hidden->SetVisible(false);
  std::string seen;
  hidden->OnLMouseUp = [&](TObject*) { seen += "hidden "; };
  first->OnLMouseUp = [&](TObject*) { seen += "first "; };
  second->OnLMouseUp = [&](TObject*) { seen += "second "; };
  Pump();
  Hover(10);
  TKxAliveGuard alive;
  const TKxNCCtrlListSource list = [this] { return &Host->List; };
  EXPECT_EQ(KxNCDispatchPress(list, false, FormRules(), alive.Watch()), TKxNCPressResult::Taken);
  EXPECT_EQ(seen, "first ");
  seen.clear();
  EXPECT_EQ(KxNCDispatchPress(list, false, BorderRules(), alive.Watch()), TKxNCPressResult::Taken);
  EXPECT_EQ(seen, "hidden ") << "a border window does not look at visibility";
  EXPECT_EQ(KxNCCursorCtrl(Host->List, true), first);
  EXPECT_EQ(KxNCCursorCtrl(Host->List, false), hidden);
}

TEST_F(NCHostTest, MouseMoveSkipsAControlFreedByAnEarlierOneAndStopsWhenTheHostGoes) {
  auto* a = new TKxSkinNCButton(Host->Form());
  auto* b = new TKxSkinNCButton(Host->Form());
  auto* c = new TKxSkinNCButton(Host->Form());
  for (auto* x : {a, b, c}) Place(x, 10);
  Pump();
  auto* h = new TFakeHost;
  h->List = {a, b, c};
  Host->Detach();  // only the fake host hears of the mouse from here on
  int cEnters = 0;
  c->OnMouseEnter = [&](TObject*) { ++cEnters; };
  // Entering a frees b, which the walk then must skip (b is still in the snapshot).
  a->OnMouseEnter = [&](TObject*) {
    delete b;
    b = nullptr;
  };
  MoveTo(Host->ScreenX(15), Host->ScreenY(5));
  POINT pt{};
  GetCursorPos(&pt);
  KxNCDispatchMouseMove(SourceOf(h), TPoint{pt.X, pt.Y}, h->Alive.Watch());
  EXPECT_EQ(b, nullptr);
  EXPECT_TRUE(c->CursorEnter());
  EXPECT_EQ(cEnters, 1);

  // Leaving a frees the host: c, after it in the list, is not reached any more.
  a->OnMouseLeave = [&](TObject*) {
    delete h;
    h = nullptr;
  };
  MoveTo(Host->ScreenX(200), Host->ScreenY(5));
  GetCursorPos(&pt);
  auto watcher = h->Alive.Watch();
  KxNCDispatchMouseMove(SourceOf(h), TPoint{pt.X, pt.Y}, watcher);
  EXPECT_EQ(h, nullptr);
  EXPECT_FALSE(watcher);
  EXPECT_TRUE(c->CursorEnter()) << "the walk stopped with its host";
}

TEST_F(NCHostTest, PressReportsAHostFreedByTheControlOrByPendingMessages) {
  auto* a = new TKxSkinNCButton(Host->Form());
  Place(a, 10);
  Pump();
  Hover(10);
  ASSERT_TRUE(a->CursorEnter());
  Host->Detach();

  auto* h = new TFakeHost;
  h->List = {a};
  a->OnLMouseDown = [&](TObject*) {
    delete h;
    h = nullptr;
  };
  EXPECT_EQ(KxNCDispatchPress(SourceOf(h), true, FormRules(), h->Alive.Watch()), TKxNCPressResult::HostGone);
  EXPECT_EQ(h, nullptr);

  // Freed by a message run before the first entry is looked at: the control is not reached.
  a->OnLMouseDown = nullptr;
  int downs = 0;
  a->OnLMouseUp = [&](TObject*) { ++downs; };
  h = new TFakeHost;
  h->List = {a};
  TKxNCPressRules pumping;
  pumping.PumpMessages = true;
  // A message waiting in the queue frees the host when the dispatch lets pending messages run.
  constexpr UINT kFreeHost = WM_USER + 91;
  const int hook = Host->Form()->HookWindowProc([&](TMessage& M, const TWndMethod& Next) {
    if (M.Msg != kFreeHost) return Next(M);
    delete h;
    h = nullptr;
  });
  PostMessage(Host->Handle(), kFreeHost, 0, 0);
  EXPECT_EQ(KxNCDispatchPress(SourceOf(h), false, pumping, h->Alive.Watch()), TKxNCPressResult::HostGone);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(downs, 0);
  Host->Form()->UnhookWindowProc(hook);
}

TEST_F(NCHostTest, ListTakenAwayDuringTheWalkEndsIt) {
  // A border window reads the form's list through its border, which drops it when the skinned form
  // goes: the walk must stop instead of reading the old list.
  auto* a = new TKxSkinNCButton(Host->Form());
  auto* b = new TKxSkinNCButton(Host->Form());
  for (auto* x : {a, b}) Place(x, 10);
  Pump();
  Host->Detach();
  TFakeHost h;
  h.List = {a, b};
  bool listed = true;
  const TKxNCCtrlListSource list = [&]() -> const TKxNCCtrlItems* { return listed ? &h.List : nullptr; };
  a->OnMouseEnter = [&](TObject*) { listed = false; };
  int bEnters = 0;
  b->OnMouseEnter = [&](TObject*) { ++bEnters; };
  MoveTo(Host->ScreenX(15), Host->ScreenY(5));
  POINT pt{};
  GetCursorPos(&pt);
  KxNCDispatchMouseMove(list, TPoint{pt.X, pt.Y}, h.Alive.Watch());
  EXPECT_TRUE(a->CursorEnter());
  EXPECT_EQ(bEnters, 0);
  EXPECT_EQ(KxNCDispatchPress(list, true, BorderRules(), h.Alive.Watch()), TKxNCPressResult::None);
}

}  // namespace

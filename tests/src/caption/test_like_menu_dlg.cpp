// The menu-like dialog component on a small pop-up form, driven by injected input on the virtual
// clock: the mouse captured while the cursor is outside, an outside click ending it (once, and
// again 200 ms after a further outside press), inside clicks keeping it, and the window hook
// removed by identity whatever the order.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/Host.h"
#include "uKxLikeMenuDlg.h"
#include "uKxMessages.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "win/Desktop.h"
#include "win/Windows.h"

// The capture sequence's state and timers (friend of TKxLikeMenuDlg).
struct TKxLikeMenuDlgTestProbe {
  static bool Captured(const TKxLikeMenuDlg& D) { return D.FCaptured; }
  static bool Stopped(const TKxLikeMenuDlg& D) { return D.FStop; }
  static TTimer* OutsideCaptureTimer(const TKxLikeMenuDlg& D) { return D.FOutsideCapture; }
  static TTimer* StopTimer(const TKxLikeMenuDlg& D) { return D.FDoStop; }
};

namespace {

class LikeMenuDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kxwin::ResetWindowSystem();
    Host = std::make_unique<kxhost::THeadlessHost>();
    Popup = new TForm(nullptr);
    Popup->SetBorderStyle(bsNone);
    Popup->SetBounds(200, 200, 160, 120);
    Popup->Show();
    Dlg = new TKxLikeMenuDlg(Popup);
    // The usual handler: the pop-up hides on an outside click.
    Dlg->OnMouseClickOutside = [this](TObject* Sender) {
      Outside.push_back(kxwin::ClockNow());
      EXPECT_EQ(Sender, Dlg);
      Popup->Hide();
    };
    Host->Step(50);
  }
  void TearDown() override {
    delete Popup;  // frees the component with it
    Host.reset();
    kxwin::ResetWindowSystem();
  }
  void Press(int X, int Y) {
    Host->MouseDown(X, Y);
    Host->MouseUp(X, Y);
  }

  std::unique_ptr<kxhost::THeadlessHost> Host;
  TForm* Popup = nullptr;
  TKxLikeMenuDlg* Dlg = nullptr;
  std::vector<std::uint64_t> Outside;
};

TEST_F(LikeMenuDlgTest, ClickingOutsideClosesItOnce) {
  Dlg->Capture(Popup);
  EXPECT_EQ(Dlg->DestWin(), Popup);
  EXPECT_TRUE(TKxLikeMenuDlgTestProbe::OutsideCaptureTimer(*Dlg)->Enabled());
  Host->MouseMove(600, 500);
  Host->Wait(40);
  Host->Call([this] {
    // Outside: the mouse belongs to the pop-up so the click reaches it.
    EXPECT_TRUE(TKxLikeMenuDlgTestProbe::Captured(*Dlg));
    EXPECT_EQ(GetCapture(), Popup->Handle());
  });
  Press(600, 500);
  Host->Wait(300);
  Host->RunScript();
  ASSERT_EQ(Outside.size(), 1u);
  EXPECT_FALSE(Popup->Visible());
  EXPECT_TRUE(TKxLikeMenuDlgTestProbe::Stopped(*Dlg));
  EXPECT_FALSE(TKxLikeMenuDlgTestProbe::Captured(*Dlg));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(LikeMenuDlgTest, InsideClicksKeepItAndReleaseTheCapture) {
  Dlg->Capture(Popup);
  Host->MouseMove(600, 500);
  Host->Wait(40);
  Host->MouseMove(260, 250);
  Host->Wait(40);
  Host->Call([this] {
    EXPECT_TRUE(Dlg->MouseIn());
    EXPECT_FALSE(TKxLikeMenuDlgTestProbe::Captured(*Dlg));
    EXPECT_EQ(GetCapture(), nullptr);
  });
  Press(260, 250);
  Host->Wait(300);
  Host->RunScript();
  EXPECT_TRUE(Outside.empty());
  EXPECT_TRUE(Popup->Visible());
  EXPECT_FALSE(TKxLikeMenuDlgTestProbe::Stopped(*Dlg));
}

TEST_F(LikeMenuDlgTest, AFurtherOutsidePressFiresAgain200msLater) {
  Dlg->OnMouseClickOutside = [this](TObject*) { Outside.push_back(kxwin::ClockNow()); };
  Dlg->Capture(Popup);
  Host->MouseMove(600, 500);
  Host->Wait(40);
  Press(600, 500);
  Host->Wait(50);
  Host->RunScript();
  ASSERT_EQ(Outside.size(), 1u);
  // Stopped: the capture is gone, but the pop-up still hears presses on itself (here sent to
  // it with the cursor outside, as a press on its non-client edge would).
  const std::uint64_t t = kxwin::ClockNow();
  SendMessage(Popup->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-5, -5));
  EXPECT_EQ(Outside.size(), 1u);
  EXPECT_TRUE(TKxLikeMenuDlgTestProbe::StopTimer(*Dlg)->Enabled());
  Host->Step(250);
  ASSERT_EQ(Outside.size(), 2u);
  EXPECT_GE(Outside[1] - t, 200u);
  EXPECT_LE(Outside[1] - t, 220u);
  EXPECT_FALSE(TKxLikeMenuDlgTestProbe::StopTimer(*Dlg)->Enabled());
}

TEST_F(LikeMenuDlgTest, HooksAreRemovedByIdentityInAnyOrder) {
  std::vector<UINT> seen;
  auto watch = [&](TMessage& M, const TWndMethod& Next) {
    if (M.Msg == WM_USER + 7) seen.push_back(M.Msg);
    Next(M);
  };
  struct TCase {
    const char* Name;
    bool DialogFirst;  // the dialog's hook goes before the later hook
  };
  for (TCase c : {TCase{"dialog first", true}, TCase{"later hook first", false}}) {
    SCOPED_TRACE(c.Name);
    seen.clear();
    auto* dlg = new TKxLikeMenuDlg(nullptr);
    dlg->Capture(Popup);
    const int later = Popup->HookWindowProc(watch);
    if (c.DialogFirst) {
      delete dlg;
      SendMessage(Popup->Handle(), WM_USER + 7, 0, 0);
      EXPECT_EQ(seen.size(), 1u) << "the later hook still runs";
      Popup->UnhookWindowProc(later);
    } else {
      Popup->UnhookWindowProc(later);
      int outsideCalls = 0;
      dlg->OnMouseClickOutside = [&](TObject*) { ++outsideCalls; };
      SetCursorPos(600, 500);
      SendMessage(Popup->Handle(), WM_RBUTTONDOWN, MK_RBUTTON, 0);
      EXPECT_EQ(outsideCalls, 1) << "the dialog's hook still runs";
      delete dlg;
    }
    SendMessage(Popup->Handle(), WM_USER + 7, 0, 0);
    EXPECT_LE(seen.size(), 1u);
  }
  // Watching a window that goes first: the component forgets it and frees cleanly later.
  auto* other = new TForm(nullptr);
  other->Show();
  Dlg->Capture(other);
  delete other;
  EXPECT_EQ(Dlg->DestWin(), nullptr);
  Host->Step(100);
}

TEST_F(LikeMenuDlgTest, TellsItsOwnerFormWhenItComesAndGoes) {
  std::vector<std::pair<UINT, WPARAM>> seen;
  const int id = Popup->HookWindowProc([&](TMessage& M, const TWndMethod& Next) {
    if (M.Msg == MM_LIKEMENUADD || M.Msg == MM_LIKEMENUREMOVE) seen.push_back({M.Msg, M.WParam});
    Next(M);
  });
  auto* dlg = new TKxLikeMenuDlg(Popup);
  const WPARAM self = reinterpret_cast<WPARAM>(dlg);
  delete dlg;
  Host->Step(20);
  Popup->UnhookWindowProc(id);
  const std::vector<std::pair<UINT, WPARAM>> expect = {{MM_LIKEMENUADD, self}, {MM_LIKEMENUREMOVE, self}};
  EXPECT_EQ(seen, expect);
}

}  // namespace

// Application and screen: the message loop, idle and message events, main window hooks, hints
// on the virtual clock, timers, screen information and scripted dialogs.
#include <gtest/gtest.h>

#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "vclctrl_fixture.h"

// Message 3 is queued before the handler for 1 posts 2, so the nested ProcessMessages handles 3
// and then 2 before returning, giving 1, 3, 2, -1.
TEST_F(VclTest, ProcessMessagesIsReentrantAndRunEndsOnTerminate) {
  TForm* f = MakeForm();
  std::vector<int> seen;
  // The returned id is what UnhookWindowProc needs; any message other than WM_USER + 5 goes on to
  // Next.
  int id = f->HookWindowProc([&](TMessage& M, const TWndMethod& Next) {
    if (M.Msg == WM_USER + 5) {
      seen.push_back(int(M.WParam));
      if (M.WParam == 1) {
        PostMessage(f->WindowHandle(), WM_USER + 5, 2, 0);
        Application->ProcessMessages();  // handles 2 inside the handler of 1
        seen.push_back(-1);
      }
      return;
    }
    Next(M);
  });
  PostMessage(f->WindowHandle(), WM_USER + 5, 1, 0);
  PostMessage(f->WindowHandle(), WM_USER + 5, 3, 0);
  Application->ProcessMessages();
  f->UnhookWindowProc(id);
  EXPECT_EQ(seen, (std::vector<int>{1, 3, 2, -1}));

  // Run: OnMessage may swallow messages; OnIdle runs when the queue is empty; Terminate ends it.
  int idles = 0, swallowed = 0;
  // Setting handled marks the message as swallowed, and the test checks that WM_USER + 9 is
  // counted exactly once.
  Application->OnMessage = [&](MSG& m, bool& handled) {
    if (m.message == WM_USER + 9) {
      ++swallowed;
      handled = true;
    }
  };
  // Terminate is called on the second idle, ending Run; done is set to true on every call.
  Application->OnIdle = [&](TObject*, bool& done) {
    if (++idles == 2) Application->Terminate();
    done = true;
  };
  int steps = 0;
  // The first step posts the message for OnMessage, each step advances the virtual clock by 10 ms,
  // and the step cap of 100 bounds the run.
  kxwin::SetIdleHandler([&]() {
    if (++steps > 100) return false;
    if (steps == 1) PostMessage(f->WindowHandle(), WM_USER + 9, 0, 0);
    kxwin::AdvanceClock(10);
    return true;
  });
  Application->SetMainForm(f);
  Application->Run();
  // Both handlers are reset so they do not stay attached to Application after this test.
  Application->OnMessage = nullptr;
  Application->OnIdle = nullptr;
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(swallowed, 1);
  EXPECT_GE(idles, 2);
}

TEST_F(VclTest, MainWindowHooksUnhookInAnyOrder) {
  std::string trace;
  auto hook = [&](char c, bool handle) {
    // c and handle are captured by value because each closure outlives the call to hook.
    return Application->HookMainWindow([&trace, c, handle](TMessage& M) {
      if (M.Msg != WM_USER + 7) return false;
      trace += c;
      return handle;
    });
  };
  // Hooks run newest first until one returns true: "cba", then "ca" once b is gone, then only "d"
  // because d handles the message, then nothing once a and d are gone: "cbacad".
  int a = hook('a', false), b = hook('b', false), c = hook('c', false);
  SendMessage(Application->Handle(), WM_USER + 7, 0, 0);
  Application->UnhookMainWindow(b);
  SendMessage(Application->Handle(), WM_USER + 7, 0, 0);
  Application->UnhookMainWindow(c);
  int d = hook('d', true);
  SendMessage(Application->Handle(), WM_USER + 7, 0, 0);
  Application->UnhookMainWindow(a);
  Application->UnhookMainWindow(d);
  SendMessage(Application->Handle(), WM_USER + 7, 0, 0);
  EXPECT_EQ(trace, "cbacad");
}

TEST_F(VclTest, HintsShowAfterThePauseAndHideLater) {
  TForm* f = MakeForm(100, 100, 300, 200);
  auto* p = new TPanel(f);
  p->SetBounds(10, 10, 100, 50);
  p->SetParent(f);
  p->SetHint("Panel hint|long help");
  p->SetShowHint(true);
  // With a 500 ms pause, the hint is still hidden at 300 ms and shown at 600 ms; the 2000 ms hide
  // pause hides it by 2700 ms.
  Application->SetHintPause(500);
  Application->SetHintHidePause(2000);
  Pump();
  // A screen point over the panel, given the form at 100,100 and the panel at 10,10 within it.
  MoveTo(150, 130);
  kxwin::RunFor(300);
  THintWindow* hw = Application->HintWindow();
  EXPECT_TRUE(!hw || !IsWindowVisible(hw->WindowHandle())) << "not before the pause";
  kxwin::RunFor(300);
  hw = Application->HintWindow();
  ASSERT_NE(hw, nullptr);
  EXPECT_TRUE(IsWindowVisible(hw->WindowHandle()));
  // The window shows only the part before '|', while Application->Hint keeps the whole string.
  EXPECT_EQ(hw->Caption(), "Panel hint");
  EXPECT_EQ(Application->Hint(), "Panel hint|long help");
  kxwin::RunFor(2100);
  EXPECT_FALSE(IsWindowVisible(hw->WindowHandle()));
  Application->CancelHint();
}

// 1000 ms at 100 ms gives 10 ticks; 500 ms disabled adds none; 1000 ms at 250 ms adds 4, giving
// 14.
TEST_F(VclTest, TimersFireOnTheVirtualClock) {
  TTimer t(nullptr);
  int n = 0;
  t.OnTimer = [&](TObject*) { ++n; };
  t.SetInterval(100);
  kxwin::RunFor(1000);
  EXPECT_EQ(n, 10);
  t.SetEnabled(false);
  kxwin::RunFor(500);
  EXPECT_EQ(n, 10);
  t.SetInterval(250);
  t.SetEnabled(true);
  kxwin::RunFor(1000);
  EXPECT_EQ(n, 14);
  HWND h = t.WindowHandle();
  EXPECT_TRUE(IsWindow(h));
}

TEST_F(VclTest, ScreenKnowsFormsMonitorsAndCursors) {
  int before = Screen->FormCount();
  TForm* f = MakeForm();
  EXPECT_EQ(Screen->FormCount(), before + 1);
  EXPECT_EQ(Screen->Forms(before), f);
  // The expected 96 is checked as a fixed value.
  EXPECT_EQ(Screen->PixelsPerInch(), 96);
  EXPECT_EQ(Screen->Width(), GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(Screen->Height(), GetSystemMetrics(SM_CYSCREEN));
  ASSERT_GE(Screen->MonitorCount(), 1);
  EXPECT_TRUE(Screen->Monitors(0)->Primary());
  TRect wa = Screen->WorkAreaRect();
  EXPECT_FALSE(wa.IsEmpty());
  EXPECT_EQ(Screen->Cursors(crIBeam), LoadCursor(nullptr, IDC_IBEAM));
  Screen->SetCursor(crHourGlass);
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_WAIT));
  Screen->SetCursor(crDefault);
  delete f;
  Forget(f);
  EXPECT_EQ(Screen->FormCount(), before);
}

TEST_F(VclTest, DialogsAnswerThroughTheHookOrTheirOwnForm) {
  TColorDialog cd(nullptr);
  // While set, the hook stands in for the dialog: it sets the colour and its true result is what
  // Execute returns.
  DialogExecuteHook = [](TCommonDialog* d) {
    if (auto* c = dynamic_cast<TColorDialog*>(d)) c->SetColor(clNavy);
    return true;
  };
  EXPECT_TRUE(cd.Execute());
  EXPECT_EQ(cd.Color(), clNavy);
  DialogExecuteHook = nullptr;
  // The built-in colour dialog: pick the red cell with a double click.
  const auto& colors = TColorDialog::GridColors();
  // Scans the whole grid, so if red appeared twice the last index would win.
  int red = -1;
  for (std::size_t i = 0; i < colors.size(); ++i)
    if (ColorToRGB(colors[i]) == TColor(RGB(255, 0, 0))) red = int(i);
  ASSERT_GE(red, 0);
  auto done = std::make_shared<bool>(false);
  kxwin::SetIdleHandler([&, done]() {
    // The shared flag stops the handler after its one click sequence, and it waits until the
    // dialog's form exists.
    if (*done || !cd.Form()) return false;
    *done = true;
    TControl* grid = cd.Form()->Controls(0);
    // Cells are 24 px in rows of 8, and +12 aims at the centre, e.g. index 2 is at (60, 12).
    TPoint p = grid->ClientToScreen(Point((red % 8) * 24 + 12, (red / 8) * 24 + 12));
    kxwin::InjectClick(p.X, p.Y);
    // Two clicks at the same point make the double click that picks the cell.
    kxwin::InjectClick(p.X, p.Y);
    return true;
  });
  EXPECT_TRUE(cd.Execute());
  EXPECT_EQ(ColorToRGB(cd.Color()), TColor(RGB(255, 0, 0)));
  // Escape cancels the file dialog; the mask matcher picks files.
  TOpenDialog od(nullptr);
  auto esc = std::make_shared<bool>(false);
  kxwin::SetIdleHandler([&, esc]() {
    if (*esc || !od.Form()) return false;
    *esc = true;
    kxwin::InjectKeyPress(VK_ESCAPE);
    return true;
  });
  // Escape cancels, so Execute returns false.
  EXPECT_FALSE(od.Execute());
  EXPECT_TRUE(MatchesMask("Report.TXT", "*.txt"));
  EXPECT_TRUE(MatchesMask("a1.png", "a?.png"));
  // '?' matches exactly one character, so "12" does not match.
  EXPECT_FALSE(MatchesMask("a12.png", "a?.png"));
  // The hook answers in place of a real box, so MessageBox returns IDYES without showing anything.
  Application->MessageBoxHook = [](const std::string&, const std::string&, UINT) { return IDYES; };
  EXPECT_EQ(Application->MessageBox("Sure?", "Q", MB_YESNO), IDYES);
  Application->MessageBoxHook = nullptr;
}

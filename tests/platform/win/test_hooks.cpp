// Thread-wide hooks (call-window-procedure, get-message, mouse) and window events.
#include "helpers_win.h"

namespace {

// The fixture adds nothing to WinTest.
class HookTest : public WinTest {};

TEST_F(HookTest, CallWndProcSeesEverySentMessageFirst) {
  HWND h = MakeWindow(WS_POPUP, 0, Bounds(0, 0, 10, 10));
  std::vector<std::pair<HWND, UINT>> seen;
  std::size_t logAtHook = 0;
  // The lambda captures locals by reference, so it must be unhooked before they go out of scope.
  // The last argument limits the hook to the current thread.
  HHOOK hook = SetWindowsHookEx(
      WH_CALLWNDPROC,
      [&](int code, WPARAM w, LPARAM l) -> LRESULT {
        auto* cwp = reinterpret_cast<CWPSTRUCT*>(l);
        // This snapshots the log size when WM_APP reaches the hook. The window procedure's record
        // is appended only afterwards, which the check below compares against.
        if (cwp->message == WM_APP) logAtHook = Rec().Log.size();
        seen.push_back({cwp->hwnd, cwp->message});
        return CallNextHookEx(nullptr, code, w, l);
      },
      nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  SendMessage(h, WM_APP, 1, 2);
  EXPECT_EQ(logAtHook, Rec().Log.size() - 1);  // the hook ran before the window procedure
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), std::make_pair(h, UINT(WM_APP)));
  // Posted messages are not sent: the hook does not see them.
  seen.clear();
  PostMessage(h, WM_APP + 1, 0, 0);
  kxwin::PumpMessages();
  // Only sent messages pass through WH_CALLWNDPROC, so the posted WM_APP + 1 must not appear, even
  // after the pump dispatches it.
  for (auto& s : seen) EXPECT_NE(s.second, UINT(WM_APP + 1));
  EXPECT_TRUE(UnhookWindowsHookEx(hook));
  // A handle that is already unhooked cannot be unhooked again.
  EXPECT_FALSE(UnhookWindowsHookEx(hook));
}

TEST_F(HookTest, ChainsRunNewestFirstAndUnhookInAnyOrder) {
  HWND h = MakeWindow(WS_POPUP, 0, Bounds(0, 0, 10, 10));
  std::string trail;
  HHOOK hooks[3] = {};
  // hooks is captured by reference, while tag and index are captured by value. The handle is
  // stored only after SetWindowsHookEx returns, which is early enough because the hooks run only
  // during the sends below.
  auto make = [&](char tag, int index) {
    hooks[index] = SetWindowsHookEx(
        WH_CALLWNDPROC,
        [&, tag, index](int code, WPARAM w, LPARAM l) -> LRESULT {
          if (reinterpret_cast<CWPSTRUCT*>(l)->message == WM_APP) {
            trail += tag;
            // The middle hook unhooks itself and the oldest one while running.
            if (tag == 'B') {
              UnhookWindowsHookEx(hooks[index]);
              UnhookWindowsHookEx(hooks[0]);
            }
          }
          // The chain goes on from this hook's own handle, even after B has removed that handle
          // from within its own call.
          return CallNextHookEx(hooks[index], code, w, l);
        },
        nullptr, 0);
  };
  make('A', 0);
  make('B', 1);
  make('C', 2);
  SendMessage(h, WM_APP, 0, 0);
  // The hooks are installed in the order A, B, C, and C runs first. A does not run because B
  // unhooked it mid-chain.
  EXPECT_EQ(trail, "CB");
  trail.clear();
  SendMessage(h, WM_APP, 0, 0);
  EXPECT_EQ(trail, "C");
  EXPECT_TRUE(UnhookWindowsHookEx(hooks[2]));
  trail.clear();
  SendMessage(h, WM_APP, 0, 0);
  EXPECT_EQ(trail, "");
  // The hooks never stop the message, so the window receives all three sends.
  EXPECT_EQ(Rec().Count(h, WM_APP), 3);
}

TEST_F(HookTest, GetMessageAndMouseHooks) {
  HWND h = MakeWindow(WS_POPUP | WS_VISIBLE, 0, Bounds(0, 0, 100, 100));
  kxwin::PumpMessages();
  HHOOK gm = SetWindowsHookEx(
      WH_GETMESSAGE,
      [](int, WPARAM w, LPARAM l) -> LRESULT {
        auto* m = reinterpret_cast<MSG*>(l);
        // A wParam of PM_REMOVE means the message is being taken off the queue. The hook edits the
        // MSG in place, so the window receives WM_APP + 5 in place of WM_APP.
        if (w == PM_REMOVE && m->message == WM_APP) m->message = WM_APP + 5;  // hooks may change it
        return 0;
      },
      nullptr, 0);
  PostMessage(h, WM_APP, 0, 0);
  kxwin::PumpMessages();
  EXPECT_EQ(Rec().Count(h, WM_APP), 0);
  EXPECT_EQ(Rec().Count(h, WM_APP + 5), 1);
  UnhookWindowsHookEx(gm);
  HHOOK mouse = SetWindowsHookEx(
      WH_MOUSE, [](int, WPARAM w, LPARAM) -> LRESULT { return w == WM_LBUTTONDOWN ? 1 : 0; }, nullptr, 0);
  kxwin::InjectClick(10, 10);
  kxwin::PumpMessages();
  EXPECT_EQ(Rec().Count(h, WM_LBUTTONDOWN), 0);
  EXPECT_EQ(Rec().Count(h, WM_LBUTTONUP), 1);
  UnhookWindowsHookEx(mouse);
}

TEST_F(HookTest, WinEventsForCreateShowHideDestroy) {
  std::vector<std::pair<DWORD, HWND>> events;
  HWINEVENTHOOK create = SetWinEventHook(
      EVENT_OBJECT_CREATE, EVENT_OBJECT_CREATE, nullptr,
      [&](HWINEVENTHOOK, DWORD e, HWND h, LONG, LONG, DWORD, DWORD) { events.push_back({e, h}); }, 0, 0,
      WINEVENT_OUTOFCONTEXT);
  // The range from DESTROY to HIDE also covers SHOW, which lies between the two.
  HWINEVENTHOOK rest = SetWinEventHook(
      EVENT_OBJECT_DESTROY, EVENT_OBJECT_HIDE, nullptr,
      [&](HWINEVENTHOOK, DWORD e, HWND h, LONG, LONG, DWORD, DWORD) { events.push_back({e, h}); }, 0, 0,
      WINEVENT_OUTOFCONTEXT);
  HWND h = MakeWindow(WS_POPUP, 0, Bounds(0, 0, 10, 10));
  EXPECT_TRUE(events.empty());  // out of context: delivered from the message loop
  ShowWindow(h, SW_SHOW);
  ShowWindow(h, SW_HIDE);
  DestroyWindow(h);
  kxwin::PumpMessages();
  std::vector<std::pair<DWORD, HWND>> expected = {
      {EVENT_OBJECT_CREATE, h}, {EVENT_OBJECT_SHOW, h}, {EVENT_OBJECT_HIDE, h}, {EVENT_OBJECT_DESTROY, h}};
  EXPECT_EQ(events, expected);
  EXPECT_TRUE(UnhookWinEvent(create));
  EXPECT_TRUE(UnhookWinEvent(rest));
  // Unhooking the same handle a second time fails.
  EXPECT_FALSE(UnhookWinEvent(rest));
  events.clear();
  MakeWindow(WS_POPUP, 0, Bounds(0, 0, 10, 10));
  kxwin::PumpMessages();
  // Both hooks are gone, so a new window reports nothing.
  EXPECT_TRUE(events.empty());
  // Skipping the own process means these windows never report.
  HWINEVENTHOOK skip = SetWinEventHook(
      EVENT_MIN, EVENT_MAX, nullptr,
      [&](HWINEVENTHOOK, DWORD e, HWND h2, LONG, LONG, DWORD, DWORD) { events.push_back({e, h2}); }, 0, 0,
      WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
  MakeWindow(WS_POPUP, 0, Bounds(0, 0, 10, 10));
  kxwin::PumpMessages();
  EXPECT_TRUE(events.empty());
  UnhookWinEvent(skip);
}

}  // namespace

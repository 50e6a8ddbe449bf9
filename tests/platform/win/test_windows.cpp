// Classes, window data, relations, z-order, coordinates, hit testing through regions,
// destruction order and the handling of bad and stale handles.
#include <algorithm>

#include "helpers_win.h"

namespace {

class WindowsTest : public WinTest {};

TEST_F(WindowsTest, ClassesAreRegisteredByCaseInsensitiveName) {
  TestClass();
  // After TestClass(), KxTestWnd exists with CS_DBLCLKS. Names compare without case, so
  // registering kxtestwnd fails and KXTESTWND finds that class, which still reports its registered
  // spelling.
  WNDCLASS wc;
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = "kxtestwnd";
  EXPECT_EQ(RegisterClass(&wc), 0);  // taken
  HWND h = CreateWindowEx(0, "KXTESTWND", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(IsWindow(h));
  EXPECT_EQ(GetClassNameStr(h), "KxTestWnd");
  // GetClassLong shows the class style, and SetClassLong replaces it in full.
  EXPECT_EQ(GetClassLong(h, GCL_STYLE), LONG_PTR(CS_DBLCLKS));
  SetClassLong(h, GCL_STYLE, CS_DBLCLKS | CS_DROPSHADOW | CS_SAVEBITS);
  EXPECT_EQ(GetClassLong(h, GCL_STYLE), LONG_PTR(CS_DBLCLKS | CS_DROPSHADOW | CS_SAVEBITS));
  EXPECT_FALSE(UnregisterClass("KxTestWnd", nullptr));  // a window still uses it
  DestroyWindow(h);
  // Once its last window is gone the class unregisters, and creating by that name, or with no
  // class name, fails.
  EXPECT_TRUE(UnregisterClass("KxTestWnd", nullptr));
  EXPECT_EQ(CreateWindowEx(0, "KxTestWnd", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(CreateWindowEx(0, nullptr, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(WindowsTest, WindowLongsPropertiesAndText) {
  HWND h = MakeWindow(WS_POPUP, WS_EX_TOOLWINDOW, Bounds(0, 0, 10, 10));
  SetWindowLongPtr(h, GWLP_USERDATA, 0x1234);
  EXPECT_EQ(GetWindowLongPtr(h, GWLP_USERDATA), 0x1234);
  // Cleared so that the recorder holds only the messages of the style change.
  Rec().Clear();
  // SetWindowLong returns the previous extended style and sends STYLECHANGING then STYLECHANGED,
  // the latter with the changed index as wParam.
  LONG_PTR old = SetWindowLong(h, GWL_EXSTYLE, WS_EX_TOOLWINDOW | WS_EX_LAYERED);
  EXPECT_EQ(old, LONG_PTR(WS_EX_TOOLWINDOW));
  EXPECT_EQ(Names(Rec().Ids(h, {WM_STYLECHANGING, WM_STYLECHANGED})), "STYLECHANGING STYLECHANGED");
  EXPECT_EQ(Rec().Last(h, WM_STYLECHANGED)->WParam, WPARAM(GWL_EXSTYLE));

  int data = 0;
  // Property names compare without case; RemoveProp hands back the stored pointer, and the name is
  // then unset.
  EXPECT_TRUE(SetProp(h, "KxOwner", &data));
  EXPECT_EQ(GetProp(h, "kxowner"), &data);
  EXPECT_EQ(RemoveProp(h, "KxOwner"), &data);
  EXPECT_EQ(GetProp(h, "KxOwner"), nullptr);

  // The text is kept as the UTF-8 bytes given.
  EXPECT_TRUE(SetWindowText(h, "Grüße"));
  EXPECT_EQ(GetWindowTextStr(h), "Grüße");
  // Lengths count UTF-8 bytes: G, r and e take one each, and ü and ß two each, 7 in all.
  EXPECT_EQ(GetWindowTextLength(h), 7);
  char buf[5];
  // Truncation never cuts a UTF-8 sequence in half: "Grü" is 4 bytes, "Grü" + "ß" would be 6.
  EXPECT_EQ(GetWindowText(h, buf, sizeof buf), 4);
  EXPECT_STREQ(buf, "Grü");
}

TEST_F(WindowsTest, ParentOwnerAndRelations) {
  HWND owner = MakeWindow(WS_OVERLAPPEDWINDOW, 0, Bounds(0, 0, 300, 200));
  HWND popup = MakeWindow(WS_POPUP, 0, Bounds(0, 0, 50, 50), owner);
  HWND c1 = MakeWindow(WS_CHILD, 0, Bounds(0, 0, 10, 10), owner);
  HWND c2 = MakeWindow(WS_CHILD, 0, Bounds(10, 0, 10, 10), owner);
  HWND grand = MakeWindow(WS_CHILD, 0, Bounds(1, 1, 5, 5), c1);
  EXPECT_EQ(GetParent(popup), owner);  // a popup's owner
  EXPECT_EQ(GetWindow(popup, GW_OWNER), owner);
  EXPECT_EQ(GetParent(c1), owner);
  EXPECT_EQ(GetWindow(owner, GW_CHILD), c1);  // the first created child is on top
  EXPECT_EQ(GetWindow(c1, GW_HWNDNEXT), c2);
  EXPECT_EQ(GetWindow(c2, GW_HWNDPREV), c1);
  // GA_ROOT climbs the parent chain, grand then c1 then owner, to the top-level window.
  EXPECT_EQ(GetAncestor(grand, GA_ROOT), owner);
  EXPECT_TRUE(IsChild(owner, grand));
  // IsChild follows parent links only, so an owned popup is not a child.
  EXPECT_FALSE(IsChild(owner, popup));
  // SetParent returns the previous parent.
  EXPECT_EQ(SetParent(grand, c2), c1);
  EXPECT_EQ(GetParent(grand), c2);
  EXPECT_EQ(SetParent(c2, grand), nullptr);  // a window cannot become its descendant's child
}

TEST_F(WindowsTest, ZOrderOfTopLevelWindows) {
  HWND a = MakeWindow(WS_POPUP | WS_VISIBLE, 0, Bounds(0, 0, 100, 100));
  HWND b = MakeWindow(WS_POPUP | WS_VISIBLE, 0, Bounds(0, 0, 100, 100));
  HWND c = MakeWindow(WS_POPUP | WS_VISIBLE, 0, Bounds(0, 0, 100, 100));
  // Lists the top-level windows from the top down by walking GW_HWNDNEXT.
  auto order = [&]() {
    std::string s;
    for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) s += h == a ? 'a' : h == b ? 'b' : 'c';
    return s;
  };
  // Each new top-level window is created on top, so c, the last made, leads.
  EXPECT_EQ(order(), "cba");
  SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(order(), "acb");
  SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(order(), "cba");
  // A window handle as the insert-after argument places a directly below c.
  SetWindowPos(a, c, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(order(), "cab");
  // b jumps above all normal windows and gains WS_EX_TOPMOST.
  SetWindowPos(b, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(order(), "bca");
  EXPECT_TRUE(GetWindowLong(b, GWL_EXSTYLE) & WS_EX_TOPMOST);
  // A normal window brought to the top stays below topmost windows.
  SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(order(), "bac");
  // Leaving the topmost band keeps b's place; only the flag goes.
  SetWindowPos(b, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(order(), "bac");
  EXPECT_FALSE(GetWindowLong(b, GWL_EXSTYLE) & WS_EX_TOPMOST);
  // All three cover (50, 50), so b, the first in z-order, is found.
  EXPECT_EQ(WindowFromPoint(Point(50, 50)), b);
}

TEST_F(WindowsTest, OwnedWindowsStayAboveTheirOwner) {
  HWND owner = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, Bounds(0, 0, 300, 200));
  HWND owned = MakeWindow(WS_POPUP | WS_VISIBLE, WS_EX_NOACTIVATE, Bounds(0, 0, 50, 50), owner);
  HWND other = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, Bounds(0, 0, 300, 200));
  EXPECT_EQ(GetTopWindow(nullptr), other);
  // other was created last and is on top; activating owner lifts it and places owned directly
  // above it.
  SetActiveWindow(owner);
  EXPECT_EQ(GetTopWindow(nullptr), owned);
  EXPECT_EQ(GetWindow(owned, GW_HWNDNEXT), owner);
  // Destroying the owner destroys the owned window first.
  Rec().Clear();
  DestroyWindow(owner);
  EXPECT_FALSE(IsWindow(owned));
  // Position of h's WM_NCDESTROY in the log, or -1 when there is none.
  auto destroyed = [&](HWND h) {
    for (std::size_t i = 0; i < Rec().Log.size(); ++i)
      if (Rec().Log[i].Hwnd == h && Rec().Log[i].Msg == WM_NCDESTROY) return int(i);
    return -1;
  };
  EXPECT_LT(destroyed(owned), destroyed(owner));
  EXPECT_TRUE(IsWindow(other));
}

TEST_F(WindowsTest, CoordinatesThroughNestedChildren) {
  HWND top = MakeWindow(WS_POPUP | WS_BORDER | WS_VISIBLE, 0, Bounds(100, 50, 300, 200));
  HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, 0, Bounds(20, 30, 100, 100), top);
  HWND grand = MakeWindow(WS_CHILD | WS_VISIBLE, 0, Bounds(5, 6, 20, 20), child);
  POINT p{1, 2};
  // grand's client origin on screen is x 100 + 1 + 20 + 5 = 126 and y 50 + 1 + 30 + 6 = 87, so the
  // point (1, 2) becomes (127, 89).
  ClientToScreen(grand, &p);
  EXPECT_EQ(p, Point(100 + 1 + 20 + 5 + 1, 50 + 1 + 30 + 6 + 2));  // 1 px border
  ScreenToClient(grand, &p);
  EXPECT_EQ(p, Point(1, 2));
  POINT q{0, 0};
  // Mapping into top's client area leaves out its border: 20 + 5 and 30 + 6.
  MapWindowPoints(grand, top, &q, 1);
  EXPECT_EQ(q, Point(25, 36));
  RECT r;
  GetWindowRect(grand, &r);
  // Bounds takes x, y, width and height, so the rectangle is 126..146 by 87..107, which holds
  // (130, 90).
  EXPECT_EQ(r, Bounds(126, 87, 20, 20));
  EXPECT_EQ(WindowFromPoint(Point(130, 90)), grand);
  // ChildWindowFromPoint takes top's client coordinates: (25, 35) falls in child, (250, 150) falls
  // in top but in no child, and (-50, 0) lies outside top.
  EXPECT_EQ(ChildWindowFromPoint(top, Point(25, 35)), child);
  EXPECT_EQ(ChildWindowFromPoint(top, Point(250, 150)), top);
  EXPECT_EQ(ChildWindowFromPoint(top, Point(-50, 0)), nullptr);
}

TEST_F(WindowsTest, WindowFromPointHonoursRegionsTransparencyAndState) {
  // above is created second, so it wholly covers below.
  HWND below = MakeWindow(WS_POPUP | WS_VISIBLE, 0, Bounds(0, 0, 200, 200));
  HWND above = MakeWindow(WS_POPUP | WS_VISIBLE, 0, Bounds(0, 0, 200, 200));
  EXPECT_EQ(WindowFromPoint(Point(2, 2)), above);
  // Rounded corners: the corner pixel belongs to the window below.
  SetWindowRgn(above, CreateRoundRectRgn(0, 0, 201, 201, 20, 20), TRUE);
  // The 20-wide corner ellipses of the region leave (0, 0) outside it, while (100, 100) is well
  // inside.
  EXPECT_EQ(WindowFromPoint(Point(0, 0)), below);
  EXPECT_EQ(WindowFromPoint(Point(100, 100)), above);
  // A window answering HTTRANSPARENT lets the point through to the one below.
  Rec().Override = [above](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (h == above && m == WM_NCHITTEST) return HTTRANSPARENT;
    return std::nullopt;
  };
  EXPECT_EQ(WindowFromPoint(Point(100, 100)), below);
  // Cleared so the later lookups get normal hit-test answers.
  Rec().Override = nullptr;
  // A disabled child passes the point to its parent; a hidden window is not found at all.
  HWND child = MakeWindow(WS_CHILD | WS_VISIBLE | WS_DISABLED, 0, Bounds(50, 50, 50, 50), above);
  EXPECT_EQ(WindowFromPoint(Point(60, 60)), above);
  EnableWindow(child, TRUE);
  EXPECT_EQ(WindowFromPoint(Point(60, 60)), child);
  // With above hidden, its child is not found either, and (60, 60) reaches below.
  ShowWindow(above, SW_HIDE);
  EXPECT_EQ(WindowFromPoint(Point(60, 60)), below);
  EXPECT_EQ(WindowFromPoint(Point(500, 500)), nullptr);
}

TEST_F(WindowsTest, DestructionOrderAndReleasedState) {
  HWND top = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, Bounds(0, 0, 300, 200));
  HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, 0, Bounds(0, 0, 100, 100), top);
  HWND grand = MakeWindow(WS_CHILD | WS_VISIBLE, 0, Bounds(0, 0, 10, 10), child);
  SetFocus(grand);
  // grand holds the focus and child the capture while top is destroyed.
  SetCapture(child);
  Rec().Clear();
  EXPECT_TRUE(DestroyWindow(top));
  std::vector<std::pair<HWND, UINT>> seq;
  for (auto& m : Rec().Log)
    if (m.Msg == WM_DESTROY || m.Msg == WM_NCDESTROY) seq.push_back({m.Hwnd, m.Msg});
  // WM_DESTROY goes from the top window down the tree, and WM_NCDESTROY goes from the deepest
  // window back up.
  std::vector<std::pair<HWND, UINT>> expected = {{top, WM_DESTROY},     {child, WM_DESTROY},  {grand, WM_DESTROY},
                                                 {grand, WM_NCDESTROY}, {child, WM_NCDESTROY}, {top, WM_NCDESTROY}};
  EXPECT_EQ(seq, expected);
  // Destruction gives up the capture and the focus, with one notice each to the window that held
  // it.
  EXPECT_EQ(Rec().Count(child, WM_CAPTURECHANGED), 1);
  EXPECT_EQ(Rec().Count(grand, WM_KILLFOCUS), 1);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(GetActiveWindow(), nullptr);
  for (HWND h : {top, child, grand}) EXPECT_FALSE(IsWindow(h));
  // Handles are not handed out again soon.
  HWND fresh = MakeWindow(WS_POPUP, 0, Bounds(0, 0, 1, 1));
  EXPECT_NE(fresh, top);
  EXPECT_NE(fresh, child);
  EXPECT_NE(fresh, grand);
}

TEST_F(WindowsTest, MessagesDuringDestructionAndReentrantDestroy) {
  HWND top = MakeWindow(WS_POPUP | WS_VISIBLE, 0, Bounds(0, 0, 300, 200));
  HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, 0, Bounds(0, 0, 100, 100), top);
  // -1 until set, which neither expected value matches.
  LRESULT duringDestroy = -1, afterNcDestroy = -1;
  // TRUE at first, so FALSE below proves the nested DestroyWindow ran and refused.
  BOOL nestedDestroy = TRUE;
  Rec().Override = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    // Any window that still handles WM_APP answers 77, so 0 below means the message was not
    // delivered.
    if (m == WM_APP) return 77;
    if (h == child && m == WM_DESTROY) {
      duringDestroy = SendMessage(top, WM_APP, 0, 0);  // the parent still answers
      nestedDestroy = DestroyWindow(top);              // refused: already being destroyed
      // Queued while top is being destroyed, to be checked once it is gone.
      PostMessage(top, WM_APP, 0, 0);
      SetTimer(top, 1, 10, nullptr);
    }
    if (h == top && m == WM_NCDESTROY) afterNcDestroy = SendMessage(child, WM_APP, 0, 0);
    return std::nullopt;
  };
  DestroyWindow(top);
  EXPECT_EQ(duringDestroy, 77);
  EXPECT_FALSE(nestedDestroy);
  EXPECT_EQ(afterNcDestroy, 0);  // the child is gone by then
  // Nothing queued for the dead windows is delivered.
  kxwin::RunFor(100);
  EXPECT_EQ(Rec().Count(top, WM_TIMER), 0);
  // No window handle remains once the tree is gone.
  EXPECT_EQ(kxwin::CountHandles().Windows, 0);
}

TEST_F(WindowsTest, FailedCreationLeavesNothingBehind) {
  // WM_NCCREATE refuses with 0 and WM_CREATE with -1; either aborts creation and leaves no window
  // handle.
  for (UINT refuse : {WM_NCCREATE, WM_CREATE}) {
    Rec().Override = [refuse](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (m == refuse) return refuse == WM_NCCREATE ? 0 : -1;
      return std::nullopt;
    };
    EXPECT_EQ(MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, Bounds(0, 0, 100, 100)), nullptr);
    EXPECT_EQ(kxwin::CountHandles().Windows, 0);
  }
  Rec().Override = nullptr;
  EXPECT_EQ(MakeWindow(WS_CHILD, 0, Bounds(0, 0, 1, 1), nullptr), nullptr);  // a child needs a parent
}

TEST_F(WindowsTest, UnknownAndStaleHandlesFailSoftly) {
  HWND dead = MakeWindow(WS_POPUP, 0, Bounds(0, 0, 10, 10));
  DestroyWindow(dead);
  HWND bogus = reinterpret_cast<HWND>(std::uintptr_t(0xDEADBEE0));
  // A destroyed handle and one never issued must get the same failure answers from each call
  // below.
  for (HWND h : {dead, bogus}) {
    RECT r{1, 2, 3, 4};
    POINT p{5, 6};
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(SendMessage(h, WM_APP, 0, 0), 0);
    EXPECT_FALSE(PostMessage(h, WM_APP, 0, 0));
    EXPECT_FALSE(SetWindowPos(h, nullptr, 0, 0, 10, 10, 0));
    EXPECT_FALSE(ShowWindow(h, SW_SHOW));
    EXPECT_FALSE(DestroyWindow(h));
    EXPECT_FALSE(GetWindowRect(h, &r));
    EXPECT_FALSE(ClientToScreen(h, &p));
    EXPECT_EQ(GetWindowLongPtr(h, GWL_STYLE), 0);
    EXPECT_EQ(SetWindowLongPtr(h, GWLP_WNDPROC, 0), 0);
    EXPECT_EQ(GetDC(h), nullptr);
    EXPECT_EQ(SetFocus(h), nullptr);
    EXPECT_EQ(SetCapture(h), nullptr);
    EXPECT_FALSE(InvalidateRect(h, nullptr, TRUE));
    EXPECT_EQ(SetWindowRgn(h, nullptr, TRUE), 0);
    EXPECT_FALSE(SetLayeredWindowAttributes(h, 0, 0, LWA_ALPHA));
    EXPECT_EQ(GetWindowTextStr(h), "");
    EXPECT_EQ(DefWindowProc(h, WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(GetParent(h), nullptr);
    EXPECT_EQ(GetWindow(h, GW_CHILD), nullptr);
    MSG m;
    // GetMessage reports a bad window filter with -1 rather than 0.
    EXPECT_EQ(GetMessage(&m, h, 0, 0), -1);
    EXPECT_EQ(DispatchMessage(&m), 0);
  }
  // GDI calls with unknown handles.
  HDC badDc = reinterpret_cast<HDC>(std::uintptr_t(0xBADD0));
  RECT r{0, 0, 10, 10};
  EXPECT_EQ(FillRect(badDc, &r, nullptr), 0);
  EXPECT_FALSE(BitBlt(badDc, 0, 0, 5, 5, badDc, 0, 0, SRCCOPY));
  EXPECT_EQ(SelectObject(badDc, GetStockObject(WHITE_BRUSH)), nullptr);
  EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(std::uintptr_t(0xBADD4))));
  // With a null destination region, CombineRgn answers ERROR.
  EXPECT_EQ(CombineRgn(nullptr, nullptr, nullptr, RGN_OR), ERROR);
  EXPECT_EQ(ReleaseDC(nullptr, badDc), 0);
  EXPECT_EQ(GetDCEx(nullptr, nullptr, 0) != nullptr, true);  // the screen
  EXPECT_FALSE(EndDeferWindowPos(reinterpret_cast<HDWP>(std::uintptr_t(0xBADD8))));
}

TEST_F(WindowsTest, DeferredPositionsApplyTogether) {
  HWND a = MakeWindow(WS_POPUP | WS_VISIBLE, 0, Bounds(0, 0, 10, 10));
  HWND b = MakeWindow(WS_POPUP | WS_VISIBLE, 0, Bounds(0, 0, 10, 10));
  HDWP d = BeginDeferWindowPos(2);
  // Each DeferWindowPos returns the handle for the next call, so d is replaced every time.
  d = DeferWindowPos(d, a, nullptr, 5, 5, 20, 20, SWP_NOZORDER | SWP_NOACTIVATE);
  // SWP_NOSIZE keeps b at 10 x 10, even though 0 x 0 is passed.
  d = DeferWindowPos(d, b, nullptr, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT r;
  GetWindowRect(a, &r);
  EXPECT_EQ(r, Bounds(0, 0, 10, 10));  // nothing until the end
  EXPECT_TRUE(EndDeferWindowPos(d));
  GetWindowRect(a, &r);
  EXPECT_EQ(r, Bounds(5, 5, 20, 20));
  GetWindowRect(b, &r);
  EXPECT_EQ(r, Bounds(50, 60, 10, 10));
  // A bad window in the batch drops the batch.
  HDWP e = BeginDeferWindowPos(1);
  // A bad window makes DeferWindowPos return null, and ending e then fails.
  EXPECT_EQ(DeferWindowPos(e, reinterpret_cast<HWND>(std::uintptr_t(0x999990)), nullptr, 0, 0, 1, 1, 0), nullptr);
  EXPECT_FALSE(EndDeferWindowPos(e));
}

}  // namespace

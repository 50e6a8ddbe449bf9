// What the popup-menu skin changes in the process and how it undoes it: the menu settings (saved
// by the first instance, restored by the last, in either order), the thread's window hook and the
// subclass of each menu window (each removed by its own identity, whatever else was installed over
// or under it, also while a menu is open), menu windows destroyed while subclassed.
#include <gtest/gtest.h>

#include <memory>

#include "helpers_skinmenu.h"
#include "vcl/Canvas.h"
#include "win/System.h"

namespace {

BOOL Setting(UINT Get) {
  BOOL v = -1;
  SystemParametersInfo(Get, 0, &v, 0);
  return v;
}
void Put(UINT Set, BOOL v) { SystemParametersInfo(Set, 0, reinterpret_cast<void*>(std::uintptr_t(v)), 0); }

constexpr UINT kGets[] = {SPI_GETSELECTIONFADE, SPI_GETMENUFADE, SPI_GETMENUANIMATION};
constexpr UINT kSets[] = {SPI_SETSELECTIONFADE, SPI_SETMENUFADE, SPI_SETMENUANIMATION};

class SkinMenuLifecycleTest : public SkinMenuTest {};

// A classic subclass made by "someone else" with SetWindowLongPtr, forwarding to what it replaced.
WNDPROC gOtherPrev;
int gOtherSeen = 0;
LRESULT CALLBACK OtherProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER + 77) ++gOtherSeen;
  return CallWindowProc(gOtherPrev, h, m, w, l);
}

}  // namespace

TEST_F(SkinMenuLifecycleTest, SettingsAreRestoredWhenTheLastInstanceGoesInEitherOrder) {
  for (bool firstGoesFirst : {true, false}) {
    SCOPED_TRACE(firstGoesFirst ? "created first, freed first" : "created first, freed last");
    for (UINT s : kSets) Put(s, TRUE);
    TComponent other(nullptr);
    auto* a = new TKxSkinMenu(Form);
    auto* b = new TKxSkinMenu(&other);
    EXPECT_EQ(kxskinmenu::LiveInstances(), 2);
    EXPECT_TRUE(kxskinmenu::HookInstalled());
    for (UINT g : kGets) EXPECT_FALSE(Setting(g)) << g;

    delete (firstGoesFirst ? a : b);
    EXPECT_EQ(kxskinmenu::LiveInstances(), 1);
    EXPECT_TRUE(kxskinmenu::HookInstalled());
    for (UINT g : kGets) EXPECT_FALSE(Setting(g)) << g;  // still off while one lives

    delete (firstGoesFirst ? b : a);
    EXPECT_EQ(kxskinmenu::LiveInstances(), 0);
    EXPECT_FALSE(kxskinmenu::HookInstalled());
    for (UINT g : kGets) EXPECT_TRUE(Setting(g)) << g;  // as they were found
  }
  // Settings that were off stay off; a later first instance saves them afresh.
  for (UINT s : kSets) Put(s, FALSE);
  Put(SPI_SETMENUFADE, TRUE);
  delete new TKxSkinMenu(Form);
  EXPECT_FALSE(Setting(SPI_GETSELECTIONFADE));
  EXPECT_TRUE(Setting(SPI_GETMENUFADE));
  EXPECT_FALSE(Setting(SPI_GETMENUANIMATION));
}

TEST_F(SkinMenuLifecycleTest, TheHookComesOffByIdentityLeavingOtherHooksWorking) {
  int before = 0, after = 0;
  HHOOK hBefore = nullptr, hAfter = nullptr;
  hBefore = SetWindowsHookEx(
      WH_CALLWNDPROC,
      [&](int c, WPARAM w, LPARAM l) -> LRESULT {
        if (reinterpret_cast<CWPSTRUCT*>(l)->message == WM_USER + 1) ++before;
        return CallNextHookEx(hBefore, c, w, l);
      },
      nullptr, GetCurrentThreadId());
  MakeSkin();
  hAfter = SetWindowsHookEx(
      WH_CALLWNDPROC,
      [&](int c, WPARAM w, LPARAM l) -> LRESULT {
        if (reinterpret_cast<CWPSTRUCT*>(l)->message == WM_USER + 1) ++after;
        return CallNextHookEx(hAfter, c, w, l);
      },
      nullptr, GetCurrentThreadId());
  SendMessage(Form->Handle(), WM_USER + 1, 0, 0);
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 1);
  delete Skin;
  Skin = nullptr;
  EXPECT_FALSE(kxskinmenu::HookInstalled());
  SendMessage(Form->Handle(), WM_USER + 1, 0, 0);
  EXPECT_EQ(before, 2);
  EXPECT_EQ(after, 2);
  UnhookWindowsHookEx(hAfter);
  UnhookWindowsHookEx(hBefore);
}

TEST_F(SkinMenuLifecycleTest, MenuWindowsAreCaughtAndTheirSubclassGoesWithTheWindow) {
  AddItem("One");
  AddItem("Two");
  MakeSkin();
  HWND first = nullptr;
  LONG_PTR classStyle = -1;
  bool subclassed = false;
  Step([&] {
    first = MenuWindows().front();
    subclassed = kxskinmenu::IsSubclassed(first);
    classStyle = GetClassLongPtr(first, GCL_STYLE);
  });
  Popup();
  ASSERT_TRUE(first);
  EXPECT_TRUE(subclassed);
  EXPECT_EQ(classStyle & CS_DROPSHADOW, 0);  // the menu class lost its drop shadow
  EXPECT_FALSE(IsWindow(first));             // closed while subclassed
  EXPECT_TRUE(kxskinmenu::MenuDrawn());

  // The next menu is caught again; the closed window's picture is dropped at the next lookup.
  HWND second = nullptr;
  int records = -1;
  Step([&] {
    second = MenuWindows().front();
    subclassed = kxskinmenu::IsSubclassed(second);
    records = Skin->MenuWnds().Count();
  });
  Popup();
  EXPECT_TRUE(subclassed);
  EXPECT_EQ(records, 1);
  delete Skin;  // nothing left to undo on windows that are gone
  Skin = nullptr;
}

TEST_F(SkinMenuLifecycleTest, FreedWhileAMenuIsOpenUnderAnotherSubclass) {
  AddItem("One");
  AddItem("Two");
  MakeSkin();
  HWND wnd = nullptr;
  bool ours = false, oursAfter = true;
  int seenAfter = 0;
  gOtherSeen = 0;
  Step([&] {
    wnd = MenuWindows().front();
    // Someone else subclasses the menu window over ours.
    gOtherPrev = WNDPROC::FromLong(SetWindowLongPtr(wnd, GWLP_WNDPROC, WNDPROC(&OtherProc).ToLong()));
    ours = kxskinmenu::IsSubclassed(wnd);
    delete Skin;
    Skin = nullptr;
    oursAfter = kxskinmenu::IsSubclassed(wnd);
    SendMessage(wnd, WM_USER + 77, 0, 0);
    seenAfter = gOtherSeen;
    // The menu keeps working: the platform still answers through both procedures.
    EXPECT_NE(SendMessage(wnd, MN_GETHMENU, 0, 0), 0);
  });
  Key(VK_DOWN);
  Popup();
  ASSERT_TRUE(wnd);
  EXPECT_TRUE(ours);
  EXPECT_FALSE(oursAfter);
  EXPECT_EQ(seenAfter, 1);
  EXPECT_EQ(kxskinmenu::LiveInstances(), 0);
  EXPECT_TRUE(kxskinmenu::MenuDrawn());
}

TEST_F(SkinMenuLifecycleTest, BetweenMeasuringAndDrawingThePlatformPaintsNoBackground) {
  // A subclass below the skin's (made by an older hook, which runs first) counts what gets through.
  static int erases = 0, ncpaints = 0;
  SUBCLASSPROC counting = [](HWND h, UINT m, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) -> LRESULT {
    if (m == WM_ERASEBKGND) ++erases;
    if (m == WM_NCPAINT) ++ncpaints;
    return DefSubclassProc(h, m, w, l);
  };
  HHOOK older = nullptr;
  older = SetWindowsHookEx(
      WH_CALLWNDPROC,
      [&](int c, WPARAM w, LPARAM l) -> LRESULT {
        auto* cwp = reinterpret_cast<CWPSTRUCT*>(l);
        if (cwp->message == WM_CREATE && GetClassNameStr(cwp->hwnd) == "#32768")
          SetWindowSubclass(cwp->hwnd, counting, 1, 0);
        return CallNextHookEx(older, c, w, l);
      },
      nullptr, GetCurrentThreadId());
  TMenuItem* one = AddItem("One");
  AddItem("Two");
  MakeSkin();
  struct TSeen {
    bool Drawn;
    int Erases, NcPaints;
  };
  TSeen quiet{}, after{};
  Step([&] {
    HWND wnd = MenuWindows().front();
    TCanvas c;
    int w = 0, h = 0;
    one->OnMeasureItem(one, &c, w, h);  // a menu being measured
    HDC dc = GetDC(wnd);
    erases = ncpaints = 0;
    SendMessage(wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    SendMessage(wnd, WM_NCPAINT, 1, 0);
    quiet = {kxskinmenu::MenuDrawn(), erases, ncpaints};
    SendMessage(wnd, MN_SELECTITEM, 1, 0);  // an item drawn ends the quiet time
    kxwin::PumpMessages();
    erases = ncpaints = 0;
    SendMessage(wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    SendMessage(wnd, WM_NCPAINT, 1, 0);
    after = {kxskinmenu::MenuDrawn(), erases, ncpaints};
    ReleaseDC(wnd, dc);
  });
  Popup();
  UnhookWindowsHookEx(older);
  EXPECT_FALSE(quiet.Drawn);
  EXPECT_EQ(quiet.Erases, 0);
  EXPECT_EQ(quiet.NcPaints, 0);
  EXPECT_TRUE(after.Drawn);
  EXPECT_EQ(after.Erases, 1);
  EXPECT_EQ(after.NcPaints, 1);
}

TEST_F(SkinMenuLifecycleTest, FreedWithItsOwnerInAnyOrderAndHandlersThatOutliveIt) {
  // The skin made before the items: the form frees the items first (last made, first freed),
  // without a notice to the skin, then the skin, which must leave the freed items alone.
  MakeSkin();
  TMenuItem* a = AddItem("A");
  TMenuItem* b = AddItem("B", a);
  Skin->DrawMenuItem(a);
  Skin->DrawMenuItem(b);
  EXPECT_EQ(TKxSkinMenuTestProbe::MenuItemCount(*Skin), 2);
  // A copy of a handler kept by someone after the skin is gone does nothing.
  auto keptMeasure = a->OnMeasureItem;
  auto keptDraw = a->OnAdvancedDrawItem;
  delete Form;
  Form = nullptr;
  Skin = nullptr;
  EXPECT_EQ(kxskinmenu::LiveInstances(), 0);
  EXPECT_FALSE(kxskinmenu::HookInstalled());
  TComponent holder(nullptr);
  auto* orphan = new TMenuItem(&holder);
  TCanvas c;
  int w = 5, h = 5;
  keptMeasure(orphan, &c, w, h);
  keptDraw(orphan, &c, TRect{0, 0, 10, 10}, TOwnerDrawState());
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 5);
}

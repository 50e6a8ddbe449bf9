// The drop shadow of a skinned form on the headless desktop: its window and image geometry,
// clicks through its transparent parts, the throttled rebuild on the virtual clock (also across
// the tick count's wrap), stretching during a size drag, hiding with the form's state, sizing the
// form from the shadow's band, and freeing the form and its component in either order.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/Color32.h"
#include "helpers_form.h"
#include "uKxSkinFormShadow.h"

namespace {

// Form (100, 100, 500, 400) with the form's shadow defaults: size 20, offsets 0 and 2, so the
// margin is 44 pixels.
constexpr int kExt = 44;
const TRect kFormRect{100, 100, 500, 400};

class ShadowTest : public FormTest {
 protected:
  TSkinned MakeShadowed(TRect Bounds = kFormRect) {
    return MakeSkinned(bsSizeable, Bounds, [](TForm*, TKxSkinForm* k) { k->SetShadowEnabled(true); });
  }
  static HWND ShadowWnd(const TSkinned& s) { return s.Skin->Shadow() ? s.Skin->Shadow()->Handle() : nullptr; }
  static bool ShadowVisible(const TSkinned& s) {
    HWND h = ShadowWnd(s);
    return h && IsWindowVisible(h);
  }
  // The premultiplied image the layered window shows now (copied).
  static bool LayeredImage(HWND h, TBitmap32& Out) {
    for (const kxwin::TopLevelInfo& t : kxwin::EnumTopLevel())
      if (t.Handle == h && t.LayeredImage) {
        Out.Assign(*t.LayeredImage);
        return true;
      }
    return false;
  }
  static void Resize(HWND h, int W, int H) {
    SetWindowPos(h, nullptr, 0, 0, W, H, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
};

// A plain top-level window that counts the left-button presses it receives.
int gBelowPresses = 0;
LRESULT BelowProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_LBUTTONDOWN) ++gBelowPresses;
  return DefWindowProc(h, msg, w, l);
}
HWND MakeBelowWindow(const TRect& r) {
  WNDCLASS wc;
  wc.lpfnWndProc = &BelowProc;
  wc.hInstance = GetModuleHandle(nullptr);
  wc.lpszClassName = "ShadowTestBelow";
  RegisterClass(&wc);
  return CreateWindowEx(0, "ShadowTestBelow", "", WS_POPUP | WS_VISIBLE, r.Left, r.Top, r.Width(), r.Height(),
                        nullptr, nullptr, wc.hInstance, nullptr);
}

bool SameBlock(const TBitmap32& A, int Ax, int Ay, const TBitmap32& B, int Bx, int By, int W, int H) {
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (A.Pixel(Ax + x, Ay + y) != B.Pixel(Bx + x, By + y)) return false;
  return true;
}

}  // namespace

TEST_F(ShadowTest, WindowSurroundsTheFormByTheMarginAndFollowsMoves) {
  TSkinned s = MakeShadowed();
  HWND sh = ShadowWnd(s);
  ASSERT_NE(sh, nullptr);
  EXPECT_TRUE(IsWindowVisible(sh));
  EXPECT_EQ(GetClassNameStr(sh), "TKxSkinFormShadowWnd");
  EXPECT_EQ(GetWindow(sh, GW_OWNER), s.Handle);
  const LONG_PTR ex = GetWindowLongPtr(sh, GWL_EXSTYLE);
  EXPECT_TRUE(ex & WS_EX_LAYERED);
  EXPECT_TRUE(ex & WS_EX_NOACTIVATE);
  EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
  EXPECT_EQ(s.Skin->Shadow()->Ext(), kExt);
  EXPECT_EQ(WindowRect(sh), (TRect{100 - kExt, 100 - kExt, 500 + kExt, 400 + kExt}));
  EXPECT_EQ(WindowRect(sh).Width(), 488);
  EXPECT_EQ(WindowRect(sh).Height(), 388);
  // Just below its form in the z-order.
  EXPECT_EQ(GetWindow(s.Handle, GW_HWNDNEXT), sh);

  // A pure move only moves the window (no rebuild: a new alpha would show in a rebuilt image).
  TBitmap32 before, after;
  ASSERT_TRUE(LayeredImage(sh, before));
  s.Skin->SetShadowAlpha(30);
  SetWindowPos(s.Handle, nullptr, 230, 170, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(WindowRect(sh), (TRect{230 - kExt, 170 - kExt, 630 + kExt, 470 + kExt}));
  ASSERT_TRUE(LayeredImage(sh, after));
  EXPECT_TRUE(SameBlock(before, 0, 0, after, 0, 0, before.Width(), before.Height()));
}

TEST_F(ShadowTest, ImageIsSoftPremultipliedAndEmptyOverTheForm) {
  TSkinned s = MakeShadowed();
  TBitmap32 img;
  ASSERT_TRUE(LayeredImage(ShadowWnd(s), img));
  ASSERT_EQ(img.Width(), 488);
  ASSERT_EQ(img.Height(), 388);
  auto alpha = [&](int x, int y) { return int(AlphaComponent(img.Pixel(x, y))); };
  // Over the form: nothing (the form shows through and gets the mouse).
  EXPECT_EQ(alpha(kExt + 200, kExt + 150), 0);
  EXPECT_EQ(alpha(kExt + 10, kExt + 10), 0);
  // Fades outward; the outermost corner is clear.
  EXPECT_GT(alpha(kExt - 2, kExt + 150), alpha(kExt - 12, kExt + 150));
  EXPECT_GT(alpha(kExt - 12, kExt + 150), alpha(kExt - 30, kExt + 150));
  EXPECT_EQ(alpha(0, 0), 0);
  EXPECT_LE(alpha(kExt - 2, kExt + 150), 150);
  // Even left and right; the bottom is darker than the top (offset 2 down).
  for (int d : {1, 5, 12, 25}) {
    SCOPED_TRACE(d);
    EXPECT_EQ(alpha(kExt - d, kExt + 150), alpha(kExt + 400 - 1 + d, kExt + 150));
    EXPECT_GE(alpha(kExt + 200, kExt + 300 - 1 + d), alpha(kExt + 200, kExt - d));
  }
  EXPECT_GT(alpha(kExt + 200, kExt + 300 + 4), alpha(kExt + 200, kExt - 5));
  // Black shadow, premultiplied: no colour above the alpha anywhere.
  for (int y = 0; y < img.Height(); y += 7)
    for (int x = 0; x < img.Width(); x += 7) {
      TColor32 c = img.Pixel(x, y);
      ASSERT_EQ(c & 0x00FFFFFFu, 0u) << x << "," << y;
    }
}

TEST_F(ShadowTest, ColourIsPremultipliedIntoTheImage) {
  TKxFormShadow sh;
  sh.SetColor(Color32(255, 0, 0));
  sh.SetSize(4);
  sh.SetAlpha(255);
  TBitmap32 mask(40, 30);
  mask.Clear(0xFF000000u);
  sh.BuildFrom(&mask, 40, 30);
  const int e = 0 + 2 * 4 + 2 + 2;
  EXPECT_EQ(sh.Ext(), e);
  ASSERT_EQ(sh.Image().Width(), 40 + 2 * e);
  bool sawColour = false;
  for (int y = 0; y < sh.Image().Height(); ++y)
    for (int x = 0; x < sh.Image().Width(); ++x) {
      TColor32 c = sh.Image().Pixel(x, y);
      ASSERT_EQ(RedComponent(c), AlphaComponent(c));
      ASSERT_EQ(GreenComponent(c), 0);
      ASSERT_EQ(BlueComponent(c), 0);
      sawColour |= AlphaComponent(c) > 100;
    }
  EXPECT_TRUE(sawColour);
  EXPECT_EQ(sh.LastW(), 40);
  EXPECT_EQ(sh.FormH(), 30);

  // No mask, an empty mask or no size keeps the previous image.
  TBitmap32 empty;
  sh.BuildFrom(nullptr, 80, 80);
  sh.BuildFrom(&empty, 80, 80);
  sh.BuildFrom(&mask, 0, 80);
  sh.BuildFrom(&mask, 80, -1);
  EXPECT_EQ(sh.Image().Width(), 40 + 2 * e);
  EXPECT_EQ(sh.LastW(), 40);
}

TEST_F(ShadowTest, RoundRectMaskAndSizingDirections) {
  TBitmap32 m;
  BuildRoundRectMask(&m, 50, 40, 4);
  ASSERT_EQ(m.Width(), 50);
  ASSERT_EQ(m.Height(), 40);
  for (TPoint corner : {TPoint{0, 0}, TPoint{49, 0}, TPoint{0, 39}, TPoint{49, 39}})
    EXPECT_EQ(AlphaComponent(m.Pixel(corner.X, corner.Y)), 0) << corner.X << "," << corner.Y;
  for (TPoint inside : {TPoint{25, 20}, TPoint{0, 20}, TPoint{25, 0}, TPoint{49, 20}, TPoint{25, 39}})
    EXPECT_EQ(m.Pixel(inside.X, inside.Y), 0xFF000000u) << inside.X << "," << inside.Y;
  BuildRoundRectMask(nullptr, 10, 10, 4);  // nothing to do
  BuildRoundRectMask(&m, 0, 10, 4);
  EXPECT_TRUE(m.Empty());

  TKxFormShadow sh;
  EXPECT_EQ(sh.HitDir(0, 0), 0);  // no form size yet
  TBitmap32 mask(100, 80);
  mask.Clear(0xFF000000u);
  sh.BuildFrom(&mask, 100, 80);
  const int e = sh.Ext();
  struct Case {
    int X, Y, Dir;
  };
  const Case cases[] = {
      {0, 0, WMSZ_TOPLEFT},           {e - 1, e - 1, WMSZ_TOPLEFT},     {e + 100, 0, WMSZ_TOPRIGHT},
      {0, e + 80, WMSZ_BOTTOMLEFT},   {e + 100, e + 80, WMSZ_BOTTOMRIGHT}, {0, e, WMSZ_LEFT},
      {e + 100, e + 40, WMSZ_RIGHT},  {e, 0, WMSZ_TOP},                 {e + 50, e + 80, WMSZ_BOTTOM},
      {e, e, 0},                      {e + 99, e + 79, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(sh.HitDir(c.X, c.Y), int(c.Dir)) << c.X << "," << c.Y;
}

TEST_F(ShadowTest, TransparentPartsPassClicksToTheWindowsBelow) {
  gBelowPresses = 0;
  HWND below = MakeBelowWindow(TRect{0, 0, 700, 600});
  ASSERT_NE(below, nullptr);
  TSkinned s = MakeShadowed();
  HWND sh = ShadowWnd(s);
  ASSERT_NE(sh, nullptr);
  // The system raises owned windows above their owner; the shadow may sit over its form.
  SetWindowPos(sh, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ASSERT_EQ(GetWindow(sh, GW_HWNDNEXT), s.Handle);

  // Over the form the shadow is clear: the form gets the point.
  EXPECT_EQ(WindowFromPoint(TPoint{300, 250}), s.Handle);
  EXPECT_EQ(WindowFromPoint(TPoint{103, 103}), s.Handle);
  // The dark band right beside the form belongs to the shadow.
  EXPECT_EQ(WindowFromPoint(TPoint{300, 404}), sh);
  // The clear outer corner of the shadow lets a click through to the window below it.
  const TPoint corner{100 - kExt + 1, 100 - kExt + 1};
  EXPECT_EQ(WindowFromPoint(corner), below);
  Host->Click(corner.X, corner.Y);
  Host->RunScript();
  EXPECT_EQ(gBelowPresses, 1);
  EXPECT_EQ(WindowRect(s.Handle), kFormRect);
}

TEST_F(ShadowTest, PressingTheBandSizesTheFormFromThatEdge) {
  struct Case {
    const char* Name;
    int X, Y;  // screen point in the band, 5 to 6 pixels outside the form
    int DX, DY;
    TRect Expected;
    LPCSTR Cursor;  // shown while the mouse is over the band
  };
  const Case cases[] = {
      {"left", 95, 250, -20, 0, {80, 100, 500, 400}, IDC_SIZEWE},
      {"right", 505, 250, 30, 0, {100, 100, 530, 400}, IDC_SIZEWE},
      {"top", 300, 95, 0, -15, {100, 85, 500, 400}, IDC_SIZENS},
      {"bottom", 300, 406, 0, 25, {100, 100, 500, 425}, IDC_SIZENS},
      {"top-left", 95, 95, -10, -10, {90, 90, 500, 400}, IDC_SIZENWSE},
      {"top-right", 505, 95, 10, -10, {100, 90, 510, 400}, IDC_SIZENESW},
      {"bottom-left", 95, 406, -10, 10, {90, 100, 500, 410}, IDC_SIZENESW},
      {"bottom-right", 505, 406, 40, 30, {100, 100, 540, 430}, IDC_SIZENWSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TSkinned s = MakeShadowed();
    ASSERT_EQ(WindowFromPoint(TPoint{c.X, c.Y}), ShadowWnd(s));
    Host->MouseMove(c.X, c.Y);
    Host->RunScript();
    EXPECT_EQ(kxwin::CurrentCursor(), LoadCursor(nullptr, c.Cursor));
    Host->MouseDown(c.X, c.Y);
    Host->MouseMove(c.X + c.DX, c.Y + c.DY);
    Host->MouseUp(c.X + c.DX, c.Y + c.DY);
    Host->RunScript();
    Settle();
    EXPECT_EQ(WindowRect(s.Handle), c.Expected);
    // Rebuilt around the final size when the sizing ended.
    EXPECT_EQ(WindowRect(ShadowWnd(s)), (TRect{c.Expected.Left - kExt, c.Expected.Top - kExt,
                                               c.Expected.Right + kExt, c.Expected.Bottom + kExt}));
    EXPECT_EQ(s.Skin->Shadow()->LastW(), c.Expected.Width());
    Owned.erase(std::find(Owned.begin(), Owned.end(), s.Form));
    delete s.Form;
  }
}

TEST_F(ShadowTest, StaysJustBelowItsFormWhenTheFormIsActivatedAgain) {
  TSkinned s = MakeShadowed();
  HWND sh = ShadowWnd(s);
  HWND other = MakeBelowWindow(TRect{300, 300, 700, 600});
  SetActiveWindow(other);
  SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ASSERT_NE(GetWindow(other, GW_HWNDNEXT), nullptr);
  ASSERT_EQ(WindowFromPoint(TPoint{350, 350}), other);
  // A click on the form's caption brings it (and its owned shadow) back to the front.
  Host->Click(200, 110);
  Host->RunScript();
  ASSERT_EQ(GetActiveWindow(), s.Handle);
  EXPECT_EQ(GetWindow(s.Handle, GW_HWNDNEXT), sh);
  EXPECT_EQ(GetWindow(sh, GW_HWNDNEXT), other);
  EXPECT_EQ(WindowFromPoint(TPoint{350, 350}), s.Handle);
}

TEST_F(ShadowTest, NotResizableShadowIgnoresPresses) {
  TSkinned s = MakeShadowed();
  s.Skin->Shadow()->SetResizable(false);
  HWND sh = ShadowWnd(s);
  EXPECT_EQ(SendMessage(sh, WM_NCHITTEST, 0, MAKELPARAM(300, 406)), LRESULT(HTTRANSPARENT));
  SendMessage(sh, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
  Settle();
  EXPECT_EQ(WindowRect(s.Handle), kFormRect);
  EXPECT_FALSE(TKxSkinFormTestProbe::InSizeMove(*s.Skin));
}

TEST_F(ShadowTest, SizeChangesCloseTogetherBuildOnceThenAfterTheThrottle) {
  // Each case puts the clock so that the first build happens at a chosen 32-bit tick count
  // (also on and across the wrap), then changes the size twice, 10 ms apart. The clock only
  // moves forward, so the cases are in time order.
  const std::uint64_t wrap = std::uint64_t(1) << 32;
  struct Case {
    const char* Name;
    std::uint64_t FirstBuildAt;
  };
  const Case cases[] = {
      {"ordinary", 5000},
      {"wrap between the changes", wrap - 6},
      {"first build at tick 0", 2 * wrap},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TSkinned s = MakeShadowed();
    TKxFormShadow* sh = s.Skin->Shadow();
    ASSERT_NE(sh, nullptr);
    ASSERT_LT(kxwin::ClockNow(), c.FirstBuildAt);
    kxwin::AdvanceClock(c.FirstBuildAt - kxwin::ClockNow());
    Resize(s.Handle, 420, 310);
    EXPECT_EQ(sh->LastW(), 420);
    EXPECT_EQ(WindowRect(sh->Handle()).Width(), 420 + 2 * kExt);
    kxwin::AdvanceClock(10);
    Resize(s.Handle, 450, 330);
    // Coalesced: still the first size, the timer is armed.
    EXPECT_EQ(sh->LastW(), 420);
    EXPECT_EQ(sh->LastH(), 310);
    EXPECT_EQ(WindowRect(sh->Handle()).Width(), 420 + 2 * kExt);
    EXPECT_LT(kxwin::NextTimerDue(), kxwin::ClockNow() + 61);
    kxwin::RunFor(40);
    EXPECT_EQ(sh->LastW(), 420);
    kxwin::RunFor(30);
    EXPECT_EQ(sh->LastW(), 450);
    EXPECT_EQ(sh->LastH(), 330);
    EXPECT_EQ(WindowRect(sh->Handle()), (TRect{100 - kExt, 100 - kExt, 550 + kExt, 430 + kExt}));
    // Long enough after the last build, a change is built at once.
    kxwin::AdvanceClock(60);
    Resize(s.Handle, 400, 300);
    EXPECT_EQ(sh->LastW(), 400);
    Owned.erase(std::find(Owned.begin(), Owned.end(), s.Form));
    delete s.Form;
  }
}

TEST_F(ShadowTest, ThrottleDecisionCountsTicksAcrossTheWrap) {
  const std::uint64_t wrap = std::uint64_t(1) << 32;
  struct Case {
    const char* Name;
    std::uint64_t FirstBuildAt;
    std::uint64_t Gap;  // ms between the first build and the next size change
    bool BuiltAtOnce;
  };
  const Case cases[] = {
      {"soon after", 5000, 10, false},
      {"long after", 6000, 60, true},
      {"soon after, across the wrap", wrap - 6, 10, false},
      {"long after, across the wrap", 2 * wrap - 20, 60, true},
      {"soon after a build at tick 0", 3 * wrap, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TSkinned s = MakeShadowed();
    ASSERT_LT(kxwin::ClockNow(), c.FirstBuildAt);
    kxwin::AdvanceClock(c.FirstBuildAt - kxwin::ClockNow());
    Resize(s.Handle, 420, 310);
    ASSERT_EQ(s.Skin->Shadow()->LastW(), 420);
    kxwin::AdvanceClock(c.Gap);
    Resize(s.Handle, 450, 330);
    EXPECT_EQ(s.Skin->Shadow()->LastW(), c.BuiltAtOnce ? 450 : 420);
    Owned.erase(std::find(Owned.begin(), Owned.end(), s.Form));
    delete s.Form;
  }
}

TEST_F(ShadowTest, SizeDragStretchesTheImageAndKeepsTheCorners) {
  TSkinned s = MakeSkinned(bsSizeable, kFormRect, [](TForm*, TKxSkinForm* k) { k->SetShadowEnabled(true); });
  HWND sh = ShadowWnd(s);
  ASSERT_NE(sh, nullptr);
  TBitmap32 before, during;
  ASSERT_TRUE(LayeredImage(sh, before));
  TRect shadowDuring, formDuring;
  int lastWDuring = 0;
  // Drag the form's own bottom-right corner by (60, 40) and look halfway.
  Host->MouseMove(100 + 397, 100 + 297);
  Host->MouseDown(100 + 397, 100 + 297);
  Host->MouseMove(100 + 397 + 60, 100 + 297 + 40);
  Host->Call([&] {
    LayeredImage(sh, during);
    shadowDuring = WindowRect(sh);
    formDuring = WindowRect(s.Handle);
    lastWDuring = s.Skin->Shadow()->LastW();
    SavePng(sh, "shadow-stretched");
  });
  Host->MouseUp(100 + 397 + 60, 100 + 297 + 40);
  Host->RunScript();

  ASSERT_EQ(formDuring, (TRect{100, 100, 560, 440}));
  EXPECT_EQ(shadowDuring, (TRect{100 - kExt, 100 - kExt, 560 + kExt, 440 + kExt}));
  EXPECT_EQ(lastWDuring, 400);  // stretched, not rebuilt
  ASSERT_EQ(during.Width(), 460 + 2 * kExt);
  ASSERT_EQ(during.Height(), 340 + 2 * kExt);
  const int ws = before.Width(), hs = before.Height(), wn = during.Width(), hn = during.Height();
  EXPECT_TRUE(SameBlock(before, 0, 0, during, 0, 0, kExt, kExt));
  EXPECT_TRUE(SameBlock(before, ws - kExt, 0, during, wn - kExt, 0, kExt, kExt));
  EXPECT_TRUE(SameBlock(before, 0, hs - kExt, during, 0, hn - kExt, kExt, kExt));
  EXPECT_TRUE(SameBlock(before, ws - kExt, hs - kExt, during, wn - kExt, hn - kExt, kExt, kExt));
  // The edges are stretched copies: a column of the left edge is the same at the top and bottom.
  EXPECT_EQ(during.Pixel(kExt - 5, kExt), before.Pixel(kExt - 5, kExt));
  EXPECT_EQ(during.Pixel(kExt - 5, hn - kExt - 1), before.Pixel(kExt - 5, hs - kExt - 1));
  // The centre stays clear.
  EXPECT_EQ(during.Pixel(wn / 2, hn / 2), 0u);

  // The drag is over: rebuilt at the final size.
  SavePng(sh, "shadow-rebuilt");
  EXPECT_EQ(s.Skin->Shadow()->LastW(), 460);
  EXPECT_EQ(s.Skin->Shadow()->LastH(), 340);
}

TEST_F(ShadowTest, HidesWithTheFormAndOnMaximiseAndMinimise) {
  TSkinned s = MakeShadowed();
  ASSERT_TRUE(ShadowVisible(s));
  TBitmap32 built;
  ASSERT_TRUE(LayeredImage(ShadowWnd(s), built));
  // A new alpha shows only in a rebuilt image: the comebacks below must not rebuild.
  s.Skin->SetShadowAlpha(20);

  s.Form->Hide();
  EXPECT_FALSE(ShadowVisible(s));
  s.Form->Show();
  Settle();
  EXPECT_TRUE(ShadowVisible(s));

  SendMessage(s.Handle, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  Settle();
  ASSERT_TRUE(IsZoomed(s.Handle));
  EXPECT_FALSE(ShadowVisible(s));
  SendMessage(s.Handle, WM_SYSCOMMAND, SC_RESTORE, 0);
  Settle();
  ASSERT_EQ(WindowRect(s.Handle), kFormRect);
  EXPECT_TRUE(ShadowVisible(s));
  EXPECT_EQ(WindowRect(ShadowWnd(s)), (TRect{100 - kExt, 100 - kExt, 500 + kExt, 400 + kExt}));

  SendMessage(s.Handle, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  Settle(600);
  ASSERT_TRUE(IsIconic(s.Handle));
  EXPECT_FALSE(ShadowVisible(s));
  SendMessage(s.Handle, WM_SYSCOMMAND, SC_RESTORE, 0);
  Settle(600);
  EXPECT_TRUE(ShadowVisible(s));

  TBitmap32 now;
  ASSERT_TRUE(LayeredImage(ShadowWnd(s), now));
  EXPECT_TRUE(SameBlock(built, 0, 0, now, 0, 0, built.Width(), built.Height()));

  // Switched off: hidden, and it stays hidden through moves.
  s.Skin->SetShadowEnabled(false);
  EXPECT_FALSE(ShadowVisible(s));
  SetWindowPos(s.Handle, nullptr, 150, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_FALSE(ShadowVisible(s));
  s.Skin->SetShadowEnabled(true);
  EXPECT_TRUE(ShadowVisible(s));
  EXPECT_EQ(WindowRect(ShadowWnd(s)).Left, 150 - kExt);
}

TEST_F(ShadowTest, TransparentFormOnlyPrebuilds) {
  TSkinned s = MakeShadowed();
  s.Form->SetAlphaBlend(true);
  s.Form->SetAlphaBlendValue(0);
  s.Skin->Shadow()->Hide();
  kxwin::AdvanceClock(100);
  Resize(s.Handle, 350, 250);
  EXPECT_EQ(s.Skin->Shadow()->LastW(), 350);  // ready...
  EXPECT_FALSE(ShadowVisible(s));             // ...but not shown
  s.Form->SetAlphaBlendValue(255);
  SetWindowPos(s.Handle, nullptr, 120, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(ShadowVisible(s));
  EXPECT_EQ(WindowRect(ShadowWnd(s)), (TRect{120 - kExt, 100 - kExt, 470 + kExt, 350 + kExt}));
}

TEST_F(ShadowTest, ShadowForgetsItsWindowWhenTheOwnerGoesFirst) {
  WNDCLASS wc;
  wc.lpfnWndProc = &DefWindowProc;
  wc.hInstance = GetModuleHandle(nullptr);
  wc.lpszClassName = "ShadowTestOwner";
  RegisterClass(&wc);
  HWND owner = CreateWindowEx(0, "ShadowTestOwner", "", WS_POPUP | WS_VISIBLE, 200, 200, 100, 80, nullptr,
                              nullptr, wc.hInstance, nullptr);
  ASSERT_NE(owner, nullptr);
  auto sh = std::make_unique<TKxFormShadow>();
  TBitmap32 mask(100, 80);
  mask.Clear(0xFF000000u);
  sh->Update(owner, 200, 200, 100, 80, &mask);
  HWND w = sh->Handle();
  ASSERT_TRUE(IsWindow(w));
  DestroyWindow(owner);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(sh->Handle(), nullptr);
  // Nothing touches the dead window any more.
  sh->Reposition(0, 0);
  sh->StretchTo(0, 0, 50, 50);
  sh->Hide();
  sh->ShowAt(0, 0);
  const int before = kxwin::CountHandles().Windows;
  sh.reset();
  EXPECT_EQ(kxwin::CountHandles().Windows, before);
}

TEST_F(ShadowTest, FormAndComponentMayBeFreedInEitherOrder) {
  {
    // The form goes (its window and the owned shadow window with it), then its components.
    TSkinned s = MakeShadowed();
    HWND sh = ShadowWnd(s);
    Resize(s.Handle, 410, 300);  // leaves the throttle timer armed
    Resize(s.Handle, 420, 300);
    Owned.erase(std::find(Owned.begin(), Owned.end(), s.Form));
    delete s.Form;
    EXPECT_FALSE(IsWindow(sh));
    Settle();
  }
  {
    // The component goes first: its shadow window with it, the form stays usable.
    TSkinned s = MakeShadowed();
    HWND sh = ShadowWnd(s);
    ASSERT_TRUE(IsWindow(sh));
    Resize(s.Handle, 410, 300);
    Resize(s.Handle, 420, 300);
    delete s.Skin;
    EXPECT_FALSE(IsWindow(sh));
    Settle();
    Resize(s.Handle, 300, 200);
    EXPECT_EQ(WindowRect(s.Handle).Width(), 300);
  }
}

TEST_F(ShadowTest, AnInstalledLogSinkHearsTheDecisionsAndNoneIsComposedWithout) {
  EXPECT_FALSE(KxShadowLogging());
  std::vector<std::string> lines;
  SetKxShadowLogSink([&lines](const std::string& Line) { lines.push_back(Line); });
  ASSERT_TRUE(KxShadowLogging());
  TSkinned s = MakeShadowed();
  kxwin::AdvanceClock(100);
  Resize(s.Handle, 420, 310);
  SetKxShadowLogSink(nullptr);
  EXPECT_FALSE(KxShadowLogging());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "UFS rebuilt 420x310"), lines.end());
  // With the sink gone nothing more arrives.
  const std::size_t heard = lines.size();
  kxwin::AdvanceClock(100);
  Resize(s.Handle, 400, 300);
  EXPECT_EQ(lines.size(), heard);
}

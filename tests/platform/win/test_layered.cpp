// Layered windows: per-pixel alpha images and hit testing through transparent pixels, constant
// alpha and colour keys, click-through windows, and fading with AnimateWindow.
#include "gfx/Bitmap32.h"
#include "helpers_win.h"

namespace {

class LayeredTest : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    kxwin::SetDesktopBackground(0xFF000000u);
    below = MakeWindow(WS_POPUP | WS_VISIBLE, 0, Bounds(0, 0, 100, 100));
    kxwin::PumpMessages();
  }
  // A 20 x 20 image: left half opaque red, right half fully transparent.
  void PushImage(HWND h, int x, int y, BYTE constantAlpha = 255) {
    TBitmap32 img(20, 20);
    img.Clear(0);
    img.FillRectS(0, 0, 10, 20, 0xFFFF0000u);
    PremultiplyBitmap32(img);
    HDC mem = CreateBitmap32DC(&img);
    POINT dst{x, y}, src{0, 0};
    SIZE size{20, 20};
    BLENDFUNCTION bf{AC_SRC_OVER, 0, constantAlpha, AC_SRC_ALPHA};
    ASSERT_TRUE(UpdateLayeredWindow(h, nullptr, &dst, &size, mem, &src, 0, &bf, ULW_ALPHA));
    DeleteDC(mem);
  }
  TColor32 ScreenAt(int x, int y) {
    TBitmap32 shot;
    kxwin::ComposeDesktop(shot, Bounds(x, y, 1, 1));
    return shot.Pixel(0, 0);
  }
  HWND below = nullptr;
};

TEST_F(LayeredTest, PerPixelAlphaShowsAndLetsClicksThroughTransparentPixels) {
  HWND lw = MakeWindow(WS_POPUP | WS_VISIBLE, WS_EX_LAYERED | WS_EX_TOOLWINDOW, Bounds(0, 0, 5, 5));
  EXPECT_EQ(WindowFromPoint(Point(2, 2)), below);  // no content yet: nothing to hit
  PushImage(lw, 30, 30);
  RECT r;
  GetWindowRect(lw, &r);
  EXPECT_EQ(r, Bounds(30, 30, 20, 20));  // moved and sized by the update
  EXPECT_EQ(WindowFromPoint(Point(35, 40)), lw);     // opaque pixel
  EXPECT_EQ(WindowFromPoint(Point(45, 40)), below);  // alpha 0: through
  EXPECT_EQ(ScreenAt(35, 40), 0xFFFF0000u);
  EXPECT_EQ(ScreenAt(45, 40), 0xFFFFFFFFu);  // the white window below shows
  // Constant alpha on top of per-pixel alpha; 0 keeps the window shown but invisible.
  PushImage(lw, 30, 30, 0);
  EXPECT_TRUE(IsWindowVisible(lw));
  EXPECT_EQ(ScreenAt(35, 40), 0xFFFFFFFFu);
  EXPECT_EQ(WindowFromPoint(Point(35, 40)), below);
  // Attributes cannot be mixed with per-pixel updates.
  EXPECT_FALSE(SetLayeredWindowAttributes(lw, 0, 128, LWA_ALPHA));
  EXPECT_FALSE(UpdateLayeredWindow(below, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, ULW_ALPHA));
}

TEST_F(LayeredTest, ClickThroughWindowIsSkipped) {
  HWND lw = MakeWindow(WS_POPUP | WS_VISIBLE, WS_EX_LAYERED | WS_EX_TRANSPARENT, Bounds(0, 0, 50, 50));
  SetLayeredWindowAttributes(lw, 0, 255, LWA_ALPHA);
  EXPECT_EQ(WindowFromPoint(Point(10, 10)), below);
  kxwin::InjectClick(10, 10);
  kxwin::PumpMessages();
  EXPECT_EQ(Rec().Count(below, WM_LBUTTONDOWN), 1);
  EXPECT_EQ(Rec().Count(lw, WM_LBUTTONDOWN), 0);
}

TEST_F(LayeredTest, ConstantAlphaAndColourKey) {
  HWND lw = MakeWindow(WS_POPUP | WS_VISIBLE, WS_EX_LAYERED, Bounds(0, 0, 50, 50));
  kxwin::PumpMessages();
  HDC dc = GetDC(lw);
  RECT r{0, 0, 50, 50}, key{0, 0, 10, 10};
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  HBRUSH pink = CreateSolidBrush(RGB(255, 0, 255));
  FillRect(dc, &key, pink);
  DeleteObject(pink);
  ReleaseDC(lw, dc);
  ASSERT_TRUE(SetLayeredWindowAttributes(lw, RGB(255, 0, 255), 128, LWA_ALPHA | LWA_COLORKEY));
  COLORREF k;
  BYTE a;
  DWORD f;
  ASSERT_TRUE(GetLayeredWindowAttributes(lw, &k, &a, &f));
  EXPECT_EQ(a, 128);
  EXPECT_EQ(f, LWA_ALPHA | LWA_COLORKEY);
  EXPECT_NEAR(RedComponent(ScreenAt(30, 30)), 127, 1);  // black at half over white
  EXPECT_EQ(ScreenAt(5, 5), 0xFFFFFFFFu);               // keyed out
  EXPECT_EQ(WindowFromPoint(Point(5, 5)), below);
  EXPECT_EQ(WindowFromPoint(Point(30, 30)), lw);
  // Alpha 0: shown but invisible and click-through; the state stays queryable.
  SetLayeredWindowAttributes(lw, 0, 0, LWA_ALPHA);
  EXPECT_TRUE(IsWindowVisible(lw));
  EXPECT_EQ(ScreenAt(30, 30), 0xFFFFFFFFu);
  // Removing the style forgets the layered state.
  SetWindowLong(lw, GWL_EXSTYLE, 0);
  EXPECT_FALSE(GetLayeredWindowAttributes(lw, &k, &a, &f));
  EXPECT_EQ(ScreenAt(30, 30), 0xFF000000u);
}

TEST_F(LayeredTest, AnimateWindowFadesOnTheClockAndKeepsAttributes) {
  HWND lw = MakeWindow(WS_POPUP, WS_EX_LAYERED, Bounds(0, 0, 50, 50));
  SetLayeredWindowAttributes(lw, 0, 200, LWA_ALPHA);
  std::uint64_t t0 = kxwin::ClockNow();
  EXPECT_TRUE(AnimateWindow(lw, 200, AW_BLEND | AW_ACTIVATE));
  EXPECT_EQ(kxwin::ClockNow() - t0, 200u);
  EXPECT_TRUE(IsWindowVisible(lw));
  EXPECT_EQ(GetActiveWindow(), lw);
  BYTE a = 0;
  GetLayeredWindowAttributes(lw, nullptr, &a, nullptr);
  EXPECT_EQ(a, 200);
  EXPECT_FALSE(AnimateWindow(lw, 200, AW_BLEND));  // already shown
  EXPECT_TRUE(AnimateWindow(lw, 100, AW_BLEND | AW_HIDE));
  EXPECT_FALSE(IsWindowVisible(lw));
  GetLayeredWindowAttributes(lw, nullptr, &a, nullptr);
  EXPECT_EQ(a, 200);
  // A window without the layered style can fade as well.
  HWND plain = MakeWindow(WS_POPUP, 0, Bounds(0, 0, 10, 10));
  EXPECT_TRUE(AnimateWindow(plain, 50, AW_BLEND));
  EXPECT_TRUE(IsWindowVisible(plain));
  EXPECT_EQ(kxwin::EnumTopLevel().back().ConstantAlpha, 255);
}

}  // namespace

// The desktop compositor and the headless host: z-order, constant and per-pixel alpha, colour
// keys, regions, click-through, the task bar, scripted input and PNG output (desktop pixels).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "gfx/Codecs.h"
#include "host/Host.h"
#include "win/Windows.h"

namespace {

struct TSolid {
  COLORREF Color;
};

std::vector<std::pair<HWND, UINT>> gClicks;

LRESULT SolidProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_ERASEBKGND) {
    RECT r;
    GetClientRect(h, &r);
    HBRUSH b = CreateSolidBrush(COLORREF(GetWindowLongPtr(h, GWLP_USERDATA)));
    FillRect(reinterpret_cast<HDC>(w), &r, b);
    DeleteObject(b);
    return 1;
  }
  if (m == WM_LBUTTONDOWN || m == WM_RBUTTONUP) gClicks.push_back({h, m});
  return DefWindowProc(h, m, w, l);
}

class CompositorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kxwin::ResetWindowSystem();
    kxwin::ResetSystemSettings();
    gClicks.clear();
    kxhost::TDesktopOptions o;
    o.Width = 400;
    o.Height = 300;
    o.Background = Color32(10, 20, 30);
    Host = std::make_unique<kxhost::THeadlessHost>(o);
    WNDCLASS wc;
    wc.lpfnWndProc = &SolidProc;
    wc.lpszClassName = "Solid";
    RegisterClass(&wc);
  }
  void TearDown() override {
    Host.reset();
    kxwin::ResetSystemSettings();
    kxwin::ResetWindowSystem();
  }
  // A borderless popup filled with one colour.
  HWND Solid(int x, int y, int w, int h, COLORREF c, DWORD ex = 0) {
    HWND hwnd = CreateWindowEx(ex, "Solid", "", WS_POPUP, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtr(hwnd, GWLP_USERDATA, LONG_PTR(c));
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd);
    return hwnd;
  }
  TColor32 Px(int x, int y) { return Host->PixelAt(x, y) | 0xFF000000u; }
  std::unique_ptr<kxhost::THeadlessHost> Host;
};

TEST_F(CompositorTest, ZOrderDecidesWhatIsOnTop) {
  EXPECT_EQ(Px(5, 5), Color32(10, 20, 30));  // the desktop
  HWND red = Solid(20, 20, 100, 100, RGB(255, 0, 0));
  HWND blue = Solid(60, 60, 100, 100, RGB(0, 0, 255));
  EXPECT_EQ(Px(30, 30), Color32(255, 0, 0));
  EXPECT_EQ(Px(80, 80), Color32(0, 0, 255));  // the later window is above
  SetWindowPos(red, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(Px(80, 80), Color32(255, 0, 0));
  ShowWindow(red, SW_HIDE);
  EXPECT_EQ(Px(80, 80), Color32(0, 0, 255));
  EXPECT_EQ(Px(30, 30), Color32(10, 20, 30));
  (void)blue;
}

TEST_F(CompositorTest, ConstantAlphaAndColourKey) {
  Solid(20, 20, 100, 100, RGB(255, 255, 255));
  HWND top = Solid(20, 20, 100, 100, RGB(0, 0, 0), WS_EX_LAYERED);
  SetLayeredWindowAttributes(top, 0, 128, LWA_ALPHA);
  TColor32 c = Px(50, 50);
  EXPECT_NEAR(RedComponent(c), 127, 2);
  SetLayeredWindowAttributes(top, 0, 0, LWA_ALPHA);  // shown but invisible
  EXPECT_EQ(Px(50, 50), Color32(255, 255, 255));
  SetLayeredWindowAttributes(top, RGB(0, 0, 0), 255, LWA_COLORKEY);  // black is see-through
  EXPECT_EQ(Px(50, 50), Color32(255, 255, 255));
}

TEST_F(CompositorTest, PerPixelAlphaRegionsAndClickThrough) {
  HWND below = Solid(0, 0, 200, 200, RGB(0, 255, 0));
  // a per-pixel-alpha window: left half transparent, right half half-transparent red
  // topmost, so clicking the window below does not raise that one over it
  HWND layered = CreateWindowEx(WS_EX_LAYERED | WS_EX_TOPMOST, "Solid", "", WS_POPUP, 50, 50, 100, 100, nullptr,
                                nullptr, nullptr, nullptr);
  TBitmap32 img(100, 100);
  img.Clear(0);
  img.FillRectS(50, 0, 100, 100, Color32(255, 0, 0, 128));
  PremultiplyBitmap32(img);
  HDC src = CreateBitmap32DC(&img);
  POINT zero{0, 0};
  SIZE size{100, 100};
  BLENDFUNCTION bf;
  bf.AlphaFormat = AC_SRC_ALPHA;
  ASSERT_TRUE(UpdateLayeredWindow(layered, nullptr, nullptr, &size, src, &zero, 0, &bf, ULW_ALPHA));
  DeleteDC(src);
  ShowWindow(layered, SW_SHOWNOACTIVATE);
  EXPECT_EQ(Px(60, 60), Color32(0, 255, 0));  // alpha 0: the window below
  TColor32 mix = Px(120, 60);
  EXPECT_NEAR(RedComponent(mix), 128, 3);
  EXPECT_NEAR(GreenComponent(mix), 127, 3);
  // mouse: transparent pixels let the click through, opaque ones do not
  Host->Click(60, 60);
  Host->Click(120, 60);
  Host->RunScript();
  ASSERT_EQ(gClicks.size(), 2u);
  EXPECT_EQ(gClicks[0].first, below);
  EXPECT_EQ(gClicks[1].first, layered);
  // WS_EX_TRANSPARENT makes the whole window click-through (it is still drawn)
  SetWindowLongPtr(layered, GWL_EXSTYLE, WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TRANSPARENT);
  gClicks.clear();
  Host->Click(120, 60);
  Host->RunScript();
  ASSERT_EQ(gClicks.size(), 1u);
  EXPECT_EQ(gClicks[0].first, below);
  EXPECT_NEAR(RedComponent(Px(120, 60)), 128, 3);

  // a round region: corners show what is below
  HWND round = Solid(250, 50, 100, 100, RGB(0, 0, 255));
  SetWindowRgn(round, CreateEllipticRgn(0, 0, 101, 101), TRUE);
  EXPECT_EQ(Px(300, 100), Color32(0, 0, 255));
  EXPECT_EQ(Px(252, 52), Color32(10, 20, 30));
}

TEST_F(CompositorTest, TaskbarScriptAndPictures) {
  RECT work;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(work, Rect(0, 0, 400, 270));
  HWND tb = kxwin::TaskbarWindow();
  ASSERT_NE(tb, nullptr);
  EXPECT_NE(Px(200, 290), Color32(10, 20, 30));  // the task bar is drawn
  // a right click through the script reaches the window
  HWND w = Solid(10, 10, 100, 100, RGB(200, 100, 0));
  Host->Click(50, 50, kxwin::MouseButton::Right);
  bool called = false;
  Host->Call([&] { called = true; });
  Host->RunScript();
  EXPECT_TRUE(called);
  ASSERT_FALSE(gClicks.empty());
  EXPECT_EQ(gClicks.back(), std::make_pair(w, WM_RBUTTONUP));
  // the desktop and a window as PNG files
  std::string dir = std::filesystem::temp_directory_path().string();
  std::string desk = dir + "/kxhost_desk_" + std::to_string(getpid()) + ".png";
  std::string win = dir + "/kxhost_win_" + std::to_string(getpid()) + ".png";
  ASSERT_TRUE(Host->SaveDesktopPNG(desk));
  ASSERT_TRUE(Host->SaveWindowPNG(w, win));
  TBitmap32 a, b;
  LoadBitmap32FromFile(a, desk);
  LoadBitmap32FromFile(b, win);
  EXPECT_EQ(a.Width(), 400);
  EXPECT_EQ(a.Height(), 300);
  EXPECT_EQ(a.Pixel(50, 50) | 0xFF000000u, Color32(200, 100, 0));
  EXPECT_EQ(b.Width(), 100);
  EXPECT_EQ(b.Pixel(5, 5) | 0xFF000000u, Color32(200, 100, 0));
  std::remove(desk.c_str());
  std::remove(win.c_str());
  EXPECT_FALSE(Host->SaveWindowPNG(reinterpret_cast<HWND>(std::uintptr_t(0x31337)), win));
  // the screen DC reads through the compositor
  HDC screen = GetDC(nullptr);
  COLORREF c = GetPixel(screen, 50, 50);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(c, RGB(200, 100, 0));
}

TEST_F(CompositorTest, BackgroundPictureCoversTheScreen) {
  TBitmap32 pic(2, 1);
  pic.SetPixel(0, 0, Color32(255, 0, 0));
  pic.SetPixel(1, 0, Color32(0, 0, 255));
  Host->Compositor().SetBackgroundImage(pic);
  TColor32 left = Px(20, 100), right = Px(380, 100);
  EXPECT_GT(RedComponent(left), 200);
  EXPECT_GT(BlueComponent(right), 200);
  Host->Compositor().ClearBackgroundImage();
  EXPECT_EQ(Px(20, 100), Color32(10, 20, 30));
  EXPECT_FALSE(Host->Compositor().SetBackgroundImage("/nonexistent/picture.png"));
}

TEST_F(CompositorTest, WaitFiresTimersAtTheirTime) {
  static int fired = 0;
  fired = 0;
  HWND w = Solid(0, 0, 10, 10, RGB(0, 0, 0));
  SetTimer(w, 1, 100, [](HWND, UINT, UINT_PTR, DWORD) { ++fired; });
  Host->Wait(350);
  Host->RunScript();
  EXPECT_EQ(fired, 3);
}

}  // namespace

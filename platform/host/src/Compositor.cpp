// The compositor: desktop picture, then the top-level windows bottom to top, then the caret.
#include <algorithm>

#include "gfx/Codecs.h"
#include "host/Host.h"
#include "win/Shell.h"
#include "win/System.h"

namespace kxhost {

namespace {

// Blends over a destination taken as opaque and always returns alpha 255; the +127 rounds to
// nearest, e.g. red 255 over 0 at a = 128 gives (32640 + 127) / 255 = 128.
inline TColor32 Mix(TColor32 s, TColor32 d, int a) {
  // source over an opaque destination, a = 0..255
  int ia = 255 - a;
  int r = (RedComponent(s) * a + RedComponent(d) * ia + 127) / 255;
  int g = (GreenComponent(s) * a + GreenComponent(d) * ia + 127) / 255;
  int b = (BlueComponent(s) * a + BlueComponent(d) * ia + 127) / 255;
  return Color32(r, g, b, 255);
}

// The union of every monitor's bounds, so the background picture covers all monitors together and
// not just the primary one.
TRect VirtualScreenRect() {
  TRect u;
  for (const auto& m : kxwin::GetMonitors()) UnionRect(u, u, m.Bounds);
  return u;
}

}  // namespace

TCompositor::TCompositor() : FBackground(0xFF3A6EA5u) {}

// The alpha byte is forced to 255 whatever the caller passes.
void TCompositor::SetBackgroundColor(TColor32 color) { FBackground = color | 0xFF000000u; }

bool TCompositor::SetBackgroundImage(const std::string& fileName) {
  TBitmap32 b;
  try {
    LoadBitmap32FromFile(b, fileName);
  } catch (const std::exception&) {
    // A failed load leaves the current colour and picture as they were.
    return false;
  }
  SetBackgroundImage(b);
  return true;
}

void TCompositor::SetBackgroundImage(const TBitmap32& image) {
  if (image.Empty()) {
    ClearBackgroundImage();
    return;
  }
  FPicture.Assign(image);
  FHasPicture = true;
  // Resetting the cache key makes the next DrawBackground rescale the new picture.
  FScaledFor = TRect();
}

void TCompositor::ClearBackgroundImage() {
  FHasPicture = false;
  FPicture.SetSize(0, 0);
  FScaled.SetSize(0, 0);
  FScaledFor = TRect();
}

void TCompositor::DrawBackground(TBitmap32& out, const TRect& area) {
  out.Clear(FBackground);
  if (!FHasPicture) return;
  TRect screen = VirtualScreenRect();
  if (screen.IsEmpty()) return;
  // The scaled copy is rebuilt only when the virtual screen rectangle changes.
  if (!(FScaledFor == screen)) {
    // cover the screen keeping the picture's proportions
    FScaled.SetSize(screen.Width(), screen.Height());
    FScaled.Clear(FBackground);
    double sx = double(screen.Width()) / FPicture.Width(), sy = double(screen.Height()) / FPicture.Height();
    // The larger factor makes the picture cover the screen and crops the overflow equally on both
    // sides: 1000x500 on 1024x768 gives s = 1.536, a 1536x768 picture at x = -256.
    double s = std::max(sx, sy);
    int w = std::max(1, int(FPicture.Width() * s + 0.5)), h = std::max(1, int(FPicture.Height() * s + 0.5));
    int x = (screen.Width() - w) / 2, y = (screen.Height() - h) / 2;
    FPicture.SetResampler(std::make_unique<TLinearResampler>());
    FPicture.SetDrawMode(dmOpaque);
    FPicture.DrawTo(FScaled, Bounds(x, y, w, h));
    FScaledFor = screen;
  }
  FScaled.SetDrawMode(dmOpaque);
  // FScaled starts at the screen's origin, so it is shifted by the screen origin minus the area
  // origin to land in out's coordinates.
  FScaled.DrawTo(out, screen.Left - area.Left, screen.Top - area.Top);
}

void TCompositor::Compose(TBitmap32& out, const TRect& area) {
  out.SetSize(std::max(0, area.Width()), std::max(0, area.Height()));
  if (out.Empty()) return;
  DrawBackground(out, area);
  TBitmap32 win;
  for (const kxwin::TopLevelInfo& t : kxwin::EnumTopLevel()) {
    if (!t.Visible) continue;
    // Constant alpha applies only to layered windows; the others are opaque.
    const int constant = t.Layered ? t.ConstantAlpha : 255;
    if (constant == 0) continue;  // shown but invisible
    TRect vis;
    if (!IntersectRect(vis, t.Rect, area)) continue;
    kxwin::ComposeWindow(t.Handle, win);
    if (win.Empty()) continue;
    // Only the RGB bytes are compared with the key; the alpha of the window's pixel is ignored.
    const TColor32 key = Color32(GetRValue(t.ColorKey), GetGValue(t.ColorKey), GetBValue(t.ColorKey), 0) & 0xFFFFFFu;
    // the parts to draw, window coordinates
    std::vector<TRect> parts;
    if (t.HasRegion)
      parts = t.Region;
    else
      parts.push_back(Rect(0, 0, t.Rect.Width(), t.Rect.Height()));
    for (TRect p : parts) {
      OffsetRect(p, t.Rect.Left, t.Rect.Top);
      TRect c;
      if (!IntersectRect(c, p, vis)) continue;
      for (int y = c.Top; y < c.Bottom; ++y) {
        int wy = y - t.Rect.Top;
        if (wy < 0 || wy >= win.Height()) continue;
        const TColor32* src = win.ScanLine(wy);
        TColor32* dst = out.ScanLine(y - area.Top);
        for (int x = c.Left; x < c.Right; ++x) {
          int wx = x - t.Rect.Left;
          if (wx < 0 || wx >= win.Width()) continue;
          TColor32 s = src[wx];
          if (t.ColorKeyed && (s & 0xFFFFFFu) == key) continue;
          // Per-pixel alpha is scaled by the constant alpha, e.g. 200 * 128 / 255 = 100.
          int a = t.PerPixelAlpha ? AlphaComponent(s) * constant / 255 : constant;
          if (a <= 0) continue;
          TColor32& d = dst[x - area.Left];
          d = a >= 255 ? (s | 0xFF000000u) : Mix(s, d, a);
        }
      }
    }
  }
  kxwin::CaretInfo caret = kxwin::CurrentCaret();
  if (caret.Visible) {
    TRect c;
    if (IntersectRect(c, caret.ScreenRect, area))
      for (int y = c.Top; y < c.Bottom; ++y) {
        TColor32* dst = out.ScanLine(y - area.Top);
        // XOR inverts the RGB channels under the caret and keeps alpha.
        for (int x = c.Left; x < c.Right; ++x) dst[x - area.Left] ^= 0x00FFFFFFu;
      }
  }
}

void SetupDesktop(const TDesktopOptions& o) {
  std::vector<kxwin::TMonitorDef> mons;
  kxwin::TMonitorDef primary;
  // The primary monitor sits at the origin and is at least 64x64; the extra monitors follow and
  // are not primary.
  primary.Bounds = Rect(0, 0, std::max(64, o.Width), std::max(64, o.Height));
  primary.Primary = true;
  mons.push_back(primary);
  for (const TRect& r : o.ExtraMonitors) {
    kxwin::TMonitorDef m;
    m.Bounds = r;
    mons.push_back(m);
  }
  kxwin::SetMonitors(mons);
  kxwin::SetDesktopBackground(o.Background | 0xFF000000u);
  if (o.Taskbar) kxwin::CreateTaskbar(o.TaskbarHeight);
}

int RunMessageLoop() {
  MSG msg;
  // Ends on WM_QUIT (0) and also on an error (-1); the result is the wParam of the last message
  // fetched.
  while (GetMessage(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return int(msg.wParam);
}

void TeardownDesktop() {
  kxwin::DestroyTaskbar();
  kxwin::SetScreenComposer(nullptr);
}

}  // namespace kxhost

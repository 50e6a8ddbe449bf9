// The desktop side: what hosts enumerate and compose, and the test reset.
#include <algorithm>

#include "WinCore.h"

using namespace kxwin::detail;

namespace kxwin {

// Walks TopLevels from its back to its front, the same order BuiltInCompose paints in. Handles
// that no longer resolve to a window, and message-only windows, are left out, so the result can be
// shorter than the list.
std::vector<TopLevelInfo> EnumTopLevel() {
  std::vector<TopLevelInfo> out;
  const auto& list = S().TopLevels;
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    Window* w = WinRaw(*it);
    if (!w || w->MessageOnly) continue;
    TopLevelInfo i;
    i.Handle = w->Handle;
    i.Rect = ScreenRect(*w);
    i.Visible = (w->Style & WS_VISIBLE) != 0;
    i.Layered = (w->ExStyle & WS_EX_LAYERED) != 0;
    i.PerPixelAlpha = w->PerPixel;
    i.ClickThrough = (w->ExStyle & WS_EX_TRANSPARENT) != 0;
    i.Topmost = (w->ExStyle & WS_EX_TOPMOST) != 0;
    // Constant alpha: per-pixel windows use UlwAlpha; other windows use LwaAlpha only when layered
    // attributes with LWA_ALPHA were set, otherwise 255. The result is scaled by AnimAlpha, so 200
    // with AnimAlpha 128 gives 200 * 128 / 255 = 100.
    int a = 255;
    if (w->PerPixel) a = w->UlwAlpha;
    else if (w->LayeredAttrSet && (w->LwaFlags & LWA_ALPHA)) a = w->LwaAlpha;
    i.ConstantAlpha = std::uint8_t(a * w->AnimAlpha / 255);
    i.ColorKeyed = w->PerPixel ? w->UlwKeyed : (w->LayeredAttrSet && (w->LwaFlags & LWA_COLORKEY));
    i.ColorKey = w->PerPixel ? w->UlwKey : w->LwaKey;
    // These pointers point into the Window object, so they are only good while that window exists.
    i.Surface = &w->Surface;
    i.LayeredImage = w->PerPixel ? &w->LayeredImage : nullptr;
    i.HasRegion = w->HasRgn;
    if (w->HasRgn) i.Region = w->Rgn.Rects();
    i.Version = w->Version;
    out.push_back(std::move(i));
  }
  return out;
}

// An unknown handle yields a 0x0 bitmap. A per-pixel window returns a copy of its layered image,
// unpremultiplied into straight alpha. Other windows are drawn by ComposeWindowInto onto a bitmap
// cleared to 0 and clipped to the whole bitmap.
void ComposeWindow(HWND hwnd, TBitmap32& out) {
  Window* w = WinRaw(hwnd);
  if (!w) {
    out.SetSize(0, 0);
    return;
  }
  out.SetSize(w->Rect.Width(), w->Rect.Height());
  out.Clear(0);
  if (w->PerPixel) {
    out.Assign(w->LayeredImage);
    UnpremultiplyBitmap32(out);
    return;
  }
  ComposeWindowInto(*w, out, 0, 0, Region(out.BoundsRect()));
}

namespace {
void BuiltInCompose(TBitmap32& out, const TRect& area) {
  out.SetSize(std::max(0, area.Width()), std::max(0, area.Height()));
  State& s = S();
  out.Clear(s.DesktopBackground);
  const auto& list = s.TopLevels;
  // Painting runs from the list's back to its front, so the window at the front of TopLevels ends
  // up on top.
  std::vector<HWND> order(list.rbegin(), list.rend());
  TBitmap32 pic;
  for (HWND h : order) {
    Window* w = WinRaw(h);
    if (!w || w->MessageOnly || !(w->Style & WS_VISIBLE)) continue;
    bool layered = (w->ExStyle & WS_EX_LAYERED) != 0;
    if (layered && !w->PerPixel && !w->LayeredAttrSet) continue;  // no content yet
    TRect r = ScreenRect(*w);
    TRect vis;
    if (!IntersectRect(vis, r, area)) continue;
    // allowed is the window's part of area, cut by the window region. The region is moved from
    // window coordinates to screen coordinates first.
    Region allowed(vis);
    if (w->HasRgn) {
      Region rg = w->Rgn;
      rg.Offset(r.Left, r.Top);
      allowed = allowed.Intersect(rg);
    }
    if (w->PerPixel) {
      // k is the constant factor applied on top of the image's own alpha. For example, UlwAlpha
      // 255 and AnimAlpha 128 give k = 128.
      int k = w->UlwAlpha * w->AnimAlpha / 255;
      for (const TRect& q : allowed.Rects())
        for (int y = q.Top; y < q.Bottom; ++y) {
          const TColor32* src = w->LayeredImage.ScanLine(y - r.Top);
          TColor32* dst = out.ScanLine(y - area.Top);
          for (int x = q.Left; x < q.Right; ++x) {
            // Screen pixels that fall outside the layered image are left unchanged.
            if (x - r.Left >= w->LayeredImage.Width() || y - r.Top >= w->LayeredImage.Height()) continue;
            TColor32 p = src[x - r.Left];
            // If the window did not ask for per-pixel alpha, its pixels are taken as fully opaque.
            if (!w->UlwUseAlpha) p |= 0xFF000000u;
            // The colour key is compared against the unpremultiplied RGB, because stored pixels
            // are premultiplied.
            if (w->UlwKeyed && (WinColor(Unpremultiply(p)) & 0xFFFFFF) == COLORREF(w->UlwKey & 0xFFFFFF)) continue;
            TColor32& d = dst[x - area.Left];
            // Premultiplied source-over per channel: the source channel is scaled by k and added
            // to the destination weighted by 255 - sa, capped at 255. For example, a source
            // channel of 100 with alpha 128, k 255 and a destination of 200 gives 100 + 200 * 127
            // / 255 = 100 + 99 = 199.
            int sa = AlphaComponent(p) * k / 255;
            TColor32 o = 0;
            for (int sh = 0; sh <= 24; sh += 8) {
              int sv = int((p >> sh) & 0xFF) * k / 255;
              int dv = int((d >> sh) & 0xFF);
              o |= TColor32(std::min(255, sv + dv * (255 - sa) / 255)) << sh;
            }
            // The desktop bitmap stays opaque whatever the blend produced.
            d = o | 0xFF000000u;
          }
        }
      continue;
    }
    // One scratch bitmap is reused for every window. It is resized and cleared before each window
    // is drawn into it.
    pic.SetSize(r.Width(), r.Height());
    pic.Clear(0);
    ComposeWindowInto(*w, pic, 0, 0, Region(pic.BoundsRect()));
    int a = 255;
    if (layered && (w->LwaFlags & LWA_ALPHA)) a = w->LwaAlpha;
    a = a * w->AnimAlpha / 255;
    bool keyed = layered && (w->LwaFlags & LWA_COLORKEY);
    for (const TRect& q : allowed.Rects())
      for (int y = q.Top; y < q.Bottom; ++y) {
        const TColor32* src = pic.ScanLine(y - r.Top);
        TColor32* dst = out.ScanLine(y - area.Top);
        for (int x = q.Left; x < q.Right; ++x) {
          TColor32 p = src[x - r.Left] | 0xFF000000u;
          if (keyed && (WinColor(p) & 0xFFFFFF) == COLORREF(w->LwaKey & 0xFFFFFF)) continue;
          TColor32& d = dst[x - area.Left];
          // A window at full alpha overwrites the desktop pixel; anything lower is blended with
          // CombineReg at weight a.
          d = a >= 255 ? p : CombineReg(p, d, a) | 0xFF000000u;
        }
      }
  }
}
}  // namespace

void ComposeDesktop(TBitmap32& out, const TRect& area) {
  State& s = S();
  // InComposer stops recursion: if the host composer calls ComposeDesktop again, that call gets
  // the built-in composer. A local copy is what runs, so replacing s.Composer during the call does
  // not affect the running composer.
  if (s.Composer && !s.InComposer) {
    s.InComposer = true;
    ScreenComposer c = s.Composer;
    c(out, area);
    s.InComposer = false;
    return;
  }
  BuiltInCompose(out, area);
}

void SetDesktopBackground(TColor32 color) {
  // The background is always stored opaque, whatever alpha the caller passes.
  S().DesktopBackground = color | 0xFF000000u;
  TouchDesktop();
}
void SetScreenComposer(ScreenComposer composer) { S().Composer = std::move(composer); }
std::uint64_t DesktopVersion() { return S().DesktopVersion; }

// With Resetting set, top-level windows are destroyed from the front of the list. The guard caps
// the loop at 10000 passes, and windows that refuse destruction are dropped.
void ResetWindowSystem() {
  DestroyTaskbar();
  State& s = S();
  s.Resetting = true;
  for (int guard = 0; guard < 10000 && !s.TopLevels.empty(); ++guard) {
    HWND h = s.TopLevels.front();
    if (!DestroyWindow(h)) {
      // A window refusing destruction (already being destroyed) is dropped from the list.
      s.TopLevels.erase(s.TopLevels.begin());
    }
  }
  std::unordered_map<std::uintptr_t, std::shared_ptr<TBitmap32>> keepIcons;
  // Drop registrations are cleared before State is replaced, because new windows get the old
  // handle numbers again.
  ForgetDropTargets();
  // Assigning a fresh State resets every field, including the composer, background, DesktopVersion
  // and the Resetting flag.
  s = State();
  ResetSystemSettings();
}

HandleCounts CountHandles() {
  State& s = S();
  HandleCounts c;
  c.Windows = int(s.Windows.size());
  c.DCs = int(s.DCs.size());
  // Stock GDI objects are not counted; only objects that were created are.
  for (auto& [k, o] : s.Gdi)
    if (!o->Stock) c.GdiObjects++;
  return c;
}

}  // namespace kxwin

// What the skinned form paints: the background buffers of the colour and picture styles, the
// title bar and the three frame strips of the non-client area, the client background with the
// windowless children on top, and the rounded window region.
#include <algorithm>

#include "gfx/Color32.h"
#include "uKxFormSkinVar.h"
#include "uKxGR32Lib.h"
#include "uKxSkinForm.h"
#include "uKxSkinForm_Bmp.h"
#include "uKxSkinForm_Util.h"
#include "uKxSkinNCCtrlBase.h"
#include "vcl/Graphics.h"

namespace {

TColor32 Opaque(TColor c) { return Color32(ColorToRGB(c)); }

struct TWindowSize {
  int W = 0;
  int H = 0;
};

TWindowSize WindowSizeOf(HWND h, const TControl* c) {
  RECT r;
  if (h && GetWindowRect(h, &r)) return {r.Width(), r.Height()};
  return c ? TWindowSize{c->Width(), c->Height()} : TWindowSize{};
}

// Releases a window DC also when painting fails.
struct TWindowDCScope {
  HWND Wnd;
  HDC DC;
  int Saved;
  explicit TWindowDCScope(HWND h) : Wnd(h), DC(GetWindowDC(h)), Saved(DC ? SaveDC(DC) : 0) {}
  ~TWindowDCScope() {
    if (!DC) return;
    RestoreDC(DC, Saved);
    ReleaseDC(Wnd, DC);
  }
  TWindowDCScope(const TWindowDCScope&) = delete;
  TWindowDCScope& operator=(const TWindowDCScope&) = delete;
};

// Suspends a bitmap's change notifications for a scope.
struct TUpdateScope {
  TBitmap32& Bmp;
  explicit TUpdateScope(TBitmap32& b) : Bmp(b) { Bmp.BeginUpdate(); }
  ~TUpdateScope() { Bmp.EndUpdate(); }
  TUpdateScope(const TUpdateScope&) = delete;
  TUpdateScope& operator=(const TUpdateScope&) = delete;
};

// Limits a bitmap's drawing to a rectangle for a scope; the whole bitmap again afterwards.
struct TClipScope {
  TBitmap32* Bmp = nullptr;
  void Set(TBitmap32& b, const TRect& r) {
    Bmp = &b;
    b.SetClipRect(r);
  }
  void Release() {
    if (Bmp) Bmp->SetClipRect(Bmp->BoundsRect());
    Bmp = nullptr;
  }
  TClipScope() = default;
  ~TClipScope() { Release(); }
  TClipScope(const TClipScope&) = delete;
  TClipScope& operator=(const TClipScope&) = delete;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Background buffers
// ---------------------------------------------------------------------------------------------

void TKxSkinForm::EffectiveColors(TColor& Title, TColor& Client) const {
  if (HSBActive(gHSB)) {
    Title = kxform::HSBColor(FTitlerColor, gHSB.H, gHSB.S, gHSB.B);
    Client = kxform::HSBColor(FColor, gHSB.H, gHSB.S, gHSB.B);
  } else {
    Title = FTitlerColor;
    Client = FColor;
  }
}

TBitmap32* TKxSkinForm::GetBackgroundPicture() {
  return FStyle == ssColor ? FColorBkGraphic.get() : FPictureBkGraphic.get();
}

void TKxSkinForm::ResetBackground() {
  if (FStyle == ssColor) ResetBkColor();
  else ResetBkGraphic();
}

// Rebuilds both colour-style buffers and sets FNCBkColor and FClientBkColor, which the title bar
// and frame strips read later. It does nothing while the skin is inactive.
void TKxSkinForm::ResetBkColor() {
  if (!FActive) return;
  TUpdateScope u1(*FColorBgBitmap), u2(*FColorBkGraphic);
  EffectiveColors(FNCBkColor, FClientBkColor);
  TWindowSize ws = WindowSizeOf(FormHandle(), DestForm());
  int th = ScaledTitleHeight();
  if (FActiveGradient) {
    int gh = kxform::Scaled(DestForm(), FGradientHeight);
    int monW = kxform::MonitorWorkArea(FormHandle(), false).Width();
    // The gradient is one column wide in substance: every row is a single colour.
    FColorBgBitmap->SetSize(std::max(monW, ws.W) + 10, std::max(gh, 0));
    if (gh > 0) kxform::FillVertGradient(*FColorBgBitmap, FNCBkColor, FClientBkColor, 0, gh);
  }
  // The 10-pixel margin lets the window grow slightly before DrawClient or DrawNCRect has to
  // regrow the buffer.
  FColorBkGraphic->SetSize(ws.W + 10, ws.H + 10);
  FColorBkGraphic->Clear(Opaque(FClientBkColor));
  // Row 0 of this buffer lies just below the title bar, so the gradient is drawn th rows up. With
  // th=30 and gh=100, buffer rows 0–69 get gradient rows 30–99 and the rest stays the client
  // colour.
  if (FActiveGradient && !FColorBgBitmap->Empty()) FColorBkGraphic->Draw(0, -th, *FColorBgBitmap);
}

// Loads the named image into FPictureSrc and rebuilds FPictureBgBitmap and FPictureBgColor from
// it. If the lookup fails, FHasPicture and the earlier copy in FPictureSrc are kept and used
// again.
void TKxSkinForm::PreparePicture() {
  if (!FActive || FCustomPicture.empty()) return;
  if (TKxSkinImage* img = KxLookupImage(FCustomPicture, true)) {
    FPictureSrc->Assign(*img);
    FPictureSrc->SetDrawMode(dmBlend);
    FHasPicture = true;
    // The shift is applied once to the fresh copy, never again to an already shifted one.
    if (HSBActive(gHSB)) ApplyHSL(FPictureSrc.get(), gHSB.H, gHSB.S, gHSB.B);
  }
  if (!FHasPicture) return;
  // The working copy is taken fresh from FPictureSrc on every call, so fades from earlier calls
  // never build up.
  FPictureBgBitmap->Assign(*FPictureSrc);
  FPictureBgBitmap->SetDrawMode(dmBlend);
  if (FFillStyle == mfsBlur) {
    // Faded into its average colour on the right and bottom, from the unfaded copy each time.
    FPictureBgColor = kxform::FadeToAverage(FPictureBgBitmap.get());
    FPictureBgBitmap->SetDrawMode(dmBlend);
  } else {
    FPictureBgColor = TColor(0xFFFFFF);
  }
}

void TKxSkinForm::ResetBkGraphic() {
  if (!FActive || FCustomPicture.empty()) return;
  PreparePicture();
  BuildPictureBackground(false);
}

// Fills FPictureBkGraphic so that its pixel (0,0) is the window's top-left corner, frame and title
// included. The picture sits at the tiling border's offset. Nearest is passed only to the stretch
// style.
void TKxSkinForm::BuildPictureBackground(bool Nearest) {
  if (!FHasPicture || FPictureBgBitmap->Empty()) return;
  TWindowSize ws = WindowSizeOf(FormHandle(), DestForm());
  if (ws.W <= 0 || ws.H <= 0) return;
  // The picture's offset: (0, 0) while no tiling image border shifts it.
  const TPoint o0 = BorderTileOffset();
  const int x0 = o0.X, y0 = o0.Y;
  TBitmap32& dst = *FPictureBkGraphic;
  TUpdateScope u(dst);
  TBitmap32* src = FPictureBgBitmap.get();
  switch (FFillStyle) {
    // Blur draws the picture once; every pixel it does not cover keeps the faded average colour.
    case mfsBlur:
      dst.SetSize(ws.W + 10, ws.H + 10);
      dst.Clear(Opaque(FPictureBgColor));
      dst.Draw(x0, y0, *src);
      break;
    case mfsTile:
      FPictureBgColor = TColor(0xFFFFFF);
      dst.SetSize(ws.W + 10, ws.H + 10);
      dst.Clear(Opaque(FPictureBgColor));
      TileBitmap(src, &dst, x0, y0);
      break;
    case mfsStretch:
      FPictureBgColor = TColor(0xFFFFFF);
      dst.SetSize(ws.W + 10, ws.H + 10);
      dst.Clear(Opaque(FPictureBgColor));
      AutoStretchBitmap(src, &dst, false, 0.0f, Nearest);
      break;
    case mfs9Block:
      FPictureBgColor = TColor(0xFFFFFF);
      // Unlike the other styles, this buffer is exactly the window size, with no 10-pixel margin.
      dst.SetSize(ws.W, ws.H);
      dst.Clear(Opaque(FPictureBgColor));
      StretchBitmap(src, &dst, false);
      break;
  }
  // Records the size this was built for. DrawClient compares it so that the stretched styles are
  // rebuilt on any resize, even when the buffer is still big enough.
  FStretchBuiltW = ws.W;
  FStretchBuiltH = ws.H;
}

// ---------------------------------------------------------------------------------------------
// Client area
// ---------------------------------------------------------------------------------------------

void TKxSkinForm::CopyToWindow(HDC DC, const TBitmap32& Bmp, int X, int Y) {
  // Copies the whole bitmap 1:1. A negative X or Y puts its origin above or left of the DC, so
  // only its inner part shows. Nothing happens if the bitmap is empty or the memory DC cannot be
  // made.
  if (!DC || Bmp.Empty()) return;
  HDC mem = CreateBitmap32DC(const_cast<TBitmap32*>(&Bmp));
  if (!mem) return;
  BitBlt(DC, X, Y, Bmp.Width(), Bmp.Height(), mem, 0, 0, SRCCOPY);
  DeleteDC(mem);
}

void TKxSkinForm::DrawClient(HDC DC) {
  TForm* f = DestForm();
  HWND h = FormHandle();
  if (!f || !h || !DC) return;
  TWindowSize ws = WindowSizeOf(h, f);
  int th = ScaledTitleHeight();
  const TBitmap32* src = nullptr;
  TPoint off{0, 0};
  bool picture = FStyle == ssPicture && FHasPicture;
  // A picture style with no picture tries once to load it. If it still has none, the colour path
  // below paints instead.
  if (FStyle == ssPicture && !FHasPicture) ResetBkGraphic();
  picture = FStyle == ssPicture && FHasPicture;
  if (!picture) {
    // The colour style, and the picture style while it has no picture to show.
    int monW = kxform::MonitorWorkArea(h, false).Width();
    // Rebuilt when empty, or when the gradient is narrower than the current monitor, as happens
    // after a move to a wider screen.
    if (FColorBkGraphic->Empty() || (FActiveGradient && FColorBgBitmap->Width() < monW)) ResetBkColor();
    if (FColorBkGraphic->Width() < ws.W || FColorBkGraphic->Height() < ws.H) {
      FColorBkGraphic->SetSize(ws.W + 10, ws.H + 10);
      FColorBkGraphic->Clear(Opaque(FClientBkColor));
      if (FActiveGradient && !FColorBgBitmap->Empty()) FColorBkGraphic->Draw(-FFramWidth, -th, *FColorBgBitmap);
    }
    src = FColorBkGraphic.get();
  } else {
    bool stretching = FFillStyle == mfsStretch || FFillStyle == mfs9Block;
    // A buffer smaller than the window is always rebuilt. Stretch and 9-block are also rebuilt
    // whenever the window size differs from the last build.
    if (FPictureBkGraphic->Width() < ws.W || FPictureBkGraphic->Height() < ws.H ||
        (stretching && (ws.W != FStretchBuiltW || ws.H != FStretchBuiltH)))
      BuildPictureBackground(FInSizeMove && FFillStyle == mfsStretch);
    src = FPictureBkGraphic.get();
    // The client origin lies at window position (fw, th) in the picture buffer. With fw=4 and
    // th=30, client pixel (0,0) reads buffer pixel (4,30).
    off = TPoint{-FFramWidth, -th};
  }
  if (!src || src->Empty()) return;

  RECT cr;
  GetClientRect(h, &cr);
  bool children = false;
  // Visible controls without their own window must be painted over the background. Finding just
  // one is enough to take the off-screen path.
  for (int i = 0; i < f->ControlCount(); ++i) {
    TControl* c = f->Controls(i);
    if (c->Visible() && !dynamic_cast<TWinControl*>(c)) {
      children = true;
      break;
    }
  }
  HDC mem = CreateBitmap32DC(const_cast<TBitmap32*>(src));
  if (!mem) return;
  if (children && cr.Width() >= 1 && cr.Height() >= 1) {
    // Background and controls are composed in tmp first and reach the window in one copy. The
    // window therefore never shows the bare background alone.
    TBitmap32 tmp(cr.Width(), cr.Height());
    HDC tdc = CreateBitmap32DC(&tmp);
    BitBlt(tdc, 0, 0, cr.Width(), cr.Height(), mem, -off.X, -off.Y, SRCCOPY);
    f->PaintControls(tdc, nullptr);
    BitBlt(DC, 0, 0, cr.Width(), cr.Height(), tdc, 0, 0, SRCCOPY);
    DeleteDC(tdc);
  } else {
    // Clamped at 0 so that a degenerate client rectangle never gives BitBlt a negative size.
    BitBlt(DC, 0, 0, std::max(cr.Width(), 0), std::max(cr.Height(), 0), mem, -off.X, -off.Y, SRCCOPY);
  }
  DeleteDC(mem);
}

void TKxSkinForm::DrawERASEBKGND(HDC DC) {
  if (!FEraseBackGround || !DC) return;
  // Both copies put the buffer so that client pixel (0,0) lines up the way DrawClient uses it:
  // colour buffer at the origin, picture buffer shifted by frame width and title height.
  if (FStyle == ssColor) CopyToWindow(DC, *FColorBkGraphic, 0, 0);
  else CopyToWindow(DC, *FPictureBkGraphic, -FFramWidth, -ScaledTitleHeight());
}

// ---------------------------------------------------------------------------------------------
// Non-client area
// ---------------------------------------------------------------------------------------------

void TKxSkinForm::DrawNCBoderSide(TBitmap32& Bmp, TNCBoderSideKind Side) {
  // Draws no lines for a flat frame, a maximized window or a zero frame width. C is the outer line
  // and C2 the inner line that only the double frame adds.
  if (FFlatFrame || IsMaximized() || FFramWidth <= 0) return;
  const TColor32 C = FKeepFrameColor ? Opaque(FFrameColor) : 0x80000000u;
  const TColor32 C2 = 0xB0FFFFFFu;
  const int w = Bmp.Width(), h = Bmp.Height();
  // Blended single-pixel lines that leave out their end point.
  auto line = [&](int x1, int y1, int x2, int y2, TColor32 c) { Bmp.LineTS(x1, y1, x2, y2, c, true); };
  auto dot = [&](int x, int y, TColor32 c) { Bmp.SetPixelTS(x, y, c); };
  switch (Side) {
    case skTitle:
      // The title piece gets the top line and both side lines down its full height. The side
      // strips then continue those lines below it.
      line(0, 0, w - 1, 0, C);
      line(0, 0, 0, h, C);
      line(w - 1, 0, w - 1, h, C);
      if (FDoubleFrame) {
        line(1, 1, w - 2, 1, C2);
        line(1, 1, 1, h, C2);
        line(w - 2, 1, w - 2, h, C2);
      }
      // A round window's corner pixels one step inside are set, so the line follows the rounded
      // region.
      if (FRoundWindow) {
        dot(1, 1, C);
        dot(w - 2, 1, C);
        if (FFramWidth > 1 && FDoubleFrame) {
          dot(2, 2, C2);
          dot(w - 3, 2, C2);
        }
      }
      break;
    case skLeft:
      line(0, 0, 0, h - 1, C);
      if (FDoubleFrame) line(1, 0, 1, h - 1, C2);
      break;
    case skRight:
      line(w - 1, 0, w - 1, h - 1, C);
      if (FDoubleFrame) line(w - 2, 0, w - 2, h - 1, C2);
      break;
    case skBottom:
      line(0, h - 1, w - 1, h - 1, C);
      // These side lines run upward from two rows above the bottom, so they meet the bottom line
      // without drawing over its corner pixels.
      line(0, h - 2, 0, 2, C);
      line(w - 1, h - 2, w - 1, 2, C);
      if (FDoubleFrame) line(1, h - 2, w - 2, h - 2, C2);
      if (FRoundWindow) {
        dot(1, h - 2, C);
        dot(w - 2, h - 2, C);
      }
      break;
  }
}

// Paints the title bar into FNCBuf and the left, right and bottom frame strips one at a time
// through FNCBorderBuf, straight onto the window DC. CreateMainMenu comes first so the menu
// entries exist before caption controls paint. ApplyOpaqueBorderFrame comes next so the frame
// width is final before it is read.
void TKxSkinForm::DrawNCRect(const TRect* Only) {
  TForm* f = DestForm();
  HWND h = FormHandle();
  if (!FActive || !f || !h || !HasBorder() || !IsWindowVisible(h)) return;
  CreateMainMenu();
  ApplyOpaqueBorderFrame();
  TUpdateScope u1(*FNCBuf), u2(*FNCBorderBuf);
  TWindowDCScope dcs(h);
  if (!dcs.DC) return;
  TWindowSize ws = WindowSizeOf(h, f);
  const int W = ws.W, H = ws.H;
  int th = ScaledTitleHeight();
  int fw = FFramWidth;
  // The height of the side strips between the title and the bottom strip. For example, H=600,
  // th=30 and fw=4 give 566.
  int sideH = std::max(H - th - fw, 0);
  // Part of the title bar only (a caption control's state change): the title buffer is redrawn in
  // the control's columns over the whole title height (a look may reach above or below the control's
  // rectangle, as the menu bar's hover fill does), clipped, and only that reaches the window; the
  // frame strips and the rest of the title bar stay as they are. Anything else needs the whole area.
  TRect part;
  TClipScope clip;
  // Partial painting is used only when FNCBuf already has the window's title size, so its columns
  // outside the part are still valid.
  const bool partial = Only && !OpaqueImageBorder() && FNCBuf->Width() == W && FNCBuf->Height() == std::max(th, 0);
  if (partial) {
    // If the requested columns miss the buffer entirely, nothing is painted.
    if (!IntersectRect(part, TRect{Only->Left, 0, Only->Right, FNCBuf->Height()}, FNCBuf->BoundsRect())) return;
    clip.Set(*FNCBuf, part);
  }
  auto paintControls = [&]() {
    if (OpaqueImageBorder()) return;  // the border windows host them
    // Iterates over a copy, and each entry is checked with IsLiveNCCtrl, so that changes to
    // FNCCtrlList during painting do not disturb the loop.
    std::vector<TKxSkinNCCtrlBase*> list = FNCCtrlList;
    for (TKxSkinNCCtrlBase* c : list) {
      if (!IsLiveNCCtrl(c) || !c->Visible()) continue;
      TRect overlap;
      if (partial && !IntersectRect(overlap, c->ClientRect(), part)) continue;
      c->Paint(*FNCBuf);
    }
  };
  // The title buffer onto the window: all of it, or the part alone (the clip is lifted again).
  auto copyTitle = [&]() {
    if (!partial) {
      CopyToWindow(dcs.DC, *FNCBuf, 0, 0);
      return;
    }
    clip.Release();
    HDC mem = CreateBitmap32DC(FNCBuf.get());
    if (!mem) return;
    BitBlt(dcs.DC, part.Left, part.Top, part.Width(), part.Height(), mem, part.Left, part.Top, SRCCOPY);
    DeleteDC(mem);
  };
  // Clear for the title buffer: the whole buffer, or the part.
  auto clearTitle = [&](TColor32 c) {
    if (partial) FNCBuf->FillRect(part.Left, part.Top, part.Right, part.Bottom, c);
    else FNCBuf->Clear(c);
  };
  // Each strip is cleared to the background colour, then bg is drawn shifted by (bx, by), so strip
  // pixel (0,0) shows bg pixel (-bx,-by). Frame lines go on top, and the result lands at (x, y) in
  // the window.
  auto strip = [&](int w, int hgt, const TBitmap32& bg, int bx, int by, TNCBoderSideKind side, int x, int y) {
    if (w <= 0 || hgt <= 0) return;
    FNCBorderBuf->SetSize(w, hgt);
    FNCBorderBuf->Clear(Opaque(FStyle == ssColor ? FClientBkColor : FPictureBgColor));
    FNCBorderBuf->Draw(bx, by, bg);
    DrawNCBoderSide(*FNCBorderBuf, side);
    CopyToWindow(dcs.DC, *FNCBorderBuf, x, y);
  };

  bool picture = FStyle == ssPicture && FHasPicture;
  if (FStyle == ssPicture && !picture) {
    ResetBkGraphic();
    picture = FHasPicture;
  }
  if (!picture) {
    if (FColorBkGraphic->Empty() || FColorBkGraphic->Width() < W || FColorBkGraphic->Height() < H) ResetBkColor();
    FNCBuf->SetSize(W, std::max(th, 0));
    // Rows below the gradient height keep the client colour. The gradient rows line up with the
    // colour buffer, whose row 0 continues right under the title.
    if (FActiveGradient && th > 0) {
      clearTitle(Opaque(FClientBkColor));
      kxform::FillVertGradient(*FNCBuf, FNCBkColor, FClientBkColor, 0,
                               kxform::Scaled(f, FGradientHeight));
    } else {
      clearTitle(Opaque(FNCBkColor));
    }
    paintControls();
    // In colour style, a title kept in its own colour gets no frame lines. In picture style they
    // are always drawn.
    if (!FKeepTitlerColor) DrawNCBoderSide(*FNCBuf, skTitle);
    copyTitle();
    if (partial) return;
    const TBitmap32& bg = *FColorBkGraphic;
    strip(fw, sideH, bg, 0, 0, skLeft, 0, th);
    // With an 810-wide buffer and fw=4, bx is -806, so the right strip shows the buffer's last
    // four columns.
    strip(fw, sideH, bg, fw - bg.Width(), 0, skRight, W - fw, th);
    strip(W, fw, bg, 0, th + fw - H, skBottom, 0, H - fw);
  } else {
    if (FPictureBkGraphic->Width() < W || FPictureBkGraphic->Height() < H) BuildPictureBackground(FInSizeMove);
    const TBitmap32& bg = *FPictureBkGraphic;
    FNCBuf->SetSize(W, std::max(th, 0));
    if (FKeepTitlerColor) {
      clearTitle(Opaque(FNCBkColor));
    } else {
      clearTitle(Opaque(FPictureBgColor));
      FNCBuf->Draw(0, 0, bg);
    }
    paintControls();
    DrawNCBoderSide(*FNCBuf, skTitle);
    copyTitle();
    if (partial) return;
    strip(fw, sideH, bg, 0, -th, skLeft, 0, th);
    // With W=800 and fw=4, bx is -796, so the strip shows the picture's columns 796–799, the same
    // columns the window has there.
    strip(fw, sideH, bg, fw - W, -th, skRight, W - fw, th);
    strip(W, fw, bg, 0, fw - H, skBottom, 0, H - fw);
  }
}

// ---------------------------------------------------------------------------------------------
// Window region and class background
// ---------------------------------------------------------------------------------------------

void TKxSkinForm::SetClassBrush() {
  // Sets the window class background to the current background colour. The first brush found there
  // is remembered once in FClassBrushBefore. The new brush is installed before the old own brush
  // is deleted, so the class never holds a deleted brush.
  HWND h = FormHandle();
  if (!h) return;
  TColor c = FStyle == ssColor ? FClientBkColor : FPictureBgColor;
  HBRUSH brush = CreateSolidBrush(COLORREF(ColorToRGB(c)));
  LONG_PTR prev = SetClassLongPtr(h, GCLP_HBRBACKGROUND, LONG_PTR(brush));
  if (!FClassBrushSaved) {
    FClassBrushBefore = reinterpret_cast<HBRUSH>(prev);
    FClassBrushSaved = true;
  }
  if (FBgDefBrush) DeleteObject(FBgDefBrush);
  FBgDefBrush = brush;
  LONG_PTR cs = GetClassLongPtr(h, GCL_STYLE);
  // Clearing these class styles stops a resize from invalidating the whole window.
  if (cs & (CS_HREDRAW | CS_VREDRAW)) SetClassLongPtr(h, GCL_STYLE, cs & ~LONG_PTR(CS_HREDRAW | CS_VREDRAW));
}

void TKxSkinForm::CreateNewRegion() {
  TForm* f = DestForm();
  HWND h = FormHandle();
  // FRgnChanging blocks re-entry while the region is being set, for example from size messages
  // that SetWindowRgn can send.
  if (!FActive || FRgnChanging || !f || !h) return;
  FRgnChanging = true;
  f->DisableAlign();
  // Re-enables alignment and clears FRgnChanging on every exit, including the early return when
  // the region has not changed.
  struct Guard {
    TKxSkinForm* Self;
    TForm* Form;
    ~Guard() {
      Form->EnableAlign();
      Self->FRgnChanging = false;
    }
  } guard{this, f};
  if (!FRgnChanged) return;
  FRgnChanged = false;
  TWindowSize ws = WindowSizeOf(h, f);
  const int W = ws.W, H = ws.H;
  HRGN rgn;
  if (!FRoundWindow || IsMaximized()) {
    rgn = CreateRectRgn(0, 0, W + 1, H + 1);
  } else if (FFramWidth > 1 || FFlatFrame) {
    // The 4 by 4 ellipse gives the rounded corners.
    rgn = CreateRoundRectRgn(0, 0, W + 1, H + 1, 4, 4);
  } else {
    // Only the top corners are rounded.
    rgn = CreateRoundRectRgn(0, 0, W + 1, H + 1, 4, 4);
    HRGN bottom = CreateRectRgn(0, H - 10, W + 1, H + 1);
    CombineRgn(rgn, rgn, bottom, RGN_OR);
    DeleteObject(bottom);
  }
  // Once SetWindowRgn succeeds, the system owns rgn, so it is not deleted here.
  SetWindowRgn(h, rgn, TRUE);
  LONG_PTR st = GetWindowLongPtr(h, GWL_STYLE);
  // Removing these styles keeps the system from drawing its own frame beside the skinned one.
  if (st & (WS_BORDER | WS_DLGFRAME)) SetWindowLongPtr(h, GWL_STYLE, st & ~LONG_PTR(WS_BORDER | WS_DLGFRAME));
  SetClassBrush();
}

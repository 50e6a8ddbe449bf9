// Rounded shapes, the display-scale helpers (high-DPI mode is off), monitor work areas and the
// window helpers.
#include <algorithm>
#include <cmath>

#include "gfx/Polygons.h"
#include "uKxComm.h"
#include "uKxComm_dc.h"
#include "uKxImageScope.h"
#include "vcl/Canvas.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/ImgList.h"
#include "vcl/SysUtils.h"

namespace {

using kxcomm::TBitmapDC;

constexpr double kPi = 3.14159265358979323846;

}  // namespace

// ---- Shapes ----

void DrawRoundRectangle(TCanvas* Canvas, const TRect& Rect, TColor Color, int Radius) {
  // Nothing is drawn for a null canvas or an empty rectangle.
  if (!Canvas || Rect.Width() <= 0 || Rect.Height() <= 0) return;
  const int w = Rect.Width(), h = Rect.Height();
  // The radius is limited to half the shorter side: a 40 x 20 rectangle with Radius 50 gets r =
  // 10.
  const float r = float(std::clamp(Radius, 0, std::min(w, h) / 2));
  HDC dc = Canvas->Handle();
  TBitmap32 under(w, h);
  under.SetDrawMode(dmBlend);
  TBitmapDC underDC(&under);
  // The pixels under Rect are copied into the bitmap first, so whatever lies outside the rounded
  // outline is written back unchanged.
  BitBlt(underDC.Handle(), 0, 0, w, h, dc, Rect.Left, Rect.Top, SRCCOPY);
  TArrayOfFloatPoint inner = Rectangle(TFloatRect{r, r, float(w) - r, float(h) - r});
  // Growing the inner rectangle by r with round joins returns it to the full bounds, with corner
  // arcs of radius r.
  TArrayOfFloatPoint outline = r > 0 ? Grow(inner, r, jsRound) : inner;
  PolygonFS(under, outline, ColorToColor32(Color));
  BitBlt(dc, Rect.Left, Rect.Top, w, h, underDC.Handle(), 0, 0, SRCCOPY);
}

TArrayOfFloatPoint CreateRoundRectangle(const TRect& Rect, int Diameter) {
  // Diameter is halved by integer division, and the arc radius halves that again: Diameter 20
  // gives s = 10 and arcs of radius 5.
  const float s = float(Diameter / 2);
  const float L = float(Rect.Left), T = float(Rect.Top), R = float(Rect.Right), B = float(Rect.Bottom);
  if (s <= 0) return Rectangle(TFloatRect{L, T, R, B});
  const float rad = s / 2;
  auto deg = [](double d) { return float(d * kPi / 180.0); };
  TArrayOfFloatPoint path;
  auto add = [&](float cx, float cy, double start) {
    // The four quarter arcs are joined in this order into one closed path.
    TArrayOfFloatPoint arc = Arc(cx, cy, rad, deg(start), deg(start + 90));
    path.insert(path.end(), arc.begin(), arc.end());
  };
  add(L + rad, T + rad, 180);  // top-left
  add(R - rad, T + rad, 270);  // top-right
  add(R - rad, B - rad, 0);    // bottom-right
  add(L + rad, B - rad, 90);   // bottom-left
  return path;
}

void DrawImageInCircle(HDC DC, const TRect& Rect, const TBitmap32* Image, TColor BackColor) {
  if (!DC || Rect.Width() <= 0 || Rect.Height() <= 0) return;
  const int w = Rect.Width(), h = Rect.Height();
  TBitmap32 face(w, h);
  face.Clear(ColorToColor32(BackColor));
  if (kximg::Usable(Image)) {
    int iw = Image->Width(), ih = Image->Height();
    // Only images larger than the target are scaled down. The scale is set by the longer side: 200
    // x 100 into 50 x 50 becomes 50 x 25.
    if (iw > w || ih > h) {
      const double scale = iw >= ih ? double(w) / iw : double(h) / ih;
      iw = std::max(1, kximg::RoundInt(iw * scale));
      ih = std::max(1, kximg::RoundInt(ih * scale));
    }
    TBitmap32 src;
    src.Assign(*Image);
    src.SetDrawMode(dmBlend);
    src.SetResampler(std::make_unique<TLinearResampler>());
    // The image is centred horizontally and aligned to the bottom; in the example above it is
    // placed at (0, 25).
    const int x = (w - iw) / 2, y = h - ih;
    face.Draw(TRect{x, y, x + iw, y + ih}, src.BoundsRect(), src);
  }
  TBitmap32 under(w, h);
  TBitmapDC underDC(&under);
  BitBlt(underDC.Handle(), 0, 0, w, h, DC, Rect.Left, Rect.Top, SRCCOPY);
  TBitmapPolygonFiller filler(&face);
  // The circle has the radius of half the shorter side and is filled from the composed face;
  // pixels outside it keep what was on the DC.
  PolygonFS(under, Circle(w / 2.0f, h / 2.0f, std::min(w, h) / 2.0f), filler);
  BitBlt(DC, Rect.Left, Rect.Top, w, h, underDC.Handle(), 0, 0, SRCCOPY);
}

// ---- Display scale ----

bool AppIsHighDPIMode() { return false; }

double GetDPIScaleValue(TControl* /*Control*/) { return 1.0; }

bool AppInHighDPIMode() { return GetDPIScaleValue(nullptr) > 1.0; }

int GetDPIScaledPixels(TControl* /*Control*/, int N) {
  // High-DPI mode is off, so N is returned unchanged and the Screen branch is never reached.
  if (!AppIsHighDPIMode()) return N;
  return MulDiv(N, Screen ? Screen->PixelsPerInch() : 96, 96);
}

TPoint GetDPIScaledPixels(TControl* Control, TPoint P) {
  return TPoint{GetDPIScaledPixels(Control, P.X), GetDPIScaledPixels(Control, P.Y)};
}

TRect GetDPIScaledPixels(TControl* Control, const TRect& R) {
  return TRect{GetDPIScaledPixels(Control, R.Left), GetDPIScaledPixels(Control, R.Top),
               GetDPIScaledPixels(Control, R.Right), GetDPIScaledPixels(Control, R.Bottom)};
}

int GetDPIScaledFontSize(TControl* Control, int Size) {
  // With high-DPI mode off, the size is always returned unchanged.
  if (AppIsHighDPIMode() && AppInHighDPIMode()) return kximg::RoundInt(GetDPIScaledPixels(Control, Size) * 0.75);
  return Size;
}

void SetDPIScaledFont(TControl* Control, TFont* Font) {
  if (!Font || !AppIsHighDPIMode()) return;
  Font->SetSize(GetDPIScaledPixels(Control, Font->Size()));
}

void SetDPIScaledFont(TFont* Source, TFont* Dest) {
  if (!Source || !Dest || !AppIsHighDPIMode()) return;
  // Dest's style and colour are saved before Assign and restored after it, so only the other font
  // settings come from Source.
  const TFontStyles style = Dest->Style();
  const TColor color = Dest->Color();
  Dest->Assign(Source);
  Dest->SetStyle(style);
  Dest->SetColor(color);
}

bool GetDPIScaledImageList(TControl* Control, TCustomImageList* ImageList, int Index, TBitmap32* Bmp) {
  const double scale = GetDPIScaleValue(Control);
  // With the scale fixed at 1.0, this returns false before the image list or bitmap is touched.
  if (scale <= 1.0 || !ImageList || !Bmp) return false;
  const TBitmap32* image = ImageList->Image(Index);
  if (!image) return false;
  TBitmap32 tmp;
  tmp.Assign(*image);
  tmp.SetDrawMode(dmBlend);
  ResizeBitmap32(&tmp, Bmp, float(scale));
  return true;
}

bool GetDPIScaledImageList(TControl* Control, TCustomImageList* ImageList, int Index,
                           std::unique_ptr<TPngImage>& Png) {
  TBitmap32 bmp;
  if (!GetDPIScaledImageList(Control, ImageList, Index, &bmp)) return false;
  // This is reached only when the bitmap form above succeeds.
  Png = ConvertBmpToPng(&bmp);
  return true;
}

// ---- Windows ----

void GetMonitorWorkArea(HWND Wnd, bool WorkArea, TRect& Rect) {
  // A monitor lookup is tried only with several monitors; with one monitor, or when the lookup
  // fails, the primary screen's work area or full size is used.
  if (GetSystemMetrics(SM_CMONITORS) > 1) {
    MONITORINFO info;
    if (GetMonitorInfo(MonitorFromWindow(Wnd, MONITOR_DEFAULTTONEAREST), &info)) {
      Rect = WorkArea ? info.rcWork : info.rcMonitor;
      return;
    }
  }
  if (WorkArea) {
    RECT r{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &r, 0);
    Rect = r;
  } else {
    Rect = TRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
}

void BringToFrontEx(HWND Wnd) {
  // The window system here grants the foreground to any window of the process, so no input event
  // is needed first.
  SetForegroundWindow(Wnd);
}

std::vector<TControl*> DisableVclStyles(TControl* Control) {
  static const std::string kSkinned = UpperCase(
      "TKxSkinImageButton,TKxSkinButton,TKxSkinToolButton,TKxSkinAnimateButton,TKxURLButton,TKxSkinEdit,"
      "TKxSkinSpinEdit,TKxSkinPasswordEdit,TKxSkinSearchEdit,TKxSkinLabel,TKxSkinPanel,TKxSkinBorderPanel,"
      "TKxSkinPageControl,TKxTrayIcon,TKxHLSTrackBar,TKxSkinListBox,TKxSkinComboBox,TKxSkinColorComboBox,"
      "TKxSkinGroupBox,TKxSkinCheckBox,TKxSkinRadioBox,TKxSkinMemo,TKxSkinMemoEx,TKxSkinVirtualStringTree,"
      "TKxSkinVirtualDrawTree,TKxSkinProgressBar,TKxSkinScrollBar");
  std::vector<TControl*> found;
  std::vector<TControl*> pending;
  if (Control) pending.push_back(Control);
  while (!pending.empty()) {
    TControl* c = pending.back();
    pending.pop_back();
    // The upper-cased class name matches wherever it occurs inside the upper-cased list, so
    // matching ignores case.
    if (kSkinned.find(UpperCase(c->ClassName())) != std::string::npos) found.push_back(c);
    // Children are pushed last-first, so they are popped and checked in their order, depth first.
    if (auto* wc = dynamic_cast<TWinControl*>(c))
      for (int i = wc->ControlCount() - 1; i >= 0; --i) pending.push_back(wc->Controls(i));
  }
  return found;
}

// Reports false for every window.
bool IsHungAppWindowNT(HWND /*Wnd*/) { return false; }

void kxcomm::PushLayeredPicture(HWND Wnd, TBitmap32& Premultiplied, POINT Pos, BYTE Alpha) {
  TBitmapDC src(&Premultiplied);
  SIZE size{Premultiplied.Width(), Premultiplied.Height()};
  POINT origin{0, 0};
  BLENDFUNCTION blend;
  blend.BlendOp = AC_SRC_OVER;
  blend.SourceConstantAlpha = Alpha;
  // AC_SRC_ALPHA makes the window use the bitmap's per-pixel alpha, which is why the picture must
  // be premultiplied.
  blend.AlphaFormat = AC_SRC_ALPHA;
  // A null screen DC and the ULW_ALPHA flag replace the window's whole picture from the bitmap's
  // origin.
  UpdateLayeredWindow(Wnd, nullptr, &Pos, &size, src.Handle(), &origin, 0, &blend, ULW_ALPHA);
}

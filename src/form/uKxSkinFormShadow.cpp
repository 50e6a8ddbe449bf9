// The drop shadow window: its image (blurred silhouette, form cut out, premultiplied), showing
// it on the layered window, stretching it during interactive sizing and the sizing band.
#include "uKxSkinFormShadow.h"
#include "uKxComm_dc.h"

#include <cstdlib>

#include "gfx/Polygons.h"

namespace {

// The window class name, and the window property that links each shadow window back to its
// TKxFormShadow so the static WndProc can find the object.
constexpr const char* kShadowClass = "TKxSkinFormShadowWnd";
constexpr const char* kShadowProp = "KxSkinShadowSelf";

bool gShadowClassRegistered = false;

// Registers the window class once per process; a failed registration is tried again next time.
// The flag is checked against the class table, which a window system reset may have emptied.
bool EnsureShadowClass() {
  HINSTANCE inst = GetModuleHandle(nullptr);
  WNDCLASS probe;
  // A set flag alone is not trusted: if the class is no longer in the table, registration runs
  // again.
  if (gShadowClassRegistered && GetClassInfo(inst, kShadowClass, &probe)) return true;
  WNDCLASS wc;
  wc.style = 0;
  wc.lpfnWndProc = &TKxFormShadow::WndProc;
  wc.hInstance = inst;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = nullptr;
  wc.lpszClassName = kShadowClass;
  // A failed RegisterClass still counts as success when the class can be found, as it can when it
  // was already registered.
  gShadowClassRegistered = RegisterClass(&wc) != 0 || GetClassInfo(inst, kShadowClass, &probe);
  return gShadowClassRegistered;
}

TKxFormShadow* ShadowOf(HWND hwnd) { return static_cast<TKxFormShadow*>(GetProp(hwnd, kShadowProp)); }

}  // namespace

namespace {
// A function-local static, constructed on first use; an empty std::function means no sink is
// installed.
TKxShadowLogSink& ShadowLogSink() {
  static TKxShadowLogSink sink;
  return sink;
}
}  // namespace

void SetKxShadowLogSink(TKxShadowLogSink Sink) { ShadowLogSink() = std::move(Sink); }

bool KxShadowLogging() { return static_cast<bool>(ShadowLogSink()); }

void KxShadowLog(const std::string& Text) {
  if (ShadowLogSink()) ShadowLogSink()(Text);
}

// The inner rectangle is inset by Radius, and Grow pushes it back out by the same amount with
// round joins. For W=100, H=60, Radius=8, the inner rectangle (8,8)-(92,52) grows back to the full
// (0,0)-(100,60) with corners of radius 8.
void BuildRoundRectMask(TBitmap32* Bitmap, int W, int H, int Radius) {
  if (!Bitmap) return;
  Bitmap->SetSize(W, H);
  Bitmap->Clear(0);
  // Even for a non-positive size, the bitmap has already been resized and cleared, so no earlier
  // mask survives.
  if (W <= 0 || H <= 0) return;
  const float r = float(Radius);
  TArrayOfFloatPoint inner = {{r, r}, {float(W) - r, r}, {float(W) - r, float(H) - r}, {r, float(H) - r}};
  TArrayOfFloatPoint outline = Radius > 0 ? Grow(inner, r, jsRound, 4.0f, true) : inner;
  PolygonFS(*Bitmap, outline, 0xFF000000u);
}

// ---------------------------------------------------------------------------------------------

TKxFormShadow::TKxFormShadow() : FBmp(std::make_unique<TBitmap32>()) { FBmp->SetDrawMode(dmBlend); }

// The property is removed and FWnd cleared before DestroyWindow. The WM_NCDESTROY that follows
// then finds no object and leaves this half-destroyed instance alone.
TKxFormShadow::~TKxFormShadow() {
  if (FWnd) {
    HWND h = FWnd;
    RemoveProp(h, kShadowProp);
    FWnd = nullptr;
    DestroyWindow(h);
  }
}

void TKxFormShadow::EnsureWindow() {
  if (FWnd) return;
  if (!EnsureShadowClass()) return;
  // The window starts at zero size; PutImage later gives it its size and position. The owner is
  // fixed here, so a later change of FOwner only affects z-ordering and posted messages.
  HWND h = CreateWindowEx(WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW, kShadowClass, "", WS_POPUP, 0, 0, 0,
                          0, FOwner, nullptr, GetModuleHandle(nullptr), nullptr);
  if (!h) return;
  // Messages sent during CreateWindowEx come before this property exists, so WndProc handles them
  // with self == nullptr.
  SetProp(h, kShadowProp, this);
  FWnd = h;
}

void TKxFormShadow::Update(HWND AOwner, int AScreenLeft, int AScreenTop, int AFormW, int AFormH,
                           const TBitmap32* AMask) {
  FOwner = AOwner;
  EnsureWindow();
  BuildFrom(AMask, AFormW, AFormH);
  Flush(AScreenLeft, AScreenTop);
}

void TKxFormShadow::Prebuild(HWND AOwner, int AFormW, int AFormH, const TBitmap32* AMask) {
  FOwner = AOwner;
  EnsureWindow();
  BuildFrom(AMask, AFormW, AFormH);
}

// On bad input the previous image, FExt and the sizes stay unchanged. The margin must hold the
// offset, the blur spread and a little slack. With the defaults (size 8, offset 0,2) it is
// 0+16+2+2 = 20, so a 300x200 form gets a 340x240 image.
void TKxFormShadow::BuildFrom(const TBitmap32* Mask, int W, int H) {
  if (!Mask || Mask->Empty() || W <= 0 || H <= 0) return;
  FExt = std::abs(FOffsetX) + 2 * FSize + std::abs(FOffsetY) + 2;
  const int E = FExt;
  TBitmap32& img = *FBmp;
  img.SetSize(W + 2 * E, H + 2 * E);
  img.Clear(0);
  // The copy is clamped to the smaller of form and mask, so a short mask is never read past its
  // end.
  const int rows = H < Mask->Height() ? H : Mask->Height();
  const int cols = W < Mask->Width() ? W : Mask->Width();
  const TColor32 rgb = FColor & 0x00FFFFFFu;

  // The silhouette, displaced by the offset.
  for (int y = 0; y < rows; ++y) {
    const TColor32* m = Mask->ScanLine(y);
    TColor32* d = img.ScanLine(E + FOffsetY + y) + E + FOffsetX;
    for (int x = 0; x < cols; ++x) {
      // Only the mask's alpha is used; the colour comes from FColor with its own alpha dropped,
      // and FAlpha supplies opacity later.
      const TColor32 a = m[x] >> 24;
      if (a) d[x] = rgb | (a << 24);
    }
  }
  // The blur spreads the silhouette into the margin that the 2 * FSize term reserved.
  if (FSize > 0) FastBlur(img, float(FSize));

  // The form's own place: transparent under opaque mask pixels, partly under soft ones.
  for (int y = 0; y < rows; ++y) {
    const TColor32* m = Mask->ScanLine(y);
    // This pass uses the unshifted position, which is where the form itself will sit.
    TColor32* d = img.ScanLine(E + y) + E;
    for (int x = 0; x < cols; ++x) {
      const TColor32 mA = m[x] >> 24;
      if (!mA) continue;
      // Opaque mask pixels give 0; a mask alpha of 128 over a shadow alpha of 200 gives
      // 127*200/255 = 99.
      const TColor32 a = ((255 - mA) * (d[x] >> 24)) / 255;
      d[x] = (d[x] & 0x00FFFFFFu) | (a << 24);
    }
  }

  // Overall opacity, premultiplied for the layered window.
  const TColor32 alpha = FAlpha;
  TColor32* p = img.Bits();
  for (std::size_t i = 0, n = std::size_t(img.Width()) * std::size_t(img.Height()); i < n; ++i) {
    const TColor32 c = p[i];
    const TColor32 a = alpha * (c >> 24) / 255;
    // Fully transparent pixels become 0 outright, so no colour bits remain under zero alpha.
    if (!a) {
      p[i] = 0;
      continue;
    }
    // With FAlpha 110, an opaque pixel of red 200 becomes alpha 110 and red 110*200/255 = 86.
    const TColor32 r = a * ((c >> 16) & 0xFF) / 255, g = a * ((c >> 8) & 0xFF) / 255, b = a * (c & 0xFF) / 255;
    p[i] = (a << 24) | (r << 16) | (g << 8) | b;
  }
  // StretchTo changes only FFormW/FFormH, so FLastW/FLastH keep the size the image was actually
  // built for.
  FLastW = FFormW = W;
  FLastH = FFormH = H;
}

void TKxFormShadow::PutImage(TBitmap32& Img, int Left, int Top) {
  // The window's origin is the form's origin minus the margin; SetWindowPos then places it after
  // FOwner in z-order and shows it.
  kxcomm::PushLayeredPicture(FWnd, Img, POINT{Left - FExt, Top - FExt});
  SetWindowPos(FWnd, FOwner, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void TKxFormShadow::Flush(int Left, int Top) {
  if (!FWnd || FBmp->Empty()) {
    if (KxShadowLogging()) KxShadowLog("Flush SKIP wnd0/empty");
    return;
  }
  // The line is only composed when a sink is listening.
  if (KxShadowLogging())
    KxShadowLog("Flush at " + std::to_string(Left - FExt) + "," + std::to_string(Top - FExt) + " sz " +
                std::to_string(FBmp->Width()) + "x" + std::to_string(FBmp->Height()));
  PutImage(*FBmp, Left, Top);
  if (KxShadowLogging()) KxShadowLog("Flush shown");
}

void TKxFormShadow::Reposition(int AScreenLeft, int AScreenTop) {
  if (!FWnd) return;
  // The window is moved only, never resized or shown; a hidden shadow stays hidden.
  SetWindowPos(FWnd, FOwner, AScreenLeft - FExt, AScreenTop - FExt, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

// FBmp itself is not changed. For E=20, a 340x240 image stretched to a 400x200 form gives 440x240,
// and the top edge (20,0)-(320,20) is drawn into (20,0)-(420,20).
void TKxFormShadow::StretchTo(int AScreenLeft, int AScreenTop, int AFormW, int AFormH) {
  if (!FWnd || FBmp->Empty() || AFormW <= 0 || AFormH <= 0) return;
  FFormW = AFormW;
  FFormH = AFormH;
  const int E = FExt;
  const int Ws = FBmp->Width(), Hs = FBmp->Height();
  const int Wn = AFormW + 2 * E, Hn = AFormH + 2 * E;
  TBitmap32 out(Wn, Hn);
  out.Clear(0);
  // Opaque mode copies the premultiplied pixels instead of blending them; the mode stays opaque
  // afterwards.
  FBmp->SetDrawMode(dmOpaque);
  struct Piece {
    TRect Src, Dst;
  };
  // There are four corners copied one to one and four edges stretched along their length. The
  // centre is never drawn and stays transparent under the form.
  const Piece pieces[] = {
      {{0, 0, E, E}, {0, 0, E, E}},
      {{Ws - E, 0, Ws, E}, {Wn - E, 0, Wn, E}},
      {{0, Hs - E, E, Hs}, {0, Hn - E, E, Hn}},
      {{Ws - E, Hs - E, Ws, Hs}, {Wn - E, Hn - E, Wn, Hn}},
      {{E, 0, Ws - E, E}, {E, 0, Wn - E, E}},
      {{E, Hs - E, Ws - E, Hs}, {E, Hn - E, Wn - E, Hn}},
      {{0, E, E, Hs - E}, {0, E, E, Hn - E}},
      {{Ws - E, E, Ws, Hs - E}, {Wn - E, E, Wn, Hn - E}},
  };
  for (const Piece& p : pieces)
    if (!p.Src.IsEmpty() && !p.Dst.IsEmpty()) out.Draw(p.Dst, p.Src, *FBmp);
  PutImage(out, AScreenLeft, AScreenTop);
}

void TKxFormShadow::Hide() {
  if (KxShadowLogging()) KxShadowLog("Hide");
  if (FWnd) ShowWindow(FWnd, SW_HIDE);
}

void TKxFormShadow::ShowBelow(HWND AOwner) {
  FOwner = AOwner;
  if (FWnd) SetWindowPos(FWnd, AOwner, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// Corner squares are tested before edges; the bands are E wide and measured against the current,
// possibly stretched, form size. With E=20 and a 300x200 form, (5,5) is top-left, (330,100) is
// right, and (100,100) gives 0.
int TKxFormShadow::HitDir(int X, int Y) const {
  if (FFormW <= 0 || FFormH <= 0) return 0;
  const int E = FExt, W = FFormW, H = FFormH;
  if (Y < E && X < E) return int(WMSZ_TOPLEFT);
  if (Y < E && X >= E + W) return int(WMSZ_TOPRIGHT);
  if (Y >= E + H && X < E) return int(WMSZ_BOTTOMLEFT);
  if (X >= E + W && Y >= E + H) return int(WMSZ_BOTTOMRIGHT);
  if (X < E) return int(WMSZ_LEFT);
  if (X >= E + W) return int(WMSZ_RIGHT);
  if (Y < E) return int(WMSZ_TOP);
  if (Y >= E + H) return int(WMSZ_BOTTOM);
  return 0;
}

LRESULT TKxFormShadow::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TKxFormShadow* self = ShadowOf(hwnd);
  switch (msg) {
    case WM_NCHITTEST:
      // When sizing is off, HTTRANSPARENT lets the mouse pass to whatever lies beneath.
      return self && self->FResizable ? HTCLIENT : HTTRANSPARENT;
    case WM_SETCURSOR: {
      if (!self || !self->FResizable) break;
      POINT pt;
      GetCursorPos(&pt);
      ScreenToClient(hwnd, &pt);
      LPCSTR shape = nullptr;
      // The cases are the WMSZ values: 1/2 left/right, 3/6 top/bottom, 4/8 top-left/bottom-right,
      // 5/7 top-right/bottom-left.
      switch (self->HitDir(pt.X, pt.Y)) {
        case 1: case 2: shape = IDC_SIZEWE; break;
        case 3: case 6: shape = IDC_SIZENS; break;
        case 4: case 8: shape = IDC_SIZENWSE; break;
        case 5: case 7: shape = IDC_SIZENESW; break;
        default: break;
      }
      // Without a sizing shape, DefWindowProc applies the class's arrow cursor.
      if (!shape) break;
      SetCursor(LoadCursor(nullptr, shape));
      return 1;
    }
    case WM_LBUTTONDOWN: {
      if (!self || !self->FResizable || !self->FOwner) return 0;
      const int dir = self->HitDir(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      if (dir) {
        ReleaseCapture();
        // SC_SIZE plus a WMSZ edge starts the owner's own sizing loop from that edge. Posting lets
        // this click handler return first.
        PostMessage(self->FOwner, WM_SYSCOMMAND, SC_SIZE + WPARAM(dir), 0);
      }
      return 0;
    }
    case WM_NCDESTROY:
      // Destroyed from outside (its owner form went first): the object forgets the dead window.
      if (self) {
        RemoveProp(hwnd, kShadowProp);
        // The object is only touched if it still refers to this very window.
        if (self->FWnd == hwnd) self->FWnd = nullptr;
      }
      break;
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

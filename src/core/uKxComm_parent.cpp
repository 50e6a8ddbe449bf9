// Parent background for controls that must look transparent: from the parent's cached background
// picture when it keeps one, otherwise by letting the parent (and the windowless siblings below
// the control) paint into the target.
#include <algorithm>
#include <vector>

#include "uKxComm.h"
#include "uKxComm_dc.h"
#include "uKxImageScope.h"
#include "vcl/Canvas.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"

namespace {

struct TSourceEntry {
  int Id;
  TKxParentPictureSource Kind;
  TKxParentPictureFunc Func;
};

std::vector<TSourceEntry>& Sources() {
  static std::vector<TSourceEntry> sources;
  return sources;
}

int& NextSourceId() {
  static int id = 1;
  return id;
}

// The first registered source of one of the kinds that knows Parent.
bool FindParentPicture(TWinControl* Parent, std::initializer_list<TKxParentPictureSource> Kinds,
                       TKxParentPicture& Out) {
  for (TKxParentPictureSource kind : Kinds) {
    // A copy: a source may register or unregister others while it answers.
    std::vector<TSourceEntry> sources = Sources();
    for (const TSourceEntry& e : sources) {
      if (e.Kind != kind || !e.Func) continue;
      TKxParentPicture pic;
      if (e.Func(Parent, pic) && kximg::Usable(pic.Picture)) {
        Out = pic;
        return true;
      }
    }
  }
  return false;
}

// Sets csPaintCopy on a control for a scope and clears it again, also when a paint throws. A
// control that already carried the mark keeps it.
class TPaintCopyMark {
 public:
  explicit TPaintCopyMark(TControl* Control) : FControl(Control) {
    TControlState s = Control->ControlState();
    FSet = !s.Contains(csPaintCopy);
    if (FSet) {
      s.Include(csPaintCopy);
      Control->SetControlState(s);
    }
  }
  ~TPaintCopyMark() {
    if (!FSet) return;
    TControlState s = FControl->ControlState();
    s.Exclude(csPaintCopy);
    FControl->SetControlState(s);
  }
  TPaintCopyMark(const TPaintCopyMark&) = delete;
  TPaintCopyMark& operator=(const TPaintCopyMark&) = delete;

 private:
  TControl* FControl;
  bool FSet;
};

// Restores a DC's state for a scope.
class TSavedDC {
 public:
  explicit TSavedDC(HDC DC) : FDC(DC), FSaved(SaveDC(DC)) {}
  ~TSavedDC() { RestoreDC(FDC, FSaved); }
  TSavedDC(const TSavedDC&) = delete;
  TSavedDC& operator=(const TSavedDC&) = delete;

 private:
  HDC FDC;
  int FSaved;
};

using kxcomm::TBitmapDC;

// The window painting of a window control without its windowless children.
struct TWinControlPaintAccess : TWinControl {
  using TWinControl::PaintWindow;
};

void FillWhite(HDC DC, const TRect& R) {
  HBRUSH b = CreateSolidBrush(RGB(255, 255, 255));
  ::FillRect(DC, &R, b);
  DeleteObject(b);
}

// Lets Control's parent paint what lies under Rect (parent client coordinates) into DC, whose
// logical origin stands for Rect's top-left: the parent's background and window, then the visible
// windowless siblings before Control that overlap Control's bounds. A parent that is painting a
// copy already (a paint that led here) is not asked again, which ends the recursion of a container
// that paints its children with this function.
void RenderParent(TControl* Control, HDC DC, const TRect& Rect) {
  TWinControl* parent = Control->Parent();
  if (!parent || !DC) return;
  TSavedDC saved(DC);
  OffsetViewportOrgEx(DC, -Rect.Left, -Rect.Top, nullptr);
  IntersectClipRect(DC, 0, 0, parent->ClientWidth(), parent->ClientHeight());
  if (!parent->ControlState().Contains(csPaintCopy)) {
    TPaintCopyMark mark(parent);
    parent->Perform(WM_ERASEBKGND, WPARAM(DC), 0);
    void (TWinControl::*paintWindow)(HDC) = &TWinControlPaintAccess::PaintWindow;
    (parent->*paintWindow)(DC);
  }
  const TRect bounds = Control->BoundsRect();
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* sibling = parent->Controls(i);
    if (sibling == Control) break;
    if (dynamic_cast<TWinControl*>(sibling) || !sibling->Visible()) continue;
    TRect overlap;
    if (!IntersectRect(overlap, sibling->BoundsRect(), bounds)) continue;
    TSavedDC inner(DC);
    OffsetViewportOrgEx(DC, sibling->Left(), sibling->Top(), nullptr);
    IntersectClipRect(DC, 0, 0, sibling->Width(), sibling->Height());
    TPaintCopyMark mark(sibling);
    sibling->Perform(WM_PAINT, WPARAM(DC), 0);
  }
}

bool Designing(TControl* Control) { return Control->ComponentState().Contains(csDesigning); }

TRect Shifted(const TRect& R, TPoint By) { return TRect{R.Left + By.X, R.Top + By.Y, R.Right + By.X, R.Bottom + By.Y}; }

}  // namespace

int RegisterParentPictureSource(TKxParentPictureSource Kind, TKxParentPictureFunc Func) {
  int id = NextSourceId()++;
  Sources().push_back({id, Kind, std::move(Func)});
  return id;
}

void UnregisterParentPictureSource(int Id) {
  auto& v = Sources();
  v.erase(std::remove_if(v.begin(), v.end(), [Id](const TSourceEntry& e) { return e.Id == Id; }), v.end());
}

void GetParentImage(TControl* Control, TBitmap32* Bmp, const TRect& Rect) {
  if (!Control || !Bmp) return;
  TWinControl* parent = Control->Parent();
  if (!parent) {
    Bmp->Clear(0xFFFFFFFF);
    return;
  }
  TKxParentPicture pic;
  if (!Designing(Control) && FindParentPicture(parent, {ppsSkinForm, ppsSkinControl, ppsPageControl}, pic)) {
    const TRect src = Shifted(Rect, pic.ClientOffset);
    if (!src.IsEmpty()) {
      kximg::TDrawModeGuard opaque(*pic.Picture, dmOpaque);
      Bmp->Draw(Bmp->ClipRect(), src, *pic.Picture);
      return;
    }
  }
  if (Bmp->Empty()) return;
  TBitmapDC dc(Bmp);
  RenderParent(Control, dc.Handle(), Rect);
  Bmp->Changed();
}

void GetParentImage(TControl* Control, TCanvas* Canvas, const TRect& Rect) {
  if (!Control || !Canvas) return;
  HDC dc = Canvas->Handle();
  TWinControl* parent = Control->Parent();
  const TRect local{0, 0, Rect.Width(), Rect.Height()};
  if (!parent) {
    FillWhite(dc, local);
    return;
  }
  TKxParentPicture pic;
  if (!Designing(Control) && FindParentPicture(parent, {ppsSkinForm}, pic)) {
    const TRect src = Shifted(Rect, pic.ClientOffset);
    if (!src.IsEmpty()) {
      // Into the control's own rectangle: a paint clipped to part of it gets the matching part.
      TBitmapDC picDC(pic.Picture);
      StretchBlt(dc, local.Left, local.Top, local.Width(), local.Height(), picDC.Handle(), src.Left, src.Top,
                 src.Width(), src.Height(), SRCCOPY);
      return;
    }
  }
  RenderParent(Control, dc, Rect);
}

void GetParentImageEx(TControl* Control, TCanvas* Canvas) {
  if (!Canvas) return;
  HDC dc = Canvas->Handle();
  if (!Control || !Control->Parent()) {
    RECT clip{};
    GetClipBox(dc, &clip);
    FillWhite(dc, clip);
    return;
  }
  RenderParent(Control, dc, Control->BoundsRect());
}

void DrawParentImage(TControl* Control, TBitmap32* Bmp, const TRect& Rect) { GetParentImage(Control, Bmp, Rect); }

void DrawParentImage(TControl* Control, TCanvas* Canvas, const TRect& Rect) {
  GetParentImage(Control, Canvas, Rect);
}

void PaintControls(HDC DC, TWinControl* WinControl, bool /*Reserved*/, int /*Reserved2*/, TPoint Offset) {
  if (!DC || !WinControl) return;
  const int w = WinControl->ClientWidth(), h = WinControl->ClientHeight();
  if (w <= 0 || h <= 0) return;
  const bool designing = Designing(WinControl);
  TBitmap32 off(w, h);
  TBitmapDC offDC(&off);
  TCanvas canvas;
  for (int i = 0; i < WinControl->ControlCount(); ++i) {
    TControl* c = WinControl->Controls(i);
    if (dynamic_cast<TWinControl*>(c)) continue;
    if (!(c->Visible() || designing) || c->Width() < 1 || c->Height() < 1) continue;
    if (c->ComponentState().Contains(csDestroying)) continue;
    const TRect dst = Shifted(c->BoundsRect(), Offset);
    if (!RectVisible(DC, &dst)) continue;
    {
      TSavedDC saved(offDC.Handle());
      OffsetViewportOrgEx(offDC.Handle(), c->Left(), c->Top(), nullptr);
      IntersectClipRect(offDC.Handle(), 0, 0, c->Width(), c->Height());
      {
        TCanvasDCScope scope(canvas, offDC.Handle());
        GetParentImage(c, &canvas, c->BoundsRect());
      }
      c->Perform(WM_PAINT, WPARAM(offDC.Handle()), 0);
    }
    if (off.BoundsRect().Contains(c->Left(), c->Top()) && (off.Pixel(c->Left(), c->Top()) & 0xFFFFFF) == 0xFF00FF)
      continue;
    BitBlt(DC, dst.Left, dst.Top, c->Width(), c->Height(), offDC.Handle(), c->Left(), c->Top(), SRCCOPY);
  }
}

std::unique_ptr<TBitmap> CopyCanvasRegionToBitmap(TCanvas* Canvas, const TRect& Rect) {
  if (!Canvas) return nullptr;
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetPixelFormat(pf32bit);
  bmp->SetSize(std::max(Rect.Width(), 0), std::max(Rect.Height(), 0));
  if (bmp->Width() > 0 && bmp->Height() > 0) {
    TBitmapDC dc(&bmp->Bitmap32());
    BitBlt(dc.Handle(), 0, 0, bmp->Width(), bmp->Height(), Canvas->Handle(), Rect.Left, Rect.Top, SRCCOPY);
  }
  return bmp;
}

// The skinned splitter.
#include "uKxSkinSplitter.h"

#include <algorithm>

#include "gfx/Bitmap32.h"
#include "vcl/Forms.h"
#include "vcl/TypInfo.h"
#include "win/Windows.h"

const TEnumInfo TKxResizeTypeInfo{"TKxResizeType", {"rtDot", "rtNone"}};

// Published properties with defaults: AutoSnap true, ResizeType rtDot and MinSize 30; DotColor has
// no default value.
TClass TKxSkinSplitter::StaticClass() {
  using T = TKxSkinSplitter;
  static const TClass c = TClassBuilder<T>("TKxSkinSplitter", TKxSkinCustomControl::StaticClass())
                              .Component()
                              .Bool("AutoSnap", &T::AutoSnap, &T::SetAutoSnap, true)
                              .Enum("ResizeType", &TKxResizeTypeInfo, &T::ResizeType, &T::SetResizeType, rtDot)
                              .Int("MinSize", &T::MinSize, &T::SetMinSize, 30)
                              .Color("DotColor", &T::DotColor, &T::SetDotColor)
                              .Build();
  return c;
}

void RegisterKxSkinSplitterClasses() { RegisterClasses({TKxSkinSplitter::StaticClass()}); }

namespace {

bool IsVerticalAlign(TAlign a) { return a == alLeft || a == alRight; }
bool IsSideAlign(TAlign a) { return a == alTop || a == alBottom || a == alLeft || a == alRight; }

}  // namespace

// A bar that cannot hold controls, 3 pixels wide, aligned left and showing the horizontal split
// cursor.
TKxSkinSplitter::TKxSkinSplitter(TComponent* AOwner) : TKxSkinCustomControl(AOwner) {
  TControlStyle s = ControlStyle();
  s.Exclude(csAcceptsControls);
  SetControlStyle(s);
  SetHeight(100);
  SetAlign(alLeft);
  SetWidth(3);
  SetCursor(crHSplit);
}

// Ends any drag still open, so the keyboard hook, the line DC and the free notification do not
// outlive the splitter.
TKxSkinSplitter::~TKxSkinSplitter() { StopSizing(); }

// ---- Finding the control and its sizes -----------------------------------------------------------

TControl* TKxSkinSplitter::FindControl() {
  // Probes one pixel outside the bar on its aligned side, beyond its margins when AlignWithMargins
  // is on; e.g. an alLeft bar at Left 100 without margins probes X 99. The result is the first
  // visible, enabled, side-aligned sibling on the same axis whose bounds, widened by its margins,
  // contain that point.
  TWinControl* parent = Parent();
  if (!parent) return nullptr;
  const bool margins = AlignWithMargins();
  const TMargins* m = Margins();
  TPoint p{Left(), Top()};
  switch (Align()) {
    case alTop: p.Y -= margins ? m->Top() + 1 : 1; break;
    case alBottom: p.Y += margins ? m->Bottom() + Height() + 1 : Height(); break;
    case alLeft: p.X -= margins ? m->Left() + 1 : 1; break;
    case alRight: p.X += margins ? m->Right() + Width() + 1 : Width(); break;
    default: return nullptr;
  }
  const bool before = Align() == alTop || Align() == alLeft;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (c == this || !c->Visible() || !c->Enabled() || !IsSideAlign(c->Align())) continue;
    if (IsVerticalAlign(c->Align()) != Vertical()) continue;
    TRect r = c->BoundsRect();
    if (c->AlignWithMargins()) {
      const TMargins* cm = c->Margins();
      r = TRect{r.Left - cm->Left(), r.Top - cm->Top(), r.Right + cm->Right(), r.Bottom + cm->Bottom()};
    }
    // A control collapsed to zero is widened by one pixel on the probe's side, so a snapped-shut
    // control can still be found and dragged open.
    if (r.Right - r.Left <= 0) (before ? r.Left : r.Right) += before ? -1 : 1;
    if (r.Bottom - r.Top <= 0) (before ? r.Top : r.Bottom) += before ? -1 : 1;
    if (p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom) return c;
  }
  return nullptr;
}

void TKxSkinSplitter::CalcSplitSize(int X, int Y, int& NewSize, int& Split) {
  // Split is the mouse offset from the press point along the axis. The new size grows with it for
  // top and left bars and shrinks for bottom and right bars.
  Split = Vertical() ? X - FDownPos.X : Y - FDownPos.Y;
  int s = 0;
  switch (Align()) {
    case alTop: s = FControl->Height() + Split; break;
    case alBottom: s = FControl->Height() - Split; break;
    case alLeft: s = FControl->Width() + Split; break;
    case alRight: s = FControl->Width() - Split; break;
    default: break;
  }
  NewSize = s;
  if (s < FMinSize) NewSize = FMinSize;
  else if (s > FMaxSize) NewSize = FMaxSize;
  // Split moves by the amount clamped away, so the drag line stops at the limit. E.g. alLeft,
  // width 100, MinSize 30, offset -90: s is 10, NewSize is 30 and Split is -70.
  if (s != NewSize) {
    const int d = NewSize - s;
    Split += (Align() == alTop || Align() == alLeft) ? d : -d;
  }
}

void TKxSkinSplitter::UpdateSize(int X, int Y) { CalcSplitSize(X, Y, FNewSize, FSplit); }

void TKxSkinSplitter::UpdateControlSize() {
  // Nothing happens, not even OnMoved, when the size has not changed since the last apply.
  if (!FControl || FNewSize == FOldSize) return;
  TControl* c = FControl;
  switch (Align()) {
    case alTop: c->SetHeight(FNewSize); break;
    case alLeft: c->SetWidth(FNewSize); break;
    case alBottom:
    // Bottom and right controls also move their near edge, so their far edge stays put. Alignment
    // is suspended meanwhile, and the guard turns it back on even if a setter throws.
    case alRight: {
      TWinControl* parent = Parent();
      if (parent) parent->DisableAlign();
      struct Resume {
        TWinControl* P;
        ~Resume() {
          if (P) P->EnableAlign();
        }
      } resume{parent};
      if (Align() == alBottom) {
        c->SetTop(c->Top() + c->Height() - FNewSize);
        c->SetHeight(FNewSize);
      } else {
        c->SetLeft(c->Left() + c->Width() - FNewSize);
        c->SetWidth(FNewSize);
      }
      break;
    }
    default: break;
  }
  Update();
  if (OnMoved) OnMoved(this);
  // Recorded last, after OnMoved, so the next equal size is skipped.
  FOldSize = FNewSize;
}

bool TKxSkinSplitter::CanResize(int& NewSize) {
  bool accept = true;
  if (OnCanResize) OnCanResize(this, NewSize, accept);
  return accept;
}

bool TKxSkinSplitter::DoCanResize(int& NewSize) {
  const bool result = CanResize(NewSize);
  // After OnCanResize accepts, a size at or below MinSize collapses to 0 when AutoSnap is on;
  // since sizes are clamped to MinSize, reaching the minimum is enough.
  if (result && NewSize <= FMinSize && FAutoSnap) NewSize = 0;
  return result;
}

// ---- The drag line -------------------------------------------------------------------------------

void TKxSkinSplitter::AllocateLineDC() {
  // One DC on the parent per drag; DCX_LOCKWINDOWUPDATE allows drawing even while window updates
  // are locked.
  if (FLineDC || !Parent() || !Parent()->HandleAllocated()) return;
  FLineDC = GetDCEx(Parent()->Handle(), nullptr, DCX_CACHE | DCX_CLIPSIBLINGS | DCX_LOCKWINDOWUPDATE);
  if (!FLineDC) return;
  if (!FBrush) {
    // An 8 x 8 checker of black and white (one bit per pixel, rows padded to 16 bits).
    static const WORD kPattern[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
    HBITMAP bmp = CreateBitmap(8, 8, 1, 1, kPattern);
    FBrush = CreatePatternBrush(bmp);
    DeleteObject(bmp);  // the brush keeps its own copy of the pattern
  }
  // The previous brush is kept so ReleaseLineDC can select it back before the DC is released.
  FPrevBrush = SelectObject(FLineDC, FBrush);
}

void TKxSkinSplitter::ReleaseLineDC() {
  if (FLineDC) {
    if (FPrevBrush) SelectObject(FLineDC, FPrevBrush);
    ReleaseDC(Parent() && Parent()->HandleAllocated() ? Parent()->Handle() : nullptr, FLineDC);
    FLineDC = nullptr;
  }
  FPrevBrush = nullptr;
  // The pattern brush is deleted only after it has been deselected above; the next drag creates a
  // new one.
  if (FBrush) {
    DeleteObject(FBrush);
    FBrush = nullptr;
  }
}

void TKxSkinSplitter::DrawLine() {
  // PATINVERT XORs the pattern, so drawing the same spot twice erases it. The flag toggles even
  // without a DC so erases stay paired with draws.
  FLineVisible = !FLineVisible;
  if (!FLineDC) return;
  // The bar's rectangle moved by FSplit along the axis, in the parent's client coordinates.
  const int x = Left() + (Vertical() ? FSplit : 0), y = Top() + (Vertical() ? 0 : FSplit);
  PatBlt(FLineDC, x, y, Width(), Height(), PATINVERT);
}

// ---- Mouse and keys --------------------------------------------------------------------------------

void TKxSkinSplitter::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TKxSkinCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  StopSizing();  // a press while a drag is still open (its release was never seen) starts afresh
  FControl = FindControl();
  FDownPos = TPoint{X, Y};
  if (!FControl) return;
  FControl->FreeNotification(this);
  // The room the parent leaves: its client extent less MinSize and every control aligned on the
  // same axis (the bar included), plus what the control has now.
  TWinControl* parent = Parent();
  // E.g. parent width 500, a 100-pixel control plus this 3-pixel bar on the axis, MinSize 30: room
  // is 397 and FMaxSize is 397 - 30 + 100 = 467.
  int room = Vertical() ? parent->ClientWidth() : parent->ClientHeight();
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (!c->Visible()) continue;
    if (Vertical() && (c->Align() == alLeft || c->Align() == alRight)) room -= c->Width();
    if (!Vertical() && (c->Align() == alTop || c->Align() == alBottom)) room -= c->Height();
  }
  FMaxSize = room - FMinSize + (Vertical() ? FControl->Width() : FControl->Height());
  UpdateSize(X, Y);
  AllocateLineDC();
  // A thread keyboard hook swallows Escape while the drag lasts. The key-down (bit 31 of info
  // clear) ends the drag; the key-up is swallowed too.
  FKeyHook = SetWindowsHookEx(
      WH_KEYBOARD,
      [this](int code, WPARAM key, LPARAM info) -> LRESULT {
        if (code != HC_ACTION || key != VK_ESCAPE) return 0;
        if (!(info & 0x80000000)) StopSizing();  // on the press; the release goes through
        return 1;
      },
      nullptr, GetCurrentThreadId());
  // Shows the line at the press position; MouseMove then erases and redraws it in pairs.
  DrawLine();
}

void TKxSkinSplitter::MouseMove(TShiftState Shift, int X, int Y) {
  TKxSkinCustomControl::MouseMove(Shift, X, Y);
  if (!Shift.Contains(ssLeft) || !FControl) return;
  int newSize = 0, split = 0;
  CalcSplitSize(X, Y, newSize, split);
  // A rejected size leaves the line and the stored size where they were.
  if (!DoCanResize(newSize)) return;
  DrawLine();
  FNewSize = newSize;
  FSplit = split;
  DrawLine();
}

void TKxSkinSplitter::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TKxSkinCustomControl::MouseUp(Button, Shift, X, Y);
  if (!FControl) return;
  // This erase clears FLineVisible, so StopSizing will not erase the line a second time.
  DrawLine();
  UpdateControlSize();
  StopSizing();
  Invalidate();
}

void TKxSkinSplitter::StopSizing() {
  // StopSizing can be called any number of times; each resource is released only if it is still
  // held.
  if (FKeyHook) {
    UnhookWindowsHookEx(FKeyHook);
    FKeyHook = nullptr;
  }
  if (!FControl) {
    ReleaseLineDC();
    return;
  }
  if (FLineVisible) DrawLine();
  FControl->RemoveFreeNotification(this);
  FControl = nullptr;
  FLineVisible = false;
  ReleaseLineDC();
}

void TKxSkinSplitter::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONUP: {
      // The release lets the capture go before MouseUp runs; that is the end of the drag, not a loss.
      FInMouseUp = true;
      struct Reset {
        bool& F;
        ~Reset() { F = false; }
      } reset{FInMouseUp};
      TKxSkinCustomControl::WndProc(Message);
      // Returns here so the base handler is not called a second time at the end.
      return;
    }
    case WM_CAPTURECHANGED:
      // Losing capture to anything other than the button release cancels the drag without applying
      // the new size.
      if (!FInMouseUp) StopSizing();
      break;
    case WM_CANCELMODE:
    case CM_CANCELMODE:
      StopSizing();
      break;
    default:
      break;
  }
  TKxSkinCustomControl::WndProc(Message);
}

void TKxSkinSplitter::Notification(TComponent* AComponent, TOperation Operation) {
  TKxSkinCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FControl) {
    // The control goes away mid-drag: forget it before it is gone, then end the drag.
    FControl->RemoveFreeNotification(this);
    if (FLineVisible) DrawLine();
    FControl = nullptr;
    StopSizing();
  }
}

void TKxSkinSplitter::RequestAlign() {
  TKxSkinCustomControl::RequestAlign();
  // The cursor follows the alignment only while it is still one of the split cursors, so any other
  // cursor is left alone.
  if (Cursor() != crVSplit && Cursor() != crHSplit) return;
  SetCursor(Align() == alTop || Align() == alBottom ? crVSplit : crHSplit);
}

// ---- Grip ------------------------------------------------------------------------------------------

void TKxSkinSplitter::DrawBody(TBitmap32* Buffer) {
  TKxSkinCustomControl::DrawBody(Buffer);
  if (!Buffer) return;
  // Ten dots 3 pixels apart, centred, each followed by a light pixel, in two rows or columns 2
  // pixels apart; e.g. width 100 puts the first dot at x 35 and the last at 62.
  if (FResizeType == rtDot) {
    const TColor32 dot = Color32(FDotColor), light = 0xFFF0F0F0;
    if (Align() == alTop || Align() == alBottom) {
      const int y = (Height() - 2) / 2;
      for (int k = 0, x = (Width() - 30) / 2; k < 10; ++k, x += 3)
        for (int row : {y, y + 2}) {
          Buffer->SetPixelTS(x, row, dot);
          Buffer->SetPixelTS(x + 1, row, light);
        }
    } else if (Vertical()) {
      const int x = (Width() - 2) / 2;
      for (int k = 0, y = (Height() - 30) / 2; k < 10; ++k, y += 3)
        for (int col : {x, x + 2}) {
          Buffer->SetPixelTS(col, y, dot);
          Buffer->SetPixelTS(col, y + 1, light);
        }
    }
  }
  // Drawn only at design time, every other pixel along the four edges.
  if (IsDesigning()) {
    // A dotted outline so the thin bar can be found on the designer's form.
    const TColor32 c = Color32(TColor(16767182));
    for (int x = 0; x < Width(); x += 2) {
      Buffer->SetPixelTS(x, 0, c);
      Buffer->SetPixelTS(x, Height() - 1, c);
    }
    for (int y = 0; y < Height(); y += 2) {
      Buffer->SetPixelTS(0, y, c);
      Buffer->SetPixelTS(Width() - 1, y, c);
    }
  }
}

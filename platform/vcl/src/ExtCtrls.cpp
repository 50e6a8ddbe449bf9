// TTimer on a hidden window, TPanel with its bevels, TPaintBox.
#include "vcl/ExtCtrls.h"

#include "vcl/Forms.h"
#include "vcl/TypInfo.h"

// Registers Enabled (default true) and Interval (default 1000, range 0..UINT32_MAX) with their
// accessors. The function-local static builds the class once, on the first call.
TClass TTimer::StaticClass() {
  static const TClass c = TClassBuilder<TTimer>("TTimer", TComponent::StaticClass())
                              .Component()
                              .Bool("Enabled", &TTimer::Enabled, &TTimer::SetEnabled, true)
                              .Int("Interval", &TTimer::Interval, &TTimer::SetInterval, 1000, 0, UINT32_MAX)
                              .Build();
  return c;
}

// Messages to the hidden window go to WndProc. UpdateTimer then starts timer 1 if Interval,
// Enabled and the design state allow it.
TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
  FWindowHandle = AllocateHWnd([this](TMessage& M) { WndProc(M); }, this);
  UpdateTimer();
}

// Timer 1 is killed and the window freed only while the handle is still this object's utility
// window.
TTimer::~TTimer() {
  FEnabled = false;
  if (IsUtilWindowOf(FWindowHandle, this)) {
    KillTimer(FWindowHandle, 1);
    DeallocateHWnd(FWindowHandle);
  }
}

// Timer 1 is always killed before it may be restarted, so each call restarts the countdown. The
// timer runs only with a nonzero Interval, Enabled set, and outside design mode. For example,
// setting Interval to 0 kills it and starts nothing.
void TTimer::UpdateTimer() {
  if (!IsUtilWindowOf(FWindowHandle, this)) FWindowHandle = AllocateHWnd([this](TMessage& M) { WndProc(M); }, this);
  KillTimer(FWindowHandle, 1);
  if (FInterval != 0 && FEnabled && !ComponentState().Contains(csDesigning)) SetTimer(FWindowHandle, 1, FInterval, nullptr);
}

// Returning on an unchanged value keeps a running countdown from restarting.
void TTimer::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  UpdateTimer();
}

void TTimer::SetInterval(unsigned Value) {
  if (FInterval == Value) return;
  FInterval = Value;
  UpdateTimer();
}

// The start condition does not involve OnTimer, so the effect of this UpdateTimer call is to
// restart a running countdown.
void TTimer::SetOnTimer(TNotifyEvent Value) {
  OnTimer = std::move(Value);
  UpdateTimer();
}

void TTimer::Timer() {
  if (OnTimer) OnTimer(this);
}

// WM_TIMER runs the handler. A std::exception it throws is shown through Application, when one
// exists, instead of leaving the window procedure. Every other message goes to DefWindowProc.
void TTimer::WndProc(TMessage& M) {
  if (M.Msg == WM_TIMER) {
    try {
      Timer();
    } catch (std::exception& e) {
      if (Application) Application->ShowException(e);
    }
    return;
  }
  M.Result = DefWindowProc(FWindowHandle, M.Msg, M.WParam, M.LParam);
}

// ---------------------------------------------------------------------------------------------
void Frame3D(TCanvas* C, TRect& R, TColor TopColor, TColor BottomColor, int Width) {
  // Each pass pulls Right and Bottom in by one so the lines fall inside R. It draws the top-left
  // edges in TopColor and the bottom-right edges in BottomColor, then shrinks R by one on every
  // side. For example, (0,0,10,10) with Width 1 draws at x and y from 0 to 9 and leaves R as
  // (1,1,9,9), the inner area.
  for (int i = 0; i < Width; ++i) {
    --R.Right;
    --R.Bottom;
    C->Pen()->SetColor(TopColor);
    C->Polyline({Point(R.Left, R.Bottom), Point(R.Left, R.Top), Point(R.Right, R.Top)});
    C->Pen()->SetColor(BottomColor);
    C->Polyline({Point(R.Right, R.Top), Point(R.Right, R.Bottom), Point(R.Left - 1, R.Bottom)});
    InflateRect(R, -1, -1);
    ++R.Right;
    ++R.Bottom;
  }
}

namespace {
// Name tables that let the Enum properties below be read and written by name.
const TEnumInfo TBevelCutInfo{"TBevelCut", {"bvNone", "bvLowered", "bvRaised", "bvSpace"}};
const TEnumInfo TAlignmentInfo{"TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"}};
}  // namespace

// Default BevelOuter is bvRaised, BevelInner bvNone, BevelWidth 1, Alignment taCenter and
// ShowCaption true.
TClass TPanel::StaticClass() {
  static const TClass c = TClassBuilder<TPanel>("TPanel", TCustomControl::StaticClass())
                              .Component()
                              .Enum("BevelOuter", &TBevelCutInfo, &TPanel::BevelOuter, &TPanel::SetBevelOuter, bvRaised)
                              .Enum("BevelInner", &TBevelCutInfo, &TPanel::BevelInner, &TPanel::SetBevelInner, bvNone)
                              .Int("BevelWidth", &TPanel::BevelWidth, &TPanel::SetBevelWidth, 1)
                              .Enum("Alignment", &TAlignmentInfo, &TPanel::Alignment, &TPanel::SetAlignment, taCenter)
                              .Bool("ShowCaption", &TPanel::ShowCaption, &TPanel::SetShowCaption, true)
                              .Build();
  return c;
}

// The panel can hold child controls, takes its caption from its name, and paints opaquely on
// clBtnFace at 185 by 41.
TPanel::TPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csDoubleClicks};
  SetColor(clBtnFace);
  FWidth = 185;
  FHeight = 41;
}

// The bevel setters call Realign because AdjustClientRect depends on the bevels, so children are
// laid out again. Alignment and ShowCaption only repaint.
void TPanel::SetBevelOuter(TBevelCut V) {
  FBevelOuter = V;
  Realign();
  Invalidate();
}
void TPanel::SetBevelInner(TBevelCut V) {
  FBevelInner = V;
  Realign();
  Invalidate();
}
// Widths below 1, including 0 and negative values, become 1.
void TPanel::SetBevelWidth(int V) {
  FBevelWidth = V < 1 ? 1 : V;
  Realign();
  Invalidate();
}
void TPanel::SetAlignment(TAlignment V) {
  FAlignment = V;
  Invalidate();
}
void TPanel::SetShowCaption(bool V) {
  FShowCaption = V;
  Invalidate();
}

// Each bevel other than bvNone, bvSpace included, takes FBevelWidth from every side. For example,
// width 2 with a raised outer bevel and no inner bevel insets by 2.
void TPanel::AdjustClientRect(TRect& R) {
  int w = (FBevelOuter != bvNone ? FBevelWidth : 0) + (FBevelInner != bvNone ? FBevelWidth : 0);
  InflateRect(R, -w, -w);
}

// The outer bevel is drawn before the inner one, and each Frame3D call or bvSpace inset shrinks r.
// The caption is therefore placed in the same inner area that AdjustClientRect reports. The
// caption is single-line and vertically centred, with a clear brush so the fill shows through.
void TPanel::Paint() {
  TRect r = ClientRect();
  Canvas()->Brush()->SetColor(Color());
  Canvas()->Brush()->SetStyle(bsSolid);
  Canvas()->FillRect(r);
  for (TBevelCut b : {FBevelOuter, FBevelInner}) {
    if (b == bvNone) continue;
    if (b == bvSpace) {
      InflateRect(r, -FBevelWidth, -FBevelWidth);
      continue;
    }
    Frame3D(Canvas(), r, b == bvRaised ? clBtnHighlight : clBtnShadow, b == bvRaised ? clBtnShadow : clBtnHighlight,
            FBevelWidth);
  }
  if (!FShowCaption || Caption().empty()) return;
  Canvas()->Font()->Assign(Font());
  Canvas()->Brush()->SetStyle(bsClear);
  std::string t = Caption();
  TTextFormat f{tfSingleLine, tfVerticalCenter};
  f.Include(FAlignment == taCenter ? tfCenter : FAlignment == taRightJustify ? tfRight : tfLeft);
  Canvas()->TextRect(r, t, f);
}

TClass TPaintBox::StaticClass() {
  static const TClass c = TClassBuilder<TPaintBox>("TPaintBox", TGraphicControl::StaticClass()).Component().Build();
  return c;
}

TPaintBox::TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner) {
  FWidth = 105;
  FHeight = 105;
}

// The canvas gets the control's font and brush color before OnPaint, and nothing is drawn without
// a handler.
void TPaintBox::Paint() {
  Canvas()->Font()->Assign(Font());
  Canvas()->Brush()->SetColor(Color());
  if (OnPaint) OnPaint(this);
}

// The SVG animation control.
#include "uKxSkinSvgAnimate.h"

#include <algorithm>
#include <cmath>

#include "gfx/Bitmap32.h"
#include "uKxComm.h"
#include "uKxSkinSvgImage.h"
#include "vcl/Canvas.h"
#include "vcl/ExtCtrls.h"
#include "vcl/SysUtils.h"
#include "vcl/TypInfo.h"
#include "win/Windows.h"

// Lists the streamed properties with their defaults. Opacity is held to 0..255, and Svg is listed
// with a getter only.
TClass TKxSkinSvgAnimate::StaticClass() {
  using T = TKxSkinSvgAnimate;
  static const TClass c = TClassBuilder<T>("TKxSkinSvgAnimate", TGraphicControl::StaticClass())
                              .Component()
                              .Str("KxResID", &T::KxResID, &T::SetKxResID, "")
                              .Object("Svg", &TKxSvgBrush::StaticClass, &T::Svg)
                              .Color("SvgColor", &T::SvgColor, &T::SetSvgColor, clNone)
                              .Bool("Stretch", &T::Stretch, &T::SetStretch, true)
                              .Bool("Center", &T::Center, &T::SetCenter, true)
                              .Bool("Transparent", &T::Transparent, &T::SetTransparent, true)
                              .Int("Opacity", &T::Opacity, &T::SetOpacity, 255, 0, 255)
                              .Bool("AutoSize", &T::AutoSize, &T::SetAutoSize, false)
                              .Bool("Active", &T::Active, &T::SetActive, false)
                              .Int("FPS", &T::FPS, &T::SetFPS, 60)
                              .Bool("Loop", &T::Loop, &T::SetLoop, true)
                              .Float("Speed", &T::Speed, &T::SetSpeed, 1.0)
                              .Build();
  return c;
}

TKxSkinSvgAnimate::TKxSkinSvgAnimate(TComponent* AOwner)
    : TGraphicControl(AOwner), FSvg(std::make_unique<TKxSvgBrush>()) {
  // The control starts at 64 x 64, and the timer starts stopped with an interval of 1000 / 60 = 16
  // ms. Any change to the control's own brush rebuilds the document, resizes the control and
  // repaints it.
  SetBounds(Left(), Top(), 64, 64);
  FTimer = new TTimer(this);
  FTimer->SetEnabled(false);
  FTimer->SetInterval(unsigned(1000 / FFPS));
  FTimer->OnTimer = [this](TObject*) { Tick(); };
  FSvg->OnChange = [this](TObject*) {
    RebuildDoc();
    UpdateSize();
    Invalidate();
  };
}

TKxSkinSvgAnimate::~TKxSkinSvgAnimate() {
  // Both callbacks are detached first, so neither a brush change nor a pending tick reaches a
  // control that is being destroyed.
  FSvg->OnChange = nullptr;
  if (FTimer) {
    FTimer->SetEnabled(false);
    FTimer->OnTimer = nullptr;
  }
}

// ---- Properties ----

void TKxSkinSvgAnimate::SetKxResID(const TKxResID& Value) {
  if (Value == FKxResID) return;
  FKxResID = Value;
  RebuildDoc();
  UpdateSize();
  Invalidate();
}

void TKxSkinSvgAnimate::SetSvg(TKxSvgBrush* Value) {
  // Assign fires the brush's single OnChange, which does the rebuild. Assigning the control's own
  // brush to itself is skipped.
  if (Value && Value != FSvg.get()) FSvg->Assign(Value);
}

void TKxSkinSvgAnimate::SetSvgColor(TColor Value) {
  if (Value == FSvgColor) return;
  FSvgColor = Value;
  // The override colour is worked out only in RebuildDoc and kept in FOverride, so a recolour has
  // to rebuild. The document itself survives because its source text is unchanged.
  RebuildDoc();
  Invalidate();
}

void TKxSkinSvgAnimate::SetStretch(bool Value) {
  if (Value == FStretch) return;
  FStretch = Value;
  Invalidate();
}

void TKxSkinSvgAnimate::SetCenter(bool Value) {
  if (Value == FCenter) return;
  FCenter = Value;
  // DestRect ignores Center while stretching, so a repaint is needed only when not stretching.
  if (!FStretch) Invalidate();
}

void TKxSkinSvgAnimate::SetTransparent(bool Value) {
  if (Value == FTransparent) return;
  FTransparent = Value;
  Invalidate();
}

void TKxSkinSvgAnimate::SetOpacity(int Value) {
  Value = std::clamp(Value, 0, 255);
  if (Value == FOpacity) return;
  FOpacity = Value;
  Invalidate();
}

void TKxSkinSvgAnimate::SetAutoSize(bool Value) {
  if (Value == FAutoSize) return;
  FAutoSize = Value;
  UpdateSize();
}

void TKxSkinSvgAnimate::SetActive(bool Value) {
  if (Value == FActive) return;
  FActive = Value;
  // Building the document here lets UpdateTimer see whether it animates before the first paint.
  if (Value && !FDoc) RebuildDoc();
  UpdateTimer();
  Invalidate();
}

void TKxSkinSvgAnimate::SetFPS(int Value) {
  if (Value <= 0 || Value == FFPS) return;
  FFPS = Value;
  // Integer division reaches 0 above 1000 FPS (1500 gives 0), so the interval is kept at 1 ms or
  // more.
  FTimer->SetInterval(unsigned(std::max(1, 1000 / Value)));
}

void TKxSkinSvgAnimate::SetSpeed(float Value) {
  if (!(Value > 0) || Value == FSpeed) return;
  // The time shown so far stays; the new rate applies from now on.
  if (FTimer->Enabled()) {
    std::uint32_t elapsed = GetTickCount() - FClock0;
    FCurrentTime = double(elapsed) / 1000.0 * FSpeed + FTimeBase;
  }
  FSpeed = Value;
  Rebase();
}

void TKxSkinSvgAnimate::SetCurrentTime(double Value) {
  FCurrentTime = Value;
  Rebase();
  Invalidate();
}

void TKxSkinSvgAnimate::Rebase() {
  // FCurrentTime at tick count FClock0 becomes the origin that Tick counts from.
  FClock0 = GetTickCount();
  FTimeBase = FCurrentTime;
}

void TKxSkinSvgAnimate::Rewind() {
  FCurrentTime = 0;
  FTimeBase = 0;
  FClock0 = GetTickCount();
  Invalidate();
}

bool TKxSkinSvgAnimate::IsAnimated() const { return FDoc && FDoc->IsValid() && FDoc->HasAnimation(); }

double TKxSkinSvgAnimate::Duration() const { return FDoc && FDoc->IsValid() ? FDoc->Duration() : 0; }

bool TKxSkinSvgAnimate::TimerRunning() const { return FTimer && FTimer->Enabled(); }

// ---- Document ----

void TKxSkinSvgAnimate::ResolveSource(std::string& Source, TColor32& Override) {
  Source = FSvg->Source();
  Override = FSvg->OverrideColor();
  if (TKxSvgBrush* item = FindSkinSvgBrush(FKxResID)) {
    Source = item->Source();
    // A list resource replaces the own source. Its override colour is used only when the own brush
    // sets none.
    Override = FSvg->OverrideColor() != 0 ? FSvg->OverrideColor() : item->OverrideColor();
  }
}

void TKxSkinSvgAnimate::RebuildDoc() {
  std::string source;
  TColor32 over = 0;
  ResolveSource(source, over);
  // A set SvgColor wins over both override colours and is made fully opaque.
  if (FSvgColor != clNone && FSvgColor != clDefault) over = ColorToAlphaColor(FSvgColor, 255);
  FOverride = over;
  // The document is parsed again, and time restarts at 0, only when the source text changes. A
  // blank source leaves FDoc null.
  if (!FDoc || source != FDocSource) {
    FDoc.reset();
    FDocSource = source;
    if (!Trim(source).empty()) FDoc = std::make_unique<TKxSvgDocument>(source);
    FCurrentTime = 0;
    Rebase();
  }
  UpdateTimer();
}

void TKxSkinSvgAnimate::UpdateTimer() {
  // The timer runs only while Active, outside the designer, with a valid animated document.
  // Starting it rebases, so time spent stopped is not counted.
  bool run = FActive && !ComponentState().Contains(csDesigning) && IsAnimated();
  if (run == FTimer->Enabled()) return;
  if (run) Rebase();
  FTimer->SetEnabled(run);
}

void TKxSkinSvgAnimate::Tick() {
  if (!FDoc || !FDoc->IsValid()) {
    FTimer->SetEnabled(false);
    return;
  }
  // Unsigned difference: right across the wrap of the 32-bit tick count.
  std::uint32_t elapsed = GetTickCount() - FClock0;
  FCurrentTime = double(elapsed) / 1000.0 * FSpeed + FTimeBase;
  const double d = FDoc->Duration();
  // Looping wraps the time into [0, d). For example, with d = 2, 5.3 s gives 5.3 - 2 * trunc(2.65)
  // = 1.3 s, and the rebase makes 1.3 s the base for later ticks.
  if (d > 0 && FLoop && FCurrentTime >= d) {
    FCurrentTime -= d * std::trunc(FCurrentTime / d);
    Rebase();
  } else if (d > 0 && !FLoop && FCurrentTime >= d) {
    // A single run holds the last frame. FActive is cleared directly because the timer is already
    // off.
    FCurrentTime = d;
    FTimer->SetEnabled(false);
    FActive = false;
    // The guard is armed before the handler runs, because the handler may free the control.
    auto alive = FAlive.Watch();
    if (OnComplete) OnComplete(this);
    if (!alive) return;  // freed by its handler: nothing of it may be touched
  }
  Invalidate();
}

// ---- Size and painting ----

void TKxSkinSvgAnimate::UpdateSize() {
  if (!FAutoSize) return;
  // The document is built on demand, so AutoSize works before the first paint. Sizes that round to
  // 0 are not applied.
  if (!FDoc) RebuildDoc();
  if (!FDoc || !FDoc->IsValid()) return;
  float fw = 0, fh = 0;
  FDoc->GetOriginalSize(fw, fh);
  int w = int(std::lround(fw)), h = int(std::lround(fh));
  if (w > 0 && h > 0) SetBounds(Left(), Top(), w, h);
}

TRect TKxSkinSvgAnimate::DestRect() {
  TRect client = ClientRect();
  if (FStretch || !FDoc || !FDoc->IsValid()) return client;
  float fw = 0, fh = 0;
  FDoc->GetOriginalSize(fw, fh);
  // A document that states no size is drawn at 24 x 24. Centring may give negative offsets: a
  // client 10 wide and an icon 24 wide give (10 - 24) / 2 = -7.
  if (!(fw > 0) || !(fh > 0)) fw = fh = 24;
  int w = std::max(1, int(std::lround(fw))), h = std::max(1, int(std::lround(fh)));
  if (FCenter) return Bounds((client.Width() - w) / 2, (client.Height() - h) / 2, w, h);
  return Bounds(0, 0, w, h);
}

void TKxSkinSvgAnimate::Paint() {
  if (!FDoc) RebuildDoc();
  TRect client = ClientRect();
  if (client.Width() < 1 || client.Height() < 1) return;
  TBitmap32 buf(client.Width(), client.Height());
  // Frames are composed off screen, over the parent's image or over the control's Color.
  if (FTransparent)
    GetParentImage(this, &buf, BoundsRect());
  else
    buf.Clear(Color32(ColorToRGB(Color())));
  const bool valid = FDoc && FDoc->IsValid();
  if (valid) {
    TRect r = DestRect();
    if (r.Width() > 0 && r.Height() > 0) {
      TBitmap32 frame;
      // The override is used only when its alpha byte is non-zero. Opacity 128 becomes 128 / 255,
      // about 0.5.
      if (FDoc->RenderAt(&frame, r.Width(), r.Height(), FCurrentTime, FOverride, (FOverride >> 24) != 0,
                         float(FOpacity) / 255.0f)) {
        frame.SetDrawMode(dmBlend);
        buf.Draw(r.Left, r.Top, frame);
      }
    }
  }
  Canvas()->DrawBitmap32(0, 0, buf);
  // In the designer, a missing document is outlined with a dotted grey frame.
  if (!valid && ComponentState().Contains(csDesigning)) {
    Canvas()->Pen()->SetStyle(psDot);
    Canvas()->Pen()->SetColor(clGray);
    Canvas()->Brush()->SetStyle(bsClear);
    Canvas()->Rectangle(0, 0, client.Width(), client.Height());
  }
}

void TKxSkinSvgAnimate::CMColorChanged(TMessage& Message) {
  TGraphicControl::CMColorChanged(Message);
  // Color paints only the opaque background, so a transparent control has nothing to repaint.
  if (!FTransparent) Invalidate();
}

/*
 * A marquee in the window frame: the text moves left across an area Width pixels wide whose right
 * edge is the control's position, driven by a TSimpleTimer. Paint saves the frame pixels under the
 * area in FBgCanvas and draws the text into the buffer. Between paints, each tick in DoScroll
 * moves the text by Step, builds a strip of saved background plus text (BuildStrip) and copies it
 * straight to the window DC. A text that leaves on the left comes in again from the right in loop
 * mode, or else stops the timer. With AllowClick on, hovering shows the hot font and cursor and a
 * release raises OnClick; with it off, a press starts a window drag.
 */
#include "uKxSkinNCMessage.h"

#include <algorithm>

#include "uKxComm.h"
#include "uKxSkinNCImage.h"
#include "uSimpleTimer.h"
#include "vcl/Canvas.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/TypInfo.h"

namespace {

// Null when no Screen object exists.
HCURSOR CursorHandle(TCursor Id) { return Screen ? Screen->Cursors(Id) : nullptr; }

bool IsBlank(const std::string& S) {
  // An empty string counts as blank, so DoScroll does nothing for it.
  return std::all_of(S.begin(), S.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// Copies the part of Src inside (SrcX, SrcY, SrcX + Dst width, SrcY + Dst height) into Dst;
// pixels outside Src stay as they are.
void CopyBlock(const TBitmap32& Src, int SrcX, int SrcY, TBitmap32& Dst) {
  // Example: Src 100 wide, SrcX 90, Dst 20 wide gives x0 0 and x1 10, so source columns 90..99
  // fill destination columns 0..9 and 10..19 are left unchanged.
  for (int y = 0; y < Dst.Height(); ++y) {
    const int sy = SrcY + y;
    if (sy < 0 || sy >= Src.Height()) continue;
    const int x0 = std::max(0, -SrcX);
    const int x1 = std::min(Dst.Width(), Src.Width() - SrcX);
    if (x1 <= x0) continue;
    std::copy(Src.ScanLine(sy) + SrcX + x0, Src.ScanLine(sy) + SrcX + x1, Dst.ScanLine(y) + x0);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TCustomKxSkinNCMessage

TClass TCustomKxSkinNCMessage::StaticClass() {
  static const TClass c =
      TClassBuilder<TCustomKxSkinNCMessage>("TCustomKxSkinNCMessage", TKxSkinNCCtrlBase::StaticClass()).Build();
  return c;
}

TCustomKxSkinNCMessage::TCustomKxSkinNCMessage(TComponent* AOwner)
    : TKxSkinNCCtrlBase(AOwner), FFont(new TFont), FHotFont(new TFont) {
  // The timer takes FSpeed as its interval here but is only switched on by StartScroll.
  FTimerObj = new TSimpleTimer(FSpeed, [this](TObject* Sender) { DoScroll(Sender); });
  FHotFont->SetColor(clBlue);
  FFont->OnChange = [this](TObject*) {
    // -1 marks the width as unmeasured for Measure; the hot font is never measured.
    FTextWidth = -1;
    Invalidate();
  };
  FHotFont->OnChange = [this](TObject*) { Invalidate(); };
  // MessageRect treats the position as the right edge of the scroll area.
  FPos->SetAlign(caRight);
  FPos->SetXValue(150);
  FPos->SetYValue(5);
  if (FActiveScroll) StartScroll();
}

TCustomKxSkinNCMessage::~TCustomKxSkinNCMessage() {
  UnlinkFromHost();
  delete FTimerObj;
  FTimerObj = nullptr;
  delete FFont;
  FFont = nullptr;
  delete FHotFont;
  FHotFont = nullptr;
}

void TCustomKxSkinNCMessage::SetFont(TFont* Value) {
  if (Value && Value != FFont) FFont->Assign(Value);
}

void TCustomKxSkinNCMessage::SetHotFont(TFont* Value) {
  if (Value && Value != FHotFont) FHotFont->Assign(Value);
}

void TCustomKxSkinNCMessage::SetText(const std::string& Value) {
  if (FText == Value) return;
  FText = Value;
  FTextWidth = -1;
  Restart();
}

void TCustomKxSkinNCMessage::SetWidth(int Value) {
  if (Value < 0) Value = 0;
  if (FWidth == Value) return;
  FWidth = Value;
  Restart();
}

void TCustomKxSkinNCMessage::SetSpeed(std::uint32_t Value) {
  if (FSpeed == Value) return;
  FSpeed = Value;
  // The interval is updated even while stopped, so the next StartScroll and a running timer both
  // use it.
  FTimerObj->SetInterval(Value);
}

void TCustomKxSkinNCMessage::SetActiveScroll(bool Value) {
  if (FActiveScroll == Value) return;
  FActiveScroll = Value;
  if (Value)
    StartScroll();
  else
    StopScroll();
}

void TCustomKxSkinNCMessage::Restart() {
  // Unplaced text starts again at the right edge on the next tick.
  FPlaced = false;
  if (FActiveScroll) {
    StartScroll();
  } else {
    FTextWidth = -1;
    Invalidate();
  }
}

void TCustomKxSkinNCMessage::StartScroll() {
  // At design time the timer is never enabled.
  if (Designing()) return;
  FTextWidth = -1;
  Measure();
  // A text that has left the area on the left comes in again from the right.
  if (FPlaced && FDispX + FTextWidth < MessageRect().Left) FPlaced = false;
  Invalidate();
  FTimerObj->SetInterval(FSpeed);
  FTimerObj->SetEnabled(true);
}

void TCustomKxSkinNCMessage::StopScroll() { FTimerObj->SetEnabled(false); }

bool TCustomKxSkinNCMessage::Scrolling() const { return FTimerObj && FTimerObj->Enabled(); }

void TCustomKxSkinNCMessage::Measure() const {
  // The cached size lasts until a font change, SetText, Restart or StartScroll resets the width to
  // -1.
  if (FTextWidth >= 0) return;
  TBitmap32 scratch(1, 1);
  TCanvas c(&scratch);
  c.SetFont(FFont);
  TRect r{0, 0, 0, 0};
  std::string text = FText;
  c.TextRect(r, text, TTextFormat{tfCalcRect});
  FTextWidth = std::max(0, r.Width());
  FTextHeight = std::max(0, r.Height());
}

TRect TCustomKxSkinNCMessage::MessageRect() const {
  Measure();
  const int x = FPos->X();
  const int y = FPos->Y();
  // The area runs Width pixels left of the position: X 500 with Width 400 spans 100..500, as tall
  // as the text.
  return TRect{x - FWidth, y, x, y + FTextHeight};
}

TRect TCustomKxSkinNCMessage::GetRect() const {
  TRect r = MessageRect();
  const TPoint o = ClientRectOffset();
  return TRect{r.Left + o.X, r.Top + o.Y, r.Right + o.X, r.Bottom + o.Y};
}

bool TCustomKxSkinNCMessage::HasBackground() const {
  // The saved background is usable only while it matches the current Width and text height; after
  // such a change BuildStrip fails until the next Paint saves it again.
  return FTextHeight > 0 && FWidth > 0 && FBgCanvas.Width() == FWidth && FBgCanvas.Height() == FTextHeight;
}

bool TCustomKxSkinNCMessage::BuildStrip(const TRect& A) {
  if (!FPlaced || !HasBackground()) return false;
  if (FDispX + FTextWidth < A.Left || FDispX >= A.Right) return false;
  // Text starting inside the area needs a strip from its start to the right edge: area 100..500
  // with FDispX 300 gives 200, taken from background columns 200..399. Text starting further left
  // needs the whole area.
  const int stripW = FDispX < A.Left ? FWidth : A.Right - FDispX;
  if (stripW <= 0) return false;
  FTextCanvas.SetSize(stripW, FTextHeight);
  // The rightmost stripW pixels of the saved background.
  CopyBlock(FBgCanvas, FWidth - stripW, 0, FTextCanvas);
  {
    TCanvas c(&FTextCanvas);
    c.SetFont(FState == bsHot ? FHotFont : FFont);
    c.Brush()->SetStyle(bsClear);
    // Left of the area the text is cut off.
    c.TextOut(FDispX > A.Left ? 0 : FDispX - A.Left, 0, FText);
  }
  // The strip's window x is the area's left edge when the text starts left of it, else the text's
  // start.
  FNewX = FDispX - A.Left < 0 ? A.Left : FDispX;
  return true;
}

void TCustomKxSkinNCMessage::BlitToWindow(const TBitmap32& Strip, int X, int Y) {
  if (Strip.Empty() || !Hooked() || !Form() || Form()->ComponentState().Contains(csDestroying)) return;
  HWND h = Form()->WindowHandle();
  if (!h || !IsWindowVisible(h)) return;
  // A window DC, not a client DC, so the strip can land on the frame.
  HDC wdc = GetWindowDC(h);
  if (!wdc) return;
  HDC sdc = CreateBitmap32DC(const_cast<TBitmap32*>(&Strip));
  // This bypasses painting; the next Paint rebuilds the frame and the saved background.
  BitBlt(wdc, X, Y, Strip.Width(), Strip.Height(), sdc, 0, 0, SRCCOPY);
  DeleteDC(sdc);
  ReleaseDC(h, wdc);
}

void TCustomKxSkinNCMessage::DoScroll(TObject* /*Sender*/) {
  if (IsDestroying() || !Form() || IsBlank(FText)) return;
  const TRect a = MessageRect();
  if (!FPlaced) {
    // The first tick after placement is cleared starts the text at the right edge.
    FDispX = a.Right;
    FPlaced = true;
  }
  FDispX -= FStep;
  // With Left 100 and text width 50, the text has left once FDispX drops below 50.
  if (FDispX + FTextWidth < a.Left) {
    // The text has left: clear what the last strip left in the area.
    if (HasBackground()) BlitToWindow(FBgCanvas, a.Left, a.Top);
    if (!FLoopMode) {
      FTimerObj->SetEnabled(false);
      return;
    }
    FDispX = a.Right;
  } else if (FDispX > a.Right) {
    // Text found right of the area is pulled back to the right edge.
    FDispX = a.Right;
  }
  if (BuildStrip(a)) BlitToWindow(FTextCanvas, FNewX, a.Top);
}

void TCustomKxSkinNCMessage::Paint(TBitmap32& Canvas) {
  TKxSkinNCCtrlBase::Paint(Canvas);
  if (IsDestroying() || !Form()) return;
  const TRect a = MessageRect();
  FMessageRect = a;
  // Resized on every paint to the current Width and text height; if either is 0 the bitmap is
  // empty and nothing is drawn.
  FBgCanvas.SetSize(FWidth, FTextHeight);
  if (FBgCanvas.Empty()) return;
  // Cleared first because CopyBlock leaves pixels outside the canvas unchanged.
  FBgCanvas.Clear(0);
  CopyBlock(Canvas, a.Left, a.Top, FBgCanvas);
  if (BuildStrip(a)) {
    // The strip already holds the background and the text, so it is blended onto the buffer being
    // painted.
    FTextCanvas.SetDrawMode(dmBlend);
    FTextCanvas.DrawTo(Canvas, FNewX, a.Top);
  }
}

void TCustomKxSkinNCMessage::Click() {
  if (OnClick) OnClick(this);
}

void TCustomKxSkinNCMessage::MouseEnter() {
  if (!FAllowClick) return;
  if (Visible()) {
    FState = bsHot;
    // A Cursor of 0 leaves the cursor alone.
    if (FCursor != 0) {
      ::SetCursor(CursorHandle(FCursor));
      // gHookedCursor is shared by all instances; FCursorHooked records that this one set the
      // cursor, so MouseLeave restores only a cursor it set.
      gHookedCursor = true;
      FCursorHooked = true;
    }
  }
  TKxSkinNCCtrlBase::MouseEnter();
}

void TCustomKxSkinNCMessage::MouseLeave() {
  // The hot state and a cursor set while clicking was allowed are given back even if AllowClick
  // went off since.
  if (FCursorHooked) {
    FCursorHooked = false;
    if (gHookedCursor) {
      gHookedCursor = false;
      ::SetCursor(CursorHandle(crDefault));
    }
  }
  FState = bsNormal;
  // Like MouseEnter, the base class is told only while AllowClick is on.
  if (!FAllowClick) return;
  TKxSkinNCCtrlBase::MouseLeave();
}

void TCustomKxSkinNCMessage::MouseMove() {
  if (!FAllowClick || !Visible() || FCursor == 0) return;
  HCURSOR want = CursorHandle(FCursor);
  // The cursor is set again only when something else has changed it.
  if (GetCursor() != want) {
    gHookedCursor = false;
    ::SetCursor(want);
    gHookedCursor = true;
    FCursorHooked = true;
  }
}

void TCustomKxSkinNCMessage::LMouseDown() {
  if (FAllowClick) {
    FState = bsHot;
  } else if (!StartWindowDrag()) {
    return;
  }
  TKxSkinNCCtrlBase::LMouseDown();
}

void TCustomKxSkinNCMessage::LMouseUp() {
  if (!FAllowClick) return;
  FState = bsHot;
  // The watch is taken before the base call, so a handler that frees the control stops the Click
  // below.
  auto alive = FAlive.Watch();
  TKxSkinNCCtrlBase::LMouseUp();
  // An OnLMouseUp handler may have freed the control.
  if (alive) Click();
}

// ---------------------------------------------------------------------------------------------
// TKxSkinNCMessage

TClass TKxSkinNCMessage::StaticClass() {
  using T = TKxSkinNCMessage;
  static const TClass c = TClassBuilder<T>("TKxSkinNCMessage", TCustomKxSkinNCMessage::StaticClass())
                              .Component()
                              .Bool("AllowClick", &T::AllowClick, &T::SetAllowClick, false)
                              .Object("Font", &TFont::StaticClass, &T::Font)
                              .Object("HotFont", &TFont::StaticClass, &T::HotFont)
                              .Str("Text", &T::Text, &T::SetText, "TKxSkinNCMessage")
                              .Bool("LoopMode", &T::LoopMode, &T::SetLoopMode, true)
                              .Int("Width", &T::Width, &T::SetWidth, 400)
                              .Int("Speed", &T::Speed, &T::SetSpeed, 100, 0, UINT32_MAX)
                              .Int("Step", &T::Step, &T::SetStep, 2, 0, 255)
                              .Int("Cursor", &T::Cursor, &T::SetCursor, crHandPoint, INT16_MIN, INT16_MAX)
                              .Bool("ActiveScroll", &T::ActiveScroll, &T::SetActiveScroll, true)
                              .Build();
  return c;
}

TKxSkinNCMessage::TKxSkinNCMessage(TComponent* AOwner) : TCustomKxSkinNCMessage(AOwner) {}

void RegisterKxSkinNCMessageClasses() { RegisterClasses({TKxSkinNCMessage::StaticClass()}); }

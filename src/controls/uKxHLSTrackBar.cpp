/*
 * A skinned horizontal slider whose track shows a hue, saturation or brightness ramp and whose
 * value runs from Min to Max. DrawBody fills the track and then calls DrawThumb, which places the
 * thumb image in proportion to the value; both store rectangles (FTrackRct, FThumbRct) that the
 * mouse handlers later hit-test against. Dragging the thumb writes FValue directly in MouseMove.
 * Clicking the track steps FValue by one per click and per repeat-timer tick. MouseUp then passes
 * FValue through SetValue, which clamps it and fires OnChange unless FLock is set, and arrow keys
 * reach SetValue through kxslider::KeyStep.
 */
#include "uKxHLSTrackBar.h"

#include <algorithm>
#include <cmath>

#include "uKxComm.h"
#include "uKxImageScope.h"
#include "uKxSliderInput.h"
#include "vcl/Canvas.h"
#include "vcl/TypInfo.h"

const TEnumInfo THLSKindRecInfo{"THLSKindRec", {"hlsH", "hlsS", "hlsB"}};

TClass TKxHLSTrackBar::StaticClass() {
  using T = TKxHLSTrackBar;
  // Registers the published properties with their streaming defaults; the Max and Min defaults
  // here are independent of the ranges SetKind assigns.
  static const TClass c = TClassBuilder<T>("TKxHLSTrackBar", TKxSkinCustomControl::StaticClass())
                              .Component()
                              .Enum("Kind", &THLSKindRecInfo, &T::Kind, &T::SetKind, hlsH)
                              .Str("Thumb", &T::Thumb, &T::SetThumb, "KxSkinSlider_dragBackground")
                              .Int("Max", &T::Max, &T::SetMax, 10)
                              .Int("Min", &T::Min, &T::SetMin, 0)
                              .Int("Value", &T::Value, &T::SetValue, 0)
                              .Build();
  return c;
}

TKxHLSTrackBar::TKxHLSTrackBar(TComponent* AOwner) : TKxSkinCustomControl(AOwner) {
  // The repeat timer replays the last track click while the button is held (see RepeatTimer and
  // MouseDown).
  FRepeatTimer = kxslider::MakeRepeatTimer(this, [this](TObject* Sender) { RepeatTimer(Sender); });
  SetControlStyle(TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks});
  SetBounds(Left(), Top(), 230, 28);
  SetTabStop(true);
}

TKxHLSTrackBar::~TKxHLSTrackBar() { kxslider::StopRepeat(FRepeatTimer); }

// Example: with Min -100 and Max 100, a request of 150 is stored as 100. DrawThumb(nullptr) only
// recomputes FThumbRct, so hit tests see the new position before the repaint. OnChange fires even
// when the value did not change.
void TKxHLSTrackBar::SetValue(std::int32_t Value) {
  FValue = std::clamp(Value, FMin, FMax);
  DrawThumb(nullptr);
  if (!FLock && OnChange) OnChange(this);
  Invalidate();
}

// Hue gets the range -180..180 and the other kinds -100..100; FValue is not re-clamped here, so it
// can stay outside the new range until the next SetValue.
void TKxHLSTrackBar::SetKind(THLSKindRec Value) {
  FKind = Value;
  if (Value == hlsH) {
    FMax = 180;
    FMin = -180;
  } else {
    FMax = 100;
    FMin = -100;
  }
  Invalidate();
}

// Keeps Min < Max by pushing Max up to Min + 1. Example: with Min 5, setting Max 2 stores 6. Only
// when Min is INT32_MAX does Max stay equal, in which case the next line lowers Min by one. A
// value above the new Max goes through SetValue, which fires OnChange.
void TKxHLSTrackBar::SetMax(std::int32_t Value) {
  if (FMax == Value) return;
  FMax = Value;
  if (FMin >= Value) FMax = FMin == INT32_MAX ? FMin : FMin + 1;
  if (FMin >= FMax) FMin = FMax - 1;  // only at the very top of the value range
  if (FMax < FValue) SetValue(FMax);
  Invalidate();
}

// Mirror of SetMax: Min is pulled down to Max - 1 when it would reach Max, and a value below the
// new Min is raised through SetValue.
void TKxHLSTrackBar::SetMin(std::int32_t Value) {
  if (FMin == Value) return;
  FMin = Value;
  if (Value >= FMax) FMin = FMax == INT32_MIN ? FMax : FMax - 1;
  if (FMin >= FMax) FMax = FMin + 1;  // only at the very bottom of the value range
  if (FValue < FMin) SetValue(FMin);
  Invalidate();
}

void TKxHLSTrackBar::DrawBody(TBitmap32* Buffer) {
  TKxSkinCustomControl::DrawBody(Buffer);
  if (!Buffer || Buffer->Empty()) return;
  TCanvas canvas(Buffer);
  if (IsDesigning()) {
    canvas.Brush()->SetColor(Color());
    canvas.FillRect(ClientRect());
  }
  // The track is inset 5 px on each side with a DPI-scaled height of 8. MouseDown hit-tests this
  // stored rectangle and MouseMove uses its width, so both rely on the most recent paint.
  FTrackRct = TRect{5, 0, Width() - 5, GetDPIScaledPixels(this, 8)};
  canvas.Brush()->SetColor(TColor(0x909090));
  canvas.FillRect(FTrackRct);
  // The grey fill becomes a 1 px frame around the gradient drawn inside it.
  InflateRect(FTrackRct, -1, -1);
  const TRect inner = FTrackRct;
  if (inner.Width() > 0 && inner.Height() > 0) {
    if (FKind == hlsH) {
      // red, yellow, green, cyan, blue, magenta and back to red ($BBGGRR)
      static const TColor stops[] = {TColor(0x0000FF), TColor(0x00FFFF), TColor(0x00FC7C), TColor(0xFFFF00),
                                     TColor(0xFF0000), TColor(0xFF00FF), TColor(0x0000FF)};
      // Hue is split into six equal segments and the last one takes the remainder. Example: an
      // inner width of 100 gives five segments of 16 and a last one of 20.
      const int seg = inner.Width() / 6;
      int x = inner.Left;
      for (int i = 0; i < 6; ++i) {
        const int right = i == 5 ? inner.Right : x + seg;
        // When the inner width is under 6, seg is 0 and the empty segments are skipped.
        if (right > x) FillGradient(&canvas, stops[i], stops[i + 1], true, TRect{x, inner.Top, right, inner.Bottom});
        x = right;
      }
    } else if (FKind == hlsS) {
      // Saturation ramps from grey to full red.
      FillGradient(&canvas, TColor(0x7F7F7F), TColor(0x0000FF), true, inner);
    } else {
      FillGradient(&canvas, TColor(0x000000), TColor(0xFFFFFF), true, inner);
    }
  }
  DrawThumb(Buffer);
}

// Without a thumb image FThumbRct is cleared, so clicks never count as hitting the thumb. Example:
// Width 230, thumb 10, range -180..180, value 0 gives x = 220 * 180 / 360 = 110. A range of at
// least 1 avoids dividing by zero when Min equals Max.
void TKxHLSTrackBar::DrawThumb(TBitmap32* Buffer) {
  TKxSkinImage* img = KxLookupImage(FThumb, true);
  if (!img || img->Empty()) {
    FThumbRct = TRect{};
    return;
  }
  FThumbWidth = std::uint16_t(img->Width());
  FThumbHeight = std::uint16_t(img->Height());
  const double range = std::max(1.0, double(FMax) - double(FMin));
  const int x = int(std::trunc((Width() - FThumbWidth) * (double(FValue) - FMin) / range));
  const int y = GetDPIScaledPixels(this, 4);
  FThumbRct = TRect{x, y, x + FThumbWidth, y + FThumbHeight};
  if (Buffer) Buffer->Draw(x, y, *img);
}

// Clearing FPaging lets the next track click choose a direction again.
void TKxHLSTrackBar::EndPaging() {
  kxslider::StopRepeat(FRepeatTimer);
  FPaging = false;
}

void TKxHLSTrackBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TKxSkinCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  if (!IsDesigning() && HandleAllocated() && CanFocus() && !Focused()) SetFocus();
  const TPoint p{X, Y};
  if (PtInRect(FThumbRct, p)) {
    if (FPaging) EndPaging();
    SetMouseCapture(true);
    FSliding = true;
    // The grab offset from the thumb centre is kept so the thumb does not jump to the cursor on
    // the first move.
    FThumbCenterOffsetX = X - (FThumbRct.Left + FThumbRct.Width() / 2);
    FThumbCenterOffsetY = Y - (FThumbRct.Top + FThumbRct.Height() / 2);
  } else if (PtInRect(FTrackRct, p)) {
    FRepeatTimer->SetEnabled(true);
    FLastX = X;
    FLastY = Y;
    // g is the thumb's left edge, computed with the same formula as in DrawThumb and using
    // FThumbWidth from the last DrawThumb.
    const double range = std::max(1.0, double(FMax) - double(FMin));
    const int g = int(std::trunc((double(FValue) - FMin) * (Width() - FThumbWidth) / range));
    // The first click of a paging run fixes its direction: at or right of the thumb's left edge
    // increases the value. Repeat ticks keep stepping in that direction until the thumb passes the
    // click point, and then paging ends.
    if (!FPaging) {
      FPaging = true;
      FPagingDirInc = X >= g;
    }
    if (FPagingDirInc == (X >= g)) {
      // stored directly: clamped and announced on the release
      if (FPagingDirInc) {
        if (FValue < INT32_MAX) ++FValue;
      } else if (FValue > INT32_MIN) {
        --FValue;
      }
    } else {
      EndPaging();  // the thumb has passed the point
    }
  }
  Invalidate();
}

void TKxHLSTrackBar::MouseMove(TShiftState Shift, int X, int Y) {
  TKxSkinCustomControl::MouseMove(Shift, X, Y);
  if (FSliding) {
    // a track of no width counts as one pixel
    const double w = std::max(1, FTrackRct.Width());
    // Example: track left 5, width 220, range -180..180, X 115 and offset 0 give 110 / 220 * 360 -
    // 180 = 0. The result is clamped and rounded but not announced until MouseUp.
    const double v = (X - FTrackRct.Left - FThumbCenterOffsetX) / w * (double(FMax) - FMin) + FMin;
    FValue = std::int32_t(kximg::RoundInt(std::clamp(v, double(FMin), double(FMax))));
  }
  DrawThumb(nullptr);
  Invalidate();
}

void TKxHLSTrackBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TKxSkinCustomControl::MouseUp(Button, Shift, X, Y);
  // Any button release ends paging, and SetValue both clamps the values stepped by paging and
  // raises OnChange once per release.
  SetValue(FValue);
  EndPaging();
  if (FSliding && Button == mbLeft) {
    FSliding = false;
    SetMouseCapture(false);
    DrawThumb(nullptr);
  }
  Invalidate();
}

void TKxHLSTrackBar::RepeatTimer(TObject*) {
  // The replay is a left click at the last stored track position, which steps the value again
  // through MouseDown.
  kxslider::RepeatTick(FRepeatTimer, MouseCapture(), [this] { MouseDown(mbLeft, TShiftState{}, FLastX, FLastY); });
}

void TKxHLSTrackBar::KeyDown(WORD& Key, TShiftState Shift) {
  TKxSkinCustomControl::KeyDown(Key, Shift);
  if (auto v = kxslider::KeyStep(Key, FValue, FMin, FMax)) SetValue(*v);
}

void TKxHLSTrackBar::WndProc(TMessage& Message) {
  if (Message.Msg == WM_GETDLGCODE) {
    // Asks the dialog manager to pass arrow keys to the control so they reach KeyDown instead of
    // moving focus.
    Message.Result = DLGC_WANTARROWS;
    return;
  }
  if (Message.Msg == WM_SIZE) {
    // the buffer takes the new size before the base handles the change
    if (TBitmap32* b = BackgroundPicture()) b->SetSize(std::max(0, Width()), std::max(0, Height()));
  }
  TKxSkinCustomControl::WndProc(Message);
}

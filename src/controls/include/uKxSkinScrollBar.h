// The skinned scroll bar: a track, a thumb and two arrow buttons drawn from twenty skin images, with
// the whole scrolling behaviour of its own (value model, thumb drag, arrow and page auto-repeat,
// keyboard and wheel when focusable).
//
// Scrolling controls do not show native scroll bars: they link one or two of these bars and keep
// them in step. The host protocol:
//   - on linking, the host sets Min = Max = Position = 0 and installs its handler on OnChange (and
//     may remember itself as the bar's BindingWinControl);
//   - whenever its own scroll state changes it calls SetRange(0, nMax, nPage, nPos) (a page of 0
//     when nothing is to be scrolled, which hides an AutoHide bar); SetRange moves the position
//     without OnChange while it stays in range;
//   - on OnChange it scrolls itself to Position; OnLastChange tells it a thumb drag ended;
//     OnUpButtonClick / OnDownButtonClick let it step by its own line unit;
//   - a host that goes away before its bar clears the handlers it installed; it learns about a bar
//     freed first through FreeNotification.
//
// Positions, ranges and pages are 32-bit; the arithmetic between them is done in 64 bits.
#pragma once

#include <cstdint>
#include <functional>

#include "uKxAliveGuard.h"
#include "uKxSkinCtrls.h"
#include "uKxSkinIntf.h"
#include "vcl/Controls.h"

// One of the three active parts of the bar.
struct TkxControlButton {
  TRect R{};             // position in the control
  bool MouseIn = false;  // the cursor is over it (hot)
  bool Down = false;     // pressed
};

// Indices of FButtons (and values of ActiveButton / CaptureButton; -1 is none).
constexpr int KxScrollThumb = 0;
constexpr int KxScrollIncArrow = 1;  // down arrow of a vertical bar, right arrow of a horizontal one
constexpr int KxScrollDecArrow = 2;  // up, left

// Window timers of the bar and their periods (milliseconds).
constexpr UINT_PTR KxScrollRepeatTimerId = 1;      // arrow and page auto-repeat
constexpr UINT_PTR KxScrollRealignTimerId = 2000;  // parent re-arrangement after an auto-hide change
constexpr UINT KxScrollFirstRepeatDelay = 11;      // press -> first tick (which only arms the repeat)
constexpr UINT KxScrollRepeatInterval = 50;        // between repeats
constexpr UINT KxScrollRealignDelay = 50;
// The shortest thumb, in 96-DPI pixels.
constexpr int KxScrollMinThumb = 21;

// What the auto-repeat timer does.
enum TKxScrollTimerMode { stmNone = 0, stmDecArrow = 1, stmIncArrow = 2, stmPageDec = 3, stmPageInc = 4 };

// The thumb along a track from TrackStart to TrackEnd (coordinates along the bar).
struct TKxScrollThumb {
  int Length = 0;   // thumb length t
  int Offset1 = 0;  // first possible centre: TrackStart + t/2
  int Offset2 = 0;  // last possible centre: TrackEnd - t/2
  int BOffset = 0;  // current centre - Offset1
  int Start = 0;    // thumb spans Start .. End (Offset1 + BOffset -/+ t/2)
  int End = 0;
  friend bool operator==(const TKxScrollThumb&, const TKxScrollThumb&) = default;
};
// The thumb of a bar with the given value model. MinThumb is the (scaled) shortest thumb. A page
// of 0 gives a fixed-length thumb; with a page the thumb is the page's share of the track.
TKxScrollThumb KxScrollThumbLayout(TScrollBarKind Kind, int TrackStart, int TrackEnd, int Min, int Max, int PageSize,
                                   int Position, int MinThumb);
// The highest position of the value model: Max - PageSize + 1 with a page, Max without.
std::int64_t KxScrollUpperLimit(int Max, int PageSize);
// The position a thumb drag gives: Delta is the mouse travel along the bar since the press,
// OldBOffset the thumb's BOffset at the press, Offset1/Offset2 its end centres.
int KxScrollDragPosition(int Delta, int OldBOffset, int Offset1, int Offset2, int Min, int Max, int PageSize);

class TKxSkinScrollBar : public TKxSkinCustomControl {
  KX_CLASS(TKxSkinScrollBar)
 public:
  explicit TKxSkinScrollBar(TComponent* AOwner);
  ~TKxSkinScrollBar() override;

  // ---- Value model ----
  TScrollBarKind Kind() const { return FKind; }
  void SetKind(TScrollBarKind Value);
  int Min() const { return FMin; }
  // Raises Position to Value when below; no OnChange.
  void SetMin(int Value);
  int Max() const { return FMax; }
  // Lowers Position to the new upper limit when above (at least Min); no OnChange.
  void SetMax(int Value);
  int PageSize() const { return FPageSize; }
  // Accepted only when 0 <= Value and Position + Value <= Max + 1.
  void SetPageSize(int Value);
  int Position() const { return FPosition; }
  // Clamps Value to [Min, upper limit]; a changed position invalidates and raises OnChange.
  void SetPosition(int Value);
  int SmallChange() const { return FSmallChange; }
  void SetSmallChange(int Value);
  int LargeChange() const { return FLargeChange; }
  void SetLargeChange(int Value);
  // Min, Max and PageSize as given; a position outside the range goes through SetPosition (with
  // OnChange when it moves), one inside is stored silently. Then the auto-hide rule. Ignored at
  // design time.
  void SetRange(int AMin, int AMax, int APageSize, int APosition);
  // The same value model in the order of the platform's scroll bar (page unchanged).
  void SetParams(int APosition, int AMin, int AMax) { SetRange(AMin, AMax, FPageSize, APosition); }
  // Upper limit of Position.
  int MaxPosition() const;

  // ---- Behaviour ----
  bool AutoHide() const { return FAutoHide; }
  // True hides the bar at once; SetRange then shows it exactly while PageSize is not 0.
  void SetAutoHide(bool Value);
  bool CanFocused() const { return FCanFocused; }
  void SetCanFocused(bool Value);  // also TabStop
  // The control the bar belongs to; kept for the host, forgotten when that control goes away.
  TWinControl* BindingWinControl() const { return FBindingWinControl; }
  void SetBindingWinControl(TWinControl* Control);

  // ---- Images ----
  const TKxResID& Scrollbar_bkg() const { return FScrollbar_bkg; }
  void SetScrollbar_bkg(const TKxResID& Value) { SetAndInvalidate(FScrollbar_bkg, Value); }
  const TKxResID& Scrollbar_horz_bkg() const { return FScrollbar_horz_bkg; }
  void SetScrollbar_horz_bkg(const TKxResID& Value) { SetAndInvalidate(FScrollbar_horz_bkg, Value); }
  const TKxResID& Scrollbar_bar_normal() const { return FScrollbar_bar_normal; }
  void SetScrollbar_bar_normal(const TKxResID& Value) { SetAndInvalidate(FScrollbar_bar_normal, Value); }
  const TKxResID& Scrollbar_bar_highlight() const { return FScrollbar_bar_highlight; }
  void SetScrollbar_bar_highlight(const TKxResID& Value) { SetAndInvalidate(FScrollbar_bar_highlight, Value); }
  const TKxResID& Scrollbar_bar_down() const { return FScrollbar_bar_down; }
  void SetScrollbar_bar_down(const TKxResID& Value) { SetAndInvalidate(FScrollbar_bar_down, Value); }
  const TKxResID& Scrollbar_horzbar_normal() const { return FScrollbar_horzbar_normal; }
  void SetScrollbar_horzbar_normal(const TKxResID& Value) { SetAndInvalidate(FScrollbar_horzbar_normal, Value); }
  const TKxResID& Scrollbar_horzbar_highlight() const { return FScrollbar_horzbar_highlight; }
  void SetScrollbar_horzbar_highlight(const TKxResID& Value) {
    SetAndInvalidate(FScrollbar_horzbar_highlight, Value);
  }
  const TKxResID& Scrollbar_horzbar_down() const { return FScrollbar_horzbar_down; }
  void SetScrollbar_horzbar_down(const TKxResID& Value) { SetAndInvalidate(FScrollbar_horzbar_down, Value); }
  const TKxResID& Scrollbar_arrowup_normal() const { return FScrollbar_arrowup_normal; }
  void SetScrollbar_arrowup_normal(const TKxResID& Value) { SetAndInvalidate(FScrollbar_arrowup_normal, Value); }
  const TKxResID& Scrollbar_arrowup_highlight() const { return FScrollbar_arrowup_highlight; }
  void SetScrollbar_arrowup_highlight(const TKxResID& Value) {
    SetAndInvalidate(FScrollbar_arrowup_highlight, Value);
  }
  const TKxResID& Scrollbar_arrowup_down() const { return FScrollbar_arrowup_down; }
  void SetScrollbar_arrowup_down(const TKxResID& Value) { SetAndInvalidate(FScrollbar_arrowup_down, Value); }
  const TKxResID& Scrollbar_arrowdown_normal() const { return FScrollbar_arrowdown_normal; }
  void SetScrollbar_arrowdown_normal(const TKxResID& Value) {
    SetAndInvalidate(FScrollbar_arrowdown_normal, Value);
  }
  const TKxResID& Scrollbar_arrowdown_highlight() const { return FScrollbar_arrowdown_highlight; }
  void SetScrollbar_arrowdown_highlight(const TKxResID& Value) {
    SetAndInvalidate(FScrollbar_arrowdown_highlight, Value);
  }
  const TKxResID& Scrollbar_arrowdown_down() const { return FScrollbar_arrowdown_down; }
  void SetScrollbar_arrowdown_down(const TKxResID& Value) { SetAndInvalidate(FScrollbar_arrowdown_down, Value); }
  const TKxResID& Scrollbar_arrowleft_normal() const { return FScrollbar_arrowleft_normal; }
  void SetScrollbar_arrowleft_normal(const TKxResID& Value) {
    SetAndInvalidate(FScrollbar_arrowleft_normal, Value);
  }
  const TKxResID& Scrollbar_arrowleft_highlight() const { return FScrollbar_arrowleft_highlight; }
  void SetScrollbar_arrowleft_highlight(const TKxResID& Value) {
    SetAndInvalidate(FScrollbar_arrowleft_highlight, Value);
  }
  const TKxResID& Scrollbar_arrowleft_down() const { return FScrollbar_arrowleft_down; }
  void SetScrollbar_arrowleft_down(const TKxResID& Value) { SetAndInvalidate(FScrollbar_arrowleft_down, Value); }
  const TKxResID& Scrollbar_arrowright_normal() const { return FScrollbar_arrowright_normal; }
  void SetScrollbar_arrowright_normal(const TKxResID& Value) {
    SetAndInvalidate(FScrollbar_arrowright_normal, Value);
  }
  const TKxResID& Scrollbar_arrowright_highlight() const { return FScrollbar_arrowright_highlight; }
  void SetScrollbar_arrowright_highlight(const TKxResID& Value) {
    SetAndInvalidate(FScrollbar_arrowright_highlight, Value);
  }
  const TKxResID& Scrollbar_arrowright_down() const { return FScrollbar_arrowright_down; }
  void SetScrollbar_arrowright_down(const TKxResID& Value) {
    SetAndInvalidate(FScrollbar_arrowright_down, Value);
  }

  // ---- Layout (as of the last paint or press; CalcRects brings it up to date) ----
  void CalcRects();
  const TkxControlButton& Buttons(int Index) const { return FButtons[Index]; }
  TRect ThumbRect() const { return FButtons[KxScrollThumb].R; }
  TRect TrackRect() const { return NewTrackArea; }
  // Whether the thumb is being dragged.
  bool Dragging() const { return FDown; }
  // What the auto-repeat timer does now (TKxScrollTimerMode).
  int RepeatMode() const { return TimerMode; }

  // ---- Events ----
  TNotifyEvent OnChange;           // every position change made through SetPosition
  TNotifyEvent OnLastChange;       // the left button released after pressing the thumb
  TNotifyEvent OnUpButtonClick;    // the increasing arrow: replaces the step Position + SmallChange
  TNotifyEvent OnDownButtonClick;  // the decreasing arrow: replaces the step Position - SmallChange
  TNotifyEvent OnPageUp;           // after each page step toward the start
  TNotifyEvent OnPageDown;         // after each page step toward the end

 protected:
  void DrawBody(TBitmap32* Buffer) override;
  void Resize() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseEnter() override;
  void MouseLeave() override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void WndProc(TMessage& Message) override;
  void WMTimer(TMessage& M) override;
  void CMEnter(TMessage& M) override;
  void CMExit(TMessage& M) override;

  // The part under (X, Y) becomes the hot one.
  void TestActive(int X, int Y);
  void StartRepeatTimer(UINT Interval);
  void StopRepeatTimer();  // kills timer 1 and clears the timer mode
  // One tick of timer 1.
  void RepeatStep();
  // The step of an arrow press or repeat: the event when assigned, else Position -/+ SmallChange.
  void ArrowStep(int Button);
  void ApplyAutoHide();

  int Offset1 = 0;
  int Offset2 = 0;
  int BOffset = 0;
  TRect NewTrackArea{};
  bool FDown = false;
  bool FMouseInClientRect = false;
  int OMPos = 0;
  int OldBOffset = 0;
  int MX = 0;
  int MY = 0;
  bool MouseD = false;
  bool WaitMode = false;
  bool FClicksDisabled = false;
  int TimerMode = stmNone;
  int ActiveButton = -1;
  int OldActiveButton = -1;
  int CaptureButton = -1;
  TkxControlButton FButtons[3];
  int FThumbLength = 0;

 private:
  friend struct TKxSkinScrollBarTestProbe;
  TKxResID FScrollbar_bar_down = "KxSkinScrollbar_bar_down";
  TKxResID FScrollbar_bar_highlight = "KxSkinScrollbar_bar_highlight";
  TKxResID FScrollbar_bar_normal = "KxSkinScrollbar_bar_normal";
  TKxResID FScrollbar_bkg = "KxSkinScrollbar_bkg";
  TKxResID FScrollbar_horz_bkg = "KxSkinScrollbar_horz_bkg";
  TKxResID FScrollbar_horzbar_down = "KxSkinScrollbar_horzbar_down";
  TKxResID FScrollbar_horzbar_highlight = "KxSkinScrollbar_horzbar_highlight";
  TKxResID FScrollbar_horzbar_normal = "KxSkinScrollbar_horzbar_normal";
  TKxResID FScrollbar_arrowup_normal = "KxSkinScrollbar_arrowup_normal";
  TKxResID FScrollbar_arrowup_highlight = "KxSkinScrollbar_arrowup_highlight";
  TKxResID FScrollbar_arrowup_down = "KxSkinScrollbar_arrowup_down";
  TKxResID FScrollbar_arrowdown_normal = "KxSkinScrollbar_arrowdown_normal";
  TKxResID FScrollbar_arrowdown_highlight = "KxSkinScrollbar_arrowdown_highlight";
  TKxResID FScrollbar_arrowdown_down = "KxSkinScrollbar_arrowdown_down";
  TKxResID FScrollbar_arrowleft_normal = "KxSkinScrollbar_arrowleft_normal";
  TKxResID FScrollbar_arrowleft_highlight = "KxSkinScrollbar_arrowleft_highlight";
  TKxResID FScrollbar_arrowleft_down = "KxSkinScrollbar_arrowleft_down";
  TKxResID FScrollbar_arrowright_normal = "KxSkinScrollbar_arrowright_normal";
  TKxResID FScrollbar_arrowright_highlight = "KxSkinScrollbar_arrowright_highlight";
  TKxResID FScrollbar_arrowright_down = "KxSkinScrollbar_arrowright_down";

  bool FAutoHide = false;
  TWinControl* FBindingWinControl = nullptr;
  bool FCanFocused = false;
  int FMin = 0;
  int FMax = 100;
  int FSmallChange = 1;
  int FLargeChange = 1;
  int FPosition = 0;
  TScrollBarKind FKind = sbHorizontal;
  int FPageSize = 0;
  TKxAliveGuard FAlive;
};

// The colour track bar: a slider over a gradient of hue, saturation or brightness, with a thumb
// image, track presses that step the value by one (repeated while held) and keyboard steps.
#pragma once

#include <cstdint>

#include "uKxSkinCtrls.h"
#include "uKxSkinIntf.h"

class TTimer;

enum THLSKindRec { hlsH, hlsS, hlsB };
extern const TEnumInfo THLSKindRecInfo;

class TKxHLSTrackBar : public TKxSkinCustomControl {
  KX_CLASS(TKxHLSTrackBar)
 public:
  explicit TKxHLSTrackBar(TComponent* AOwner);
  ~TKxHLSTrackBar() override;

  // hlsH sets the range -180..180, hlsS and hlsB -100..100 (the value is left as it is).
  THLSKindRec Kind() const { return FKind; }
  void SetKind(THLSKindRec Value);
  const TKxResID& Thumb() const { return FThumb; }
  void SetThumb(const TKxResID& Value) { SetAndInvalidate(FThumb, Value); }
  // Max stays above Min: a maximum at or below the minimum becomes Min + 1 (and a minimum at or
  // above the maximum Max - 1); the value is pulled into the range.
  std::int32_t Max() const { return FMax; }
  void SetMax(std::int32_t Value);
  std::int32_t Min() const { return FMin; }
  void SetMin(std::int32_t Value);
  std::int32_t Value() const { return FValue; }
  // Clamps, stores and repaints; raises OnChange (unless locked) even when nothing changed.
  void SetValue(std::int32_t Value);
  void Lock() { FLock = true; }
  void UnLock() { FLock = false; }

  TNotifyEvent OnChange;

 protected:
  void DrawBody(TBitmap32* Buffer) override;
  void DrawThumb(TBitmap32* Buffer);
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void WndProc(TMessage& Message) override;

 private:
  void RepeatTimer(TObject* Sender);
  void EndPaging();

  THLSKindRec FKind = hlsH;
  TKxResID FThumb = "KxSkinSlider_dragBackground";
  std::int32_t FMax = 10;
  std::int32_t FMin = 0;
  std::int32_t FValue = 0;
  TRect FThumbRct{};
  TRect FTrackRct{};
  std::uint16_t FThumbHeight = 0;
  std::uint16_t FThumbWidth = 0;
  bool FSliding = false;
  bool FPaging = false;
  bool FPagingDirInc = false;
  std::int32_t FThumbCenterOffsetX = 0;
  std::int32_t FThumbCenterOffsetY = 0;
  std::int32_t FLastX = 0;
  std::int32_t FLastY = 0;
  TTimer* FRepeatTimer = nullptr;  // owned as a component
  bool FLock = false;

  friend struct TKxHLSTrackBarTestProbe;
};

// The progress bar: a track image with a fill image stretched to the value, an optional caption,
// and — once its track button is made visible — a slider: a thumb to drag, track presses that
// jump the value (repeated while held) and arrow, page and Home/End keys.
#pragma once

#include <cstdint>
#include <memory>

#include "uKxSkinCtrls.h"
#include "uKxSkinIntf.h"

class TTimer;

// The slider thumb of a progress bar; setters raise OnChanged on a change (Visible always).
class TKxPBTrackButton : public TPersistent {
  KX_CLASS(TKxPBTrackButton)
 public:
  TKxPBTrackButton() = default;
  void Assign(TPersistent* Source) override;

  const TKxResID& Normal() const { return FNormal; }
  void SetNormal(const TKxResID& Value);
  const TKxResID& Hot() const { return FHot; }
  void SetHot(const TKxResID& Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  std::int32_t Offset() const { return FOffset; }
  void SetOffset(std::int32_t Value);
  bool AlwaysShow() const { return FAlwaysShow; }
  void SetAlwaysShow(bool Value);
  TNotifyEvent OnChanged;

 private:
  void Changed();
  TKxResID FHot;
  TKxResID FNormal;
  bool FVisible = false;
  std::int32_t FOffset = 0;
  bool FAlwaysShow = true;
};

class TKxSkinProgressBar : public TKxSkinCustomControl {
  KX_CLASS(TKxSkinProgressBar)
 public:
  explicit TKxSkinProgressBar(TComponent* AOwner);
  ~TKxSkinProgressBar() override;

  std::int32_t MinValue() const { return FMinValue; }
  void SetMinValue(std::int32_t Value);
  std::int32_t MaxValue() const { return FMaxValue; }
  void SetMaxValue(std::int32_t Value);
  std::int32_t Value() const { return FValue; }
  void SetValue(std::int32_t Value);
  const TKxResID& Bar_Progress() const { return FBar_Progress; }
  void SetBar_Progress(const TKxResID& Value) { SetAndInvalidate(FBar_Progress, Value); }
  const TKxResID& Bar_Background() const { return FBar_Background; }
  void SetBar_Background(const TKxResID& Value) { SetAndInvalidate(FBar_Background, Value); }
  std::int32_t BarLeftRightSize() const { return FBarLeftRightSize; }
  void SetBarLeftRightSize(std::int32_t Value);
  TKxPBTrackButton* TrackButton() const { return FTrackButton.get(); }
  void SetTrackButton(TKxPBTrackButton* Value);
  TKxCaption* Caption() const { return FCaption.get(); }
  void SetCaption(TKxCaption* Value);

  // Changes inside BeginUpdate/EndUpdate neither repaint nor raise OnChanged; EndUpdate never
  // goes below zero and repaints when the count gets back to it.
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  // The value under the point (X, Y) of the track, clamped to MinValue..MaxValue.
  std::int32_t ValueAt(int X, int Y) const;

  TNotifyEvent OnChanged;

 protected:
  void DoValueChanged();
  void DrawBody(TBitmap32* Buffer) override;
  void DrawThumb(TBitmap32* Buffer);
  void MouseEnter() override;
  void MouseLeave() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void WndProc(TMessage& Message) override;

 private:
  void RepeatTimer(TObject* Sender);
  void EndPaging();
  double Range() const;  // MaxValue - MinValue, 1 when they are equal

  std::int32_t FMinValue = 0;
  std::int32_t FValue = 50;
  std::int32_t FMaxValue = 100;
  TKxResID FBar_Progress = "KxSkinBar_cur";
  TKxResID FBar_Background = "KxSkinBar_base";
  std::unique_ptr<TKxPBTrackButton> FTrackButton;
  TTimer* FRepeatTimer = nullptr;  // owned as a component
  bool FSliding = false;
  bool FPaging = false;
  bool FPagingDirInc = false;
  std::int32_t FThumbCenterOffsetX = 0;
  std::int32_t FThumbCenterOffsetY = 0;
  std::int32_t FLastX = 0;
  std::int32_t FLastY = 0;
  std::uint16_t FThumbHeight = 0;
  std::uint16_t FThumbWidth = 0;
  TRect FThumbRct{};
  TRect FTrackRct{};
  bool FMouseIn = false;
  std::int32_t FBarLeftRightSize = 6;
  std::int32_t FUpdateCount = 0;
  std::unique_ptr<TKxCaption> FCaption;

  friend struct TKxSkinProgressBarTestProbe;
};

// uKxSkinSvgAnimate: a graphic control playing an animated SVG from a timer. Frame times come
// from the window system's tick count, so late or dropped ticks lower the frame rate without
// slowing the animation down.
#pragma once

#include <cstdint>
#include <memory>

#include "uKxAliveGuard.h"
#include "uKxSkinIntf.h"
#include "uKxSkinSvgLib.h"
#include "uKxSvgRender.h"
#include "vcl/Controls.h"

class TTimer;

class TKxSkinSvgAnimate : public TGraphicControl {
  KX_CLASS(TKxSkinSvgAnimate)
 public:
  explicit TKxSkinSvgAnimate(TComponent* AOwner);
  ~TKxSkinSvgAnimate() override;

  const TKxResID& KxResID() const { return FKxResID; }
  void SetKxResID(const TKxResID& Value);
  TKxSvgBrush* Svg() const { return FSvg.get(); }
  void SetSvg(TKxSvgBrush* Value);  // assigns
  TColor SvgColor() const { return FSvgColor; }
  void SetSvgColor(TColor Value);
  bool Stretch() const { return FStretch; }
  void SetStretch(bool Value);
  bool Center() const { return FCenter; }
  void SetCenter(bool Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  int Opacity() const { return FOpacity; }
  void SetOpacity(int Value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);

  bool Active() const { return FActive; }
  void SetActive(bool Value);
  int FPS() const { return FFPS; }
  void SetFPS(int Value);  // values <= 0 are ignored
  bool Loop() const { return FLoop; }
  void SetLoop(bool Value) { FLoop = Value; }
  float Speed() const { return FSpeed; }
  void SetSpeed(float Value);  // values <= 0 are ignored; the rate changes from now, without a jump
  double CurrentTime() const { return FCurrentTime; }
  void SetCurrentTime(double Value);
  // Fired once when a non-looping animation reaches its end (it may free the control).
  TNotifyEvent OnComplete;

  void Play() { SetActive(true); }
  void Stop() { SetActive(false); }
  void Rewind();
  bool IsAnimated() const;
  double Duration() const;
  bool TimerRunning() const;
  const TKxSvgDocument* Document() const { return FDoc.get(); }
  TColor32 ActiveOverride() const { return FOverride; }

  // Resolves the source and override, and builds the document again when the source changed.
  void RebuildDoc();
  void UpdateSize();
  TRect DestRect();

 protected:
  void Paint() override;
  void CMColorChanged(TMessage& Message) override;
  // One timer tick (public for the control's own timer only).
  void Tick();

 private:
  void ResolveSource(std::string& Source, TColor32& Override);
  void UpdateTimer();
  void Rebase();

  TKxResID FKxResID;
  std::unique_ptr<TKxSvgBrush> FSvg;
  TColor FSvgColor = clNone;
  bool FStretch = true;
  bool FCenter = true;
  bool FTransparent = true;
  int FOpacity = 255;
  bool FAutoSize = false;
  bool FActive = false;
  int FFPS = 60;
  bool FLoop = true;
  float FSpeed = 1.0f;
  double FCurrentTime = 0;

  std::unique_ptr<TKxSvgDocument> FDoc;
  std::string FDocSource;
  TColor32 FOverride = 0;
  TTimer* FTimer = nullptr;
  std::uint32_t FClock0 = 0;  // tick count at the last rebase
  double FTimeBase = 0;       // document time at that moment
  TKxAliveGuard FAlive;
};

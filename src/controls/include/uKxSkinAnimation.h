// The image-strip animation control: plays the images of an image list as frames, forward,
// backward or back and forth, driven by a light-weight timer.
#pragma once

#include <memory>

#include "uKxSimpleTimer.h"
#include "uKxSkinCtrls.h"
#include "vcl/ImgList.h"

// One timer step of the frame counter. Frame and Forth are updated in place; the result tells
// whether OnProcess is raised and whether the run finished (timer off, OnFinish). With no frames
// at all (Count <= 0) the run finishes at once.
struct TKxAnimationStep {
  bool Process = false;
  bool Finished = false;
};
TKxAnimationStep KxAnimationStep(int& Frame, bool& Forth, int Count, bool Reverse, bool Loop);

class TKxSkinCustomAnimation : public TKxSkinCustomControl {
  KX_CLASS(TKxSkinCustomAnimation)
 public:
  explicit TKxSkinCustomAnimation(TComponent* AOwner);
  ~TKxSkinCustomAnimation() override;

  virtual void Start();
  virtual void Stop();
  virtual void Pause();
  bool Running() const;

  int CurrentFrame() const { return FCurFrame; }
  void SetCurrentFrame(int Value) { FCurFrame = Value; }
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value) { FAutoSize = Value; }
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  int Delay() const { return FDelay; }
  void SetDelay(int Value) { FDelay = Value; }
  bool Loop() const { return FLoop; }
  void SetLoop(bool Value) { FLoop = Value; }
  bool Reverse() const { return FReverse; }
  void SetReverse(bool Value) { FReverse = Value; }

  TNotifyEvent OnProcess;
  TNotifyEvent OnFinish;

  void Notification(TComponent* AComponent, TOperation Operation) override;

 protected:
  void DrawBody(TBitmap32* Buffer) override;
  void ImagesChange(TObject* Sender);
  // One timer tick (also called by tests through the timer).
  void Timer(TObject* Sender);
  void Finish();

 private:
  std::unique_ptr<uKxSimpleTimer::TSimpleTimer> FTimer;
  TCustomImageList* FImages = nullptr;
  std::unique_ptr<TChangeLink> FImagesChangeLink;
  bool FLoop = true;
  int FDelay = 68;
  bool FAutoSize = true;
  int FCurFrame = 0;
  bool FReverse = false;
  bool FForth = true;
};

class TKxSkinAnimation : public TKxSkinCustomAnimation {
  KX_CLASS(TKxSkinAnimation)
 public:
  explicit TKxSkinAnimation(TComponent* AOwner) : TKxSkinCustomAnimation(AOwner) {}
};

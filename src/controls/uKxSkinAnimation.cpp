/*
 * Plays an image list frame by frame on a simple timer. KxAnimationStep is the stepping rule on
 * its own: it moves Frame and Forth and reports whether OnProcess should fire and whether the run
 * has finished. Timer calls it once per tick with the list's current count. Start chooses the
 * starting frame and the interval, and DrawBody draws the current frame, clamped into the list's
 * range and centred. Changes to the list and its removal are followed through a change link and a
 * free notification.
 */
#include "uKxSkinAnimation.h"

#include <algorithm>

#include "vcl/TypInfo.h"

// Forward without Loop, Count 3 from 0: Frame becomes 1 and then 2 with Process set, and the next
// call (2 reaching the limit of 2) finishes. Reverse without Loop starting at 3: 2, 1 and 0 with
// Process, then -1 without it, then finished.
TKxAnimationStep KxAnimationStep(int& Frame, bool& Forth, int Count, bool Reverse, bool Loop) {
  TKxAnimationStep r;
  if (Count <= 0) {
    // Nothing to play: the run ends on its first step instead of counting through no frames.
    Frame = 0;
    r.Finished = true;
    return r;
  }
  if (Reverse && Loop) {
    // Back and forth between the first and the last frame; no OnProcess in this mode.
    Frame += Forth ? 1 : -1;
    // Example with Count 3 from 0: 1, 2 (Forth turns false), 1, 0 (Forth turns true), 1 and so on.
    if (Frame <= 0)
      Forth = true;
    else if (Frame >= Count - 1)
      Forth = false;
    return r;
  }
  const int limit = Reverse ? Count + 1 : Count - 1;
  if (Frame >= 0 && Frame < limit) {
    Frame += Reverse ? -1 : 1;
    r.Process = Frame >= 0 && Frame <= Count - 1;
  } else if (Loop) {
    Frame = 0;
  } else {
    r.Finished = true;
  }
  return r;
}

TClass TKxSkinCustomAnimation::StaticClass() {
  using T = TKxSkinCustomAnimation;
  static const TClass c = TClassBuilder<T>("TKxSkinCustomAnimation", TKxSkinCustomControl::StaticClass())
                              .Int("CurrentFrame", &T::CurrentFrame, &T::SetCurrentFrame)
                              .Bool("AutoSize", &T::AutoSize, &T::SetAutoSize, true)
                              .Reference("Images", &TCustomImageList::StaticClass, &T::Images, &T::SetImages)
                              .Int("Delay", &T::Delay, &T::SetDelay, 68)
                              .Bool("Loop", &T::Loop, &T::SetLoop, true)
                              .Bool("Reverse", &T::Reverse, &T::SetReverse, false)
                              .Build();
  return c;
}

TClass TKxSkinAnimation::StaticClass() {
  static const TClass c =
      TClassBuilder<TKxSkinAnimation>("TKxSkinAnimation", TKxSkinCustomAnimation::StaticClass()).Component().Build();
  return c;
}

TKxSkinCustomAnimation::TKxSkinCustomAnimation(TComponent* AOwner)
    : TKxSkinCustomControl(AOwner),
      FTimer(std::make_unique<uKxSimpleTimer::TSimpleTimer>()),
      FImagesChangeLink(std::make_unique<TChangeLink>()) {
  FTimer->SetOnTimer([this](TObject* Sender) { Timer(Sender); });
  FImagesChangeLink->OnChange = [this](TObject* Sender) { ImagesChange(Sender); };
  SetBounds(Left(), Top(), 105, 105);
}

TKxSkinCustomAnimation::~TKxSkinCustomAnimation() {
  FTimer->SetEnabled(false);
  if (FImages) FImages->UnRegisterChanges(FImagesChangeLink.get());
}

bool TKxSkinCustomAnimation::Running() const { return FTimer->Enabled(); }

void TKxSkinCustomAnimation::Start() {
  // A negative Delay becomes an interval of 0.
  FTimer->SetInterval(std::uint32_t(std::max(FDelay, 0)));
  if (FReverse && !FImages) {
    // the frame stays where it is
  } else if (FReverse && !FLoop) {
    // A non-looping reverse run starts one past the last frame, so its first step lands on the
    // last frame.
    FCurFrame = FImages->Count();
  } else {
    FCurFrame = 0;
  }
  FForth = true;
  // An empty or missing list fires OnFinish at once and never enables the timer.
  if (!FImages || FImages->Count() <= 0) {
    // Nothing to play: the run is over at once.
    Finish();
    Invalidate();
    return;
  }
  FTimer->SetEnabled(true);
}

void TKxSkinCustomAnimation::Stop() {
  FTimer->SetEnabled(false);
  // Stop rewinds to frame 0, while Pause keeps the current frame.
  FCurFrame = 0;
}

void TKxSkinCustomAnimation::Pause() { FTimer->SetEnabled(false); }

void TKxSkinCustomAnimation::Finish() {
  FTimer->SetEnabled(false);
  if (OnFinish) OnFinish(this);
}

void TKxSkinCustomAnimation::Timer(TObject*) {
  if (ComponentState().Contains(csDesigning)) return;
  // The count is read on every tick, so changes to the list take effect mid-run.
  const int n = FImages ? FImages->Count() : 0;
  const TKxAnimationStep step = KxAnimationStep(FCurFrame, FForth, n, FReverse, FLoop);
  if (step.Process && OnProcess) OnProcess(this);
  if (step.Finished) Finish();
  Invalidate();
}

void TKxSkinCustomAnimation::DrawBody(TBitmap32* Buffer) {
  TKxSkinCustomControl::DrawBody(Buffer);
  if (!FImages || FImages->Count() <= 0) return;
  // Clamps frames such as -1 or Count (left over from reverse runs) to the nearest valid index.
  const int index = std::max(std::min(FCurFrame, FImages->Count() - 1), 0);
  const TBitmap32* img = FImages->Image(index);
  if (!img) return;
  TCanvas canvas(Buffer);
  FImages->Draw(&canvas, (Width() - FImages->Width()) / 2, (Height() - FImages->Height()) / 2, index, true);
}

void TKxSkinCustomAnimation::SetImages(TCustomImageList* Value) {
  if (FImages) {
    // The old list is unhooked first, so its later changes and its destruction no longer reach
    // this control.
    FImages->UnRegisterChanges(FImagesChangeLink.get());
    FImages->RemoveFreeNotification(this);
  }
  FImages = Value;
  if (FImages) {
    FImages->RegisterChanges(FImagesChangeLink.get());
    FImages->FreeNotification(this);
    // With AutoSize on, the control takes the size of one image in the list.
    if (FAutoSize) SetBounds(Left(), Top(), FImages->Width(), FImages->Height());
  }
  Invalidate();
}

void TKxSkinCustomAnimation::ImagesChange(TObject* Sender) {
  if (Sender == FImages) Invalidate();
}

void TKxSkinCustomAnimation::Notification(TComponent* AComponent, TOperation Operation) {
  TKxSkinCustomControl::Notification(AComponent, Operation);
  // Drops the pointer when the list is freed, so neither Timer nor DrawBody uses it afterwards.
  if (Operation == opRemove && AComponent == FImages) {
    FImages = nullptr;
    Invalidate();
  }
}

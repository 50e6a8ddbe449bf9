// The caption-bar image: one skin image in the title bar, sized by the image itself. With
// CaptureMouse (the default) a left press on it drags the window, as a press on the bare title
// would.
#pragma once

#include <functional>

#include "uKxSkinNCCtrlBase.h"

class TKxSkinNCImage : public TKxSkinNCCtrlBase {
  KX_CLASS(TKxSkinNCImage)
 public:
  // XValue 2, YValue 2, CaptureMouse true, no picture.
  explicit TKxSkinNCImage(TComponent* AOwner);
  ~TKxSkinNCImage() override;

  // Published.
  bool CaptureMouse() const { return FCaptureMouse; }
  void SetCaptureMouse(bool Value) { FCaptureMouse = Value; }
  // The skin image shown (a resource ID or image file name); repaints on change.
  const TKxResID& Picture() const { return FPicture; }
  void SetPicture(const TKxResID& Value);

  // The size of the image named Picture; 0 x 0 when there is none (an invisible control).
  int GetWidth() const override;
  int GetHeight() const override;
  // With CaptureMouse the window is dragged (StartWindowDrag); then the base handling.
  void LMouseDown() override;
  // Draws the image blended at its position; a maximized skinned form draws it further left by the
  // frame width it had before maximizing.
  void Paint(TBitmap32& Canvas) override;

 private:
  bool FCaptureMouse = true;
  TKxResID FPicture;
};


// The frame width a skinned form had before it was maximized, asked of the component that hosts a
// caption-bar control (its ParentObject). The skinned-form layer installs the answer; with no
// answer installed, or a negative one (the host is no skinned form), a maximized host shifts
// nothing.
using TKxNCSavedFrameWidthFunc = std::function<int(TObject* Host)>;
void SetKxNCSavedFrameWidthFunc(TKxNCSavedFrameWidthFunc Func);
int KxNCSavedFrameWidth(TObject* Host);

// Registers the caption image with the streaming system so forms can store it (idempotent).
void RegisterKxSkinNCImageClasses();

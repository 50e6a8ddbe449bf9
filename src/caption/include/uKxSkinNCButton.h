// Caption buttons: state-image buttons in the title bar (normal, hot, pressed frames cut from one
// frame strip), optionally latching (Down, GroupIndex, AllowAllUp), with a caption text; and the
// system buttons (close, maximize/restore, minimize) that send the window's system commands.
#pragma once

#include <string>

#include "uKxSkinNCCtrlBase.h"

class TFont;

enum TNCButtonState { bsNormal, bsHot, bsPressed };
enum TSystemButtonKind { bkClose, bkMinimize, bkMaximize };
extern const TEnumInfo TNCButtonStateInfo;
extern const TEnumInfo TSystemButtonKindInfo;

class TKxSkinCustomNCButton : public TKxSkinNCCtrlBase {
  KX_CLASS(TKxSkinCustomNCButton)
 public:
  explicit TKxSkinCustomNCButton(TComponent* AOwner);
  ~TKxSkinCustomNCButton() override;

  // Published.
  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool Value) { FAllowAllUp = Value; }
  // The state image strip (owned, active from the start); setting it assigns into it.
  TPngPictures* Picture() const { return FPicture; }
  void SetPicture(TPngPictures* Value);
  // Cursor shown while hovering (a TCursor id); 0 leaves the cursor alone.
  std::int16_t Cursor() const { return FCursor; }
  void SetCursor(std::int16_t Value) { FCursor = Value; }
  bool Down() const { return FDown; }
  // True latches the button (pressed frame) and releases every other button of the same host
  // with the same GroupIndex; false returns it to the normal frame. Repaints on change.
  void SetDown(bool Value);
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int Value) { FGroupIndex = Value; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  TNotifyEvent OnClick;

  // Public.
  TNCButtonState State() const { return FState; }
  void SetState(TNCButtonState Value) { FState = Value; }
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  // Text position relative to the control's origin (owned; setting assigns; changes repaint).
  TKxOffset* CaptionOffset() const { return FCaptionOffset; }
  void SetCaptionOffset(TKxOffset* Value);
  // Caption font in state bsNormal / in bsHot and bsPressed (owned; setting assigns; any change
  // repaints).
  TFont* Font() const { return FFont; }
  void SetFont(TFont* Value);
  TFont* HotFont() const { return FHotFont; }
  void SetHotFont(TFont* Value);

  void LMouseDown() override;
  void LMouseUp() override;
  void Paint(TBitmap32& Canvas) override;

  // The strip's change handler: the control's size follows one frame of the strip (0 x 0 without a
  // source image); then repaint.
  virtual void DoPictureChanged(TObject* Sender);
  // Releases (Down := false) every other caption button of the same host with this GroupIndex.
  virtual void TurnSiblingsOff();
  // Raises OnClick when Enabled.
  virtual void Click();

 protected:
  void MouseEnter() override;
  void MouseLeave() override;
  void MouseMove() override;

  TPngPictures* FPicture;

 private:
  void FontChanged(TObject* Sender);

  TNCButtonState FState = bsNormal;
  bool FDown = false;
  int FGroupIndex = 0;
  bool FEnabled = true;
  std::int16_t FCursor = 0;
  bool FAllowAllUp = false;
  TFont* FFont;
  TFont* FHotFont;
  std::string FCaption;
  TKxOffset* FCaptionOffset;
};

// A caption button with a caption (the same class, the text properties published).
class TKxSkinNCButton : public TKxSkinCustomNCButton {
  KX_CLASS(TKxSkinNCButton)
 public:
  explicit TKxSkinNCButton(TComponent* AOwner);
};

// Close, maximize/restore or minimize button. By default (Pos.UseDefault) it sits right-aligned at
// 40 (close), 68 (maximize) or 96 (minimize) pixels from the right edge, one pixel above the top,
// so the three default images stand side by side.
class TKxSkinSystemButton : public TKxSkinCustomNCButton {
  KX_CLASS(TKxSkinSystemButton)
 public:
  explicit TKxSkinSystemButton(TComponent* AOwner);

  TSystemButtonKind Kind() const { return FKind; }
  void SetKind(TSystemButtonKind Value);
  const TKxResID& CloseImage() const { return FCloseImage; }
  void SetCloseImage(const TKxResID& Value);
  const TKxResID& MinimizeImage() const { return FMinimizeImage; }
  void SetMinimizeImage(const TKxResID& Value);
  const TKxResID& MaximizeImage() const { return FMaximizeImage; }
  void SetMaximizeImage(const TKxResID& Value);
  const TKxResID& RestoresizeImage() const { return FRestoresizeImage; }
  void SetRestoresizeImage(const TKxResID& Value);

  // Picks the strip image of the kind; with Pos.UseDefault also the default offsets.
  virtual void ResetDestImage();
  void DoPictureChanged(TObject* Sender) override;
  void LMouseUp() override;
  void Paint(TBitmap32& Canvas) override;

 private:
  // The window system commands go to: SourceForm when set, else Form.
  HWND CommandTarget() const;

  TSystemButtonKind FKind = bkClose;
  TKxResID FMaximizeImage;
  TKxResID FMinimizeImage;
  TKxResID FCloseImage;
  TKxResID FRestoresizeImage;
};

// Registers the caption buttons with the streaming system so forms can store them (idempotent).
void RegisterKxSkinNCButtonClasses();

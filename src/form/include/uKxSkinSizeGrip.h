// The size grip: a 20 x 20 skinned control for the bottom-right corner of a form. It draws the grip
// mark and a left press on it starts sizing the form from its bottom-right corner. While the form
// is maximised the grip is not live: no mark is drawn and a press is an ordinary press.
#pragma once

#include "uKxSkinCtrls.h"

class TCustomForm;

class TKxSkinSizeGrip : public TKxSkinCustomControl {
  KX_CLASS(TKxSkinSizeGrip)
 public:
  // AutoInvalidate, cursor crSizeNWSE, anchors [akRight, akBottom], 20 x 20.
  explicit TKxSkinSizeGrip(TComponent* AOwner);

  // Published ("KxSkinDrag_flag" by default): stores a changed value and invalidates.
  const TKxResID& Image() const { return FImage; }
  void SetImage(const TKxResID& Value);

  // True when the last paint found the grip live (its form exists and is not maximised).
  bool Dragged() const { return FDragged; }
  // The form the grip sizes (its top-level parent form, found when painting).
  TCustomForm* DestForm() const { return FDestForm; }

  void WndProc(TMessage& Message) override;

 protected:
  void DrawBody(TBitmap32* Dst) override;

 private:
  TKxResID FImage = "KxSkinDrag_flag";
  bool FDragged = false;
  TCustomForm* FDestForm = nullptr;
};

// Registers the size grip with the streaming system so forms can store it (idempotent).
void RegisterKxSkinSizeGripClasses();

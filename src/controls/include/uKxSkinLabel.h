// The skinned label: an auto-sizing caption on the translucent panel with alignment, word wrap,
// ellipsis, glow and an optional rounded background.
#pragma once

#include <memory>
#include <string>

#include "uKxSkinPanel.h"
#include "vcl/ExtCtrls.h"


// Where the label writes its caption: the rectangle and the DrawText flags for a W x H label
// whose caption is LineHeight pixels high on one line.
struct TKxLabelTextLayout {
  TRect R;
  unsigned Flags = 0;
};
TKxLabelTextLayout KxLabelTextLayout(int W, int H, TAlignment Horizontal, TVerticalAlignment Vertical, bool WordWrap,
                                     TEllipsisPosition Ellipsis, int LineHeight);

class TKxSkinCustomLabel : public TKxSkinCustomPanel {
  KX_CLASS(TKxSkinCustomLabel)
 public:
  explicit TKxSkinCustomLabel(TComponent* AOwner);
  ~TKxSkinCustomLabel() override;

  TKxLightClass* Light() const { return FLight.get(); }
  void SetLight(TKxLightClass* Value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  TVerticalAlignment AlignmentVertical() const { return FAlignmentVertical; }
  void SetAlignmentVertical(TVerticalAlignment Value);
  TAlignment AlignmentHorizontal() const { return FAlignmentHorizontal; }
  void SetAlignmentHorizontal(TAlignment Value);
  bool WordWap() const { return FWordWap; }
  void SetWordWap(bool Value) { FWordWap = Value; }
  TEllipsisPosition EllipsisPosition() const { return FEllipsisPosition; }
  void SetEllipsisPosition(TEllipsisPosition Value);
  int RoundSize() const { return FRoundSize; }
  void SetRoundSize(int Value) { FRoundSize = Value; }
  bool RoundBackground() const { return FRoundBackground; }
  void SetRoundBackground(bool Value);

  // Sizes the label to its caption on one line (with AutoSize on and no rounded background).
  // Labels with another kind of caption measure it their own way.
  virtual void AdjustBounds();
  int AlphaDefault() const override { return 0; }
  void Loaded() override;

 protected:
  void DrawBody(TBitmap32* Buffer) override;
  virtual void PaintText(TBitmap32* Buffer);
  void CMTextChanged(TMessage& M) override;
  void CMFontChanged(TMessage& M) override;

 private:
  std::unique_ptr<TKxLightClass> FLight;
  bool FAutoSize = true;
  TVerticalAlignment FAlignmentVertical = taAlignTop;
  TAlignment FAlignmentHorizontal = taLeftJustify;
  bool FWordWap = false;
  TEllipsisPosition FEllipsisPosition = epNone;
  int FRoundSize = 5;
  bool FRoundBackground = false;
};

class TKxSkinLabel : public TKxSkinCustomLabel {
  KX_CLASS(TKxSkinLabel)
 public:
  explicit TKxSkinLabel(TComponent* AOwner) : TKxSkinCustomLabel(AOwner) {}
};

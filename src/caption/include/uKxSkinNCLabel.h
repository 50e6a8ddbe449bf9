// The caption-bar label: a text in the title bar with an optional glow behind it, and optionally a
// maximum width with an ellipsis (the title text of dialog forms). With CaptureMouse (the default)
// a left press on it drags the window.
#pragma once

#include <string>

#include "uKxSkinNCCtrlBase.h"

class TFont;

class TKxSkinNCLabel : public TKxSkinNCCtrlBase {
  KX_CLASS(TKxSkinNCLabel)
 public:
  // XValue 5, YValue 5. The caption starts as the owner form's caption when the owner is a form,
  // else "NCLabel".
  explicit TKxSkinNCLabel(TComponent* AOwner);
  ~TKxSkinNCLabel() override;

  // Published.
  // The text font (owned; setting assigns; a change measures again and repaints).
  TFont* Font() const { return FFont; }
  void SetFont(TFont* Value);
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  bool CaptureMouse() const { return FCaptureMouse; }
  void SetCaptureMouse(bool Value) { FCaptureMouse = Value; }
  // The glow behind the text (owned; setting assigns; a change repaints).
  TKxLightClass* Light() const { return FLight; }
  void SetLight(TKxLightClass* Value);
  // Draw the text with the anti-aliased bitmap renderer instead of the canvas's text output.
  bool RenderText() const { return FRenderText; }
  void SetRenderText(bool Value) { FRenderText = Value; }
  // The label's width when non-zero (the text is cut into it); 0 = as wide as the text. Negative
  // values count as 0.
  int MaxWidth() const { return FMaxWidth; }
  void SetMaxWidth(int Value);
  // How a text wider than MaxWidth is shortened; repaints on change.
  TEllipsisPosition EllipsisPosition() const { return FEllipsisPosition; }
  void SetEllipsisPosition(TEllipsisPosition Value);

  // Public, read-only: the measured size (MaxWidth or the text width; the text height).
  int Width() const { return GetWidth(); }
  int Height() const { return GetHeight(); }

  int GetWidth() const override;
  int GetHeight() const override;
  // With CaptureMouse the window is dragged (StartWindowDrag); then the base handling.
  void LMouseDown() override;
  void Paint(TBitmap32& Canvas) override;
  void DPIChanged(int NewPPI) override;

 protected:
  // The size must be measured again; repaint.
  void DoChanged();
  // Measures Width and Height when they are stale.
  void DoResetSize() const;

 private:
  // Font as drawn: DPI-scaled when the owner is a window control.
  void ScaledFont(TFont& Out) const;

  TFont* FFont;
  std::string FCaption;
  bool FCaptureMouse = true;
  TKxLightClass* FLight;
  mutable int FWidth = 0;
  mutable int FHeight = 0;
  bool FRenderText = false;
  int FMaxWidth = 0;
  TEllipsisPosition FEllipsisPosition = epNone;
  mutable bool FResetSize = true;
};

// Registers the caption label with the streaming system so forms can store it (idempotent).
void RegisterKxSkinNCLabelClasses();

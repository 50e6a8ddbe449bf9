// The caption-bar message: a text that scrolls from right to left through an area of the title
// bar (a marquee). Each step of its timer draws the visible strip of text straight onto the
// window, over the title pixels saved at the last caption paint, without repainting the caption.
//
// The scrolling area is Width pixels wide and one text line high; Pos.X is its RIGHT edge (by
// default 150 pixels from the window's right edge). Without AllowClick the text is a drag handle
// for the window; with AllowClick it turns hot under the mouse and clicks.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/Bitmap32.h"
#include "uKxSkinNCButton.h"
#include "uKxSkinNCCtrlBase.h"

class TFont;
class TSimpleTimer;

class TCustomKxSkinNCMessage : public TKxSkinNCCtrlBase {
  KX_CLASS(TCustomKxSkinNCMessage)
 public:
  // caRight, XValue 150, YValue 5; text "TKxSkinNCMessage" in an area 400 pixels wide, 2 pixels
  // every 100 ms, looping. Scrolling starts at once unless designing.
  explicit TCustomKxSkinNCMessage(TComponent* AOwner);
  // Stops and frees the timer after leaving the host: no step runs on a freed control.
  ~TCustomKxSkinNCMessage() override;

  bool AllowClick() const { return FAllowClick; }
  void SetAllowClick(bool Value) { FAllowClick = Value; }
  // The text font in state bsNormal / bsHot (owned; setting assigns). A change of Font measures
  // again; either repaints.
  TFont* Font() const { return FFont; }
  void SetFont(TFont* Value);
  TFont* HotFont() const { return FHotFont; }
  void SetHotFont(TFont* Value);
  // Setting a different text starts it over from the right edge.
  const std::string& Text() const { return FText; }
  void SetText(const std::string& Value);
  // True: the text comes back in from the right once it has left on the left. False: it crosses
  // once and scrolling stops until StartScroll.
  bool LoopMode() const { return FLoopMode; }
  void SetLoopMode(bool Value) { FLoopMode = Value; }
  // Width of the scrolling area (negative counts as 0); a change starts the text over.
  int Width() const { return FWidth; }
  void SetWidth(int Value);
  // Milliseconds per step (the timer's interval).
  std::uint32_t Speed() const { return FSpeed; }
  void SetSpeed(std::uint32_t Value);
  // Pixels per step; 0 is stored as 1.
  std::uint8_t Step() const { return FStep; }
  void SetStep(std::uint8_t Value) { FStep = Value == 0 ? 1 : Value; }
  // Cursor shown while hovering with AllowClick (crHandPoint by default; 0 leaves it alone).
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value) { FCursor = Value; }
  TNotifyEvent OnClick;
  TNCButtonState State() const { return FState; }
  // Starts (true) or stops (false) scrolling on change.
  bool ActiveScroll() const { return FActiveScroll; }
  void SetActiveScroll(bool Value);

  // Measures the text again, repaints and starts the timer (nothing while designing). A text that
  // has left the area, or was never placed, starts from the area's right edge; a text still in
  // the area goes on from where it is.
  void StartScroll();
  void StopScroll();
  bool Scrolling() const;
  // The scrolling area in window coordinates: (Pos.X - Width, Pos.Y, Pos.X, Pos.Y + text height).
  TRect MessageRect() const;

  virtual void Click();
  TRect GetRect() const override;
  void LMouseDown() override;
  void LMouseUp() override;
  // Saves the title pixels under the area and draws the current strip of text into the title.
  void Paint(TBitmap32& Canvas) override;

 protected:
  void MouseEnter() override;
  void MouseLeave() override;
  void MouseMove() override;
  // One timer step: move the text left by Step and draw the new strip onto the window.
  void DoScroll(TObject* Sender);

 private:
  friend struct TKxSkinNCMessageTestProbe;  // the tests read where the text stands
  void Measure() const;
  // Starts over from the right edge when scrolling is active.
  void Restart();
  // Builds the strip (background plus the visible part of the text) for the current position
  // inside area A; false when there is nothing to show (no saved background, text outside).
  bool BuildStrip(const TRect& A);
  // Copies the strip onto the host window's device context at (X, Y).
  void BlitToWindow(const TBitmap32& Strip, int X, int Y);
  bool HasBackground() const;

  TSimpleTimer* FTimerObj = nullptr;
  bool FAllowClick = false;
  TFont* FFont;
  TFont* FHotFont;
  std::string FText = "TKxSkinNCMessage";
  bool FLoopMode = true;
  int FWidth = 400;
  mutable int FTextWidth = -1;  // -1: measure again
  mutable int FTextHeight = 0;
  int FDispX = 0;
  int FNewX = 0;
  bool FPlaced = false;  // FDispX has been put at the area's right edge
  TBitmap32 FBgCanvas;
  TBitmap32 FTextCanvas;
  TRect FMessageRect{};
  std::uint32_t FSpeed = 100;
  std::uint8_t FStep = 2;
  TCursor FCursor = crHandPoint;
  TNCButtonState FState = bsNormal;
  bool FActiveScroll = true;
  bool FCursorHooked = false;  // this control set the cursor (gHookedCursor) and owes it back
};

class TKxSkinNCMessage : public TCustomKxSkinNCMessage {
  KX_CLASS(TKxSkinNCMessage)
 public:
  explicit TKxSkinNCMessage(TComponent* AOwner);
};

// Registers the caption message with the streaming system so forms can store it (idempotent).
void RegisterKxSkinNCMessageClasses();

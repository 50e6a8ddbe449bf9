// The soft drop shadow of a skinned form: a top-level layered window owned by the form, larger
// than the form by a margin on every side, showing a blurred silhouette of the form with the
// form's own place cut out. The visible band doubles as the form's sizing border: a press on it
// starts the form's own sizing loop from the matching edge. The skinned form decides when the
// image is rebuilt, stretched, moved or hidden (TKxSkinForm::UpdateFormShadow).
#pragma once

#include <cstdint>
#include <memory>
#include <functional>
#include <string>

#include "gfx/Bitmap32.h"
#include "win/Windows.h"

// Diagnostic lines of the shadow code go to a sink; none is installed by default. Callers compose
// a line only while KxShadowLogging() is true, so nobody listening costs nothing.
using TKxShadowLogSink = std::function<void(const std::string&)>;
void SetKxShadowLogSink(TKxShadowLogSink Sink);
bool KxShadowLogging();
void KxShadowLog(const std::string& Text);

// Sizes Bitmap to W x H, clears it and fills the rectangle (0, 0, W, H) with corners rounded by
// Radius in opaque black, anti-aliased. Does nothing for a nil bitmap.
void BuildRoundRectMask(TBitmap32* Bitmap, int W, int H, int Radius);

class TKxFormShadow {
 public:
  TKxFormShadow();
  ~TKxFormShadow();
  TKxFormShadow(const TKxFormShadow&) = delete;
  TKxFormShadow& operator=(const TKxFormShadow&) = delete;

  // Builds the image from the form's mask and shows it around the form at (AScreenLeft, AScreenTop).
  void Update(HWND AOwner, int AScreenLeft, int AScreenTop, int AFormW, int AFormH, const TBitmap32* AMask);
  // As Update, without showing anything: the window exists and the image is ready.
  void Prebuild(HWND AOwner, int AFormW, int AFormH, const TBitmap32* AMask);
  // Shows the existing image around a form at (AScreenLeft, AScreenTop).
  void ShowAt(int AScreenLeft, int AScreenTop) { Flush(AScreenLeft, AScreenTop); }
  // Moves the window with the form, below the owner, without sizing or activating it.
  void Reposition(int AScreenLeft, int AScreenTop);
  // Shows the last image stretched to a new form size (corners copied, edges stretched).
  void StretchTo(int AScreenLeft, int AScreenTop, int AFormW, int AFormH);
  void Hide();
  // Shows the window again just below AOwner, without moving or sizing it.
  void ShowBelow(HWND AOwner);
  // Sizing edge (WMSZ_LEFT .. WMSZ_BOTTOMRIGHT) for a point in the window's client coordinates;
  // 0 over the form or without a form size.
  int HitDir(int X, int Y) const;

  void EnsureWindow();
  void BuildFrom(const TBitmap32* Mask, int W, int H);
  void Flush(int Left, int Top);

  HWND Handle() const { return FWnd; }
  HWND Owner() const { return FOwner; }
  const TBitmap32& Image() const { return *FBmp; }
  TColor32 Color() const { return FColor; }
  void SetColor(TColor32 Value) { FColor = Value; }
  int Size() const { return FSize; }
  void SetSize(int Value) { FSize = Value; }
  int OffsetX() const { return FOffsetX; }
  void SetOffsetX(int Value) { FOffsetX = Value; }
  int OffsetY() const { return FOffsetY; }
  void SetOffsetY(int Value) { FOffsetY = Value; }
  std::uint8_t Alpha() const { return FAlpha; }
  void SetAlpha(std::uint8_t Value) { FAlpha = Value; }
  bool Resizable() const { return FResizable; }
  void SetResizable(bool Value) { FResizable = Value; }
  int Ext() const { return FExt; }
  int LastW() const { return FLastW; }
  int LastH() const { return FLastH; }
  int FormW() const { return FFormW; }
  int FormH() const { return FFormH; }

  // The shadow window's procedure (found through the window property).
  static LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

 private:
  void PutImage(TBitmap32& Img, int Left, int Top);

  HWND FWnd = nullptr;
  HWND FOwner = nullptr;
  std::unique_ptr<TBitmap32> FBmp;
  TColor32 FColor = 0xFF000000u;
  int FSize = 8;
  int FOffsetX = 0;
  int FOffsetY = 2;
  std::uint8_t FAlpha = 110;
  int FExt = 0;
  int FLastW = -1;
  int FLastH = -1;
  int FFormW = 0;
  int FFormH = 0;
  bool FResizable = true;
};

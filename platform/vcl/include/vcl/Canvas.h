// TCanvas: drawing with a pen, a brush and a font on a device context — a window's DC, a memory
// DC or a DC onto a 32-bit bitmap. Shapes are drawn aliased (whole pixels, no blending); text is
// anti-aliased by the text engine. Coordinates are logical (the DC's origin applies) and every
// primitive honours the DC's clipping.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gfx/Bitmap32.h"
#include "vcl/Graphics.h"
#include "win/Windows.h"

// A new window-system font with Font's name, height, style and character set (the caller deletes
// it with DeleteObject); controls hand it to their windows with WM_SETFONT.
HFONT CreateFontHandle(const TFont* Font);

enum TCanvasStates { csHandleValid, csFontValid, csPenValid, csBrushValid };
using TCanvasState = TSet<TCanvasStates>;
enum TCanvasOrientation { coLeftToRight, coRightToLeft };
enum TTextFormats {
  tfBottom, tfCalcRect, tfCenter, tfEditControl, tfEndEllipsis, tfPathEllipsis, tfExpandTabs,
  tfExternalLeading, tfLeft, tfModifyString, tfNoClip, tfNoPrefix, tfRight, tfRtlReading,
  tfSingleLine, tfTop, tfVerticalCenter, tfWordBreak, tfHidePrefix, tfNoFullWidthCharBreak,
  tfPrefixOnly, tfTabStop, tfWordEllipsis
};
using TTextFormat = TSet<TTextFormats>;

class TCanvas : public TPersistent {
  KX_CLASS(TCanvas)
 public:
  TCanvas();
  // A canvas drawing on a 32-bit bitmap (not owned; it must outlive the canvas).
  explicit TCanvas(TBitmap32* Target);
  ~TCanvas() override;

  // The device context. Setting it does not take ownership; the owner of the DC releases it.
  HDC Handle();
  void SetHandle(HDC Value);
  bool HandleAllocated() const { return FHandle != nullptr; }

  TFont* Font() const { return FFont; }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  TPen* Pen() const { return FPen; }
  void SetPen(TPen* Value) { FPen->Assign(Value); }
  TBrush* Brush() const { return FBrush; }
  void SetBrush(TBrush* Value) { FBrush->Assign(Value); }
  TPoint PenPos() const { return FPenPos; }
  void SetPenPos(TPoint Value) { MoveTo(Value.X, Value.Y); }
  TCanvasOrientation CanvasOrientation() const { return coLeftToRight; }

  // The visible part in logical coordinates.
  TRect ClipRect();
  int LockCount() const { return FLockCount; }
  void Lock() { ++FLockCount; }
  void Unlock() {
    if (FLockCount > 0) --FLockCount;
  }
  bool TryLock() {
    if (FLockCount) return false;
    Lock();
    return true;
  }

  // Shapes (pen outline, brush fill). Rectangle-like shapes cover Left..Right-1, Top..Bottom-1.
  void MoveTo(int X, int Y);
  void LineTo(int X, int Y);  // the end point is not drawn
  void Rectangle(int X1, int Y1, int X2, int Y2);
  void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
  void RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3);
  void Ellipse(int X1, int Y1, int X2, int Y2);
  void Ellipse(const TRect& R) { Ellipse(R.Left, R.Top, R.Right, R.Bottom); }
  void Polygon(const std::vector<TPoint>& Points);
  void Polyline(const std::vector<TPoint>& Points);
  // Brush only.
  void FillRect(const TRect& R);
  void FrameRect(const TRect& R);
  void DrawFocusRect(const TRect& R);

  COLORREF Pixels(int X, int Y);  // CLR_INVALID-free: clNone outside
  void SetPixels(int X, int Y, TColor Value);

  // Text with the font (colour, style); an opaque brush fills the text cell first.
  void TextOut(int X, int Y, const std::string& Text);
  // Text clipped to R, drawn at (X, Y).
  void TextRect(const TRect& R, int X, int Y, const std::string& Text);
  // Text laid out in R with the given format; returns the text height. tfCalcRect only measures (R changes).
  int TextRect(TRect& R, std::string& Text, TTextFormat Format);
  SIZE TextExtent(const std::string& Text);
  int TextWidth(const std::string& Text) { return TextExtent(Text).cx; }
  int TextHeight(const std::string& Text) { return TextExtent(Text).cy; }

  // Pictures and copies.
  void Draw(int X, int Y, TGraphic* Graphic);
  void StretchDraw(const TRect& R, TGraphic* Graphic);
  void CopyRect(const TRect& Dest, TCanvas* Source, const TRect& SourceRect);
  // Blends 32-bit straight-alpha pixels at (X, Y), scaled by Alpha (0..255).
  void DrawBitmap32(int X, int Y, const TBitmap32& Src, int Alpha = 255);
  DWORD CopyMode() const { return FCopyMode; }
  void SetCopyMode(DWORD Value) { FCopyMode = Value; }

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 protected:
  virtual void CreateHandle() {}
  void Changing();
  void Changed();
  void RequiredState(TCanvasState ReqState);
  void DeselectHandles();
  HDC FHandle = nullptr;

 private:
  // Runs Fn once per visible clip rectangle of the DC's target, with the bitmap's clip set to it
  // and the logical origin; marks the DC changed afterwards.
  void Paint(const std::function<void(TBitmap32& B, TPoint O)>& Fn);
  TColor32 PenColor32() const;
  TColor32 BrushColor32() const;
  bool PenVisible() const;
  bool BrushVisible() const;
  void StrokeLine(TBitmap32& B, TPoint O, int X1, int Y1, int X2, int Y2, bool SkipLast);
  void SelectFont();
  void FontChanged(TObject*);

  TFont* FFont;
  TPen* FPen;
  TBrush* FBrush;
  TPoint FPenPos;
  DWORD FCopyMode = SRCCOPY;
  int FLockCount = 0;
  HFONT FFontHandle = nullptr;
  HGDIOBJ FOldFont = nullptr;
  HDC FOwnedDC = nullptr;  // the bitmap DC of the bitmap constructor
};

// Locks a canvas onto a device context for a scope (a paint handler); the canvas lets go of the
// context and is unlocked when the scope ends, also when painting throws.
class TCanvasDCScope {
 public:
  TCanvasDCScope(TCanvas& Canvas, HDC DC) : FCanvas(Canvas) {
    FCanvas.Lock();
    FCanvas.SetHandle(DC);
  }
  ~TCanvasDCScope() {
    FCanvas.SetHandle(nullptr);
    FCanvas.Unlock();
  }
  TCanvasDCScope(const TCanvasDCScope&) = delete;
  TCanvasDCScope& operator=(const TCanvasDCScope&) = delete;

 private:
  TCanvas& FCanvas;
};

// A canvas on a TBitmap's pixels (the bitmap must outlive it).
class TBitmapCanvas : public TCanvas {
 public:
  explicit TBitmapCanvas(TBitmap* Bitmap) : TCanvas(&Bitmap->Bitmap32()) {}
};

// The DrawText format flags of a text format set.
UINT TextFormatFlags(TTextFormat Format);
// The colour of a TColor as a TColor32 (system colours resolved, opaque).
TColor32 ColorToColor32(TColor Color);

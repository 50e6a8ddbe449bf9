// The skinned splitter: a thin bar aligned next to another aligned control; dragging it with the
// left button shows an inverted line and on release resizes that control (MinSize .. the room the
// parent leaves, collapsing to 0 at MinSize with AutoSnap). Escape, a lost mouse capture and a
// cancelled mode end a drag without resizing. The bar draws a dotted grip.
#pragma once

#include <functional>

#include "uKxSkinCtrls.h"

enum TKxResizeType { rtDot, rtNone };
extern const TEnumInfo TKxResizeTypeInfo;

using TSplitterCanResizeEvent = std::function<void(TObject* Sender, int& NewSize, bool& Accept)>;

class TKxSkinSplitter : public TKxSkinCustomControl {
  KX_CLASS(TKxSkinSplitter)
 public:
  // Height 100, alLeft, width 3, cursor crHSplit, MinSize 30, AutoSnap, rtDot; accepts no children.
  explicit TKxSkinSplitter(TComponent* AOwner);
  ~TKxSkinSplitter() override;

  bool AutoSnap() const { return FAutoSnap; }
  void SetAutoSnap(bool Value) { FAutoSnap = Value; }
  int MinSize() const { return FMinSize; }
  void SetMinSize(int Value) { FMinSize = Value < 0 ? 0 : Value; }
  TKxResizeType ResizeType() const { return FResizeType; }
  void SetResizeType(TKxResizeType Value) { SetAndInvalidate(FResizeType, Value); }
  TColor DotColor() const { return FDotColor; }
  void SetDotColor(TColor Value) { SetAndInvalidate(FDotColor, Value); }

  // The drag in progress: the control being resized (null when idle), the line's offset from the
  // bar along the drag axis, the size the control would get and whether the line is on screen.
  TControl* SizingControl() const { return FControl; }
  int Split() const { return FSplit; }
  int NewSize() const { return FNewSize; }
  int MaxSize() const { return FMaxSize; }
  bool LineVisible() const { return FLineVisible; }

  // Ends a drag without resizing: the line goes, the drawing objects and the key hook are released.
  virtual void StopSizing();

  TSplitterCanResizeEvent OnCanResize;
  TNotifyEvent OnMoved;

  void WndProc(TMessage& Message) override;

 protected:
  virtual bool CanResize(int& NewSize);
  virtual bool DoCanResize(int& NewSize);

  void DrawBody(TBitmap32* Buffer) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void RequestAlign() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TControl* FindControl();
  void CalcSplitSize(int X, int Y, int& NewSize, int& Split);
  void UpdateSize(int X, int Y);
  void UpdateControlSize();
  void AllocateLineDC();
  void ReleaseLineDC();
  void DrawLine();
  bool Vertical() const { return Align() == alLeft || Align() == alRight; }

  bool FAutoSnap = true;
  TControl* FControl = nullptr;
  TPoint FDownPos;
  int FMinSize = 30;
  int FMaxSize = 0;
  int FNewSize = 0;
  int FOldSize = -1;
  HGDIOBJ FPrevBrush = nullptr;
  int FSplit = 0;
  TKxResizeType FResizeType = rtDot;
  TColor FDotColor = TColor(14781481);
  HDC FLineDC = nullptr;
  bool FLineVisible = false;
  HBRUSH FBrush = nullptr;
  HHOOK FKeyHook = nullptr;  // Escape ends the drag, whichever window has the focus
  bool FInMouseUp = false;   // the release itself lets the capture go: not a lost capture
};

// Registers the splitter with the streaming system (idempotent).
void RegisterKxSkinSplitterClasses();

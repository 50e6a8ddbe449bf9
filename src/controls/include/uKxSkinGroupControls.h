// The group control: one control laying out a list of string items in columns as radio buttons or
// check boxes on the skinned panel (background, border and fill come from the panel).
#pragma once

#include <functional>
#include <vector>

#include "uKxSkinPanel.h"

enum TGroupControlKind { gckRadio, gckCheckBox };

// Raised for every laid-out item after its glyph and caption are drawn.
using TKxGCItemDrawEnvent = std::function<void(TObject* Sender, TBitmap32* Bmp32, int AIndex, const TRect& ARect)>;

// Item rectangles of the column layout: rows of Columns items (values below 1 count as 1), the
// first at (OffsetX, OffsetY) in scaled pixels, each ColumnWidth wide and ItemHeight high, rows
// VerticalSpacing apart. Layout stops after the first item whose top lies below ControlHeight;
// the result then holds fewer rectangles than Count.
std::vector<TRect> KxGroupItemRects(int Count, int Columns, int ColumnWidth, int OffsetX, int OffsetY,
                                    int ItemHeight, int VerticalSpacing, int ControlHeight);

// Glyph frame of an item (frames of the check strip: 0 unchecked, 1 unchecked hot, 2 checked,
// 3 checked hot; of the radio strip: 0 unchecked, 1 checked, 2 checked hot, 3 unchecked hot).
// Hot = the item is the hot item and the mouse is over the control.
int KxGroupItemFrame(TGroupControlKind Kind, bool Checked, bool Hot, bool HotItemPressed);

class TKxSkinCustomGroupControls : public TKxSkinCustomPanel {
  KX_CLASS(TKxSkinCustomGroupControls)
 public:
  explicit TKxSkinCustomGroupControls(TComponent* AOwner);
  ~TKxSkinCustomGroupControls() override;

  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int Value);
  TStrings* Items() const { return FItems; }
  void SetItems(TStrings* Value);
  int Columns() const { return FColumns; }
  void SetColumns(int Value);
  TGroupControlKind Kind() const { return FKind; }
  void SetKind(TGroupControlKind Value);
  int VerticalSpacing() const { return FVerticalSpacing; }
  void SetVerticalSpacing(int Value);
  TKxOffset* Offset() const { return FOffset; }
  void SetOffset(TKxOffset* Value);
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int Value);
  const TKxResID& Pictures() const { return FPictures; }
  void SetPictures(const TKxResID& Value);
  // Right to left: each item's glyph at its right edge, the caption right-aligned before it.
  TBiDiMode BiDiMode() const { return FBiDiMode; }
  void SetBiDiMode(TBiDiMode Value);
  bool ItemChecked(int Index) const;
  void SetItemChecked(int Index, bool Value);
  // The first item whose last-painted rectangle holds P (client coordinates), or -1.
  int PtInItem(TPoint P) const;

  TKxGCItemDrawEnvent OnDrawItem;
  TNotifyEvent OnChanged;

 protected:
  void DrawBody(TBitmap32* Buffer) override;
  virtual void DoDrawItem(TBitmap32* Buffer, int Index, const TRect& R, const TDynKxSkinImage& Frames);
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseEnter() override;
  void MouseLeave() override;

 private:
  void ItemsChanged(TObject* Sender);
  void DoChanged();

  int FItemIndex = -1;
  int FHotItemIndex = -1;
  TStringList* FItems;
  int FColumns = 1;
  TGroupControlKind FKind = gckRadio;
  int FVerticalSpacing = 3;
  TKxOffset* FOffset;
  int FItemHeight = 17;
  TKxResID FPictures;
  TBiDiMode FBiDiMode = bdLeftToRight;
  std::vector<TRect> FItemsRect;  // of the last paint, for hit testing until the next one
  std::vector<bool> FChecks;
  bool FPressed = false;

  friend struct TKxSkinCustomGroupControlsTestProbe;
};

class TKxSkinGroupControls : public TKxSkinCustomGroupControls {
  KX_CLASS(TKxSkinGroupControls)
 public:
  explicit TKxSkinGroupControls(TComponent* AOwner) : TKxSkinCustomGroupControls(AOwner) {}
};

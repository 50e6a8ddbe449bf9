// The skinned list box: a border panel with the skinned frame that hosts an owner-drawn native list
// (TKxListBox, without a border or native scroll bars) and, only while the items do not fit, a
// skinned scroll bar kept in step with the list's scroll position both ways (the bar moves the
// list; keys, the wheel, the mouse and item changes in the list move the bar).
#pragma once

#include <cstdint>
#include <string>

#include "uKxSkinIntf.h"
#include "uKxSkinPanel.h"
#include "uKxSkinScrollBar.h"
#include "vcl/ExtCtrls.h"
#include "vcl/ListBox.h"

class TKxSkinCustomListBox;

// The inner list of a skinned list box.
class TKxListBox : public TCustomListBox {
  KX_CLASS(TKxListBox)
 public:
  explicit TKxListBox(TComponent* AOwner);

  bool StopDraw() const { return FStopDraw; }
  void SetStopDraw(bool Value) { FStopDraw = Value; }
  bool PopupListBox() const { return FPopupListBox; }
  void SetPopupListBox(bool Value) { FPopupListBox = Value; }
  TColor ItemSelectedFontColor() const { return FItemSelectedFontColor; }
  void SetItemSelectedFontColor(TColor Value) { FItemSelectedFontColor = Value; }
  TColor ItemBackgroundColor() const { return FItemBackgroundColor; }
  void SetItemBackgroundColor(TColor Value) { FItemBackgroundColor = Value; }
  TColor ItemSelectedColor() const { return FItemSelectedColor; }
  void SetItemSelectedColor(TColor Value) { FItemSelectedColor = Value; }
  TColor ItemNormalFontColor() const { return FItemNormalFontColor; }
  void SetItemNormalFontColor(TColor Value) { FItemNormalFontColor = Value; }
  int HorizontalExtentValue() const { return FHorizontalExtentValue; }
  void SetHorizontalExtentValue(int Value) { FHorizontalExtentValue = Value; }

  // Draws item Index into Rect of the list's canvas (the look described with the class).
  void DrawDefaultItem(TCanvas* ACanvas, int Index, TOwnerDrawState State, TRect Rect);

  TKxSkinCustomListBox* SkinListBox = nullptr;  // the owning skinned list box, or nil

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void WndProc(TMessage& Message) override;
  void DrawItem(int Index, TRect Rect, TOwnerDrawState State) override;
  void CMFontChanged(TMessage& M) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char32_t& Key) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void Click() override;
  void DoEnter() override;
  void DoExit() override;
  void Resize() override;

 private:
  bool FStopDraw = false;
  bool FPopupListBox = false;
  TColor FItemSelectedFontColor = clHighlightText;
  TColor FItemBackgroundColor = clWindow;
  TColor FItemSelectedColor = clHighlight;
  TColor FItemNormalFontColor = clBlack;
  int FHorizontalExtentValue = 0;
  int FLastWidth = -1;
};

class TKxSkinCustomListBox : public TKxSkinBorderPanel {
  KX_CLASS(TKxSkinCustomListBox)
 public:
  explicit TKxSkinCustomListBox(TComponent* AOwner);
  ~TKxSkinCustomListBox() override;

  TKxListBox* ListBox() const { return FListBox; }
  TKxSkinScrollBar* ScrollBar() const { return FScrollBar; }    // the vertical (or, with columns, horizontal) bar
  TKxSkinScrollBar* HScrollBar() const { return FHScrollBar; }  // supplied by the application, never created here
  void SetHScrollBar(TKxSkinScrollBar* Value);

  // ---- Forwarded to the inner list ----
  TStrings* Items() const { return FListBox->Items(); }
  void SetItems(TStrings* Value);
  int ItemIndex() const { return FListBox->ItemIndex(); }
  void SetItemIndex(int Value) { FListBox->SetItemIndex(Value); }
  bool MultiSelect() const { return FListBox->MultiSelect(); }
  void SetMultiSelect(bool Value) { FListBox->SetMultiSelect(Value); }
  bool Selected(int Index) const { return FListBox->Selected(Index); }
  void SetSelected(int Index, bool Value) { FListBox->SetSelected(Index, Value); }
  int SelCount() const { return FListBox->SelCount(); }
  int TopIndex() const { return FListBox->TopIndex(); }
  void SetTopIndex(int Value);
  int Columns() const { return FListBox->Columns(); }
  void SetColumns(int Value);
  int ItemAtPos(TPoint Pos, bool Existing) const { return FListBox->ItemAtPos(Pos, Existing); }
  TRect ItemRect(int Index) const { return FListBox->ItemRect(Index); }
  void Clear();

  int DefaultItemHeight() const { return FDefaultItemHeight; }
  void SetDefaultItemHeight(int Value);
  int RowCount() const { return FRowCount; }
  void SetRowCount(int Value);
  // The height that shows N rows: N * item height + 4, plus a horizontal bar's height.
  int CalcHeight(int N) const;
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value) { FAlignment = Value; }

  // ---- Properties of the inner list ----
  TFont* ListBoxFont() const { return FListBox->Font(); }
  void SetListBoxFont(TFont* Value) { FListBox->Font()->Assign(Value); }
  int ListBoxTabOrder() const { return FListBox->TabOrder(); }
  void SetListBoxTabOrder(int Value) { FListBox->SetTabOrder(Value); }
  bool ListBoxTabStop() const { return FListBox->TabStop(); }
  void SetListBoxTabStop(bool Value) { FListBox->SetTabStop(Value); }

  // Brings the skinned bar in step with the inner list: created when the items stop fitting,
  // ranged and positioned like the list, freed when they fit again.
  void UpDateScrollBar();
  void CalcRects();
  // The inner list and the bar are made by the control itself and never stored.
  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override;

  TNotifyEvent OnListBoxClick;
  TNotifyEvent OnListBoxDblClick;
  TMouseEvent OnListBoxMouseDown;
  TMouseMoveEvent OnListBoxMouseMove;
  TMouseEvent OnListBoxMouseUp;
  TKeyEvent OnListBoxKeyDown;
  TKeyPressEvent OnListBoxKeyPress;
  TKeyEvent OnListBoxKeyUp;
  TNotifyEvent OnUpButtonClick;     // stored, never raised by the list box
  TNotifyEvent OnDownButtonClick;   // stored, never raised by the list box
  TNotifyEvent OnCheckButtonClick;  // stored, never raised by the list box
  TKxDrawSkinItemEvent OnDrawItem;

  // ---- Hooks called by the inner list ----
  virtual void ListBoxClick();
  virtual void ListBoxCreateWnd() {}
  virtual void ListBoxDblClick();
  virtual void ListBoxEnter();
  virtual void ListBoxExit();
  virtual void ListBoxKeyDown(WORD& Key, TShiftState Shift);
  virtual void ListBoxKeyPress(char32_t& Key);
  virtual void ListBoxKeyUp(WORD& Key, TShiftState Shift);
  virtual void ListBoxMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void ListBoxMouseMove(TShiftState Shift, int X, int Y);
  virtual void ListBoxMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  // Every message of the inner list passes here first; Handled false stops it.
  virtual void ListBoxWProc(TMessage& Message, bool& Handled);
  virtual void ListBoxMouseEnter();
  virtual void ListBoxMouseLeave();

 protected:
  void Resize() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void CMColorChanged(TMessage& Message) override;
  void CreateScrollBar(bool Horizontal);
  void FreeScrollBar();
  void ScrollBarChange(TObject* Sender);

  int FRowCount = 0;
  TAlignment FAlignment = taLeftJustify;
  int FDefaultItemHeight = 20;
  bool FResizeing = false;
  TKxSkinScrollBar* FScrollBar = nullptr;
  TKxSkinScrollBar* FHScrollBar = nullptr;
  TKxListBox* FListBox = nullptr;

 private:
  bool FUpdating = false;
};

class TKxSkinListBox : public TKxSkinCustomListBox {
  KX_CLASS(TKxSkinListBox)
 public:
  explicit TKxSkinListBox(TComponent* AOwner) : TKxSkinCustomListBox(AOwner) {}
};

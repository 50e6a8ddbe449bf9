// The list box component over the window system's "ListBox" class. The component keeps the items
// itself and mirrors every change into the window, so the list survives the window being
// re-created (style changes, re-parenting); the selection and top item are carried across too.
// Owner-drawn styles reach the component through CN_DRAWITEM / CN_MEASUREITEM, which the parent
// routes back from its WM_DRAWITEM / WM_MEASUREITEM.
#pragma once

#include <string>
#include <vector>

#include "vcl/Canvas.h"
#include "vcl/Controls.h"
#include "vcl/Menus.h"

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual };
extern const TEnumInfo TListBoxStyleInfo;

class TCustomListBox;
using TDrawItemEvent = std::function<void(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = std::function<void(TWinControl* Control, int Index, int& Height)>;
using TLBGetDataEvent = std::function<void(TWinControl* Control, int Index, std::string& Data)>;

// The Items of a list box: a string list whose changes reach the window.
class TListBoxStrings : public TStrings {
  KX_CLASS(TListBoxStrings)
 public:
  explicit TListBoxStrings(TCustomListBox* ListBox) : FListBox(ListBox) {}
  int Count() const override;
  std::string Get(int Index) const override;
  void Put(int Index, const std::string& S) override;
  TObject* GetObject(int Index) const override;
  void PutObject(int Index, TObject* AObject) override;
  void Insert(int Index, const std::string& S) override;
  int Add(const std::string& S) override;
  void Delete(int Index) override;
  void Clear() override;
  void Exchange(int Index1, int Index2) override;
  void Move(int CurIndex, int NewIndex) override;
  int IndexOf(const std::string& S) const override;

 private:
  TCustomListBox* FListBox;
};

class TCustomListBox : public TWinControl {
  KX_CLASS(TCustomListBox)
 public:
  explicit TCustomListBox(TComponent* AOwner);
  ~TCustomListBox() override;

  TStrings* Items() const { return FItems; }
  void SetItems(TStrings* Value);
  int Count() const;  // the items, or the virtual count
  void SetCount(int Value);  // lbVirtual only
  bool CountStored() const { return FStyle == lbVirtual; }
  int ItemIndex();
  void SetItemIndex(int Value);
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool Value);
  bool ExtendedSelect() const { return FExtendedSelect; }
  void SetExtendedSelect(bool Value);
  bool Selected(int Index);
  void SetSelected(int Index, bool Value);
  int SelCount();
  int TopIndex();
  void SetTopIndex(int Value);
  int ItemHeight();
  void SetItemHeight(int Value);
  TListBoxStyle Style() const { return FStyle; }
  void SetStyle(TListBoxStyle Value);
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  int Columns() const { return FColumns; }
  void SetColumns(int Value);
  bool IntegralHeight() const { return FIntegralHeight; }
  void SetIntegralHeight(bool Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  TCanvas* Canvas() const { return FCanvas; }

  // The item at a client point; -1 when Existing and the point is on no item (else the nearest).
  int ItemAtPos(TPoint Pos, bool Existing);
  TRect ItemRect(int Index);
  void Clear();
  void ClearSelection();
  void SelectAll();
  void DeleteSelected();

  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;
  TLBGetDataEvent OnData;

 protected:
  friend class TListBoxStrings;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void Dispatch(TMessage& M) override;
  void WMMouse(TMessage& M) override;
  void CMFontChanged(TMessage& M) override;
  void Resize() override;
  virtual void DrawItem(int Index, TRect Rect, TOwnerDrawState State);
  virtual void MeasureItem(int Index, int& Height);
  virtual void CNDrawItem(TMessage& M);
  virtual void CNMeasureItem(TMessage& M);
  virtual void CNCommand(TMessage& M);
  std::string ItemText(int Index) const;  // the item, or OnData's answer for a virtual list
  // Where a new string goes in a sorted list (the window's order: case-insensitive).
  int SortedIndex(const std::string& S) const;

  // The window side of the items (no-ops without a handle).
  void WinInsert(int Index, const std::string& S);
  void WinDelete(int Index);
  void WinReset();

 private:
  struct TItem {
    std::string S;
    TObject* Obj = nullptr;
  };
  void UpdateFont();
  void UpdateColumnWidth();
  std::vector<TItem> FList;
  TListBoxStrings* FItems;
  TCanvas* FCanvas;
  HFONT FFontHandle = nullptr;
  TListBoxStyle FStyle = lbStandard;
  bool FMultiSelect = false;
  bool FExtendedSelect = true;
  bool FSorted = false;
  bool FIntegralHeight = false;
  int FColumns = 0;
  int FItemHeight = 16;
  int FVirtualCount = 0;
  TBorderStyle FBorderStyle = bsSingle;
  // Carried across a re-created window.
  int FSavedIndex = -1;
  int FSavedTop = 0;
  std::vector<int> FSavedSelection;
};

class TListBox : public TCustomListBox {
  KX_CLASS(TListBox)
 public:
  explicit TListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}
};

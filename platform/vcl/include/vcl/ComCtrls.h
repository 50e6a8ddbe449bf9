// Common-control components: the list view over the window system's "SysListView32", with its
// columns, items (or owner data through OnData), view styles and selection.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Classes.h"
#include "vcl/Controls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/ImgList.h"
#include "vcl/TypInfo.h"
#include "win/CommCtrl.h"

// Notifications of child windows come back to the child control as CN_NOTIFY (lParam = NMHDR*).
constexpr UINT CN_NOTIFY = CN_BASE + WM_NOTIFY;

// vsIcon is the first enumerator and the default everywhere: it is the initial value of FViewStyle
// and the stored default passed to PublishListViewProperties.
enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
enum TItemChange { ctText, ctImage, ctState };
extern const TEnumInfo TViewStyleInfo;

class TCustomListView;
class TListItems;

// One column of the list view, kept as plain fields. TCustomListView is a friend so it can read
// these fields directly when it builds the window's columns.
class TListColumn : public TCollectionItem {
  KX_CLASS(TListColumn)
 public:
  explicit TListColumn(TCollection* Collection);
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  int Width() const;  // the live width while the window exists (the user may drag it)
  void SetWidth(int Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  // A column with an empty caption falls back to the collection's generic item name, so it still
  // shows a label in property lists.
  std::string GetDisplayName() const override { return FCaption.empty() ? TCollectionItem::GetDisplayName() : FCaption; }
  void Assign(TPersistent* Source) override;

 private:
  friend class TCustomListView;
  std::string FCaption;
  // Width() reads the window while one exists, so this field alone may not match what the user
  // sees after dragging.
  int FWidth = 50;
  TAlignment FAlignment = taLeftJustify;
  int FImageIndex = -1;
};

class TListColumns : public TOwnedCollection {
  KX_CLASS(TListColumns)
 public:
  explicit TListColumns(TCustomListView* AOwner);
  // The static_cast assumes every item this collection creates is a TListColumn; Items(Index)
  // makes the same assumption.
  TListColumn* Add() { return static_cast<TListColumn*>(TCollection::Add()); }
  TListColumn* Items(int Index) const { return static_cast<TListColumn*>(TCollection::Items(Index)); }
  TCustomListView* Owner() const { return FOwner; }
  // This overrides the collection's change hook; Owner() gives the list view whose window must
  // reflect the change.
  void Update(TCollectionItem* Item) override;

 private:
  TCustomListView* FOwner;
};

class TListItem : public TPersistent {
  KX_CLASS(TListItem)
 public:
  explicit TListItem(TListItems* AOwner);
  ~TListItem() override;
  TListItems* Owner() const { return FOwner; }
  TCustomListView* ListView() const;
  int Index() const;
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  // The sub-item list is owned by the item through a unique_ptr and dies with it, so the returned
  // pointer must not outlive the item.
  TStrings* SubItems() const { return FSubItems.get(); }
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  void* Data() const { return FData; }
  // FData is only stored; the item never dereferences or frees it.
  void SetData(void* Value) { FData = Value; }
  bool Selected() const;
  void SetSelected(bool Value);
  bool Focused() const;
  void SetFocused(bool Value);
  // The item's rectangle in client coordinates (LVIR_BOUNDS, LVIR_ICON, LVIR_LABEL).
  TRect DisplayRect(int Code = LVIR_BOUNDS) const;
  void MakeVisible(bool PartialOK = false);
  void Assign(TPersistent* Source) override;

 private:
  friend class TListItems;
  friend class TCustomListView;
  void SubItemsChanged(TObject*);
  UINT State() const;
  void SetState(UINT Value, UINT Mask);
  TListItems* FOwner;
  std::string FCaption;
  std::unique_ptr<TStringList> FSubItems;
  int FImageIndex = -1;
  void* FData = nullptr;
  // Selected and Focused are kept here until a window exists; State and SetState are the private
  // path between this field and the window.
  UINT FState = 0;  // kept while the window does not exist
  int FIndex = -1;  // owner data: the row this stand-in describes
};

// The items of a list view. With owner data, Count is set by the application and Item(i) hands
// out one stand-in filled by OnData.
class TListItems : public TPersistent {
  KX_CLASS(TListItems)
 public:
  explicit TListItems(TCustomListView* AOwner);
  ~TListItems() override;
  TCustomListView* Owner() const { return FOwner; }
  // Add, Insert and Delete change FItems; the view's ItemsChanged hook is documented to run after
  // each of them.
  TListItem* Add();
  TListItem* Insert(int Index);
  void Delete(int Index);
  void Clear();
  int Count() const;
  // Count and Item(i) are then based on FCount rather than on FItems.
  void SetCount(int Value);  // owner data only
  // With owner data, every call returns the same FTemp object, refilled by OnData. Two pointers
  // taken from two calls therefore refer to one object; copy what you need before asking for the
  // next row.
  TListItem* Item(int Index);
  TListItem* operator[](int Index) { return Item(Index); }
  int IndexOf(const TListItem* Value) const;
  // BeginUpdate and EndUpdate nest through FUpdateCount, so each BeginUpdate needs exactly one
  // matching EndUpdate.
  void BeginUpdate();
  void EndUpdate();

 private:
  friend class TCustomListView;
  friend class TListItem;
  TCustomListView* FOwner;
  // The collection owns its items. Deleting or clearing frees them, so raw pointers obtained
  // earlier become dangling.
  std::vector<std::unique_ptr<TListItem>> FItems;
  std::unique_ptr<TListItem> FTemp;  // owner data stand-in
  int FCount = 0;                    // owner data count
  int FUpdateCount = 0;
};

// Wraps the window system's list view. The bool properties go through SetStyleBit and are turned
// into window styles in CreateParams. Child notifications arrive in CNNotify as CN_NOTIFY carrying
// an NMHDR pointer. Images and the font are pushed to the window by ApplyImages and ApplyFont.
class TCustomListView : public TWinControl {
  KX_CLASS(TCustomListView)
 public:
  using TLVOwnerDataEvent = std::function<void(TObject* Sender, TListItem* Item)>;
  using TLVSelectItemEvent = std::function<void(TObject* Sender, TListItem* Item, bool Selected)>;
  using TLVColumnClickEvent = std::function<void(TObject* Sender, TListColumn* Column)>;
  using TLVChangeEvent = std::function<void(TObject* Sender, TListItem* Item, TItemChange Change)>;

  explicit TCustomListView(TComponent* AOwner);
  ~TCustomListView() override;

  TListColumns* Columns() const { return FColumns.get(); }
  TListItems* Items() const { return FItems.get(); }
  TViewStyle ViewStyle() const { return FViewStyle; }
  void SetViewStyle(TViewStyle Value);
  bool OwnerData() const { return FOwnerData; }
  void SetOwnerData(bool Value);
  bool RowSelect() const { return FRowSelect; }
  void SetRowSelect(bool Value);
  bool GridLines() const { return FGridLines; }
  void SetGridLines(bool Value);
  bool ShowColumnHeaders() const { return FShowColumnHeaders; }
  void SetShowColumnHeaders(bool Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool Value);
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool Value);
  TCustomImageList* SmallImages() const { return FSmallImages; }
  void SetSmallImages(TCustomImageList* Value);
  TCustomImageList* LargeImages() const { return FLargeImages; }
  void SetLargeImages(TCustomImageList* Value);

  TListItem* TopItem();
  int VisibleRowCount();
  TListItem* Selected();
  // SetSelected clears every other selection, which matters when MultiSelect is on.
  void SetSelected(TListItem* Value);  // selects this one only; nullptr clears
  int SelCount();
  TListItem* ItemFocused();
  void SetItemFocused(TListItem* Value);
  void Scroll(int DX, int DY);
  TListItem* GetItemAt(int X, int Y);
  bool IsEditing();
  void ClearSelection();

  void Notification(TComponent* AComponent, TOperation Operation) override;

  TLVOwnerDataEvent OnData;
  TLVSelectItemEvent OnSelectItem;
  TLVColumnClickEvent OnColumnClick;
  TLVChangeEvent OnChange;

 protected:
  friend class TListColumns;
  friend class TListColumn;
  friend class TListItems;
  friend class TListItem;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void Dispatch(TMessage& Message) override;
  void WndProc(TMessage& Message) override;
  void CMFontChanged(TMessage& M) override;
  // The method is virtual so a descendant can handle additional notification codes and pass the
  // rest on to this class.
  virtual void CNNotify(TMessage& Message);
  void UpdateColumns();
  void UpdateColumn(int Index);
  virtual void ItemsChanged() {}  // after adding, inserting or deleting items
  void InvalidateItem(int Index);
  TListItem* ItemOf(int Index);  // nullptr out of range

 private:
  void ApplyImages();
  void ApplyFont();
  // Field is taken by reference so one routine serves both image lists; Link is the change link
  // that belongs to that list.
  void ChangeImageList(TCustomImageList*& Field, TCustomImageList* Value, TChangeLink* Link);
  // Field is taken by reference so every bool style setter shares one path for storing the value
  // and updating the window.
  void SetStyleBit(bool& Field, bool Value);
  std::unique_ptr<TListColumns> FColumns;
  std::unique_ptr<TListItems> FItems;
  TViewStyle FViewStyle = vsIcon;
  bool FOwnerData = false;
  bool FRowSelect = false;
  bool FGridLines = false;
  bool FShowColumnHeaders = true;
  bool FReadOnly = false;
  bool FMultiSelect = false;
  bool FHideSelection = true;
  TCustomImageList* FSmallImages = nullptr;
  TCustomImageList* FLargeImages = nullptr;
  // There is one change link per image list, so each list reports its own changes.
  std::unique_ptr<TChangeLink> FSmallLink, FLargeLink;
  // These are the image list handles last applied to the window, kept apart from the component
  // pointers.
  HIMAGELIST FSmallHandle = nullptr, FLargeHandle = nullptr;
  HFONT FFontHandle = nullptr;
  // The text lives in a member rather than a local so the pointer handed to the window stays valid
  // after the handler returns. The next LVN_GETDISPINFO overwrites it.
  std::string FDispText;  // text handed out through LVN_GETDISPINFO
};

// The published properties of a list view, for TListView and the classes built like it.
template <class T>
TClassBuilder<T>& PublishListViewProperties(TClassBuilder<T>& B) {
  // Each default argument repeats the initial value of the matching TCustomListView field; for
  // example, ShowColumnHeaders and HideSelection are both true there. Change a default in both
  // places together. Columns has only a getter because the collection is owned by the view and
  // edited in place.
  return B.Object("Columns", &TListColumns::StaticClass, &T::Columns)
      .Enum("ViewStyle", &TViewStyleInfo, &T::ViewStyle, &T::SetViewStyle, vsIcon)
      .Bool("OwnerData", &T::OwnerData, &T::SetOwnerData, false)
      .Bool("RowSelect", &T::RowSelect, &T::SetRowSelect, false)
      .Bool("GridLines", &T::GridLines, &T::SetGridLines, false)
      .Bool("ShowColumnHeaders", &T::ShowColumnHeaders, &T::SetShowColumnHeaders, true)
      .Bool("ReadOnly", &T::ReadOnly, &T::SetReadOnly, false)
      .Bool("MultiSelect", &T::MultiSelect, &T::SetMultiSelect, false)
      .Bool("HideSelection", &T::HideSelection, &T::SetHideSelection, true)
      .Reference("SmallImages", &TCustomImageList::StaticClass, &T::SmallImages, &T::SetSmallImages)
      .Reference("LargeImages", &TCustomImageList::StaticClass, &T::LargeImages, &T::SetLargeImages);
}

class TListView : public TCustomListView {
  KX_CLASS(TListView)
 public:
  explicit TListView(TComponent* AOwner) : TCustomListView(AOwner) {}
};

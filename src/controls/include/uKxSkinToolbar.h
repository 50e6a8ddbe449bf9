// The tool bar: one control drawing a row (or, multi-line, a column) of items — buttons with a
// skinned face, an image from an image list, a caption with optional glow, an optional drop-down
// arrow part, down states with groups — and separators. Items that do not fit scroll with two
// skinned buttons held down. Arrow keys can move a focus item, pressing it down like a tab.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "uKxCustomButton.h"
#include "uKxSkinPanel.h"
#include "vcl/ImgList.h"

class TPopupMenu;
class TSimpleTimer;
// Declared ahead because the item and the collection both refer to the tool bar before its class
// is defined.
class TKxSkinCustomToolbar;

enum TToolbarItemKind { tkButton, tkSpacer };
enum TToolbarItemLayout { ilBottom, ilTop, ilLeft, ilRight };
// The value HotOtherBtn reports for the non-item button under the cursor; gbNone when there is
// none.
enum TOtherButtonKind { gbNone, gbBack, gbFront, gbMenu };
extern const TEnumInfo TToolbarItemKindInfo;
extern const TEnumInfo TToolbarItemLayoutInfo;

class TKxSkinToolbarItem;
using TKxSkinToolbarItemData = TKxSkinToolbarItem;
using TToolbarClickEvent = std::function<void(TObject* Sender, int ItemIndex)>;
using TToolbarButtonWidthEvent = std::function<void(TObject* Sender, int& Width)>;
using TKxToolbarItemDrawEnvent = std::function<void(TObject* Sender, TBitmap32* Bmp32, TKxSkinToolbarItemData* ItemData)>;

class TKxSkinToolbarItem : public TCollectionItem {
  KX_CLASS(TKxSkinToolbarItem)
 public:
  // Created through its collection, which passes itself as Collection.
  explicit TKxSkinToolbarItem(TCollection* Collection);
  ~TKxSkinToolbarItem() override;
  void Assign(TPersistent* Source) override;
  std::string GetDisplayName() const override;

  // The tool bar owning the item's collection (nil outside one).
  TKxSkinCustomToolbar* Toolbar() const;

  // Kind, Visible and the other setters declared out of line here go through the implementation,
  // unlike the inline setters that only store their field.
  TToolbarItemKind Kind() const { return FKind; }
  void SetKind(TToolbarItemKind Value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  int ImageHotIndex() const { return FImageHotIndex; }
  void SetImageHotIndex(int Value);
  int ImageDownIndex() const { return FImageDownIndex; }
  void SetImageDownIndex(int Value);
  int ImageDisableIndex() const { return FImageDisableIndex; }
  void SetImageDisableIndex(int Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  TPopupMenu* DropdownMenu() const { return FDropdownMenu; }
  void SetDropdownMenu(TPopupMenu* Value);
  TKxTextObj* Text() const { return FText.get(); }
  void SetText(TKxTextObj* Value);
  bool Down() const { return FDown; }
  // A change announces itself; going down presses the item on its tool bar (the others of its
  // group come up, OnItemDown once).
  void SetDown(bool Value);
  int GroupIndex() const { return FGroupIndex; }
  // Only stores the index: no repaint, and the down states of the items already in a group do not
  // change until a later SetDown.
  void SetGroupIndex(int Value) { FGroupIndex = Value; }
  TToolbarItemLayout TextLayout() const { return FTextLayout; }
  void SetTextLayout(TToolbarItemLayout Value);
  int Tag() const { return FTag; }
  void SetTag(int Value) { FTag = Value; }
  TColor LineColor() const { return FLineColor; }
  void SetLineColor(TColor Value);
  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool Value) { FAllowAllUp = Value; }
  void* Data() const { return FData; }
  // A raw void* for the caller; the type carries no ownership, so whatever it points to must be
  // managed by the caller.
  void SetData(void* Value) { FData = Value; }
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& Value) { FHint = Value; }

  // Where the last paint put the item and its arrow part.
  const TRect& ItemRect() const { return FRect; }
  // Both rectangles are only as current as the last paint; before the first paint they are empty.
  const TRect& MenuButtonRect() const { return FMenuButtonRect; }

  // Makes the item the tool bar's focus item, then OnClick — or, without one, pops the drop-down
  // menu under the item (nothing without either) — then the tool bar's OnItemClick.
  void Click();
  TNotifyEvent OnClick;

 private:
  // Lets the tool bar read and write the private fields, such as FRect, FMenuButtonRect and FDown,
  // directly.
  friend class TKxSkinCustomToolbar;
  void ItemChanged();

  TToolbarItemKind FKind = tkButton;
  // All four image indexes start at -1; each one indexes the tool bar's Images list.
  int FImageIndex = -1;
  bool FEnabled = true;
  bool FVisible = true;
  TPopupMenu* FDropdownMenu = nullptr;
  std::unique_ptr<TKxTextObj> FText;
  TRect FRect{};
  bool FDown = false;
  int FGroupIndex = 0;
  TToolbarItemLayout FTextLayout = ilBottom;
  TRect FMenuButtonRect{};
  int FTag = 0;
  TColor FLineColor = 8684676;
  int FImageHotIndex = -1;
  int FImageDownIndex = -1;
  bool FAllowAllUp = false;
  int FImageDisableIndex = -1;
  void* FData = nullptr;
  std::string FHint;
};

// An owned collection whose owner is the tool bar; FToolbar keeps the same owner as a typed
// pointer.
class TKxSkinToolbarItems : public TOwnedCollection {
  KX_CLASS(TKxSkinToolbarItems)
 public:
  TKxSkinToolbarItems(TKxSkinCustomToolbar* AOwner, TClass ItemClass);
  // static_cast is unchecked, so every item in the collection must really be a TKxSkinToolbarItem
  // or derived from it; ItemClass given to the constructor must keep that true.
  TKxSkinToolbarItem* Items(int Index) const { return static_cast<TKxSkinToolbarItem*>(TCollection::Items(Index)); }
  TKxSkinToolbarItem* Add() { return static_cast<TKxSkinToolbarItem*>(TCollection::Add()); }
  TKxSkinToolbarItem* Insert(int Index) { return static_cast<TKxSkinToolbarItem*>(TCollection::Insert(Index)); }
  // A new item at Index (appended when out of range) holding a copy of Item.
  TKxSkinToolbarItem* AddItem(TKxSkinToolbarItem* Item, int Index);
  // The collection's change hooks; as a friend of the tool bar this class may call the tool bar's
  // private members, such as ItemDeleted.
  void Update(TCollectionItem* Item) override;
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override;

 private:
  TKxSkinCustomToolbar* FToolbar;
};

class TKxSkinCustomToolbar : public TKxSkinCustomPanel {
  KX_CLASS(TKxSkinCustomToolbar)
 public:
  explicit TKxSkinCustomToolbar(TComponent* AOwner);
  ~TKxSkinCustomToolbar() override;

  TKxSkinToolbarItems* Items() const { return FItems.get(); }
  // Copies Value's items into the owned collection through Assign; the collection object itself
  // stays the same.
  void SetItems(TKxSkinToolbarItems* Value) { FItems->Assign(Value); }
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  TPngPictures* ButtonImage() const { return FButtonImage.get(); }
  void SetButtonImage(TPngPictures* Value);
  int ButtonWidth() const { return FButtonWidth; }
  void SetButtonWidth(int Value);
  int ButtonHeight() const { return FButtonHeight; }
  // SetAndInvalidate stores the value and repaints; the setters below that use it behave the same
  // way.
  void SetButtonHeight(int Value) { SetAndInvalidate(FButtonHeight, Value); }
  int MaxButtonWidth() const { return FMaxButtonWidth; }
  void SetMaxButtonWidth(int Value) { SetAndInvalidate(FMaxButtonWidth, Value); }
  bool AutoButtonWidth() const { return FAutoButtonWidth; }
  void SetAutoButtonWidth(bool Value) { SetAndInvalidate(FAutoButtonWidth, Value); }
  int SpaceSize() const { return FSpaceSize; }
  void SetSpaceSize(int Value) { SetAndInvalidate(FSpaceSize, Value); }
  bool MultiLine() const { return FMultiLine; }
  void SetMultiLine(bool Value) { SetAndInvalidate(FMultiLine, Value); }
  bool ScrollButtonVisible() const { return FScrollButtonVisible; }
  void SetScrollButtonVisible(bool Value) { SetAndInvalidate(FScrollButtonVisible, Value); }
  int MarginSize() const { return FMarginSize; }
  void SetMarginSize(int Value) { SetAndInvalidate(FMarginSize, Value); }
  int MarginTextSize() const { return FMarginTextSize; }
  void SetMarginTextSize(int Value) { SetAndInvalidate(FMarginTextSize, Value); }
  int ScrollSize() const { return FScrollSize; }
  // ScrollSize and PressedOffset only store their value; the next paint is the first to use it.
  void SetScrollSize(int Value) { FScrollSize = Value; }
  int PressedOffset() const { return FPressedOffset; }
  void SetPressedOffset(int Value) { FPressedOffset = Value; }
  bool AllowArrowKeys() const { return FAllowArrowKeys; }
  void SetAllowArrowKeys(bool Value);
  TKxBtnItemOffset* DropdownMenuOffset() const { return FDropdownMenuOffset.get(); }
  void SetDropdownMenuOffset(TKxBtnItemOffset* Value) { FDropdownMenuOffset->Assign(Value); }
  TKxBtnItemOffset* TextOffset() const { return FTextOffset.get(); }
  void SetTextOffset(TKxBtnItemOffset* Value) { FTextOffset->Assign(Value); }
  TFont* FontDown() const { return FFontDown.get(); }
  void SetFontDown(TFont* Value) { FFontDown->Assign(Value); }
  TFont* FontHot() const { return FFontHot.get(); }
  void SetFontHot(TFont* Value) { FFontHot->Assign(Value); }

  // -1, the starting value, means that no item has the focus.
  int FocusItemIndex() const { return FFocusItemIndex; }
  // Makes item Index the focus item and presses it down (DoSetItemDown).
  void SetFocusItemIndex(int Index);
  int HotItemIndex() const { return FHotItemIndex; }
  // Only stores the index, with no repaint and no range check.
  void SetHotItemIndex(int Index) { FHotItemIndex = Index; }
  TOtherButtonKind HotOtherBtn() const { return FHotOtherBtn; }
  int VisibleItemCount() const;
  // The first visible item whose last-painted rectangle holds P, or -1.
  int GetItemAt(TPoint P) const;
  void ScrollBack();
  void ScrollFront();
  // Puts the scrolled items back at the start without repainting; FDispOffset is the only state it
  // changes.
  void ResetDispOffset() { FDispOffset = TPoint{0, 0}; }
  // Only sets the flag, which also starts true; the name is spelt as it stands.
  void RezieButtonImage() { FRezieButtonImage = true; }
  TPoint DispOffset() const { return FDispOffset; }
  bool EnabledScroll() const { return FEnabledScroll; }
  const TRect& GoBackBtnRect() const { return FGoBackBtnRect; }
  const TRect& GoFrontBtnRect() const { return FGoFrontBtnRect; }

  TToolbarClickEvent OnItemDown;
  TToolbarClickEvent OnItemClick;
  TNotifyEvent OnItemFocusChanged;
  TKxToolbarItemDrawEnvent OnDrawItem;
  TToolbarButtonWidthEvent OnButtonWidthChanged;

 protected:
  // Virtual so a derived tool bar can change what the two scroll buttons do; both return a bool.
  virtual bool DoClickGoBackButton();
  virtual bool DoClickGoFrontButton();
  virtual void DoDrawItem(TBitmap32* Bitmap, TKxSkinToolbarItemData* ItemData);
  virtual void DoItemClick(int Index);
  virtual void DoItemsChanged();
  virtual void DoButtonWidthChanged(TKxSkinToolbarItem* Item, int& Width);
  // A virtual width hook a derived tool bar can override.
  virtual int GetExWidth();
  virtual void DoSetItemDown();
  // The item class the collection creates; it must be TKxSkinToolbarItem or derived from it,
  // because Items, Add and Insert cast to that type.
  virtual TClass GetToolbarItemClass();

  // Overridden, and FBodyBuffer is a TBitmap32 held by value, so the tool bar has a bitmap of its
  // own with the control's lifetime.
  TBitmap32* GetDoubleBuffer() override;
  void DrawBody(TBitmap32* Buffer) override;
  void Resize() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseLeave() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void WndProc(TMessage& Message) override;

 private:
  friend class TKxSkinToolbarItem;
  friend class TKxSkinToolbarItems;
  friend struct TKxSkinCustomToolbarTestProbe;
  void ItemDeleted(TCollectionItem* Gone);
  void PopupItemMenu(TKxSkinToolbarItem* Item, int X, int Y);
  void DrawScrollButtons(TBitmap32* Buffer, int Total);
  void TimerTick(TObject* Sender);

  // Owned link for the image list held in FImages.
  std::unique_ptr<TChangeLink> FImagesChangeLink;
  std::unique_ptr<TKxSkinToolbarItems> FItems;
  // Not owned: the list is held by a raw pointer, which is why Notification is overridden.
  TCustomImageList* FImages = nullptr;
  std::unique_ptr<TPngPictures> FButtonImage;
  std::unique_ptr<TPngPictures> FGoBackBtnPng;
  std::unique_ptr<TPngPictures> FGoFrontBtnPng;
  std::unique_ptr<TPngPictures> FGoUpBtnPng;
  std::unique_ptr<TPngPictures> FGoDownBtnPng;
  // The owned PNG strips: the button face, the four scroll buttons and the drop-down arrow part.
  std::unique_ptr<TPngPictures> FDropdownMenuPictures;
  int FButtonHeight = 48;
  int FButtonWidth = 48;
  int FSpaceSize = 3;
  int FHotItemIndex = -1;
  int FFocusItemIndex = -1;
  TOtherButtonKind FHotOtherBtn = gbNone;
  // Three skin images held by value.
  TKxSkinImage FHotImage, FDownImage, FNormalImage;
  // How far the items are scrolled; ResetDispOffset sets it back to (0, 0).
  TPoint FDispOffset{0, 0};
  bool FMultiLine = false;
  TRect FGoBackBtnRect{}, FGoFrontBtnRect{};
  bool FDownOtherBtn = false;
  // Owned timer; TimerTick is its handler.
  std::unique_ptr<TSimpleTimer> FTimer;
  bool FStopScroll = false;
  bool FEnabledScroll = false;
  bool FRezieButtonImage = true;
  int FScrollSize = 15;
  std::unique_ptr<TKxBtnItemOffset> FDropdownMenuOffset;
  int FMenuBtnWidth = 16;
  TBitmap32 FBodyBuffer;
  int FMarginSize = 20;
  std::unique_ptr<TFont> FFontDown;
  std::unique_ptr<TFont> FFontHot;
  TColor FFontColor = 0;
  int FMarginTextSize = 2;
  std::unique_ptr<TKxBtnItemOffset> FTextOffset;
  int FDispX = 0, FDispY = 0;
  bool FScrollButtonVisible = true;
  bool FAutoButtonWidth = false;
  int FMaxButtonWidth = 0;
  // Both start at -1, a value no real image width or height takes.
  int FLastBtnImgW = -1, FLastBtnImgH = -1;
  bool FAllowArrowKeys = false;
  int FPressedOffset = 0;
};

// Adds nothing but a public constructor that hands AOwner to the custom tool bar.
class TKxSkinToolbar : public TKxSkinCustomToolbar {
  KX_CLASS(TKxSkinToolbar)
 public:
  explicit TKxSkinToolbar(TComponent* AOwner) : TKxSkinCustomToolbar(AOwner) {}
};

// Menus on the window layer's native menus: TMenuItem trees, TMainMenu (a form's menu bar),
// TPopupMenu (blocking Popup, automatic pop-up on right clicks) and the replaceable popup list
// whose window receives the pop-up menus' commands.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "vcl/Canvas.h"
#include "vcl/Classes.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"

class TCustomImageList;
class TChangeLink;
class TMenu;

using TShortCut = WORD;
constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000, scNone = 0;
TShortCut ShortCut(WORD Key, TShiftState Shift);
void ShortCutToKey(TShortCut ShortCut, WORD& Key, TShiftState& Shift);
// "Ctrl+S", "Shift+Ctrl+F1", "Alt+BkSp" ...; "" for scNone.
std::string ShortCutToText(TShortCut ShortCut);
// The reverse (case-insensitive); scNone for text that names no shortcut.
TShortCut TextToShortCut(const std::string& Text);

enum TMenuBreak { mbNone, mbBreak, mbBarBreak };
enum TOwnerDrawStateFlag {
  odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odHotLight, odInactive, odNoAccel,
  odNoFocusRect, odReserved1, odReserved2, odComboBoxEdit
};
using TOwnerDrawState = TSet<TOwnerDrawStateFlag>;
using TMenuMeasureItemEvent = std::function<void(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height)>;
using TAdvancedMenuDrawItemEvent =
    std::function<void(TObject* Sender, TCanvas* ACanvas, TRect ARect, TOwnerDrawState State)>;

class TMenuItem : public TComponent {
  KX_CLASS(TMenuItem)
 public:
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  bool IsLine() const { return FCaption == "-"; }
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut Value);
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);
  bool RadioItem() const { return FRadioItem; }
  void SetRadioItem(bool Value);
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int Value);
  bool AutoCheck() const { return FAutoCheck; }
  void SetAutoCheck(bool Value) { FAutoCheck = Value; }
  bool Default() const { return FDefault; }
  void SetDefault(bool Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  TBitmap* Bitmap();  // created on first use; owned by the item
  bool HasBitmap() const { return FBitmap && !FBitmap->Empty(); }
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& Value) { FHint = Value; }
  TMenuBreak Break() const { return FBreak; }
  void SetBreak(TMenuBreak Value);

  int Count() const { return int(FItems.size()); }
  TMenuItem* Items(int Index) const;
  TMenuItem* operator[](int Index) const { return Items(Index); }
  TMenuItem* Parent() const { return FParent; }
  int MenuIndex() const;
  void SetMenuIndex(int Value);
  void Add(TMenuItem* Item);
  void Insert(int Index, TMenuItem* Item);
  void Delete(int Index);  // frees the item
  void Remove(TMenuItem* Item);  // detaches without freeing
  void Clear();                  // frees every sub-item
  int IndexOf(TMenuItem* Item) const;
  TMenuItem* Find(const std::string& ACaption) const;  // by caption without '&', case-insensitive
  TMenu* GetParentMenu() const;
  UINT Command() const { return FCommand; }
  HMENU Handle() const { return FHandle; }  // the sub-menu of an item with children (while built)

  virtual void Click();
  virtual void MeasureItem(TCanvas* ACanvas, int& Width, int& Height);
  virtual void AdvancedDrawItem(TCanvas* ACanvas, TRect ARect, TOwnerDrawState State, bool TopLevel);
  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override;
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;

  TNotifyEvent OnClick;
  TMenuMeasureItemEvent OnMeasureItem;
  TAdvancedMenuDrawItemEvent OnAdvancedDrawItem;

 private:
  friend class TMenu;
  void MenuChanged(bool Rebuild);
  void AppendTo(HMENU Menu, bool MainBar, bool OwnerDraw);
  void ReleaseHandles();
  void TurnSiblingsOff();

  std::string FCaption;
  TShortCut FShortCut = 0;
  bool FChecked = false;
  bool FRadioItem = false;
  int FGroupIndex = 0;
  bool FAutoCheck = false;
  bool FDefault = false;
  bool FEnabled = true;
  bool FVisible = true;
  int FImageIndex = -1;
  TBitmap* FBitmap = nullptr;
  std::string FHint;
  TMenuBreak FBreak = mbNone;
  std::vector<TMenuItem*> FItems;
  TMenuItem* FParent = nullptr;
  TMenu* FMenu = nullptr;  // set on the root item
  UINT FCommand = 0;
  HMENU FHandle = nullptr;
};

class TMenu : public TComponent {
  KX_CLASS(TMenu)
 public:
  explicit TMenu(TComponent* AOwner);
  ~TMenu() override;
  TMenuItem* Items() const { return FItems; }
  HMENU Handle();  // built on demand; rebuilt after changes
  bool OwnerDraw() const { return FOwnerDraw; }
  void SetOwnerDraw(bool Value);
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  // The window that receives this menu's messages (the form of a main menu).
  HWND WindowHandle() const { return FWindowHandle; }
  void SetWindowHandle(HWND Value) { FWindowHandle = Value; }

  enum TFindItemKind { fkCommand, fkHandle, fkShortCut };
  TMenuItem* FindItem(std::uintptr_t Value, TFindItemKind Kind) const;
  bool IsShortCut(WORD Key, TShiftState Shift);
  bool DispatchCommand(WORD ACommand);
  bool DispatchPopup(HMENU AHandle);
  bool DispatchOwnerDraw(TMessage& Message);  // WM_MEASUREITEM / WM_DRAWITEM of its items
  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TNotifyEvent OnChange;

 protected:
  friend class TMenuItem;
  virtual bool IsMainBar() const { return false; }
  virtual void MenuChanged(TMenuItem* Source, bool Rebuild);
  void RebuildHandle();
  void DestroyHandle();
  TMenuItem* FItems;
  HMENU FHandle = nullptr;
  bool FNeedRebuild = true;
  bool FOwnerDraw = false;
  TCustomImageList* FImages = nullptr;
  TChangeLink* FImageChangeLink;
  HWND FWindowHandle = nullptr;
};

class TMainMenu : public TMenu {
  KX_CLASS(TMainMenu)
 public:
  explicit TMainMenu(TComponent* AOwner);
  bool AutoMerge() const { return FAutoMerge; }
  void SetAutoMerge(bool Value) { FAutoMerge = Value; }

 protected:
  bool IsMainBar() const override { return true; }
  void MenuChanged(TMenuItem* Source, bool Rebuild) override;

 private:
  bool FAutoMerge = false;
};

enum TPopupAlignment { paLeft, paRight, paCenter };
enum TTrackButton { tbRightButton, tbLeftButton };

class TPopupMenu : public TMenu {
  KX_CLASS(TPopupMenu)
 public:
  explicit TPopupMenu(TComponent* AOwner);
  ~TPopupMenu() override;
  // Shows the menu at a screen point and returns once it is closed; the chosen item's Click has run.
  virtual void Popup(int X, int Y);
  TComponent* PopupComponent() const { return FPopupComponent; }
  void SetPopupComponent(TComponent* Value);
  bool AutoPopup() const { return FAutoPopup; }
  void SetAutoPopup(bool Value) { FAutoPopup = Value; }
  TPopupAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TPopupAlignment Value) { FAlignment = Value; }
  TTrackButton TrackButton() const { return FTrackButton; }
  void SetTrackButton(TTrackButton Value) { FTrackButton = Value; }
  TPoint PopupPoint() const { return FPopupPoint; }
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TNotifyEvent OnPopup;
  TNotifyEvent OnClose;

 protected:
  virtual void DoPopup(TObject* Sender);

 private:
  TComponent* FPopupComponent = nullptr;
  bool FAutoPopup = true;
  TPopupAlignment FAlignment = paLeft;
  TTrackButton FTrackButton = tbRightButton;
  TPoint FPopupPoint{};
};

// The registered pop-up menus and the hidden window their commands and owner-draw messages go to.
// A program may replace the global PopupList with an instance of a derived class.
class TPopupList : public TObject {
 public:
  TPopupList();
  ~TPopupList() override;
  HWND Window();
  int Count() const { return int(FMenus.size()); }
  TPopupMenu* Items(int Index) const { return FMenus.at(std::size_t(Index)); }
  void Add(TPopupMenu* Menu);
  void Remove(TPopupMenu* Menu);
  bool DispatchCommand(WORD Command);
  bool DispatchOwnerDraw(TMessage& Message);

 protected:
  virtual void WndProc(TMessage& Message);
  std::vector<TPopupMenu*> FMenus;
  HWND FWindow = nullptr;
};

extern TPopupList* PopupList;

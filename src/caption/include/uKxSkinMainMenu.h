// The menu bar in a skinned title bar. TKxSkinMainMenu holds the settings of the bar (owned by the
// skinned form as its MainMenu property) and the entries built from the platform main menu: one
// drop-down popup menu per visible top-level item, cloned from its sub-items. Each entry is shown
// by a TKxSkinNCMenuItem, a flat caption button that opens its drop-down on a press (or on the
// release of a click), slides to a neighbour while a drop-down is open and paints hot and pressed
// colour fills instead of images.
//
// The skinned form drives the bar: when it paints its non-client area and the bar is not Done it
// calls Build and creates the caption buttons; it forwards MM_MENUCLOSED to MenuClosed and, when a
// neighbour was queued, clicks it 20 ms later through ClickQueued; Alt+letter goes to
// ClickAccelerator.
//
// Lifetime: the entry data belong to the bar; their caption buttons belong to the form. A button
// that goes away unlinks itself from the bar; a bar that goes away unlinks and frees its buttons
// before it frees the entry data. The drop-down popup menus are shared with a button while its
// modal loop runs, so freeing the bar (or the form) from inside an open drop-down is safe.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "uKxSkinNCButton.h"
#include "vcl/Classes.h"
#include "vcl/Graphics.h"
#include "vcl/Menus.h"

class TKxSkinMenu;
class TKxSkinMainMenu;
class TKxSkinNCMenuItem;

// One visible top-level entry of the bar.
struct TKxMainMenuData {
  std::string Caption;
  std::shared_ptr<TPopupMenu> PopupMenu;  // the drop-down (owned; shared while it is open)
  TKxSkinNCMenuItem* NCMenuItem = nullptr;  // the caption button showing it (owned by the form)
  bool Enabled = true;
  TNotifyEvent OnClick;
};

class TKxSkinMainMenu : public TPersistent {
  KX_CLASS(TKxSkinMainMenu)
 public:
  // KxSkinForm: the skinned-form component that owns the bar; the position measures against its
  // owner form.
  explicit TKxSkinMainMenu(TComponent* KxSkinForm);
  // Releases the popup-list hook when this bar installed it; unlinks and frees the caption buttons,
  // then the entry data.
  ~TKxSkinMainMenu() override;

  void Assign(TPersistent* Source) override;

  // Published.
  TMainMenu* MainMenu() const { return FMainMenu; }
  // Stores; a change resets the bar (the entries are rebuilt at the next non-client paint). At run
  // time the first menu set installs the popup-list hook (once per bar).
  void SetMainMenu(TMainMenu* Value);
  TFont* Font() const { return FFont; }
  void SetFont(TFont* Value);
  TNCCtrlPos* Pos() const { return FPos; }
  void SetPos(TNCCtrlPos* Value);
  TPngPictures* Pictures() const { return FPictures; }
  void SetPictures(TPngPictures* Value);
  TKxSkinMenu* MenuSkin() const { return FMenuSkin; }
  void SetMenuSkin(TKxSkinMenu* Value);
  TColor HotColor() const { return FHotColor; }
  void SetHotColor(TColor Value) { FHotColor = Value; }
  TColor PressColor() const { return FPressColor; }
  void SetPressColor(TColor Value) { FPressColor = Value; }
  int Space() const { return FSpace; }
  void SetSpace(int Value);

  // Public.
  int Count() const { return int(FList.size()); }
  TKxMainMenuData* MenuList(int Index) const { return FList.at(std::size_t(Index)).get(); }
  bool Done() const { return FDone; }
  void SetDone(bool Value) { FDone = Value; }
  // The entry whose drop-down is open, and the one to open after it closed.
  TKxSkinNCMenuItem* FocusMenu() const { return FLastFocusMenu; }
  void SetFocusMenu(TKxSkinNCMenuItem* Value) { FLastFocusMenu = Value; }
  TKxSkinNCMenuItem* NextFocusMenu() const { return FNextFocusMenu; }
  void SetNextFocusMenu(TKxSkinNCMenuItem* Value) { FNextFocusMenu = Value; }
  bool Hooked() const { return FHooked; }
  TComponent* KxSkinForm() const { return FKxSkinForm; }
  TWinControl* Form() const { return FForm; }

  // Clears the entries (their caption buttons are removed) and, with a main menu, builds one
  // entry per visible top-level item. Done := true.
  void Build();
  void Reset() { FDone = false; }
  // Reset, then the form repaints its non-client area (where the entries are rebuilt).
  void Refresh();

  // The form side. MenuClosed: a drop-down closed: the open entry is released; true when a
  // neighbour is queued (the form then calls ClickQueued 20 ms later). ClickQueued: opens the
  // queued neighbour. ClickAccelerator: clicks every entry whose caption has Key (a character or
  // virtual-key code, either case) as its accelerator; true when there was one.
  bool MenuClosed();
  void ClickQueued();
  bool ClickAccelerator(unsigned Key);

  // A caption button of this bar going away (its destructor).
  void ItemGone(TKxSkinNCMenuItem* Item);

 private:
  void ClearEntries();
  TMenuItem* CloneItem(TMenuItem* Source);

  TMainMenu* FMainMenu = nullptr;
  std::vector<std::unique_ptr<TKxMainMenuData>> FList;
  TFont* FFont;
  TNCCtrlPos* FPos;
  TPngPictures* FPictures;
  TKxSkinMenu* FMenuSkin = nullptr;
  bool FDone = false;
  TColor FHotColor = TColor(11463932);
  TColor FPressColor = TColor(8184058);
  TKxSkinNCMenuItem* FLastFocusMenu = nullptr;
  TKxSkinNCMenuItem* FNextFocusMenu = nullptr;
  bool FHooked = false;
  TComponent* FKxSkinForm;
  TWinControl* FForm = nullptr;
  int FSpace = 8;
};

// The caption button of one top-level entry.
class TKxSkinNCMenuItem : public TKxSkinCustomNCButton {
  KX_CLASS(TKxSkinNCMenuItem)
 public:
  TKxSkinNCMenuItem(TComponent* AOwner, TKxMainMenuData* MenuData, TKxSkinMainMenu* KxSkinMainMenu);
  ~TKxSkinNCMenuItem() override;

  TKxMainMenuData* MenuData() const { return FMenuData; }
  TKxSkinMainMenu* KxSkinMainMenu() const { return FKxSkinMainMenu; }
  // Cuts the links to the bar and its entry data (the bar is going away or rebuilding).
  void Detach();

  // Counts presses: it decides between opening the drop-down and ignoring a press, so that the
  // press that closes an open drop-down does not open it again.
  std::int32_t FClickCount = 0;

  void DoTimer(TObject* Sender) override;
  int GetWidth() const override;
  int GetHeight() const override;
  void LMouseDown() override;
  void LMouseUp() override;
  void Paint(TBitmap32& Canvas) override;
  void NCMouseMove(TPoint CursorPos) override;
  void DPIChanged(int NewPPI) override;
  void Click() override;

  // Pos.Width/Height from the caption measured with the bar's font (+ 4 each).
  void ResetItemSize();
  // True when the entry has a drop-down with items.
  bool HasSubItems() const;

 protected:
  void MouseEnter() override;
  void MouseLeave() override;

 private:
  TKxMainMenuData* FMenuData;
  TKxSkinMainMenu* FKxSkinMainMenu;
};

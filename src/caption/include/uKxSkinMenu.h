// The popup-menu skin: a non-visual component that paints every popup menu of its owner form (pop-up
// menus and the drop-down lists of a main menu) from skin images, through the menu items' owner-draw
// events. The menu window is turned into a layered window and filled with one composed bitmap: a
// nine-block stretched background that gives the window its shape and per-pixel transparency, a
// highlight for the hovered item, three-frame strips for the check mark, the radio mark and the
// sub-menu arrow, separator lines and the item texts (normal and hot font).
//
// While at least one run-time TKxSkinMenu lives, a call-window-procedure hook of the UI thread
// catches every menu window (class "#32768") as it is created: the class loses its drop shadow and
// the window is subclassed so that, between measuring a menu and drawing its first item, the
// platform paints neither its frame nor its background. The selection fade, menu fade and menu
// animation settings are switched off at the same time. When the last instance goes, the hook and
// every subclass still in place are removed (each by its own identity, whatever was installed
// over or under them) and the settings are restored as they were found. The menu-window class
// keeps its lost drop shadow (a class style of this process only).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "uKxSkinIntf.h"
#include "vcl/Classes.h"
#include "vcl/Graphics.h"
#include "vcl/Menus.h"
#include "win/Windows.h"

class TBitmap32;
class TCanvas;

// The anti-aliasing level handed to the text renderer for every menu text (0 is the default).
extern int gMenuFontQuality;

// ---- Per-window bitmaps ----

// One menu window being painted: its composed picture (window size) and its stretched background.
struct TMenuWndRec {
  HWND Handle = nullptr;
  std::unique_ptr<TBitmap32> hBit;
  std::unique_ptr<TBitmap32> BgBmp32;
  bool Shown = false;  // the picture has been pushed to the window at least once
};

class TMenuWnds {
 public:
  TMenuWnds() = default;
  ~TMenuWnds();
  TMenuWnds(const TMenuWnds&) = delete;
  TMenuWnds& operator=(const TMenuWnds&) = delete;

  // Takes over Data.hBit; copies Data.BgBmp32 (the caller keeps its own).
  void Add(TMenuWndRec& Data);
  // Frees the records of windows that are no longer visible (walking from the end), then answers the
  // composed picture of Handle, or nullptr.
  TBitmap32* GetHBITMAP(HWND Handle);
  TBitmap32* GetBgPng(HWND Handle) const;
  bool WasShown(HWND Handle) const;
  void SetShown(HWND Handle);
  void Clear();
  int Count() const { return int(FList.size()); }

 private:
  std::vector<std::unique_ptr<TMenuWndRec>> FList;
};

// ---- The component ----

class TKxSkinMenu : public TComponent {
  KX_CLASS(TKxSkinMenu)
 public:
  explicit TKxSkinMenu(TComponent* AOwner);
  ~TKxSkinMenu() override;

  // Takes over one menu item (items created at run time; the caption menu bar calls it).
  void DrawMenuItem(TMenuItem* Item);
  // Nothing happens for an item that already has an advanced-draw handler.
  void SetupMenuItem(TMenuItem* Item);
  void SetupMenuItems();
  void SetupMenus();  // design mode: every menu of the owner becomes owner-drawn
  void CleanupMenuItem(TMenuItem* Item);
  void CleanupMenuItems();

  void MeasureItemHandler(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height);
  void AdvancedDrawItemHandler(TObject* Sender, TCanvas* ACanvas, TRect ARect, TOwnerDrawState State);

  bool IsFirstMeauItem(TMenuItem* Item) const;
  bool IsLastMenuItem(TMenuItem* Item) const;
  bool MenuIsRightToLeft(TMenuItem* Item) const;

  // Published
  TKxAboutInfo About() const { return FAboutInfo; }
  void SetAbout(TKxAboutInfo) {}
  TFont* Font() const { return FFont; }
  void SetFont(TFont* Value);
  TFont* HotFont() const { return FHotFont; }
  void SetHotFont(TFont* Value);
  TColor LineColor() const { return FLineColor; }
  void SetLineColor(TColor Value) { FLineColor = Value; }
  const TKxResID& Menu_bk() const { return Fmenu_bk; }
  void SetMenu_bk(const TKxResID& Value) { Fmenu_bk = Value; }
  const TKxResID& Menu_hilight() const { return Fmenu_hilight; }
  void SetMenu_hilight(const TKxResID& Value) { Fmenu_hilight = Value; }
  const TKxResID& Menu_Check() const { return FMenu_Check; }
  void SetMenu_Check(const TKxResID& Value);
  const TKxResID& Menu_Radio() const { return FMenu_Radio; }
  void SetMenu_Radio(const TKxResID& Value);
  const TKxResID& Menu_SubArrow() const { return FMenu_SubArrow; }
  void SetMenu_SubArrow(const TKxResID& Value);
  int BorderOffset() const { return FBorderOffset; }
  void SetBorderOffset(int Value) { FBorderOffset = Value; }
  int BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int Value) { FBorderWidth = Value; }
  int GlyphBarWidth() const { return FGlyphBarWidth; }
  void SetGlyphBarWidth(int Value) { FGlyphBarWidth = Value; }

  // The per-window pictures (the composed picture of a window is what was last pushed to it with
  // UpdateLayeredWindow).
  TMenuWnds& MenuWnds() { return FMenuWnds; }

  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend struct TKxSkinMenuTestProbe;  // the tests count the measured items
  void MeasureMenuItem(TMenuItem* Item, TCanvas* ACanvas, int& Width, int& Height);
  void PaintMenuItem(TMenuItem* Item, TBitmap32& Bitmap, TOwnerDrawState State, const TRect& R);
  void PaintPlainSeparators(HWND Wnd, TMenuItem* Item, TBitmap32& Bitmap);
  void DrawCheckGlyph(TMenuItem* Item, TBitmap32& Bitmap, TOwnerDrawState State, const TRect& G);
  void EnsureFrames(TDynKxSkinImage& Cache, const TKxResID& ResID);
  int Scaled(int Value) const;
  bool IsOtherOwners(TMenuItem* Item) const;

  std::vector<TMenuItem*> FMenuItemList;
  std::vector<TMenuItem*> FOtherOwners;  // listed items owned by another component (freed on their own)
  TComponent* FOwner = nullptr;
  TMenuWnds FMenuWnds;
  TKxResID Fmenu_bk = "KxSkinMenu_bk";
  TKxResID Fmenu_hilight = "KxSkinMenu_hilight";
  HWND FMenuWindowHandle = nullptr;
  TKxAboutInfo FAboutInfo = aiKxSkinComponent;
  int FBorderOffset = 6;
  TFont* FFont = nullptr;
  int FGlyphBarWidth = 31;
  TColor FLineColor = 12895428;
  TKxResID FMenu_Check = "KxSkinMenu_icon_check";
  TKxResID FMenu_Radio = "KxSkinMenu_icon_radio";
  TKxResID FMenu_SubArrow = "KxSkinMenu_sub_arrow";
  int FBorderWidth = 0;
  TFont* FHotFont = nullptr;
  TDynKxSkinImage FSubArrowImg, FCheckImg, FRadioImg;
  bool FRunTime = false;  // counted as a live run-time instance
  std::shared_ptr<TKxSkinMenu*> FSelfRef;  // what the items' handlers reach this component through
};

// What the menu unit has changed in the process, for inspection (tests, diagnostics).
namespace kxskinmenu {
int LiveInstances();
bool HookInstalled();
// True while the window carries the unit's menu-window subclass.
bool IsSubclassed(HWND Menu);
// The menu-drawn flag: false between measuring a menu and drawing its first item.
bool MenuDrawn();
}  // namespace kxskinmenu

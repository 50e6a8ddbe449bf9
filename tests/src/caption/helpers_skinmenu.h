// Fixture of the popup-menu skin tests: a shown form owning an owner-drawn pop-up menu and a
// TKxSkinMenu, a script of steps run inside the modal menu loop (one step per idle turn while a
// menu is being tracked), and the open menu windows' composed pictures.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "gfx/Bitmap32.h"
#include "uKxSkinMenu.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "win/Desktop.h"
#include "win/Menus.h"
#include "win/Windows.h"

// How many items the menu skin has measured (friend of TKxSkinMenu).
struct TKxSkinMenuTestProbe {
  static int MenuItemCount(const TKxSkinMenu& M) { return int(M.FMenuItemList.size()); }
};

class SkinMenuTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A menu item owned by the form, appended to Parent (the pop-up menu's root when nil).
  TMenuItem* AddItem(const char* Caption, TMenuItem* Parent = nullptr);
  // Creates the skin component (after the items, so it takes them over).
  TKxSkinMenu* MakeSkin();

  // Steps run one per idle turn of the menu loop; Popup returns when the menu is closed (the
  // script should end with Esc presses; leftover steps are dropped).
  void Step(std::function<void()> S) { Script.push_back(std::move(S)); }
  void Key(int Vk) { Step([Vk] { kxwin::InjectKeyPress(Vk); }); }
  void Popup(int X = 120, int Y = 120);

  // Menu windows open now, outermost first, and their composed pictures (straight alpha).
  static std::vector<HWND> MenuWindows() { return kxwin::OpenMenuWindows(); }
  static TBitmap32 Picture(HWND Menu);
  // Writes the picture to /tmp/menuskin/<Name>.png.
  static void SavePicture(const TBitmap32& Pic, const std::string& Name);
  // The item's rectangle inside its menu window (window coordinates).
  TRect ItemRectInWindow(HWND Menu, int Position) const;

  TForm* Form = nullptr;
  TPopupMenu* Menu = nullptr;
  TKxSkinMenu* Skin = nullptr;
  std::deque<std::function<void()>> Script;
};

// The frames of a three-frame skin strip (normal, hot, disabled).
std::vector<TBitmap32> StripFrames(const char* ResID);
// Counts pixels of Pic inside R whose colour equals C exactly (alpha included).
int CountColor(const TBitmap32& Pic, const TRect& R, TColor32 C);
// Expects the opaque pixels of Frame to appear unchanged in Pic with Frame's top-left at (X, Y);
// returns how many opaque pixels were compared.
int ExpectFrameAt(const TBitmap32& Pic, const TBitmap32& Frame, int X, int Y);

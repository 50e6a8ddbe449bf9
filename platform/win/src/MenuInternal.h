// Native menus inside the window system: the menu objects and their items (MenuObjects.cpp), the
// "#32768" popup windows (MenuPopup.cpp), the popup's modal loop (MenuLoop.cpp) and the menu bar
// in the frame (MenuBar.cpp). What they share; not part of the interface (that is win/Menus.h).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "win/Menus.h"
#include "win/Windows.h"

namespace kxmenu {

// ----- menu objects and their items (MenuObjects.cpp) ----------------------------------------

struct TItem {
  UINT Type = MFT_STRING;
  UINT State = 0;
  UINT ID = 0;
  HMENU Sub = nullptr;
  HBITMAP Checked = nullptr;
  HBITMAP Unchecked = nullptr;
  HBITMAP Bitmap = nullptr;
  ULONG_PTR Data = 0;
  std::string Text;
};

struct TMenu {
  std::vector<TItem> Items;
  bool Popup = false;
};

TMenu* Get(HMENU h);  // null for an unknown or destroyed menu

inline bool IsSeparator(const TItem& it) { return (it.Type & MFT_SEPARATOR) != 0; }
inline bool IsEnabled(const TItem& it) { return (it.State & (MF_GRAYED | MF_DISABLED)) == 0; }

// The caption before a tab, and the shortcut text after it.
void SplitText(const std::string& s, std::string& label, std::string& shortcut);
std::string StripPrefix(const std::string& s);  // "&" marks dropped, "&&" kept as one
char Mnemonic(const std::string& s);            // the mnemonic character (lower case ASCII), or 0
LOGFONT MenuLogFont(bool bold);
UINT OwnerDrawState(const TItem& it, bool selected);  // ODS_ flags for WM_DRAWITEM
// The colour of an item's text: grey when disabled, the highlight text colour when selected.
COLORREF ItemTextColor(const TItem& it, bool selected);

// The first (or with `fromEnd` the last) item among the first `count` that is not a separator;
// -1 when there is none.
int FirstSelectable(const TMenu& m, int count, bool fromEnd);
// The next item that is not a separator stepping by `dir` (+1 or -1) from `from` among the first
// `count`, round the end; from outside them (-1) the first or the last. -1 when there is none.
int NextSelectable(const TMenu& m, int count, int from, int dir);

// Owner-drawn items: WM_MEASUREITEM to the owner, starting from the default size (the answer is
// capped at 0x7FFF each way), and WM_DRAWITEM.
void MeasureOwnerDrawn(HWND owner, const TItem& it, int& width, int& height);
void DrawOwnerDrawn(HWND owner, HMENU menu, const TItem& it, HDC dc, const RECT& rc, UINT action, bool selected);

// The menu font (bold for the default item), a transparent background and a text colour selected
// into a DC for drawing item text; all put back as they were when the scope ends.
class TMenuTextScope {
 public:
  TMenuTextScope(HDC dc, bool bold, COLORREF color);
  ~TMenuTextScope();
  TMenuTextScope(const TMenuTextScope&) = delete;
  TMenuTextScope& operator=(const TMenuTextScope&) = delete;

 private:
  HDC FDc;
  HFONT FFont;
  HGDIOBJ FOldFont;
  int FOldMode;
  COLORREF FOldColor;
};

// ----- the popup windows (MenuPopup.cpp) -------------------------------------------------------

inline constexpr char kMenuClass[] = "#32768";

struct TLevel {
  HMENU Menu = nullptr;
  HWND Wnd = nullptr;
  int Sel = -1;
  std::vector<int> Tops;
  std::vector<int> Heights;
  std::vector<int> Lefts;   // column of each item (MF_MENUBREAK starts a new one)
  std::vector<int> Widths;  // width of that column
  int Width = 0;
  int Height = 0;
  std::uint64_t FadeStart = 0;
};

struct TTracker {
  HWND Owner = nullptr;
  UINT Flags = 0;
  bool Notify = true;
  std::vector<TLevel> Levels;
  bool Done = false;
  bool Chosen = false;
  UINT Cmd = 0;
  bool Armed = false;      // a button went down inside the menu, or the mouse moved over an item
  int PendingLevel = -1;   // a sub-menu waiting for the hover delay
  HHOOK Hook = nullptr;
  POINT LastMouse{-100000, -100000};
  bool HasExclude = false;
  RECT Exclude{};  // TPMPARAMS rcExclude: the top menu keeps clear of it
  int ChosenLevel = -1;
  int ChosenIndex = -1;
  // Menu bar mode: the drop-down of item BarItem of the window's bar; SwitchTo asks the bar loop to
  // open another item's drop-down instead (-1: none), SwitchDir to step left/right.
  HWND BarWindow = nullptr;
  int BarItem = -1;
  int SwitchTo = -1;
  int SwitchDir = 0;
};

extern TTracker* gTrack;  // the menu being tracked, or null

RECT ItemRect(const TLevel& lv, int i);  // client coordinates of the level's window
// Opens `menu` as a new level (the top menu when parentLevel is -1) at the screen point.
bool OpenLevel(HMENU menu, int parentLevel, int parentIndex, int x, int y, bool selectFirst);
void CloseLevelsAbove(int level);
void Select(int level, int index, bool byMouse);
void OpenSelected(int level, bool selectFirst);  // the sub-menu of the selected item of `level`
void Choose(int level, int index);
// (level, item) under a screen point; level -1 when outside every menu window, item -1 off items.
std::pair<int, int> HitTest(POINT p);
// The chosen item's picture fades out in a window of its own after the menu has closed.
void StartSelectionFade(const TTracker& t);

// ----- the popup's modal loop (MenuLoop.cpp) ------------------------------------------------------

// What a drop-down of the menu bar reports back to the bar's loop.
struct TBarResult {
  HWND Window = nullptr;
  int Item = -1;
  int SwitchTo = -1;
  int SwitchDir = 0;
  bool Chosen = false;
  UINT Cmd = 0;
  bool Quit = false;
  WPARAM QuitCode = 0;
};

// The loop of TrackPopupMenuEx; with `bar`, one drop-down of the menu bar.
BOOL TrackInternal(HMENU menu, UINT flags, int x, int y, HWND hwnd, const TPMPARAMS* params, TBarResult* bar);

}  // namespace kxmenu

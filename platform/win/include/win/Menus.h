// Native menus: menu handles with items (strings, separators, owner-drawn items, sub-menus, check
// and radio marks, default items), menu bars attached to windows, and TrackPopupMenu's modal loop.
//
// An open menu is one window of class "#32768" per (sub)menu, created with CreateWindowEx (so a
// thread-wide WH_CALLWNDPROC hook sees its WM_CREATE) and painted through WM_NCPAINT (a 3-pixel
// frame), WM_ERASEBKGND and WM_PAINT; owner-drawn items are measured (WM_MEASUREITEM, defaults
// filled in first) and drawn (WM_DRAWITEM with a DC on the menu window) by the owner window. The
// owner receives WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_MENUSELECT, WM_ENTERIDLE,
// WM_MENUCHAR, WM_UNINITMENUPOPUP, the close notice WM_MENUSELECT (0xFFFF flags, menu 0),
// WM_EXITMENULOOP and finally WM_COMMAND (posted) unless TPM_NONOTIFY / TPM_RETURNCMD.
#pragma once

#include <vector>

#include "win/Windows.h"

constexpr UINT MF_INSERT = 0x0, MF_CHANGE = 0x80, MF_APPEND = 0x100, MF_DELETE = 0x200, MF_REMOVE = 0x1000,
               MF_BYCOMMAND = 0x0, MF_BYPOSITION = 0x400, MF_SEPARATOR = 0x800, MF_ENABLED = 0x0,
               MF_GRAYED = 0x1, MF_DISABLED = 0x2, MF_UNCHECKED = 0x0, MF_CHECKED = 0x8,
               MF_USECHECKBITMAPS = 0x200, MF_STRING = 0x0, MF_BITMAP = 0x4, MF_OWNERDRAW = 0x100,
               MF_POPUP = 0x10, MF_MENUBARBREAK = 0x20, MF_MENUBREAK = 0x40, MF_UNHILITE = 0x0,
               MF_HILITE = 0x80, MF_DEFAULT = 0x1000, MF_SYSMENU = 0x2000, MF_HELP = 0x4000,
               MF_RIGHTJUSTIFY = 0x4000, MF_MOUSESELECT = 0x8000;
constexpr UINT MFT_STRING = 0x0, MFT_BITMAP = 0x4, MFT_MENUBARBREAK = 0x20, MFT_MENUBREAK = 0x40,
               MFT_OWNERDRAW = 0x100, MFT_RADIOCHECK = 0x200, MFT_SEPARATOR = 0x800, MFT_RIGHTORDER = 0x2000,
               MFT_RIGHTJUSTIFY = 0x4000;
constexpr UINT MFS_ENABLED = 0x0, MFS_GRAYED = 0x3, MFS_DISABLED = 0x3, MFS_UNCHECKED = 0x0, MFS_CHECKED = 0x8,
               MFS_UNHILITE = 0x0, MFS_HILITE = 0x80, MFS_DEFAULT = 0x1000;
constexpr UINT MIIM_STATE = 0x1, MIIM_ID = 0x2, MIIM_SUBMENU = 0x4, MIIM_CHECKMARKS = 0x8, MIIM_TYPE = 0x10,
               MIIM_DATA = 0x20, MIIM_STRING = 0x40, MIIM_BITMAP = 0x80, MIIM_FTYPE = 0x100;
constexpr UINT TPM_LEFTBUTTON = 0x0, TPM_RIGHTBUTTON = 0x2, TPM_LEFTALIGN = 0x0, TPM_CENTERALIGN = 0x4,
               TPM_RIGHTALIGN = 0x8, TPM_TOPALIGN = 0x0, TPM_VCENTERALIGN = 0x10, TPM_BOTTOMALIGN = 0x20,
               TPM_HORIZONTAL = 0x0, TPM_VERTICAL = 0x40, TPM_NONOTIFY = 0x80, TPM_RETURNCMD = 0x100,
               TPM_RECURSE = 0x1, TPM_HORPOSANIMATION = 0x400, TPM_HORNEGANIMATION = 0x800,
               TPM_VERPOSANIMATION = 0x1000, TPM_VERNEGANIMATION = 0x2000, TPM_NOANIMATION = 0x4000,
               TPM_LAYOUTRTL = 0x8000;
constexpr UINT ODT_MENU = 1, ODT_LISTBOX = 2, ODT_COMBOBOX = 3, ODT_BUTTON = 4, ODT_STATIC = 5;
constexpr UINT ODA_DRAWENTIRE = 0x1, ODA_SELECT = 0x2, ODA_FOCUS = 0x4;
constexpr UINT ODS_SELECTED = 0x1, ODS_GRAYED = 0x2, ODS_DISABLED = 0x4, ODS_CHECKED = 0x8, ODS_FOCUS = 0x10,
               ODS_DEFAULT = 0x20, ODS_HOTLIGHT = 0x40, ODS_INACTIVE = 0x80, ODS_NOACCEL = 0x100,
               ODS_NOFOCUSRECT = 0x200, ODS_COMBOBOXEDIT = 0x1000;
// Messages a menu window answers (its procedure can be replaced; these keep working through it):
// MN_GETHMENU -> the menu shown; MN_SIZEWINDOW -> MAKELRESULT(width, height) of the window for its
// items; MN_SELECTITEM (position, -1 for none); MN_SELECTFIRSTVALIDITEM; MN_OPENHIERARCHY (opens the
// selected item's sub-menu, returns its window); MN_CLOSEHIERARCHY (closes the sub-menus of this
// window); MN_CANCELMENUS (ends the menu); MN_DBLCLK and MN_BUTTONUP (position) choose an item.
constexpr UINT MN_GETHMENU = 0x01E1, MN_SIZEWINDOW = 0x01E2, MN_OPENHIERARCHY = 0x01E3,
               MN_CLOSEHIERARCHY = 0x01E4, MN_SELECTITEM = 0x01E5, MN_CANCELMENUS = 0x01E6,
               MN_SELECTFIRSTVALIDITEM = 0x01E7, MN_GETPPOPUPMENU = 0x01EA, MN_FINDMENUWINDOWFROMPOINT = 0x01EB,
               MN_SHOWPOPUPWINDOW = 0x01EC, MN_BUTTONDOWN = 0x01ED, MN_MOUSEMOVE = 0x01EE, MN_BUTTONUP = 0x01EF,
               MN_SETTIMERTOOPENHIERARCHY = 0x01F0, MN_DBLCLK = 0x01F1;
constexpr LRESULT MNC_IGNORE = 0, MNC_CLOSE = 1, MNC_EXECUTE = 2, MNC_SELECT = 3;
constexpr WPARAM MSGF_DIALOGBOX = 0, MSGF_MENU = 2;
constexpr UINT MND_CONTINUE = 0, MND_ENDMENU = 1;

struct MEASUREITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  UINT itemID = 0;
  UINT itemWidth = 0;
  UINT itemHeight = 0;
  ULONG_PTR itemData = 0;
};
struct DRAWITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  UINT itemID = 0;
  UINT itemAction = 0;
  UINT itemState = 0;
  HWND hwndItem = nullptr;  // for menus: the HMENU
  HDC hDC = nullptr;
  RECT rcItem{};
  ULONG_PTR itemData = 0;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

struct MENUITEMINFO {
  UINT cbSize = sizeof(MENUITEMINFO);
  UINT fMask = 0;
  UINT fType = 0;
  UINT fState = 0;
  UINT wID = 0;
  HMENU hSubMenu = nullptr;
  HBITMAP hbmpChecked = nullptr;
  HBITMAP hbmpUnchecked = nullptr;
  ULONG_PTR dwItemData = 0;
  LPSTR dwTypeData = nullptr;  // UTF-8 text in, buffer out
  UINT cch = 0;                // bytes of the buffer (out: length of the text)
  HBITMAP hbmpItem = nullptr;
};
using MENUITEMINFOW = MENUITEMINFO;
using LPMENUITEMINFO = MENUITEMINFO*;
using LPCMENUITEMINFO = const MENUITEMINFO*;

struct TPMPARAMS {
  UINT cbSize = sizeof(TPMPARAMS);
  RECT rcExclude{};
};

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);  // sub-menus too
BOOL IsMenu(HMENU menu);
// newItem is the command id, or the sub-menu handle with MF_POPUP; item is UTF-8 text ('&' marks
// the mnemonic, a tab separates the shortcut text) unless MF_SEPARATOR/MF_OWNERDRAW/MF_BITMAP.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR newItem, LPCSTR item);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCSTR item);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCSTR item);
BOOL InsertMenuItem(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFO info);
BOOL GetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFO info);
BOOL SetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFO info);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);  // destroys a sub-menu
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);  // keeps a sub-menu
int GetMenuItemCount(HMENU menu);                         // -1 for an invalid menu
UINT GetMenuItemID(HMENU menu, int pos);                  // 0xFFFFFFFF for sub-menus and bad positions
HMENU GetSubMenu(HMENU menu, int pos);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);   // previous state or 0xFFFFFFFF
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);  // previous state or -1
UINT GetMenuState(HMENU menu, UINT item, UINT flags);     // 0xFFFFFFFF when not found
int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int maxCount, UINT flags);
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPos);
UINT GetMenuDefaultItem(HMENU menu, UINT byPos, UINT flags);
BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT hilite);
BOOL DrawMenuBar(HWND hwnd);
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
// The screen rectangle of an item of an open menu (hwnd is ignored, as with popup menus).
BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, RECT* rect);
int MenuItemFromPoint(HWND hwnd, HMENU menu, POINT screenPt);

// Modal: returns when an item is chosen or the menu is cancelled (Esc, a click outside, EndMenu,
// WM_CANCELMODE, the owner's destruction, WM_QUIT). With TPM_RETURNCMD the chosen id (0 when
// cancelled) is returned and no WM_COMMAND is sent; otherwise nonzero on success.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND hwnd, const RECT* rect);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND hwnd, const TPMPARAMS* params);
BOOL EndMenu();

inline BOOL AppendMenuW(HMENU m, UINT f, UINT_PTR n, LPCSTR i) { return AppendMenu(m, f, n, i); }
inline BOOL InsertMenuW(HMENU m, UINT p, UINT f, UINT_PTR n, LPCSTR i) { return InsertMenu(m, p, f, n, i); }
inline BOOL ModifyMenuW(HMENU m, UINT p, UINT f, UINT_PTR n, LPCSTR i) { return ModifyMenu(m, p, f, n, i); }
inline BOOL InsertMenuItemW(HMENU m, UINT i, BOOL b, LPCMENUITEMINFO mi) { return InsertMenuItem(m, i, b, mi); }
inline BOOL GetMenuItemInfoW(HMENU m, UINT i, BOOL b, LPMENUITEMINFO mi) { return GetMenuItemInfo(m, i, b, mi); }
inline BOOL SetMenuItemInfoW(HMENU m, UINT i, BOOL b, LPCMENUITEMINFO mi) { return SetMenuItemInfo(m, i, b, mi); }
inline int GetMenuStringW(HMENU m, UINT i, LPSTR b, int n, UINT f) { return GetMenuString(m, i, b, n, f); }

namespace kxwin {
// The menu windows open now, outermost first (empty when no menu is being tracked).
std::vector<HWND> OpenMenuWindows();
bool IsMenuTracking();
}  // namespace kxwin

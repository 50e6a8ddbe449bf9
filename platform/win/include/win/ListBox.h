// The window system's list box: the "ListBox" class (registered on first use). Items are UTF-8
// strings (or item data alone for owner-drawn lists without LBS_HASSTRINGS); lengths and buffers
// are in bytes. Owner-drawn lists ask their parent for item heights (WM_MEASUREITEM) and pictures
// (WM_DRAWITEM, CtlType ODT_LISTBOX, hwndItem the list box). Notifications reach the parent as
// WM_COMMAND with MAKEWPARAM(id, code) and the list box in lParam. Indexes are 32-bit throughout;
// the scroll bars carry item positions (columns for LBS_MULTICOLUMN, pixels for the horizontal
// extent), and SB_THUMBTRACK / SB_THUMBPOSITION take the 32-bit track position of a dragged bar.
#pragma once

#include "win/Menus.h"
#include "win/Windows.h"

// List box styles.
constexpr DWORD LBS_NOTIFY = 0x0001, LBS_SORT = 0x0002, LBS_NOREDRAW = 0x0004, LBS_MULTIPLESEL = 0x0008,
                LBS_OWNERDRAWFIXED = 0x0010, LBS_OWNERDRAWVARIABLE = 0x0020, LBS_HASSTRINGS = 0x0040,
                LBS_USETABSTOPS = 0x0080, LBS_NOINTEGRALHEIGHT = 0x0100, LBS_MULTICOLUMN = 0x0200,
                LBS_WANTKEYBOARDINPUT = 0x0400, LBS_EXTENDEDSEL = 0x0800, LBS_DISABLENOSCROLL = 0x1000,
                LBS_NODATA = 0x2000, LBS_NOSEL = 0x4000, LBS_COMBOBOX = 0x8000;
constexpr DWORD LBS_STANDARD = LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER;

// Messages.
constexpr UINT LB_ADDSTRING = 0x0180, LB_INSERTSTRING = 0x0181, LB_DELETESTRING = 0x0182,
               LB_SELITEMRANGEEX = 0x0183, LB_RESETCONTENT = 0x0184, LB_SETSEL = 0x0185, LB_SETCURSEL = 0x0186,
               LB_GETSEL = 0x0187, LB_GETCURSEL = 0x0188, LB_GETTEXT = 0x0189, LB_GETTEXTLEN = 0x018A,
               LB_GETCOUNT = 0x018B, LB_SELECTSTRING = 0x018C, LB_GETTOPINDEX = 0x018E, LB_FINDSTRING = 0x018F,
               LB_GETSELCOUNT = 0x0190, LB_GETSELITEMS = 0x0191, LB_GETHORIZONTALEXTENT = 0x0193,
               LB_SETHORIZONTALEXTENT = 0x0194, LB_SETCOLUMNWIDTH = 0x0195, LB_SETTOPINDEX = 0x0197,
               LB_GETITEMRECT = 0x0198, LB_GETITEMDATA = 0x0199, LB_SETITEMDATA = 0x019A,
               LB_SELITEMRANGE = 0x019B, LB_SETANCHORINDEX = 0x019C, LB_GETANCHORINDEX = 0x019D,
               LB_SETCARETINDEX = 0x019E, LB_GETCARETINDEX = 0x019F, LB_SETITEMHEIGHT = 0x01A0,
               LB_GETITEMHEIGHT = 0x01A1, LB_FINDSTRINGEXACT = 0x01A2, LB_SETCOUNT = 0x01A7,
               LB_INITSTORAGE = 0x01A8, LB_ITEMFROMPOINT = 0x01A9, LB_GETLISTBOXINFO = 0x01B2;
constexpr LRESULT LB_OKAY = 0, LB_ERR = -1, LB_ERRSPACE = -2;

// Notification codes (HIWORD of WM_COMMAND's wParam). LBN_SELCHANGE, LBN_DBLCLK and LBN_SELCANCEL
// need LBS_NOTIFY; the focus notifications are always sent.
constexpr WORD LBN_ERRSPACE = WORD(-2), LBN_SELCHANGE = 1, LBN_DBLCLK = 2, LBN_SELCANCEL = 3, LBN_SETFOCUS = 4,
               LBN_KILLFOCUS = 5;

// Sent to the parent by LBS_WANTKEYBOARDINPUT lists: wParam MAKEWPARAM(key or character, caret),
// lParam the list box. The answer: -2 handled, -1 default handling, >= 0 the item to move to.
constexpr UINT WM_VKEYTOITEM = 0x002E, WM_CHARTOITEM = 0x002F;

// Typed characters build a prefix that selects the first item beginning with it; a pause longer
// than this many milliseconds (of the window clock) starts a new prefix.
constexpr UINT kListBoxTypeAheadTimeout = 1000;
// The largest item height (LB_SETITEMHEIGHT refuses more).
constexpr int kListBoxMaxItemHeight = 255;

// LB_ITEMFROMPOINT answers MAKELRESULT(index, outside) like the classic list box, whose 16-bit
// field cannot name items beyond 65535; the full index is also kept in bits 32-63.
inline int ListBoxItemFromPointIndex(LRESULT r) { return int(std::int64_t(r) >> 32); }
inline bool ListBoxItemFromPointOutside(LRESULT r) { return HIWORD(std::uintptr_t(r)) != 0; }

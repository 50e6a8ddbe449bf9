// Common controls of the window system: notification headers, image lists, the header control
// ("SysHeader32") and the list view ("SysListView32"). Text is UTF-8; the W names are aliases.
#pragma once

#include "win/Windows.h"

// ---------------------------------------------------------------------------------------------
// Notifications (WM_NOTIFY: wParam = control id, lParam = NMHDR*)
// ---------------------------------------------------------------------------------------------
struct NMHDR {
  // The control that sent the notification, its id (also passed as wParam) and the notification
  // code.
  HWND hwndFrom = nullptr;
  UINT_PTR idFrom = 0;
  UINT code = 0;
};
using LPNMHDR = NMHDR*;

constexpr UINT NM_FIRST = 0u;
// Codes count down from zero and wrap as unsigned values, so NM_CLICK is 0xFFFFFFFE.
constexpr UINT NM_OUTOFMEMORY = NM_FIRST - 1, NM_CLICK = NM_FIRST - 2, NM_DBLCLK = NM_FIRST - 3,
               NM_RETURN = NM_FIRST - 4, NM_RCLICK = NM_FIRST - 5, NM_RDBLCLK = NM_FIRST - 6,
               NM_SETFOCUS = NM_FIRST - 7, NM_KILLFOCUS = NM_FIRST - 8, NM_CUSTOMDRAW = NM_FIRST - 12;

// ---------------------------------------------------------------------------------------------
// Image lists: equally sized 32-bit images (straight alpha), drawn blended.
// ---------------------------------------------------------------------------------------------
struct KxImageList;
using HIMAGELIST = KxImageList*;
// Flags for ImageList_Create.
constexpr UINT ILC_MASK = 0x1, ILC_COLOR32 = 0x20;
constexpr UINT ILD_NORMAL = 0x0, ILD_TRANSPARENT = 0x1;
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
// Adds the images of a 32-bit bitmap, one per cx columns; returns the first index or -1.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
int ImageList_AddBitmap32(HIMAGELIST list, const TBitmap32& image);
BOOL ImageList_Remove(HIMAGELIST list, int index);  // -1 removes all
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
// Passing -1 to ImageList_Remove clears the whole list.
inline BOOL ImageList_RemoveAll(HIMAGELIST list) { return ImageList_Remove(list, -1); }

// Both values have the top byte set, which RGB never produces, so neither can be mistaken for a
// real colour.
constexpr COLORREF CLR_NONE = 0xFFFFFFFF, CLR_DEFAULT = 0xFF000000;

// Class names to pass when creating the header and list view windows.
constexpr const char WC_HEADER[] = "SysHeader32";
constexpr const char WC_LISTVIEW[] = "SysListView32";

// ---------------------------------------------------------------------------------------------
// Header control
// ---------------------------------------------------------------------------------------------
constexpr DWORD HDS_HORZ = 0x0, HDS_BUTTONS = 0x2, HDS_HOTTRACK = 0x4, HDS_HIDDEN = 0x8, HDS_DRAGDROP = 0x40,
                HDS_FULLDRAG = 0x80;
// HDI_WIDTH and HDI_HEIGHT are the same bit, and both select cxy.
constexpr UINT HDI_WIDTH = 0x1, HDI_HEIGHT = 0x1, HDI_TEXT = 0x2, HDI_FORMAT = 0x4, HDI_LPARAM = 0x8,
               HDI_IMAGE = 0x20, HDI_ORDER = 0x80;
// fmt & HDF_JUSTIFYMASK gives the alignment; for example, 0x4002 (HDF_STRING | HDF_CENTER) & 0x3 =
// 2, which is HDF_CENTER.
constexpr int HDF_LEFT = 0x0, HDF_RIGHT = 0x1, HDF_CENTER = 0x2, HDF_JUSTIFYMASK = 0x3, HDF_IMAGE = 0x800,
              HDF_BITMAP_ON_RIGHT = 0x1000, HDF_STRING = 0x4000;
// Only the fields whose HDI_ bit is set in mask are read or written: cxy for HDI_WIDTH, pszText
// and cchTextMax for HDI_TEXT, fmt, lParam and iImage for their bits, and iOrder for HDI_ORDER.
struct HDITEM {
  UINT mask = 0;
  int cxy = 0;
  LPSTR pszText = nullptr;
  HBITMAP hbm = nullptr;
  int cchTextMax = 0;
  int fmt = 0;
  LPARAM lParam = 0;
  int iImage = 0;
  // Display position of the item, which can differ from its index once items are reordered.
  int iOrder = 0;
};
using HDITEMW = HDITEM;
using LPHDITEM = HDITEM*;
struct HDLAYOUT {
  RECT* prc = nullptr;         // in: the parent's client area; out: what is left below the header
  WINDOWPOS* pwpos = nullptr;  // out: where the header goes
};
constexpr UINT HHT_NOWHERE = 0x1, HHT_ONHEADER = 0x2, HHT_ONDIVIDER = 0x4, HHT_ONDIVOPEN = 0x8,
               HHT_ABOVE = 0x100, HHT_BELOW = 0x200, HHT_TORIGHT = 0x400, HHT_TOLEFT = 0x800;
// For HDM_HITTEST, pt is the input, and flags and iItem are the output; iItem starts at -1.
struct HDHITTESTINFO {
  POINT pt{};
  UINT flags = 0;
  int iItem = -1;
};
// Header messages take consecutive offsets from 0x1200 with gaps, so HDM_ORDERTOINDEX is 0x120F.
constexpr UINT HDM_FIRST = 0x1200;
constexpr UINT HDM_GETITEMCOUNT = HDM_FIRST + 0, HDM_INSERTITEM = HDM_FIRST + 1, HDM_DELETEITEM = HDM_FIRST + 2,
               HDM_GETITEM = HDM_FIRST + 3, HDM_SETITEM = HDM_FIRST + 4, HDM_LAYOUT = HDM_FIRST + 5,
               HDM_HITTEST = HDM_FIRST + 6, HDM_GETITEMRECT = HDM_FIRST + 7, HDM_SETIMAGELIST = HDM_FIRST + 8,
               HDM_GETIMAGELIST = HDM_FIRST + 9, HDM_ORDERTOINDEX = HDM_FIRST + 15,
               HDM_GETORDERARRAY = HDM_FIRST + 17, HDM_SETORDERARRAY = HDM_FIRST + 18;
constexpr UINT HDM_INSERTITEMW = HDM_INSERTITEM, HDM_GETITEMW = HDM_GETITEM, HDM_SETITEMW = HDM_SETITEM;
// Width of the grip around a divider: a point within HEADER_DIVIDER_GRIP pixels left of an item's
// right edge, or less than that right of it, is on the divider.
constexpr int HEADER_DIVIDER_GRIP = 4;

// Header notifications start at 0u - 300u = 0xFFFFFED4 and count down, so HDN_ITEMCLICK is
// 0xFFFFFED2; this keeps them apart from the NM_ codes and the list view's LVN_ range.
constexpr UINT HDN_FIRST = 0u - 300u;
constexpr UINT HDN_ITEMCHANGING = HDN_FIRST - 0, HDN_ITEMCHANGED = HDN_FIRST - 1, HDN_ITEMCLICK = HDN_FIRST - 2,
               HDN_ITEMDBLCLICK = HDN_FIRST - 3, HDN_DIVIDERDBLCLICK = HDN_FIRST - 5,
               HDN_BEGINTRACK = HDN_FIRST - 6, HDN_ENDTRACK = HDN_FIRST - 7, HDN_TRACK = HDN_FIRST - 8;
constexpr UINT HDN_ITEMCHANGINGW = HDN_ITEMCHANGING, HDN_ITEMCHANGEDW = HDN_ITEMCHANGED,
               HDN_ITEMCLICKW = HDN_ITEMCLICK, HDN_DIVIDERDBLCLICKW = HDN_DIVIDERDBLCLICK,
               HDN_BEGINTRACKW = HDN_BEGINTRACK, HDN_ENDTRACKW = HDN_ENDTRACK, HDN_TRACKW = HDN_TRACK;
// hdr comes first, so the address of an NMHEADER can travel as the NMHDR* in lParam and be cast
// back once code is checked.
struct NMHEADER {
  NMHDR hdr;
  int iItem = -1;
  int iButton = 0;
  // Item data that goes with the notification; it may be left null.
  HDITEM* pitem = nullptr;
};
using LPNMHEADER = NMHEADER*;

// ---------------------------------------------------------------------------------------------
// List view
// ---------------------------------------------------------------------------------------------
constexpr DWORD LVS_ICON = 0x0, LVS_REPORT = 0x1, LVS_SMALLICON = 0x2, LVS_LIST = 0x3, LVS_TYPEMASK = 0x3,
                LVS_SINGLESEL = 0x4, LVS_SHOWSELALWAYS = 0x8, LVS_SORTASCENDING = 0x10,
                LVS_SORTDESCENDING = 0x20, LVS_SHAREIMAGELISTS = 0x40, LVS_NOLABELWRAP = 0x80,
                LVS_AUTOARRANGE = 0x100, LVS_EDITLABELS = 0x200, LVS_OWNERDATA = 0x1000,
                LVS_NOSCROLL = 0x2000, LVS_NOCOLUMNHEADER = 0x4000, LVS_NOSORTHEADER = 0x8000;
// Extended styles live in their own word, set with LVM_SETEXTENDEDLISTVIEWSTYLE, so their bits can
// repeat LVS_ values; 0x1 is both LVS_REPORT and LVS_EX_GRIDLINES.
constexpr DWORD LVS_EX_GRIDLINES = 0x1, LVS_EX_HEADERDRAGDROP = 0x10, LVS_EX_FULLROWSELECT = 0x20;

// LVIF_ bits make up LVITEM::mask and choose which of its fields are used.
constexpr UINT LVIF_TEXT = 0x1, LVIF_IMAGE = 0x2, LVIF_PARAM = 0x4, LVIF_STATE = 0x8, LVIF_INDENT = 0x10;
// Item state bits, which can be combined; they go in LVITEM::state and stateMask.
constexpr UINT LVIS_FOCUSED = 0x1, LVIS_SELECTED = 0x2, LVIS_CUT = 0x4, LVIS_DROPHILITED = 0x8;
// The text of an item or sub-item asked from the parent through LVN_GETDISPINFO.
inline LPSTR LPSTR_TEXTCALLBACK() { return reinterpret_cast<LPSTR>(-1); }
constexpr int I_IMAGECALLBACK = -1, I_IMAGENONE = -2;
// iSubItem 0 addresses the item itself and higher values its columns, and only the fields named in
// mask are read or written.
struct LVITEM {
  UINT mask = 0;
  int iItem = 0;
  int iSubItem = 0;
  UINT state = 0;
  // Only the state bits set here are read or changed.
  UINT stateMask = 0;
  LPSTR pszText = nullptr;
  int cchTextMax = 0;
  int iImage = 0;
  LPARAM lParam = 0;
  int iIndent = 0;
};
using LVITEMW = LVITEM;
using LPLVITEM = LVITEM*;

// Each LVCF_ bit selects one LVCOLUMN field for LVM_GETCOLUMN, LVM_SETCOLUMN and LVM_INSERTCOLUMN.
constexpr UINT LVCF_FMT = 0x1, LVCF_WIDTH = 0x2, LVCF_TEXT = 0x4, LVCF_SUBITEM = 0x8, LVCF_IMAGE = 0x10,
               LVCF_ORDER = 0x20;
// These values equal the matching HDF_ values: LEFT 0, RIGHT 1, CENTER 2, mask 0x3 and IMAGE
// 0x800.
constexpr int LVCFMT_LEFT = 0x0, LVCFMT_RIGHT = 0x1, LVCFMT_CENTER = 0x2, LVCFMT_JUSTIFYMASK = 0x3,
              LVCFMT_IMAGE = 0x800;
struct LVCOLUMN {
  UINT mask = 0;
  int fmt = 0;
  int cx = 0;
  LPSTR pszText = nullptr;
  int cchTextMax = 0;
  int iSubItem = 0;
  int iImage = 0;
  int iOrder = 0;
};
using LVCOLUMNW = LVCOLUMN;
using LPLVCOLUMN = LVCOLUMN*;
// Negative values that LVM_SETCOLUMNWIDTH can take in place of a pixel width.
constexpr int LVSCW_AUTOSIZE = -1, LVSCW_AUTOSIZE_USEHEADER = -2;

constexpr int LVIR_BOUNDS = 0, LVIR_ICON = 1, LVIR_LABEL = 2, LVIR_SELECTBOUNDS = 3;
// LVHT_ONITEM is 0x2 | 0x4 | 0x8, so flags & LVHT_ONITEM is non-zero for a hit on any part of an
// item.
constexpr UINT LVHT_NOWHERE = 0x1, LVHT_ONITEMICON = 0x2, LVHT_ONITEMLABEL = 0x4, LVHT_ONITEMSTATEICON = 0x8,
               LVHT_ONITEM = 0xE, LVHT_ABOVE = 0x8, LVHT_BELOW = 0x10, LVHT_TORIGHT = 0x20, LVHT_TOLEFT = 0x40;
// Filled by LVM_HITTEST and LVM_SUBITEMHITTEST from pt; iItem starts at -1.
struct LVHITTESTINFO {
  POINT pt{};
  UINT flags = 0;
  int iItem = -1;
  int iSubItem = 0;
};
// Search flags for LVM_GETNEXTITEM; LVNI_ALL is 0, so it adds no condition.
constexpr UINT LVNI_ALL = 0x0, LVNI_FOCUSED = 0x1, LVNI_SELECTED = 0x2, LVNI_ABOVE = 0x100, LVNI_BELOW = 0x200,
               LVNI_TOLEFT = 0x400, LVNI_TORIGHT = 0x800;
// Slots for LVM_SETIMAGELIST and LVM_GETIMAGELIST.
constexpr UINT LVSIL_NORMAL = 0, LVSIL_SMALL = 1, LVSIL_STATE = 2;
constexpr UINT LVSICF_NOINVALIDATEALL = 0x1, LVSICF_NOSCROLL = 0x2;

// List view messages are offsets from 0x1000; for example, LVM_GETITEMRECT is 0x100E and
// LVM_CANCELEDITLABEL is 0x10B3.
constexpr UINT LVM_FIRST = 0x1000;
constexpr UINT LVM_GETBKCOLOR = LVM_FIRST + 0, LVM_SETBKCOLOR = LVM_FIRST + 1, LVM_GETIMAGELIST = LVM_FIRST + 2,
               LVM_SETIMAGELIST = LVM_FIRST + 3, LVM_GETITEMCOUNT = LVM_FIRST + 4, LVM_GETITEM = LVM_FIRST + 5,
               LVM_SETITEM = LVM_FIRST + 6, LVM_INSERTITEM = LVM_FIRST + 7, LVM_DELETEITEM = LVM_FIRST + 8,
               LVM_DELETEALLITEMS = LVM_FIRST + 9, LVM_GETNEXTITEM = LVM_FIRST + 12,
               LVM_GETITEMRECT = LVM_FIRST + 14, LVM_HITTEST = LVM_FIRST + 18,
               LVM_ENSUREVISIBLE = LVM_FIRST + 19, LVM_SCROLL = LVM_FIRST + 20, LVM_REDRAWITEMS = LVM_FIRST + 21,
               LVM_EDITLABEL = LVM_FIRST + 23, LVM_GETEDITCONTROL = LVM_FIRST + 24,
               LVM_GETCOLUMN = LVM_FIRST + 25, LVM_SETCOLUMN = LVM_FIRST + 26, LVM_INSERTCOLUMN = LVM_FIRST + 27,
               LVM_DELETECOLUMN = LVM_FIRST + 28, LVM_GETCOLUMNWIDTH = LVM_FIRST + 29,
               LVM_SETCOLUMNWIDTH = LVM_FIRST + 30, LVM_GETHEADER = LVM_FIRST + 31,
               LVM_GETVIEWRECT = LVM_FIRST + 34, LVM_GETTEXTCOLOR = LVM_FIRST + 35,
               LVM_SETTEXTCOLOR = LVM_FIRST + 36, LVM_GETTOPINDEX = LVM_FIRST + 39,
               LVM_GETCOUNTPERPAGE = LVM_FIRST + 40, LVM_GETORIGIN = LVM_FIRST + 41,
               LVM_SETITEMSTATE = LVM_FIRST + 43, LVM_GETITEMSTATE = LVM_FIRST + 44,
               LVM_GETITEMTEXT = LVM_FIRST + 45, LVM_SETITEMTEXT = LVM_FIRST + 46,
               LVM_SETITEMCOUNT = LVM_FIRST + 47, LVM_GETSELECTEDCOUNT = LVM_FIRST + 50,
               LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54, LVM_GETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 55,
               LVM_GETSUBITEMRECT = LVM_FIRST + 56, LVM_SUBITEMHITTEST = LVM_FIRST + 57,
               LVM_SETCOLUMNORDERARRAY = LVM_FIRST + 58, LVM_GETCOLUMNORDERARRAY = LVM_FIRST + 59,
               LVM_GETSELECTIONMARK = LVM_FIRST + 66, LVM_SETSELECTIONMARK = LVM_FIRST + 67,
               LVM_CANCELEDITLABEL = LVM_FIRST + 179;
constexpr UINT LVM_GETITEMW = LVM_GETITEM, LVM_SETITEMW = LVM_SETITEM, LVM_INSERTITEMW = LVM_INSERTITEM,
               LVM_GETCOLUMNW = LVM_GETCOLUMN, LVM_SETCOLUMNW = LVM_SETCOLUMN,
               LVM_INSERTCOLUMNW = LVM_INSERTCOLUMN, LVM_GETITEMTEXTW = LVM_GETITEMTEXT,
               LVM_SETITEMTEXTW = LVM_SETITEMTEXT, LVM_EDITLABELW = LVM_EDITLABEL;

// Starts at 0u - 100u = 0xFFFFFF9C and counts down, so LVN_GETDISPINFO is 0xFFFFFF6A.
constexpr UINT LVN_FIRST = 0u - 100u;
constexpr UINT LVN_ITEMCHANGING = LVN_FIRST - 0, LVN_ITEMCHANGED = LVN_FIRST - 1, LVN_INSERTITEM = LVN_FIRST - 2,
               LVN_DELETEITEM = LVN_FIRST - 3, LVN_DELETEALLITEMS = LVN_FIRST - 4,
               LVN_BEGINLABELEDIT = LVN_FIRST - 5, LVN_ENDLABELEDIT = LVN_FIRST - 6,
               LVN_COLUMNCLICK = LVN_FIRST - 8, LVN_ODCACHEHINT = LVN_FIRST - 13,
               LVN_ITEMACTIVATE = LVN_FIRST - 14, LVN_GETDISPINFO = LVN_FIRST - 50,
               LVN_KEYDOWN = LVN_FIRST - 55;
constexpr UINT LVN_GETDISPINFOW = LVN_GETDISPINFO, LVN_BEGINLABELEDITW = LVN_BEGINLABELEDIT,
               LVN_ENDLABELEDITW = LVN_ENDLABELEDIT;
// hdr comes first, so a pointer to this struct can be passed as the NMHDR* of WM_NOTIFY.
struct NMLISTVIEW {
  NMHDR hdr;
  int iItem = -1;
  int iSubItem = 0;
  UINT uNewState = 0;
  UINT uOldState = 0;
  UINT uChanged = 0;
  POINT ptAction{};
  LPARAM lParam = 0;
};
using LPNMLISTVIEW = NMLISTVIEW*;
// Repeats NMLISTVIEW's members in the same order and adds uKeyFlags after them.
struct NMITEMACTIVATE {
  NMHDR hdr;
  int iItem = -1;
  int iSubItem = 0;
  UINT uNewState = 0;
  UINT uOldState = 0;
  UINT uChanged = 0;
  POINT ptAction{};
  LPARAM lParam = 0;
  UINT uKeyFlags = 0;
};
// item.iItem and item.iSubItem name the cell being asked about, and item.mask names the fields
// wanted.
struct NMLVDISPINFO {
  NMHDR hdr;
  LVITEM item;
};
using NMLVDISPINFOW = NMLVDISPINFO;
// wVKey is the key code of the pressed key.
struct NMLVKEYDOWN {
  NMHDR hdr;
  WORD wVKey = 0;
  UINT flags = 0;
};
// The range of items from iFrom to iTo, sent with LVN_ODCACHEHINT.
struct NMLVCACHEHINT {
  NMHDR hdr;
  int iFrom = 0;
  int iTo = 0;
};

// The list view ("SysListView32"): items with sub-items shown as large icons, small icons, a
// column-wise list or report rows under a "SysHeader32" child. Owner-data lists (LVS_OWNERDATA)
// keep no items: the parent gives each visible cell's text through LVN_GETDISPINFO, and only the
// states that are set are stored, so any work is bounded by the visible rows. The window scroll
// bars carry the position: report view vertically in rows and horizontally in pixels, list view
// horizontally in columns, icon views in pixels.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "WinCore.h"
#include "win/CommCtrl.h"
#include "win/TextDraw.h"

namespace kxwin::detail {
namespace {

// The width every list-view column uses until LVM_SETCOLUMNWIDTH changes it. In list view that
// message sets this one shared width, not a per-column width.
constexpr int kListColumnDefault = 100;  // list view column width until LVM_SETCOLUMNWIDTH
constexpr int kSmallIconCell = 160;      // small-icon view cell width
constexpr int kIconCellMin = 76;         // icon view cell width at least
constexpr int kCellPad = 6;              // text inset inside a report cell
constexpr int kWheelLines = 3;           // rows per wheel notch
constexpr int kTextMax = 1024;           // buffer offered through LVN_GETDISPINFO

// One report column. SubItem names which item text the column shows, so it can differ from the
// column's index. Fmt's LVCFMT_IMAGE bit decides whether the header item gets HDF_IMAGE. Width is
// kept at zero or more by WriteColumn and SetColumnWidth.
struct LvColumn {
  int Fmt = LVCFMT_LEFT;
  int Width = 0;
  std::string Text;
  int SubItem = 0;
  int Image = -1;
};

// One stored item, used only when the list lacks LVS_OWNERDATA. With TextCallback set, Text stays
// empty and the text is asked of the parent through LVN_GETDISPINFO. SubCallback does the same per
// sub-item. Both Sub vectors grow only when SetItem writes a sub-item. Image may be
// I_IMAGECALLBACK, which ItemImage turns into a request.
struct LvItem {
  std::string Text;
  bool TextCallback = false;
  std::vector<std::string> Sub;  // sub-item 1.. at index 0..
  std::vector<bool> SubCallback;
  int Image = 0;
  LPARAM Param = 0;
  // LVIS_ bits. After insertion only PutState writes them, called from SetState, so focus and
  // selection changes pass through its notifications.
  UINT State = 0;
  int Indent = 0;
};

// All per-window data, held by the ControlStates registry from WM_NCCREATE until WM_NCDESTROY. Any
// call that sends a message out may let the window be destroyed. That includes notifications and
// header messages. Callers therefore fetch the pointer again through StateOf afterwards instead of
// keeping the old one.
struct LvState {
  HWND Header = nullptr;
  DWORD ExStyle = 0;
  std::vector<LvColumn> Cols;
  std::vector<int> Order;  // display position -> column
  std::vector<LvItem> Items;
  // Item count of an owner-data list. LVM_SETITEMCOUNT sets it and DeleteItem lowers it; Items
  // stays empty in that mode.
  int OdCount = 0;
  std::map<int, UINT> OdStates;  // owner data: items whose state is not 0
  // Index of the focused item or -1. SetState keeps it in step with the LVIS_FOCUSED bits, and
  // insertion and deletion shift it.
  int Focus = -1;
  int Mark = -1;  // selection anchor
  int Top = 0;    // report: first row shown; list: first column shown
  int XOff = 0;   // report and icon views: pixels scrolled left
  int YOff = 0;   // icon views: pixels scrolled up
  int ListTop = 0;  // report: where the rows start (below the header)
  // One width shared by every list-view column, in pixels. SetColumnWidth in list view changes
  // only this value.
  int ListColWidth = kListColumnDefault;
  HFONT Font = nullptr;
  HIMAGELIST Large = nullptr, Small = nullptr, StateImages = nullptr;
  COLORREF BkColor = CLR_DEFAULT, TextColor = CLR_DEFAULT;
  // Wheel delta that does not yet make a whole notch. It is carried from one WM_MOUSEWHEEL to the
  // next.
  int WheelRest = 0;
  // Guards UpdateBars against re-entry. SetScrollInfo can resize the client area and so send
  // WM_SIZE, whose handler calls UpdateBars again.
  bool InBarUpdate = false;
  bool Pressed = false;  // left button went down in the window
  // The label-edit child and the item it edits. BeginEdit sets both, and EndEdit clears them
  // before the edit window goes away.
  HWND Edit = nullptr;
  int EditItem = -1;
  // Font height from MeasureFont. The 13 holds only until WM_CREATE measures the real font.
  int TextHeight = 13;
};

// A function-local static, so the registry is built on first use whatever the order of static
// initialization across files.
ControlStates<LvState>& States() {
  static ControlStates<LvState> m;
  return m;
}
LvState* StateOf(HWND h) { return States().Find(h); }

DWORD StyleOf(HWND h) { return DWORD(GetWindowLongPtr(h, GWL_STYLE)); }
DWORD ViewOf(HWND h) { return StyleOf(h) & LVS_TYPEMASK; }
bool OwnerData(HWND h) { return (StyleOf(h) & LVS_OWNERDATA) != 0; }

// Item count for either mode. Range checks go through this rather than Items.size(), so owner-data
// lists are covered as well.
int Count(HWND h, const LvState& s) { return OwnerData(h) ? s.OdCount : int(s.Items.size()); }

RECT Client(HWND h) {
  RECT c{};
  GetClientRect(h, &c);
  return c;
}

// Reads tmHeight of the set font, or of DEFAULT_GUI_FONT when none is set. It keeps at least 1.
void MeasureFont(HWND h, LvState& s) {
  HDC dc = GetDC(h);
  HGDIOBJ old = SelectObject(dc, s.Font ? HGDIOBJ(s.Font) : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  s.TextHeight = std::max<int>(1, int(tm.tmHeight));
}

// Icon size of an image list, or fallback by fallback when there is no list. Callers pass 16 for
// small and 32 for large images.
SIZE IconSize(HIMAGELIST l, int fallback) {
  int cx = fallback, cy = fallback;
  if (l) ImageList_GetIconSize(l, &cx, &cy);
  return SIZE{cx, cy};
}

// Font height plus 4, raised to the small icon height plus 1 when a small list is set. A 13-pixel
// font gives 17, and 16-pixel small icons keep it at 17. Report, list and small-icon rows all use
// this height.
int RowHeight(const LvState& s) {
  int h = s.TextHeight + 4;
  if (s.Small) h = std::max(h, int(IconSize(s.Small, 16).cy) + 1);
  return h;
}

// Sum of all column widths, with negatives counted as 0. Display order does not matter, so this is
// both the report row width and the horizontal scroll extent.
int TotalWidth(const LvState& s) {
  int w = 0;
  for (const LvColumn& c : s.Cols) w += std::max(0, c.Width);
  return w;
}

// Icon and small-icon cells, row by row.
SIZE Cell(HWND h, const LvState& s) {
  // An icon cell is icon width plus 20 wide, but at least kIconCellMin. Its height holds the icon,
  // one text line and padding. With 32-pixel icons and a 13-pixel font the cell is 76 by 57.
  if (ViewOf(h) == LVS_ICON) {
    SIZE ic = IconSize(s.Large, 32);
    return SIZE{std::max<LONG>(kIconCellMin, ic.cx + 20), ic.cy + s.TextHeight + 12};
  }
  return SIZE{kSmallIconCell, RowHeight(s)};
}
// How many cells fit across the client width, never less than 1. A narrow window still lays items
// out one per row, and later divisions by this value stay defined.
int CellsPerRow(HWND h, const LvState& s) {
  return std::max<int>(1, Client(h).Width() / std::max<LONG>(1, Cell(h, s).cx));
}
// List view fills columns top to bottom. A 170-pixel client with 17-pixel rows holds 10 items per
// column.
int RowsPerColumn(HWND h, const LvState& s) { return std::max(1, Client(h).Height() / RowHeight(s)); }
// Columns needed for all items, rounded up: 25 items at 10 per column need 3.
int ListColumns(HWND h, const LvState& s) {
  int rpc = RowsPerColumn(h, s);
  return (Count(h, s) + rpc - 1) / rpc;
}
// Columns that fit wholly across the client, at least 1. The list's horizontal range ends once the
// last column falls within these.
int FullListColumns(HWND h, const LvState& s) {
  return std::max(1, Client(h).Width() / std::max(1, s.ListColWidth));
}

// Whole rows between the header and the bottom edge.
int RowsPerPage(HWND h, const LvState& s) {
  // A partly shown last row is not counted. A header ending at 20 and a bottom edge at 200, with
  // 17-pixel rows, gives 10.
  return std::max(0, (Client(h).Bottom - s.ListTop) / RowHeight(s));
}

// Items per page: whole report rows, or the items in fully visible list columns. Icon views count
// every item, as if they were one page.
int CountPerPage(HWND h, const LvState& s) {
  switch (ViewOf(h)) {
    case LVS_REPORT: return RowsPerPage(h, s);
    case LVS_LIST: return RowsPerColumn(h, s) * FullListColumns(h, s);
    default: return Count(h, s);
  }
}

// Rows of cells times cell height: 10 icons at 3 per row need 4 rows.
int ContentHeight(HWND h, const LvState& s) {
  int rows = (Count(h, s) + CellsPerRow(h, s) - 1) / CellsPerRow(h, s);
  return rows * Cell(h, s).cy;
}

// The whole item in client coordinates (report: the row across every column).
RECT Bounds(HWND h, const LvState& s, int i) {
  switch (ViewOf(h)) {
    case LVS_REPORT: {
      int rh = RowHeight(s);
      // Rows are placed relative to Top. An item above the first shown row therefore gets a top
      // above ListTop, and a negative one if far enough up.
      int top = s.ListTop + (i - s.Top) * rh;
      return RECT{-s.XOff, top, -s.XOff + TotalWidth(s), top + rh};
    }
    case LVS_LIST: {
      int rpc = RowsPerColumn(h, s), rh = RowHeight(s);
      // The column is i / rpc, offset by the first shown column, and the row is i % rpc. With 10
      // rows per column, item 23 is in column 2, row 3.
      int x = (i / rpc - s.Top) * s.ListColWidth, y = (i % rpc) * rh;
      return RECT{x, y, x + s.ListColWidth, y + rh};
    }
    default: {
      SIZE c = Cell(h, s);
      int cpr = CellsPerRow(h, s);
      // Cells run left to right and then wrap. With 3 per row, item 7 sits in column 1 of row 2,
      // shifted by both scroll offsets.
      int x = (i % cpr) * c.cx - s.XOff, y = (i / cpr) * c.cy - s.YOff;
      return RECT{x, y, x + c.cx, y + c.cy};
    }
  }
}

// Left and right edge of column `col` in client coordinates (report view).
RECT ColumnSpan(const LvState& s, int col) {
  int x = -s.XOff;
  for (int pos = 0; pos < int(s.Order.size()); ++pos) {
    int c = s.Order[std::size_t(pos)];
    int w = std::max(0, s.Cols[std::size_t(c)].Width);
    // Only Left and Right are filled; callers take Top and Bottom from the row. A column missing
    // from Order gives an empty rectangle.
    if (c == col) return RECT{x, 0, x + w, 0};
    x += w;
  }
  return RECT{};
}

// Splits an item's bounds into icon and label parts for LVIR_ICON, LVIR_LABEL and
// LVIR_SELECTBOUNDS. Any other code gives the whole bounds. Icon view stacks a centered icon above
// the label. The other views put the small icon at the left with the label after it.
RECT ItemPart(HWND h, const LvState& s, int i, int code) {
  RECT b = Bounds(h, s, i);
  DWORD view = ViewOf(h);
  if (view == LVS_ICON) {
    SIZE ic = IconSize(s.Large, 32);
    int cx = (b.Left + b.Right) / 2;
    // The icon is centered horizontally, 4 pixels below the cell top. The label starts 2 pixels
    // under the icon and is one text line plus 4 high.
    RECT icon{cx - ic.cx / 2, b.Top + 4, cx - ic.cx / 2 + ic.cx, b.Top + 4 + ic.cy};
    RECT label{b.Left + 2, icon.Bottom + 2, b.Right - 2, icon.Bottom + 2 + s.TextHeight + 4};
    if (code == LVIR_ICON) return icon;
    if (code == LVIR_LABEL) return label;
    return b;
  }
  // imgW is 0 without a small image list. The icon part is then empty, and the label starts right
  // after the 2-pixel inset.
  int imgW = s.Small ? int(IconSize(s.Small, 16).cx) : 0;
  int left = b.Left;
  int right = view == LVS_REPORT ? left + (s.Cols.empty() ? 0 : std::max(0, s.Cols[0].Width)) : b.Right;
  // In report view both parts are limited to column 0, taken at its display position through
  // ColumnSpan. A reordered column 0 still holds the icon and label.
  if (view == LVS_REPORT && !s.Cols.empty()) {
    RECT span = ColumnSpan(s, 0);
    left = span.Left;
    right = span.Right;
  }
  // The icon part never passes the right limit, even when column 0 is narrower than the icon.
  RECT icon{left + 2, b.Top, std::min(right, left + 2 + imgW), b.Bottom};
  RECT label{icon.Right + (imgW ? 2 : 0), b.Top, right, b.Bottom};
  switch (code) {
    case LVIR_ICON: return icon;
    case LVIR_LABEL: return label;
    case LVIR_SELECTBOUNDS: return RECT{icon.Left, b.Top, right, b.Bottom};
    default: return b;
  }
}

HWND ParentOf(HWND h) { return GetParent(h); }

// Fills the common header with this control's handle, its control ID and the code, then sends
// WM_NOTIFY to the parent. Without a parent the answer is 0, which callers read as no refusal.
LRESULT SendNotify(HWND h, NMHDR& hdr, UINT code) {
  hdr.hwndFrom = h;
  hdr.idFrom = UINT_PTR(GetDlgCtrlID(h));
  hdr.code = code;
  HWND p = ParentOf(h);
  return p ? SendMessage(p, WM_NOTIFY, WPARAM(hdr.idFrom), reinterpret_cast<LPARAM>(&hdr)) : 0;
}

// Packs an NMLISTVIEW for item-change, insert, delete, delete-all and column-click codes. Its
// return value is read after LVN_ITEMCHANGING and LVN_DELETEALLITEMS.
LRESULT NotifyItem(HWND h, UINT code, int item, int sub, UINT newState, UINT oldState, UINT changed,
                   LPARAM param = 0) {
  NMLISTVIEW nm;
  nm.iItem = item;
  nm.iSubItem = sub;
  nm.uNewState = newState;
  nm.uOldState = oldState;
  nm.uChanged = changed;
  nm.lParam = param;
  return SendNotify(h, nm.hdr, code);
}

// uKeyFlags gets bit 0x4 when Shift is down and 0x1 when Ctrl is down. Both are read from the key
// state at the moment of the notification.
void NotifyActivate(HWND h, UINT code, int item, int sub, POINT pt) {
  NMITEMACTIVATE nm;
  nm.iItem = item;
  nm.iSubItem = sub;
  nm.ptAction = pt;
  if (GetKeyState(VK_SHIFT) < 0) nm.uKeyFlags |= 0x4;
  if (GetKeyState(VK_CONTROL) < 0) nm.uKeyFlags |= 0x1;
  SendNotify(h, nm.hdr, code);
}

// ----- texts ---------------------------------------------------------------------------------
std::string AskText(HWND h, int item, int sub) {
  char buffer[kTextMax];
  buffer[0] = 0;
  NMLVDISPINFO di;
  di.item.mask = LVIF_TEXT;
  di.item.iItem = item;
  di.item.iSubItem = sub;
  di.item.pszText = buffer;
  di.item.cchTextMax = kTextMax;
  SendNotify(h, di.hdr, LVN_GETDISPINFO);
  // The parent may point pszText at its own text.
  if (!di.item.pszText || di.item.pszText == LPSTR_TEXTCALLBACK()) return std::string();
  // When the parent wrote into the offered buffer, the last byte is forced to 0. A parent that
  // filled all kTextMax bytes still yields a terminated string.
  if (di.item.pszText == buffer) {
    buffer[kTextMax - 1] = 0;
    return std::string(buffer);
  }
  return std::string(di.item.pszText);
}

// Starts from -1, so a parent that leaves iImage alone gives no image. Drawing skips any negative
// index.
int AskImage(HWND h, int item) {
  NMLVDISPINFO di;
  di.item.mask = LVIF_IMAGE;
  di.item.iItem = item;
  di.item.iImage = -1;
  SendNotify(h, di.hdr, LVN_GETDISPINFO);
  return di.item.iImage;
}

std::string ItemText(HWND h, const LvState& s, int item, int sub) {
  if (OwnerData(h)) return AskText(h, item, sub);
  if (item < 0 || item >= int(s.Items.size())) return std::string();
  const LvItem& it = s.Items[std::size_t(item)];
  if (sub == 0) return it.TextCallback ? AskText(h, item, 0) : it.Text;
  // Sub-item n is stored at index n-1, so sub-item 1 is Sub[0]. A per-sub-item callback flag wins
  // over any stored text.
  std::size_t k = std::size_t(sub - 1);
  if (k < it.SubCallback.size() && it.SubCallback[k]) return AskText(h, item, sub);
  if (k < it.Sub.size()) return it.Sub[k];
  // An item whose text is asked for has its never-set sub-items asked for too.
  return it.TextCallback ? AskText(h, item, sub) : std::string();
}

// Owner data always asks the parent. Stored items ask only when their image is I_IMAGECALLBACK,
// and an index out of range gives -1.
int ItemImage(HWND h, const LvState& s, int item) {
  if (OwnerData(h)) return AskImage(h, item);
  if (item < 0 || item >= int(s.Items.size())) return -1;
  int img = s.Items[std::size_t(item)].Image;
  return img == I_IMAGECALLBACK ? AskImage(h, item) : img;
}

// Copies at most max-1 characters and always terminates: with max 5, "report" becomes "repo". A
// null buffer, a callback pointer or a max of 0 or less copies nothing.
void CopyText(const std::string& text, LPSTR out, int max) {
  if (!out || max <= 0 || out == LPSTR_TEXTCALLBACK()) return;
  std::size_t n = std::min<std::size_t>(text.size(), std::size_t(max - 1));
  text.copy(out, n);
  out[n] = 0;
}

// ----- states --------------------------------------------------------------------------------
UINT GetState(HWND h, const LvState& s, int i) {
  if (OwnerData(h)) {
    auto it = s.OdStates.find(i);
    return it == s.OdStates.end() ? 0 : it->second;
  }
  return i >= 0 && i < int(s.Items.size()) ? s.Items[std::size_t(i)].State : 0;
}

// Owner data stores only nonzero states and erases the entry when the bits fall to 0, so the map
// holds only items with set bits. Stored items are indexed directly; SetState has checked the
// range before calling.
void PutState(HWND h, LvState& s, int i, UINT v) {
  if (OwnerData(h)) {
    if (v) s.OdStates[i] = v;
    else s.OdStates.erase(i);
  } else {
    s.Items[std::size_t(i)].State = v;
  }
}

// Widens the item's rectangle to the full client width before invalidating. Report rows scrolled
// sideways and icon-view rows are repainted across their whole width.
void InvalidateItem(HWND h, const LvState& s, int i) {
  RECT r = Bounds(h, s, i);
  RECT c = Client(h);
  r.Left = c.Left;
  r.Right = c.Right;
  InvalidateRect(h, &r, TRUE);
}

bool SetState(HWND h, int i, UINT state, UINT mask);

// Clears `mask` on every item but `except` (selection and focus are unique in places).
void ClearOthers(HWND h, UINT mask, int except) {
  LvState* s = StateOf(h);
  if (!s) return;
  // Indices are collected first and cleared afterwards. SetState notifies the parent and erases
  // owner-data entries, which would disturb a loop over OdStates or Items still in progress.
  std::vector<int> targets;
  if (OwnerData(h)) {
    for (const auto& [i, v] : s->OdStates)
      if ((v & mask) && i != except) targets.push_back(i);
  } else {
    for (int i = 0; i < int(s->Items.size()); ++i)
      if ((s->Items[std::size_t(i)].State & mask) && i != except) targets.push_back(i);
  }
  for (int i : targets) SetState(h, i, 0, mask);
}

// Sets the state bits of item i with LVN_ITEMCHANGING (a nonzero answer refuses) and LVN_ITEMCHANGED.
bool SetState(HWND h, int i, UINT state, UINT mask) {
  LvState* s = StateOf(h);
  if (!s || i < 0 || i >= Count(h, *s)) return false;
  UINT old = GetState(h, *s, i);
  // Only the bits in mask change: old 0x3 with state 0 and mask 0x2 gives 0x1. If nothing changes,
  // no notification is sent and the call still succeeds.
  UINT now = (old & ~mask) | (state & mask);
  if (now == old) return true;
  LPARAM param = OwnerData(h) ? 0 : s->Items[std::size_t(i)].Param;
  // LVN_ITEMCHANGING goes out before anything changes. A nonzero answer leaves the item as it was
  // and returns false.
  if (NotifyItem(h, LVN_ITEMCHANGING, i, 0, now, old, LVIF_STATE, param)) return false;
  // The parent may destroy the window or shrink the list while handling the notification. The
  // state and the index are therefore checked again.
  if (!(s = StateOf(h)) || i >= Count(h, *s)) return false;
  // Gaining focus moves Focus here, then clears LVIS_FOCUSED on every other item holding it,
  // keeping a single focused item.
  if ((now & LVIS_FOCUSED) && !(old & LVIS_FOCUSED)) {
    int prev = s->Focus;
    s->Focus = i;
    if (prev >= 0 && prev != i) ClearOthers(h, LVIS_FOCUSED, i);
  }
  // With LVS_SINGLESEL, selecting this item first deselects every other item, each through its own
  // notifications.
  if ((now & LVIS_SELECTED) && !(old & LVIS_SELECTED) && (StyleOf(h) & LVS_SINGLESEL))
    ClearOthers(h, LVIS_SELECTED, i);
  if (!(s = StateOf(h)) || i >= Count(h, *s)) return false;
  // The state is read again and the mask reapplied. ClearOthers notifies the parent, which may
  // have changed this item in between.
  old = GetState(h, *s, i);
  now = (old & ~mask) | (state & mask);
  PutState(h, *s, i, now);
  // Losing the focus bit resets Focus, so it does not keep naming an unfocused item.
  if (!(now & LVIS_FOCUSED) && s->Focus == i) s->Focus = -1;
  InvalidateItem(h, *s, i);
  NotifyItem(h, LVN_ITEMCHANGED, i, 0, now, old, LVIF_STATE, param);
  return true;
}

// Every item (iItem -1): owner data changes only the stored states and reports once with item -1.
void SetStateAll(HWND h, UINT state, UINT mask) {
  LvState* s = StateOf(h);
  if (!s) return;
  if (OwnerData(h)) {
    mask &= ~UINT(LVIS_FOCUSED);  // one focus at most
    if (state & mask) {
      // Setting bits walks every index below OdCount and creates entries, so the map then holds
      // one per item.
      for (int i = 0; i < s->OdCount; ++i) s->OdStates[i] |= state & mask;
    } else {
      // Clearing walks only the stored entries and drops those left at 0.
      for (auto it = s->OdStates.begin(); it != s->OdStates.end();) {
        it->second &= ~mask;
        it = it->second ? std::next(it) : s->OdStates.erase(it);
      }
    }
    InvalidateRect(h, nullptr, TRUE);
    NotifyItem(h, LVN_ITEMCHANGED, -1, 0, state & mask, 0, LVIF_STATE);
    return;
  }
  // Stored items: clearing goes through ClearOthers with no exception. Setting calls SetState per
  // item, each with its own pair of notifications, and stops if the window is gone.
  if (!(state & mask)) {
    ClearOthers(h, mask, -1);
    return;
  }
  for (int i = 0; i < int(s->Items.size()); ++i) {
    SetState(h, i, state, mask);
    if (!(s = StateOf(h))) return;
  }
}

// ----- scrolling -----------------------------------------------------------------------------
void LayoutHeader(HWND h, LvState& s) {
  if (!s.Header) {
    s.ListTop = 0;
    return;
  }
  if (ViewOf(h) != LVS_REPORT) {
    ShowWindow(s.Header, SW_HIDE);
    s.ListTop = 0;
    return;
  }
  RECT c = Client(h);
  RECT rc{-s.XOff, 0, c.Right, c.Bottom};
  WINDOWPOS wp;
  HDLAYOUT l;
  l.prc = &rc;
  l.pwpos = &wp;
  SendMessage(s.Header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&l));
  LvState* st = StateOf(h);
  if (!st || !st->Header) return;
  // LVS_NOCOLUMNHEADER or a zero header height hides the header, and rows then start at the top.
  bool show = !(StyleOf(h) & LVS_NOCOLUMNHEADER) && wp.cy > 0;
  SetWindowPos(st->Header, nullptr, wp.x, wp.y, wp.cx, wp.cy,
               SWP_NOZORDER | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  if ((st = StateOf(h))) st->ListTop = show ? rc.Top : 0;
}

// Clamps the current view's scroll position into range, then sets both scroll bars from it.
// ScrollTo relies on this to bound Top, XOff and YOff from above.
void UpdateBars(HWND h) {
  LvState* s = StateOf(h);
  if (!s || s->InBarUpdate || (StyleOf(h) & LVS_NOSCROLL)) return;
  s->InBarUpdate = true;
  // Two rounds: a bar appearing narrows the client area the other bar depends on.
  for (int round = 0; round < 2 && (s = StateOf(h)); ++round) {
    LayoutHeader(h, *s);
    if (!(s = StateOf(h))) return;
    RECT c = Client(h);
    int n = Count(h, *s);
    SCROLLINFO v, hz;
    v.fMask = hz.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    switch (ViewOf(h)) {
      case LVS_REPORT: {
        int page = RowsPerPage(h, *s);
        // Top may go as far as the start of the last full page: 50 rows with 10 per page allow 0
        // to 40.
        s->Top = std::clamp(s->Top, 0, std::max(0, n - std::max(1, page)));
        v.nMin = 0;
        v.nMax = std::max(0, n - 1);
        v.nPage = UINT(page);
        v.nPos = s->Top;
        int total = TotalWidth(*s);
        // XOff ranges over the part of the columns wider than the client: 600 pixels of columns in
        // a 450-pixel client allow 0 to 150.
        s->XOff = std::clamp(s->XOff, 0, std::max(0, total - int(c.Width())));
        hz.nMin = 0;
        hz.nMax = std::max(0, total - 1);
        hz.nPage = UINT(std::max<LONG>(0, c.Width()));
        hz.nPos = s->XOff;
        break;
      }
      case LVS_LIST: {
        int cols = ListColumns(h, *s), full = FullListColumns(h, *s);
        // List view scrolls by columns: 7 columns with 3 fully shown allow Top from 0 to 4. The
        // vertical bar gets an empty range.
        s->Top = std::clamp(s->Top, 0, std::max(0, cols - full));
        v.nMin = v.nMax = 0;
        v.nPage = 0;
        v.nPos = 0;
        hz.nMin = 0;
        hz.nMax = std::max(0, cols - 1);
        hz.nPage = UINT(full);
        hz.nPos = s->Top;
        break;
      }
      default: {
        int content = ContentHeight(h, *s);
        // Icon views scroll vertically in pixels only. XOff is reset to 0 and the horizontal bar
        // gets an empty range.
        s->YOff = std::clamp(s->YOff, 0, std::max(0, content - int(c.Height())));
        s->XOff = 0;
        v.nMin = 0;
        v.nMax = std::max(0, content - 1);
        v.nPage = UINT(std::max<LONG>(0, c.Height()));
        v.nPos = s->YOff;
        hz.nMin = hz.nMax = 0;
        hz.nPage = 0;
        hz.nPos = 0;
        break;
      }
    }
    SetScrollInfo(h, SB_VERT, &v, TRUE);
    SetScrollInfo(h, SB_HORZ, &hz, TRUE);
  }
  if ((s = StateOf(h))) s->InBarUpdate = false;
}

// Stores the requested position with negatives raised to 0 and lets UpdateBars clamp the upper
// end. The area below the header is invalidated only when the clamped position differs from
// before.
void ScrollTo(HWND h, int top, int xoff, int yoff) {
  LvState* s = StateOf(h);
  if (!s) return;
  int oldTop = s->Top, oldX = s->XOff, oldY = s->YOff;
  s->Top = std::max(0, top);
  s->XOff = std::max(0, xoff);
  s->YOff = std::max(0, yoff);
  UpdateBars(h);  // clamps
  if (!(s = StateOf(h))) return;
  if (s->Top == oldTop && s->XOff == oldX && s->YOff == oldY) return;
  RECT c = Client(h);
  // The header is left out of the invalidated area; LayoutHeader, called from UpdateBars,
  // repositions it.
  RECT area{c.Left, s->ListTop, c.Right, c.Bottom};
  InvalidateRect(h, &area, TRUE);
}

// Scrolls the least amount that brings item i into view and leaves the position alone if it
// already shows. With partialOk, a report row just past the last whole row counts as visible when
// part of it shows.
void EnsureVisible(HWND h, int i, bool partialOk) {
  LvState* s = StateOf(h);
  if (!s || i < 0 || i >= Count(h, *s)) return;
  switch (ViewOf(h)) {
    case LVS_REPORT: {
      int page = std::max(1, RowsPerPage(h, *s));
      int top = s->Top;
      // Scrolling up puts the item at the top. Scrolling down puts it on the last whole row: item
      // 25 with 10 rows per page gives top 16.
      if (i < top) top = i;
      else if (i >= top + page && !(partialOk && i == top + page && RowsPerPage(h, *s) * RowHeight(*s) <
                                                                      Client(h).Bottom - s->ListTop))
        top = i - page + 1;
      ScrollTo(h, top, s->XOff, s->YOff);
      break;
    }
    case LVS_LIST: {
      int col = i / RowsPerColumn(h, *s), full = FullListColumns(h, *s);
      int top = s->Top;
      if (col < top) top = col;
      else if (col >= top + full) top = col - full + 1;
      ScrollTo(h, top, s->XOff, s->YOff);
      break;
    }
    default: {
      RECT b = Bounds(h, *s, i);
      RECT c = Client(h);
      int y = s->YOff;
      // An item above the client moves the offset up by its overhang. One below moves it down
      // until its bottom meets the client bottom.
      if (b.Top < 0) y += b.Top;
      else if (b.Bottom > c.Bottom) y += b.Bottom - c.Bottom;
      ScrollTo(h, s->Top, s->XOff, y);
      break;
    }
  }
}

// LVM_SCROLL: report view moves whole rows (dy rounded toward zero) and pixels sideways; list
// view whole columns; icon views pixels.
void ScrollBy(HWND h, int dx, int dy) {
  LvState* s = StateOf(h);
  if (!s) return;
  switch (ViewOf(h)) {
    // dy / RowHeight truncates toward zero: dy 40 with 17-pixel rows scrolls 2 rows, and dy -16
    // scrolls none.
    case LVS_REPORT: ScrollTo(h, s->Top + dy / RowHeight(*s), s->XOff + dx, s->YOff); break;
    // List view ignores dy and turns dx into whole columns of ListColWidth.
    case LVS_LIST: ScrollTo(h, s->Top + dx / std::max(1, s->ListColWidth), s->XOff, s->YOff); break;
    default: ScrollTo(h, s->Top, s->XOff + dx, s->YOff + dy); break;
  }
}

// Applies a scroll-bar command to the position read back from the bar, then hands it to ScrollTo,
// which clamps. A line is one row or column in report and list views, one row height in icon
// views, and the text height for the report's horizontal pixels. A page is the bar's nPage.
void OnScroll(HWND h, bool vertical, WPARAM code) {
  LvState* s = StateOf(h);
  if (!s) return;
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  GetScrollInfo(h, vertical ? SB_VERT : SB_HORZ, &si);
  int pos = si.nPos, line = 1, page = std::max(1, int(si.nPage));
  DWORD view = ViewOf(h);
  if (view == LVS_ICON || view == LVS_SMALLICON) line = RowHeight(*s);
  if (view == LVS_REPORT && !vertical) line = std::max(1, s->TextHeight);
  switch (LOWORD(code)) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBTRACK:
    // Both thumb codes use nTrackPos, so dragging the thumb scrolls as it moves.
    case SB_THUMBPOSITION: pos = si.nTrackPos; break;
    case SB_TOP: pos = si.nMin; break;
    case SB_BOTTOM: pos = si.nMax; break;
    // Other codes, such as SB_ENDSCROLL, change nothing.
    default: return;
  }
  if (view == LVS_REPORT) {
    if (vertical) ScrollTo(h, pos, s->XOff, s->YOff);
    else ScrollTo(h, s->Top, pos, s->YOff);
  } else if (view == LVS_LIST) {
    // List view keeps no vertical position, so a vertical bar command does nothing there.
    if (!vertical) ScrollTo(h, pos, s->XOff, s->YOff);
  } else {
    if (vertical) ScrollTo(h, s->Top, s->XOff, pos);
    else ScrollTo(h, s->Top, pos, s->YOff);
  }
}

// ----- hit testing ---------------------------------------------------------------------------
int RowAt(HWND h, const LvState& s, POINT p) {
  switch (ViewOf(h)) {
    case LVS_REPORT: {
      if (p.Y < s.ListTop) return -1;
      // The y below the header is divided by the row height. y 60 with ListTop 20 and 17-pixel
      // rows is 2 rows after Top.
      return s.Top + (p.Y - s.ListTop) / RowHeight(s);
    }
    case LVS_LIST: {
      if (p.X < 0 || p.Y < 0) return -1;
      int rpc = RowsPerColumn(h, s), rh = RowHeight(s);
      int row = p.Y / rh;
      if (row >= rpc) return -1;
      // The scrolled column index times rows per column, plus the row within it. x 250 with
      // 100-pixel columns and Top 1 is column 3.
      return (s.Top + p.X / std::max(1, s.ListColWidth)) * rpc + row;
    }
    default: {
      SIZE c = Cell(h, s);
      // The scroll offsets are added first, so the division works in content coordinates.
      int x = p.X + s.XOff, y = p.Y + s.YOff;
      if (x < 0 || y < 0) return -1;
      int col = x / c.cx;
      if (col >= CellsPerRow(h, s)) return -1;
      return (y / c.cy) * CellsPerRow(h, s) + col;
    }
  }
}

// Walks columns in display order from -XOff and returns the column index, not the display
// position, whose span holds x. Past the last column it gives -1. Zero-width columns never match.
int ColumnAt(const LvState& s, int x) {
  int left = -s.XOff;
  for (int pos = 0; pos < int(s.Order.size()); ++pos) {
    int c = s.Order[std::size_t(pos)];
    int w = std::max(0, s.Cols[std::size_t(c)].Width);
    if (x >= left && x < left + w) return c;
    left += w;
  }
  return -1;
}

// Fills flags / iItem / iSubItem. Report rows without full-row select answer on column 0 only;
// with it, anywhere across the columns.
int HitTest(HWND h, const LvState& s, LVHITTESTINFO& hi, bool subItems) {
  RECT c = Client(h);
  const POINT p = hi.pt;
  hi.flags = 0;
  hi.iItem = -1;
  hi.iSubItem = 0;
  // A point outside the client sets direction flags and finds no item. Flags combine, such as
  // above and to the left.
  if (p.Y < 0) hi.flags |= LVHT_ABOVE;
  if (p.Y >= c.Bottom) hi.flags |= LVHT_BELOW;
  if (p.X < 0) hi.flags |= LVHT_TOLEFT;
  if (p.X >= c.Right) hi.flags |= LVHT_TORIGHT;
  if (hi.flags) return -1;
  int i = RowAt(h, s, p);
  // A point on an empty part of the client, past the last item, gives LVHT_NOWHERE.
  if (i < 0 || i >= Count(h, s)) {
    hi.flags = LVHT_NOWHERE;
    return -1;
  }
  if (ViewOf(h) == LVS_REPORT) {
    int col = ColumnAt(s, p.X);
    bool fullRow = (s.ExStyle & LVS_EX_FULLROWSELECT) != 0;
    // Past the last column, a sub-item test still reports the row, with sub-item -1; a plain test
    // finds nothing.
    if (col < 0) {
      hi.flags = LVHT_NOWHERE;
      if (subItems) hi.iItem = i;  // beyond the last column: the row, no sub-item
      if (subItems) hi.iSubItem = -1;
      return subItems ? i : -1;
    }
    // iSubItem takes the column's SubItem field, which can differ from the column index.
    hi.iSubItem = s.Cols[std::size_t(col)].SubItem;
    // Without full-row select only column 0 hits the row. A sub-item test on another column still
    // reports that cell as a label hit; a plain test misses.
    if (col != 0 && !fullRow) {
      hi.flags = LVHT_NOWHERE;
      if (subItems) {
        hi.flags = LVHT_ONITEMLABEL;
        hi.iItem = i;
        return i;
      }
      hi.iSubItem = 0;
      return -1;
    }
    if (!subItems) hi.iSubItem = 0;
    RECT icon = ItemPart(h, s, i, LVIR_ICON);
    // In column 0, with a small image list, the icon part gives LVHT_ONITEMICON. The rest of the
    // row is a label hit.
    hi.flags = (col == 0 && s.Small && p.X >= icon.Left && p.X < icon.Right) ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
    hi.iItem = i;
    return i;
  }
  // Other views count only the icon and label parts; padding around them in the cell is a miss.
  RECT icon = ItemPart(h, s, i, LVIR_ICON), label = ItemPart(h, s, i, LVIR_LABEL);
  if (PtInRect(&icon, p)) hi.flags = LVHT_ONITEMICON;
  else if (PtInRect(&label, p)) hi.flags = LVHT_ONITEMLABEL;
  else {
    hi.flags = LVHT_NOWHERE;
    return -1;
  }
  hi.iItem = i;
  return i;
}

// ----- painting ------------------------------------------------------------------------------
COLORREF BkColorOf(const LvState& s) { return s.BkColor == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : s.BkColor; }
COLORREF TextColorOf(const LvState& s) {
  return s.TextColor == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : s.TextColor;
}

// Creates and deletes a brush on each call, so no GDI object outlives the fill.
void Fill(HDC dc, const RECT& r, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

// Draws one vertically centered line, without prefix handling and ending in an ellipsis when too
// long. The column's justification picks left, right or center. An empty or inverted rectangle
// draws nothing.
void DrawCellText(HDC dc, const std::string& text, RECT r, int fmt) {
  if (r.Right <= r.Left) return;
  UINT f = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
  int j = fmt & LVCFMT_JUSTIFYMASK;
  f |= j == LVCFMT_RIGHT ? DT_RIGHT : j == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
  DrawText(dc, text.c_str(), int(text.size()), &r, f);
}

// Fills the dirty area with the background, works out which items can touch it, and draws only
// those. Report rows get their cells in display order, with gridlines drawn over everything
// afterwards. Each call that may reach the parent is followed by a fresh StateOf check. These are
// the cache hint, display-info requests and image requests.
void Paint(HWND h, HDC dc, const RECT& dirty) {
  LvState* s = StateOf(h);
  if (!s) return;
  RECT c = Client(h);
  Fill(dc, dirty, BkColorOf(*s));
  int n = Count(h, *s);
  HGDIOBJ oldFont = SelectObject(dc, s->Font ? HGDIOBJ(s->Font) : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  const DWORD style = StyleOf(h), view = style & LVS_TYPEMASK;
  const bool focused = GetFocus() == h;
  // Selection shows only while focused or with LVS_SHOWSELALWAYS. Unfocused, it uses button-face
  // and window-text colors instead of the highlight pair.
  const bool showSel = focused || (style & LVS_SHOWSELALWAYS);
  const COLORREF selBk = GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
  const COLORREF selText = GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
  const COLORREF text = TextColorOf(*s);

  // The visible index range, worked out from the geometry alone.
  int first = 0, last = -1;
  if (view == LVS_REPORT) {
    int rh = RowHeight(*s);
    // Report rows covering the dirty band. ListTop 20, rows of 17 and a band from 40 to 90 give
    // rows Top+1 through Top+4.
    first = s->Top + std::max(0, (int(dirty.Top) - s->ListTop) / rh);
    last = s->Top + (int(dirty.Bottom) - 1 - s->ListTop) / rh;
  } else if (view == LVS_LIST) {
    int rpc = RowsPerColumn(h, *s);
    first = (s->Top + std::max(0, int(dirty.Left)) / std::max(1, s->ListColWidth)) * rpc;
    // List view takes every item of each column overlapping the dirty band.
    last = (s->Top + (int(dirty.Right) - 1) / std::max(1, s->ListColWidth) + 1) * rpc - 1;
  } else {
    SIZE cell = Cell(h, *s);
    int cpr = CellsPerRow(h, *s);
    first = std::max(0, (int(dirty.Top) + s->YOff) / int(cell.cy)) * cpr;
    // Icon views take whole rows of cells overlapping the band, including cells outside it
    // horizontally.
    last = ((int(dirty.Bottom) - 1 + s->YOff) / int(cell.cy) + 1) * cpr - 1;
  }
  // The range is cut to existing items. With no items, last becomes -1 and the loop draws nothing.
  first = std::max(first, 0);
  last = std::min(last, n - 1);
  // Owner-data parents get one LVN_ODCACHEHINT for the whole range before any LVN_GETDISPINFO, so
  // they can load those rows together.
  if (OwnerData(h) && first <= last) {
    NMLVCACHEHINT hint;
    hint.iFrom = first;
    hint.iTo = last;
    SendNotify(h, hint.hdr, LVN_ODCACHEHINT);
    if (!(s = StateOf(h))) return;
  }

  for (int i = first; i <= last; ++i) {
    // The count is checked on every pass because a parent answering a display request may shrink
    // the list.
    if (!(s = StateOf(h)) || i >= Count(h, *s)) break;
    UINT st = GetState(h, *s, i);
    bool sel = (st & LVIS_SELECTED) && showSel;
    RECT b = Bounds(h, *s, i);
    if (view == LVS_REPORT) {
      // Full-row select fills the whole row; otherwise only column 0's label part is filled.
      RECT selRect = (s->ExStyle & LVS_EX_FULLROWSELECT) ? b : ItemPart(h, *s, i, LVIR_LABEL);
      if (sel) Fill(dc, selRect, selBk);
      for (int pos = 0; pos < int(s->Order.size()); ++pos) {
        int col = s->Order[std::size_t(pos)];
        // Held by value, so it stays valid if the parent changes the columns while answering a
        // display request.
        const LvColumn cd = s->Cols[std::size_t(col)];
        RECT span = ColumnSpan(*s, col);
        // Columns outside the dirty band, or of zero width, are skipped without asking for their
        // text.
        if (span.Right <= dirty.Left || span.Left >= dirty.Right || span.Right <= span.Left) continue;
        RECT cell{span.Left, b.Top, span.Right, b.Bottom};
        // Without full-row select only column 0 gets the selection text color, matching the filled
        // area.
        bool cellSel = sel && ((s->ExStyle & LVS_EX_FULLROWSELECT) || col == 0);
        SetTextColor(dc, cellSel ? selText : text);
        if (col == 0) {
          // Column 0 draws the small image 2 pixels in from its left edge, centered in the row
          // height.
          if (s->Small) {
            int img = ItemImage(h, *s, i);
            if (!(s = StateOf(h))) return;
            SIZE ic = IconSize(s->Small, 16);
            if (img >= 0) ImageList_Draw(s->Small, img, dc, cell.Left + 2, (cell.Top + cell.Bottom - ic.cy) / 2, 0);
          }
          RECT label = ItemPart(h, *s, i, LVIR_LABEL);
          label.Left += 2;
          label.Right -= kCellPad;
          DrawCellText(dc, ItemText(h, *s, i, cd.SubItem), label, cd.Fmt);
        } else {
          RECT t{cell.Left + kCellPad, cell.Top, cell.Right - kCellPad, cell.Bottom};
          DrawCellText(dc, ItemText(h, *s, i, cd.SubItem), t, cd.Fmt);
        }
        if (!(s = StateOf(h))) return;
      }
      // The focus rectangle appears only while the control has focus, over the same area the
      // selection fills.
      if (focused && (st & LVIS_FOCUSED)) {
        RECT fr = (s->ExStyle & LVS_EX_FULLROWSELECT) ? b : ItemPart(h, *s, i, LVIR_LABEL);
        DrawFocusRect(dc, &fr);
      }
      continue;
    }
    RECT icon = ItemPart(h, *s, i, LVIR_ICON), label = ItemPart(h, *s, i, LVIR_LABEL);
    HIMAGELIST il = view == LVS_ICON ? s->Large : s->Small;
    if (il) {
      int img = ItemImage(h, *s, i);
      if (!(s = StateOf(h))) return;
      SIZE ic = IconSize(il, 16);
      if (img >= 0) ImageList_Draw(il, img, dc, icon.Left, (icon.Top + icon.Bottom - ic.cy) / 2, 0);
    }
    std::string t = ItemText(h, *s, i, 0);
    if (!(s = StateOf(h))) return;
    if (sel) Fill(dc, label, selBk);
    SetTextColor(dc, sel ? selText : text);
    RECT tr{label.Left + 2, label.Top, label.Right - 2, label.Bottom};
    DrawCellText(dc, t, tr, view == LVS_ICON ? LVCFMT_CENTER : LVCFMT_LEFT);
    if (focused && (st & LVIS_FOCUSED)) DrawFocusRect(dc, &label);
  }

  // Gridlines are drawn in the button-face color. A horizontal line runs along the bottom pixel of
  // every row slot down to the client bottom, even below the last item. A vertical line marks each
  // column's right edge.
  if ((s = StateOf(h)) && view == LVS_REPORT && (s->ExStyle & LVS_EX_GRIDLINES)) {
    HBRUSH grid = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    int rh = RowHeight(*s);
    int right = std::min<int>(c.Right, -s->XOff + TotalWidth(*s));
    for (int y = s->ListTop + rh - 1; y < c.Bottom; y += rh) {
      RECT line{c.Left, y, right, y + 1};
      FillRect(dc, &line, grid);
    }
    int x = -s->XOff;
    for (int pos = 0; pos < int(s->Order.size()); ++pos) {
      x += std::max(0, s->Cols[std::size_t(s->Order[std::size_t(pos)])].Width);
      RECT line{x - 1, s->ListTop, x, c.Bottom};
      FillRect(dc, &line, grid);
    }
    DeleteObject(grid);
  }
  SelectObject(dc, oldFont);
}

// ----- columns -------------------------------------------------------------------------------
void SyncHeaderItem(HWND h, LvState& s, int col, bool insert) {
  if (!s.Header) return;
  const LvColumn& c = s.Cols[std::size_t(col)];
  HDITEM hi;
  hi.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT | HDI_IMAGE;
  hi.cxy = c.Width;
  std::string text = c.Text;
  hi.pszText = text.data();
  hi.fmt = (c.Fmt & LVCFMT_JUSTIFYMASK) | HDF_STRING | ((c.Fmt & LVCFMT_IMAGE) ? HDF_IMAGE : 0);
  hi.iImage = c.Image;
  SendMessage(s.Header, insert ? HDM_INSERTITEM : HDM_SETITEM, WPARAM(col), reinterpret_cast<LPARAM>(&hi));
  (void)h;
}

// Creates the header child once, hidden under LVS_NOCOLUMNHEADER. It is loaded with the font, the
// small image list, every existing column and the display order, so a list switched to report view
// later gets a complete header. Its height stays 0 until LayoutHeader places it.
void CreateHeader(HWND h, LvState& s) {
  if (s.Header) return;
  DWORD style = StyleOf(h);
  DWORD hs = WS_CHILD | HDS_HORZ | HDS_FULLDRAG | ((style & LVS_NOSORTHEADER) ? 0 : HDS_BUTTONS);
  if (style & LVS_NOCOLUMNHEADER) hs |= HDS_HIDDEN;
  else hs |= WS_VISIBLE;
  RECT c = Client(h);
  HWND hdr = CreateWindowEx(0, WC_HEADER, "", hs, 0, 0, c.Width(), 0, h, nullptr, nullptr, nullptr);
  // The state is fetched again after CreateWindowEx, since creating a child sends messages that
  // can reach this window.
  LvState* st = StateOf(h);
  if (!st) return;
  st->Header = hdr;
  if (!hdr) return;
  if (st->Font) SendMessage(hdr, WM_SETFONT, WPARAM(st->Font), 0);
  if (st->Small) SendMessage(hdr, HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(st->Small));
  for (int i = 0; i < int(st->Cols.size()); ++i) SyncHeaderItem(h, *st, i, true);
  if (!st->Order.empty()) SendMessage(hdr, HDM_SETORDERARRAY, st->Order.size(), reinterpret_cast<LPARAM>(st->Order.data()));
}

// Pixel width of a string in the control's font, measured on a DC of this window.
int TextWidth(HWND h, const LvState& s, const std::string& t) {
  HDC dc = GetDC(h);
  HGDIOBJ old = SelectObject(dc, s.Font ? HGDIOBJ(s.Font) : GetStockObject(DEFAULT_GUI_FONT));
  SIZE sz{};
  GetTextExtentPoint32(dc, t.c_str(), int(t.size()), &sz);
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  return int(sz.cx);
}

// LVSCW_AUTOSIZE fits the widest text of the column (owner data: the rows on the page);
// LVSCW_AUTOSIZE_USEHEADER also the caption.
int AutoWidth(HWND h, LvState& s, int col, bool useHeader) {
  int w = 0;
  int n = Count(h, s);
  int from = 0, to = n - 1;
  if (OwnerData(h)) {
    // Owner data measures only the rows from Top through one past the last whole row, so the cost
    // is bounded by the page, not the count.
    from = s.Top;
    to = std::min(n - 1, s.Top + RowsPerPage(h, s));
  }
  int sub = s.Cols[std::size_t(col)].SubItem;
  for (int i = from; i <= to; ++i) w = std::max(w, TextWidth(h, s, ItemText(h, s, i, sub)));
  // The width is the widest text plus the cell inset on both sides, plus the icon and its gap in
  // column 0. With the header flag, the caption plus padding and 4 wins if it is wider.
  w += 2 * kCellPad;
  if (col == 0 && s.Small) w += IconSize(s.Small, 16).cx + 2;
  if (useHeader) w = std::max(w, TextWidth(h, s, s.Cols[std::size_t(col)].Text) + 2 * kCellPad + 4);
  return w;
}

// List view ignores col and sets the shared width, refusing 0 or less. Report view accepts
// LVSCW_AUTOSIZE and LVSCW_AUTOSIZE_USEHEADER, raises other negatives to 0, and passes the width
// on to the header.
bool SetColumnWidth(HWND h, int col, int width) {
  LvState* s = StateOf(h);
  if (!s) return false;
  if (ViewOf(h) == LVS_LIST) {
    if (width <= 0) return false;
    s->ListColWidth = width;
    UpdateBars(h);
    InvalidateRect(h, nullptr, TRUE);
    return true;
  }
  if (col < 0 || col >= int(s->Cols.size())) return false;
  if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER)
    width = AutoWidth(h, *s, col, width == LVSCW_AUTOSIZE_USEHEADER);
  if (!(s = StateOf(h))) return false;
  s->Cols[std::size_t(col)].Width = std::max(0, width);
  SyncHeaderItem(h, *s, col, false);
  if (!(s = StateOf(h))) return false;
  UpdateBars(h);
  InvalidateRect(h, nullptr, TRUE);
  return true;
}

// Fills only the fields named in out.mask. LVCF_ORDER reports the column's position in Order,
// which would be Order.size() for a column missing from it.
void ReadColumn(const LvState& s, int col, LVCOLUMN& out) {
  const LvColumn& c = s.Cols[std::size_t(col)];
  if (out.mask & LVCF_FMT) out.fmt = c.Fmt;
  if (out.mask & LVCF_WIDTH) out.cx = c.Width;
  if (out.mask & LVCF_TEXT) CopyText(c.Text, out.pszText, out.cchTextMax);
  if (out.mask & LVCF_SUBITEM) out.iSubItem = c.SubItem;
  if (out.mask & LVCF_IMAGE) out.iImage = c.Image;
  if (out.mask & LVCF_ORDER)
    out.iOrder = int(std::find(s.Order.begin(), s.Order.end(), col) - s.Order.begin());
}

// Copies only the masked fields. A negative width becomes 0, and a null text pointer leaves the
// caption unchanged.
void WriteColumn(LvColumn& c, const LVCOLUMN& in) {
  if (in.mask & LVCF_FMT) c.Fmt = in.fmt;
  if (in.mask & LVCF_WIDTH) c.Width = std::max(0, in.cx);
  if ((in.mask & LVCF_TEXT) && in.pszText) c.Text = in.pszText;
  if (in.mask & LVCF_SUBITEM) c.SubItem = in.iSubItem;
  if (in.mask & LVCF_IMAGE) c.Image = in.iImage;
}

// ----- items ---------------------------------------------------------------------------------
bool IsCallback(LPSTR p) { return p == LPSTR_TEXTCALLBACK(); }

// Changes an item's text, image, param, indent or state. With iSubItem above 0 it changes only
// that sub-item's text. Owner-data lists accept nothing but states.
bool SetItem(HWND h, const LVITEM& in) {
  LvState* s = StateOf(h);
  if (!s || in.iItem < 0 || in.iItem >= Count(h, *s)) return false;
  if (OwnerData(h)) {
    // Owner data keeps nothing but states.
    if (in.mask & LVIF_STATE) return SetState(h, in.iItem, in.state, in.stateMask);
    return true;
  }
  UINT changed = in.mask & (LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_INDENT);
  if (changed) {
    LvItem& it = s->Items[std::size_t(in.iItem)];
    // Sub-item text grows both vectors to reach index iSubItem-1 and records whether the text is a
    // callback. This path sends no LVN_ITEMCHANGING or LVN_ITEMCHANGED and returns before any
    // state in the request is applied.
    if (in.iSubItem > 0) {
      if (in.mask & LVIF_TEXT) {
        std::size_t k = std::size_t(in.iSubItem - 1);
        if (it.Sub.size() <= k) it.Sub.resize(k + 1);
        if (it.SubCallback.size() <= k) it.SubCallback.resize(k + 1);
        it.SubCallback[k] = IsCallback(in.pszText);
        it.Sub[k] = (in.pszText && !IsCallback(in.pszText)) ? in.pszText : "";
      }
      InvalidateItem(h, *s, in.iItem);
      return true;
    }
    // The change is announced with old and new state 0 and uChanged naming the fields. A nonzero
    // answer refuses the whole change, state included.
    if (NotifyItem(h, LVN_ITEMCHANGING, in.iItem, 0, 0, 0, changed, it.Param)) return false;
    if (!(s = StateOf(h)) || in.iItem >= Count(h, *s)) return false;
    // The item is looked up again, since the parent's handling may have reallocated Items.
    LvItem& item = s->Items[std::size_t(in.iItem)];
    if (in.mask & LVIF_TEXT) {
      item.TextCallback = IsCallback(in.pszText);
      item.Text = (in.pszText && !item.TextCallback) ? in.pszText : "";
    }
    if (in.mask & LVIF_IMAGE) item.Image = in.iImage;
    if (in.mask & LVIF_PARAM) item.Param = in.lParam;
    if (in.mask & LVIF_INDENT) item.Indent = in.iIndent;
    InvalidateItem(h, *s, in.iItem);
    NotifyItem(h, LVN_ITEMCHANGED, in.iItem, 0, 0, 0, changed, item.Param);
  }
  // State goes last, through SetState, with its own pair of notifications.
  if ((in.mask & LVIF_STATE) && in.iSubItem == 0) return SetState(h, in.iItem, in.state, in.stateMask);
  return true;
}

// Text comes first because it may ask the parent; the state pointer is then renewed before
// anything else is read. Owner-data items report only text, state and image.
bool GetItem(HWND h, LVITEM& out) {
  LvState* s = StateOf(h);
  if (!s || out.iItem < 0 || out.iItem >= Count(h, *s)) return false;
  if (out.mask & LVIF_TEXT) CopyText(ItemText(h, *s, out.iItem, out.iSubItem), out.pszText, out.cchTextMax);
  if (!(s = StateOf(h))) return false;
  if (out.mask & LVIF_STATE) out.state = GetState(h, *s, out.iItem) & out.stateMask;
  if (!OwnerData(h)) {
    const LvItem& it = s->Items[std::size_t(out.iItem)];
    if (out.mask & LVIF_IMAGE) out.iImage = it.Image;
    if (out.mask & LVIF_PARAM) out.lParam = it.Param;
    if (out.mask & LVIF_INDENT) out.iIndent = it.Indent;
  } else if (out.mask & LVIF_IMAGE) {
    out.iImage = AskImage(h, out.iItem);
  }
  return true;
}

// Inserts a stored item at iItem clamped to 0..size, so any index past the end appends. Owner-data
// lists and nonzero iSubItem give -1. Focus and Mark at or after the slot move up by one.
int InsertItem(HWND h, const LVITEM& in) {
  LvState* s = StateOf(h);
  if (!s || OwnerData(h) || in.iSubItem != 0) return -1;
  int at = std::clamp(in.iItem, 0, int(s->Items.size()));
  LvItem it;
  if (in.mask & LVIF_TEXT) {
    it.TextCallback = IsCallback(in.pszText);
    if (in.pszText && !it.TextCallback) it.Text = in.pszText;
  }
  if (in.mask & LVIF_IMAGE) it.Image = in.iImage;
  if (in.mask & LVIF_PARAM) it.Param = in.lParam;
  if (in.mask & LVIF_INDENT) it.Indent = in.iIndent;
  UINT state = (in.mask & LVIF_STATE) ? (in.state & in.stateMask) : 0;
  s->Items.insert(s->Items.begin() + at, std::move(it));
  if (s->Focus >= at) ++s->Focus;
  if (s->Mark >= at) ++s->Mark;
  UpdateBars(h);
  InvalidateRect(h, nullptr, TRUE);
  NotifyItem(h, LVN_INSERTITEM, at, 0, 0, 0, 0);
  // The state is applied after LVN_INSERTITEM, so the parent learns of the item before its state
  // change. The set bits serve as their own mask.
  if (state) SetState(h, at, state, state);
  return at;
}

bool DeleteItem(HWND h, int i) {
  LvState* s = StateOf(h);
  if (!s || i < 0 || i >= Count(h, *s) || OwnerData(h)) {
    if (s && OwnerData(h) && i >= 0 && i < s->OdCount) {
      // Owner data: the count shrinks by one; states after the item move up.
      NotifyItem(h, LVN_DELETEITEM, i, 0, 0, 0, 0);
      if (!(s = StateOf(h))) return false;
      std::map<int, UINT> moved;
      // Entries after i are renumbered one lower: with states at 2, 5 and 8, deleting 5 leaves 2
      // and 7.
      for (const auto& [k, v] : s->OdStates)
        if (k != i) moved[k > i ? k - 1 : k] = v;
      s->OdStates = std::move(moved);
      --s->OdCount;
      if (s->Focus == i) s->Focus = -1;
      else if (s->Focus > i) --s->Focus;
      UpdateBars(h);
      InvalidateRect(h, nullptr, TRUE);
      return true;
    }
    return false;
  }
  // LVN_DELETEITEM goes out with the item's lParam while the item still exists. The item is then
  // erased, and Focus and Mark follow.
  NotifyItem(h, LVN_DELETEITEM, i, 0, 0, 0, 0, s->Items[std::size_t(i)].Param);
  if (!(s = StateOf(h)) || i >= int(s->Items.size())) return false;
  s->Items.erase(s->Items.begin() + i);
  if (s->Focus == i) s->Focus = -1;
  else if (s->Focus > i) --s->Focus;
  if (s->Mark == i) s->Mark = -1;
  else if (s->Mark > i) --s->Mark;
  UpdateBars(h);
  InvalidateRect(h, nullptr, TRUE);
  return true;
}

void DeleteAll(HWND h) {
  LvState* s = StateOf(h);
  if (!s) return;
  // A nonzero answer to LVN_DELETEALLITEMS drops the per-item notifications.
  bool quiet = NotifyItem(h, LVN_DELETEALLITEMS, -1, 0, 0, 0, 0) != 0 || OwnerData(h);
  if (!(s = StateOf(h))) return;
  // Owner-data lists never send per-item LVN_DELETEITEM here.
  if (!quiet) {
    for (int i = 0; i < int(s->Items.size()); ++i) {
      NotifyItem(h, LVN_DELETEITEM, i, 0, 0, 0, 0, s->Items[std::size_t(i)].Param);
      if (!(s = StateOf(h))) return;
    }
  }
  // Both storage modes are reset, scroll positions included.
  s->Items.clear();
  s->OdCount = 0;
  s->OdStates.clear();
  s->Focus = s->Mark = -1;
  s->Top = s->XOff = s->YOff = 0;
  UpdateBars(h);
  InvalidateRect(h, nullptr, TRUE);
}

// Answers LVM_GETNEXTITEM. With a direction flag it steps from start by one item, or by a row or
// column of the current layout, until an item carries all wanted bits. Without one it searches
// forward after start.
int NextItem(HWND h, const LvState& s, int start, UINT flags) {
  int n = Count(h, s);
  UINT want = flags & (LVNI_FOCUSED | LVNI_SELECTED);
  if (flags & (LVNI_ABOVE | LVNI_BELOW | LVNI_TOLEFT | LVNI_TORIGHT)) {
    if (start < 0 || start >= n) return -1;
    int step = 1;
    DWORD view = ViewOf(h);
    // List view moves by a column for left and right and by one for up and down. Icon views move
    // by a row of cells for up and down. Report view has no left or right neighbor.
    if (view == LVS_LIST) step = (flags & (LVNI_TOLEFT | LVNI_TORIGHT)) ? RowsPerColumn(h, s) : 1;
    else if (view != LVS_REPORT) step = (flags & (LVNI_ABOVE | LVNI_BELOW)) ? CellsPerRow(h, s) : 1;
    else if (flags & (LVNI_TOLEFT | LVNI_TORIGHT)) return -1;
    int dir = (flags & (LVNI_ABOVE | LVNI_TOLEFT)) ? -step : step;
    for (int i = start + dir; i >= 0 && i < n; i += dir)
      if ((GetState(h, s, i) & want) == want) return i;
    return -1;
  }
  // Focus queries read Focus directly and answer only if it lies after start.
  if (want == LVNI_FOCUSED || want == (LVNI_FOCUSED | LVNI_SELECTED)) {
    int f = s.Focus;
    return f > start && f < n && (GetState(h, s, f) & want) == want ? f : -1;
  }
  if (OwnerData(h) && want) {
    // Owner data with bits wanted scans only the stored entries after start, ignoring any past the
    // count.
    for (auto it = s.OdStates.upper_bound(start); it != s.OdStates.end(); ++it)
      if ((it->second & want) == want && it->first < n) return it->first;
    return -1;
  }
  // start -1 begins at item 0. With no bits wanted, the answer is simply start+1 when it exists.
  for (int i = std::max(0, start + 1); i < n; ++i)
    if ((GetState(h, s, i) & want) == want) return i;
  return -1;
}

// Owner-data entries at or beyond OdCount are not counted.
int SelectedCount(HWND h, const LvState& s) {
  int k = 0;
  if (OwnerData(h)) {
    for (const auto& [i, v] : s.OdStates)
      if ((v & LVIS_SELECTED) && i < s.OdCount) ++k;
  } else {
    for (const LvItem& it : s.Items)
      if (it.State & LVIS_SELECTED) ++k;
  }
  return k;
}

// ----- label editing -------------------------------------------------------------------------
void EndEdit(HWND h, bool commit);

// Subclass procedure of the label edit, with the list's handle as reference data. It asks for all
// keys so Enter and Escape reach it inside dialogs. Enter commits, Escape cancels, and losing
// focus commits after the edit's own handling.
LRESULT EditSubclass(HWND e, UINT msg, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR ref) {
  HWND list = reinterpret_cast<HWND>(ref);
  if (msg == WM_GETDLGCODE) return DLGC_WANTALLKEYS | DefSubclassProc(e, msg, w, l);
  if (msg == WM_KEYDOWN && (w == VK_RETURN || w == VK_ESCAPE)) {
    EndEdit(list, w == VK_RETURN);
    return 0;
  }
  if (msg == WM_KILLFOCUS) {
    LRESULT r = DefSubclassProc(e, msg, w, l);
    EndEdit(list, true);
    return r;
  }
  return DefSubclassProc(e, msg, w, l);
}

void EndEdit(HWND h, bool commit) {
  LvState* s = StateOf(h);
  // Edit is cleared before anything else, so a nested EndEdit during destruction or the
  // notification returns at once.
  if (!s || !s->Edit) return;
  HWND e = s->Edit;
  int item = s->EditItem;
  s->Edit = nullptr;
  s->EditItem = -1;
  std::string text = GetWindowTextStr(e);
  RemoveWindowSubclass(e, &EditSubclass, 1);
  DestroyWindow(e);
  NMLVDISPINFO di;
  di.item.mask = LVIF_TEXT;
  di.item.iItem = item;
  // A cancel sends pszText null; a commit sends the edited text.
  di.item.pszText = commit ? text.data() : nullptr;
  di.item.cchTextMax = int(text.size() + 1);
  // A nonzero answer takes the new text.
  if (SendNotify(h, di.hdr, LVN_ENDLABELEDIT) && commit && StateOf(h) && !OwnerData(h)) {
    LVITEM it;
    it.mask = LVIF_TEXT;
    it.iItem = item;
    it.pszText = text.data();
    SetItem(h, it);
  }
}

// Ends any running edit without committing and scrolls the item into view. It then sends
// LVN_BEGINLABELEDIT with the current text. The edit covers the label part, gets the list's font
// and takes focus.
HWND BeginEdit(HWND h, int item) {
  EndEdit(h, false);
  LvState* s = StateOf(h);
  if (!s || item < 0 || item >= Count(h, *s)) return nullptr;
  EnsureVisible(h, item, false);
  if (!(s = StateOf(h))) return nullptr;
  std::string text = ItemText(h, *s, item, 0);
  NMLVDISPINFO di;
  di.item.mask = LVIF_TEXT;
  di.item.iItem = item;
  di.item.pszText = text.data();
  if (SendNotify(h, di.hdr, LVN_BEGINLABELEDIT)) return nullptr;  // the parent refused
  if (!(s = StateOf(h))) return nullptr;
  RECT r = ItemPart(h, *s, item, LVIR_LABEL);
  HWND e = CreateWindowEx(0, "Edit", text.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER, r.Left, r.Top, r.Width(),
                          r.Height(), h, nullptr, nullptr, nullptr);
  if (!e || !(s = StateOf(h))) return nullptr;
  if (s->Font) SendMessage(e, WM_SETFONT, WPARAM(s->Font), 0);
  s->Edit = e;
  s->EditItem = item;
  SetWindowSubclass(e, &EditSubclass, 1, reinterpret_cast<DWORD_PTR>(h));
  SetFocus(e);
  return e;
}

// ----- input ---------------------------------------------------------------------------------
// Selects i alone (or extends from the anchor with Shift, toggles with Ctrl) and focuses it.
void SelectBy(HWND h, int i, bool shift, bool ctrl, bool moveOnly) {
  LvState* s = StateOf(h);
  if (!s || i < 0 || i >= Count(h, *s)) return;
  bool single = (StyleOf(h) & LVS_SINGLESEL) != 0;
  // Single selection ignores the modifiers, so every click or key selects just one item.
  if (single) shift = ctrl = false;
  // Ctrl with a keyboard move shifts only the focus and leaves the selection as it is.
  if (ctrl && moveOnly) {
    SetState(h, i, LVIS_FOCUSED, LVIS_FOCUSED);
  } else if (ctrl) {
    UINT st = GetState(h, *s, i);
    // Ctrl-click toggles the item's selection, focuses it and makes it the new anchor.
    SetState(h, i, LVIS_FOCUSED | (st & LVIS_SELECTED ? 0 : LVIS_SELECTED), LVIS_FOCUSED | LVIS_SELECTED);
    if ((s = StateOf(h))) s->Mark = i;
  } else if (shift && s->Mark >= 0) {
    // Shift selects the range between anchor and item, so anchor 3 and item 7 select 3 through 7.
    // The anchor itself does not move.
    int a = std::min(s->Mark, i), b = std::max(s->Mark, i);
    // Only the range stays selected; stored states outside it are cleared first.
    std::vector<int> outside;
    if (OwnerData(h)) {
      for (const auto& [k, v] : s->OdStates)
        if ((v & LVIS_SELECTED) && (k < a || k > b)) outside.push_back(k);
    } else {
      for (int k = 0; k < int(s->Items.size()); ++k)
        if ((s->Items[std::size_t(k)].State & LVIS_SELECTED) && (k < a || k > b)) outside.push_back(k);
    }
    for (int k : outside) SetState(h, k, 0, LVIS_SELECTED);
    for (int k = a; k <= b; ++k) SetState(h, k, LVIS_SELECTED, LVIS_SELECTED);
    SetState(h, i, LVIS_FOCUSED, LVIS_FOCUSED);
  } else {
    // A plain action deselects the rest, selects and focuses the item, and moves the anchor to it.
    ClearOthers(h, LVIS_SELECTED, i);
    SetState(h, i, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    if ((s = StateOf(h))) s->Mark = i;
  }
  EnsureVisible(h, i, false);
}

// Reports the key through LVN_KEYDOWN first. It then works out a target from the focused item by a
// step the view defines and hands it to SelectBy as a keyboard move.
void KeyDown(HWND h, WPARAM vk) {
  NMLVKEYDOWN kd;
  kd.wVKey = WORD(vk);
  SendNotify(h, kd.hdr, LVN_KEYDOWN);
  LvState* s = StateOf(h);
  if (!s) return;
  int n = Count(h, *s);
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  DWORD view = ViewOf(h);
  int f = s->Focus;
  int target = -2;
  int page = std::max(1, CountPerPage(h, *s));
  switch (vk) {
    case VK_UP:
      // Icon views move up and down by a row of cells.
      target = view == LVS_ICON || view == LVS_SMALLICON ? f - CellsPerRow(h, *s) : f - 1;
      break;
    case VK_DOWN:
      target = view == LVS_ICON || view == LVS_SMALLICON ? f + CellsPerRow(h, *s) : f + 1;
      break;
    case VK_LEFT:
    case VK_RIGHT: {
      int dir = vk == VK_LEFT ? -1 : 1;
      if (view == LVS_REPORT) {
        // Report view scrolls sideways by the text height and moves no focus.
        ScrollTo(h, s->Top, s->XOff + dir * std::max(1, s->TextHeight), s->YOff);
        return;
      }
      // List view moves a whole column, that is, rows-per-column items.
      target = f + dir * (view == LVS_LIST ? RowsPerColumn(h, *s) : 1);
      break;
    }
    // With Top 20, a page of 10 and focus at 25, Page Up goes to 20, and from 20 to 11.
    case VK_PRIOR: {
      // The first press goes to the edge of the page, the next ones a page on, keeping one row.
      if (view == LVS_REPORT) target = f > s->Top ? s->Top : f - page + 1;
      else target = f - page;
      break;
    }
    case VK_NEXT: {
      if (view == LVS_REPORT) {
        int lastVisible = s->Top + RowsPerPage(h, *s) - 1;
        // Page Down mirrors Page Up: first to the last whole row, then a page minus one further.
        target = f < lastVisible ? lastVisible : f + page - 1;
      } else {
        target = f + page;
      }
      break;
    }
    case VK_HOME: target = 0; break;
    case VK_END: target = n - 1; break;
    case VK_SPACE:
      if (f >= 0) {
        if (ctrl) SelectBy(h, f, false, true, false);
        else SetState(h, f, LVIS_SELECTED, LVIS_SELECTED);
      }
      return;
    case VK_RETURN:
      if (f >= 0) NotifyActivate(h, LVN_ITEMACTIVATE, f, 0, POINT{});
      return;
    case VK_F2:
      if ((StyleOf(h) & LVS_EDITLABELS) && f >= 0) BeginEdit(h, f);
      return;
    default: return;
  }
  if (n == 0) return;
  if (f < 0 && vk != VK_HOME && vk != VK_END) target = 0;  // relative moves start at the first item
  // Targets are clamped into the list, so Page Down near the end lands on the last item.
  target = std::clamp(target, 0, n - 1);
  SelectBy(h, target, shift, ctrl, true);
}

// Takes focus, commits any label edit, then hit-tests without sub-items. A click on no item clears
// the selection unless Shift or Ctrl is held. A right click on a selected item only moves the
// focus and keeps the selection.
void MouseDown(HWND h, WPARAM keys, POINT p, bool right) {
  if (GetFocus() != h) SetFocus(h);
  LvState* s = StateOf(h);
  if (!s) return;
  if (s->Edit) EndEdit(h, true);
  if (!(s = StateOf(h))) return;
  LVHITTESTINFO hi;
  hi.pt = p;
  int i = HitTest(h, *s, hi, false);
  bool shift = (keys & MK_SHIFT) != 0, ctrl = (keys & MK_CONTROL) != 0;
  if (i < 0) {
    if (!ctrl && !shift) ClearOthers(h, LVIS_SELECTED, -1);
    return;
  }
  if (right && (GetState(h, *s, i) & LVIS_SELECTED)) {
    SetState(h, i, LVIS_FOCUSED, LVIS_FOCUSED);
    return;
  }
  SelectBy(h, i, shift, ctrl, false);
}

void Wheel(HWND h, int delta) {
  LvState* s = StateOf(h);
  if (!s) return;
  // Deltas accumulate and only whole notches act, keeping the rest: two deltas of 60 make one
  // notch of WHEEL_DELTA.
  s->WheelRest += delta;
  int notches = s->WheelRest / WHEEL_DELTA;
  s->WheelRest -= notches * WHEEL_DELTA;
  if (!notches) return;
  switch (ViewOf(h)) {
    // A positive delta scrolls up. Report moves 3 rows a notch, list one column, and icon views 3
    // row heights.
    case LVS_REPORT: ScrollTo(h, s->Top - notches * kWheelLines, s->XOff, s->YOff); break;
    case LVS_LIST: ScrollTo(h, s->Top - notches, s->XOff, s->YOff); break;
    default: ScrollTo(h, s->Top, s->XOff, s->YOff - notches * kWheelLines * RowHeight(*s)); break;
  }
}

LRESULT HeaderNotify(HWND h, NMHDR* hdr) {
  LvState* s = StateOf(h);
  if (!s || !hdr || hdr->hwndFrom != s->Header) return 0;
  auto* nm = reinterpret_cast<NMHEADER*>(hdr);
  HWND parent = ParentOf(h);
  // The parent sees the header's notifications too (and may refuse changes and tracking).
  LRESULT answer = parent ? SendMessage(parent, WM_NOTIFY, WPARAM(hdr->idFrom), reinterpret_cast<LPARAM>(hdr)) : 0;
  if (!(s = StateOf(h))) return answer;
  switch (hdr->code) {
    case HDN_ITEMCHANGED: {
      int col = nm->iItem;
      // The width is read back from the header with HDM_GETITEM. It is stored only when it differs
      // from the column's, and then the bars and view are redone.
      if (col >= 0 && col < int(s->Cols.size()) && nm->pitem && (nm->pitem->mask & HDI_WIDTH)) {
        HDITEM hi;
        hi.mask = HDI_WIDTH;
        SendMessage(s->Header, HDM_GETITEM, WPARAM(col), reinterpret_cast<LPARAM>(&hi));
        if ((s = StateOf(h)) && s->Cols[std::size_t(col)].Width != hi.cxy) {
          s->Cols[std::size_t(col)].Width = hi.cxy;
          UpdateBars(h);
          InvalidateRect(h, nullptr, TRUE);
        }
      }
      return answer;
    }
    case HDN_ITEMCLICK:
      // Column clicks become LVN_COLUMNCLICK with item -1 and the header item index as iSubItem.
      NotifyItem(h, LVN_COLUMNCLICK, -1, nm->iItem, 0, 0, 0);
      return answer;
    case HDN_DIVIDERDBLCLICK:
      // Double-clicking a divider fits the column to its texts.
      SetColumnWidth(h, nm->iItem, LVSCW_AUTOSIZE);
      return answer;
    default: return answer;
  }
}

LRESULT CALLBACK ListViewProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    States().Make(h);
    return DefWindowProc(h, msg, wParam, lParam);
  }
  if (msg == WM_NCDESTROY) {
    States().Drop(h);
    return DefWindowProc(h, msg, wParam, lParam);
  }
  // Messages outside the span from WM_NCCREATE to WM_NCDESTROY, or for a window without state, go
  // straight to DefWindowProc.
  LvState* s = StateOf(h);
  if (!s) return DefWindowProc(h, msg, wParam, lParam);
  switch (msg) {
    case WM_CREATE:
      MeasureFont(h, *s);
      // Only report view gets a header at creation. WM_STYLECHANGED creates it on a later switch
      // to report.
      if (ViewOf(h) == LVS_REPORT) CreateHeader(h, *s);
      UpdateBars(h);
      return 0;
    case WM_DESTROY:
      if (s->Edit) EndEdit(h, false);
      return DefWindowProc(h, msg, wParam, lParam);
    case WM_STYLECHANGED:
      // A style change resets all scroll positions, since the units differ between views. It also
      // brings the header's hidden flag in line with LVS_NOCOLUMNHEADER.
      if (int(wParam) == GWL_STYLE) {
        if (ViewOf(h) == LVS_REPORT) CreateHeader(h, *s);
        if ((s = StateOf(h)) && s->Header) {
          DWORD hs = DWORD(GetWindowLongPtr(s->Header, GWL_STYLE));
          hs = (StyleOf(h) & LVS_NOCOLUMNHEADER) ? (hs | HDS_HIDDEN) : (hs & ~HDS_HIDDEN);
          SetWindowLongPtr(s->Header, GWL_STYLE, LONG_PTR(hs));
        }
        if ((s = StateOf(h))) s->Top = s->XOff = s->YOff = 0;
        UpdateBars(h);
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    case WM_SIZE:
      UpdateBars(h);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_SETFONT:
      s->Font = reinterpret_cast<HFONT>(wParam);
      // Remeasuring lets row heights follow the new font. The low word of lParam decides whether
      // to repaint now.
      MeasureFont(h, *s);
      if (s->Header) SendMessage(s->Header, WM_SETFONT, wParam, lParam);
      UpdateBars(h);
      if (LOWORD(lParam)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->Font);
    case WM_ERASEBKGND: return 1;  // the paint fills
    case WM_PRINTCLIENT:
    case WM_PAINT: {
      // WM_PAINT and WM_PRINTCLIENT both go through PaintControl, which hands the lambda a DC and
      // the area to draw.
      return PaintControl(h, msg, wParam, [&](HDC dc, const RECT& area) { Paint(h, dc, area); });
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      // Focus changes repaint everything because selection colors and the focus rectangle depend
      // on focus.
      InvalidateRect(h, nullptr, TRUE);
      NMHDR hdr;
      SendNotify(h, hdr, msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
      return 0;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN: KeyDown(h, wParam); return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      MouseDown(h, wParam, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, msg == WM_RBUTTONDOWN);
      // A button-up without a press recorded here sends no click notification.
      if ((s = StateOf(h))) s->Pressed = true;
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      if (!s->Pressed) return 0;
      s->Pressed = false;
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      LVHITTESTINFO hi;
      hi.pt = p;
      // Clicks are reported with a sub-item hit test, so the parent learns the cell as well as the
      // row.
      HitTest(h, *s, hi, true);
      NotifyActivate(h, msg == WM_LBUTTONUP ? NM_CLICK : NM_RCLICK, hi.iItem, hi.iSubItem, p);
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // The double click first acts like a press. It then sends NM_DBLCLK and, when it landed on
      // an item's icon or label, LVN_ITEMACTIVATE.
      MouseDown(h, wParam, p, false);
      if (!(s = StateOf(h))) return 0;
      LVHITTESTINFO hi;
      hi.pt = p;
      HitTest(h, *s, hi, true);
      NotifyActivate(h, NM_DBLCLK, hi.iItem, hi.iSubItem, p);
      if (hi.iItem >= 0 && (hi.flags & LVHT_ONITEM) && StateOf(h)) NotifyActivate(h, LVN_ITEMACTIVATE, hi.iItem, hi.iSubItem, p);
      return 0;
    }
    case WM_MOUSEWHEEL: Wheel(h, GET_WHEEL_DELTA_WPARAM(wParam)); return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
      // Scrolling commits a running label edit, since the edit window does not move with the rows.
      if (s->Edit) EndEdit(h, true);
      OnScroll(h, msg == WM_VSCROLL, wParam);
      return 0;
    case WM_NOTIFY: return HeaderNotify(h, reinterpret_cast<NMHDR*>(lParam));

    // ----- columns
    case LVM_INSERTCOLUMN: {
      const auto* in = reinterpret_cast<const LVCOLUMN*>(lParam);
      if (!in) return -1;
      // The column index is wParam clamped to the column count. Order entries for later columns
      // move up by one. The new column's display position is just before the first later column,
      // unless LVCF_ORDER gives one.
      int at = std::clamp(int(wParam), 0, int(s->Cols.size()));
      LvColumn c;
      // SubItem defaults to the column index unless LVCF_SUBITEM overrides it.
      c.SubItem = at;
      WriteColumn(c, *in);
      s->Cols.insert(s->Cols.begin() + at, c);
      for (int& o : s->Order)
        if (o >= at) ++o;
      int pos = 0;
      while (pos < int(s->Order.size()) && s->Order[std::size_t(pos)] < at) ++pos;
      if (in->mask & LVCF_ORDER) pos = std::clamp(in->iOrder, 0, int(s->Order.size()));
      s->Order.insert(s->Order.begin() + pos, at);
      SyncHeaderItem(h, *s, at, true);
      if ((s = StateOf(h)) && s->Header)
        SendMessage(s->Header, HDM_SETORDERARRAY, s->Order.size(), reinterpret_cast<LPARAM>(s->Order.data()));
      UpdateBars(h);
      InvalidateRect(h, nullptr, TRUE);
      return at;
    }
    case LVM_DELETECOLUMN: {
      int col = int(wParam);
      if (col < 0 || col >= int(s->Cols.size())) return FALSE;
      // Removes the column and its Order entry, then renumbers higher indices down by one so Order
      // keeps naming each column once.
      s->Cols.erase(s->Cols.begin() + col);
      s->Order.erase(std::find(s->Order.begin(), s->Order.end(), col));
      for (int& o : s->Order)
        if (o > col) --o;
      if (s->Header) SendMessage(s->Header, HDM_DELETEITEM, WPARAM(col), 0);
      UpdateBars(h);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case LVM_GETCOLUMN: {
      auto* out = reinterpret_cast<LVCOLUMN*>(lParam);
      int col = int(wParam);
      if (!out || col < 0 || col >= int(s->Cols.size())) return FALSE;
      ReadColumn(*s, col, *out);
      return TRUE;
    }
    case LVM_SETCOLUMN: {
      const auto* in = reinterpret_cast<const LVCOLUMN*>(lParam);
      int col = int(wParam);
      if (!in || col < 0 || col >= int(s->Cols.size())) return FALSE;
      WriteColumn(s->Cols[std::size_t(col)], *in);
      SyncHeaderItem(h, *s, col, false);
      UpdateBars(h);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case LVM_GETCOLUMNWIDTH: {
      if (ViewOf(h) == LVS_LIST) return s->ListColWidth;
      int col = int(wParam);
      return col >= 0 && col < int(s->Cols.size()) ? s->Cols[std::size_t(col)].Width : 0;
    }
    // The width travels as a signed 16-bit value, so the negative LVSCW_AUTOSIZE and
    // LVSCW_AUTOSIZE_USEHEADER survive the conversion.
    case LVM_SETCOLUMNWIDTH: return SetColumnWidth(h, int(wParam), int(SHORT(LOWORD(lParam)))) ? TRUE : FALSE;
    case LVM_GETCOLUMNORDERARRAY: {
      auto* out = reinterpret_cast<int*>(lParam);
      // The caller must pass exactly the column count.
      if (!out || int(wParam) != int(s->Order.size())) return FALSE;
      std::copy(s->Order.begin(), s->Order.end(), out);
      return TRUE;
    }
    case LVM_SETCOLUMNORDERARRAY: {
      const auto* in = reinterpret_cast<const int*>(lParam);
      if (!in || int(wParam) != int(s->Cols.size())) return FALSE;
      // The new order is taken only if, once sorted, it reads 0 to n-1 with each index once;
      // duplicates or out-of-range entries refuse it.
      std::vector<int> order(in, in + wParam), sorted(order);
      std::sort(sorted.begin(), sorted.end());
      for (int k = 0; k < int(sorted.size()); ++k)
        if (sorted[std::size_t(k)] != k) return FALSE;
      s->Order = std::move(order);
      if (s->Header) SendMessage(s->Header, HDM_SETORDERARRAY, wParam, lParam);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case LVM_GETHEADER: return reinterpret_cast<LRESULT>(s->Header);

    // ----- items
    case LVM_GETITEMCOUNT: return Count(h, *s);
    case LVM_SETITEMCOUNT: {
      if (!OwnerData(h)) {
        // Stored lists only reserve room, capped at 1 << 20 items; the count itself follows
        // insertions.
        s->Items.reserve(std::size_t(std::max<WPARAM>(0, std::min<WPARAM>(wParam, 1u << 20))));
        return TRUE;
      }
      int n = int(std::min<WPARAM>(wParam, 0x7FFFFFFF));
      s->OdCount = n;
      // States at or beyond the new count are dropped, and a Focus or Mark outside the range
      // becomes -1.
      s->OdStates.erase(s->OdStates.lower_bound(n), s->OdStates.end());
      if (s->Focus >= n) s->Focus = -1;
      if (s->Mark >= n) s->Mark = -1;
      if (!(lParam & LVSICF_NOSCROLL)) {
        // The view stays where it was as long as the rows are still there.
      }
      UpdateBars(h);
      if (!(lParam & LVSICF_NOINVALIDATEALL)) InvalidateRect(h, nullptr, TRUE);
      else if ((s = StateOf(h))) InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case LVM_INSERTITEM: {
      const auto* in = reinterpret_cast<const LVITEM*>(lParam);
      return in ? InsertItem(h, *in) : -1;
    }
    case LVM_SETITEM: {
      const auto* in = reinterpret_cast<const LVITEM*>(lParam);
      return in && SetItem(h, *in) ? TRUE : FALSE;
    }
    case LVM_GETITEM: {
      auto* out = reinterpret_cast<LVITEM*>(lParam);
      return out && GetItem(h, *out) ? TRUE : FALSE;
    }
    case LVM_SETITEMTEXT: {
      const auto* in = reinterpret_cast<const LVITEM*>(lParam);
      if (!in) return FALSE;
      LVITEM it;
      it.mask = LVIF_TEXT;
      it.iItem = int(wParam);
      it.iSubItem = in->iSubItem;
      it.pszText = in->pszText;
      return SetItem(h, it) ? TRUE : FALSE;
    }
    case LVM_GETITEMTEXT: {
      auto* out = reinterpret_cast<LVITEM*>(lParam);
      if (!out || int(wParam) < 0 || int(wParam) >= Count(h, *s)) return 0;
      std::string t = ItemText(h, *s, int(wParam), out->iSubItem);
      CopyText(t, out->pszText, out->cchTextMax);
      // Returns the copied length, at most cchTextMax minus 1.
      return out->cchTextMax > 0 ? LRESULT(std::min<std::size_t>(t.size(), std::size_t(out->cchTextMax - 1))) : 0;
    }
    case LVM_DELETEITEM: return DeleteItem(h, int(wParam)) ? TRUE : FALSE;
    case LVM_DELETEALLITEMS: DeleteAll(h); return TRUE;
    // Out-of-range indices give 0 through GetState; lParam masks the bits returned.
    case LVM_GETITEMSTATE: return LRESULT(GetState(h, *s, int(wParam)) & UINT(lParam));
    case LVM_SETITEMSTATE: {
      const auto* in = reinterpret_cast<const LVITEM*>(lParam);
      if (!in) return FALSE;
      // wParam -1 applies the state to every item.
      if (int(wParam) == -1) {
        SetStateAll(h, in->state, in->stateMask);
        return TRUE;
      }
      return SetState(h, int(wParam), in->state, in->stateMask) ? TRUE : FALSE;
    }
    case LVM_GETNEXTITEM: return NextItem(h, *s, int(wParam), UINT(LOWORD(lParam)));
    case LVM_GETSELECTEDCOUNT: return SelectedCount(h, *s);
    case LVM_GETSELECTIONMARK: return s->Mark;
    case LVM_SETSELECTIONMARK: {
      int old = s->Mark;
      // Values below -1 or past the count reset the mark to -1. The previous mark is returned.
      s->Mark = int(lParam) >= -1 && int(lParam) < Count(h, *s) ? int(lParam) : -1;
      return old;
    }
    case LVM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      int i = int(wParam);
      if (!r || i < 0 || i >= Count(h, *s)) return FALSE;
      // The LVIR_ code arrives in the rectangle's Left field.
      int code = r->Left;
      *r = ItemPart(h, *s, i, code);
      return TRUE;
    }
    case LVM_GETSUBITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      int i = int(wParam);
      if (!r || i < 0 || i >= Count(h, *s) || ViewOf(h) != LVS_REPORT) return FALSE;
      // The sub-item arrives in Top and the LVIR_ code in Left. A sub-item other than 0 gives the
      // span of the column with that index, over the row's height.
      int sub = r->Top, code = r->Left;
      if (sub < 0 || sub >= int(s->Cols.size())) return FALSE;
      // Sub-item 0 with LVIR_BOUNDS is the whole row.
      if (sub == 0) {
        *r = ItemPart(h, *s, i, code);
        return TRUE;
      }
      RECT b = Bounds(h, *s, i), span = ColumnSpan(*s, sub);
      *r = RECT{span.Left, b.Top, span.Right, b.Bottom};
      return TRUE;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
      auto* hi = reinterpret_cast<LVHITTESTINFO*>(lParam);
      return hi ? HitTest(h, *s, *hi, msg == LVM_SUBITEMHITTEST) : -1;
    }
    case LVM_GETTOPINDEX:
      switch (ViewOf(h)) {
        // Report answers Top, or 0 with no items. List turns its first column into an item index.
        // Icon views answer 0.
        case LVS_REPORT: return Count(h, *s) ? s->Top : 0;
        case LVS_LIST: return s->Top * RowsPerColumn(h, *s);
        default: return 0;
      }
    case LVM_GETCOUNTPERPAGE: return CountPerPage(h, *s);
    case LVM_ENSUREVISIBLE: EnsureVisible(h, int(wParam), lParam != 0); return TRUE;
    case LVM_SCROLL: ScrollBy(h, int(wParam), int(lParam)); return TRUE;
    case LVM_REDRAWITEMS: InvalidateRect(h, nullptr, TRUE); return TRUE;
    case LVM_GETVIEWRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r) return FALSE;
      int n = Count(h, *s);
      if (n == 0) {
        *r = RECT{};
        return TRUE;
      }
      RECT a = Bounds(h, *s, 0), b = Bounds(h, *s, n - 1);
      // List view's rectangle is at least one full column high, even when the last column is
      // short.
      if (ViewOf(h) == LVS_LIST) b.Bottom = std::max<LONG>(b.Bottom, LONG(RowsPerColumn(h, *s) * RowHeight(*s)));
      // Icon views span as many cells across as a row holds, or fewer when there are fewer items.
      if (ViewOf(h) == LVS_ICON || ViewOf(h) == LVS_SMALLICON)
        b.Right = a.Left + std::min(n, CellsPerRow(h, *s)) * Cell(h, *s).cx;
      *r = RECT{a.Left, a.Top, b.Right, b.Bottom};
      return TRUE;
    }
    case LVM_GETORIGIN: {
      auto* p = reinterpret_cast<POINT*>(lParam);
      DWORD view = ViewOf(h);
      // Report and list views have no origin and answer FALSE with a zero point.
      if (view == LVS_REPORT || view == LVS_LIST) {
        if (p) *p = POINT{};
        return FALSE;
      }
      if (p) *p = POINT{s->XOff, s->YOff};
      return TRUE;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      DWORD old = s->ExStyle;
      // A zero wParam masks all bits. The old extended style is returned.
      DWORD mask = wParam ? DWORD(wParam) : 0xFFFFFFFF;
      s->ExStyle = (old & ~mask) | (DWORD(lParam) & mask);
      InvalidateRect(h, nullptr, TRUE);
      return LRESULT(old);
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return LRESULT(s->ExStyle);
    case LVM_SETIMAGELIST: {
      // Each slot swaps in the new list and returns the old one, and the small list also goes to
      // the header. Bars are redone because icon sizes feed row and cell sizes.
      HIMAGELIST il = reinterpret_cast<HIMAGELIST>(lParam), old = nullptr;
      if (wParam == LVSIL_NORMAL) old = std::exchange(s->Large, il);
      else if (wParam == LVSIL_SMALL) {
        old = std::exchange(s->Small, il);
        if (s->Header) SendMessage(s->Header, HDM_SETIMAGELIST, 0, lParam);
      } else if (wParam == LVSIL_STATE) old = std::exchange(s->StateImages, il);
      UpdateBars(h);
      InvalidateRect(h, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETIMAGELIST:
      // Any slot other than normal or small answers the state image list.
      return reinterpret_cast<LRESULT>(wParam == LVSIL_NORMAL ? s->Large
                                       : wParam == LVSIL_SMALL ? s->Small
                                                               : s->StateImages);
    case LVM_SETBKCOLOR: s->BkColor = COLORREF(lParam); InvalidateRect(h, nullptr, TRUE); return TRUE;
    case LVM_GETBKCOLOR: return LRESULT(BkColorOf(*s));
    case LVM_SETTEXTCOLOR: s->TextColor = COLORREF(lParam); InvalidateRect(h, nullptr, TRUE); return TRUE;
    case LVM_GETTEXTCOLOR: return LRESULT(TextColorOf(*s));
    case LVM_EDITLABEL: return reinterpret_cast<LRESULT>(BeginEdit(h, int(wParam)));
    case LVM_GETEDITCONTROL: return reinterpret_cast<LRESULT>(s->Edit);
    case LVM_CANCELEDITLABEL: EndEdit(h, false); return 0;
    default: break;
  }
  return DefWindowProc(h, msg, wParam, lParam);
}

}  // namespace

void RegisterListViewClass() {
  WNDCLASS wc;
  // CS_DBLCLKS makes the system send the WM_LBUTTONDBLCLK that ListViewProc handles.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = WNDPROC(&ListViewProc);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = WC_LISTVIEW;
  RegisterClass(&wc);
}

}  // namespace kxwin::detail

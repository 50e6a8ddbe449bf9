// The "ListBox" control class: items, the selection modes, painting (plain or through the parent's
// WM_DRAWITEM), keyboard and mouse, the window scroll bars and the LBN_ notifications.
//
// Everything a paint, a scroll step or a hit test does is bounded by what is visible: item tops
// of variable-height lists come from a Fenwick tree of the heights, so lists of 100,000 items
// cost no more to scroll than lists of ten.
#include "win/ListBox.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "WinCore.h"
#include "win/System.h"
#include "win/TextDraw.h"

namespace kxwin::detail {
// Defined at the end of the file, after the anonymous namespace that holds the window procedure it
// registers.
void RegisterListBoxClass();
}

namespace {

using namespace kxwin::detail;

// Timer id that MouseDrag starts while the held pointer is outside the list; each WM_TIMER tick
// replays the drag at the cursor, so scrolling goes on without mouse moves. Moving back inside,
// button up or cancel kills it.
constexpr UINT_PTR kAutoScrollTimer = 0x4C42;
// Milliseconds between auto-scroll steps: 50 ms gives about 20 steps a second, one item or one
// column each.
constexpr UINT kAutoScrollInterval = 50;
// Left inset of plain item text, applied before the horizontal scroll offset is subtracted.
constexpr int kTextMargin = 2;
constexpr int kHorzLine = 8;  // pixels per horizontal scroll line
// The name RegisterListBoxClass gives the window class.
const char kClassName[] = "ListBox";

// Client extents as ClientSize returns them, each clamped to zero or more, so callers can divide
// by them without negative results.
struct TExtent {
  int Width = 0, Height = 0;
};

// One list entry. Text is kept when HasStrings holds for the style; otherwise the caller's value
// lives in Data, which LB_SETITEMDATA also writes.
struct TItem {
  std::string Text;
  ULONG_PTR Data = 0;
  // Set from WM_MEASUREITEM on insert and clamped to [1, kListBoxMaxItemHeight]; read only when
  // IsVariable holds.
  int Height = 0;  // LBS_OWNERDRAWVARIABLE only
  // Used by multiple-selection lists only; single-selection lists keep their choice in TList::Sel
  // instead.
  bool Sel = false;
};

// Per-window state, made at WM_NCCREATE and dropped at WM_NCDESTROY; every index field below is -1
// for none or a valid item index.
struct TList {
  HWND Self = nullptr;
  // Read once at WM_CREATE; UpdateScroll touches only the bars asked for here.
  bool WantV = false, WantH = false;  // the creator asked for the window scroll bars
  std::vector<TItem> Items;
  // When current it has Count + 1 entries and entry k sums the heights of items k - lowbit(k)
  // through k - 1 (0-based).
  std::vector<long long> Fen;  // Fenwick tree of the heights (variable lists), 1-based
  // True whenever Fen may be stale: middle inserts, deletes, resets and LB_SETCOUNT set it, and
  // PrefixHeight rebuilds before reading.
  bool FenDirty = true;
  // Row height of fixed and multi-column lists; variable lists use it as the default offered in
  // WM_MEASUREITEM and for the empty-list focus rectangle.
  int ItemHeight = 16;
  // Index of the first item shown; in multi-column lists SetTop and WM_SIZE keep it a multiple of
  // RowsPerColumn.
  int Top = 0;
  int Sel = -1;  // single selection
  // Item with the focus rectangle; in single-selection lists SetSingle moves it together with Sel.
  int Caret = -1;
  // Fixed end of a Shift range in extended lists; when -1 the next Shift move or Shift click
  // anchors at the caret.
  int Anchor = -1;
  // Number of items whose Sel is true, kept in step by SetItemSel, Insert, Delete and LB_SETCOUNT
  // so scans can stop once all are seen.
  int SelCount = 0;  // multiple selection
  HFONT Font = nullptr;
  // Zero means the default of half the client width (ColumnWidthOf).
  int ColumnWidth = 0;
  // Scrollable text width in pixels and the current pixel offset; the offset stays in [0, extent -
  // client width].
  int HorzExtent = 0, HorzPos = 0;
  bool Focused = false;
  // Typed text gathered for type-ahead search; LastChar is the Now() time of the last character,
  // used to restart it after kListBoxTypeAheadTimeout.
  std::string Prefix;  // type-ahead
  std::uint64_t LastChar = 0;
  // Tracking is true from a button press on an item until release or cancel; TrackChanged records
  // any selection change meanwhile so one LBN_SELCHANGE goes out at the end.
  bool Tracking = false, TrackChanged = false;
  // Wheel delta below one WHEEL_DELTA notch, carried over so small deltas add up to whole notches.
  int WheelAccum = 0;
  // Stops a nested UpdateScroll from starting while one runs, for example through the WM_SIZE
  // handler, which calls UpdateScroll too.
  bool InScrollUpdate = false;
};

// Function-local static, made on first use, mapping each window handle to its TList.
ControlStates<TList>& Lists() {
  static ControlStates<TList> lists;
  return lists;
}

// Null once the window's state is dropped; code that sends messages to the parent checks again
// afterwards, since the parent may destroy the list during the call.
TList* Find(HWND h) { return Lists().Find(h); }

// Read on every call rather than cached, so style bits changed after creation take effect.
DWORD StyleOf(const TList& l) { return DWORD(GetWindowLongPtr(l.Self, GWL_STYLE)); }
bool IsMultiColumn(DWORD s) { return (s & LBS_MULTICOLUMN) != 0; }
// Multi-column lists ignore LBS_OWNERDRAWVARIABLE and lay out rows of ItemHeight.
bool IsVariable(DWORD s) { return (s & LBS_OWNERDRAWVARIABLE) && !(s & LBS_MULTICOLUMN); }
bool IsOwnerDraw(DWORD s) { return (s & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
// Plain lists always keep strings; owner-draw lists keep them only with LBS_HASSTRINGS and
// otherwise store lParam as item data.
bool HasStrings(DWORD s) { return !IsOwnerDraw(s) || (s & LBS_HASSTRINGS); }
bool IsMulti(DWORD s) { return (s & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
bool IsExtended(DWORD s) { return (s & LBS_EXTENDEDSEL) != 0; }

int Count(const TList& l) { return int(l.Items.size()); }

// Clamped at zero, so an unsized window gives 0 by 0 rather than negative extents.
TExtent ClientSize(const TList& l) {
  RECT r{};
  GetClientRect(l.Self, &r);
  return TExtent{std::max(0, r.Right - r.Left), std::max(0, r.Bottom - r.Top)};
}

// ----- Heights and geometry ----------------------------------------------------------------------

int HeightOf(const TList& l, DWORD s, int i) { return IsVariable(s) ? l.Items[std::size_t(i)].Height : l.ItemHeight; }

// Builds the tree in O(n): each node adds its own item and passes its total to its parent i +
// lowbit(i), where i & (~i + 1) is the lowest set bit. Heights 3, 5, 2 give Fen[1] = 3, Fen[2] = 3
// + 5 = 8, Fen[3] = 2.
void FenRebuild(TList& l) {
  std::size_t n = l.Items.size();
  l.Fen.assign(n + 1, 0);
  for (std::size_t i = 1; i <= n; ++i) {
    l.Fen[i] += l.Items[i - 1].Height;
    std::size_t p = i + (i & (~i + 1));
    if (p <= n) l.Fen[p] += l.Fen[i];
  }
  l.FenDirty = false;
}

// Adds delta to the node for the 0-based index and every node above it; only valid while the tree
// is current, which LB_SETITEMHEIGHT checks first.
void FenAdd(TList& l, std::size_t index, long long delta) {
  for (std::size_t i = index + 1; i < l.Fen.size(); i += i & (~i + 1)) l.Fen[i] += delta;
}

// Sum of the heights of items [0, i).
long long PrefixHeight(TList& l, int i) {
  // A stale tree is rebuilt here, so any reader gets current sums.
  if (l.FenDirty) FenRebuild(l);
  long long sum = 0;
  // Walks down by stripping the lowest bit: with the tree above, PrefixHeight(3) = Fen[3] + Fen[2]
  // = 2 + 8 = 10.
  for (std::size_t k = std::size_t(i); k > 0; k -= k & (~k + 1)) sum += l.Fen[k];
  return sum;
}

// Appending to the tree: node n covers [n - lowbit(n), n).
void FenAppend(TList& l) {
  // Nothing to extend when the whole tree will be rebuilt anyway.
  if (l.FenDirty) return;  // rebuilt on next use
  std::size_t n = l.Items.size();
  // The item is already in Items, so a current tree built for the previous count has exactly n
  // entries; any other size means it is out of step.
  if (l.Fen.size() != n) {
    l.FenDirty = true;
    return;
  }
  // For the fourth item after heights 3, 5, 2: low = 4, so the new node covers items 0 to 3 and
  // holds PrefixHeight(3) - PrefixHeight(0) + h = 10 + h.
  std::size_t low = n & (~n + 1);
  long long covered = PrefixHeight(l, int(n - 1)) - PrefixHeight(l, int(n - low));
  l.Fen.push_back(covered + l.Items[n - 1].Height);
}

// At least one row even when the client is shorter than one item, so column math never divides by
// zero.
int RowsPerColumn(const TList& l) { return std::max(1, ClientSize(l).Height / std::max(1, l.ItemHeight)); }
int ColumnWidthOf(const TList& l) { return l.ColumnWidth > 0 ? l.ColumnWidth : std::max(1, ClientSize(l).Width / 2); }
// Counts only columns shown in full, at least one.
int FullColumns(const TList& l) { return std::max(1, ClientSize(l).Width / ColumnWidthOf(l)); }
// Same formula as RowsPerColumn, used where rows shown in full are meant.
int FullRows(const TList& l) { return std::max(1, ClientSize(l).Height / std::max(1, l.ItemHeight)); }

// The largest top index: the one that shows the last item at the bottom.
int MaxTop(TList& l, DWORD s) {
  int n = Count(l);
  if (n == 0) return 0;
  if (IsMultiColumn(s)) {
    int rows = RowsPerColumn(l);
    int cols = (n + rows - 1) / rows;
    // Scrolls whole columns: 25 items at 10 rows make 3 columns; with 2 full columns shown the top
    // is at most (3 - 2) * 10 = 10.
    return std::max(0, cols - FullColumns(l)) * rows;
  }
  // Fixed rows: 100 items with 10 full rows give a largest top of 90.
  if (!IsVariable(s)) return std::max(0, n - FullRows(l));
  int h = ClientSize(l).Height;
  int t = n;
  long long sum = 0;
  while (t > 0 && sum + HeightOf(l, s, t - 1) <= h) sum += HeightOf(l, s, --t);
  // When even the last item alone is taller than the client the loop never runs, t stays n and the
  // last item itself becomes the top.
  return std::min(t, n - 1);
}

// Rectangles are relative to Top, so items above it get negative coordinates.
RECT ItemRect(TList& l, DWORD s, int i) {
  TExtent c = ClientSize(l);
  if (IsMultiColumn(s)) {
    int rows = RowsPerColumn(l), w = ColumnWidthOf(l);
    // The column is counted from Top's column, which is why Top must stay a multiple of rows.
    int col = i / rows - l.Top / rows, row = i % rows;
    return Rect(col * w, row * l.ItemHeight, (col + 1) * w, (row + 1) * l.ItemHeight);
  }
  if (!IsVariable(s)) {
    long long y = (long long)(i - l.Top) * l.ItemHeight;
    // Clamps the offset so items far from Top cannot overflow int once the height is added.
    y = std::clamp<long long>(y, INT_MIN / 2, INT_MAX / 2);
    return Rect(0, int(y), c.Width, int(y) + l.ItemHeight);
  }
  // Two O(log n) prefix sums instead of a walk over the items between.
  long long y = PrefixHeight(l, i) - PrefixHeight(l, l.Top);
  y = std::clamp<long long>(y, INT_MIN / 2, INT_MAX / 2);
  return Rect(0, int(y), c.Width, int(y) + HeightOf(l, s, i));
}

// One past the last item that shows (even partly).
int VisibleEnd(TList& l, DWORD s) {
  int n = Count(l);
  TExtent c = ClientSize(l);
  if (IsMultiColumn(s)) {
    int rows = RowsPerColumn(l), w = ColumnWidthOf(l);
    // Rounds up, so a partly shown column still counts.
    long long cols = (c.Width + w - 1) / w;
    return int(std::min<long long>(n, l.Top + cols * rows));
  }
  // Also rounds up: a 100-pixel client with 16-pixel rows shows (100 + 15) / 16 = 7 items from
  // Top.
  if (!IsVariable(s)) return int(std::min<long long>(n, l.Top + (c.Height + l.ItemHeight - 1) / std::max(1, l.ItemHeight)));
  int i = l.Top;
  long long y = 0;
  while (i < n && y < c.Height) y += HeightOf(l, s, i++);
  return i;
}

// The last item shown whole (the top item when even that one is cut).
int LastFullyVisible(TList& l, DWORD s) {
  int n = Count(l);
  if (n == 0) return -1;
  TExtent c = ClientSize(l);
  if (IsMultiColumn(s)) return std::min(n - 1, l.Top + RowsPerColumn(l) * FullColumns(l) - 1);
  if (!IsVariable(s)) return std::min(n - 1, l.Top + FullRows(l) - 1);
  int i = l.Top;
  // Starts with the top item counted whether or not it fits, so the result is never below Top.
  long long y = HeightOf(l, s, i);
  while (i + 1 < n && y + HeightOf(l, s, i + 1) <= c.Height) y += HeightOf(l, s, ++i);
  return i;
}

// The item at a client point; `outside` when the point is not on an item (the nearest is given).
int ItemAt(TList& l, DWORD s, int x, int y, bool* outside) {
  int n = Count(l);
  *outside = true;
  if (n == 0) return -1;
  TExtent c = ClientSize(l);
  bool in = x >= 0 && y >= 0 && x < c.Width && y < c.Height;
  int index;
  if (IsMultiColumn(s)) {
    int rows = RowsPerColumn(l), w = ColumnWidthOf(l);
    // Negative x maps to column 0 and the row is clamped; a point below the last full row is
    // marked outside.
    int col = std::max(0, x) / w, row = std::clamp(y / std::max(1, l.ItemHeight), 0, rows - 1);
    if (y < 0 || y >= rows * l.ItemHeight) in = false;
    long long k = (long long)l.Top + (long long)col * rows + row;
    // Past the last item the nearest, last item is returned with outside set.
    index = int(std::min<long long>(k, n - 1));
    in = in && k < n;
  } else if (!IsVariable(s)) {
    // A point above the list maps to the item before Top; at Top 5 with 16-pixel rows, y = 40
    // gives item 7.
    long long k = (long long)l.Top + (y < 0 ? -1 : y / std::max(1, l.ItemHeight));
    index = int(std::clamp<long long>(k, 0, n - 1));
    in = in && k >= 0 && k < n;
  } else {
    index = l.Top;
    if (y < 0) {
      index = std::max(0, l.Top - 1);
      in = false;
    } else {
      long long top = 0;
      while (index < n && top + HeightOf(l, s, index) <= y) top += HeightOf(l, s, index++);
      if (index >= n) {
        index = n - 1;
        in = false;
      }
    }
  }
  *outside = !in;
  return index;
}

// ----- Scroll bars and redraw -----------------------------------------------------------------------

void UpdateScroll(TList& l) {
  if (l.InScrollUpdate) return;
  l.InScrollUpdate = true;
  DWORD s = StyleOf(l);
  int n = Count(l);
  // With LBS_DISABLENOSCROLL the bar stays shown but disabled when nothing can scroll.
  UINT extra = (s & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0;
  if (IsMultiColumn(s)) {
    if (l.WantH) {
      int rows = RowsPerColumn(l);
      int cols = (n + rows - 1) / rows;
      SCROLLINFO si;
      si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | extra;
      si.nMin = 0;
      si.nMax = std::max(0, cols - 1);
      // The page makes the largest thumb position equal MaxTop in columns: 3 columns of 10 rows
      // with MaxTop 10 give page 2 and a highest position of 2 - 2 + 1 = 1.
      si.nPage = UINT(cols > 0 ? cols - MaxTop(l, s) / rows : 0);
      si.nPos = l.Top / rows;
      SetScrollInfo(l.Self, SB_HORZ, &si, TRUE);
    }
  } else {
    if (l.WantV) {
      SCROLLINFO si;
      si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | extra;
      si.nMin = 0;
      si.nMax = std::max(0, n - 1);
      // Same rule in items: 100 items with MaxTop 90 give page 10, and the highest position 99 -
      // 10 + 1 = 90; for variable heights it is the count of items fitting at the bottom.
      si.nPage = UINT(n > 0 ? n - MaxTop(l, s) : 0);
      si.nPos = l.Top;
      SetScrollInfo(l.Self, SB_VERT, &si, TRUE);
    }
    if (l.WantH) {
      SCROLLINFO si;
      si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | extra;
      si.nMin = 0;
      si.nMax = std::max(0, l.HorzExtent - 1);
      si.nPage = UINT(ClientSize(l).Width);
      si.nPos = l.HorzPos;
      SetScrollInfo(l.Self, SB_HORZ, &si, TRUE);
    }
  }
  l.InScrollUpdate = false;
}

void RedrawItem(TList& l, int i) {
  // Accepts -1 and off-screen indexes silently, so callers can pass an old Sel or Caret as is.
  if (i < 0 || i >= Count(l)) return;
  DWORD s = StyleOf(l);
  if (i < l.Top || i >= VisibleEnd(l, s)) return;
  RECT r = ItemRect(l, s, i);
  InvalidateRect(l.Self, &r, FALSE);
}

void RedrawAll(TList& l) { InvalidateRect(l.Self, nullptr, FALSE); }

void SetTop(TList& l, long long top) {
  DWORD s = StyleOf(l);
  // Clamps into [0, MaxTop], then multi-column lists snap down to the start of a column.
  int t = int(std::clamp<long long>(top, 0, MaxTop(l, s)));
  if (IsMultiColumn(s)) t -= t % RowsPerColumn(l);
  // An unchanged top costs no repaint or scroll-bar update.
  if (t == l.Top) return;
  l.Top = t;
  RedrawAll(l);
  UpdateScroll(l);
}

// Scrolls only as far as needed to show item i whole, leaving Top alone when it already is.
void EnsureVisible(TList& l, int i) {
  int n = Count(l);
  if (i < 0 || i >= n) return;
  DWORD s = StyleOf(l);
  if (IsMultiColumn(s)) {
    int rows = RowsPerColumn(l), cols = FullColumns(l);
    int col = i / rows, top = l.Top / rows;
    if (col < top) SetTop(l, (long long)col * rows);
    else if (col >= top + cols) SetTop(l, (long long)(col - cols + 1) * rows);
    return;
  }
  if (i < l.Top) {
    SetTop(l, i);
    return;
  }
  if (!IsVariable(s)) {
    int rows = FullRows(l);
    // Puts the item on the last full row: with 10 rows, item 25 gives top 16.
    if (i >= l.Top + rows) SetTop(l, (long long)i - rows + 1);
    return;
  }
  int h = ClientSize(l).Height;
  // The item's bottom already lies inside the client, so nothing moves.
  if (PrefixHeight(l, i + 1) - PrefixHeight(l, l.Top) <= h) return;
  int t = i;
  long long sum = HeightOf(l, s, i);
  while (t > 0 && sum + HeightOf(l, s, t - 1) <= h) sum += HeightOf(l, s, --t);
  SetTop(l, t);
}

// ----- Notifications and selection ------------------------------------------------------------------

void Notify(TList& l, WORD code) {
  DWORD s = StyleOf(l);
  // Only these three need LBS_NOTIFY; focus codes go to the parent always.
  bool needsNotify = code == LBN_SELCHANGE || code == LBN_DBLCLK || code == LBN_SELCANCEL;
  if (needsNotify && !(s & LBS_NOTIFY)) return;
  HWND parent = GetParent(l.Self);
  if (!parent) return;
  int id = GetDlgCtrlID(l.Self);
  // Sent as WM_COMMAND with the control id in the low word and the code in the high word.
  SendMessage(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(l.Self));
}

// Repaints both the old and the new caret item so the focus rectangle moves.
void SetCaret(TList& l, int i) {
  if (l.Caret == i) return;
  RedrawItem(l, l.Caret);
  l.Caret = i;
  RedrawItem(l, i);
}

// Single-selection change; the caret always follows, and -1 clears both.
void SetSingle(TList& l, int i) {
  if (l.Sel != i) {
    RedrawItem(l, l.Sel);
    l.Sel = i;
    RedrawItem(l, i);
  }
  SetCaret(l, i);
}

// Returns whether the state changed, which callers fold into TrackChanged or a notification; i
// must be in range.
bool SetItemSel(TList& l, int i, bool on) {
  TItem& it = l.Items[std::size_t(i)];
  if (it.Sel == on) return false;
  it.Sel = on;
  l.SelCount += on ? 1 : -1;
  RedrawItem(l, i);
  return true;
}

// Order-insensitive and clamped to the list; on an empty list b becomes -1 and nothing is touched.
bool SelectRange(TList& l, int a, int b, bool on) {
  if (a > b) std::swap(a, b);
  a = std::max(a, 0);
  b = std::min(b, Count(l) - 1);
  bool changed = false;
  for (int i = a; i <= b; ++i) changed |= SetItemSel(l, i, on);
  return changed;
}

// Selects exactly [a, b] (multiple selection).
bool SelectOnly(TList& l, int a, int b) {
  if (a > b) std::swap(a, b);
  bool changed = false;
  if (l.SelCount > 0) {
    int n = Count(l);
    // Clears items outside [a, b] and stops early once no selected items remain.
    for (int i = 0; i < n && l.SelCount > 0; ++i)
      if ((i < a || i > b) && l.Items[std::size_t(i)].Sel) changed |= SetItemSel(l, i, false);
  }
  return SelectRange(l, a, b, true) || changed;
}

// ----- Text search ---------------------------------------------------------------------------------

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Byte-wise compare with ASCII-only case folding, so multibyte UTF-8 bytes must match exactly.
bool StartsWith(const std::string& text, const std::string& prefix) {
  if (prefix.size() > text.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (Fold(text[i]) != Fold(prefix[i])) return false;
  return true;
}

// Equal lengths plus a folded prefix match give case-insensitive equality.
bool SameText(const std::string& a, const std::string& b) { return a.size() == b.size() && StartsWith(a, b); }

// Searches from item `first` on, wrapping, for an item whose text starts with (or equals) `text`.
int Search(const TList& l, DWORD s, int first, LPARAM key, bool exact) {
  int n = Count(l);
  if (n == 0) return int(LB_ERR);
  // Brings first into [0, n): -1 with 5 items gives 4, and n gives 0, so a search starting after
  // the last item wraps to the start.
  first = ((first % n) + n) % n;
  // A null key searches for the empty string, which every item starts with.
  std::string text = HasStrings(s) && key ? reinterpret_cast<const char*>(key) : "";
  for (int k = 0; k < n; ++k) {
    int i = (first + k) % n;
    const TItem& it = l.Items[std::size_t(i)];
    // Lists without strings match the stored data against the key value itself.
    bool hit = HasStrings(s) ? (exact ? SameText(it.Text, text) : StartsWith(it.Text, text)) : it.Data == ULONG_PTR(key);
    if (hit) return i;
  }
  return int(LB_ERR);
}

// Writes one code point as 1 to 4 UTF-8 bytes chosen by size; U+00E9, below 0x800, takes the
// two-byte branch.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// ----- Items ----------------------------------------------------------------------------------------

int Insert(TList& l, int index, TItem item) {
  // Variable lists ask the parent for the new item's height before it is inserted, offering
  // ItemHeight and the client width.
  DWORD s = StyleOf(l);
  if (IsVariable(s)) {
    MEASUREITEMSTRUCT mis;
    mis.CtlType = ODT_LISTBOX;
    mis.CtlID = UINT(GetDlgCtrlID(l.Self));
    mis.itemID = UINT(index);
    mis.itemWidth = UINT(ClientSize(l).Width);
    mis.itemHeight = UINT(l.ItemHeight);
    mis.itemData = HasStrings(s) ? reinterpret_cast<ULONG_PTR>(item.Text.c_str()) : item.Data;
    if (HWND parent = GetParent(l.Self)) SendMessage(parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
    // The parent may destroy the list while measuring; then l is gone and must not be touched.
    if (!Find(l.Self)) return int(LB_ERR);  // destroyed while measuring
    item.Height = int(std::clamp<UINT>(mis.itemHeight, 1, kListBoxMaxItemHeight));
  }
  // Taken before the insert, while Count still gives the old size.
  bool atEnd = index == Count(l);
  l.Items.insert(l.Items.begin() + index, std::move(item));
  if (l.Items[std::size_t(index)].Sel) ++l.SelCount;
  if (IsVariable(s)) {
    // Appending extends the tree in O(log n); a middle insert shifts later prefix sums, so the
    // tree is rebuilt on next use.
    if (atEnd) FenAppend(l);
    else l.FenDirty = true;
  }
  // Indexes at or after the new item move down one so they keep naming the same items.
  if (l.Sel >= index) ++l.Sel;
  if (l.Caret >= index) ++l.Caret;
  if (l.Anchor >= index) ++l.Anchor;
  // Redraws when the item lands at or before one past the visible end; further down nothing on
  // screen moves.
  if (index < VisibleEnd(l, s) + 1) RedrawAll(l);
  UpdateScroll(l);
  return index;
}

// Returns the new count, or LB_ERR for a bad index.
LRESULT Delete(TList& l, int index) {
  if (index < 0 || index >= Count(l)) return LB_ERR;
  DWORD s = StyleOf(l);
  if (l.Items[std::size_t(index)].Sel) --l.SelCount;
  l.Items.erase(l.Items.begin() + index);
  l.FenDirty = true;
  int n = Count(l);
  // The deleted item's index becomes -1; later indexes move up one.
  auto shift = [&](int& v) {
    if (v == index) v = -1;
    else if (v > index) --v;
  };
  shift(l.Sel);
  shift(l.Anchor);
  // The caret keeps its position and so falls on the next item, except when it was on the deleted
  // last item: with 4 items left, caret 4 becomes 3.
  if (l.Caret > index || (l.Caret == index && l.Caret >= n)) --l.Caret;
  // In single-selection lists a caret left on the deleted position snaps to the selection, -1 if
  // that was deleted.
  if (!IsMulti(s) && l.Caret == index) l.Caret = l.Sel;
  // Pulls Top back so no empty space shows past the new end.
  l.Top = std::min(l.Top, MaxTop(l, s));
  RedrawAll(l);
  UpdateScroll(l);
  return n;
}

// Clears items and selection state; ItemHeight, ColumnWidth and HorzExtent are kept.
void Reset(TList& l) {
  l.Items.clear();
  l.Fen.clear();
  l.FenDirty = true;
  l.Top = 0;
  l.Sel = l.Caret = l.Anchor = -1;
  l.SelCount = 0;
  l.HorzPos = 0;
  RedrawAll(l);
  UpdateScroll(l);
}

int FontHeight(TList& l) {
  HDC dc = GetDC(l.Self);
  // Measures the set font, or the DC's default when none is set, and restores the DC afterwards.
  HGDIOBJ old = l.Font ? SelectObject(dc, l.Font) : nullptr;
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  if (old) SelectObject(dc, old);
  ReleaseDC(l.Self, dc);
  return std::clamp(int(tm.tmHeight), 1, kListBoxMaxItemHeight);
}

// ----- Painting -------------------------------------------------------------------------------------

void DrawItem(TList& l, DWORD s, HDC dc, HBRUSH background, int i, const RECT& rc) {
  const TItem& it = l.Items[std::size_t(i)];
  // Multiple-selection lists read the item's own flag; single ones compare against Sel.
  bool selected = IsMulti(s) ? it.Sel : l.Sel == i;
  bool focus = l.Focused && l.Caret == i;
  bool enabled = IsWindowEnabled(l.Self);
  if (IsOwnerDraw(s)) {
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_LISTBOX;
    dis.CtlID = UINT(GetDlgCtrlID(l.Self));
    dis.itemID = UINT(i);
    // Each repaint asks the parent for the whole item; no partial actions are sent.
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (selected ? ODS_SELECTED : 0) | (focus ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
    dis.hwndItem = l.Self;
    dis.hDC = dc;
    dis.rcItem = rc;
    dis.itemData = it.Data;
    // The DC is saved around the parent's drawing so its font, colour or clip changes cannot leak
    // into later items.
    int saved = SaveDC(dc);
    if (HWND parent = GetParent(l.Self)) SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    RestoreDC(dc, saved);
    return;
  }
  FillRect(dc, &rc, selected ? GetSysColorBrush(COLOR_HIGHLIGHT) : background);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(!enabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT tr = rc;
  // Only the text shifts by HorzPos; the fill and the focus rectangle keep the full item width.
  tr.Left += kTextMargin - l.HorzPos;
  // DT_NOPREFIX shows ampersands as they are; tabs expand only with LBS_USETABSTOPS.
  UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | ((s & LBS_USETABSTOPS) ? DT_EXPANDTABS : 0);
  DrawText(dc, it.Text.c_str(), int(it.Text.size()), &tr, format);
  if (focus) DrawFocusRect(dc, &rc);
}

void Paint(TList& l, HDC dc, const RECT& area) {
  DWORD s = StyleOf(l);
  HBRUSH background = GetSysColorBrush(COLOR_WINDOW);
  if (HWND parent = GetParent(l.Self)) {
    // A zero reply keeps the COLOR_WINDOW brush.
    LRESULT b = SendMessage(parent, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(l.Self));
    if (b) background = reinterpret_cast<HBRUSH>(b);
  }
  // The parent's colour handler may have destroyed the list.
  if (!Find(l.Self)) return;
  HGDIOBJ oldFont = l.Font ? SelectObject(dc, l.Font) : nullptr;
  TExtent c = ClientSize(l);
  RECT all = Rect(0, 0, c.Width, c.Height);
  // Fills the whole client once, which is why WM_ERASEBKGND erases nothing.
  FillRect(dc, &all, background);
  int end = VisibleEnd(l, s);
  // Only items from Top to the visible end are visited, and those outside the update area are
  // skipped.
  for (int i = l.Top; i < end && i < Count(l); ++i) {
    RECT rc = ItemRect(l, s, i);
    if (rc.Bottom <= area.Top || rc.Top >= area.Bottom || rc.Right <= area.Left || rc.Left >= area.Right) continue;
    DrawItem(l, s, dc, background, i, rc);
    // An owner-draw parent may destroy the list while drawing.
    if (!Find(l.Self)) return;
  }
  // A focused empty plain list still shows a focus rectangle on its first row.
  if (l.Focused && Count(l) == 0 && !IsOwnerDraw(s)) {
    RECT fr = Rect(0, 0, c.Width, l.ItemHeight);
    DrawFocusRect(dc, &fr);
  }
  if (oldFont) SelectObject(dc, oldFont);
}

// ----- Keyboard -------------------------------------------------------------------------------------

// Moves the caret to `target` as a key does: the selection follows in single and extended lists.
void KeyMove(TList& l, int target, bool shift, bool ctrl) {
  DWORD s = StyleOf(l);
  int n = Count(l);
  // LBS_NOSEL lists ignore movement keys entirely.
  if (n == 0 || (s & LBS_NOSEL)) return;
  target = std::clamp(target, 0, n - 1);
  if (!IsMulti(s)) {
    bool changed = l.Sel != target;
    SetSingle(l, target);
    EnsureVisible(l, target);
    if (changed) Notify(l, LBN_SELCHANGE);
    return;
  }
  // Plain multiple-selection lists and Ctrl-only moves in extended lists move the caret alone;
  // Space changes selection.
  if (!IsExtended(s) || (ctrl && !shift)) {
    SetCaret(l, target);
    EnsureVisible(l, target);
    return;
  }
  bool changed;
  if (shift) {
    // A first Shift move without an anchor anchors at the caret, or at the target when there is
    // none.
    if (l.Anchor < 0) l.Anchor = l.Caret >= 0 ? l.Caret : target;
    changed = SelectOnly(l, l.Anchor, target);
  } else {
    // A plain move resets the anchor and selects only the target.
    l.Anchor = target;
    changed = SelectOnly(l, target, target);
  }
  SetCaret(l, target);
  EnsureVisible(l, target);
  if (changed) Notify(l, LBN_SELCHANGE);
}

void KeyDown(TList& l, int vk) {
  DWORD s = StyleOf(l);
  // Falls back to the selection, then to the first item, when there is no caret.
  int caret = l.Caret >= 0 ? l.Caret : (l.Sel >= 0 ? l.Sel : 0);
  if (s & LBS_WANTKEYBOARDINPUT) {
    HWND parent = GetParent(l.Self);
    // The parent answers -2 for handled, an item index to move there, or -1 for default handling;
    // no parent counts as -1.
    LRESULT r = parent ? SendMessage(parent, WM_VKEYTOITEM, MAKEWPARAM(vk, l.Caret), reinterpret_cast<LPARAM>(l.Self)) : -1;
    if (!Find(l.Self) || r == -2) return;
    if (r >= 0) {
      KeyMove(l, int(r), false, false);
      return;
    }
  }
  int n = Count(l);
  if (n == 0) return;
  // A negative key state means the key is down.
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  // Kept as long long so caret plus a page cannot overflow before the clamp below.
  long long target;
  bool column = IsMultiColumn(s);
  switch (vk) {
    case VK_UP: target = caret - 1LL; break;
    case VK_DOWN: target = caret + 1LL; break;
    // In multi-column lists Left and Right jump a whole column of rows.
    case VK_LEFT: target = column ? caret - (long long)RowsPerColumn(l) : caret - 1LL; break;
    case VK_RIGHT: target = column ? caret + (long long)RowsPerColumn(l) : caret + 1LL; break;
    case VK_HOME: target = 0; break;
    case VK_END: target = n - 1; break;
    case VK_PRIOR: {
      if (column) {
        target = caret - (long long)RowsPerColumn(l) * FullColumns(l);
      } else if (caret != l.Top) {
        target = l.Top;
      } else {
        // One page up: the item that becomes the top when the caret ends at the bottom.
        int span = LastFullyVisible(l, s) - l.Top;
        // Top 20 with item 29 the last one shown whole and the caret at 20 gives a span of 9 and a
        // target of 11.
        target = caret - (long long)std::max(1, span);
      }
      break;
    }
    case VK_NEXT: {
      int last = LastFullyVisible(l, s);
      if (column) target = caret + (long long)RowsPerColumn(l) * FullColumns(l);
      else if (caret != last) target = last;
      else target = caret + (long long)std::max(1, last - l.Top);
      break;
    }
    case VK_SPACE: {
      if (!IsMulti(s) || (s & LBS_NOSEL)) return;
      // A missing caret is set to the fallback item before toggling.
      if (l.Caret < 0) SetCaret(l, caret);
      int c = l.Caret;
      // Without Ctrl, extended lists select only the caret item and anchor there.
      if (IsExtended(s) && !ctrl) {
        l.Anchor = c;
        if (SelectOnly(l, c, c)) Notify(l, LBN_SELCHANGE);
        return;
      }
      // Plain multiple lists, or Ctrl in extended lists, toggle the caret item.
      SetItemSel(l, c, !l.Items[std::size_t(c)].Sel);
      l.Anchor = c;
      Notify(l, LBN_SELCHANGE);
      return;
    }
    default: return;
  }
  KeyMove(l, int(std::clamp<long long>(target, 0, n - 1)), shift, ctrl);
}

void Char(TList& l, char32_t ch) {
  DWORD s = StyleOf(l);
  // Lists without strings forward characters to the parent through WM_CHARTOITEM, and only with
  // LBS_WANTKEYBOARDINPUT.
  if (!HasStrings(s)) {
    if (!(s & LBS_WANTKEYBOARDINPUT)) return;
    HWND parent = GetParent(l.Self);
    LRESULT r = parent ? SendMessage(parent, WM_CHARTOITEM, MAKEWPARAM(int(ch), l.Caret), reinterpret_cast<LPARAM>(l.Self)) : -1;
    if (Find(l.Self) && r >= 0) KeyMove(l, int(r), false, false);
    return;
  }
  // Control characters and DEL are ignored; Space in multiple-selection lists is left to KeyDown,
  // which toggles selection.
  if (ch < 0x20 || ch == 0x7F || (ch == U' ' && IsMulti(s))) return;
  int n = Count(l);
  if (n == 0) return;
  std::uint64_t now = Now();
  // The prefix restarts once the gap since the last character exceeds the type-ahead timeout.
  if (l.Prefix.empty() || now - l.LastChar > kListBoxTypeAheadTimeout) l.Prefix.clear();
  l.LastChar = now;
  AppendUtf8(l.Prefix, ch);
  int caret = l.Caret >= 0 ? l.Caret : -1;
  // A new prefix looks past the current item; a longer one may keep it.
  std::string first;
  AppendUtf8(first, ch);
  // True when the prefix holds only this character.
  bool single = l.Prefix == first;
  // With the caret on item 3, a first "b" searches from item 4, while "be" searches from item 3 so
  // the current item can still match.
  int found = Search(l, s, single ? caret + 1 : std::max(caret, 0), reinterpret_cast<LPARAM>(l.Prefix.c_str()), false);
  if (found == int(LB_ERR)) {
    // The same letter typed again steps through the items beginning with it.
    bool repeated = l.Prefix.size() % first.size() == 0;
    for (std::size_t k = 0; repeated && k < l.Prefix.size(); k += first.size())
      repeated = l.Prefix.compare(k, first.size(), first) == 0;
    if (repeated) found = Search(l, s, caret + 1, reinterpret_cast<LPARAM>(first.c_str()), false);
  }
  if (found != int(LB_ERR)) KeyMove(l, found, false, false);
}

// ----- Mouse ----------------------------------------------------------------------------------------

void TrackTo(TList& l, int target) {
  DWORD s = StyleOf(l);
  int n = Count(l);
  if (n == 0) return;
  target = std::clamp(target, 0, n - 1);
  if (!IsMulti(s)) {
    if (l.Sel != target) l.TrackChanged = true;
    SetSingle(l, target);
  } else if (IsExtended(s)) {
    if (l.Anchor < 0) l.Anchor = target;
    bool keep = GetKeyState(VK_CONTROL) < 0;
    // With Ctrl held the range is added to the selection; otherwise it replaces it.
    if (keep ? SelectRange(l, l.Anchor, target, true) : SelectOnly(l, l.Anchor, target)) l.TrackChanged = true;
    SetCaret(l, target);
  }
  EnsureVisible(l, target);
}

void MouseDown(TList& l, int x, int y) {
  // Taking focus sends notifications to the parent, which may destroy the list, hence the check
  // below.
  if (GetFocus() != l.Self) SetFocus(l.Self);
  if (!Find(l.Self)) return;
  DWORD s = StyleOf(l);
  bool outside;
  int i = ItemAt(l, s, x, y, &outside);
  // Clicks off every item, or on LBS_NOSEL lists, start no tracking.
  if (i < 0 || outside || (s & LBS_NOSEL)) return;
  l.Tracking = true;
  l.TrackChanged = false;
  // Capture keeps mouse moves coming while the pointer is outside the list.
  SetCapture(l.Self);
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  if (!IsMulti(s)) {
    TrackTo(l, i);
  } else if (!IsExtended(s)) {
    // Plain multiple-selection lists toggle the clicked item.
    SetItemSel(l, i, !l.Items[std::size_t(i)].Sel);
    SetCaret(l, i);
    l.Anchor = i;
    l.TrackChanged = true;
  } else if (shift) {
    // Shift click: range from the anchor, which defaults to the caret; Ctrl adds it instead of
    // replacing.
    if (l.Anchor < 0) l.Anchor = l.Caret >= 0 ? l.Caret : i;
    if (ctrl ? SelectRange(l, l.Anchor, i, true) : SelectOnly(l, l.Anchor, i)) l.TrackChanged = true;
    SetCaret(l, i);
  } else if (ctrl) {
    // Ctrl click toggles the item and makes it the new anchor.
    SetItemSel(l, i, !l.Items[std::size_t(i)].Sel);
    l.Anchor = i;
    SetCaret(l, i);
    l.TrackChanged = true;
  } else {
    // Plain click selects only the clicked item and anchors there.
    l.Anchor = i;
    if (SelectOnly(l, i, i)) l.TrackChanged = true;
    SetCaret(l, i);
  }
  EnsureVisible(l, i);
}

// The mouse held down moved to (x, y): above or below the list it scrolls one item a step.
void MouseDrag(TList& l, int x, int y) {
  DWORD s = StyleOf(l);
  // Plain multiple-selection lists do not extend selection by dragging.
  if (IsMulti(s) && !IsExtended(s)) return;
  TExtent c = ClientSize(l);
  bool vertical = !IsMultiColumn(s);
  bool before = vertical ? y < 0 : x < 0;
  bool after = vertical ? y >= c.Height : x >= c.Width;
  if (before || after) {
    // A step is one item vertically, or one column of rows in multi-column lists.
    int step = vertical ? 1 : RowsPerColumn(l);
    int target = before ? l.Top - step : LastFullyVisible(l, s) + step;
    // Below the list the target stays on the last item rather than past the end.
    if (vertical && !before && target >= Count(l)) target = Count(l) - 1;
    TrackTo(l, std::max(0, target));
    // Each call restarts the timer, which keeps firing while the pointer stays outside.
    SetTimer(l.Self, kAutoScrollTimer, kAutoScrollInterval, nullptr);
    return;
  }
  // Back inside, the selection follows the pointer directly.
  KillTimer(l.Self, kAutoScrollTimer);
  bool outside;
  int i = ItemAt(l, s, x, y, &outside);
  if (i >= 0) TrackTo(l, i);
}

void EndTracking(TList& l, bool cancelled) {
  if (!l.Tracking) return;
  // Cleared before capture is released, so a WM_CAPTURECHANGED arriving meanwhile finds tracking
  // over and sends no LBN_SELCANCEL.
  l.Tracking = false;
  KillTimer(l.Self, kAutoScrollTimer);
  if (GetCapture() == l.Self) ReleaseCapture();
  if (!Find(l.Self)) return;
  // Cancel always reports LBN_SELCANCEL; a normal release reports only a change.
  if (cancelled) Notify(l, LBN_SELCANCEL);
  else if (l.TrackChanged) Notify(l, LBN_SELCHANGE);
}

void Scroll(TList& l, bool horizontal, WPARAM wParam) {
  DWORD s = StyleOf(l);
  int code = LOWORD(wParam);
  bool column = IsMultiColumn(s);
  // Single-column lists scroll the horizontal bar in pixels over HorzExtent.
  if (horizontal && !column) {
    int page = std::max(1, ClientSize(l).Width);
    int maxPos = std::max(0, l.HorzExtent - page);
    long long p = l.HorzPos;
    switch (code) {
      case SB_LINELEFT: p -= kHorzLine; break;
      case SB_LINERIGHT: p += kHorzLine; break;
      case SB_PAGELEFT: p -= page; break;
      case SB_PAGERIGHT: p += page; break;
      case SB_LEFT: p = 0; break;
      case SB_RIGHT: p = maxPos; break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: {
        SCROLLINFO si;
        si.fMask = SIF_TRACKPOS;
        GetScrollInfo(l.Self, SB_HORZ, &si);
        // Uses the bar's full track position when its low 16 bits match the message: a track
        // position of 70000 sends 4464, which matches, so 70000 is used.
        p = LOWORD(std::uintptr_t(si.nTrackPos)) == HIWORD(wParam) ? si.nTrackPos : HIWORD(wParam);
        break;
      }
      default: return;
    }
    int np = int(std::clamp<long long>(p, 0, maxPos));
    if (np != l.HorzPos) {
      l.HorzPos = np;
      RedrawAll(l);
      UpdateScroll(l);
    }
    return;
  }
  // Only the bar that scrolls items reaches the code below.
  if (horizontal != column) return;  // a vertical bar on a multi-column list, or the reverse
  // In items; for multi-column lists a step is a column.
  long long unit = column ? RowsPerColumn(l) : 1;
  // Variable lists page by the span from Top to the last full item, at least 1.
  long long page = column ? (long long)FullColumns(l) * unit : std::max(1, LastFullyVisible(l, s) - l.Top);
  // Fixed lists page by the full row count.
  if (!column && page > 1 && !IsVariable(s)) page = FullRows(l);
  long long t = l.Top;
  switch (code) {
    case SB_LINEUP: t -= unit; break;
    case SB_LINEDOWN: t += unit; break;
    case SB_PAGEUP: t -= page; break;
    case SB_PAGEDOWN: t += page; break;
    case SB_TOP: t = 0; break;
    case SB_BOTTOM: t = MaxTop(l, s); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      // The 16-bit position of the message, or the bar's 32-bit track position it stands for.
      SCROLLINFO si;
      si.fMask = SIF_TRACKPOS;
      GetScrollInfo(l.Self, horizontal ? SB_HORZ : SB_VERT, &si);
      long long pos = LOWORD(std::uintptr_t(si.nTrackPos)) == HIWORD(wParam) ? si.nTrackPos : HIWORD(wParam);
      // Multi-column thumb positions are columns, turned into the first item of that column.
      t = pos * unit;
      break;
    }
    default: return;
  }
  SetTop(l, t);
}

void Wheel(TList& l, int delta) {
  DWORD s = StyleOf(l);
  // Positive deltas scroll toward the start, since the top decreases.
  l.WheelAccum += delta;
  int notches = l.WheelAccum / WHEEL_DELTA;
  if (notches == 0) return;
  // Keeps the remainder: three deltas of 40 reach 120 and make one notch.
  l.WheelAccum -= notches * WHEEL_DELTA;
  if (IsMultiColumn(s)) {
    SetTop(l, l.Top - (long long)notches * RowsPerColumn(l));
    return;
  }
  // Three lines unless the system setting says otherwise.
  UINT lines = 3;
  SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  int page = std::max(1, LastFullyVisible(l, s) - l.Top + 1);
  // UINT(-1) scrolls by pages; otherwise lines, at least 1, capped at a page: 3 lines with a
  // 2-item page scroll 2.
  long long step = lines == UINT(-1) ? page : std::min<long long>(std::max<UINT>(lines, 1), page);
  SetTop(l, l.Top - notches * step);
}

// ----- The window procedure -------------------------------------------------------------------------

LRESULT ListMessage(TList& l, UINT msg, WPARAM wParam, LPARAM lParam) {
  DWORD s = StyleOf(l);
  int n = Count(l);
  // Checks that the index in wParam is at least 0 as a signed value and below n.
  auto valid = [&](WPARAM i) { return LONG_PTR(wParam) >= 0 && LONG_PTR(i) < n; };
  switch (msg) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
      int index = msg == LB_ADDSTRING ? n : int(LONG_PTR(wParam));
      // LB_INSERTSTRING with -1 appends.
      if (msg == LB_INSERTSTRING && index == -1) index = n;
      if (index < 0 || index > n) return LB_ERR;
      if (n == INT_MAX) return LB_ERRSPACE;
      TItem item;
      // Null text is stored as an empty string.
      if (HasStrings(s)) item.Text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      else item.Data = ULONG_PTR(lParam);
      // Only LB_ADDSTRING sorts; LB_INSERTSTRING keeps the given position.
      if (msg == LB_ADDSTRING && (s & LBS_SORT) && HasStrings(s)) {
        auto less = [](const TItem& a, const TItem& b) {
          std::size_t k = std::min(a.Text.size(), b.Text.size());
          for (std::size_t i = 0; i < k; ++i) {
            unsigned char x = static_cast<unsigned char>(Fold(a.Text[i])), y = static_cast<unsigned char>(Fold(b.Text[i]));
            if (x != y) return x < y;
          }
          // On a shared prefix the shorter text sorts first, so "ab" comes before "abc".
          return a.Text.size() < b.Text.size();
        };
        // upper_bound puts a new item after equal ones, so equal strings keep insertion order.
        index = int(std::upper_bound(l.Items.begin(), l.Items.end(), item, less) - l.Items.begin());
      }
      return Insert(l, index, std::move(item));
    }
    case LB_DELETESTRING: return Delete(l, int(LONG_PTR(wParam)));
    case LB_RESETCONTENT: Reset(l); return LB_OKAY;
    case LB_GETCOUNT: return n;
    case LB_GETTEXT: {
      if (!valid(wParam) || !lParam) return LB_ERR;
      const TItem& it = l.Items[wParam];
      if (!HasStrings(s)) {
        // Lists without strings copy the item data bytes into the buffer.
        std::memcpy(reinterpret_cast<void*>(lParam), &it.Data, sizeof(it.Data));
        return sizeof(it.Data);
      }
      // Copies the text and its terminator; the buffer must hold LB_GETTEXTLEN plus one bytes.
      std::memcpy(reinterpret_cast<char*>(lParam), it.Text.c_str(), it.Text.size() + 1);
      return LRESULT(it.Text.size());
    }
    case LB_GETTEXTLEN:
      if (!valid(wParam)) return LB_ERR;
      // The length excludes the terminator.
      return HasStrings(s) ? LRESULT(l.Items[wParam].Text.size()) : LRESULT(sizeof(ULONG_PTR));
    case LB_SETCURSEL: {
      if (IsMulti(s)) return LB_ERR;
      int i = int(LONG_PTR(wParam));
      // An out-of-range index, -1 included, clears the selection and returns LB_ERR.
      if (i < 0 || i >= n) {
        SetSingle(l, -1);
        return LB_ERR;
      }
      SetSingle(l, i);
      EnsureVisible(l, i);
      return i;
    }
    // Multiple-selection lists report the caret.
    case LB_GETCURSEL: return IsMulti(s) ? l.Caret : l.Sel;
    case LB_SETSEL: {
      if (!IsMulti(s)) return LB_ERR;
      int i = int(LONG_PTR(lParam));
      // Index -1 applies to every item; no notification is sent.
      if (i == -1) {
        SelectRange(l, 0, n - 1, wParam != 0);
        return LB_OKAY;
      }
      if (i < 0 || i >= n) return LB_ERR;
      SetItemSel(l, i, wParam != 0);
      return LB_OKAY;
    }
    case LB_GETSEL:
      if (!valid(wParam)) return LB_ERR;
      return (IsMulti(s) ? l.Items[wParam].Sel : l.Sel == int(wParam)) ? 1 : 0;
    case LB_GETSELCOUNT: return IsMulti(s) ? l.SelCount : LB_ERR;
    case LB_GETSELITEMS: {
      if (!IsMulti(s) || !lParam) return LB_ERR;
      int* out = reinterpret_cast<int*>(lParam);
      // Writes ascending indexes, at most wParam of them, stopping early once all selected items
      // are found.
      int room = int(std::min<WPARAM>(wParam, INT_MAX)), k = 0;
      for (int i = 0; i < n && k < room && k < l.SelCount; ++i)
        if (l.Items[std::size_t(i)].Sel) out[k++] = i;
      return k;
    }
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: {
      if (!IsMulti(s)) return LB_ERR;
      int a, b;
      bool on;
      if (msg == LB_SELITEMRANGE) {
        // The first and last indexes are 16-bit values packed into lParam.
        a = LOWORD(std::uintptr_t(lParam));
        b = HIWORD(std::uintptr_t(lParam));
        on = wParam != 0;
      } else {
        a = int(LONG_PTR(wParam));
        b = int(LONG_PTR(lParam));
        on = a <= b;  // a range given backwards deselects
      }
      if (n == 0) return LB_OKAY;
      // The range is normalised before use, so direction only decides on or off.
      SelectRange(l, std::min(a, b), std::max(a, b), on);
      return LB_OKAY;
    }
    case LB_SETTOPINDEX:
      // Index 0 is accepted on an empty list.
      if (!(valid(wParam) || (n == 0 && wParam == 0))) return LB_ERR;
      // SetTop clamps, so asking for the last item of a fixed list with 10 rows shows it at the
      // bottom, not the top.
      SetTop(l, LONG_PTR(wParam));
      return LB_OKAY;
    case LB_GETTOPINDEX: return l.Top;
    case LB_SETITEMHEIGHT: {
      // Only the low word carries the height.
      int h = int(LOWORD(std::uintptr_t(lParam)));
      if (h <= 0 || h > kListBoxMaxItemHeight) return LB_ERR;
      if (IsVariable(s)) {
        if (!valid(wParam)) return LB_ERR;
        TItem& it = l.Items[wParam];
        // Updates the tree by the height difference when current; a stale tree picks up the new
        // height on rebuild.
        if (!l.FenDirty) FenAdd(l, wParam, h - it.Height);
        it.Height = h;
      } else {
        l.ItemHeight = h;
      }
      l.Top = std::min(l.Top, MaxTop(l, s));
      RedrawAll(l);
      UpdateScroll(l);
      return LB_OKAY;
    }
    case LB_GETITEMHEIGHT:
      if (IsVariable(s)) return valid(wParam) ? l.Items[wParam].Height : LB_ERR;
      return l.ItemHeight;
    case LB_GETITEMRECT: {
      if (!lParam || !(valid(wParam) || (n == 0 && wParam == 0))) return LB_ERR;
      *reinterpret_cast<RECT*>(lParam) = n == 0 ? Rect(0, 0, ClientSize(l).Width, l.ItemHeight) : ItemRect(l, s, int(wParam));
      return LB_OKAY;
    }
    case LB_ITEMFROMPOINT: {
      bool outside;
      int i = ItemAt(l, s, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), &outside);
      if (i < 0) return MAKELRESULT(0xFFFF, 1) | (LRESULT(-1) << 32);
      // Low word holds the low 16 bits of the index, bit 16 is set when outside, and the upper 32
      // bits hold the full index: item 70000 outside gives 4464, bit 16, and 70000 above.
      return LRESULT((std::uint64_t(std::uint32_t(i)) << 32) | (outside ? 0x10000u : 0u) | (std::uint32_t(i) & 0xFFFF));
    }
    case LB_SETITEMDATA:
      if (!valid(wParam)) return LB_ERR;
      l.Items[wParam].Data = ULONG_PTR(lParam);
      return LB_OKAY;
    case LB_GETITEMDATA: return valid(wParam) ? LRESULT(l.Items[wParam].Data) : LB_ERR;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING: {
      int start = int(LONG_PTR(wParam));
      // Out-of-range starts act as -1, so the search begins at item 0; it begins after start and
      // wraps.
      if (start < -1 || start >= n) start = -1;
      int found = Search(l, s, start + 1, lParam, msg == LB_FINDSTRINGEXACT);
      if (msg != LB_SELECTSTRING || found == int(LB_ERR)) return found;
      // Only single-selection lists select a found item.
      if (IsMulti(s)) return LB_ERR;
      SetSingle(l, found);
      EnsureVisible(l, found);
      return found;
    }
    case LB_SETCARETINDEX:
      if (!valid(wParam)) return LB_ERR;
      // Single-selection lists move the selection with the caret.
      if (IsMulti(s)) SetCaret(l, int(wParam));
      else SetSingle(l, int(wParam));
      EnsureVisible(l, int(wParam));
      return LB_OKAY;
    case LB_GETCARETINDEX: return l.Caret;
    case LB_SETANCHORINDEX:
      if (!valid(wParam)) return LB_ERR;
      l.Anchor = int(wParam);
      return LB_OKAY;
    case LB_GETANCHORINDEX: return l.Anchor;
    case LB_SETCOLUMNWIDTH:
      // Zero restores the default width of half the client.
      l.ColumnWidth = int(std::min<WPARAM>(wParam, INT_MAX / 2));
      l.Top = std::min(l.Top, MaxTop(l, s));
      RedrawAll(l);
      UpdateScroll(l);
      return LB_OKAY;
    case LB_SETHORIZONTALEXTENT:
      l.HorzExtent = int(std::min<WPARAM>(wParam, INT_MAX / 2));
      l.HorzPos = std::clamp(l.HorzPos, 0, std::max(0, l.HorzExtent - ClientSize(l).Width));
      RedrawAll(l);
      UpdateScroll(l);
      return LB_OKAY;
    case LB_GETHORIZONTALEXTENT: return l.HorzExtent;
    case LB_INITSTORAGE: {
      // Reserves at most 2^26 more items and returns the capacity reached.
      std::size_t want = l.Items.size() + std::min<WPARAM>(wParam, 1u << 26);
      l.Items.reserve(want);
      return LRESULT(l.Items.capacity());
    }
    case LB_SETCOUNT: {
      // Only LBS_NODATA lists without strings, and at most 2^26 items.
      if (!(s & LBS_NODATA) || HasStrings(s) || LONG_PTR(wParam) < 0 || wParam > (1u << 26)) return LB_ERR;
      std::size_t m = std::size_t(wParam);
      // Items cut off must leave SelCount before the resize drops them.
      for (std::size_t i = m; i < l.Items.size(); ++i)
        if (l.Items[i].Sel) --l.SelCount;
      l.Items.resize(m);
      l.FenDirty = true;
      int last = int(m) - 1;
      // Selection and anchor past the end are cleared; the caret moves to the new last item.
      if (l.Sel > last) l.Sel = -1;
      if (l.Caret > last) l.Caret = last;
      if (l.Anchor > last) l.Anchor = -1;
      l.Top = std::min(l.Top, MaxTop(l, s));
      RedrawAll(l);
      UpdateScroll(l);
      return LB_OKAY;
    }
    // Rows per column for multi-column lists, otherwise full rows.
    case LB_GETLISTBOXINFO: return IsMultiColumn(s) ? RowsPerColumn(l) : FullRows(l);
    default: return LB_ERR;
  }
}

LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // State is made before any other message, so every later message finds it.
  if (msg == WM_NCCREATE) {
    auto l = std::make_unique<TList>();
    l->Self = hwnd;
    Lists().Put(hwnd, std::move(l));
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  TList* lp = Find(hwnd);
  // Messages with no state, before creation or after WM_NCDESTROY, get default handling.
  if (!lp) return DefWindowProc(hwnd, msg, wParam, lParam);
  TList& l = *lp;
  // The LB_ message range is handled by ListMessage.
  if (msg >= LB_ADDSTRING && msg <= LB_GETLISTBOXINFO) return ListMessage(l, msg, wParam, lParam);
  switch (msg) {
    case WM_CREATE: {
      DWORD s = StyleOf(l);
      l.WantV = (s & WS_VSCROLL) != 0;
      l.WantH = (s & WS_HSCROLL) != 0;
      // Rows start at the font height; fixed owner-draw lists may then take the parent's measure.
      l.ItemHeight = FontHeight(l);
      if (s & LBS_OWNERDRAWFIXED) {
        MEASUREITEMSTRUCT mis;
        mis.CtlType = ODT_LISTBOX;
        mis.CtlID = UINT(GetDlgCtrlID(hwnd));
        mis.itemWidth = UINT(ClientSize(l).Width);
        mis.itemHeight = UINT(l.ItemHeight);
        if (HWND parent = GetParent(hwnd)) SendMessage(parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
        // The parent destroyed the list while measuring; -1 fails creation.
        if (!Find(hwnd)) return -1;
        l.ItemHeight = int(std::clamp<UINT>(mis.itemHeight, 1, kListBoxMaxItemHeight));
      }
      // Fixed-height single-column lists show whole items only.
      if (!(s & (LBS_NOINTEGRALHEIGHT | LBS_MULTICOLUMN)) && !IsVariable(s)) {
        RECT wr{}, cr{};
        GetWindowRect(hwnd, &wr);
        GetClientRect(hwnd, &cr);
        // Trims the remainder: a 100-pixel client with 16-pixel rows loses 4 pixels to show 6
        // whole rows; clients one row tall or less are kept.
        int extra = cr.Bottom % l.ItemHeight;
        if (cr.Bottom > l.ItemHeight && extra)
          SetWindowPos(hwnd, nullptr, 0, 0, wr.Right - wr.Left, wr.Bottom - wr.Top - extra,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      UpdateScroll(l);
      return 0;
    }
    case WM_NCDESTROY: {
      // Default handling runs first; then the state is dropped and Find returns null from here on.
      LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
      Lists().Drop(hwnd);
      return r;
    }
    // Asks dialogs to pass arrow keys and characters to the list.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
      l.Font = reinterpret_cast<HFONT>(wParam);
      // Owner-draw lists keep their measured height when the font changes.
      if (!IsOwnerDraw(StyleOf(l))) {
        l.ItemHeight = FontHeight(l);
        l.Top = std::min(l.Top, MaxTop(l, StyleOf(l)));
        UpdateScroll(l);
      }
      // The low word of lParam asks for a repaint.
      if (LOWORD(std::uintptr_t(lParam))) RedrawAll(l);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(l.Font);
    case WM_SIZE:
      l.Top = std::min(l.Top, MaxTop(l, StyleOf(l)));
      // Keeps Top on a column start after the row count changes.
      if (IsMultiColumn(StyleOf(l))) l.Top -= l.Top % RowsPerColumn(l);
      l.HorzPos = std::clamp(l.HorzPos, 0, std::max(0, l.HorzExtent - ClientSize(l).Width));
      UpdateScroll(l);
      RedrawAll(l);
      return 0;
    case WM_ERASEBKGND: return 1;  // the paint fills the whole client area
    case WM_PAINT:
    case WM_PRINTCLIENT: {
      // WM_PRINTCLIENT, or WM_PAINT with a DC in wParam, paints the whole client into that DC.
      if (msg == WM_PRINTCLIENT || wParam) {
        TExtent c = ClientSize(l);
        Paint(l, reinterpret_cast<HDC>(wParam), Rect(0, 0, c.Width, c.Height));
        return 0;
      }
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      Paint(l, dc, ps.rcPaint);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETREDRAW: {
      LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
      // Turning redraw back on refreshes the bars and repaints everything.
      if (wParam) {
        UpdateScroll(l);
        RedrawAll(l);
      }
      return r;
    }
    case WM_SETFOCUS:
      l.Focused = true;
      // Focus gives the caret to the selected item, or the first, when it has none.
      if (l.Caret < 0 && Count(l) > 0) l.Caret = l.Sel >= 0 ? l.Sel : 0;
      RedrawItem(l, l.Caret);
      // An empty list repaints whole so its focus rectangle appears.
      if (Count(l) == 0) RedrawAll(l);
      Notify(l, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      l.Focused = false;
      // The type-ahead prefix starts afresh at the next focus.
      l.Prefix.clear();
      RedrawItem(l, l.Caret);
      if (Count(l) == 0) RedrawAll(l);
      Notify(l, LBN_KILLFOCUS);
      return 0;
    case WM_ENABLE: RedrawAll(l); return 0;
    case WM_KEYDOWN: KeyDown(l, int(wParam)); return 0;
    case WM_CHAR: Char(l, char32_t(wParam)); return 0;
    case WM_LBUTTONDOWN:
      MouseDown(l, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_LBUTTONDBLCLK:
      MouseDown(l, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      // The click itself is handled first; the list may be gone afterwards, so it is looked up
      // again.
      if (Find(hwnd)) Notify(*Find(hwnd), LBN_DBLCLK);
      return 0;
    case WM_MOUSEMOVE:
      if (l.Tracking) MouseDrag(l, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_LBUTTONUP: EndTracking(l, false); return 0;
    case WM_CAPTURECHANGED:
      // Capture taken by another window cancels the drag.
      if (l.Tracking && reinterpret_cast<HWND>(lParam) != hwnd) EndTracking(l, true);
      return 0;
    case WM_CANCELMODE:
      EndTracking(l, true);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_TIMER:
      // Replays the drag at the current cursor position, so held-out scrolling continues.
      if (wParam == kAutoScrollTimer && l.Tracking) {
        POINT p{};
        GetCursorPos(&p);
        ScreenToClient(hwnd, &p);
        MouseDrag(l, p.X, p.Y);
        return 0;
      }
      break;
    case WM_MOUSEWHEEL: Wheel(l, GET_WHEEL_DELTA_WPARAM(wParam)); return 0;
    case WM_VSCROLL: Scroll(l, false, wParam); return 0;
    case WM_HSCROLL: Scroll(l, true, wParam); return 0;
    default: break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

namespace kxwin::detail {

void RegisterListBoxClass() {
  // Called from the class lookup itself: RegisterClass (not GetClassInfo) so it does not recurse.
  WNDCLASS wc;
  // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK and LBN_DBLCLK would never be
  // sent.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &ListBoxProc;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = kClassName;
  RegisterClass(&wc);
}

}  // namespace kxwin::detail

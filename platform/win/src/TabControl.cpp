// The tab control ("SysTabControl32"). Layout: tabs run along the strip from 2 pixels in; a tab is
// as long as its text and image need (or the fixed width of TCM_SETITEMSIZE) and as thick as the
// font needs (or the fixed height). One row shows scroll arrows at its end when the tabs do not
// fit; several rows (TCS_MULTILINE, always with vertical tabs) are filled in order, stretched to
// the full length unless TCS_RAGGEDRIGHT, and the row holding the selected tab lies next to the
// display area. The selected tab is drawn 2 pixels larger than its rectangle.
#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "WinCore.h"
#include "win/TabCtrl.h"
#include "win/TextDraw.h"

namespace kxwin::detail {
namespace {

// One tab as the messages store it; Image -1 means no image, and State keeps only the bits that
// TCIF_STATE writes under its mask.
struct TabItem {
  std::string Text;
  int Image = -1;
  LPARAM Param = 0;
  DWORD State = 0;
};

struct TabState {
  std::vector<TabItem> Items;
  // Index of the selected tab, or -1 when none is selected; Focus follows it in every path that
  // changes the selection.
  int Sel = -1;
  int Focus = -1;
  int FixedW = 0, FixedH = 0;  // TCM_SETITEMSIZE
  int PadX = 6, PadY = 3;
  int MinWidth = -1;           // -1: the default
  HFONT Font = nullptr;
  HIMAGELIST Images = nullptr;
  // Index of the tab shown at the strip's start when scroll arrows show; Layout resets it to 0
  // whenever the tabs fit.
  int First = 0;               // first tab shown in one row with scroll arrows
  // Layout, rebuilt when marked stale.
  bool Valid = false;
  // Rects and RowOf run parallel to Items and are only meaningful after Layout has run with Valid
  // set.
  std::vector<RECT> Rects;
  std::vector<int> RowOf;
  int Rows = 1;
  // Cross-strip size of one row of tabs, so a strip of Rows rows is Rows * Thickness deep.
  int Thickness = 0;
  bool Arrows = false;
  RECT ArrowBack{}, ArrowFront{};
};

ControlStates<TabState>& States() {
  static ControlStates<TabState> m;
  return m;
}

TabState* StateOf(HWND h) { return States().Find(h); }

DWORD StyleOf(HWND h) { return DWORD(GetWindowLongPtr(h, GWL_STYLE)); }
bool Vertical(DWORD style) { return style & TCS_VERTICAL; }
bool FarSide(DWORD style) { return style & TCS_BOTTOM; }  // bottom, or right when vertical
bool MultiLine(DWORD style) { return (style & TCS_MULTILINE) || Vertical(style); }

// Sends a bare WM_NOTIFY to the parent and returns its answer; without a parent it returns 0, so
// nothing can veto a selection.
LRESULT Notify(HWND h, UINT code) {
  HWND parent = GetParent(h);
  if (!parent) return 0;
  NMHDR nm;
  nm.hwndFrom = h;
  nm.idFrom = UINT_PTR(GetDlgCtrlID(h));
  nm.code = code;
  return SendMessage(parent, WM_NOTIFY, WPARAM(nm.idFrom), reinterpret_cast<LPARAM>(&nm));
}

// Layout is rebuilt lazily: this only marks it stale and queues an erasing repaint, and the next
// Layout, HitTest or Paint call recomputes it.
void Stale(HWND h, TabState& s) {
  s.Valid = false;
  InvalidateRect(h, nullptr, TRUE);
}

// Font height and text widths through a screen DC with the control's font.
struct Measurer {
  HWND H;
  HDC Dc;
  HGDIOBJ Old;
  // Measures with the control's font, or the stock GUI font when none was set; the destructor
  // restores the old font and releases the DC.
  Measurer(HWND h, const TabState& s) : H(h), Dc(GetDC(h)) {
    Old = SelectObject(Dc, s.Font ? HGDIOBJ(s.Font) : GetStockObject(DEFAULT_GUI_FONT));
  }
  ~Measurer() {
    SelectObject(Dc, Old);
    ReleaseDC(H, Dc);
  }
  int Height() const {
    TEXTMETRIC tm;
    GetTextMetrics(Dc, &tm);
    return int(tm.tmHeight);
  }
  int Width(const std::string& text) const {
    RECT r{0, 0, 0, 0};
    DrawText(Dc, text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    return r.Right - r.Left;
  }
};

// Computes every tab rectangle, the row count and the arrow buttons from the items, style and
// client size, and returns at once while the layout is still valid.
void Layout(HWND h, TabState& s) {
  if (s.Valid) return;
  s.Valid = true;
  const DWORD style = StyleOf(h);
  const bool vertical = Vertical(style), far = FarSide(style), multi = MultiLine(style);
  RECT c{};
  GetClientRect(h, &c);
  const int W = c.Right, H = c.Bottom;
  const int n = int(s.Items.size());
  s.Rects.assign(std::size_t(n), RECT{});
  s.RowOf.assign(std::size_t(n), 0);
  s.Rows = 1;
  s.Arrows = false;
  s.ArrowBack = s.ArrowFront = RECT{};
  Measurer m(h, s);
  int iconW = 0, iconH = 0;
  if (s.Images) ImageList_GetIconSize(s.Images, &iconW, &iconH);
  // Example: a 13-pixel font, no image list and the default PadY of 3 give a thickness of 13 + 6 =
  // 19.
  s.Thickness = s.FixedH > 0 ? s.FixedH : std::max(m.Height(), iconH) + 2 * s.PadY;
  // With the default padding the minimum length is 2 * 6 + 12 = 24; a negative MinWidth selects
  // this default.
  const int minLen = s.MinWidth >= 0 ? s.MinWidth : 2 * s.PadX + 12;
  std::vector<int> len(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const TabItem& it = s.Items[std::size_t(i)];
    // A fixed width sets every tab to exactly that length (at least 1); otherwise text width 30
    // gives 30 + 12 = 42, and a 16-pixel image adds 16 + 6 to make 64.
    int l = s.FixedW > 0 ? s.FixedW : m.Width(it.Text) + 2 * s.PadX;
    if (s.FixedW <= 0 && s.Images && it.Image >= 0) l += iconW + s.PadX;
    len[std::size_t(i)] = std::max(l, s.FixedW > 0 ? 1 : minLen);
  }
  const int strip = vertical ? H : W;
  // Tabs start 2 pixels in and stop 2 before the end, so 4 pixels of the strip are not usable,
  // with at least 1 kept.
  const int avail = std::max(1, strip - 4);
  std::vector<int> along(std::size_t(n), 2);
  if (multi) {
    // Fill rows in order; a tab longer than the strip gets a row of its own.
    std::vector<std::vector<int>> rows(1);
    int used = 0;
    for (int i = 0; i < n; ++i) {
      // A new row starts only when the current one is non-empty, so a tab longer than avail still
      // lands somewhere; with avail 100 and lengths 40, 40, 40 the rows are {0, 1} and {2}.
      if (!rows.back().empty() && used + len[std::size_t(i)] > avail) {
        rows.emplace_back();
        used = 0;
      }
      rows.back().push_back(i);
      used += len[std::size_t(i)];
    }
    s.Rows = int(rows.size());
    for (int r = 0; r < s.Rows; ++r) {
      auto& row = rows[std::size_t(r)];
      int total = 0;
      for (int i : row) total += len[std::size_t(i)];
      // stretched to the full length when there are several rows
      const int extra = (s.Rows > 1 && !(style & TCS_RAGGEDRIGHT)) ? std::max(0, avail - total) : 0;
      int pos = 2;
      for (std::size_t k = 0; k < row.size(); ++k) {
        const int i = row[k];
        // The spare length is shared out with the remainder going to the first tabs: extra 10 over
        // 3 tabs adds 4, 3, 3.
        const int add = extra / int(row.size()) + (int(k) < extra % int(row.size()) ? 1 : 0);
        len[std::size_t(i)] += add;
        along[std::size_t(i)] = pos;
        pos += len[std::size_t(i)];
        s.RowOf[std::size_t(i)] = r;
      }
    }
  } else {
    int total = 0;
    for (int i = 0; i < n; ++i) total += len[std::size_t(i)];
    // Arrows need more than one tab; a single oversized tab is simply cut off.
    s.Arrows = total > avail && n > 1;
    s.First = s.Arrows ? std::clamp(s.First, 0, n - 1) : 0;
    int before = 0;
    for (int i = 0; i < s.First; ++i) before += len[std::size_t(i)];
    // Tabs before First get negative positions, which Shown treats as scrolled out.
    int pos = 2 - before;
    for (int i = 0; i < n; ++i) {
      along[std::size_t(i)] = pos;
      pos += len[std::size_t(i)];
    }
  }
  // The row holding the selected tab lies next to the display area (slot 0).
  const int selRow = (s.Sel >= 0 && s.Sel < n && !(style & TCS_BUTTONS)) ? s.RowOf[std::size_t(s.Sel)] : 0;
  const int T = s.Thickness;
  for (int i = 0; i < n; ++i) {
    // Rotates rows so the selected row takes slot 0: with 3 rows and the selection in row 1, row 1
    // goes to slot 0, row 2 to slot 1 and row 0 to slot 2.
    const int slot = (s.RowOf[std::size_t(i)] - selRow + s.Rows) % s.Rows;
    // cross position of the tab's outer edge
    int cross;
    // Slot 0 is placed next to the display area: on the near side with 3 rows and T 20, slot 0
    // sits at 42 and slot 2 at 2.
    if (!far) cross = 2 + (s.Rows - 1 - slot) * T;
    else cross = (vertical ? W : H) - 2 - s.Rows * T + slot * T;
    const int a = along[std::size_t(i)], l = len[std::size_t(i)];
    s.Rects[std::size_t(i)] = vertical ? RECT{cross, a, cross + T, a + l} : RECT{a, cross, a + l, cross + T};
  }
  if (s.Arrows) {
    // two square buttons at the end of the strip
    const int b = std::max(8, T - 4);
    const int cross = far ? (vertical ? W : H) - 2 - T + (T - b) / 2 : 2 + (T - b) / 2;
    const int end = strip - 2;
    if (vertical) {
      s.ArrowFront = RECT{cross, end - b, cross + b, end};
      s.ArrowBack = RECT{cross, end - 2 * b, cross + b, end - b};
    } else {
      s.ArrowFront = RECT{end - b, cross, end, cross + b};
      s.ArrowBack = RECT{end - 2 * b, cross, end - b, cross + b};
    }
  }
}

// Depth of the whole tab strip, 2 pixels of margin plus every row.
int StripDepth(const TabState& s) { return 2 + s.Rows * s.Thickness; }

// The display area of a window rectangle, or the window rectangle of a display area.
void Adjust(HWND h, TabState& s, bool larger, RECT& r) {
  Layout(h, s);
  const DWORD style = StyleOf(h);
  const bool vertical = Vertical(style), far = FarSide(style);
  // With no tabs only the frame inset applies on all four sides.
  const int d = s.Items.empty() ? 0 : StripDepth(s) + TAB_STRIP_GAP;
  // larger turns a display area into a window rectangle by growing it; otherwise the window
  // rectangle is shrunk to the display area.
  const int k = larger ? -1 : 1;
  int left = TAB_FRAME, top = TAB_FRAME, right = TAB_FRAME, bottom = TAB_FRAME;
  // The strip's depth replaces the frame inset on the side where the tabs sit.
  if (d > 0) (vertical ? (far ? right : left) : (far ? bottom : top)) = d;
  r.Left += k * left;
  r.Top += k * top;
  r.Right -= k * right;
  r.Bottom -= k * bottom;
}

// Whether tab i shows (one row with arrows hides what scrolled out and what lies under them).
bool Shown(const TabState& s, int i, DWORD style) {
  const RECT& r = s.Rects[std::size_t(i)];
  if (!s.Arrows) return true;
  const int start = Vertical(style) ? r.Top : r.Left;
  const int limit = Vertical(style) ? s.ArrowBack.Top : s.ArrowBack.Left;
  // A tab shows while its leading edge lies between the strip start and the back arrow, so one
  // partly under the arrows is still drawn and hit.
  return start >= 0 && start < limit;
}

bool In(const RECT& r, POINT p) { return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom; }

int HitTest(HWND h, TabState& s, POINT p, UINT* flags) {
  Layout(h, s);
  const DWORD style = StyleOf(h);
  if (flags) *flags = TCHT_NOWHERE;
  // Presses on the arrows are not tab hits; WM_LBUTTONDOWN handles them before it hit-tests.
  if (s.Arrows && (In(s.ArrowBack, p) || In(s.ArrowFront, p))) return -1;
  for (int i = 0; i < int(s.Items.size()); ++i) {
    if (!Shown(s, i, style)) continue;
    const RECT& r = s.Rects[std::size_t(i)];
    if (p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom) {
      if (flags) *flags = TCHT_ONITEM;
      return i;
    }
  }
  if (flags) *flags = TCHT_NOWHERE;
  return -1;
}

// Brings tab i into the shown part of a scrolled row.
void EnsureShown(HWND h, TabState& s, int i) {
  Layout(h, s);
  const DWORD style = StyleOf(h);
  // Needs no change when the strip does not scroll or the tab is already shown.
  if (!s.Arrows || i < 0 || Shown(s, i, style)) return;
  if (i < s.First) {
    s.First = i;
  } else {
    // First moves one tab at a time, with a layout rebuild at each step because positions depend
    // on First, until tab i ends before the back arrow or First reaches i.
    while (s.First < i) {
      ++s.First;
      s.Valid = false;
      Layout(h, s);
      const RECT& r = s.Rects[std::size_t(i)];
      const int end = Vertical(style) ? r.Bottom : r.Right;
      if (end <= (Vertical(style) ? s.ArrowBack.Top : s.ArrowBack.Left)) break;
    }
  }
  // Marks the layout stale again so the new First is laid out and repainted.
  Stale(h, s);
}

// Selects tab i as the user does: asks the parent first; true when the selection moved.
bool UserSelect(HWND h, int i) {
  TabState* s = StateOf(h);
  // Selecting the tab that is already selected does nothing and sends no notification.
  if (!s || i < 0 || i >= int(s->Items.size()) || i == s->Sel) return false;
  // A nonzero answer to TCN_SELCHANGING keeps the current tab.
  if (Notify(h, TCN_SELCHANGING)) return false;  // the parent keeps the current tab
  // The state is looked up again because the parent's handler may have destroyed the control or
  // removed tabs.
  if (!(s = StateOf(h)) || i >= int(s->Items.size())) return false;
  s->Sel = s->Focus = i;
  // Stale comes first so the layout moves the newly selected row next to the display area before
  // EnsureShown lays it out.
  Stale(h, *s);
  EnsureShown(h, *s, i);
  Notify(h, TCN_SELCHANGE);
  return true;
}

void PaintTab(HWND h, TabState& s, HDC dc, int i, DWORD style) {
  RECT r = s.Rects[std::size_t(i)];
  const bool sel = i == s.Sel;
  const TabItem& it = s.Items[std::size_t(i)];
  // Owner-drawn tabs are painted entirely by the parent in the unenlarged rectangle, with no focus
  // rectangle from here.
  if (style & TCS_OWNERDRAWFIXED) {
    DRAWITEMSTRUCT di{};
    di.CtlType = ODT_TAB;
    di.CtlID = UINT(GetDlgCtrlID(h));
    di.itemID = UINT(i);
    di.itemAction = ODA_DRAWENTIRE;
    di.itemState = sel ? ODS_SELECTED : 0;
    di.hwndItem = h;
    di.hDC = dc;
    di.rcItem = r;
    di.itemData = ULONG_PTR(it.Param);
    if (HWND parent = GetParent(h)) SendMessage(parent, WM_DRAWITEM, WPARAM(di.CtlID), reinterpret_cast<LPARAM>(&di));
    return;
  }
  const bool vertical = Vertical(style), far = FarSide(style);
  if (style & TCS_BUTTONS) {
    FillRect(dc, &r, GetSysColorBrush(sel ? COLOR_BTNSHADOW : COLOR_BTNFACE));
    DrawEdge(dc, &r, sel ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  } else {
    if (sel) {
      // larger, and merged into the display area's frame
      if (vertical) InflateRect(&r, 0, 2);
      else InflateRect(&r, 2, 0);
      // Example on a top strip: {10, 2, 50, 21} grows to {8, 2, 52, 21} along the strip, then to
      // {8, 0, 52, 23}, so it covers the display frame's line under it.
      if (vertical) (far ? r.Left : r.Right) += far ? -2 : 2;
      else (far ? r.Top : r.Bottom) += far ? -2 : 2;
      if (vertical) (far ? r.Right : r.Left) += far ? 2 : -2;
      else (far ? r.Bottom : r.Top) += far ? 2 : -2;
    }
    FillRect(dc, &r, GetSysColorBrush(sel ? COLOR_WINDOW : COLOR_BTNFACE));
    HBRUSH line = GetSysColorBrush(COLOR_BTNSHADOW);
    auto fill = [&](int l, int t, int rr, int b) {
      RECT e{l, t, rr, b};
      FillRect(dc, &e, line);
    };
    // the three outer sides
    if (!vertical) {
      fill(r.Left, r.Top, r.Left + 1, r.Bottom);
      fill(r.Right - 1, r.Top, r.Right, r.Bottom);
      if (far) fill(r.Left, r.Bottom - 1, r.Right, r.Bottom);
      else fill(r.Left, r.Top, r.Right, r.Top + 1);
    } else {
      fill(r.Left, r.Top, r.Right, r.Top + 1);
      fill(r.Left, r.Bottom - 1, r.Right, r.Bottom);
      if (far) fill(r.Right - 1, r.Top, r.Right, r.Bottom);
      else fill(r.Left, r.Top, r.Left + 1, r.Bottom);
    }
  }
  RECT text = r;
  InflateRect(&text, -s.PadX / 2, 0);
  // The image is drawn only when its index is within the image list's count.
  if (s.Images && it.Image >= 0 && it.Image < ImageList_GetImageCount(s.Images)) {
    int cx = 0, cy = 0;
    ImageList_GetIconSize(s.Images, &cx, &cy);
    // The image sits PadX/2 past the text rectangle's start and is centred across the tab; the
    // text then starts after it.
    ImageList_Draw(s.Images, it.Image, dc, text.Left + s.PadX / 2, (r.Top + r.Bottom - cy) / 2, ILD_TRANSPARENT);
    text.Left += cx + s.PadX / 2;
  }
  // Text that does not fit is cut with an ellipsis.
  DrawText(dc, it.Text.c_str(), -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  if (sel && GetFocus() == h) {
    // The focus rectangle uses the layout rectangle, not the enlarged one, inset by 3 pixels.
    RECT f = s.Rects[std::size_t(i)];
    InflateRect(&f, -3, -3);
    DrawFocusRect(dc, &f);
  }
}

void PaintArrow(HDC dc, const RECT& r, bool back, bool vertical, bool enabled) {
  RECT b = r;
  FillRect(dc, &b, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &b, EDGE_RAISED, BF_RECT);
  HBRUSH ink = GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
  // Four one-pixel lines growing from the tip, 1, 3, 5 and 7 pixels long, form a triangle; the
  // back arrow's tip lies toward the strip start.
  for (int k = 0; k < 4; ++k) {
    RECT line;
    if (!vertical) {
      const int x = back ? cx - 2 + k : cx + 1 - k;
      line = RECT{x, cy - k, x + 1, cy + k + 1};
    } else {
      const int y = back ? cy - 2 + k : cy + 1 - k;
      line = RECT{cx - k, y, cx + k + 1, y + 1};
    }
    FillRect(dc, &line, ink);
  }
}

void Paint(HWND h, TabState& s, HDC dc) {
  Layout(h, s);
  const DWORD style = StyleOf(h);
  RECT c{};
  GetClientRect(h, &c);
  // The whole client area is filled here, which is why WM_ERASEBKGND does nothing.
  FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
  if (!(style & TCS_BUTTONS)) {
    // the display area's frame
    RECT a = c;
    // The frame is drawn 2 pixels outside the display area.
    Adjust(h, s, false, a);
    InflateRect(&a, 2, 2);
    HBRUSH line = GetSysColorBrush(COLOR_BTNSHADOW);
    RECT e[4] = {{a.Left, a.Top, a.Right, a.Top + 1},
                 {a.Left, a.Bottom - 1, a.Right, a.Bottom},
                 {a.Left, a.Top, a.Left + 1, a.Bottom},
                 {a.Right - 1, a.Top, a.Right, a.Bottom}};
    for (RECT& r : e) FillRect(dc, &r, line);
  }
  HGDIOBJ oldFont = SelectObject(dc, s.Font ? HGDIOBJ(s.Font) : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  for (int i = 0; i < int(s.Items.size()); ++i)
    if (i != s.Sel && Shown(s, i, style)) PaintTab(h, s, dc, i, style);
  if (s.Sel >= 0 && s.Sel < int(s.Items.size()) && Shown(s, s.Sel, style)) PaintTab(h, s, dc, s.Sel, style);
  if (s.Arrows) {
    const int n = int(s.Items.size());
    // The back arrow is enabled while tabs are scrolled out at the start.
    PaintArrow(dc, s.ArrowBack, true, Vertical(style), s.First > 0);
    // The front arrow is enabled while the last tab is hidden or reaches under the arrows, the
    // same test a click on it uses.
    PaintArrow(dc, s.ArrowFront, false, Vertical(style), !Shown(s, n - 1, style) ||
                                                            (Vertical(style) ? s.Rects.back().Bottom > s.ArrowBack.Top
                                                                             : s.Rects.back().Right > s.ArrowBack.Left));
  }
  SelectObject(dc, oldFont);
}

// Copies at most max - 1 bytes and terminates: max 4 with "Hello" writes "Hel"; a null buffer or
// non-positive max writes nothing.
void CopyText(const std::string& text, LPSTR out, int max) {
  if (!out || max <= 0) return;
  const std::size_t n = std::min<std::size_t>(text.size(), std::size_t(max - 1));
  text.copy(out, n);
  out[n] = 0;
}

void ApplyItem(TabItem& it, const TCITEM& in) {
  if ((in.mask & TCIF_TEXT) && in.pszText) it.Text = in.pszText;
  if (in.mask & TCIF_IMAGE) it.Image = in.iImage;
  if (in.mask & TCIF_PARAM) it.Param = in.lParam;
  // Only the bits in dwStateMask change: State 101 with mask 011 and dwState 010 becomes 110.
  if (in.mask & TCIF_STATE) it.State = (it.State & ~in.dwStateMask) | (in.dwState & in.dwStateMask);
}

LRESULT CALLBACK TabProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    // The state exists from WM_NCCREATE on; earlier messages and those after WM_NCDESTROY go to
    // DefWindowProc.
    States().Make(h);
    return DefWindowProc(h, msg, wParam, lParam);
  }
  if (msg == WM_NCDESTROY) {
    States().Drop(h);
    return DefWindowProc(h, msg, wParam, lParam);
  }
  TabState* s = StateOf(h);
  if (!s) return DefWindowProc(h, msg, wParam, lParam);
  switch (msg) {
    case TCM_GETITEMCOUNT: return LRESULT(s->Items.size());
    case TCM_INSERTITEM: {
      const auto* in = reinterpret_cast<const TCITEM*>(lParam);
      // A negative index is refused; an index past the end appends.
      if (!in || int(wParam) < 0) return -1;
      const int at = std::min(int(wParam), int(s->Items.size()));
      TabItem it;
      ApplyItem(it, *in);
      s->Items.insert(s->Items.begin() + at, it);
      // While nothing is selected an insert selects tab 0; an insert at or before the selection
      // shifts it so the same tab stays selected, e.g. Sel 2 with an insert at 1 becomes 3.
      if (s->Sel < 0) s->Sel = s->Focus = 0;  // the first tab starts selected
      else if (s->Sel >= at) ++s->Sel, s->Focus = s->Sel;
      Stale(h, *s);
      return at;
    }
    case TCM_SETITEM: {
      const auto* in = reinterpret_cast<const TCITEM*>(lParam);
      const int i = int(wParam);
      if (!in || i < 0 || i >= int(s->Items.size())) return FALSE;
      ApplyItem(s->Items[std::size_t(i)], *in);
      Stale(h, *s);
      return TRUE;
    }
    case TCM_GETITEM: {
      auto* out = reinterpret_cast<TCITEM*>(lParam);
      const int i = int(wParam);
      if (!out || i < 0 || i >= int(s->Items.size())) return FALSE;
      const TabItem& it = s->Items[std::size_t(i)];
      if (out->mask & TCIF_TEXT) CopyText(it.Text, out->pszText, out->cchTextMax);
      if (out->mask & TCIF_IMAGE) out->iImage = it.Image;
      if (out->mask & TCIF_PARAM) out->lParam = it.Param;
      if (out->mask & TCIF_STATE) out->dwState = it.State & out->dwStateMask;
      return TRUE;
    }
    case TCM_DELETEITEM: {
      const int i = int(wParam);
      if (i < 0 || i >= int(s->Items.size())) return FALSE;
      s->Items.erase(s->Items.begin() + i);
      // Deleting the selected tab leaves nothing selected and sends no notification.
      if (s->Sel == i) s->Sel = -1;
      else if (s->Sel > i) --s->Sel;
      if (s->Focus == i) s->Focus = s->Sel;
      else if (s->Focus > i) --s->Focus;
      // Keeps First within the remaining tabs, or 0 when none remain.
      if (s->First >= int(s->Items.size())) s->First = std::max(0, int(s->Items.size()) - 1);
      Stale(h, *s);
      return TRUE;
    }
    case TCM_DELETEALLITEMS:
      s->Items.clear();
      s->Sel = s->Focus = -1;
      s->First = 0;
      Stale(h, *s);
      return TRUE;
    case TCM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      const int i = int(wParam);
      if (!r || i < 0 || i >= int(s->Items.size())) return FALSE;
      // Rectangles may be stale, so the layout is rebuilt before one is copied out.
      Layout(h, *s);
      *r = s->Rects[std::size_t(i)];
      return TRUE;
    }
    case TCM_GETCURSEL: return s->Sel;
    case TCM_SETCURSEL: {
      const int i = int(wParam);
      if (i < 0 || i >= int(s->Items.size())) return -1;
      const int old = s->Sel;
      // TCM_SETCURSEL moves the selection directly, without asking the parent or notifying it, and
      // returns the previous index.
      s->Sel = s->Focus = i;
      Stale(h, *s);
      EnsureShown(h, *s, i);
      return old;
    }
    case TCM_GETCURFOCUS: return s->Focus;
    // Unlike TCM_SETCURSEL this goes through UserSelect, so the parent is notified and can veto.
    case TCM_SETCURFOCUS: UserSelect(h, int(wParam)); return 0;
    case TCM_HITTEST: {
      auto* hi = reinterpret_cast<TCHITTESTINFO*>(lParam);
      if (!hi) return -1;
      return HitTest(h, *s, hi->pt, &hi->flags);
    }
    case TCM_ADJUSTRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (r) Adjust(h, *s, wParam != 0, *r);
      return 0;
    }
    case TCM_SETITEMSIZE: {
      const LRESULT old = MAKELPARAM(s->FixedW, s->FixedH);
      // Width in the low word, height in the high word; a zero in either half restores measured
      // sizing for that dimension.
      s->FixedW = LOWORD(std::uintptr_t(lParam));
      s->FixedH = HIWORD(std::uintptr_t(lParam));
      Stale(h, *s);
      return old;
    }
    case TCM_SETPADDING:
      s->PadX = std::max(0, int(LOWORD(std::uintptr_t(lParam))));
      s->PadY = std::max(0, int(HIWORD(std::uintptr_t(lParam))));
      Stale(h, *s);
      return 0;
    case TCM_SETMINTABWIDTH: {
      const int old = s->MinWidth;
      // A negative value restores the default minimum of 2 * PadX + 12.
      s->MinWidth = int(lParam);
      Stale(h, *s);
      return old;
    }
    case TCM_GETROWCOUNT: Layout(h, *s); return s->Rows;
    case TCM_SETIMAGELIST: {
      HIMAGELIST old = s->Images;
      // The image list handle is stored as given; nothing here destroys it.
      s->Images = reinterpret_cast<HIMAGELIST>(lParam);
      Stale(h, *s);
      return reinterpret_cast<LRESULT>(old);
    }
    case TCM_GETIMAGELIST: return reinterpret_cast<LRESULT>(s->Images);
    case WM_SETFONT:
      s->Font = reinterpret_cast<HFONT>(wParam);
      s->Valid = false;
      // The layout is always marked stale, but a repaint is queued only when lParam asks for one.
      if (LOWORD(lParam)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->Font);
    case WM_SIZE:
    case WM_STYLECHANGED: Stale(h, *s); break;
    // Erasing is skipped because Paint fills the whole client area itself.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: {
      return PaintControl(h, msg, wParam, [&](HDC dc, const RECT&) { Paint(h, *s, dc); });
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    // Focus changes repaint so the focus rectangle appears or goes.
    case WM_KILLFOCUS: InvalidateRect(h, nullptr, TRUE); break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      Layout(h, *s);
      if (s->Arrows && (In(s->ArrowBack, p) || In(s->ArrowFront, p))) {
        const int n = int(s->Items.size());
        // The back arrow scrolls back one tab down to 0; the front arrow scrolls forward only
        // while the last tab is not yet clear of the arrows.
        if (In(s->ArrowBack, p)) s->First = std::max(0, s->First - 1);
        else if (!Shown(*s, n - 1, StyleOf(h)) ||
                 (Vertical(StyleOf(h)) ? s->Rects.back().Bottom > s->ArrowBack.Top
                                       : s->Rects.back().Right > s->ArrowBack.Left))
          s->First = std::min(n - 1, s->First + 1);
        // Arrow presses change only the scroll position, never the selection or focus.
        Stale(h, *s);
        return 0;
      }
      const int i = HitTest(h, *s, p, nullptr);
      if (i < 0) return 0;
      const DWORD style = StyleOf(h);
      // Clicking a tab takes the focus unless TCS_FOCUSNEVER is set.
      if (!(style & TCS_FOCUSNEVER) && GetFocus() != h) SetFocus(h);
      UserSelect(h, i);
      return 0;
    }
    case WM_KEYDOWN: {
      NMTCKEYDOWN kd;
      kd.hdr.hwndFrom = h;
      kd.hdr.idFrom = UINT_PTR(GetDlgCtrlID(h));
      kd.hdr.code = TCN_KEYDOWN;
      kd.wVKey = WORD(wParam);
      // The keystroke flags live in lParam's upper word.
      kd.flags = UINT(lParam >> 16);
      if (HWND parent = GetParent(h)) SendMessage(parent, WM_NOTIFY, WPARAM(kd.hdr.idFrom), reinterpret_cast<LPARAM>(&kd));
      // The parent's TCN_KEYDOWN handler may have destroyed the control or emptied it, so the
      // state is looked up again.
      if (!(s = StateOf(h)) || s->Items.empty()) return 0;
      const int n = int(s->Items.size());
      int to = s->Sel;
      switch (wParam) {
        case VK_LEFT:
        case VK_UP: to = s->Sel - 1; break;
        case VK_RIGHT:
        case VK_DOWN: to = s->Sel + 1; break;
        case VK_HOME: to = 0; break;
        case VK_END: to = n - 1; break;
        default: return 0;
      }
      // Moves do not wrap: at either end the target is out of range and ignored; with nothing
      // selected, Right or Down targets tab 0.
      if (to >= 0 && to < n) UserSelect(h, to);
      return 0;
    }
    default: break;
  }
  return DefWindowProc(h, msg, wParam, lParam);
}

}  // namespace

void RegisterTabControlClass() {
  WNDCLASS wc;
  // CS_DBLCLKS delivers the second press as WM_LBUTTONDBLCLK, which is handled like a single
  // press.
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = WNDPROC(&TabProc);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = WC_TABCONTROL;
  RegisterClass(&wc);
}

}  // namespace kxwin::detail

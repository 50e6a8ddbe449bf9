// Native menus: the "#32768" popup windows of a tracked menu, one a level (measuring, drawing,
// opening and closing levels, the selection), and the chosen item's fade-out (see win/Menus.h).
#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "MenuInternal.h"
#include "gfx/Text.h"
#include "win/System.h"
#include "win/TextDraw.h"

namespace kxmenu {
namespace {

constexpr int kFrame = 3;          // non-client frame of a menu window
constexpr int kCheckColumn = 22;   // room for the check mark at the left of a text item
constexpr int kArrowColumn = 20;   // room for the sub-menu arrow at the right
constexpr int kShortcutGap = 24;   // between the caption and the shortcut text
constexpr int kSeparatorHeight = 9;
// Timer ids. kOpenTimer delays opening a sub-menu under the mouse. kFadeTimer drives both the menu
// fade-in and the selection fade-out, each on its own window.
constexpr UINT_PTR kOpenTimer = 0x4D31;
constexpr UINT_PTR kFadeTimer = 0x4D32;
constexpr int kMenuFadeTime = 200;       // ms for a menu window to fade in (menu animation + menu fade)
constexpr int kSelectionFadeTime = 350;  // ms for the chosen item's picture to fade out
const char kFaderClass[] = "KxSelectionFade";

}  // namespace

// State of the menu being tracked, with one entry in Levels per open menu window, top first. It is
// nullptr when no menu is tracked. Code below re-reads it after sending messages, since the
// owner's handlers may end tracking.
TTracker* gTrack = nullptr;

namespace {

// Index of the level whose window is wnd. Returns -1 when no menu is tracked or the window is not
// one of the menu windows.
int LevelOf(HWND wnd) {
  if (!gTrack) return -1;
  for (std::size_t i = 0; i < gTrack->Levels.size(); ++i)
    if (gTrack->Levels[i].Wnd == wnd) return int(i);
  return -1;
}

// Both marks are centered in the check column. The radio mark is a disc of horizontal lines whose
// half-widths for dy -3..3 are 1, 2, 3, 3, 3, 2, 1; LineTo leaves out its end point, hence the +1.
// The tick is the same two-stroke path drawn three times, each one pixel lower.
void DrawCheckMark(HDC dc, const RECT& rc, COLORREF color, bool radio) {
  int cx = rc.Left + kCheckColumn / 2, cy = (rc.Top + rc.Bottom) / 2;
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ old = SelectObject(dc, pen);
  if (radio) {
    for (int dy = -3; dy <= 3; ++dy) {
      int half = dy == -3 || dy == 3 ? 1 : (dy == -2 || dy == 2 ? 2 : 3);
      MoveToEx(dc, cx - half, cy + dy, nullptr);
      LineTo(dc, cx + half + 1, cy + dy);
    }
  } else {
    for (int k = 0; k < 3; ++k) {  // a three-pixel-thick tick
      MoveToEx(dc, cx - 4, cy - 1 + k, nullptr);
      LineTo(dc, cx - 1, cy + 2 + k);
      LineTo(dc, cx + 5, cy - 4 + k);
    }
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

// A right-pointing triangle of four vertical lines, each one pixel further right and shorter: 7
// pixels long at k=0 down to 1 at k=3.
void DrawArrow(HDC dc, const RECT& rc, COLORREF color) {
  int x = rc.Right - kArrowColumn / 2 - 2, cy = (rc.Top + rc.Bottom) / 2;
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ old = SelectObject(dc, pen);
  for (int k = 0; k <= 3; ++k) {
    MoveToEx(dc, x + k, cy - 3 + k, nullptr);
    LineTo(dc, x + k, cy + 4 - k);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

// The default look of a menu item.
void PaintItem(HDC dc, const TItem& it, const RECT& rc, bool selected) {
  // A separator is a shadow line over a highlight line, centered vertically and inset 2 pixels
  // from each side.
  if (IsSeparator(it)) {
    FillRect(dc, &rc, GetSysColorBrush(COLOR_MENU));
    int y = (rc.Top + rc.Bottom) / 2 - 1;
    RECT a = Rect(rc.Left + 2, y, rc.Right - 2, y + 1), b = Rect(rc.Left + 2, y + 1, rc.Right - 2, y + 2);
    FillRect(dc, &a, GetSysColorBrush(COLOR_3DSHADOW));
    FillRect(dc, &b, GetSysColorBrush(COLOR_3DHIGHLIGHT));
    return;
  }
  // For text items, the label is drawn left, after the check column, with prefix handling, so a
  // single ampersand underlines the next letter. The shortcut is right-aligned before the arrow
  // column with DT_NOPREFIX, so its ampersands show as written.
  FillRect(dc, &rc, GetSysColorBrush(selected ? COLOR_MENUHILIGHT : COLOR_MENU));
  COLORREF text = ItemTextColor(it, selected);
  if (it.State & MF_CHECKED) DrawCheckMark(dc, rc, text, (it.Type & MFT_RADIOCHECK) != 0);
  {
    // The scope ends before the arrow is drawn, so the DC has its own font back by then.
    TMenuTextScope scope(dc, (it.State & MFS_DEFAULT) != 0, text);
    std::string label, shortcut;
    SplitText(it.Text, label, shortcut);
    RECT tr = Rect(rc.Left + kCheckColumn, rc.Top, rc.Right - kArrowColumn, rc.Bottom);
    DrawText(dc, label.c_str(), -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (!shortcut.empty())
      DrawText(dc, shortcut.c_str(), -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
  }
  if (it.Sub) DrawArrow(dc, rc, text);
}

}  // namespace

// Lefts and Widths may be shorter than Tops; then the item falls back to the left edge and the
// level width. Tops and Heights must hold index i.
RECT ItemRect(const TLevel& lv, int i) {
  std::size_t k = std::size_t(i);
  int left = k < lv.Lefts.size() ? lv.Lefts[k] : 0;
  int width = k < lv.Widths.size() ? lv.Widths[k] : lv.Width;
  return Rect(left, lv.Tops[k], left + width, lv.Tops[k] + lv.Heights[k]);
}

namespace {

// Owner-drawn items go to the owner through WM_DRAWITEM with the requested action, and the rest
// get the default look. The selection comes from the level's Sel.
void DrawItem(int level, int i, HDC dc, UINT action) {
  if (!gTrack || level < 0 || level >= int(gTrack->Levels.size())) return;
  TLevel& lv = gTrack->Levels[std::size_t(level)];
  TMenu* m = Get(lv.Menu);
  if (!m || i < 0 || i >= int(m->Items.size()) || i >= int(lv.Tops.size())) return;
  const TItem it = m->Items[std::size_t(i)];  // a copy: the owner may change the menu while drawing
  RECT rc = ItemRect(lv, i);
  bool selected = lv.Sel == i;
  if (it.Type & MFT_OWNERDRAW) {
    DrawOwnerDrawn(gTrack->Owner, lv.Menu, it, dc, rc, action, selected);
    return;
  }
  PaintItem(dc, it, rc, selected);
}

// Draws outside WM_PAINT through a window DC. Index -1 (no selection) is ignored, so Select can
// pass the old index unchecked.
void RedrawItem(int level, int i) {
  if (!gTrack || i < 0) return;
  HWND w = gTrack->Levels[std::size_t(level)].Wnd;
  if (!IsWindow(w)) return;
  HDC dc = GetDC(w);
  DrawItem(level, i, dc, ODA_SELECT);
  ReleaseDC(w, dc);
}

LRESULT MenuWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCCALCSIZE: {
      // Both forms of the message are handled. The client area shrinks by kFrame on each side,
      // leaving the frame that WM_NCPAINT draws.
      RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
      if (r) InflateRect(r, -kFrame, -kFrame);
      return 0;
    }
    // Every point counts as client area, so the frame has no sizing or caption behavior.
    case WM_NCHITTEST: return HTCLIENT;
    // Draws three one-pixel rings from the outside in: a fixed border color, then two in the menu
    // color, filling the kFrame width.
    case WM_NCPAINT: {
      HDC dc = GetWindowDC(hwnd);
      RECT wr;
      GetWindowRect(hwnd, &wr);
      RECT r = Rect(0, 0, wr.Width(), wr.Height());
      HBRUSH border = CreateSolidBrush(RGB(151, 151, 151));
      FrameRect(dc, &r, border);
      DeleteObject(border);
      InflateRect(&r, -1, -1);
      FrameRect(dc, &r, GetSysColorBrush(COLOR_MENU));
      InflateRect(&r, -1, -1);
      FrameRect(dc, &r, GetSysColorBrush(COLOR_MENU));
      ReleaseDC(hwnd, dc);
      return 0;
    }
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_MENU));
      return 1;
    }
    case WM_PAINT:
    case WM_PRINTCLIENT: {
      PAINTSTRUCT ps;
      HDC dc = msg == WM_PAINT ? BeginPaint(hwnd, &ps) : reinterpret_cast<HDC>(wParam);
      // The loop re-checks gTrack and the level count before each item. An owner-drawn item's
      // handler may end tracking or close levels while painting.
      int level = LevelOf(hwnd);
      if (level >= 0) {
        std::size_t n = gTrack->Levels[std::size_t(level)].Tops.size();
        for (std::size_t i = 0; i < n && gTrack && level < int(gTrack->Levels.size()); ++i)
          DrawItem(level, int(i), dc, ODA_DRAWENTIRE);
      }
      if (msg == WM_PAINT) EndPaint(hwnd, &ps);
      return 0;
    }
    case MN_GETHMENU: {
      int level = LevelOf(hwnd);
      return level >= 0 ? reinterpret_cast<LRESULT>(gTrack->Levels[std::size_t(level)].Menu) : 0;
    }
    case MN_SIZEWINDOW: {
      int level = LevelOf(hwnd);
      if (level < 0) return 0;
      const TLevel& lv = gTrack->Levels[std::size_t(level)];
      return MAKELRESULT(lv.Width + 2 * kFrame, lv.Height + 2 * kFrame);
    }
    // An index outside the measured items selects nothing (-1).
    case MN_SELECTITEM: {
      int level = LevelOf(hwnd);
      if (level < 0) return 0;
      int n = int(gTrack->Levels[std::size_t(level)].Tops.size());
      int index = int(std::intptr_t(wParam));
      Select(level, index >= 0 && index < n ? index : -1, false);
      return 0;
    }
    // Returns the index selected, or -1 when the menu has no selectable item.
    case MN_SELECTFIRSTVALIDITEM: {
      int level = LevelOf(hwnd);
      if (level < 0) return -1;
      TMenu* m = Get(gTrack->Levels[std::size_t(level)].Menu);
      int first = m ? FirstSelectable(*m, int(gTrack->Levels[std::size_t(level)].Tops.size()), false) : -1;
      if (first >= 0) Select(level, first, false);
      return first;
    }
    // Returns the window of the opened child level, or 0 when nothing opened.
    case MN_OPENHIERARCHY: {
      int level = LevelOf(hwnd);
      if (level < 0) return 0;
      OpenSelected(level, false);
      if (!gTrack || int(gTrack->Levels.size()) <= level + 1) return 0;
      return reinterpret_cast<LRESULT>(gTrack->Levels[std::size_t(level) + 1].Wnd);
    }
    case MN_CLOSEHIERARCHY: {
      int level = LevelOf(hwnd);
      if (level >= 0) CloseLevelsAbove(level);
      return 0;
    }
    case MN_CANCELMENUS: EndMenu(); return 0;
    // Selects the item under the button and chooses it, unless that selection already finished
    // tracking. Choosing a sub-menu item opens it instead.
    case MN_BUTTONUP:
    case MN_DBLCLK: {
      int level = LevelOf(hwnd);
      int n = level >= 0 ? int(gTrack->Levels[std::size_t(level)].Tops.size()) : 0;
      int index = int(std::intptr_t(wParam));
      if (level >= 0 && index >= 0 && index < n) {
        Select(level, index, false);
        if (gTrack && !gTrack->Done) Choose(level, index);
      }
      return 0;
    }
    // The menu windows never take activation, so the owner keeps its active state and focus.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_SETCURSOR: SetCursor(LoadCursor(nullptr, IDC_ARROW)); return TRUE;
    case WM_CANCELMODE: EndMenu(); return 0;
    case WM_TIMER:
      // During the fade-in, alpha rises linearly as elapsed * 255 / kMenuFadeTime, so at 100 ms it
      // is 127. At kMenuFadeTime, or when the window is no longer a level, it is set fully opaque
      // and the timer stops.
      if (wParam == kFadeTimer) {
        int level = LevelOf(hwnd);
        std::uint64_t start = level >= 0 ? gTrack->Levels[std::size_t(level)].FadeStart : 0;
        std::uint64_t elapsed = GetTickCount64() - start;
        if (level < 0 || elapsed >= std::uint64_t(kMenuFadeTime)) {
          KillTimer(hwnd, kFadeTimer);
          SetLayeredWindowAttributes(hwnd, 0, 255, LWA_ALPHA);
        } else {
          SetLayeredWindowAttributes(hwnd, 0, BYTE(elapsed * 255 / kMenuFadeTime), LWA_ALPHA);
        }
        return 0;
      }
      // The timer only records which level should open its selected sub-menu. The tracking loop
      // does the opening outside this window procedure.
      if (wParam == kOpenTimer) {
        KillTimer(hwnd, kOpenTimer);
        if (gTrack) gTrack->PendingLevel = LevelOf(hwnd);  // handled by the loop
        return 0;
      }
      break;
    default: break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Registers the menu window class once per process. The background brush uses the COLOR_MENU + 1
// form that window classes take for system colors.
void EnsureClass() {
  WNDCLASS wc;
  if (GetClassInfo(nullptr, kMenuClass, &wc)) return;
  wc = WNDCLASS();
  wc.style = CS_DROPSHADOW | CS_SAVEBITS | CS_DBLCLKS;
  wc.lpfnWndProc = &MenuWndProc;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(std::uintptr_t(COLOR_MENU + 1));
  wc.lpszClassName = kMenuClass;
  RegisterClass(&wc);
}

// Item sizes: the default look's size, then WM_MEASUREITEM for owner-drawn items.
void Measure(TLevel& lv) {
  // Lays items out top to bottom in columns. An item with a menu break or bar break starts a new
  // column unless it is the first item, and a bar break adds 2 pixels between columns. When a
  // column closes, each of its items takes the column's widest width. Widths 80 and 120, then a
  // bar break and 60, give column widths 120 and 60, the second starting at x 122. The level is as
  // wide as the last column's right edge and as tall as the tallest column.
  TMenu* m = Get(lv.Menu);
  lv.Tops.clear();
  lv.Heights.clear();
  lv.Lefts.clear();
  lv.Widths.clear();
  lv.Width = 0;
  lv.Height = 0;
  if (!m) return;
  TFontDesc font = kxwin::LogFontToDesc(MenuLogFont(false));
  TFontDesc bold = kxwin::LogFontToDesc(MenuLogFont(true));
  int lineHeight = GetFontMetrics(font).Height;
  std::vector<TItem> items = m->Items;  // the owner may change the menu while measuring
  int y = 0, colLeft = 0, colWidth = 0;
  std::size_t colFirst = 0;
  auto closeColumn = [&]() {
    for (std::size_t k = colFirst; k < lv.Widths.size(); ++k) lv.Widths[k] = colWidth;
    lv.Height = std::max(lv.Height, y);
  };
  for (const TItem& it : items) {
    if ((it.Type & (MFT_MENUBREAK | MFT_MENUBARBREAK)) && !lv.Tops.empty()) {
      closeColumn();
      colLeft += colWidth + ((it.Type & MFT_MENUBARBREAK) ? 2 : 0);
      colWidth = 0;
      colFirst = lv.Tops.size();
      y = 0;
    }
    int w = 0, h = 0;
    if (IsSeparator(it)) {
      h = kSeparatorHeight;
    } else {
      std::string label, shortcut;
      SplitText(it.Text, label, shortcut);
      const TFontDesc& f = (it.State & MFS_DEFAULT) ? bold : font;
      // The width is the check column, the label without ampersands and the arrow column, plus the
      // gap and shortcut when there is one. The default item is measured in bold.
      w = kCheckColumn + TextWidth(f, StripPrefix(label)) + kArrowColumn;
      if (!shortcut.empty()) w += kShortcutGap + TextWidth(f, shortcut);
      // The height is at least the system menu height, or the line height plus 6 when the font is
      // taller.
      h = std::max(GetSystemMetrics(SM_CYMENU), lineHeight + 6);
    }
    if (it.Type & MFT_OWNERDRAW) {
      MeasureOwnerDrawn(gTrack->Owner, it, w, h);
      // As the system does, an owner-drawn item in a drop-down gets the check-mark column on top
      // of the width its owner asked for (less the one pixel the column shares with the text).
      w += GetSystemMetrics(SM_CXMENUCHECK) - 1;
    }
    lv.Tops.push_back(y);
    lv.Heights.push_back(h);
    lv.Lefts.push_back(colLeft);
    lv.Widths.push_back(0);
    colWidth = std::max(colWidth, w);
    y += h;
  }
  closeColumn();
  lv.Width = colLeft + colWidth;
}

// Returns the work area of the monitor nearest the point, used to keep menus on screen.
TRect WorkAreaAt(POINT p) {
  MONITORINFO mi;
  GetMonitorInfo(MonitorFromPoint(p, MONITOR_DEFAULTTONEAREST), &mi);
  return mi.rcWork;
}

}  // namespace

// Opens the sub-menu of the selected item of `level` (or the top menu when level is -1).
bool OpenLevel(HMENU menu, int parentLevel, int parentIndex, int x, int y, bool selectFirst) {
  // Nesting is limited to 16 levels. WM_INITMENUPOPUP goes out before the level exists. The
  // tracker is checked again after that call, after measuring and after creating the window,
  // because the owner may end tracking from any of them. A window created for a tracking that has
  // ended is destroyed.
  TTracker* t = gTrack;
  if (!Get(menu) || t->Levels.size() >= 16) return false;
  if (t->Notify)
    SendMessage(t->Owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                MAKELPARAM(parentIndex < 0 ? 0 : parentIndex, 0));
  if (gTrack != t || t->Done) return false;
  TLevel lv;
  lv.Menu = menu;
  t->Levels.push_back(lv);
  int level = int(t->Levels.size()) - 1;
  Measure(t->Levels.back());
  if (gTrack != t || t->Done || level >= int(t->Levels.size())) return false;
  int W = t->Levels.back().Width + 2 * kFrame, H = t->Levels.back().Height + 2 * kFrame;
  TRect work = WorkAreaAt(Point(x, y));
  // The top level is aligned to x, y by the TPM flags, then flipped left or up when it would cross
  // the work area's right or bottom edge. For example, x 1900, width 200 and right edge 1920 give
  // x 1700.
  if (parentLevel < 0) {
    if (t->Flags & TPM_CENTERALIGN) x -= W / 2;
    else if (t->Flags & TPM_RIGHTALIGN) x -= W;
    if (t->Flags & TPM_VCENTERALIGN) y -= H / 2;
    else if (t->Flags & TPM_BOTTOMALIGN) y -= H;
    if (x + W > work.Right) x = std::max(work.Left, x - W);
    if (y + H > work.Bottom) y = std::max(work.Top, y - H);
    if (t->HasExclude) {
      // Keep clear of the excluded rectangle: below/above it with TPM_VERTICAL, else right/left of it.
      const RECT& ex = t->Exclude;
      TRect menuRect = Bounds(x, y, W, H), overlap;
      if (IntersectRect(&overlap, &menuRect, &ex)) {
        if (t->Flags & TPM_VERTICAL) {
          if (ex.Bottom + H <= work.Bottom) y = ex.Bottom;
          else if (ex.Top - H >= work.Top) y = ex.Top - H;
        } else {
          if (ex.Right + W <= work.Right) x = ex.Right;
          else if (ex.Left - W >= work.Left) x = ex.Left - W;
        }
      }
    }
  } else {
    // A child that would cross the right edge flips to the parent window's left side, overlapping
    // it by kFrame. One that would cross the bottom is moved up to end at the bottom edge.
    RECT pr;
    GetWindowRect(t->Levels[std::size_t(parentLevel)].Wnd, &pr);
    if (x + W > work.Right) x = pr.Left - W + kFrame;
    if (y + H > work.Bottom) y = std::max(work.Top, work.Bottom - H);
  }
  // Finally, no menu may start left of or above the work area.
  x = std::max(x, work.Left);
  y = std::max(y, work.Top);
  EnsureClass();
  HWND wnd = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kMenuClass, "",
                            WS_POPUP | WS_CLIPSIBLINGS, x, y, W, H, t->Owner, nullptr, nullptr, nullptr);
  if (gTrack != t || t->Done || level >= int(t->Levels.size())) {
    if (wnd) DestroyWindow(wnd);
    return false;
  }
  // If the window could not be created, the level pushed for it is dropped.
  if (!wnd) {
    t->Levels.pop_back();
    return false;
  }
  t->Levels[std::size_t(level)].Wnd = wnd;
  BOOL animate = FALSE, fade = FALSE;
  SystemParametersInfo(SPI_GETMENUANIMATION, 0, &animate, 0);
  SystemParametersInfo(SPI_GETMENUFADE, 0, &fade, 0);
  if (animate && fade && !(t->Flags & TPM_NOANIMATION)) {
    // Menu fade: the window starts transparent and its constant alpha rises on a timer.
    SetWindowLongPtr(wnd, GWL_EXSTYLE, GetWindowLongPtr(wnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    SetLayeredWindowAttributes(wnd, 0, 0, LWA_ALPHA);
    t->Levels[std::size_t(level)].FadeStart = GetTickCount64();
    SetTimer(wnd, kFadeTimer, 20, nullptr);
  }
  SetWindowPos(wnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  UpdateWindow(wnd);
  // Only the top level captures the mouse, so mouse input for all levels arrives through its
  // window.
  if (level == 0) SetCapture(wnd);
  if (selectFirst) {
    TMenu* m = Get(menu);
    int first = m ? FirstSelectable(*m, int(t->Levels[std::size_t(level)].Tops.size()), false) : -1;
    if (first >= 0) Select(level, first, false);
  }
  return true;
}

// Closes levels from the deepest down until level is the last one open. Each level is copied
// before popping, so its window and menu are still at hand. WM_UNINITMENUPOPUP is sent after the
// pop and before the window is destroyed. A pending open request for a closed level is dropped.
void CloseLevelsAbove(int level) {
  TTracker* t = gTrack;
  while (t && int(t->Levels.size()) > level + 1) {
    TLevel lv = t->Levels.back();
    KillTimer(lv.Wnd, kOpenTimer);
    t->Levels.pop_back();
    if (t->Notify) SendMessage(t->Owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(lv.Menu), 0);
    if (IsWindow(lv.Wnd)) DestroyWindow(lv.Wnd);
    if (t->PendingLevel > level) t->PendingLevel = -1;
  }
}

// WM_MENUSELECT carries the MF_ flags in the high word. The low word holds the item id, or for a
// sub-menu item its index. lParam is the level's menu.
void SendMenuSelect(int level, int index, bool byMouse) {
  TTracker* t = gTrack;
  if (!t->Notify) return;
  TLevel& lv = t->Levels[std::size_t(level)];
  TMenu* m = Get(lv.Menu);
  if (!m || index < 0 || index >= int(m->Items.size())) return;
  const TItem& it = m->Items[std::size_t(index)];
  UINT flags = MF_HILITE | (it.State & (MF_GRAYED | MF_DISABLED | MF_CHECKED)) |
               (it.Type & (MF_OWNERDRAW | MF_SEPARATOR | MF_BITMAP));
  if (it.Sub) flags |= MF_POPUP;
  if (byMouse) flags |= MF_MOUSESELECT;
  UINT id = it.Sub ? UINT(index) : it.ID;
  HMENU menu = lv.Menu;
  SendMessage(t->Owner, WM_MENUSELECT, MAKEWPARAM(int(id & 0xFFFF), int(flags)), reinterpret_cast<LPARAM>(menu));
}

// Moving the selection to another index closes deeper levels. The old and new items are repainted
// and the owner is notified. Only a mouse selection of an enabled sub-menu item arms the open
// timer, using the system show delay (the variable starts at 400) and at least 1 ms.
void Select(int level, int index, bool byMouse) {
  TTracker* t = gTrack;
  if (!t || level < 0 || level >= int(t->Levels.size())) return;
  // deeper menus stay only when they belong to this very item
  if (int(t->Levels.size()) > level + 1 && t->Levels[std::size_t(level)].Sel != index) CloseLevelsAbove(level);
  // gTrack and the level count are checked again, since CloseLevelsAbove sends messages to the
  // owner.
  if (!gTrack || level >= int(t->Levels.size())) return;
  TLevel& lv = t->Levels[std::size_t(level)];
  if (lv.Sel == index) return;
  int old = lv.Sel;
  lv.Sel = index;
  KillTimer(lv.Wnd, kOpenTimer);
  RedrawItem(level, old);
  RedrawItem(level, index);
  if (index >= 0) SendMenuSelect(level, index, byMouse);
  if (!gTrack || t->Done || level >= int(t->Levels.size())) return;
  TMenu* m = Get(t->Levels[std::size_t(level)].Menu);
  if (byMouse && m && index >= 0 && index < int(m->Items.size()) && m->Items[std::size_t(index)].Sub &&
      IsEnabled(m->Items[std::size_t(index)])) {
    UINT delay = 400;
    SystemParametersInfo(SPI_GETMENUSHOWDELAY, 0, &delay, 0);
    SetTimer(t->Levels[std::size_t(level)].Wnd, kOpenTimer, std::max<UINT>(delay, 1), nullptr);
  }
}

// Opens the sub-menu of the selected item of `level`.
void OpenSelected(int level, bool selectFirst) {
  // Does nothing unless the selected item has an enabled sub-menu and no deeper level is open. The
  // child is placed at the parent's right edge minus kFrame and raised by kFrame, so its first
  // item's top lines up with the selected item's top.
  TTracker* t = gTrack;
  if (!t || level < 0 || level >= int(t->Levels.size())) return;
  TLevel& lv = t->Levels[std::size_t(level)];
  TMenu* m = Get(lv.Menu);
  if (!m || lv.Sel < 0 || lv.Sel >= int(m->Items.size())) return;
  const TItem& it = m->Items[std::size_t(lv.Sel)];
  if (!it.Sub || !IsEnabled(it)) return;
  if (int(t->Levels.size()) > level + 1) return;  // already open
  KillTimer(lv.Wnd, kOpenTimer);
  POINT org{0, 0};
  ClientToScreen(lv.Wnd, &org);
  RECT wr;
  GetWindowRect(lv.Wnd, &wr);
  int x = wr.Right - kFrame;
  int y = org.Y + lv.Tops[std::size_t(lv.Sel)] - kFrame;
  OpenLevel(it.Sub, level, lv.Sel, x, y, selectFirst);
}

// Separators and disabled plain items are ignored. A sub-menu item opens its child with the first
// item selected instead of ending. Otherwise the command and where it was chosen are recorded, and
// Done tells the loop to end tracking.
void Choose(int level, int index) {
  TTracker* t = gTrack;
  TMenu* m = Get(t->Levels[std::size_t(level)].Menu);
  if (!m || index < 0 || index >= int(m->Items.size())) return;
  const TItem& it = m->Items[std::size_t(index)];
  if (IsSeparator(it)) return;
  if (it.Sub) {
    Select(level, index, false);
    OpenSelected(level, true);
    return;
  }
  if (!IsEnabled(it)) return;
  t->Chosen = true;
  t->Cmd = it.ID;
  t->ChosenLevel = level;
  t->ChosenIndex = index;
  t->Done = true;
}

// (level, item) under a screen point; level -1 when outside every menu window, item -1 off items.
std::pair<int, int> HitTest(POINT p) {
  TTracker* t = gTrack;
  // Levels are tested deepest first, since a child window may overlap its parent.
  for (int l = int(t->Levels.size()) - 1; l >= 0; --l) {
    TLevel& lv = t->Levels[std::size_t(l)];
    RECT wr;
    if (!GetWindowRect(lv.Wnd, &wr) || !wr.Contains(p)) continue;
    POINT c = p;
    ScreenToClient(lv.Wnd, &c);
    for (std::size_t i = 0; i < lv.Tops.size(); ++i)
      if (ItemRect(lv, int(i)).Contains(c)) return {l, int(i)};
    return {l, -1};
  }
  return {-1, -1};
}

namespace {

// Property holding the fade's start tick, stored as a pointer-sized value.
const char kFadeStartProp[] = "#kx.fadestart";

// Alpha falls from 255 to 0 over kSelectionFadeTime; at 175 ms it is 255 - 127 = 128. When the
// time is up, the window destroys itself. HTTRANSPARENT lets clicks pass through to the windows
// below.
LRESULT FaderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_TIMER:
      if (wParam == kFadeTimer) {
        auto start = std::uint64_t(reinterpret_cast<std::uintptr_t>(GetProp(hwnd, kFadeStartProp)));
        std::uint64_t elapsed = GetTickCount64() - start;
        if (elapsed >= std::uint64_t(kSelectionFadeTime)) {
          KillTimer(hwnd, kFadeTimer);
          RemoveProp(hwnd, kFadeStartProp);
          DestroyWindow(hwnd);
        } else {
          SetLayeredWindowAttributes(hwnd, 0, BYTE(255 - elapsed * 255 / kSelectionFadeTime), LWA_ALPHA);
        }
        return 0;
      }
      break;
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_ERASEBKGND: return 1;  // the captured picture stays
    case WM_NCDESTROY: RemoveProp(hwnd, kFadeStartProp); break;
    default: break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

// Selection fade: the chosen item's picture stays on screen in a window of its own and fades out
// after the menu has closed.
void StartSelectionFade(const TTracker& t) {
  // Nothing happens unless the system selection fade is on and the chosen level, its window and
  // the chosen item are still valid.
  BOOL fade = FALSE;
  SystemParametersInfo(SPI_GETSELECTIONFADE, 0, &fade, 0);
  if (!fade || t.ChosenLevel < 0 || t.ChosenLevel >= int(t.Levels.size())) return;
  const TLevel& lv = t.Levels[std::size_t(t.ChosenLevel)];
  if (!IsWindow(lv.Wnd) || t.ChosenIndex < 0 || t.ChosenIndex >= int(lv.Tops.size())) return;
  RECT r = ItemRect(lv, t.ChosenIndex);
  POINT org{0, 0};
  ClientToScreen(lv.Wnd, &org);
  OffsetRect(&r, org.X, org.Y);
  if (r.Width() <= 0 || r.Height() <= 0) return;
  WNDCLASS wc;
  if (!GetClassInfo(nullptr, kFaderClass, &wc)) {
    wc = WNDCLASS();
    wc.lpfnWndProc = &FaderProc;
    wc.lpszClassName = kFaderClass;
    RegisterClass(&wc);
  }
  HWND fader = CreateWindowEx(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE,
                              kFaderClass, "", WS_POPUP, r.Left, r.Top, r.Width(), r.Height(), nullptr, nullptr,
                              nullptr, nullptr);
  if (!fader) return;
  // The picture is copied from the screen, so it is whatever is shown at the item's rectangle when
  // this runs. WM_ERASEBKGND in FaderProc keeps it from being painted over.
  HDC screen = GetDC(nullptr);
  HDC dc = GetWindowDC(fader);
  BitBlt(dc, 0, 0, r.Width(), r.Height(), screen, r.Left, r.Top, SRCCOPY);
  ReleaseDC(fader, dc);
  ReleaseDC(nullptr, screen);
  SetLayeredWindowAttributes(fader, 0, 255, LWA_ALPHA);
  SetProp(fader, kFadeStartProp, reinterpret_cast<HANDLE>(std::uintptr_t(GetTickCount64())));
  SetTimer(fader, kFadeTimer, 20, nullptr);
  SetWindowPos(fader, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

}  // namespace kxmenu

using namespace kxmenu;

// Returns one window per open level, top level first; the list is empty when no menu is tracked.
std::vector<HWND> kxwin::OpenMenuWindows() {
  std::vector<HWND> r;
  if (gTrack)
    for (const auto& lv : gTrack->Levels) r.push_back(lv.Wnd);
  return r;
}

bool kxwin::IsMenuTracking() { return gTrack != nullptr; }

// Native menus: the menu bar drawn in a window's frame, its layout and its modal loop, which opens
// the items' drop-downs through the popup loop (see win/Menus.h).
#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "MenuInternal.h"
#include "WinCore.h"
#include "gfx/Text.h"
#include "win/System.h"
#include "win/TextDraw.h"

using kxwin::detail::IsMouseMessage;
using kxwin::detail::ModalMessages;

namespace kxmenu {
namespace {

// Set by TrackMenuBar for as long as it runs and cleared when it ends. While it is set, a second
// TrackMenuBar refuses to start, and PaintMenuBar uses it to decide which window's bar gets a
// highlight.
HWND gBarWindow = nullptr;  // the window whose menu bar is being tracked
// Index into the tracked bar's items; -1 means nothing is highlighted, and it is put back to -1
// when tracking ends.
int gBarSel = -1;           // its highlighted item

// The width is the label's text width, with "&" marks dropped and the shortcut after a tab
// ignored, plus 16 pixels. For example, "&File" is measured as "File"; at 24 pixels wide that
// gives 40. A separator starts at 0. An owner-drawn item lets its owner's WM_MEASUREITEM change
// the width. The height the owner returns is not used by the bar.
int BarItemWidth(HWND hwnd, const TItem& it) {
  int w = 0, h = GetSystemMetrics(SM_CYMENU);
  if (!IsSeparator(it)) {
    std::string label, shortcut;
    SplitText(it.Text, label, shortcut);
    w = TextWidth(kxwin::LogFontToDesc(MenuLogFont(false)), StripPrefix(label)) + 16;
  }
  if (it.Type & MFT_OWNERDRAW) MeasureOwnerDrawn(hwnd, it, w, h);
  return w;
}

// The bar's item rectangles in window coordinates, left to right on one row.
std::vector<RECT> BarLayout(HWND hwnd) {
  std::vector<RECT> r;
  TRect bar = kxwin::detail::MenuBarRect(hwnd);
  TMenu* m = Get(GetMenu(hwnd));
  if (!m || bar.Width() <= 0) return r;
  // Works on a copy because measuring an owner-drawn item sends a message to the owner, which may
  // change the live item list while the loop is running.
  std::vector<TItem> items = m->Items;
  int x = bar.Left;
  std::size_t rightFrom = items.size();  // MF_RIGHTJUSTIFY: this item and the rest sit at the right end
  for (std::size_t i = 0; i < items.size(); ++i) {
    const TItem& it = items[i];
    // Only the first right-justified item is recorded; it and every item after it move right
    // together.
    if ((it.Type & MFT_RIGHTJUSTIFY) && rightFrom == items.size()) rightFrom = i;
    int w = BarItemWidth(hwnd, it);
    r.push_back(Rect(x, bar.Top, x + w, bar.Bottom));
    x += w;
  }
  if (rightFrom < r.size()) {
    // The shift is the gap between the last item's right edge and the bar's right edge. If
    // bar.Right is 500 and the last item ends at 300, the shift is 200 and the right-hand group
    // ends exactly at 500. When the items already overflow the bar, the shift is 0, so nothing
    // moves left.
    int shift = std::max(0, bar.Right - r.back().Right);
    for (std::size_t i = rightFrom; i < r.size(); ++i) OffsetRect(&r[i], shift, 0);
  }
  return r;
}

void RepaintBar(HWND hwnd) {
  // A wParam of 1 asks for the whole frame to be repainted; a hidden window is skipped.
  if (IsWindowVisible(hwnd)) SendMessage(hwnd, WM_NCPAINT, 1, 0);
}

// With key 0 (Alt or F10 alone) this returns the first item that is not a separator. Otherwise the
// key is lower-cased and compared with each item's mnemonic, so 'F' finds "&File". A key outside
// ASCII never matches and gives -1, as does a menu with no match.
int FirstBarItem(TMenu* m, char32_t key) {
  if (!m) return -1;
  char c = key && key < 0x80 ? char(std::tolower(int(key))) : 0;
  for (std::size_t i = 0; i < m->Items.size(); ++i) {
    const TItem& it = m->Items[i];
    if (IsSeparator(it)) continue;
    if (!key || (c && Mnemonic(it.Text) == c)) return int(i);
  }
  return -1;
}

}  // namespace
}  // namespace kxmenu

using namespace kxmenu;

BOOL DrawMenuBar(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  // SWP_FRAMECHANGED makes the window recompute and repaint its non-client area, so a changed bar
  // (new items, different height) shows, without moving, sizing or activating the window.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

void kxwin::detail::PaintMenuBar(HWND hwnd, HDC dc, const TRect& bar) {
  TMenu* m = Get(GetMenu(hwnd));
  if (!m || !dc) return;
  std::vector<RECT> rects = BarLayout(hwnd);
  m = Get(GetMenu(hwnd));  // measuring may have changed the menu
  if (!m) return;
  std::vector<TItem> items = m->Items;
  // Saving the DC undoes the clip afterwards. The restore is skipped if an owner's WM_DRAWITEM
  // destroyed the window, since the DC may no longer be valid then.
  int saved = SaveDC(dc);
  IntersectClipRect(dc, bar.Left, bar.Top, bar.Right, bar.Bottom);
  for (std::size_t i = 0; i < items.size() && i < rects.size(); ++i) {
    const TItem& it = items[i];
    // Only the window whose bar is being tracked draws a highlight.
    bool selected = gBarWindow == hwnd && gBarSel == int(i);
    if (it.Type & MFT_OWNERDRAW) {
      DrawOwnerDrawn(hwnd, GetMenu(hwnd), it, dc, rects[i], ODA_DRAWENTIRE, selected);
      // The owner's drawing handler can destroy the window, so drawing stops at once.
      if (!IsWindow(hwnd)) break;
      continue;
    }
    if (IsSeparator(it)) continue;
    if (selected) FillRect(dc, &rects[i], GetSysColorBrush(COLOR_MENUHILIGHT));
    // The font and colour are restored at the end of each item's iteration.
    TMenuTextScope scope(dc, false, ItemTextColor(it, selected));
    std::string label, shortcut;
    SplitText(it.Text, label, shortcut);
    RECT tr = rects[i];
    // Only the label is drawn, centred in the item's cell; shortcut text is never shown on the
    // bar.
    DrawText(dc, label.c_str(), -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
  if (IsWindow(hwnd)) RestoreDC(dc, saved);
}

namespace {
// Open shows the item's drop-down, Choose runs a command item, Cancel leaves the bar, and Quit
// means WM_QUIT arrived and the caller must post it again.
enum class TBarAction { Open, Choose, Cancel, Quit };

// The bar highlighted without a drop-down (reached from the keyboard): arrows move along the bar,
// Enter/Down open (or choose a command item), a mnemonic picks an item, Escape/Alt/F10 or a click
// elsewhere leave. Returns what to do with `item` (which it may change).
TBarAction BarKeyboardState(HWND hwnd, int& item, bool& quit, WPARAM& quitCode) {
  for (;;) {
    // Checked on every pass because dispatched messages can destroy the window or replace its
    // menu.
    if (!IsWindow(hwnd)) return TBarAction::Cancel;
    TMenu* m = Get(GetMenu(hwnd));
    if (!m || item < 0 || item >= int(m->Items.size())) return TBarAction::Cancel;
    gBarSel = item;
    RepaintBar(hwnd);
    MSG msg;
    ModalMessages fetch;
    // When no message can be fetched, the fetcher's quit flag and code go to the caller, which
    // reposts the quit once tracking is cleaned up.
    if (!fetch.Next(msg)) {
      quit = fetch.Quit;
      quitCode = WPARAM(fetch.QuitCode);
      return TBarAction::Quit;
    }
    // Fetched again because the menu may have changed while waiting for input.
    m = Get(GetMenu(hwnd));
    if (!m) return TBarAction::Cancel;
    auto step = [&](int dir) {
      // Steps round the ends, skipping separators; if there is no selectable item the selection
      // stays where it was.
      int next = NextSelectable(*m, int(m->Items.size()), item, dir);
      if (next >= 0) item = next;
    };
    switch (msg.message) {
      case WM_CANCELMODE: return TBarAction::Cancel;
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        switch (int(msg.wParam)) {
          case VK_LEFT: step(-1); break;
          case VK_RIGHT: step(+1); break;
          case VK_DOWN:
          case VK_UP:
            // Up or Down on an item with no drop-down does nothing.
            if (m->Items[std::size_t(item)].Sub) return TBarAction::Open;
            break;
          case VK_RETURN:
          case VK_SPACE: return m->Items[std::size_t(item)].Sub ? TBarAction::Open : TBarAction::Choose;
          case VK_ESCAPE:
          case VK_MENU:
          case VK_F10: return TBarAction::Cancel;
          // Other keys are translated so that letters come back as WM_CHAR or WM_SYSCHAR and can
          // be matched as mnemonics.
          default: TranslateMessage(&msg); break;
        }
        // Going round the loop again re-highlights and repaints the bar for the new item.
        continue;
      case WM_CHAR:
      case WM_SYSCHAR: {
        int hit = FirstBarItem(m, char32_t(msg.wParam));
        if (hit < 0) {
          // An unmatched letter beeps and leaves the bar highlighted.
          MessageBeep(0);
          continue;
        }
        item = hit;
        return m->Items[std::size_t(item)].Sub ? TBarAction::Open : TBarAction::Choose;
      }
      case WM_KEYUP:
      case WM_SYSKEYUP:
      case WM_MOUSEMOVE:
      case WM_NCMOUSEMOVE:
        // Key-ups and pointer moves are swallowed, so hovering never moves the keyboard highlight.
        continue;
      default: break;
    }
    const bool down = msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN ||
                      msg.message == WM_NCLBUTTONDOWN || msg.message == WM_NCRBUTTONDOWN;
    if (down) {
      // Client-area and frame clicks are both hit-tested against the bar's item cells.
      int hit = MenuItemFromPoint(hwnd, GetMenu(hwnd), msg.pt);
      if (hit < 0) return TBarAction::Cancel;  // a click elsewhere leaves the bar (and is eaten)
      item = hit;
      return m->Items[std::size_t(item)].Sub ? TBarAction::Open : TBarAction::Choose;
    }
    // Other mouse input is dropped; everything else, such as paint and timers, is dispatched so
    // the application keeps running.
    if (IsMouseMessage(msg.message)) continue;
    DispatchMessage(&msg);
  }
}
}  // namespace

// The loop is entered either by a click at pt, or from the keyboard with a mnemonic key or key 0
// for Alt/F10. It refuses to nest inside a tracked popup or another bar.
void kxwin::detail::TrackMenuBar(HWND hwnd, bool byMouse, TPoint pt, char32_t key) {
  HMENU barMenu = GetMenu(hwnd);
  TMenu* m = Get(barMenu);
  if (!m || m->Items.empty() || gTrack || gBarWindow) return;
  int item = byMouse ? MenuItemFromPoint(hwnd, barMenu, pt) : FirstBarItem(m, key);
  if (item < 0) {
    // Only an unmatched mnemonic beeps; a click off every item is silent.
    if (!byMouse && key) MessageBeep(0);
    return;
  }
  kxwin::SystemSendScope systemScope;
  SendMessage(hwnd, WM_ENTERMENULOOP, FALSE, 0);
  // The owner's WM_ENTERMENULOOP handler may have destroyed the window.
  if (!IsWindow(hwnd)) return;
  SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(barMenu), 0);
  // From here on every exit breaks out of the loop, so both bar globals are always reset below.
  gBarWindow = hwnd;
  TBarResult r;
  bool byKeyboard = !byMouse;
  // Alt or F10 alone only highlights the bar; a mnemonic or a click opens straight away.
  bool highlightOnly = !byMouse && key == 0;
  // The guard caps how many times the loop can switch from one item to another at 256.
  for (int guard = 0; guard < 256 && IsWindow(hwnd); ++guard) {
    m = Get(GetMenu(hwnd));
    if (!m || item < 0 || item >= int(m->Items.size())) break;
    gBarSel = item;
    RepaintBar(hwnd);
    // Copied because the WM_MENUSELECT handler may change the menu.
    TItem it = m->Items[std::size_t(item)];
    // The flags carry MF_MOUSESELECT unless the item was reached by keyboard, plus the item's
    // grayed and disabled bits. The low word is the item's index when it has a drop-down and its
    // command ID otherwise.
    UINT selFlags = MF_HILITE | (it.Sub ? MF_POPUP : 0) | (byKeyboard ? 0 : MF_MOUSESELECT) |
                    (it.State & (MF_GRAYED | MF_DISABLED));
    SendMessage(hwnd, WM_MENUSELECT, MAKEWPARAM(it.Sub ? item : int(it.ID & 0xFFFF), int(selFlags)),
                reinterpret_cast<LPARAM>(barMenu));
    if (!IsWindow(hwnd)) break;
    // Cleared each round so a switch request from the last drop-down does not carry over.
    r = TBarResult();
    r.Window = hwnd;
    r.Item = item;
    // The keyboard state runs while the bar is only highlighted, or when the keyboard reached a
    // command item that has no drop-down to open.
    if (highlightOnly || (!it.Sub && byKeyboard)) {
      int before = item;
      TBarAction a = BarKeyboardState(hwnd, item, r.Quit, r.QuitCode);
      if (a == TBarAction::Quit || a == TBarAction::Cancel) break;
      m = Get(GetMenu(hwnd));
      if (!m || item < 0 || item >= int(m->Items.size())) break;
      it = m->Items[std::size_t(item)];
      if (a == TBarAction::Choose) {
        // A disabled or separator item ends tracking without a command.
        if (!it.Sub && IsEnabled(it) && !IsSeparator(it)) {
          r.Chosen = true;
          r.Cmd = it.ID;
        }
        break;
      }
      highlightOnly = false;
      if (item != before) continue;  // announce the new item first, then open it
    }
    if (it.Sub && IsEnabled(it)) {
      RECT ir;
      // The drop-down opens at the bottom-left of the item's screen rectangle and keeps clear of
      // that rectangle.
      GetMenuItemRect(hwnd, barMenu, UINT(item), &ir);
      TPMPARAMS params;
      params.rcExclude = ir;
      // SwitchDir is used as input here: when it is nonzero, TrackInternal opens the drop-down
      // with its first item selected. TrackInternal then overwrites it with its own request.
      r.SwitchDir = byKeyboard ? 1 : 0;  // opened from the keyboard: its first item is selected
      TrackInternal(it.Sub, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_VERTICAL | TPM_LEFTBUTTON, ir.Left, ir.Bottom, hwnd,
                    &params, &r);
    } else if (!it.Sub && IsEnabled(it) && !IsSeparator(it)) {
      r.Chosen = true;  // a command on the bar itself, clicked
      r.Cmd = it.ID;
    }
    // A disabled item with a drop-down opens nothing and sets no switch field, so it falls through
    // to the final break and ends tracking.
    if (r.Quit || r.Chosen) break;
    if (r.SwitchTo >= 0) {
      item = r.SwitchTo;
      // A switch made by pointing opens the next drop-down as a mouse selection, with no item
      // preselected.
      byKeyboard = false;
      continue;
    }
    if (r.SwitchDir != 0) {
      // Left or Right in a drop-down steps along the bar, round its ends. If no other item is
      // selectable, the same drop-down opens again with its first item selected.
      int next = NextSelectable(*m, int(m->Items.size()), item, r.SwitchDir);
      if (next >= 0) item = next;
      byKeyboard = true;
      continue;
    }
    // The drop-down closed without any request, for example by Escape or a click outside it.
    break;
  }
  // The globals are reset before the repaint so the bar is drawn without a highlight.
  gBarWindow = nullptr;
  gBarSel = -1;
  if (IsWindow(hwnd)) {
    RepaintBar(hwnd);
    SendMessage(hwnd, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    SendMessage(hwnd, WM_EXITMENULOOP, FALSE, 0);
    // The command is posted rather than sent, so it is handled after the menu loop has fully
    // ended; only the low word of the ID is carried.
    if (r.Chosen && IsWindow(hwnd)) PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(int(r.Cmd & 0xFFFF), 0), 0);
  }
  // Reposted last so the caller's own message loop sees the quit.
  if (r.Quit) PostQuitMessage(int(r.QuitCode));
}

// Results are in screen coordinates. For the window's own bar, the layout's window coordinates are
// offset by the window's origin. For a menu shown by the popup being tracked, the level's client
// coordinates are offset by its window's client origin. Any other case returns FALSE.
BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, RECT* rect) {
  if (rect && menu && IsWindow(hwnd) && GetMenu(hwnd) == menu) {
    std::vector<RECT> rects = BarLayout(hwnd);
    // An index at or past the number of bar items fails.
    if (item >= rects.size()) return FALSE;
    RECT wr;
    GetWindowRect(hwnd, &wr);
    *rect = rects[item];
    OffsetRect(rect, wr.Left, wr.Top);
    return TRUE;
  }
  if (!gTrack || !rect) return FALSE;
  for (const TLevel& lv : gTrack->Levels) {
    // The first level showing this menu is used; Tops holds one entry per laid-out item.
    if (lv.Menu != menu || item >= lv.Tops.size()) continue;
    POINT org{0, 0};
    ClientToScreen(lv.Wnd, &org);
    RECT r = ItemRect(lv, int(item));
    OffsetRect(&r, org.X, org.Y);
    *rect = r;
    return TRUE;
  }
  return FALSE;
}

// Returns -1 for a point outside every item cell, including the gaps between them. For a menu
// other than the bar, it only answers while a popup is tracked and the point is over a level
// showing that menu.
int MenuItemFromPoint(HWND hwnd, HMENU menu, POINT screenPt) {
  if (menu && IsWindow(hwnd) && GetMenu(hwnd) == menu) {
    std::vector<RECT> rects = BarLayout(hwnd);
    RECT wr;
    GetWindowRect(hwnd, &wr);
    // Made relative to the window's top-left so it matches the layout's window coordinates.
    POINT p{screenPt.X - wr.Left, screenPt.Y - wr.Top};
    for (std::size_t i = 0; i < rects.size(); ++i)
      if (rects[i].Contains(p)) return int(i);
    return -1;
  }
  if (!gTrack) return -1;
  auto [level, item] = HitTest(screenPt);
  if (level < 0 || gTrack->Levels[std::size_t(level)].Menu != menu) return -1;
  return item;
}

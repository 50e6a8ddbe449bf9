// Native menus: the modal loop of a tracked popup menu (mouse, keys, mnemonics, the hover delay,
// the idle message) and TrackPopupMenuEx (see win/Menus.h).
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
using kxwin::detail::IsNcMouseMessage;

namespace kxmenu {
namespace {

// Only marks the loop done; it is noticed when the loop comes round again, and no wake-up message
// is posted.
void Cancel() {
  if (gTrack) gTrack->Done = true;
}

// Acts on the deepest level, so it needs gTrack set and at least one level open. With nothing
// selected, it picks the first or last item. With three items, item 2 selected and dir +1, it goes
// to item 0 unless that is a separator.
void MoveSelection(int dir) {
  TTracker* t = gTrack;
  int level = int(t->Levels.size()) - 1;
  TLevel& lv = t->Levels[std::size_t(level)];
  TMenu* m = Get(lv.Menu);
  if (!m) return;
  // Only the items actually laid out in the level, as counted by Tops, are candidates.
  int i = NextSelectable(*m, int(lv.Tops.size()), lv.Sel, dir);
  if (i >= 0) Select(level, i, false);
}

// Matches the letter against the deepest level's mnemonics; owner-drawn items are left out. One
// hit is selected and chosen. Several hits cycle through one another. No hit asks the owner
// through WM_MENUCHAR.
void HandleChar(char32_t ch) {
  TTracker* t = gTrack;
  int level = int(t->Levels.size()) - 1;
  TLevel& lv = t->Levels[std::size_t(level)];
  TMenu* m = Get(lv.Menu);
  if (!m) return;
  // A character outside ASCII gives no hits and goes straight to the owner.
  char c = ch < 0x80 ? char(std::tolower(int(ch))) : 0;
  std::vector<int> hits;
  if (c)
    for (std::size_t i = 0; i < m->Items.size() && i < lv.Tops.size(); ++i)
      if (!IsSeparator(m->Items[i]) && !(m->Items[i].Type & MFT_OWNERDRAW) && Mnemonic(m->Items[i].Text) == c)
        hits.push_back(int(i));
  if (hits.size() == 1) {
    Select(level, hits[0], false);
    // Selecting sends messages that may end tracking, so the choice is only made if tracking still
    // runs.
    if (gTrack && !t->Done) Choose(level, hits[0]);
    return;
  }
  if (hits.size() > 1) {
    int next = hits[0];
    // With hits {1, 4, 6}: from selection 4 the next is 6, and from 6, finding nothing greater, it
    // wraps to 1.
    for (int h : hits)
      if (h > lv.Sel) {
        next = h;
        break;
      }
    Select(level, next, false);
    return;
  }
  LRESULT r = 0;
  // Without notification r stays 0, which falls through to the beep below.
  if (t->Notify)
    r = SendMessage(t->Owner, WM_MENUCHAR, MAKEWPARAM(int(ch & 0xFFFF), MF_POPUP), reinterpret_cast<LPARAM>(lv.Menu));
  // The owner's handler may have ended tracking or closed this level.
  if (!gTrack || t->Done || level >= int(t->Levels.size())) return;
  // The high word of the answer is the action and the low word is the item index.
  switch (HIWORD(std::uintptr_t(r))) {
    case MNC_EXECUTE: Select(level, LOWORD(std::uintptr_t(r)), false); if (gTrack && !t->Done) Choose(level, LOWORD(std::uintptr_t(r))); break;
    case MNC_SELECT: Select(level, LOWORD(std::uintptr_t(r)), false); break;
    case MNC_CLOSE: Cancel(); break;
    default: MessageBeep(0); break;
  }
}

// Acts on the deepest level: Escape closes only the deepest sub-menu, or the whole menu at the
// top, while Alt and F10 end everything.
void HandleKey(int vk) {
  TTracker* t = gTrack;
  int level = int(t->Levels.size()) - 1;
  switch (vk) {
    case VK_ESCAPE:
      if (level > 0) CloseLevelsAbove(level - 1);
      else Cancel();
      break;
    case VK_MENU:
    case VK_F10: Cancel(); break;
    case VK_DOWN: MoveSelection(+1); break;
    case VK_UP: MoveSelection(-1); break;
    case VK_HOME:
    case VK_END: {
      // the first or last item that is not a separator
      TMenu* m = Get(t->Levels[std::size_t(level)].Menu);
      if (!m) break;
      // Home looks from the start of the list, End from its end.
      int i = FirstSelectable(*m, int(t->Levels[std::size_t(level)].Tops.size()), vk == VK_END);
      if (i >= 0) Select(level, i, false);
      break;
    }
    case VK_RIGHT: {
      const TLevel& lv = t->Levels[std::size_t(level)];
      TMenu* m = Get(lv.Menu);
      bool hasSub = m && lv.Sel >= 0 && lv.Sel < int(m->Items.size()) && m->Items[std::size_t(lv.Sel)].Sub;
      // In a bar drop-down, Right on an item with no sub-menu ends this drop-down and asks the bar
      // loop for the next one. Otherwise the sub-menu opens with its first item selected.
      if (!hasSub && t->BarWindow) {
        t->SwitchDir = +1;  // on to the next drop-down of the bar
        t->Done = true;
        break;
      }
      OpenSelected(level, true);
      break;
    }
    case VK_LEFT:
      // At the top level, Left steps the bar to the previous drop-down; in a plain popup it does
      // nothing there.
      if (level > 0) CloseLevelsAbove(level - 1);
      else if (t->BarWindow) {
        t->SwitchDir = -1;
        t->Done = true;
      }
      break;
    case VK_RETURN:
    case VK_SPACE: {
      int sel = t->Levels[std::size_t(level)].Sel;
      // Enter with nothing selected does nothing.
      if (sel >= 0) Choose(level, sel);
      break;
    }
    default: break;
  }
}

void HandleMouse(const MSG& msg) {
  TTracker* t = gTrack;
  POINT p;
  const bool nonClient = IsNcMouseMessage(msg.message);
  // Frame messages carry screen coordinates in lParam and client messages carry client
  // coordinates; if the target window is gone, the message's own screen point is used.
  if (nonClient || !IsWindow(msg.hwnd)) {
    p = nonClient ? Point(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)) : msg.pt;
  } else {
    p = Point(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
    ClientToScreen(msg.hwnd, &p);
  }
  UINT m = msg.message;
  // Frame mouse messages run parallel to the client ones, so WM_NCLBUTTONDOWN becomes
  // WM_LBUTTONDOWN and one switch handles both.
  if (nonClient) m = m - WM_NCMOUSEMOVE + WM_MOUSEMOVE;
  auto [level, item] = HitTest(p);
  const bool rightOk = (t->Flags & TPM_RIGHTBUTTON) != 0;
  switch (m) {
    case WM_MOUSEMOVE: {
      // A move to the same point is ignored, so a pointer that is not moving never overrides a
      // keyboard selection. The far-off starting value makes the first real move count.
      if (p == t->LastMouse) return;
      t->LastMouse = p;
      if (level >= 0 && item >= 0) {
        t->Armed = true;
        // Hovering over an item arms the menu, so a later button release there chooses it.
        Select(level, item, true);
      } else if (level < 0 && t->BarWindow) {
        // Over another bar item, the drop-down ends with SwitchTo and the bar loop opens that
        // item's drop-down instead.
        int bar = MenuItemFromPoint(t->BarWindow, GetMenu(t->BarWindow), p);
        if (bar >= 0 && bar != t->BarItem) {
          t->SwitchTo = bar;
          t->Done = true;
          return;
        }
        int last = int(t->Levels.size()) - 1;
        if (last >= 0 && t->Levels[std::size_t(last)].Sel >= 0) Select(last, -1, true);
      } else if (level < 0 && !t->Levels.empty()) {
        // off the menus: the deepest selection goes unless its sub-menu is open
        int last = int(t->Levels.size()) - 1;
        if (t->Levels[std::size_t(last)].Sel >= 0) Select(last, -1, true);
      }
      return;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN: {
      // A press outside every menu window, with any button, leaves the menu below.
      if (level < 0) {
        if (t->BarWindow) {
          int bar = MenuItemFromPoint(t->BarWindow, GetMenu(t->BarWindow), p);
          if (bar >= 0 && bar != t->BarItem) {
            t->SwitchTo = bar;  // another drop-down of the bar
            t->Done = true;
            return;
          }
        }
        Cancel();  // a click outside closes the menu (and is not passed on; also on the bar item)
        return;
      }
      // Over a menu, the middle button is ignored, and so is the right button unless
      // TPM_RIGHTBUTTON was given.
      if (m == WM_MBUTTONDOWN || ((m == WM_RBUTTONDOWN || m == WM_RBUTTONDBLCLK) && !rightOk)) return;
      t->Armed = true;
      if (item < 0) return;
      Select(level, item, true);
      if (gTrack && !t->Done) {
        TMenu* mm = Get(t->Levels[std::size_t(level)].Menu);
        // An item with a sub-menu opens it on the press, without preselecting its first item;
        // command items wait for the release.
        if (mm && item < int(mm->Items.size()) && mm->Items[std::size_t(item)].Sub) OpenSelected(level, false);
      }
      return;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      if (m == WM_RBUTTONUP && !rightOk) return;
      // A release with no earlier press or hover inside the menu is ignored, so the button-up of
      // the click that opened the popup at the pointer chooses nothing.
      if (level < 0 || item < 0 || !t->Armed) return;
      TMenu* mm = Get(t->Levels[std::size_t(level)].Menu);
      // Releasing over an item that has a sub-menu chooses nothing.
      if (mm && item < int(mm->Items.size()) && !mm->Items[std::size_t(item)].Sub) Choose(level, item);
      return;
    }
    default: return;
  }
}

}  // namespace

// Refuses to nest, and refuses an unknown menu or window. The tracker lives on this stack frame
// and gTrack points at it until just before returning. In bar mode the bar loop sends the enter,
// exit and command messages, and results are copied back to it.
BOOL TrackInternal(HMENU menu, UINT flags, int x, int y, HWND hwnd, const TPMPARAMS* params, TBarResult* bar) {
  if (!Get(menu) || !IsWindow(hwnd) || gTrack) return FALSE;
  // Everything the menu loop sends on its own account is flagged as coming from the system.
  kxwin::SystemSendScope systemScope;
  TTracker t;
  t.Owner = hwnd;
  t.Flags = flags;
  t.Notify = !(flags & TPM_NONOTIFY);
  // An empty exclusion rectangle counts as none.
  if (params && !IsRectEmpty(&params->rcExclude)) {
    t.HasExclude = true;
    t.Exclude = params->rcExclude;
  }
  if (bar) {
    t.BarWindow = bar->Window;
    t.BarItem = bar->Item;
  }
  // Set before the hook and the first level open, since those work through gTrack.
  gTrack = &t;
  // WM_CANCELMODE sent to the owner ends the menu as well, and so does the owner going away
  // (the loop may be waiting for input then, so it is woken with an empty message).
  t.Hook = SetWindowsHookEx(
      WH_CALLWNDPROC,
      [&t](int code, WPARAM w, LPARAM l) -> LRESULT {
        if (code == HC_ACTION && l) {
          auto* cwp = reinterpret_cast<CWPSTRUCT*>(l);
          if (cwp->message == WM_CANCELMODE && cwp->hwnd == t.Owner) t.Done = true;
          if (cwp->message == WM_DESTROY && cwp->hwnd == t.Owner && !t.Done) {
            t.Done = true;
            PostThreadMessage(GetCurrentThreadId(), WM_NULL, 0, 0);
          }
        }
        return CallNextHookEx(t.Hook, code, w, l);
      },
      nullptr, GetCurrentThreadId());

  // In bar mode, TrackMenuBar already sent these.
  if (t.Notify && !bar) {
    SendMessage(hwnd, WM_ENTERMENULOOP, TRUE, 0);
    // The owner may end the menu from its WM_ENTERMENULOOP handler.
    if (!t.Done) SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
  }
  // If the first level cannot open, the loop is skipped and cleanup runs at once.
  if (!t.Done && !OpenLevel(menu, -1, -1, x, y, bar && bar->SwitchDir != 0)) t.Done = true;

  bool idleSent = false;
  bool quit = false;
  WPARAM quitCode = 0;
  while (!t.Done) {
    if (!IsWindow(t.Owner)) break;
    // A sub-menu waiting for the hover delay opens between messages; its level index is checked
    // because levels may have closed since it was set.
    if (t.PendingLevel >= 0) {
      int l = t.PendingLevel;
      t.PendingLevel = -1;
      if (l < int(t.Levels.size())) OpenSelected(l, false);
      continue;
    }
    MSG msg;
    // WM_ENTERIDLE is sent once each time the queue runs empty; the queue is then peeked again in
    // case the owner posted something, and only after that does GetMessage wait.
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (t.Notify && !idleSent && !t.Levels.empty()) {
        idleSent = true;
        SendMessage(t.Owner, WM_ENTERIDLE, MSGF_MENU, reinterpret_cast<LPARAM>(t.Levels[0].Wnd));
        continue;
      }
      // The owner's WM_ENTERIDLE handler may have ended the menu.
      if (t.Done) break;
      if (!GetMessage(&msg, nullptr, 0, 0)) {
        quit = true;
        quitCode = msg.wParam;
        break;
      }
    }
    // Cleared so the next time the queue runs empty sends WM_ENTERIDLE again.
    idleSent = false;
    if (msg.message == WM_QUIT) {
      quit = true;
      quitCode = msg.wParam;
      break;
    }
    if (IsMouseMessage(msg.message)) {
      // Wheel messages are dropped.
      if (msg.message == WM_MOUSEWHEEL || msg.message == WM_MOUSEHWHEEL) continue;
      HandleMouse(msg);
      continue;
    }
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
      int vk = int(msg.wParam);
      bool nav = vk == VK_ESCAPE || vk == VK_MENU || vk == VK_F10 || vk == VK_UP || vk == VK_DOWN || vk == VK_LEFT ||
                 vk == VK_RIGHT || vk == VK_HOME || vk == VK_END || vk == VK_RETURN;
      if (nav)
        HandleKey(vk);
      else
        TranslateMessage(&msg);  // letters come back as WM_CHAR (mnemonics)
      continue;
    }
    if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) {
      // Space, Enter and Escape characters produced by translation are dropped, so they never
      // count as mnemonics.
      if (msg.wParam != ' ' && msg.wParam != '\r' && msg.wParam != 27) HandleChar(char32_t(msg.wParam));
      continue;
    }
    // Key-ups and dead characters are swallowed; everything else, such as paint and timers, is
    // dispatched so the application keeps drawing.
    if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP || msg.message == WM_DEADCHAR) continue;
    DispatchMessage(&msg);
  }

  if (t.Chosen) StartSelectionFade(t);
  // close: sub-menus first, each with WM_UNINITMENUPOPUP
  CloseLevelsAbove(-1);
  if (t.Hook) UnhookWindowsHookEx(t.Hook);
  HWND cap = GetCapture();
  if (cap && !IsWindow(cap)) cap = nullptr;
  // Capture is released only when a menu popup window holds it; a stale handle is ignored.
  if (cap && GetClassNameStr(cap) == kMenuClass) ReleaseCapture();
  // Cleared before the notifications below, so a new menu can be tracked from their handlers and
  // the bar loop can open the next drop-down.
  gTrack = nullptr;
  // In bar mode this always returns TRUE; the bar loop posts the command and the quit itself.
  if (bar) {
    bar->SwitchTo = t.SwitchTo;
    bar->SwitchDir = t.SwitchDir;
    bar->Chosen = t.Chosen;
    bar->Cmd = t.Cmd;
    bar->Quit = quit;
    bar->QuitCode = quitCode;
    return TRUE;
  }
  if (t.Notify && IsWindow(hwnd)) {
    SendMessage(hwnd, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    SendMessage(hwnd, WM_EXITMENULOOP, TRUE, 0);
  }
  if (quit) PostQuitMessage(int(quitCode));
  // With TPM_RETURNCMD, the chosen ID is returned and no WM_COMMAND is posted; a command ID of 0
  // looks the same as no choice.
  if (flags & TPM_RETURNCMD) return t.Chosen ? BOOL(t.Cmd) : 0;
  if (t.Chosen && t.Notify && IsWindow(hwnd)) PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(int(t.Cmd & 0xFFFF), 0), 0);
  return TRUE;
}

}  // namespace kxmenu

using namespace kxmenu;

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND hwnd, const TPMPARAMS* params) {
  return TrackInternal(menu, flags, x, y, hwnd, params, nullptr);
}

// The reserved argument and the rectangle are ignored.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND hwnd, const RECT*) {
  return TrackPopupMenuEx(menu, flags, x, y, hwnd, nullptr);
}

// Only ends a tracked popup or drop-down; a bar that is merely highlighted from the keyboard does
// not use gTrack and returns FALSE here.
BOOL EndMenu() {
  if (!gTrack) return FALSE;
  gTrack->Done = true;
  // Posting with a null window puts the message in this thread's queue, which wakes GetMessage.
  PostMessage(nullptr, WM_NULL, 0, 0);  // wakes a loop waiting for input
  return TRUE;
}

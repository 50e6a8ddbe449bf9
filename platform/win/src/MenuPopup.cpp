// Native menus: the menu objects and their items, menu bars, and the popup menu's modal loop with
// its "#32768" windows (see win/Menus.h).
#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "gfx/Text.h"
#include "win/Menus.h"
#include "win/System.h"
#include "win/TextDraw.h"
#include "win/Windows.h"

namespace kxwin::detail {
TRect MenuBarRect(HWND hwnd);
void PaintMenuBar(HWND hwnd, HDC windowDc, const TRect& bar);
void TrackMenuBar(HWND hwnd, bool byMouse, TPoint screenPt, char32_t key);
}  // namespace kxwin::detail

namespace {

// ----- menu objects ---------------------------------------------------------------------------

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

struct TMenuTable {
  std::unordered_map<std::uintptr_t, std::unique_ptr<TMenu>> Menus;
  std::uintptr_t Next = 0x20000;
};

TMenuTable& Table() {
  static TMenuTable t;
  return t;
}

TMenu* Get(HMENU h) {
  auto& t = Table();
  auto it = t.Menus.find(reinterpret_cast<std::uintptr_t>(h));
  return it == t.Menus.end() ? nullptr : it->second.get();
}

HMENU NewMenu(bool popup) {
  auto& t = Table();
  std::uintptr_t v = t.Next;
  t.Next += 4;
  auto m = std::make_unique<TMenu>();
  m->Popup = popup;
  t.Menus[v] = std::move(m);
  return reinterpret_cast<HMENU>(v);
}

struct TLoc {
  HMENU Handle = nullptr;
  TMenu* Menu = nullptr;
  int Index = -1;
  TItem& Item() const { return Menu->Items[std::size_t(Index)]; }
};

// By position in this menu, or by command id searching sub-menus depth first.
bool Locate(HMENU h, UINT item, bool byPos, TLoc& loc, int depth = 0) {
  TMenu* m = Get(h);
  if (!m || depth > 32) return false;
  if (byPos) {
    if (item >= m->Items.size()) return false;
    loc = {h, m, int(item)};
    return true;
  }
  for (std::size_t i = 0; i < m->Items.size(); ++i) {
    const TItem& it = m->Items[i];
    if (!it.Sub && it.ID == item) {
      loc = {h, m, int(i)};
      return true;
    }
  }
  for (std::size_t i = 0; i < m->Items.size(); ++i)
    if (m->Items[i].Sub && Locate(m->Items[i].Sub, item, false, loc, depth + 1)) return true;
  // a sub-menu item can be addressed by its id too
  for (std::size_t i = 0; i < m->Items.size(); ++i)
    if (m->Items[i].Sub && m->Items[i].ID == item) {
      loc = {h, m, int(i)};
      return true;
    }
  return false;
}

bool IsSeparator(const TItem& it) { return (it.Type & MFT_SEPARATOR) != 0; }
bool IsEnabled(const TItem& it) { return (it.State & (MF_GRAYED | MF_DISABLED)) == 0; }

TItem ItemFromFlags(UINT flags, UINT_PTR newItem, LPCSTR text) {
  TItem it;
  it.Type = flags & (MFT_SEPARATOR | MFT_OWNERDRAW | MFT_BITMAP | MFT_MENUBREAK | MFT_MENUBARBREAK |
                     MFT_RIGHTJUSTIFY | MFT_RADIOCHECK);
  it.State = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE);
  if (flags & MF_POPUP) {
    it.Sub = reinterpret_cast<HMENU>(newItem);
    it.ID = UINT(newItem);
  } else {
    it.ID = UINT(newItem);
  }
  if (flags & MF_OWNERDRAW)
    it.Data = reinterpret_cast<ULONG_PTR>(text);
  else if (flags & MF_BITMAP)
    it.Bitmap = reinterpret_cast<HBITMAP>(const_cast<char*>(text));
  else if (!(flags & MF_SEPARATOR) && text)
    it.Text = text;
  return it;
}

void DestroyMenuTree(HMENU h, int depth = 0) {
  auto& t = Table();
  auto it = t.Menus.find(reinterpret_cast<std::uintptr_t>(h));
  if (it == t.Menus.end() || depth > 32) return;
  std::unique_ptr<TMenu> m = std::move(it->second);
  t.Menus.erase(it);
  for (auto& item : m->Items)
    if (item.Sub) DestroyMenuTree(item.Sub, depth + 1);
}

// ----- text helpers -------------------------------------------------------------------------------

// The caption before a tab, and the shortcut text after it.
void SplitText(const std::string& s, std::string& label, std::string& shortcut) {
  std::size_t tab = s.find('\t');
  label = s.substr(0, tab);
  shortcut = tab == std::string::npos ? std::string() : s.substr(tab + 1);
}

std::string StripPrefix(const std::string& s) {
  std::string r;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
      if (i + 1 < s.size() && s[i + 1] == '&') {
        r += '&';
        ++i;
      }
      continue;
    }
    r += s[i];
  }
  return r;
}

// The mnemonic character (lower case ASCII), or 0.
char Mnemonic(const std::string& s) {
  for (std::size_t i = 0; i + 1 < s.size(); ++i) {
    if (s[i] != '&') continue;
    if (s[i + 1] == '&') {
      ++i;
      continue;
    }
    return char(std::tolower(static_cast<unsigned char>(s[i + 1])));
  }
  return 0;
}

LOGFONT MenuLogFont(bool bold) {
  NONCLIENTMETRICS ncm;
  SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
  LOGFONT lf = ncm.lfMenuFont;
  if (bold) lf.lfWeight = FW_BOLD;
  return lf;
}

// ----- the popup tracker -----------------------------------------------------------------------------

constexpr int kFrame = 3;          // non-client frame of a menu window
constexpr int kCheckColumn = 22;   // room for the check mark at the left of a text item
constexpr int kArrowColumn = 20;   // room for the sub-menu arrow at the right
constexpr int kShortcutGap = 24;   // between the caption and the shortcut text
constexpr int kSeparatorHeight = 9;
constexpr UINT_PTR kOpenTimer = 0x4D31;
constexpr UINT_PTR kFadeTimer = 0x4D32;
constexpr int kMenuFadeTime = 200;       // ms for a menu window to fade in (menu animation + menu fade)
constexpr int kSelectionFadeTime = 350;  // ms for the chosen item's picture to fade out
const char kFaderClass[] = "KxSelectionFade";
const char kMenuClass[] = "#32768";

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

TTracker* gTrack = nullptr;

int LevelOf(HWND wnd) {
  if (!gTrack) return -1;
  for (std::size_t i = 0; i < gTrack->Levels.size(); ++i)
    if (gTrack->Levels[i].Wnd == wnd) return int(i);
  return -1;
}

UINT OwnerDrawState(const TItem& it, bool selected) {
  UINT s = 0;
  if (selected) s |= ODS_SELECTED;
  if (it.State & MF_GRAYED) s |= ODS_GRAYED;
  if (it.State & MF_DISABLED) s |= ODS_DISABLED;
  if (it.State & MF_CHECKED) s |= ODS_CHECKED;
  if (it.State & MFS_DEFAULT) s |= ODS_DEFAULT;
  return s;
}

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
  const bool enabled = IsEnabled(it);
  if (IsSeparator(it)) {
    FillRect(dc, &rc, GetSysColorBrush(COLOR_MENU));
    int y = (rc.Top + rc.Bottom) / 2 - 1;
    RECT a = Rect(rc.Left + 2, y, rc.Right - 2, y + 1), b = Rect(rc.Left + 2, y + 1, rc.Right - 2, y + 2);
    FillRect(dc, &a, GetSysColorBrush(COLOR_3DSHADOW));
    FillRect(dc, &b, GetSysColorBrush(COLOR_3DHIGHLIGHT));
    return;
  }
  FillRect(dc, &rc, GetSysColorBrush(selected ? COLOR_MENUHILIGHT : COLOR_MENU));
  COLORREF text = !enabled ? GetSysColor(COLOR_GRAYTEXT)
                  : selected ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                             : GetSysColor(COLOR_MENUTEXT);
  if (it.State & MF_CHECKED) DrawCheckMark(dc, rc, text, (it.Type & MFT_RADIOCHECK) != 0);
  LOGFONT lf = MenuLogFont((it.State & MFS_DEFAULT) != 0);
  HFONT font = CreateFontIndirect(&lf);
  HGDIOBJ oldFont = SelectObject(dc, font);
  int oldMode = SetBkMode(dc, TRANSPARENT);
  COLORREF oldColor = SetTextColor(dc, text);
  std::string label, shortcut;
  SplitText(it.Text, label, shortcut);
  RECT tr = Rect(rc.Left + kCheckColumn, rc.Top, rc.Right - kArrowColumn, rc.Bottom);
  DrawText(dc, label.c_str(), -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  if (!shortcut.empty()) DrawText(dc, shortcut.c_str(), -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
  DeleteObject(font);
  if (it.Sub) DrawArrow(dc, rc, text);
}

RECT ItemRect(const TLevel& lv, int i) {
  std::size_t k = std::size_t(i);
  int left = k < lv.Lefts.size() ? lv.Lefts[k] : 0;
  int width = k < lv.Widths.size() ? lv.Widths[k] : lv.Width;
  return Rect(left, lv.Tops[k], left + width, lv.Tops[k] + lv.Heights[k]);
}

void DrawItem(int level, int i, HDC dc, UINT action) {
  if (!gTrack || level < 0 || level >= int(gTrack->Levels.size())) return;
  TLevel& lv = gTrack->Levels[std::size_t(level)];
  TMenu* m = Get(lv.Menu);
  if (!m || i < 0 || i >= int(m->Items.size()) || i >= int(lv.Tops.size())) return;
  const TItem it = m->Items[std::size_t(i)];  // a copy: the owner may change the menu while drawing
  RECT rc = ItemRect(lv, i);
  bool selected = lv.Sel == i;
  if (it.Type & MFT_OWNERDRAW) {
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_MENU;
    dis.itemID = it.ID;
    dis.itemAction = action;
    dis.itemState = OwnerDrawState(it, selected);
    dis.hwndItem = reinterpret_cast<HWND>(lv.Menu);
    dis.hDC = dc;
    dis.rcItem = rc;
    dis.itemData = it.Data;
    SendMessage(gTrack->Owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
    return;
  }
  PaintItem(dc, it, rc, selected);
}

void RedrawItem(int level, int i) {
  if (!gTrack || i < 0) return;
  HWND w = gTrack->Levels[std::size_t(level)].Wnd;
  if (!IsWindow(w)) return;
  HDC dc = GetDC(w);
  DrawItem(level, i, dc, ODA_SELECT);
  ReleaseDC(w, dc);
}

void Select(int level, int index, bool byMouse);
void OpenSelected(int level, bool selectFirst);
void CloseLevelsAbove(int level);
void Choose(int level, int index);

LRESULT MenuWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCCALCSIZE: {
      RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
      if (r) InflateRect(r, -kFrame, -kFrame);
      return 0;
    }
    case WM_NCHITTEST: return HTCLIENT;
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
    case MN_SELECTITEM: {
      int level = LevelOf(hwnd);
      if (level < 0) return 0;
      int n = int(gTrack->Levels[std::size_t(level)].Tops.size());
      int index = int(std::intptr_t(wParam));
      Select(level, index >= 0 && index < n ? index : -1, false);
      return 0;
    }
    case MN_SELECTFIRSTVALIDITEM: {
      int level = LevelOf(hwnd);
      if (level < 0) return -1;
      TMenu* m = Get(gTrack->Levels[std::size_t(level)].Menu);
      for (std::size_t i = 0; m && i < m->Items.size() && i < gTrack->Levels[std::size_t(level)].Tops.size(); ++i)
        if (!IsSeparator(m->Items[i])) {
          Select(level, int(i), false);
          return LRESULT(i);
        }
      return -1;
    }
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
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_SETCURSOR: SetCursor(LoadCursor(nullptr, IDC_ARROW)); return TRUE;
    case WM_CANCELMODE: EndMenu(); return 0;
    case WM_TIMER:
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
      w = kCheckColumn + TextWidth(f, StripPrefix(label)) + kArrowColumn;
      if (!shortcut.empty()) w += kShortcutGap + TextWidth(f, shortcut);
      h = std::max(GetSystemMetrics(SM_CYMENU), lineHeight + 6);
    }
    if (it.Type & MFT_OWNERDRAW) {
      MEASUREITEMSTRUCT mis;
      mis.CtlType = ODT_MENU;
      mis.itemID = it.ID;
      mis.itemWidth = UINT(w);
      mis.itemHeight = UINT(h);
      mis.itemData = it.Data;
      SendMessage(gTrack->Owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
      // As the system does, an owner-drawn item in a drop-down gets the check-mark column on top
      // of the width its owner asked for (less the one pixel the column shares with the text).
      w = int(std::min<UINT>(mis.itemWidth, 0x7FFF)) + GetSystemMetrics(SM_CXMENUCHECK) - 1;
      h = int(std::min<UINT>(mis.itemHeight, 0x7FFF));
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

TRect WorkAreaAt(POINT p) {
  MONITORINFO mi;
  GetMonitorInfo(MonitorFromPoint(p, MONITOR_DEFAULTTONEAREST), &mi);
  return mi.rcWork;
}

void Select(int level, int index, bool byMouse);

// Opens the sub-menu of the selected item of `level` (or the top menu when level is -1).
bool OpenLevel(HMENU menu, int parentLevel, int parentIndex, int x, int y, bool selectFirst) {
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
    RECT pr;
    GetWindowRect(t->Levels[std::size_t(parentLevel)].Wnd, &pr);
    if (x + W > work.Right) x = pr.Left - W + kFrame;
    if (y + H > work.Bottom) y = std::max(work.Top, work.Bottom - H);
  }
  x = std::max(x, work.Left);
  y = std::max(y, work.Top);
  EnsureClass();
  HWND wnd = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kMenuClass, "",
                            WS_POPUP | WS_CLIPSIBLINGS, x, y, W, H, t->Owner, nullptr, nullptr, nullptr);
  if (gTrack != t || t->Done || level >= int(t->Levels.size())) {
    if (wnd) DestroyWindow(wnd);
    return false;
  }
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
  if (level == 0) SetCapture(wnd);
  if (selectFirst) {
    TMenu* m = Get(menu);
    if (m)
      for (std::size_t i = 0; i < m->Items.size() && i < t->Levels[std::size_t(level)].Tops.size(); ++i)
        if (!IsSeparator(m->Items[i])) {
          Select(level, int(i), false);
          break;
        }
  }
  return true;
}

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

void Select(int level, int index, bool byMouse) {
  TTracker* t = gTrack;
  if (!t || level < 0 || level >= int(t->Levels.size())) return;
  // deeper menus stay only when they belong to this very item
  if (int(t->Levels.size()) > level + 1 && t->Levels[std::size_t(level)].Sel != index) CloseLevelsAbove(level);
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

void Cancel() {
  if (gTrack) gTrack->Done = true;
}

void MoveSelection(int dir) {
  TTracker* t = gTrack;
  int level = int(t->Levels.size()) - 1;
  TLevel& lv = t->Levels[std::size_t(level)];
  TMenu* m = Get(lv.Menu);
  if (!m || m->Items.empty()) return;
  int n = int(std::min(m->Items.size(), lv.Tops.size()));
  int i = lv.Sel;
  for (int step = 0; step < n; ++step) {
    if (dir > 0) i = i < 0 || i + 1 >= n ? 0 : i + 1;
    else i = i <= 0 ? n - 1 : i - 1;
    if (!IsSeparator(m->Items[std::size_t(i)])) {
      Select(level, i, false);
      return;
    }
  }
}

void HandleChar(char32_t ch) {
  TTracker* t = gTrack;
  int level = int(t->Levels.size()) - 1;
  TLevel& lv = t->Levels[std::size_t(level)];
  TMenu* m = Get(lv.Menu);
  if (!m) return;
  char c = ch < 0x80 ? char(std::tolower(int(ch))) : 0;
  std::vector<int> hits;
  if (c)
    for (std::size_t i = 0; i < m->Items.size() && i < lv.Tops.size(); ++i)
      if (!IsSeparator(m->Items[i]) && !(m->Items[i].Type & MFT_OWNERDRAW) && Mnemonic(m->Items[i].Text) == c)
        hits.push_back(int(i));
  if (hits.size() == 1) {
    Select(level, hits[0], false);
    if (gTrack && !t->Done) Choose(level, hits[0]);
    return;
  }
  if (hits.size() > 1) {
    int next = hits[0];
    for (int h : hits)
      if (h > lv.Sel) {
        next = h;
        break;
      }
    Select(level, next, false);
    return;
  }
  LRESULT r = 0;
  if (t->Notify)
    r = SendMessage(t->Owner, WM_MENUCHAR, MAKEWPARAM(int(ch & 0xFFFF), MF_POPUP), reinterpret_cast<LPARAM>(lv.Menu));
  if (!gTrack || t->Done || level >= int(t->Levels.size())) return;
  switch (HIWORD(std::uintptr_t(r))) {
    case MNC_EXECUTE: Select(level, LOWORD(std::uintptr_t(r)), false); if (gTrack && !t->Done) Choose(level, LOWORD(std::uintptr_t(r))); break;
    case MNC_SELECT: Select(level, LOWORD(std::uintptr_t(r)), false); break;
    case MNC_CLOSE: Cancel(); break;
    default: MessageBeep(0); break;
  }
}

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
      int n = int(std::min(m->Items.size(), t->Levels[std::size_t(level)].Tops.size()));
      for (int k = 0; k < n; ++k) {
        int i = vk == VK_HOME ? k : n - 1 - k;
        if (!IsSeparator(m->Items[std::size_t(i)])) {
          Select(level, i, false);
          break;
        }
      }
      break;
    }
    case VK_RIGHT: {
      const TLevel& lv = t->Levels[std::size_t(level)];
      TMenu* m = Get(lv.Menu);
      bool hasSub = m && lv.Sel >= 0 && lv.Sel < int(m->Items.size()) && m->Items[std::size_t(lv.Sel)].Sub;
      if (!hasSub && t->BarWindow) {
        t->SwitchDir = +1;  // on to the next drop-down of the bar
        t->Done = true;
        break;
      }
      OpenSelected(level, true);
      break;
    }
    case VK_LEFT:
      if (level > 0) CloseLevelsAbove(level - 1);
      else if (t->BarWindow) {
        t->SwitchDir = -1;
        t->Done = true;
      }
      break;
    case VK_RETURN:
    case VK_SPACE: {
      int sel = t->Levels[std::size_t(level)].Sel;
      if (sel >= 0) Choose(level, sel);
      break;
    }
    default: break;
  }
}

void HandleMouse(const MSG& msg) {
  TTracker* t = gTrack;
  POINT p;
  const bool nonClient = msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCMBUTTONDBLCLK;
  if (nonClient || !IsWindow(msg.hwnd)) {
    p = nonClient ? Point(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)) : msg.pt;
  } else {
    p = Point(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
    ClientToScreen(msg.hwnd, &p);
  }
  UINT m = msg.message;
  if (nonClient) m = m - WM_NCMOUSEMOVE + WM_MOUSEMOVE;
  auto [level, item] = HitTest(p);
  const bool rightOk = (t->Flags & TPM_RIGHTBUTTON) != 0;
  switch (m) {
    case WM_MOUSEMOVE: {
      if (p == t->LastMouse) return;
      t->LastMouse = p;
      if (level >= 0 && item >= 0) {
        t->Armed = true;
        Select(level, item, true);
      } else if (level < 0 && t->BarWindow) {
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
      if (m == WM_MBUTTONDOWN || ((m == WM_RBUTTONDOWN || m == WM_RBUTTONDBLCLK) && !rightOk)) return;
      t->Armed = true;
      if (item < 0) return;
      Select(level, item, true);
      if (gTrack && !t->Done) {
        TMenu* mm = Get(t->Levels[std::size_t(level)].Menu);
        if (mm && item < int(mm->Items.size()) && mm->Items[std::size_t(item)].Sub) OpenSelected(level, false);
      }
      return;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      if (m == WM_RBUTTONUP && !rightOk) return;
      if (level < 0 || item < 0 || !t->Armed) return;
      TMenu* mm = Get(t->Levels[std::size_t(level)].Menu);
      if (mm && item < int(mm->Items.size()) && !mm->Items[std::size_t(item)].Sub) Choose(level, item);
      return;
    }
    default: return;
  }
}

}  // namespace

// ----- menu objects: public functions ------------------------------------------------------------

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }
BOOL IsMenu(HMENU menu) { return Get(menu) != nullptr; }

BOOL DestroyMenu(HMENU menu) {
  if (!Get(menu)) return FALSE;
  DestroyMenuTree(menu);
  return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCSTR item) {
  TMenu* m = Get(menu);
  if (!m) return FALSE;
  if ((flags & MF_POPUP) && !Get(reinterpret_cast<HMENU>(newItem))) return FALSE;
  TItem it = ItemFromFlags(flags, newItem, item);
  std::size_t at = m->Items.size();
  if (position != 0xFFFFFFFFu) {
    TLoc loc;
    if (Locate(menu, position, (flags & MF_BYPOSITION) != 0, loc)) {
      m = loc.Menu;
      at = std::size_t(loc.Index);
    } else if (!(flags & MF_BYPOSITION)) {
      return FALSE;
    }
  }
  m->Items.insert(m->Items.begin() + std::ptrdiff_t(at), std::move(it));
  return TRUE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR newItem, LPCSTR item) {
  return InsertMenu(menu, 0xFFFFFFFFu, flags | MF_BYPOSITION, newItem, item);
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCSTR item) {
  TLoc loc;
  if (!Locate(menu, position, (flags & MF_BYPOSITION) != 0, loc)) return FALSE;
  if ((flags & MF_POPUP) && !Get(reinterpret_cast<HMENU>(newItem))) return FALSE;
  TItem it = ItemFromFlags(flags, newItem, item);
  TItem& old = loc.Item();
  if (old.Sub && old.Sub != it.Sub) DestroyMenuTree(old.Sub);  // the replaced sub-menu goes, as DeleteMenu
  it.State |= old.State & MFS_DEFAULT;
  old = std::move(it);
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  TLoc loc;
  if (!Locate(menu, position, (flags & MF_BYPOSITION) != 0, loc)) return FALSE;
  HMENU sub = loc.Item().Sub;
  loc.Menu->Items.erase(loc.Menu->Items.begin() + loc.Index);
  if (sub) DestroyMenuTree(sub);
  return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  TLoc loc;
  if (!Locate(menu, position, (flags & MF_BYPOSITION) != 0, loc)) return FALSE;
  loc.Menu->Items.erase(loc.Menu->Items.begin() + loc.Index);
  return TRUE;
}

int GetMenuItemCount(HMENU menu) {
  TMenu* m = Get(menu);
  return m ? int(m->Items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int pos) {
  TMenu* m = Get(menu);
  if (!m || pos < 0 || pos >= int(m->Items.size()) || m->Items[std::size_t(pos)].Sub) return 0xFFFFFFFFu;
  return m->Items[std::size_t(pos)].ID;
}

HMENU GetSubMenu(HMENU menu, int pos) {
  TMenu* m = Get(menu);
  if (!m || pos < 0 || pos >= int(m->Items.size())) return nullptr;
  return m->Items[std::size_t(pos)].Sub;
}

static void ApplyInfo(TItem& it, const MENUITEMINFO* mi) {
  if (mi->fMask & MIIM_TYPE) {
    it.Type = mi->fType;
    if (mi->fType & (MFT_SEPARATOR | MFT_BITMAP)) it.Text.clear();
    else it.Text = mi->dwTypeData ? mi->dwTypeData : "";
    if (mi->fType & MFT_BITMAP) it.Bitmap = reinterpret_cast<HBITMAP>(mi->dwTypeData);
  }
  if (mi->fMask & MIIM_FTYPE) it.Type = mi->fType;
  if (mi->fMask & MIIM_STRING) it.Text = mi->dwTypeData ? mi->dwTypeData : "";
  if (mi->fMask & MIIM_STATE) it.State = mi->fState;
  if (mi->fMask & MIIM_ID) it.ID = mi->wID;
  if (mi->fMask & MIIM_SUBMENU) it.Sub = Get(mi->hSubMenu) ? mi->hSubMenu : nullptr;
  if (mi->fMask & MIIM_CHECKMARKS) {
    it.Checked = mi->hbmpChecked;
    it.Unchecked = mi->hbmpUnchecked;
  }
  if (mi->fMask & MIIM_DATA) it.Data = mi->dwItemData;
  if (mi->fMask & MIIM_BITMAP) it.Bitmap = mi->hbmpItem;
}

BOOL InsertMenuItem(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFO info) {
  TMenu* m = Get(menu);
  if (!m || !info) return FALSE;
  TItem it;
  ApplyInfo(it, info);
  std::size_t at = m->Items.size();
  if (byPosition) {
    if (item < m->Items.size()) at = item;
  } else {
    TLoc loc;
    if (Locate(menu, item, false, loc)) {
      m = loc.Menu;
      at = std::size_t(loc.Index);
    }
  }
  m->Items.insert(m->Items.begin() + std::ptrdiff_t(at), std::move(it));
  return TRUE;
}

BOOL SetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFO info) {
  TLoc loc;
  if (!info || !Locate(menu, item, byPosition != 0, loc)) return FALSE;
  ApplyInfo(loc.Item(), info);
  return TRUE;
}

BOOL GetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFO info) {
  TLoc loc;
  if (!info || !Locate(menu, item, byPosition != 0, loc)) return FALSE;
  const TItem& it = loc.Item();
  if (info->fMask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = it.Type;
  if (info->fMask & MIIM_STATE) info->fState = it.State;
  if (info->fMask & MIIM_ID) info->wID = it.ID;
  if (info->fMask & MIIM_SUBMENU) info->hSubMenu = it.Sub;
  if (info->fMask & MIIM_CHECKMARKS) {
    info->hbmpChecked = it.Checked;
    info->hbmpUnchecked = it.Unchecked;
  }
  if (info->fMask & MIIM_DATA) info->dwItemData = it.Data;
  if (info->fMask & MIIM_BITMAP) info->hbmpItem = it.Bitmap;
  if (info->fMask & (MIIM_TYPE | MIIM_STRING)) {
    if (info->dwTypeData && info->cch > 0) {
      std::size_t n = std::min<std::size_t>(it.Text.size(), info->cch - 1);
      while (n > 0 && n < it.Text.size() && (static_cast<unsigned char>(it.Text[n]) & 0xC0) == 0x80) --n;
      std::memcpy(info->dwTypeData, it.Text.data(), n);
      info->dwTypeData[n] = '\0';
      info->cch = UINT(n);
    } else {
      info->cch = UINT(it.Text.size());
    }
  }
  return TRUE;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
  TLoc loc;
  if (!Locate(menu, item, (check & MF_BYPOSITION) != 0, loc)) return 0xFFFFFFFFu;
  TItem& it = loc.Item();
  DWORD old = it.State & MF_CHECKED;
  it.State = (it.State & ~MF_CHECKED) | (check & MF_CHECKED);
  return old;
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
  bool byPos = (flags & MF_BYPOSITION) != 0;
  TLoc a, b;
  if (!Locate(menu, first, byPos, a) || !Locate(menu, last, byPos, b) || a.Menu != b.Menu) return FALSE;
  TLoc c;
  bool found = Locate(menu, check, byPos, c) && c.Menu == a.Menu;
  for (int i = std::min(a.Index, b.Index); i <= std::max(a.Index, b.Index); ++i) {
    TItem& it = a.Menu->Items[std::size_t(i)];
    if (found && i == c.Index) {
      it.State |= MF_CHECKED;
      it.Type |= MFT_RADIOCHECK;
    } else {
      it.State &= ~MF_CHECKED;
    }
  }
  return found ? TRUE : FALSE;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  TLoc loc;
  if (!Locate(menu, item, (enable & MF_BYPOSITION) != 0, loc)) return -1;
  TItem& it = loc.Item();
  BOOL old = BOOL(it.State & (MF_GRAYED | MF_DISABLED));
  it.State = (it.State & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return old;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  TLoc loc;
  if (!Locate(menu, item, (flags & MF_BYPOSITION) != 0, loc)) return 0xFFFFFFFFu;
  const TItem& it = loc.Item();
  UINT s = it.State | (it.Type & (MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP | MF_MENUBREAK | MF_MENUBARBREAK));
  if (it.Sub) {
    int n = GetMenuItemCount(it.Sub);
    s = (UINT(std::max(n, 0)) << 8) | (s & 0xFF) | MF_POPUP;
  }
  return s;
}

int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int maxCount, UINT flags) {
  TLoc loc;
  if (!Locate(menu, item, (flags & MF_BYPOSITION) != 0, loc)) return 0;
  const std::string& s = loc.Item().Text;
  if (!buffer || maxCount <= 0) return int(s.size());
  std::size_t n = std::min<std::size_t>(s.size(), std::size_t(maxCount - 1));
  while (n > 0 && n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  std::memcpy(buffer, s.data(), n);
  buffer[n] = '\0';
  return int(n);
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPos) {
  TMenu* m = Get(menu);
  if (!m) return FALSE;
  for (auto& it : m->Items) it.State &= ~MFS_DEFAULT;
  if (item == 0xFFFFFFFFu) return TRUE;
  TLoc loc;
  if (!Locate(menu, item, byPos != 0, loc) || loc.Menu != m) return FALSE;
  loc.Item().State |= MFS_DEFAULT;
  return TRUE;
}

UINT GetMenuDefaultItem(HMENU menu, UINT byPos, UINT) {
  TMenu* m = Get(menu);
  if (!m) return 0xFFFFFFFFu;
  for (std::size_t i = 0; i < m->Items.size(); ++i)
    if (m->Items[i].State & MFS_DEFAULT) return byPos ? UINT(i) : m->Items[i].ID;
  return 0xFFFFFFFFu;
}

BOOL HiliteMenuItem(HWND, HMENU menu, UINT item, UINT hilite) {
  TLoc loc;
  if (!Locate(menu, item, (hilite & MF_BYPOSITION) != 0, loc)) return FALSE;
  TItem& it = loc.Item();
  it.State = (it.State & ~MF_HILITE) | (hilite & MF_HILITE);
  return TRUE;
}

// ----- menu bars and the system menu ------------------------------------------------------------------

namespace {
const char kSysMenuProp[] = "#kx.sysmenu";
}  // namespace

BOOL DrawMenuBar(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  if (!IsWindow(hwnd)) return nullptr;
  HMENU m = static_cast<HMENU>(GetProp(hwnd, kSysMenuProp));
  if (revert) {
    if (Get(m)) DestroyMenu(m);
    RemoveProp(hwnd, kSysMenuProp);
    return nullptr;
  }
  if (Get(m)) return m;
  m = CreatePopupMenu();
  AppendMenu(m, MF_STRING, SC_RESTORE, "&Restore");
  AppendMenu(m, MF_STRING, SC_MOVE, "&Move");
  AppendMenu(m, MF_STRING, SC_SIZE, "&Size");
  AppendMenu(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
  AppendMenu(m, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
  AppendMenu(m, MF_SEPARATOR, 0, nullptr);
  AppendMenu(m, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
  SetMenuDefaultItem(m, UINT(SC_CLOSE), FALSE);
  SetProp(hwnd, kSysMenuProp, m);
  return m;
}

// ----- tracking -----------------------------------------------------------------------------------

namespace {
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

BOOL TrackInternal(HMENU menu, UINT flags, int x, int y, HWND hwnd, const TPMPARAMS* params, TBarResult* bar);
}  // namespace

namespace {
HWND gBarWindow = nullptr;  // the window whose menu bar is being tracked
int gBarSel = -1;           // its highlighted item

int BarItemWidth(HWND hwnd, const TItem& it) {
  int w = 0, h = GetSystemMetrics(SM_CYMENU);
  if (!IsSeparator(it)) {
    std::string label, shortcut;
    SplitText(it.Text, label, shortcut);
    w = TextWidth(kxwin::LogFontToDesc(MenuLogFont(false)), StripPrefix(label)) + 16;
  }
  if (it.Type & MFT_OWNERDRAW) {
    MEASUREITEMSTRUCT mis;
    mis.CtlType = ODT_MENU;
    mis.itemID = it.ID;
    mis.itemWidth = UINT(w);
    mis.itemHeight = UINT(h);
    mis.itemData = it.Data;
    SendMessage(hwnd, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
    w = int(std::min<UINT>(mis.itemWidth, 0x7FFF));
  }
  return w;
}

// The bar's item rectangles in window coordinates, left to right on one row.
std::vector<RECT> BarLayout(HWND hwnd) {
  std::vector<RECT> r;
  TRect bar = kxwin::detail::MenuBarRect(hwnd);
  TMenu* m = Get(GetMenu(hwnd));
  if (!m || bar.Width() <= 0) return r;
  std::vector<TItem> items = m->Items;
  int x = bar.Left;
  std::size_t rightFrom = items.size();  // MF_RIGHTJUSTIFY: this item and the rest sit at the right end
  for (std::size_t i = 0; i < items.size(); ++i) {
    const TItem& it = items[i];
    if ((it.Type & MFT_RIGHTJUSTIFY) && rightFrom == items.size()) rightFrom = i;
    int w = BarItemWidth(hwnd, it);
    r.push_back(Rect(x, bar.Top, x + w, bar.Bottom));
    x += w;
  }
  if (rightFrom < r.size()) {
    int shift = std::max(0, bar.Right - r.back().Right);
    for (std::size_t i = rightFrom; i < r.size(); ++i) OffsetRect(&r[i], shift, 0);
  }
  return r;
}

void RepaintBar(HWND hwnd) {
  if (IsWindowVisible(hwnd)) SendMessage(hwnd, WM_NCPAINT, 1, 0);
}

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

void kxwin::detail::PaintMenuBar(HWND hwnd, HDC dc, const TRect& bar) {
  TMenu* m = Get(GetMenu(hwnd));
  if (!m || !dc) return;
  std::vector<RECT> rects = BarLayout(hwnd);
  m = Get(GetMenu(hwnd));  // measuring may have changed the menu
  if (!m) return;
  std::vector<TItem> items = m->Items;
  int saved = SaveDC(dc);
  IntersectClipRect(dc, bar.Left, bar.Top, bar.Right, bar.Bottom);
  for (std::size_t i = 0; i < items.size() && i < rects.size(); ++i) {
    const TItem& it = items[i];
    bool selected = gBarWindow == hwnd && gBarSel == int(i);
    if (it.Type & MFT_OWNERDRAW) {
      DRAWITEMSTRUCT dis;
      dis.CtlType = ODT_MENU;
      dis.itemID = it.ID;
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = OwnerDrawState(it, selected);
      dis.hwndItem = reinterpret_cast<HWND>(GetMenu(hwnd));
      dis.hDC = dc;
      dis.rcItem = rects[i];
      dis.itemData = it.Data;
      SendMessage(hwnd, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
      if (!IsWindow(hwnd)) break;
      continue;
    }
    if (IsSeparator(it)) continue;
    if (selected) FillRect(dc, &rects[i], GetSysColorBrush(COLOR_MENUHILIGHT));
    COLORREF text = !IsEnabled(it) ? GetSysColor(COLOR_GRAYTEXT)
                    : selected     ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                   : GetSysColor(COLOR_MENUTEXT);
    LOGFONT lf = MenuLogFont(false);
    HFONT font = CreateFontIndirect(&lf);
    HGDIOBJ oldFont = SelectObject(dc, font);
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColor = SetTextColor(dc, text);
    std::string label, shortcut;
    SplitText(it.Text, label, shortcut);
    RECT tr = rects[i];
    DrawText(dc, label.c_str(), -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
    DeleteObject(font);
  }
  if (IsWindow(hwnd)) RestoreDC(dc, saved);
}

namespace {
enum class TBarAction { Open, Choose, Cancel, Quit };

// The bar highlighted without a drop-down (reached from the keyboard): arrows move along the bar,
// Enter/Down open (or choose a command item), a mnemonic picks an item, Escape/Alt/F10 or a click
// elsewhere leave. Returns what to do with `item` (which it may change).
TBarAction BarKeyboardState(HWND hwnd, int& item, bool& quit, WPARAM& quitCode) {
  for (;;) {
    if (!IsWindow(hwnd)) return TBarAction::Cancel;
    TMenu* m = Get(GetMenu(hwnd));
    if (!m || item < 0 || item >= int(m->Items.size())) return TBarAction::Cancel;
    gBarSel = item;
    RepaintBar(hwnd);
    MSG msg;
    BOOL got = GetMessage(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) {
      quit = got == 0;
      quitCode = msg.wParam;
      return TBarAction::Quit;
    }
    m = Get(GetMenu(hwnd));
    if (!m) return TBarAction::Cancel;
    const int n = int(m->Items.size());
    auto step = [&](int dir) {
      for (int k = 0; k < n; ++k) {
        item = (item + dir + n) % n;
        if (!IsSeparator(m->Items[std::size_t(item)])) break;
      }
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
            if (m->Items[std::size_t(item)].Sub) return TBarAction::Open;
            break;
          case VK_RETURN:
          case VK_SPACE: return m->Items[std::size_t(item)].Sub ? TBarAction::Open : TBarAction::Choose;
          case VK_ESCAPE:
          case VK_MENU:
          case VK_F10: return TBarAction::Cancel;
          default: TranslateMessage(&msg); break;
        }
        continue;
      case WM_CHAR:
      case WM_SYSCHAR: {
        int hit = FirstBarItem(m, char32_t(msg.wParam));
        if (hit < 0) {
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
        continue;
      default: break;
    }
    const bool down = msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN ||
                      msg.message == WM_NCLBUTTONDOWN || msg.message == WM_NCRBUTTONDOWN;
    if (down) {
      int hit = MenuItemFromPoint(hwnd, GetMenu(hwnd), msg.pt);
      if (hit < 0) return TBarAction::Cancel;  // a click elsewhere leaves the bar (and is eaten)
      item = hit;
      return m->Items[std::size_t(item)].Sub ? TBarAction::Open : TBarAction::Choose;
    }
    if ((msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) ||
        (msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCMBUTTONDBLCLK))
      continue;
    DispatchMessage(&msg);
  }
}
}  // namespace

void kxwin::detail::TrackMenuBar(HWND hwnd, bool byMouse, TPoint pt, char32_t key) {
  HMENU barMenu = GetMenu(hwnd);
  TMenu* m = Get(barMenu);
  if (!m || m->Items.empty() || gTrack || gBarWindow) return;
  int item = byMouse ? MenuItemFromPoint(hwnd, barMenu, pt) : FirstBarItem(m, key);
  if (item < 0) {
    if (!byMouse && key) MessageBeep(0);
    return;
  }
  kxwin::SystemSendScope systemScope;
  SendMessage(hwnd, WM_ENTERMENULOOP, FALSE, 0);
  if (!IsWindow(hwnd)) return;
  SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(barMenu), 0);
  gBarWindow = hwnd;
  TBarResult r;
  bool byKeyboard = !byMouse;
  // Alt or F10 alone only highlights the bar; a mnemonic or a click opens straight away.
  bool highlightOnly = !byMouse && key == 0;
  for (int guard = 0; guard < 256 && IsWindow(hwnd); ++guard) {
    m = Get(GetMenu(hwnd));
    if (!m || item < 0 || item >= int(m->Items.size())) break;
    gBarSel = item;
    RepaintBar(hwnd);
    TItem it = m->Items[std::size_t(item)];
    UINT selFlags = MF_HILITE | (it.Sub ? MF_POPUP : 0) | (byKeyboard ? 0 : MF_MOUSESELECT) |
                    (it.State & (MF_GRAYED | MF_DISABLED));
    SendMessage(hwnd, WM_MENUSELECT, MAKEWPARAM(it.Sub ? item : int(it.ID & 0xFFFF), int(selFlags)),
                reinterpret_cast<LPARAM>(barMenu));
    if (!IsWindow(hwnd)) break;
    r = TBarResult();
    r.Window = hwnd;
    r.Item = item;
    if (highlightOnly || (!it.Sub && byKeyboard)) {
      int before = item;
      TBarAction a = BarKeyboardState(hwnd, item, r.Quit, r.QuitCode);
      if (a == TBarAction::Quit || a == TBarAction::Cancel) break;
      m = Get(GetMenu(hwnd));
      if (!m || item < 0 || item >= int(m->Items.size())) break;
      it = m->Items[std::size_t(item)];
      if (a == TBarAction::Choose) {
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
      GetMenuItemRect(hwnd, barMenu, UINT(item), &ir);
      TPMPARAMS params;
      params.rcExclude = ir;
      r.SwitchDir = byKeyboard ? 1 : 0;  // opened from the keyboard: its first item is selected
      TrackInternal(it.Sub, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_VERTICAL | TPM_LEFTBUTTON, ir.Left, ir.Bottom, hwnd,
                    &params, &r);
    } else if (!it.Sub && IsEnabled(it) && !IsSeparator(it)) {
      r.Chosen = true;  // a command on the bar itself, clicked
      r.Cmd = it.ID;
    }
    if (r.Quit || r.Chosen) break;
    if (r.SwitchTo >= 0) {
      item = r.SwitchTo;
      byKeyboard = false;
      continue;
    }
    if (r.SwitchDir != 0) {
      int n = int(m->Items.size());
      int next = item;
      for (int k = 0; k < n; ++k) {
        next = (next + r.SwitchDir + n) % n;
        if (!IsSeparator(m->Items[std::size_t(next)])) break;
      }
      item = next;
      byKeyboard = true;
      continue;
    }
    break;
  }
  gBarWindow = nullptr;
  gBarSel = -1;
  if (IsWindow(hwnd)) {
    RepaintBar(hwnd);
    SendMessage(hwnd, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    SendMessage(hwnd, WM_EXITMENULOOP, FALSE, 0);
    if (r.Chosen && IsWindow(hwnd)) PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(int(r.Cmd & 0xFFFF), 0), 0);
  }
  if (r.Quit) PostQuitMessage(int(r.QuitCode));
}

BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, RECT* rect) {
  if (rect && menu && IsWindow(hwnd) && GetMenu(hwnd) == menu) {
    std::vector<RECT> rects = BarLayout(hwnd);
    if (item >= rects.size()) return FALSE;
    RECT wr;
    GetWindowRect(hwnd, &wr);
    *rect = rects[item];
    OffsetRect(rect, wr.Left, wr.Top);
    return TRUE;
  }
  if (!gTrack || !rect) return FALSE;
  for (const TLevel& lv : gTrack->Levels) {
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

int MenuItemFromPoint(HWND hwnd, HMENU menu, POINT screenPt) {
  if (menu && IsWindow(hwnd) && GetMenu(hwnd) == menu) {
    std::vector<RECT> rects = BarLayout(hwnd);
    RECT wr;
    GetWindowRect(hwnd, &wr);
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

BOOL EndMenu() {
  if (!gTrack) return FALSE;
  gTrack->Done = true;
  PostMessage(nullptr, WM_NULL, 0, 0);  // wakes a loop waiting for input
  return TRUE;
}

std::vector<HWND> kxwin::OpenMenuWindows() {
  std::vector<HWND> r;
  if (gTrack)
    for (const auto& lv : gTrack->Levels) r.push_back(lv.Wnd);
  return r;
}

bool kxwin::IsMenuTracking() { return gTrack != nullptr; }

namespace {
const char kFadeStartProp[] = "#kx.fadestart";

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

// Selection fade: the chosen item's picture stays on screen in a window of its own and fades out
// after the menu has closed.
void StartSelectionFade(const TTracker& t) {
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
}  // namespace


BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND hwnd, const TPMPARAMS* params) {
  return TrackInternal(menu, flags, x, y, hwnd, params, nullptr);
}

namespace {
BOOL TrackInternal(HMENU menu, UINT flags, int x, int y, HWND hwnd, const TPMPARAMS* params, TBarResult* bar) {
  if (!Get(menu) || !IsWindow(hwnd) || gTrack) return FALSE;
  // Everything the menu loop sends on its own account is flagged as coming from the system.
  kxwin::SystemSendScope systemScope;
  TTracker t;
  t.Owner = hwnd;
  t.Flags = flags;
  t.Notify = !(flags & TPM_NONOTIFY);
  if (params && !IsRectEmpty(&params->rcExclude)) {
    t.HasExclude = true;
    t.Exclude = params->rcExclude;
  }
  if (bar) {
    t.BarWindow = bar->Window;
    t.BarItem = bar->Item;
  }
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

  if (t.Notify && !bar) {
    SendMessage(hwnd, WM_ENTERMENULOOP, TRUE, 0);
    if (!t.Done) SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
  }
  if (!t.Done && !OpenLevel(menu, -1, -1, x, y, bar && bar->SwitchDir != 0)) t.Done = true;

  bool idleSent = false;
  bool quit = false;
  WPARAM quitCode = 0;
  while (!t.Done) {
    if (!IsWindow(t.Owner)) break;
    if (t.PendingLevel >= 0) {
      int l = t.PendingLevel;
      t.PendingLevel = -1;
      if (l < int(t.Levels.size())) OpenSelected(l, false);
      continue;
    }
    MSG msg;
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (t.Notify && !idleSent && !t.Levels.empty()) {
        idleSent = true;
        SendMessage(t.Owner, WM_ENTERIDLE, MSGF_MENU, reinterpret_cast<LPARAM>(t.Levels[0].Wnd));
        continue;
      }
      if (t.Done) break;
      if (!GetMessage(&msg, nullptr, 0, 0)) {
        quit = true;
        quitCode = msg.wParam;
        break;
      }
    }
    idleSent = false;
    if (msg.message == WM_QUIT) {
      quit = true;
      quitCode = msg.wParam;
      break;
    }
    if ((msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) ||
        (msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCMBUTTONDBLCLK)) {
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
      if (msg.wParam != ' ' && msg.wParam != '\r' && msg.wParam != 27) HandleChar(char32_t(msg.wParam));
      continue;
    }
    if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP || msg.message == WM_DEADCHAR) continue;
    DispatchMessage(&msg);
  }

  if (t.Chosen) StartSelectionFade(t);
  // close: sub-menus first, each with WM_UNINITMENUPOPUP
  CloseLevelsAbove(-1);
  if (t.Hook) UnhookWindowsHookEx(t.Hook);
  HWND cap = GetCapture();
  if (cap && !IsWindow(cap)) cap = nullptr;
  if (cap && GetClassNameStr(cap) == kMenuClass) ReleaseCapture();
  gTrack = nullptr;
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
  if (flags & TPM_RETURNCMD) return t.Chosen ? BOOL(t.Cmd) : 0;
  if (t.Chosen && t.Notify && IsWindow(hwnd)) PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(int(t.Cmd & 0xFFFF), 0), 0);
  return TRUE;
}
}  // namespace

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND hwnd, const RECT*) {
  return TrackPopupMenuEx(menu, flags, x, y, hwnd, nullptr);
}

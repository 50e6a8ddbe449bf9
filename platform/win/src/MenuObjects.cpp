// Native menus: the menu objects and their items, the item text helpers and the system menu
// (see win/Menus.h).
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

// Owns every menu created here, keyed by the handle value handed out. Next is the value the next
// NewMenu returns.
struct TMenuTable {
  std::unordered_map<std::uintptr_t, std::unique_ptr<TMenu>> Menus;
  // Handles are plain numbers from this counter, not addresses. The first is 0x20000, the next
  // 0x20004, and so on, and a value is never handed out twice within a run.
  std::uintptr_t Next = 0x20000;
};

TMenuTable& Table() {
  static TMenuTable t;
  return t;
}

}  // namespace

// Resolves a handle to its menu, or nullptr for any value not in the table, including nullptr and
// handles already destroyed. The public functions below validate their handles through this,
// directly or through Locate.
TMenu* Get(HMENU h) {
  auto& t = Table();
  auto it = t.Menus.find(reinterpret_cast<std::uintptr_t>(h));
  return it == t.Menus.end() ? nullptr : it->second.get();
}

namespace {

// Registers a new empty menu and returns its handle. The popup flag records whether it came from
// CreatePopupMenu.
HMENU NewMenu(bool popup) {
  auto& t = Table();
  std::uintptr_t v = t.Next;
  t.Next += 4;
  auto m = std::make_unique<TMenu>();
  m->Popup = popup;
  t.Menus[v] = std::move(m);
  return reinterpret_cast<HMENU>(v);
}

// Where an item was found: the menu that directly holds it and its index there. Item() is only
// valid while that menu's Items vector is unchanged.
struct TLoc {
  HMENU Handle = nullptr;
  TMenu* Menu = nullptr;
  int Index = -1;
  TItem& Item() const { return Menu->Items[std::size_t(Index)]; }
};

// By position in this menu, or by command id searching sub-menus depth first.
bool Locate(HMENU h, UINT item, bool byPos, TLoc& loc, int depth = 0) {
  // By position, only this menu is looked at, and an index at or past the end fails. By id, plain
  // items of this menu win, then sub-menus are searched in order, and only then a sub-menu item
  // whose own id matches. Nesting deeper than 32 levels stops the search.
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

// Builds an item from the classic MF_ flags. For MF_POPUP the new-item value is the sub-menu
// handle and also becomes the id, truncated to UINT. The text pointer is reused as item data for
// owner-drawn items and as a bitmap handle for bitmap items. Only for other non-separator items is
// the string copied, and a null pointer leaves the text empty.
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

// Removes the menu and, recursively, the sub-menus its items refer to. The entry is erased before
// recursing, so a menu reachable twice in its own tree is not found the second time and is
// skipped. Recursion stops past 32 levels.
void DestroyMenuTree(HMENU h, int depth = 0) {
  auto& t = Table();
  auto it = t.Menus.find(reinterpret_cast<std::uintptr_t>(h));
  if (it == t.Menus.end() || depth > 32) return;
  // Ownership moves to this local so the items can still be walked after the table entry is gone.
  // The menu is freed when it goes out of scope.
  std::unique_ptr<TMenu> m = std::move(it->second);
  t.Menus.erase(it);
  for (auto& item : m->Items)
    if (item.Sub) DestroyMenuTree(item.Sub, depth + 1);
}

}  // namespace

// ----- item text ---------------------------------------------------------------------------------

void SplitText(const std::string& s, std::string& label, std::string& shortcut) {
  // Splits at the first tab: "&Close\tAlt+F4" gives label "&Close" and shortcut "Alt+F4". With no
  // tab the whole string is the label and the shortcut is empty.
  std::size_t tab = s.find('\t');
  label = s.substr(0, tab);
  shortcut = tab == std::string::npos ? std::string() : s.substr(tab + 1);
}

// Removes mnemonic markers. A doubled ampersand becomes one literal ampersand and a single one is
// dropped, so "Sa&ve && Exit" becomes "Save & Exit".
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
  // The loop stops one short of the end, so a trailing ampersand marks nothing. Doubled ampersands
  // are skipped as a pair: for "&&x&Y" the result is 'y'.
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

// The system menu font from the non-client metrics. The bold flag changes only the weight.
LOGFONT MenuLogFont(bool bold) {
  NONCLIENTMETRICS ncm;
  SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
  LOGFONT lf = ncm.lfMenuFont;
  if (bold) lf.lfWeight = FW_BOLD;
  return lf;
}

// Translates item state bits to the ODS_ flags an owner-draw handler expects. Selection comes from
// the caller, not from MF_HILITE.
UINT OwnerDrawState(const TItem& it, bool selected) {
  UINT s = 0;
  if (selected) s |= ODS_SELECTED;
  if (it.State & MF_GRAYED) s |= ODS_GRAYED;
  if (it.State & MF_DISABLED) s |= ODS_DISABLED;
  if (it.State & MF_CHECKED) s |= ODS_CHECKED;
  if (it.State & MFS_DEFAULT) s |= ODS_DEFAULT;
  return s;
}

// Disabled wins over selected: a grayed item under the selection still uses the gray text color.
COLORREF ItemTextColor(const TItem& it, bool selected) {
  return !IsEnabled(it) ? GetSysColor(COLOR_GRAYTEXT)
         : selected     ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                        : GetSysColor(COLOR_MENUTEXT);
}

// Only the first count items are considered, so callers pass the number of measured items. Returns
// -1 when they are all separators or there are none.
int FirstSelectable(const TMenu& m, int count, bool fromEnd) {
  int n = std::min(count, int(m.Items.size()));
  for (int k = 0; k < n; ++k) {
    int i = fromEnd ? n - 1 - k : k;
    if (!IsSeparator(m.Items[std::size_t(i)])) return i;
  }
  return -1;
}

// Steps from `from` by dir with wrap-around, skipping separators. An out-of-range start begins
// just before the first item going forward, or just after the last going back. With 4 items, from
// 3 and dir 1, the first candidate is 0. Returns -1 after one full lap without a match.
int NextSelectable(const TMenu& m, int count, int from, int dir) {
  int n = std::min(count, int(m.Items.size()));
  if (n <= 0) return -1;
  int i = from < 0 || from >= n ? (dir > 0 ? -1 : n) : from;
  for (int k = 0; k < n; ++k) {
    i = (i + dir + n) % n;
    if (!IsSeparator(m.Items[std::size_t(i)])) return i;
  }
  return -1;
}

// The width and height passed in are the default-look size and serve as starting values the owner
// may change. Results are clamped to 0x7FFF so they fit a non-negative int.
void MeasureOwnerDrawn(HWND owner, const TItem& it, int& width, int& height) {
  MEASUREITEMSTRUCT mis;
  mis.CtlType = ODT_MENU;
  mis.itemID = it.ID;
  mis.itemWidth = UINT(width);
  mis.itemHeight = UINT(height);
  mis.itemData = it.Data;
  SendMessage(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
  width = int(std::min<UINT>(mis.itemWidth, 0x7FFF));
  height = int(std::min<UINT>(mis.itemHeight, 0x7FFF));
}

// The menu handle travels in hwndItem. The action and the selection state tell the owner what to
// draw.
void DrawOwnerDrawn(HWND owner, HMENU menu, const TItem& it, HDC dc, const RECT& rc, UINT action, bool selected) {
  DRAWITEMSTRUCT dis;
  dis.CtlType = ODT_MENU;
  dis.itemID = it.ID;
  dis.itemAction = action;
  dis.itemState = OwnerDrawState(it, selected);
  dis.hwndItem = reinterpret_cast<HWND>(menu);
  dis.hDC = dc;
  dis.rcItem = rc;
  dis.itemData = it.Data;
  SendMessage(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
}

// Selects the menu font (bold for the default item), a transparent background and the text color
// into the DC, saving the previous values for the destructor.
TMenuTextScope::TMenuTextScope(HDC dc, bool bold, COLORREF color) : FDc(dc) {
  LOGFONT lf = MenuLogFont(bold);
  FFont = CreateFontIndirect(&lf);
  FOldFont = SelectObject(dc, FFont);
  FOldMode = SetBkMode(dc, TRANSPARENT);
  FOldColor = SetTextColor(dc, color);
}

// Restores the DC in reverse order. The font is deleted only after the old one is selected back,
// since GDI does not delete an object while it is selected.
TMenuTextScope::~TMenuTextScope() {
  SetTextColor(FDc, FOldColor);
  SetBkMode(FDc, FOldMode);
  SelectObject(FDc, FOldFont);
  DeleteObject(FFont);
}

}  // namespace kxmenu

using namespace kxmenu;

// ----- menu objects: public functions ------------------------------------------------------------

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }
BOOL IsMenu(HMENU menu) { return Get(menu) != nullptr; }

// Destroys the menu and every sub-menu its items refer to. An unknown handle gives FALSE.
BOOL DestroyMenu(HMENU menu) {
  if (!Get(menu)) return FALSE;
  DestroyMenuTree(menu);
  return TRUE;
}

// Inserts before the located item, and a position of 0xFFFFFFFF skips the lookup and appends. By
// position, an index past the end also appends. By command, an id found inside a sub-menu inserts
// into that sub-menu, and an unknown id fails. An MF_POPUP item needs a live sub-menu handle.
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
  // Position 0xFFFFFFFF always takes InsertMenu's append path.
  return InsertMenu(menu, 0xFFFFFFFFu, flags | MF_BYPOSITION, newItem, item);
}

// Replaces the located item in place. A default mark on the old item survives the replacement.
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

// The sub-menu handle is read before the erase, because erasing invalidates loc.Item(). The
// sub-menu tree is then destroyed with the item, whereas RemoveMenu below erases the item but
// leaves its sub-menu alive.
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

// -1 marks an unknown handle, so an empty menu (0) can be told apart from it.
int GetMenuItemCount(HMENU menu) {
  TMenu* m = Get(menu);
  return m ? int(m->Items.size()) : -1;
}

// Returns 0xFFFFFFFF for sub-menu items as well as for bad handles and positions.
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

// Applies only the fields selected by fMask, in this order, so a later flag overrides an earlier
// one. MIIM_STRING replaces text set by MIIM_TYPE, and MIIM_BITMAP replaces a bitmap taken from
// dwTypeData. A sub-menu handle that is not a live menu is stored as nullptr.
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

// Succeeds for any valid menu and info. By position, an index past the end appends. By command, an
// id not found anywhere also appends to this menu.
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

// Copies the masked fields. Text is truncated to cch-1 bytes without splitting a UTF-8 sequence:
// with the two-byte text "é" and cch 2, n drops from 1 to 0 and an empty string comes back.
// Without a buffer, cch receives the full text length.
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

// Returns the previous MF_CHECKED bit, or 0xFFFFFFFF when the item is not found. Only the item's
// check bit changes.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
  TLoc loc;
  if (!Locate(menu, item, (check & MF_BYPOSITION) != 0, loc)) return 0xFFFFFFFFu;
  TItem& it = loc.Item();
  DWORD old = it.State & MF_CHECKED;
  it.State = (it.State & ~MF_CHECKED) | (check & MF_CHECKED);
  return old;
}

// Both ends must lie in the same menu, and the range is inclusive in either order. Every item in
// it is unchecked except the chosen one, which also gets the radio look. When the chosen item is
// outside that menu, all are cleared and the result is FALSE.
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

// Returns the previous gray and disabled bits. Both bits are replaced by those in enable.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  TLoc loc;
  if (!Locate(menu, item, (enable & MF_BYPOSITION) != 0, loc)) return -1;
  TItem& it = loc.Item();
  BOOL old = BOOL(it.State & (MF_GRAYED | MF_DISABLED));
  it.State = (it.State & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return old;
}

// For a sub-menu item, the item count goes in bits 8 and above, only the low byte of the flags is
// kept and MF_POPUP is added. A checked sub-menu with 3 items gives (3 << 8) | MF_CHECKED |
// MF_POPUP.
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

// Returns the text length when no buffer is given, and 0 when the item is not found. Otherwise it
// returns the number of bytes copied, truncated as in GetMenuItemInfo without splitting a UTF-8
// sequence.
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

// The default mark is cleared on all items first, so a failed lookup leaves the menu without a
// default. 0xFFFFFFFF only clears. The new default must be an item of this very menu, not of a
// sub-menu.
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

// Returns the first item with the default mark, as an index or as its id. The last parameter is
// ignored.
UINT GetMenuDefaultItem(HMENU menu, UINT byPos, UINT) {
  TMenu* m = Get(menu);
  if (!m) return 0xFFFFFFFFu;
  for (std::size_t i = 0; i < m->Items.size(); ++i)
    if (m->Items[i].State & MFS_DEFAULT) return byPos ? UINT(i) : m->Items[i].ID;
  return 0xFFFFFFFFu;
}

// Sets or clears only MF_HILITE. The window parameter is not used.
BOOL HiliteMenuItem(HWND, HMENU menu, UINT item, UINT hilite) {
  TLoc loc;
  if (!Locate(menu, item, (hilite & MF_BYPOSITION) != 0, loc)) return FALSE;
  TItem& it = loc.Item();
  it.State = (it.State & ~MF_HILITE) | (hilite & MF_HILITE);
  return TRUE;
}

// ----- the system menu -----------------------------------------------------------------------

namespace {
// Property name under which a window's system menu handle is stored.
const char kSysMenuProp[] = "#kx.sysmenu";
}  // namespace

// The system menu is created on first request and cached on the window. revert destroys the cached
// menu and returns nullptr, so the next call builds a fresh default one.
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
  // The default is set by command id, so the Close item is measured and drawn in the bold font.
  SetMenuDefaultItem(m, UINT(SC_CLOSE), FALSE);
  SetProp(hwnd, kSysMenuProp, m);
  return m;
}

// The header control ("SysHeader32"): a row of column sections above a list. Items keep width,
// text, format, image and a display order; a press on a divider drags the column's width (with
// HDN_BEGINTRACK / HDN_TRACK / HDN_ENDTRACK and HDN_ITEMCHANGING / HDN_ITEMCHANGED to the
// parent), a click on a section of a HDS_BUTTONS header reports HDN_ITEMCLICK.
#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "WinCore.h"
#include "win/CommCtrl.h"
#include "win/TextDraw.h"

namespace kxwin::detail {
namespace {

// One column section; Width is kept at zero or more by every path that sets it, and Fmt starts as
// left-aligned text when the caller gives no HDF_ flags.
struct HeaderItem {
  int Width = 0;
  std::string Text;
  int Fmt = HDF_LEFT | HDF_STRING;
  int Image = -1;
  LPARAM Param = 0;
};

struct HeaderState {
  std::vector<HeaderItem> Items;
  // Holds each item index exactly once when kept by insert, delete and HDM_SETORDERARRAY; every
  // loop that lays out, paints or hit-tests walks this vector, so display order and item order can
  // differ.
  std::vector<int> Order;  // display position -> item index
  HFONT Font = nullptr;
  HIMAGELIST Images = nullptr;
  // Divider drag.
  int TrackItem = -1;
  int TrackStartWidth = 0;
  int TrackGrabOffset = 0;  // cursor x minus the item's right edge at the press
  // Button press.
  int PressedItem = -1;
  bool PressedInside = false;
};

ControlStates<HeaderState>& States() {
  static ControlStates<HeaderState> m;
  return m;
}

HeaderState* StateOf(HWND h) { return States().Find(h); }

// Uses the same font choice as Paint so the laid-out height fits the drawn text; the 8 pixels are
// padding above and below.
int HeaderHeight(HWND h, const HeaderState& s) {
  HDC dc = GetDC(h);
  HGDIOBJ old = SelectObject(dc, s.Font ? HGDIOBJ(s.Font) : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  return int(tm.tmHeight) + 8;
}

// Left edge of every item, by item index.
RECT ItemRect(HWND h, const HeaderState& s, int index) {
  // Sums widths along display order until the item is reached; e.g. order [1,0] with widths 40 and
  // 70 puts item 0 at 70..110. An index not in Order gives an empty rect.
  RECT c{};
  GetClientRect(h, &c);
  int x = 0;
  for (int pos = 0; pos < int(s.Order.size()); ++pos) {
    int i = s.Order[std::size_t(pos)];
    int w = std::max(0, s.Items[std::size_t(i)].Width);
    if (i == index) return RECT{x, 0, x + w, c.Bottom};
    x += w;
  }
  return RECT{};
}

// Hit test in client coordinates. Dividers win over sections: a point from right - grip up to
// right + grip - 1 is on the divider of that item (the last such item in display order).
void HitTest(HWND h, const HeaderState& s, HDHITTESTINFO& hi) {
  RECT c{};
  GetClientRect(h, &c);
  hi.flags = 0;
  hi.iItem = -1;
  const POINT p = hi.pt;
  if (p.Y < c.Top) hi.flags |= HHT_ABOVE;
  if (p.Y >= c.Bottom) hi.flags |= HHT_BELOW;
  if (p.X < c.Left) hi.flags |= HHT_TOLEFT;
  if (p.X >= c.Right) hi.flags |= HHT_TORIGHT;
  if (hi.flags) return;
  // The divider pass runs first and keeps the last match, so a zero-width item sharing an edge
  // with its neighbour gets the divider, which keeps hidden columns draggable; the zone also
  // reaches past the last item's right edge.
  int x = 0;
  for (int pos = 0; pos < int(s.Order.size()); ++pos) {
    int i = s.Order[std::size_t(pos)];
    x += std::max(0, s.Items[std::size_t(i)].Width);
    if (p.X >= x - HEADER_DIVIDER_GRIP && p.X < x + HEADER_DIVIDER_GRIP) {
      hi.flags = HHT_ONDIVIDER;
      hi.iItem = i;
    }
  }
  if (hi.iItem >= 0) return;
  // Only when no divider matched does the section pass run; a point right of every item falls
  // through to HHT_NOWHERE.
  x = 0;
  for (int pos = 0; pos < int(s.Order.size()); ++pos) {
    int i = s.Order[std::size_t(pos)];
    int w = std::max(0, s.Items[std::size_t(i)].Width);
    if (p.X >= x && p.X < x + w) {
      hi.flags = HHT_ONHEADER;
      hi.iItem = i;
      return;
    }
    x += w;
  }
  hi.flags = HHT_NOWHERE;
}

// Returns the parent's answer to WM_NOTIFY; without a parent it returns 0, which every caller
// reads as consent.
LRESULT Notify(HWND h, UINT code, int item, HDITEM* pitem, int button = 0) {
  HWND parent = GetParent(h);
  if (!parent) return 0;
  NMHEADER nm;
  nm.hdr.hwndFrom = h;
  nm.hdr.idFrom = UINT_PTR(GetDlgCtrlID(h));
  nm.hdr.code = code;
  nm.iItem = item;
  nm.iButton = button;
  nm.pitem = pitem;
  return SendMessage(parent, WM_NOTIFY, WPARAM(nm.hdr.idFrom), reinterpret_cast<LPARAM>(&nm));
}

void CopyText(const std::string& text, LPSTR out, int max) {
  if (!out || max <= 0) return;
  // Truncates to max - 1 bytes and always terminates; e.g. "Name" with max 3 gives "Na".
  std::size_t n = std::min<std::size_t>(text.size(), std::size_t(max - 1));
  text.copy(out, n);
  out[n] = 0;
}

// Applies the fields of `in` to item `index`, with HDN_ITEMCHANGING (a nonzero answer keeps the
// item) and HDN_ITEMCHANGED. Returns whether the item changed.
bool SetItem(HWND h, HeaderState& s, int index, const HDITEM& in) {
  // Checked against the caller's state; after the notification the state is fetched again because
  // the parent's handler may have destroyed the window.
  if (index < 0 || index >= int(s.Items.size())) return false;
  HDITEM copy = in;
  if (Notify(h, HDN_ITEMCHANGING, index, &copy)) return false;
  HeaderState* st = StateOf(h);
  if (!st || index >= int(st->Items.size())) return false;
  HeaderItem& it = st->Items[std::size_t(index)];
  // Fields are taken from `in`, not from the copy the parent saw, so edits the parent makes to the
  // notified HDITEM are not applied.
  if (in.mask & HDI_WIDTH) it.Width = std::max(0, in.cxy);
  if ((in.mask & HDI_TEXT) && in.pszText) it.Text = in.pszText;
  if (in.mask & HDI_FORMAT) it.Fmt = in.fmt;
  if (in.mask & HDI_LPARAM) it.Param = in.lParam;
  if (in.mask & HDI_IMAGE) it.Image = in.iImage;
  if (in.mask & HDI_ORDER) {
    auto cur = std::find(st->Order.begin(), st->Order.end(), index);
    // The target position is clamped to the last display slot; e.g. order [0,1,2], item 0, iOrder
    // 5 gives to = 2, and erase then insert yields [1,2,0].
    int to = std::clamp(in.iOrder, 0, int(st->Order.size()) - 1);
    if (cur != st->Order.end()) {
      st->Order.erase(cur);
      st->Order.insert(st->Order.begin() + to, index);
    }
  }
  InvalidateRect(h, nullptr, TRUE);
  Notify(h, HDN_ITEMCHANGED, index, &copy);
  return true;
}

// Goes through SetItem, so every width change, including drag steps, reaches the parent as
// HDN_ITEMCHANGING / HDN_ITEMCHANGED and can be refused.
bool SetWidth(HWND h, HeaderState& s, int index, int width) {
  HDITEM hi;
  hi.mask = HDI_WIDTH;
  hi.cxy = width;
  return SetItem(h, s, index, hi);
}

void Paint(HWND h, HeaderState& s, HDC dc) {
  RECT c{};
  GetClientRect(h, &c);
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  // The whole client area is filled here, which is why WM_ERASEBKGND can skip erasing.
  FillRect(dc, &c, face);
  HGDIOBJ oldFont = SelectObject(dc, s.Font ? HGDIOBJ(s.Font) : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  HBRUSH shadow = GetSysColorBrush(COLOR_BTNSHADOW);
  int x = 0;
  for (int pos = 0; pos < int(s.Order.size()); ++pos) {
    int i = s.Order[std::size_t(pos)];
    const HeaderItem& it = s.Items[std::size_t(i)];
    RECT r{x, 0, x + std::max(0, it.Width), c.Bottom};
    // x advances before the zero-width skip so later sections keep their positions.
    x = r.Right;
    if (r.Right <= r.Left) continue;
    if (i == s.PressedItem && s.PressedInside) {
      HBRUSH pressed = GetSysColorBrush(COLOR_BTNSHADOW);
      FillRect(dc, &r, pressed);
    }
    RECT edge{r.Right - 1, r.Top, r.Right, r.Bottom};
    FillRect(dc, &edge, shadow);
    // Text is inset 6 pixels each side; an image then takes its width plus 4 from the left or,
    // with HDF_BITMAP_ON_RIGHT, from the right.
    RECT text{r.Left + 6, r.Top, r.Right - 6, r.Bottom};
    if ((it.Fmt & HDF_IMAGE) && s.Images && it.Image >= 0 && it.Image < ImageList_GetImageCount(s.Images)) {
      int cx = 0, cy = 0;
      ImageList_GetIconSize(s.Images, &cx, &cy);
      if (it.Fmt & HDF_BITMAP_ON_RIGHT) {
        ImageList_Draw(s.Images, it.Image, dc, text.Right - cx, (r.Top + r.Bottom - cy) / 2, ILD_TRANSPARENT);
        text.Right -= cx + 4;
      } else {
        ImageList_Draw(s.Images, it.Image, dc, text.Left, (r.Top + r.Bottom - cy) / 2, ILD_TRANSPARENT);
        text.Left += cx + 4;
      }
    }
    UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    int j = it.Fmt & HDF_JUSTIFYMASK;
    fmt |= j == HDF_RIGHT ? DT_RIGHT : j == HDF_CENTER ? DT_CENTER : DT_LEFT;
    // Skipped when the image leaves no room for text.
    if (text.Right > text.Left) DrawText(dc, it.Text.c_str(), -1, &text, fmt);
  }
  RECT bottom{c.Left, c.Bottom - 1, c.Right, c.Bottom};
  FillRect(dc, &bottom, shadow);
  SelectObject(dc, oldFont);
}

// Ends a divider drag; without commit the width goes back to what it was at the press.
// HDN_ENDTRACK is sent in both cases with the width the item now has.
void EndTrack(HWND h, bool commit) {
  HeaderState* s = StateOf(h);
  if (!s || s->TrackItem < 0) return;
  int item = s->TrackItem;
  // Cleared before SetWidth and ReleaseCapture so the WM_CAPTURECHANGED that ReleaseCapture
  // triggers finds no drag and does not end it a second time.
  s->TrackItem = -1;
  if (!commit) SetWidth(h, *s, item, s->TrackStartWidth);
  if (GetCapture() == h) ReleaseCapture();
  // Re-fetched because the notifications sent by SetWidth may have destroyed the window or deleted
  // items.
  if (!(s = StateOf(h)) || item >= int(s->Items.size())) return;
  HDITEM hi;
  hi.mask = HDI_WIDTH;
  hi.cxy = s->Items[std::size_t(item)].Width;
  Notify(h, HDN_ENDTRACK, item, &hi);
}

LRESULT CALLBACK HeaderProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  // State lives from WM_NCCREATE to WM_NCDESTROY; any message outside that span goes straight to
  // DefWindowProc.
  if (msg == WM_NCCREATE) {
    States().Make(h);
    return DefWindowProc(h, msg, wParam, lParam);
  }
  if (msg == WM_NCDESTROY) {
    States().Drop(h);
    return DefWindowProc(h, msg, wParam, lParam);
  }
  HeaderState* s = StateOf(h);
  if (!s) return DefWindowProc(h, msg, wParam, lParam);
  const DWORD style = DWORD(GetWindowLongPtr(h, GWL_STYLE));
  switch (msg) {
    case HDM_GETITEMCOUNT: return LRESULT(s->Items.size());
    case HDM_INSERTITEM: {
      const auto* in = reinterpret_cast<const HDITEM*>(lParam);
      if (!in) return -1;
      // wParam is the item index to insert at, clamped into 0..count; the return value is that
      // index.
      int at = std::clamp(int(wParam), 0, int(s->Items.size()));
      HeaderItem it;
      if (in->mask & HDI_WIDTH) it.Width = std::max(0, in->cxy);
      if ((in->mask & HDI_TEXT) && in->pszText) it.Text = in->pszText;
      if (in->mask & HDI_FORMAT) it.Fmt = in->fmt;
      if (in->mask & HDI_LPARAM) it.Param = in->lParam;
      if (in->mask & HDI_IMAGE) it.Image = in->iImage;
      s->Items.insert(s->Items.begin() + at, it);
      // Existing order entries at or above the new index move up one to keep pointing at the same
      // items.
      for (int& o : s->Order)
        if (o >= at) ++o;
      int pos = (in->mask & HDI_ORDER) ? std::clamp(in->iOrder, 0, int(s->Order.size())) : int(s->Order.size());
      if (!(in->mask & HDI_ORDER)) {
        // Without an explicit order the item's display position follows its index.
        pos = 0;
        while (pos < int(s->Order.size()) && s->Order[std::size_t(pos)] < at) ++pos;
      }
      s->Order.insert(s->Order.begin() + pos, at);
      InvalidateRect(h, nullptr, TRUE);
      return at;
    }
    case HDM_DELETEITEM: {
      int i = int(wParam);
      if (i < 0 || i >= int(s->Items.size())) return FALSE;
      // The drag is cancelled while the item still exists, since EndTrack reads its width by
      // index.
      if (s->TrackItem == i) EndTrack(h, false);
      s->Items.erase(s->Items.begin() + i);
      s->Order.erase(std::find(s->Order.begin(), s->Order.end(), i));
      // Indices above the removed one shift down to match the erased item vector.
      for (int& o : s->Order)
        if (o > i) --o;
      s->PressedItem = -1;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case HDM_GETITEM: {
      auto* out = reinterpret_cast<HDITEM*>(lParam);
      int i = int(wParam);
      if (!out || i < 0 || i >= int(s->Items.size())) return FALSE;
      const HeaderItem& it = s->Items[std::size_t(i)];
      if (out->mask & HDI_WIDTH) out->cxy = it.Width;
      if (out->mask & HDI_TEXT) CopyText(it.Text, out->pszText, out->cchTextMax);
      if (out->mask & HDI_FORMAT) out->fmt = it.Fmt;
      if (out->mask & HDI_LPARAM) out->lParam = it.Param;
      if (out->mask & HDI_IMAGE) out->iImage = it.Image;
      if (out->mask & HDI_ORDER)
        out->iOrder = int(std::find(s->Order.begin(), s->Order.end(), i) - s->Order.begin());
      return TRUE;
    }
    case HDM_SETITEM: {
      const auto* in = reinterpret_cast<const HDITEM*>(lParam);
      return in && SetItem(h, *s, int(wParam), *in) ? TRUE : FALSE;
    }
    case HDM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      int i = int(wParam);
      if (!r || i < 0 || i >= int(s->Items.size())) return FALSE;
      *r = ItemRect(h, *s, i);
      return TRUE;
    }
    case HDM_LAYOUT: {
      auto* l = reinterpret_cast<HDLAYOUT*>(lParam);
      if (!l || !l->prc || !l->pwpos) return FALSE;
      RECT& r = *l->prc;
      // A hidden header takes zero height; the list's rectangle loses the header's height from its
      // top so the caller can place the list below it.
      int height = (style & HDS_HIDDEN) ? 0 : HeaderHeight(h, *s);
      l->pwpos->hwnd = h;
      l->pwpos->hwndInsertAfter = nullptr;
      l->pwpos->x = r.Left;
      l->pwpos->y = r.Top;
      l->pwpos->cx = r.Right - r.Left;
      l->pwpos->cy = height;
      l->pwpos->flags = SWP_NOZORDER | SWP_NOACTIVATE;
      r.Top += height;
      return TRUE;
    }
    case HDM_HITTEST: {
      auto* hi = reinterpret_cast<HDHITTESTINFO*>(lParam);
      if (!hi) return -1;
      HitTest(h, *s, *hi);
      return hi->iItem;
    }
    case HDM_SETIMAGELIST: {
      HIMAGELIST old = s->Images;
      // The list is not destroyed here or anywhere in this control; the caller gets the previous
      // one back and keeps ownership.
      s->Images = reinterpret_cast<HIMAGELIST>(lParam);
      InvalidateRect(h, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case HDM_GETIMAGELIST: return reinterpret_cast<LRESULT>(s->Images);
    case HDM_ORDERTOINDEX: {
      int pos = int(wParam);
      // An out-of-range position is returned unchanged.
      return pos >= 0 && pos < int(s->Order.size()) ? s->Order[std::size_t(pos)] : int(wParam);
    }
    case HDM_GETORDERARRAY: {
      auto* out = reinterpret_cast<int*>(lParam);
      // The caller's count must equal the item count exactly, so no partial copies happen.
      if (!out || int(wParam) != int(s->Order.size())) return FALSE;
      std::copy(s->Order.begin(), s->Order.end(), out);
      return TRUE;
    }
    case HDM_SETORDERARRAY: {
      const auto* in = reinterpret_cast<const int*>(lParam);
      if (!in || int(wParam) != int(s->Items.size())) return FALSE;
      std::vector<int> order(in, in + wParam);
      std::vector<int> sorted = order;
      std::sort(sorted.begin(), sorted.end());
      // Sorting tests for a permutation; e.g. [2,0,1] sorts to [0,1,2] and is taken, [0,0,2] fails
      // at k = 1.
      for (int k = 0; k < int(sorted.size()); ++k)
        if (sorted[std::size_t(k)] != k) return FALSE;  // not a permutation of the items
      s->Order = std::move(order);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case WM_SETFONT:
      s->Font = reinterpret_cast<HFONT>(wParam);
      // LOWORD(lParam) is the redraw flag; the font is only referenced, not owned.
      if (LOWORD(lParam)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->Font);
    case WM_ERASEBKGND: return 1;
    case WM_PRINTCLIENT:
    case WM_PAINT: {
      return PaintControl(h, msg, wParam, [&](HDC dc, const RECT&) { Paint(h, *s, dc); });
    }
    case WM_SETCURSOR: {
      if (LOWORD(lParam) == HTCLIENT && reinterpret_cast<HWND>(wParam) == h) {
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(h, &p);
        HDHITTESTINFO hi;
        hi.pt = p;
        HitTest(h, *s, hi);
        // The sizing cursor shows during a drag even when the cursor has left the divider zone.
        if (s->TrackItem >= 0 || (hi.flags & HHT_ONDIVIDER)) {
          SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
          return TRUE;
        }
      }
      return DefWindowProc(h, msg, wParam, lParam);
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      HDHITTESTINFO hi;
      hi.pt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      HitTest(h, *s, hi);
      if (hi.flags & HHT_ONDIVIDER) {
        // A double click on a divider only notifies and never starts a drag.
        if (msg == WM_LBUTTONDBLCLK) {
          Notify(h, HDN_DIVIDERDBLCLICK, hi.iItem, nullptr);
          return 0;
        }
        HDITEM item;
        item.mask = HDI_WIDTH;
        item.cxy = s->Items[std::size_t(hi.iItem)].Width;
        // A nonzero HDN_BEGINTRACK answer cancels the drag before any state is set.
        if (Notify(h, HDN_BEGINTRACK, hi.iItem, &item)) return 0;  // the parent refused
        if (!(s = StateOf(h)) || hi.iItem >= int(s->Items.size())) return 0;
        s->TrackItem = hi.iItem;
        s->TrackStartWidth = s->Items[std::size_t(hi.iItem)].Width;
        // Offset of the press from the item's right edge, so the edge keeps its distance from the
        // cursor; pressing 3 pixels right of it stores 3.
        s->TrackGrabOffset = hi.pt.X - ItemRect(h, *s, hi.iItem).Right;
        SetCapture(h);
        SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
        return 0;
      }
      if ((hi.flags & HHT_ONHEADER) && (style & HDS_BUTTONS)) {
        // A double click on a section sends HDN_ITEMDBLCLICK and is then handled as an ordinary
        // press.
        if (msg == WM_LBUTTONDBLCLK) Notify(h, HDN_ITEMDBLCLICK, hi.iItem, nullptr);
        s->PressedItem = hi.iItem;
        s->PressedInside = true;
        SetCapture(h);
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    }
    case WM_MOUSEMOVE: {
      int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
      if (s->TrackItem >= 0) {
        int item = s->TrackItem;
        RECT r = ItemRect(h, *s, item);
        // New width from the cursor: item left 50, offset 3, cursor at 183 gives 130; pulling left
        // of the item's start gives 0.
        int width = std::max(0, x - s->TrackGrabOffset - r.Left);
        HDITEM hi;
        hi.mask = HDI_WIDTH;
        hi.cxy = width;
        // A nonzero HDN_TRACK answer cancels the whole drag and restores the starting width.
        if (Notify(h, HDN_TRACK, item, &hi)) {
          EndTrack(h, false);
          return 0;
        }
        // With HDS_FULLDRAG the column follows the cursor; otherwise the width is applied at the release.
        if ((s = StateOf(h)) && (style & HDS_FULLDRAG) && s->TrackItem == item) SetWidth(h, *s, item, width);
        return 0;
      }
      if (s->PressedItem >= 0) {
        HDHITTESTINFO hi;
        hi.pt = POINT{x, y};
        HitTest(h, *s, hi);
        bool inside = (hi.flags & HHT_ONHEADER) && hi.iItem == s->PressedItem;
        // Redraws only when the cursor crosses into or out of the pressed section.
        if (inside != s->PressedInside) {
          s->PressedInside = inside;
          InvalidateRect(h, nullptr, TRUE);
        }
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      int x = GET_X_LPARAM(lParam);
      if (s->TrackItem >= 0) {
        int item = s->TrackItem;
        RECT r = ItemRect(h, *s, item);
        int width = std::max(0, x - s->TrackGrabOffset - r.Left);
        // Without HDS_FULLDRAG this is the only point the width is applied; an unchanged width
        // sends no change notifications.
        if (s->Items[std::size_t(item)].Width != width) SetWidth(h, *s, item, width);
        EndTrack(h, true);
        return 0;
      }
      if (s->PressedItem >= 0) {
        int item = s->PressedItem;
        bool inside = s->PressedInside;
        // Press state and capture are cleared before HDN_ITEMCLICK so the parent sees an idle
        // header; releasing outside the section reports nothing.
        s->PressedItem = -1;
        s->PressedInside = false;
        if (GetCapture() == h) ReleaseCapture();
        InvalidateRect(h, nullptr, TRUE);
        if (inside) Notify(h, HDN_ITEMCLICK, item, nullptr, 0);
      }
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE && s->TrackItem >= 0) {
        EndTrack(h, false);
        return 0;
      }
      return DefWindowProc(h, msg, wParam, lParam);
    case WM_CAPTURECHANGED:
      // Capture moving to another window cancels a drag and drops a press; capture the header
      // takes itself is ignored.
      if (reinterpret_cast<HWND>(lParam) != h) {
        if (s->TrackItem >= 0) EndTrack(h, false);
        if ((s = StateOf(h)) && s->PressedItem >= 0) {
          s->PressedItem = -1;
          InvalidateRect(h, nullptr, TRUE);
        }
      }
      return 0;
    default: break;
  }
  return DefWindowProc(h, msg, wParam, lParam);
}

}  // namespace

void RegisterHeaderClass() {
  WNDCLASS wc;
  // CS_DBLCLKS is what lets WM_LBUTTONDBLCLK reach the divider and section handlers; CS_HREDRAW
  // repaints when the width changes.
  wc.style = CS_DBLCLKS | CS_HREDRAW;
  wc.lpfnWndProc = WNDPROC(&HeaderProc);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = WC_HEADER;
  RegisterClass(&wc);
}

}  // namespace kxwin::detail

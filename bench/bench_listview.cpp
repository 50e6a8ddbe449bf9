// An owner-data report list view (5 columns, 10,000 and 100,000 rows, texts given through
// LVN_GETDISPINFO) scrolled a page at a time, scrolled by the thumb to far positions, and
// repainted whole. The work follows the rows on screen, so the figures stay flat in row count.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "win/CommCtrl.h"
#include "win/Desktop.h"
#include "win/Windows.h"

namespace {

// ParentProc answers each list view text request by formatting the row and column numbers into the
// buffer the list view supplies, so no row data is ever stored. TList builds a fresh window system
// holding a parent window and a five-column owner-data report list view sized to the row count.
// Each benchmark constructs one TList and drives the list view only by messages. UpdateWindow
// after every step makes the paint, and its display-info requests, part of the measured time.
LRESULT ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_NOTIFY) {
    auto* hdr = reinterpret_cast<NMHDR*>(l);
    if (hdr->code == LVN_GETDISPINFO) {
      auto* di = reinterpret_cast<NMLVDISPINFO*>(l);
      if (di->item.mask & LVIF_TEXT)
        std::snprintf(di->item.pszText, std::size_t(di->item.cchTextMax), "row %d col %d", di->item.iItem,
                      di->item.iSubItem);
    }
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

struct TList {
  HWND Parent = nullptr;
  HWND Lv = nullptr;
  explicit TList(int rows) {
    kxwin::ResetWindowSystem();
    WNDCLASS wc;
    wc.lpfnWndProc = WNDPROC(&ParentProc);
    wc.lpszClassName = "BenchListParent";
    RegisterClass(&wc);
    Parent = CreateWindowEx(0, "BenchListParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr,
                            nullptr, nullptr);
    Lv = CreateWindowEx(0, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, 0, 0, 640, 480,
                        Parent, nullptr, nullptr, nullptr);
    SendMessage(Lv, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    for (int i = 0; i < 5; ++i) {
      LVCOLUMN c;
      char name[16];
      std::snprintf(name, sizeof name, "Column %d", i);
      c.mask = LVCF_TEXT | LVCF_WIDTH;
      c.pszText = name;
      c.cx = 120;
      SendMessage(Lv, LVM_INSERTCOLUMN, WPARAM(i), reinterpret_cast<LPARAM>(&c));
    }
    // With LVS_OWNERDATA, the item count alone defines the rows; texts come from ParentProc when
    // drawn.
    SendMessage(Lv, LVM_SETITEMCOUNT, WPARAM(rows), 0);
    kxwin::PumpMessages();
  }
  ~TList() { kxwin::ResetWindowSystem(); }
};

void BM_ListViewScrollPage(benchmark::State& state) {
  TList l(int(state.range(0)));
  // The page is in rows and the scroll step below is in pixels, so one page is page * rh, with rh
  // taken from the first row's rectangle.
  int page = int(SendMessage(l.Lv, LVM_GETCOUNTPERPAGE, 0, 0));
  RECT r{};
  SendMessage(l.Lv, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
  int rh = r.Height();
  int dir = 1;
  for (auto _ : state) {
    int top = int(SendMessage(l.Lv, LVM_GETTOPINDEX, 0, 0));
    // Bounces between the ends: with 10,000 rows and a 20-row page, it turns upward once top
    // reaches 9,960 and downward once top drops below 20.
    if (top + 2 * page >= state.range(0)) dir = -1;
    if (top < page) dir = 1;
    SendMessage(l.Lv, LVM_SCROLL, 0, dir * page * rh);
    UpdateWindow(l.Lv);
  }
  state.counters["rows"] = double(state.range(0));
}
BENCHMARK(BM_ListViewScrollPage)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_ListViewJump(benchmark::State& state) {
  TList l(int(state.range(0)));
  // Four far-apart targets visited in turn by k++ & 3; for 10,000 rows they are 0, 5,000, 9,999
  // and 3,333.
  int pos[] = {0, int(state.range(0)) / 2, int(state.range(0)) - 1, int(state.range(0)) / 3};
  int k = 0;
  for (auto _ : state) {
    SendMessage(l.Lv, LVM_ENSUREVISIBLE, WPARAM(pos[k++ & 3]), FALSE);
    UpdateWindow(l.Lv);
  }
  state.counters["rows"] = double(state.range(0));
}
BENCHMARK(BM_ListViewJump)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_ListViewRepaint(benchmark::State& state) {
  TList l(int(state.range(0)));
  // Painting from the middle of the list, so the rows drawn do not sit at either end.
  SendMessage(l.Lv, LVM_ENSUREVISIBLE, WPARAM(state.range(0) / 2), FALSE);
  for (auto _ : state) {
    InvalidateRect(l.Lv, nullptr, TRUE);
    UpdateWindow(l.Lv);
  }
  state.counters["rows"] = double(state.range(0));
}
BENCHMARK(BM_ListViewRepaint)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();

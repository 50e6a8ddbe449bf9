// Scrolling a list box one step of the top index at a time and repainting it, for lists of 1,000
// and 100,000 rows: plain, owner-drawn with variable heights, and the skinned list box moved by its
// skinned bar. The cost of a step should not depend on the number of rows.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "host/Host.h"
#include "uKxSkinListBox.h"
#include "vcl/Forms.h"
#include "win/Desktop.h"
#include "win/ListBox.h"

namespace {

LRESULT OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_MEASUREITEM) {
    auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    m->itemHeight = 14 + (m->itemID % 4) * 3;
    return TRUE;
  }
  if (msg == WM_DRAWITEM) {
    auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    FillRect(d->hDC, &d->rcItem, GetSysColorBrush((d->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    return TRUE;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND MakeList(int rows, DWORD style) {
  kxwin::ResetWindowSystem();
  WNDCLASS wc;
  wc.lpfnWndProc = &OwnerProc;
  wc.lpszClassName = "BenchListOwner";
  RegisterClass(&wc);
  HWND parent = CreateWindowEx(0, "BenchListOwner", "", WS_POPUP | WS_VISIBLE, 10, 10, 320, 420, nullptr, nullptr,
                               nullptr, nullptr);
  HWND h = CreateWindowEx(0, "ListBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | style, 0, 0,
                          300, 400, parent, nullptr, nullptr, nullptr);
  SendMessage(h, LB_INITSTORAGE, WPARAM(rows), 0);
  for (int i = 0; i < rows; ++i) SendMessage(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("Row " + std::to_string(i)).c_str()));
  SendMessage(h, LB_SETCURSEL, 3, 0);
  UpdateWindow(h);
  return h;
}

// One step: the top index moves (through the middle of the list) and the list repaints.
void ScrollSteps(benchmark::State& state, HWND h) {
  const int rows = int(SendMessage(h, LB_GETCOUNT, 0, 0));
  int top = rows / 2;
  for (auto _ : state) {
    top = top + 1 < rows - 40 ? top + 1 : rows / 2;
    SendMessage(h, LB_SETTOPINDEX, WPARAM(top), 0);
    UpdateWindow(h);
  }
  state.counters["rows"] = rows;
}

void BM_ListBoxScroll(benchmark::State& state) {
  HWND h = MakeList(int(state.range(0)), 0);
  ScrollSteps(state, h);
  kxwin::ResetWindowSystem();
}
BENCHMARK(BM_ListBoxScroll)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_ListBoxScrollOwnerDrawVariable(benchmark::State& state) {
  HWND h = MakeList(int(state.range(0)), LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS);
  ScrollSteps(state, h);
  kxwin::ResetWindowSystem();
}
BENCHMARK(BM_ListBoxScrollOwnerDrawVariable)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The skinned list box on the headless desktop: its bar moves one row, the list follows and
// repaints through the skin's item drawing.
void BM_SkinListBoxBarScroll(benchmark::State& state) {
  kxwin::ResetWindowSystem();
  auto desktop = std::make_unique<kxhost::THeadlessHost>();
  auto* form = new TForm(nullptr);
  form->SetBorderStyle(bsNone);
  form->SetBounds(10, 10, 340, 440);
  auto* lb = new TKxSkinListBox(form);
  lb->SetBounds(10, 10, 300, 400);
  lb->SetParent(form);
  form->Show();
  const int rows = int(state.range(0));
  lb->Items()->BeginUpdate();
  for (int i = 0; i < rows; ++i) lb->Items()->Add("Row " + std::to_string(i));
  lb->Items()->EndUpdate();
  kxwin::PumpMessages();
  TKxSkinScrollBar* bar = lb->ScrollBar();
  int pos = rows / 2;
  for (auto _ : state) {
    pos = pos + 1 < rows - 40 ? pos + 1 : rows / 2;
    bar->SetPosition(pos);
    UpdateWindow(lb->ListBox()->Handle());
  }
  state.counters["rows"] = rows;
  delete form;
  desktop.reset();
  kxwin::ResetWindowSystem();
}
BENCHMARK(BM_SkinListBoxBarScroll)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

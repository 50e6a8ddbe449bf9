// The edit control with a long text (100,000 code points, Latin and Chinese): setting the text
// (full layout), and one keystroke in the middle with its repaint, for a text of short
// paragraphs and for one single paragraph (the worst case of the per-paragraph re-layout), word
// wrapped at the control's width.
#include <benchmark/benchmark.h>

#include <string>

#include "win/Desktop.h"
#include "win/Edit.h"
#include "win/Windows.h"

namespace {

// About n code points; paragraphs of ~80 code points when `paragraphs`, else one.
std::string LongText(int n, bool paragraphs) {
  static const std::string latin = "The quick brown fox jumps over the lazy dog ";
  static const std::string chinese = "\xE6\x95\x8F\xE6\x8D\xB7\xE7\x9A\x84\xE7\x8B\x90\xE7\x8B\xB8";  // 5
  std::string t;
  int cps = 0, run = 0;
  while (cps < n) {
    t += latin;
    t += chinese;
    cps += 49;
    run += 49;
    if (paragraphs && run >= 80) {
      t += "\r\n";
      cps += 2;
      run = 0;
    }
  }
  return t;
}

struct TEditFixture {
  HWND Parent = nullptr, Edit = nullptr;
  std::string Text;
  explicit TEditFixture(bool paragraphs) {
    kxwin::ResetWindowSystem();
    WNDCLASS wc;
    wc.lpfnWndProc = WNDPROC(&DefWindowProc);
    wc.lpszClassName = "BenchParent";
    RegisterClass(&wc);
    Parent = CreateWindowEx(0, "BenchParent", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr,
                            nullptr, nullptr);
    Edit = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL, 0, 0, 600, 440, Parent,
                          nullptr, nullptr, nullptr);
    Text = LongText(100000, paragraphs);
    kxwin::PumpMessages();
  }
  ~TEditFixture() { kxwin::ResetWindowSystem(); }
};

void BM_SetText(benchmark::State& state) {
  TEditFixture f(state.range(0) != 0);
  for (auto _ : state) {
    SendMessage(f.Edit, WM_SETTEXT, 0, LPARAM(f.Text.c_str()));
    benchmark::DoNotOptimize(SendMessage(f.Edit, EM_GETLINECOUNT, 0, 0));
  }
  state.counters["lines"] = double(SendMessage(f.Edit, EM_GETLINECOUNT, 0, 0));
}
BENCHMARK(BM_SetText)->Arg(1)->Arg(0)->ArgName("paragraphs")->Unit(benchmark::kMillisecond);

// One character typed in the middle (and taken out again every other time), with the repaint.
void BM_TypeInTheMiddle(benchmark::State& state) {
  TEditFixture f(state.range(0) != 0);
  SendMessage(f.Edit, WM_SETTEXT, 0, LPARAM(f.Text.c_str()));
  SendMessage(f.Edit, EM_SETSEL, 50000, 50000);
  SendMessage(f.Edit, EM_SCROLLCARET, 0, 0);
  UpdateWindow(f.Edit);
  bool add = true;
  for (auto _ : state) {
    SendMessage(f.Edit, WM_CHAR, add ? 'x' : 8, 1);
    add = !add;
    UpdateWindow(f.Edit);
  }
}
BENCHMARK(BM_TypeInTheMiddle)->Arg(1)->Arg(0)->ArgName("paragraphs")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

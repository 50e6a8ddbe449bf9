// Switching the gallery's page on the headless 1280 x 800 desktop: the previous page's controls are
// hidden, the next page's shown, everything due is dispatched and painted, and the desktop is
// composed. The pages are visited in turn; the figure is the mean over them.
#include <benchmark/benchmark.h>

#include "Gallery.h"
#include "host/Host.h"
#include "vcl/Forms.h"
#include "win/Desktop.h"

namespace {

void BM_GalleryPageSwitch(benchmark::State& state) {
  kxwin::ResetWindowSystem();
  kxhost::TDesktopOptions o;
  o.Width = 1280;
  o.Height = 800;
  {
    kxhost::THeadlessHost host(o);
    TGallery g;
    g.MainForm()->Show();
    host.Step(500);
    const int n = int(g.Pages().size());
    // Every page built once before timing (a page builds its controls on first show).
    for (int i = 0; i < n; ++i) {
      g.ShowPage(i);
      host.Step(300);
    }
    TBitmap32 desk;
    int i = 0;
    for (auto _ : state) {
      i = (i + 1) % n;
      g.ShowPage(i);
      host.Step(300);
      host.Snapshot(desk);
      benchmark::DoNotOptimize(desk.Bits());
    }
    state.SetLabel(std::to_string(n) + " pages in turn, to the composed desktop");
  }
  kxwin::PumpMessages();
  kxwin::ResetWindowSystem();
}
BENCHMARK(BM_GalleryPageSwitch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// The grey box blur behind glow text works with running sums: its cost per pixel must not grow
// with the radius. KxBoxBlur over a caption-sized and a large bitmap at radii 1 .. 64, and a whole
// glow (mask, blur, blend passes) behind a title-bar caption.
#include <benchmark/benchmark.h>

#include <random>

#include "gfx/Bitmap32.h"
#include "uKxComm.h"
#include "vcl/Canvas.h"
#include "vcl/Graphics.h"
#include "win/TextDraw.h"

namespace {

void Noise(TBitmap32& b) {
  std::mt19937 rng(7);
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) b.SetPixel(x, y, rng() | 0xFF000000u);
}

void BM_KxBoxBlur(benchmark::State& state) {
  const int side = int(state.range(0)), radius = int(state.range(1));
  TBitmap32 src(side, side);
  Noise(src);
  TBitmap32 work;
  for (auto _ : state) {
    state.PauseTiming();
    work.Assign(src);
    state.ResumeTiming();
    KxBoxBlur(&work, radius, 2);
    benchmark::DoNotOptimize(work.Bits());
  }
  state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_KxBoxBlur)->ArgsProduct({{256, 1024}, {1, 4, 16, 64}})->Unit(benchmark::kMicrosecond);

void BM_DrawEffectText(benchmark::State& state) {
  TBitmap32 bmp(400, 32);
  bmp.Clear(0xFFF2ECE1);
  TCanvas canvas(&bmp);
  canvas.Font()->SetSize(10);
  const TRect r{8, 0, 392, 32};
  for (auto _ : state) {
    DrawEffectText(&canvas, r, "Skinned form title", DT_VCENTER | DT_SINGLELINE, 0, clWhite,
                   int(state.range(0)), false);
    benchmark::DoNotOptimize(bmp.Bits());
  }
}
BENCHMARK(BM_DrawEffectText)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

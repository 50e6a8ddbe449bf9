// Raster benchmarks: blending, linear stretching and box blur of full-HD bitmaps, each paired with
// pixman doing the same work; a summary prints ours/pixman CPU time ratios (below 1: ours is faster;
// CPU time rather than wall time because the machines running this are often shared).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "gfx/Bitmap32.h"

namespace {

constexpr int W = 1920, H = 1080;

// Random colours with alpha that varies smoothly across the image, plus fully transparent and fully
// opaque bands, as in real skin images.
void FillSource(TBitmap32& b) {
  std::mt19937 rng(1);
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      int a = (x + y) & 511;
      a = a > 255 ? 511 - a : a;  // 0..255..0 diagonal bands
      b.SetPixel(x, y, (rng() & 0x00FFFFFFu) | (TColor32(a) << 24));
    }
}

void FillOpaque(TBitmap32& b) {
  std::mt19937 rng(2);
  for (int i = 0; i < b.Width() * b.Height(); ++i) b.Bits()[i] = rng() | 0xFF000000u;
}

// pixman image over a premultiplied copy of b (the pixels belong to the returned buffer).
struct PixImage {
  std::vector<std::uint32_t> px;
  pixman_image_t* img = nullptr;
  PixImage(const TBitmap32& b, bool premultiply) : px(b.Bits(), b.Bits() + std::size_t(b.Width()) * b.Height()) {
    if (premultiply)
      for (auto& p : px) p = Premultiply(p);
    img = pixman_image_create_bits(PIXMAN_a8r8g8b8, b.Width(), b.Height(), px.data(), b.Width() * 4);
  }
  PixImage(int w, int h) : px(std::size_t(w) * h, 0) {
    img = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, px.data(), w * 4);
  }
  ~PixImage() { pixman_image_unref(img); }
  PixImage(const PixImage&) = delete;
  PixImage& operator=(const PixImage&) = delete;
};

void BM_Blend_Ours(benchmark::State& st) {
  TBitmap32 src(W, H), dst(W, H);
  FillSource(src);
  FillOpaque(dst);
  src.SetDrawMode(dmBlend);
  for (auto _ : st) {
    dst.Draw(0, 0, src);
    benchmark::DoNotOptimize(dst.Bits());
  }
  st.SetItemsProcessed(st.iterations() * W * H);
}

void BM_Blend_Pixman(benchmark::State& st) {
  TBitmap32 src(W, H), dst(W, H);
  FillSource(src);
  FillOpaque(dst);
  PixImage ps(src, true), pd(dst, false);
  for (auto _ : st) {
    pixman_image_composite32(PIXMAN_OP_OVER, ps.img, nullptr, pd.img, 0, 0, 0, 0, 0, 0, W, H);
    benchmark::DoNotOptimize(pd.px.data());
  }
  st.SetItemsProcessed(st.iterations() * W * H);
}

// Onto a half-transparent destination (the per-pixel-alpha window case); both reset it each time.
void BM_BlendOntoTranslucent_Ours(benchmark::State& st) {
  TBitmap32 src(W, H), dst(W, H), base(W, H);
  FillSource(src);
  FillOpaque(base);
  for (int i = 0; i < W * H; ++i) base.Bits()[i] = SetAlpha(base.Bits()[i], 96 + (i & 63));
  src.SetDrawMode(dmBlend);
  dst.Assign(base);
  for (auto _ : st) {
    std::memcpy(dst.Bits(), base.Bits(), std::size_t(W) * H * 4);
    dst.Draw(0, 0, src);
    benchmark::DoNotOptimize(dst.Bits());
  }
  st.SetItemsProcessed(st.iterations() * W * H);
}

void BM_BlendOntoTranslucent_Pixman(benchmark::State& st) {
  TBitmap32 src(W, H), base(W, H);
  FillSource(src);
  FillOpaque(base);
  for (int i = 0; i < W * H; ++i) base.Bits()[i] = SetAlpha(base.Bits()[i], 96 + (i & 63));
  PixImage ps(src, true), pd(base, true);
  std::vector<std::uint32_t> premulBase = pd.px;
  for (auto _ : st) {
    std::memcpy(pd.px.data(), premulBase.data(), std::size_t(W) * H * 4);
    pixman_image_composite32(PIXMAN_OP_OVER, ps.img, nullptr, pd.img, 0, 0, 0, 0, 0, 0, W, H);
    benchmark::DoNotOptimize(pd.px.data());
  }
  st.SetItemsProcessed(st.iterations() * W * H);
}

// Linear stretch of the whole source to 1280x720 (arg 0) or 2560x1440 (arg 1).
void StretchSize(const benchmark::State& st, int& dw, int& dh) {
  dw = st.range(0) ? 2560 : 1280;
  dh = st.range(0) ? 1440 : 720;
}

void BM_StretchLinear_Ours(benchmark::State& st) {
  int dw, dh;
  StretchSize(st, dw, dh);
  TBitmap32 src(W, H), dst(dw, dh);
  FillSource(src);
  src.SetResamplerClassName("TLinearResampler");
  for (auto _ : st) {
    dst.Draw(dst.BoundsRect(), src.BoundsRect(), src);
    benchmark::DoNotOptimize(dst.Bits());
  }
  st.SetItemsProcessed(st.iterations() * dw * dh);
}

void BM_StretchLinear_Pixman(benchmark::State& st) {
  int dw, dh;
  StretchSize(st, dw, dh);
  TBitmap32 src(W, H);
  FillSource(src);
  PixImage ps(src, true), pd(dw, dh);
  pixman_transform_t t;
  pixman_transform_init_scale(&t, pixman_double_to_fixed(double(W) / dw), pixman_double_to_fixed(double(H) / dh));
  pixman_image_set_transform(ps.img, &t);
  pixman_image_set_filter(ps.img, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  pixman_image_set_repeat(ps.img, PIXMAN_REPEAT_PAD);
  for (auto _ : st) {
    pixman_image_composite32(PIXMAN_OP_SRC, ps.img, nullptr, pd.img, 0, 0, 0, 0, 0, 0, dw, dh);
    benchmark::DoNotOptimize(pd.px.data());
  }
  st.SetItemsProcessed(st.iterations() * dw * dh);
}

// Box blur of radius r (window 2r + 1), one pass, edges repeated.
void BM_BoxBlur_Ours(benchmark::State& st) {
  const int r = int(st.range(0));
  TBitmap32 src(W, H), work(W, H);
  FillSource(src);
  for (auto _ : st) {
    std::memcpy(work.Bits(), src.Bits(), std::size_t(W) * H * 4);
    BoxBlur(work, r, 1);
    benchmark::DoNotOptimize(work.Bits());
  }
  st.SetItemsProcessed(st.iterations() * W * H);
}

void BM_BoxBlur_Pixman(benchmark::State& st) {
  const int r = int(st.range(0));
  TBitmap32 src(W, H);
  FillSource(src);
  PixImage ps(src, true), pd(W, H);
  // Separable convolution: width, height, x/y phase bits, then the x and y kernels.
  const int n = 2 * r + 1;
  std::vector<pixman_fixed_t> params{pixman_int_to_fixed(n), pixman_int_to_fixed(n), 0, 0};
  for (int i = 0; i < 2 * n; ++i) params.push_back(pixman_double_to_fixed(1.0 / n));
  pixman_image_set_filter(ps.img, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params.data(), int(params.size()));
  pixman_image_set_repeat(ps.img, PIXMAN_REPEAT_PAD);
  for (auto _ : st) {
    pixman_image_composite32(PIXMAN_OP_SRC, ps.img, nullptr, pd.img, 0, 0, 0, 0, 0, 0, W, H);
    benchmark::DoNotOptimize(pd.px.data());
  }
  st.SetItemsProcessed(st.iterations() * W * H);
}

BENCHMARK(BM_Blend_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Blend_Pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlendOntoTranslucent_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlendOntoTranslucent_Pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StretchLinear_Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StretchLinear_Pixman)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxBlur_Ours)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxBlur_Pixman)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);

// Console output as usual, plus the real time of every run by name for the summary.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> times;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0) times[r.benchmark_name()] = r.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  benchmark::Shutdown();
  std::printf("\nours/pixman CPU time ratio (below 1.00: ours is faster)\n");
  for (const auto& [name, t] : rep.times) {
    auto pos = name.find("_Ours");
    if (pos == std::string::npos) continue;
    std::string other = name.substr(0, pos) + "_Pixman" + name.substr(pos + 5);
    auto it = rep.times.find(other);
    if (it != rep.times.end() && it->second > 0)
      std::printf("  %-40s %7.3f\n", (name.substr(0, pos) + name.substr(pos + 5)).c_str(), t / it->second);
  }
  return 0;
}

// The skin's SVG list through the resource manager: a list of 100 icons (the default set in
// different colours) rasterised at 16, 24, 32 and 48 px, cold (every raster made anew) and cached
// (every raster served from the run-time cache).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "uKxSkinResManager.h"
#include "uKxSkinSvgImageList.h"

namespace {

constexpr int kIcons = 100;

// The 100 names, added once to the skin's SVG list.
const std::vector<std::string>& BenchNames() {
  // The list is built on the first call and then reused, because the vector is static. If no SVG
  // list was found, it stays empty and the next call tries again.
  static std::vector<std::string> names;
  if (!names.empty()) return names;
  TKxSkinResManager* mgr = TKxSkinResManagerObj();
  auto* list = dynamic_cast<TKxSkinSvgImageList*>(mgr->SvgImageList());
  // This returns an empty list when there is no SVG list or it has no images. Each benchmark then
  // skips with an error.
  if (!list || list->Images()->Count() == 0) return names;
  std::vector<std::string> sources;
  for (int i = 0; i < list->Images()->Count(); ++i) sources.push_back(list->Images()->Items(i)->SVGData()->Source());
  for (int i = 0; i < kIcons; ++i) {
    // The sources are reused in a cycle: icon i takes source i mod count. With 40 sources, icon 45
    // takes source 5.
    std::string s = sources[std::size_t(i) % sources.size()];
    char colour[8];
    // Each channel is i times a factor, keeping the low 8 bits. For i = 3 this gives "#6f119f".
    // Eight bytes hold '#', six hex digits and the terminator.
    std::snprintf(colour, sizeof colour, "#%02x%02x%02x", (i * 37) & 0xFF, (i * 91) & 0xFF, (i * 53) & 0xFF);
    // Each occurrence is replaced, and the search resumes past the 7-character replacement.
    for (std::size_t p = s.find("#283038"); p != std::string::npos; p = s.find("#283038", p + 7)) s.replace(p, 7, colour);
    names.push_back("Bench_" + std::to_string(i));
    mgr->AddSvgRes(s, names.back());
  }
  return names;
}

// For "Bench_3" at 16 this gives "Bench_3@16x16", the entry the cold run removes.
std::string Key(const std::string& Name, int Size) {
  return Name + "@" + std::to_string(Size) + "x" + std::to_string(Size);
}

void BM_SvgListCold(benchmark::State& state) {
  const int size = int(state.range(0));
  const auto& names = BenchNames();
  if (names.empty()) {
    state.SkipWithError("no SVG list");
    return;
  }
  TKxSkinResManager* mgr = TKxSkinResManagerObj();
  for (auto _ : state) {
    // The removal runs inside the timed loop, so its cost is counted along with the rasterising.
    for (const std::string& n : names) mgr->RemoveResID_RunTime(Key(n, size));
    for (const std::string& n : names) benchmark::DoNotOptimize(mgr->GetSvgImageBySize(n, size, size));
  }
  // Each iteration handles kIcons icons, so the report shows a rate per icon.
  state.SetItemsProcessed(state.iterations() * kIcons);
}

void BM_SvgListCached(benchmark::State& state) {
  const int size = int(state.range(0));
  const auto& names = BenchNames();
  if (names.empty()) {
    state.SkipWithError("no SVG list");
    return;
  }
  TKxSkinResManager* mgr = TKxSkinResManagerObj();
  // This untimed first pass makes the timed loop measure only repeat lookups.
  for (const std::string& n : names) mgr->GetSvgImageBySize(n, size, size);
  for (auto _ : state)
    for (const std::string& n : names) benchmark::DoNotOptimize(mgr->GetSvgImageBySize(n, size, size));
  state.SetItemsProcessed(state.iterations() * kIcons);
}

}  // namespace

BENCHMARK(BM_SvgListCold)->Arg(16)->Arg(24)->Arg(32)->Arg(48)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SvgListCached)->Arg(16)->Arg(24)->Arg(32)->Arg(48)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

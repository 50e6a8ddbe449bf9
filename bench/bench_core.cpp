// The skin resource core: what loading the default catalogue in cache mode costs at start-up and
// how much memory it then holds, and 1,000,000 lookups by name through the resource manager's
// sorted index against the linear scan of the image list.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "uKxSkinImageList.h"
#include "uKxSkinResDM.h"
#include "uKxSkinResManager.h"
#include "vcl/SysUtils.h"

namespace {

constexpr int kLookups = 1000000;

// Bytes of pixels the list holds: cache blocks plus bitmap objects that exist.
void CountHeld(TKxSkinImageList* list, double& bytes, double& objects) {
  bytes = 0;
  objects = 0;
  for (int i = 0; i < list->Bitmaps()->Count(); ++i) {
    const TKxSkinBitmapItem* it = list->Bitmaps()->Items(i);
    bytes += double(it->BitmapCache().Data.capacity());
    if (it->HasBitmapObject()) {
      // Only asks for the size when the object exists, so the count does not create it.
      auto* item = const_cast<TKxSkinBitmapItem*>(it);
      bytes += double(item->GetBitmap()->Width()) * item->GetBitmap()->Height() * 4;
      objects += 1;
    }
  }
}

void BM_LoadDefaultCatalogue(benchmark::State& state) {
  for (auto _ : state) {
    std::unique_ptr<TKxSkinResDM> dm(TKxSkinResDM::CreateDefault(nullptr));
    benchmark::DoNotOptimize(dm.get());
  }
  std::unique_ptr<TKxSkinResDM> dm(TKxSkinResDM::CreateDefault(nullptr));
  double bytes = 0, objects = 0;
  CountHeld(dm->KxSkinImageListMain(), bytes, objects);
  state.counters["images"] = dm->KxSkinImageListMain()->Bitmaps()->Count();
  state.counters["held_bytes"] = bytes;
  state.counters["bitmap_objects"] = objects;
  // After every image was asked for once: blocks and objects side by side.
  for (int i = 0; i < dm->KxSkinImageListMain()->Bitmaps()->Count(); ++i) dm->KxSkinImageListMain()->Bitmap(i);
  CountHeld(dm->KxSkinImageListMain(), bytes, objects);
  state.counters["held_bytes_all_asked"] = bytes;
}
BENCHMARK(BM_LoadDefaultCatalogue)->Unit(benchmark::kMillisecond);

// The names looked up: every catalogue name as written, in lower case with blanks around, and a
// miss, so that hits and misses both count.
std::vector<std::string> LookupNames(TKxSkinImageList* list) {
  std::vector<std::string> names;
  for (int i = 0; i < list->Bitmaps()->Count(); ++i) {
    const std::string& id = list->Bitmaps()->Items(i)->ResID();
    names.push_back(id);
    names.push_back(" " + LowerCase(id) + " ");
    names.push_back(id + "_missing");
  }
  return names;
}

void BM_GetImageByName_SortedIndex(benchmark::State& state) {
  TKxSkinResManager* mgr = TKxSkinResManagerObj();
  std::vector<std::string> names = LookupNames(mgr->ImageList());
  std::size_t found = 0;
  for (auto _ : state) {
    for (int i = 0; i < kLookups; ++i) found += mgr->GetImageByName(names[std::size_t(i) % names.size()]) != nullptr;
  }
  benchmark::DoNotOptimize(found);
  state.counters["lookups"] = double(kLookups);
  state.counters["ns_per_lookup"] =
      benchmark::Counter(double(kLookups), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GetImageByName_SortedIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GetImageByName_LinearScan(benchmark::State& state) {
  TKxSkinImageList* list = TKxSkinResManagerObj()->ImageList();
  std::vector<std::string> names = LookupNames(list);
  std::size_t found = 0;
  for (auto _ : state) {
    for (int i = 0; i < kLookups; ++i) found += list->GetImageByResID(names[std::size_t(i) % names.size()]) != nullptr;
  }
  benchmark::DoNotOptimize(found);
  state.counters["lookups"] = double(kLookups);
  state.counters["ns_per_lookup"] =
      benchmark::Counter(double(kLookups), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GetImageByName_LinearScan)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

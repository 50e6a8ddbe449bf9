// Rendering speed of the SVG engine compared in the same process with librsvg on the same documents:
// the conformance cases and the icon documents in bench/data/icons, at 24, 48 and 256 pixels.
// Documents are read once; each iteration renders every document of a group once. Each benchmark
// runs five times in random order (unless the command line says otherwise); after the runs the
// median time per document and the ratio librsvg / ours are printed for each group and size.
// A second table then measures both renderers in paired rounds on thread CPU time, which a busy
// machine skews far less; a third does the same from the text: every document is read and rendered
// into a new raster each time, by both.
#include <benchmark/benchmark.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/Bitmap32.h"
#include "uKxSvgRender.h"

namespace fs = std::filesystem;

namespace {

struct TGroup {
  std::string Name;
  std::vector<std::string> Texts;
};

std::vector<std::string> ReadSvgFiles(const fs::path& dir) {
  std::vector<fs::path> files;
  if (fs::is_directory(dir))
    for (const auto& e : fs::recursive_directory_iterator(dir))
      if (e.is_regular_file() && e.path().extension() == ".svg") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::vector<std::string> texts;
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    texts.push_back(ss.str());
  }
  return texts;
}

std::vector<TGroup>& Groups() {
  static std::vector<TGroup> groups = [] {
    const char* src = std::getenv("KX_SOURCE_DIR");
    const char* shared = std::getenv("KX_SHARED_DIR");
    fs::path srcDir = src ? src : KX_BENCH_SOURCE_DIR;
    fs::path sharedDir = shared ? shared : KX_BENCH_SHARED_DIR;
    std::vector<TGroup> g;
    g.push_back({"icons", ReadSvgFiles(srcDir / "bench/data/icons")});
    g.push_back({"suite", ReadSvgFiles(sharedDir / "svg-suite/cases")});
    return g;
  }();
  return groups;
}

std::vector<std::unique_ptr<TKxSvgDocument>> KxDocuments(const TGroup& g) {
  std::vector<std::unique_ptr<TKxSvgDocument>> docs;
  for (const auto& t : g.Texts) docs.push_back(std::make_unique<TKxSvgDocument>(t));
  return docs;
}

std::vector<RsvgHandle*> RsvgHandles(const TGroup& g) {
  std::vector<RsvgHandle*> handles;
  for (const auto& t : g.Texts) {
    GError* err = nullptr;
    RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(t.data()), t.size(), &err);
    if (err) g_error_free(err);
    if (h) handles.push_back(h);
  }
  return handles;
}

void RenderAllKx(const std::vector<std::unique_ptr<TKxSvgDocument>>& docs, int size, TBitmap32& bmp) {
  for (const auto& d : docs) {
    d->RenderAt(&bmp, size, size, 0, 0, false, 1.0f);
    benchmark::DoNotOptimize(bmp.Bits());
  }
}

void RenderAllRsvg(const std::vector<RsvgHandle*>& handles, int size) {
  for (RsvgHandle* h : handles) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport{0, 0, double(size), double(size)};
    GError* err = nullptr;
    rsvg_handle_render_document(h, cr, &viewport, &err);
    if (err) g_error_free(err);
    cairo_destroy(cr);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    cairo_surface_destroy(surface);
  }
}

// From the text into a new raster: read, prepare and render each document.
void RenderTextsKx(const TGroup& g, int size) {
  for (const auto& t : g.Texts) {
    TBitmap32 bmp;
    RenderSvgToBitmap32(t, &bmp, size, size, 0, false, 1.0f);
    benchmark::DoNotOptimize(bmp.Bits());
  }
}

void RenderTextsRsvg(const TGroup& g, int size) {
  for (const auto& t : g.Texts) {
    GError* err = nullptr;
    RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(t.data()), t.size(), &err);
    if (err) g_error_free(err);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    if (h) {
      cairo_t* cr = cairo_create(surface);
      RsvgRectangle viewport{0, 0, double(size), double(size)};
      err = nullptr;
      rsvg_handle_render_document(h, cr, &viewport, &err);
      if (err) g_error_free(err);
      cairo_destroy(cr);
      g_object_unref(h);
    }
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    cairo_surface_destroy(surface);
  }
}

// CPU time of this thread: time the scheduler gives to other processes does not count.
double ThreadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Paired rounds: in each round both renderers render the whole group back to back (taking turns
// at going first), so that both see the same load on a busy machine; the ratio is taken per round.
struct TPaired {
  double KxUs = -1, RsvgUs = -1, Ratio = -1, RatioLow = -1, RatioHigh = -1;
};

TPaired PairedRounds(const TGroup& g, int size, int rounds, bool fromText) {
  TPaired out;
  auto docs = KxDocuments(g);
  auto handles = RsvgHandles(g);
  if (docs.empty() || handles.empty()) return out;
  TBitmap32 bmp;
  auto kxOnce = [&] {
    if (fromText)
      RenderTextsKx(g, size);
    else
      RenderAllKx(docs, size, bmp);
  };
  auto rsvgOnce = [&] {
    if (fromText)
      RenderTextsRsvg(g, size);
    else
      RenderAllRsvg(handles, size);
  };
  // Repetitions per measurement so that each one lasts about 5 ms.
  kxOnce();
  rsvgOnce();
  double t0 = ThreadSeconds();
  kxOnce();
  rsvgOnce();
  const double once = std::max(ThreadSeconds() - t0, 1e-6);
  const int reps = std::clamp(int(0.005 / once), 1, 1000);
  std::vector<double> kx, rs, ratio;
  for (int r = 0; r < rounds; ++r) {
    double a = 0, b = 0;
    for (int turn = 0; turn < 2; ++turn) {
      const bool kxNow = (turn == 0) == (r % 2 == 0);
      const double start = ThreadSeconds();
      for (int k = 0; k < reps; ++k) {
        if (kxNow)
          kxOnce();
        else
          rsvgOnce();
      }
      const double spent = ThreadSeconds() - start;
      const std::size_t count = fromText ? g.Texts.size() : kxNow ? docs.size() : handles.size();
      (kxNow ? a : b) = spent / (double(reps) * double(count));
    }
    kx.push_back(a * 1e6);
    rs.push_back(b * 1e6);
    ratio.push_back(b / a);
  }
  for (RsvgHandle* h : handles) g_object_unref(h);
  out.KxUs = Median(kx);
  out.RsvgUs = Median(rs);
  out.Ratio = Median(ratio);
  std::sort(ratio.begin(), ratio.end());
  out.RatioLow = ratio[ratio.size() / 4];
  out.RatioHigh = ratio[ratio.size() * 3 / 4];
  return out;
}

void BM_Kx(benchmark::State& state, int group) {
  const TGroup& g = Groups()[std::size_t(group)];
  if (g.Texts.empty()) {
    state.SkipWithError("no documents");
    return;
  }
  int size = int(state.range(0));
  auto docs = KxDocuments(g);
  TBitmap32 bmp;
  for (auto _ : state) RenderAllKx(docs, size, bmp);
  state.SetItemsProcessed(state.iterations() * std::int64_t(docs.size()));
}

void BM_Rsvg(benchmark::State& state, int group) {
  const TGroup& g = Groups()[std::size_t(group)];
  if (g.Texts.empty()) {
    state.SkipWithError("no documents");
    return;
  }
  int size = int(state.range(0));
  std::vector<RsvgHandle*> handles = RsvgHandles(g);
  for (auto _ : state) RenderAllRsvg(handles, size);
  state.SetItemsProcessed(state.iterations() * std::int64_t(handles.size()));
  for (RsvgHandle* h : handles) g_object_unref(h);
}

// Keeps the time per document of every run so that the ratios can be printed at the end.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, std::vector<double>> PerDoc;  // "kx/icons/24" -> ns per document, each run
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred || r.iterations == 0 || r.run_type != Run::RT_Iteration) continue;
      auto it = r.counters.find("items_per_second");
      if (it == r.counters.end() || it->second.value <= 0) continue;
      PerDoc[r.run_name.str()].push_back(1e9 / it->second.value);
    }
  }
  // The median time per document of one benchmark, or a negative value when it did not run.
  double Median(const std::string& name) const {
    auto it = PerDoc.find(name);
    if (it == PerDoc.end() || it->second.empty()) return -1;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }
};

}  // namespace

int main(int argc, char** argv) {
  for (int gi = 0; gi < int(Groups().size()); ++gi) {
    const std::string& name = Groups()[std::size_t(gi)].Name;
    benchmark::RegisterBenchmark(("kx/" + name).c_str(), BM_Kx, gi)->Arg(24)->Arg(48)->Arg(256)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("rsvg/" + name).c_str(), BM_Rsvg, gi)->Arg(24)->Arg(48)->Arg(256)->Unit(benchmark::kMicrosecond);
  }
  // Repetitions in random order unless the command line chooses.
  std::vector<char*> args(argv, argv + argc);
  bool repetitionsGiven = false;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0) repetitionsGiven = true;
  static char kRepetitions[] = "--benchmark_repetitions=5";
  static char kInterleave[] = "--benchmark_enable_random_interleaving=true";
  static char kNoAggregates[] = "--benchmark_report_aggregates_only=false";
  if (!repetitionsGiven) {
    args.push_back(kRepetitions);
    args.push_back(kInterleave);
    args.push_back(kNoAggregates);
  }
  int count = int(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-8s %6s %14s %14s %8s   (medians of the runs)\n", "group", "size", "ours us/doc", "rsvg us/doc",
              "ratio");
  for (const auto& g : Groups())
    for (int size : {24, 48, 256}) {
      std::string suffix = "/" + g.Name + "/" + std::to_string(size);
      double a = reporter.Median("kx" + suffix), b = reporter.Median("rsvg" + suffix);
      if (a <= 0 || b <= 0) continue;
      std::printf("%-8s %6d %14.2f %14.2f %7.2fx\n", g.Name.c_str(), size, a / 1000, b / 1000, b / a);
    }
  // The same comparison in paired rounds, which a changing load on the machine cannot skew.
  std::printf("\n%-8s %6s %14s %14s %8s %16s   (paired rounds, thread CPU time, medians)\n", "group", "size",
              "ours us/doc", "rsvg us/doc", "ratio", "middle half");
  for (const auto& g : Groups())
    for (int size : {24, 48, 256}) {
      const TPaired p = PairedRounds(g, size, 21, false);
      if (p.Ratio <= 0) continue;
      std::printf("%-8s %6d %14.2f %14.2f %7.2fx %7.2fx-%5.2fx\n", g.Name.c_str(), size, p.KxUs, p.RsvgUs, p.Ratio,
                  p.RatioLow, p.RatioHigh);
    }
  // From the text into a new raster each time (reading included), in paired rounds as well.
  std::printf("\n%-8s %6s %14s %14s %8s %16s   (from text to a new raster, paired rounds, medians)\n", "group",
              "size", "ours us/doc", "rsvg us/doc", "ratio", "middle half");
  for (const auto& g : Groups())
    for (int size : {24, 48, 256}) {
      const TPaired p = PairedRounds(g, size, 21, true);
      if (p.Ratio <= 0) continue;
      std::printf("%-8s %6d %14.2f %14.2f %7.2fx %7.2fx-%5.2fx\n", g.Name.c_str(), size, p.KxUs, p.RsvgUs, p.Ratio,
                  p.RatioLow, p.RatioHigh);
    }
  benchmark::Shutdown();
  return 0;
}

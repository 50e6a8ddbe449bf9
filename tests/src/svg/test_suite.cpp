// Conformance run over the shared SVG suite: every case is rendered at 500 x 500 and compared with
// its reference picture, both composited over white; a pixel differs when a channel is off by more
// than 40 levels, and a case passes with at most 0.5 % differing pixels. The cases listed in
// svg_suite_expected_passes.txt must keep passing. Set KX_SVG_SUITE_OUT to a folder to keep our
// renders for inspection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "gfx/Bitmap32.h"
#include "gfx/Codecs.h"
#include "gfx/Color32.h"
#include "uKxSvgRender.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSize = 500;
constexpr int kChannelTolerance = 40;
constexpr double kMaxShare = 0.005;

void OverWhite(TColor32 c, int rgb[3]) {
  int a = AlphaComponent(c);
  rgb[0] = (RedComponent(c) * a + 255 * (255 - a)) / 255;
  rgb[1] = (GreenComponent(c) * a + 255 * (255 - a)) / 255;
  rgb[2] = (BlueComponent(c) * a + 255 * (255 - a)) / 255;
}

// Share of differing pixels; the reference is sampled at our size if it differs.
double DifferingShare(const TBitmap32& ours, const TBitmap32& ref) {
  long long differing = 0;
  for (int y = 0; y < ours.Height(); ++y)
    for (int x = 0; x < ours.Width(); ++x) {
      int rx = int((long long)x * ref.Width() / ours.Width());
      int ry = int((long long)y * ref.Height() / ours.Height());
      int a[3], b[3];
      OverWhite(ours.Pixel(x, y), a);
      OverWhite(ref.Pixel(rx, ry), b);
      for (int k = 0; k < 3; ++k)
        if (std::abs(a[k] - b[k]) > kChannelTolerance) {
          ++differing;
          break;
        }
    }
  return double(differing) / (double(ours.Width()) * ours.Height());
}

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(SvgSuite, CasesKeepPassing) {
  const char* shared = std::getenv("KX_SHARED_DIR");
#ifdef KX_SVG_SHARED_DIR
  if (!shared) shared = KX_SVG_SHARED_DIR;
#endif
  if (!shared) GTEST_SKIP() << "KX_SHARED_DIR is not set";
  fs::path cases = fs::path(shared) / "svg-suite" / "cases";
  if (!fs::is_directory(cases)) GTEST_SKIP() << "no suite at " << cases;
  const char* outDir = std::getenv("KX_SVG_SUITE_OUT");

  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(cases))
    if (e.is_regular_file() && e.path().extension() == ".svg") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());

  std::set<std::string> passing;
  int passed = 0;
  for (const fs::path& f : files) {
    std::string name = fs::relative(f, cases).generic_string();
    fs::path png = f;
    png.replace_extension(".png");
    TBitmap32 ref, ours;
    std::string status;
    double share = 1;
    try {
      LoadBitmap32FromFile(ref, png.string());
      TKxSvgDocument doc(ReadText(f));
      if (!doc.RenderAt(&ours, kSize, kSize, 0, 0, false, 1)) {
        // A document without a root renders nothing: an empty transparent picture.
        ours.SetSize(kSize, kSize);
        ours.Clear(0);
      }
      share = DifferingShare(ours, ref);
      status = share <= kMaxShare ? "pass" : "FAIL";
    } catch (const std::exception& e) {
      status = std::string("ERROR ") + e.what();
    }
    if (status == "pass") {
      passing.insert(name);
      ++passed;
    }
    std::printf("%-4s %7.3f%%  %s\n", status.c_str(), share * 100, name.c_str());
    if (outDir && !ours.Empty()) {
      fs::path out = fs::path(outDir) / name;
      out.replace_extension(".png");
      fs::create_directories(out.parent_path());
      SavePNG(ours, out.string());
    }
  }
  std::printf("passed %d of %zu cases\n", passed, files.size());

  const char* src = std::getenv("KX_SOURCE_DIR");
#ifdef KX_SVG_SOURCE_DIR
  if (!src) src = KX_SVG_SOURCE_DIR;
#endif
  ASSERT_NE(src, nullptr);
  std::ifstream expected(fs::path(src) / "tests/src/svg/svg_suite_expected_passes.txt");
  ASSERT_TRUE(expected.good()) << "missing svg_suite_expected_passes.txt";
  std::string line;
  while (std::getline(expected, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    EXPECT_TRUE(passing.count(line)) << "case no longer passes: " << line;
  }
}

}  // namespace

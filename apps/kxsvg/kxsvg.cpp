// kxsvg: renders SVG documents with the toolkit's SVG engine.
//
//   kxsvg render IN.svg OUT.png [--size WxH] [--time T] [--color #rrggbb]
//   kxsvg render IN.svg... --out-dir DIR [--size WxH] [--time T] [--color #rrggbb]
//   kxsvg frames IN.svg --fps N [--size WxH] [--strip OUT.png | --out-dir DIR] [--color #rrggbb]
//   kxsvg info IN.svg...
//   kxsvg bench --size N --repeat R FILE...
//
// Without --size a document renders at its intrinsic size (256 x 256 when it has none).
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/Bitmap32.h"
#include "gfx/Codecs.h"
#include "gfx/Color32.h"
#include "uKxSvgRender.h"

namespace fs = std::filesystem;

namespace {

// A number as the report prints it: shortest form up to 15 significant digits, 0 for -0 and non-finite values.
std::string FormatNumber(double value) {
  // Comparing with 0 also catches -0, and non-finite values print "0" too. Otherwise to_chars in
  // general format with 15 significant digits gives the shortest text: 1.5 prints "1.5" and 24
  // prints "24".
  if (!std::isfinite(value) || value == 0) return "0";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  return std::string(buf, res.ptr);
}

// Both sides use this when no --size was given and the document has no positive intrinsic width
// and height.
constexpr int kDefaultSize = 256;
constexpr int kMaxFrames = 10000;

// Returns 2 so that each caller can return it directly as the exit status.
int Usage() {
  std::fprintf(stderr,
               "usage:\n"
               "  kxsvg render IN.svg OUT.png [--size WxH] [--time T] [--color #rrggbb]\n"
               "  kxsvg render IN.svg... --out-dir DIR [--size WxH] [--time T] [--color #rrggbb]\n"
               "  kxsvg frames IN.svg --fps N [--size WxH] [--strip OUT.png | --out-dir DIR] [--color #rrggbb]\n"
               "  kxsvg info IN.svg...\n"
               "  kxsvg bench --size N --repeat R FILE...\n");
  return 2;
}

// Reads the whole file in binary mode, so the parser gets the bytes unchanged. Returns false only
// when the file cannot be opened.
bool ReadFile(const std::string& name, std::string& text) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  text = ss.str();
  return true;
}

// W, H and Fps stay 0 when they are not given, and later code reads 0 as "not asked for".
struct TOptions {
  std::vector<std::string> Files;
  int W = 0, H = 0;
  double Time = 0;
  bool UseColor = false;
  TColor32 Color = 0;
  std::string OutDir, Strip;
  double Fps = 0;
  int Repeat = 1;
};

// "64x32" gives 64 by 32, and a single number means a square, so "64" gives 64 by 64. The first
// strtol stops at the x. Sides below 1 or above kSvgMaxRasterSide are refused, and then w and h
// are left untouched.
bool ParseSize(const std::string& s, int& w, int& h) {
  std::size_t x = s.find_first_of("xX");
  char* end = nullptr;
  long a = std::strtol(s.c_str(), &end, 10);
  long b = x == std::string::npos ? a : std::strtol(s.c_str() + x + 1, &end, 10);
  if (a < 1 || b < 1 || a > kSvgMaxRasterSide || b > kSvgMaxRasterSide) return false;
  w = int(a);
  h = int(b);
  return true;
}

// Options may come before, between or after file names. next consumes the following argument as
// the value and fails when none is left. An unknown "--" word fails the whole parse, and anything
// else, even a lone "--", is taken as a file.
bool ParseOptions(int argc, char** argv, int start, TOptions& o) {
  for (int i = start; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&](std::string& v) {
      if (i + 1 >= argc) return false;
      v = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--size") {
      if (!next(v) || !ParseSize(v, o.W, o.H)) return false;
    } else if (a == "--time") {
      if (!next(v)) return false;
      o.Time = std::atof(v.c_str());
    } else if (a == "--color") {
      if (!next(v) || !ParseSvgColor(v, o.Color)) return false;
      o.UseColor = true;
    } else if (a == "--out-dir") {
      if (!next(v)) return false;
      o.OutDir = v;
    } else if (a == "--strip") {
      if (!next(v)) return false;
      o.Strip = v;
    } else if (a == "--fps") {
      if (!next(v)) return false;
      o.Fps = std::atof(v.c_str());
      if (!(o.Fps > 0 && o.Fps <= 1000)) return false;
    } else if (a == "--repeat") {
      if (!next(v)) return false;
      o.Repeat = std::atoi(v.c_str());
      if (o.Repeat < 1) return false;
    } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      return false;
    } else {
      o.Files.push_back(a);
    }
  }
  return true;
}

// The render size: the one asked for, else the document's own size (kept within the raster limit).
void TargetSize(const TKxSvgDocument& doc, const TOptions& o, int& w, int& h) {
  // An explicit --size wins. Otherwise the intrinsic size is scaled down, never up, so that its
  // longer side is at most 4096. An 8000 x 2000 document gives s = 0.512 and renders at 4096 x
  // 1024, and ceil turns 24.5 into 25 rather than 24.
  if (o.W > 0) {
    w = o.W;
    h = o.H;
    return;
  }
  float iw, ih;
  doc.GetOriginalSize(iw, ih);
  if (!(iw > 0 && ih > 0)) {
    w = h = kDefaultSize;
    return;
  }
  double limit = 4096;
  double s = std::min(1.0, limit / std::max(iw, ih));
  w = std::max(1, int(std::ceil(iw * s)));
  h = std::max(1, int(std::ceil(ih * s)));
}

bool RenderOne(const std::string& in, const std::string& out, const TOptions& o) {
  std::string text;
  if (!ReadFile(in, text)) {
    std::fprintf(stderr, "kxsvg: cannot read %s\n", in.c_str());
    return false;
  }
  TKxSvgDocument doc(text);
  int w, h;
  TargetSize(doc, o, w, h);
  TBitmap32 bmp;
  if (!doc.RenderAt(&bmp, w, h, o.Time, o.Color, o.UseColor, 1.0f)) {
    std::fprintf(stderr, "kxsvg: %s: nothing to render\n", in.c_str());
    return false;
  }
  // A SavePNG failure arrives as an exception and becomes a message and a false result, so one bad
  // output does not stop a batch.
  try {
    SavePNG(bmp, out);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kxsvg: %s\n", e.what());
    return false;
  }
  return true;
}

int CmdRender(const TOptions& o) {
  // Without --out-dir the list must be exactly the input then the output. With --out-dir, every
  // listed file is an input.
  if (o.Files.empty()) return Usage();
  if (o.OutDir.empty()) {
    if (o.Files.size() != 2) return Usage();
    return RenderOne(o.Files[0], o.Files[1], o) ? 0 : 1;
  }
  std::error_code ec;
  fs::create_directories(o.OutDir, ec);
  int failures = 0;
  for (const std::string& f : o.Files) {
    // art/a.svg becomes DIR/a.png. Two inputs with the same file name write the same path, and the
    // later one is written last.
    fs::path out = fs::path(o.OutDir) / fs::path(f).filename();
    out.replace_extension(".png");
    if (!RenderOne(f, out.string(), o)) ++failures;
  }
  return failures ? 1 : 0;
}

int CmdFrames(const TOptions& o) {
  if (o.Files.size() != 1 || !(o.Fps > 0)) return Usage();
  std::string text;
  if (!ReadFile(o.Files[0], text)) {
    std::fprintf(stderr, "kxsvg: cannot read %s\n", o.Files[0].c_str());
    return 1;
  }
  TKxSvgDocument doc(text);
  if (!doc.IsValid()) {
    std::fprintf(stderr, "kxsvg: %s: nothing to render\n", o.Files[0].c_str());
    return 1;
  }
  int w, h;
  TargetSize(doc, o, w, h);
  // A static document gives one frame. For an animated one the count is duration times fps rounded
  // up, less 1e-9 so that a product landing just above a whole number does not gain a frame. For
  // example, 1.5 s at 24 fps gives 36 frames, at times 0 to 35/24 s.
  double frames = doc.HasAnimation() ? std::ceil(doc.Duration() * o.Fps - 1e-9) : 1;
  int count = int(std::clamp(frames, 1.0, double(kMaxFrames)));
  TBitmap32 strip, frame;
  if (!o.Strip.empty()) {
    // The product is taken in long long so that it cannot overflow int before it is compared with
    // the raster limit.
    if ((long long)w * count > kSvgMaxRasterSide) {
      std::fprintf(stderr, "kxsvg: a strip of %d frames of width %d is too wide; use --out-dir\n", count, w);
      return 1;
    }
    strip.SetSize(w * count, h);
    strip.Clear(0);
  }
  std::string stem = fs::path(o.Files[0]).stem().string();
  std::string dir = o.OutDir.empty() ? "." : o.OutDir;
  // The folder, "." by default, is created only when frames are written one per file.
  if (o.Strip.empty()) {
    std::error_code ec;
    fs::create_directories(dir, ec);
  }
  try {
    for (int i = 0; i < count; ++i) {
      // Each frame's time comes from its index, so no error accumulates over long runs.
      double t = double(i) / o.Fps;
      // A frame that fails to render ends the command with status 1 and prints no message of its
      // own.
      if (!doc.RenderAt(&frame, w, h, t, o.Color, o.UseColor, 1.0f)) return 1;
      if (!o.Strip.empty()) {
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) strip.SetPixel(i * w + x, y, frame.Pixel(x, y));
      } else {
        char name[64];
        // spin.svg frame 7 becomes spin_0007.png.
        std::snprintf(name, sizeof name, "_%04d.png", i);
        SavePNG(frame, (fs::path(dir) / (stem + name)).string());
      }
    }
    if (!o.Strip.empty()) SavePNG(strip, o.Strip);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kxsvg: %s\n", e.what());
    return 1;
  }
  std::printf("%d frame%s of %dx%d\n", count, count == 1 ? "" : "s", w, h);
  return 0;
}

int CmdInfo(const TOptions& o) {
  if (o.Files.empty()) return Usage();
  int failures = 0;
  for (const std::string& f : o.Files) {
    std::string text;
    if (!ReadFile(f, text)) {
      std::fprintf(stderr, "kxsvg: cannot read %s\n", f.c_str());
      ++failures;
      continue;
    }
    TKxSvgDocument doc(text);
    // An unparsable file is reported on stdout like the normal lines, but it still counts as a
    // failure.
    if (!doc.IsValid()) {
      std::printf("%s: not an SVG document\n", f.c_str());
      ++failures;
      continue;
    }
    float w, h;
    doc.GetOriginalSize(w, h);
    // A line looks like "icon.svg: size 24 x 24, animated, duration 1.5s". The duration appears
    // only for animated documents.
    std::printf("%s: size %s x %s, %s", f.c_str(), FormatNumber(w).c_str(), FormatNumber(h).c_str(),
                doc.HasAnimation() ? "animated" : "static");
    if (doc.HasAnimation()) std::printf(", duration %ss", FormatNumber(doc.Duration()).c_str());
    std::printf("\n");
  }
  return failures ? 1 : 0;
}

int CmdBench(const TOptions& o) {
  // main has already refused non-square sizes, so o.W stands for both sides.
  if (o.Files.empty() || o.W < 1) return Usage();
  std::vector<std::string> texts;
  // All files are read before timing starts, so disk reads are not measured. One unreadable file
  // aborts the bench.
  for (const std::string& f : o.Files) {
    std::string text;
    if (!ReadFile(f, text)) {
      std::fprintf(stderr, "kxsvg: cannot read %s\n", f.c_str());
      return 1;
    }
    texts.push_back(std::move(text));
  }
  TBitmap32 bmp;
  auto start = std::chrono::steady_clock::now();
  long long renders = 0;
  for (const std::string& text : texts) {
    // The timed region includes parsing each document once. Rendering repeats o.Repeat times at
    // time 0 with no recolouring.
    TKxSvgDocument doc(text);
    for (int r = 0; r < o.Repeat; ++r)
      if (doc.RenderAt(&bmp, o.W, o.W, 0, 0, false, 1.0f)) ++renders;
  }
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // Only successful renders are counted. The second line holds the elapsed milliseconds alone.
  std::printf("%lld renders of %zu files at %dx%d\n", renders, texts.size(), o.W, o.W);
  std::printf("%.3f\n", ms);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string cmd = argv[1];
  TOptions o;
  // Options are parsed before the command is examined, so a malformed option prints the usage for
  // every command.
  if (!ParseOptions(argc, argv, 2, o)) return Usage();
  if (cmd == "render") return CmdRender(o);
  if (cmd == "frames") return CmdFrames(o);
  if (cmd == "info") return CmdInfo(o);
  if (cmd == "bench") {
    if (o.W != o.H) return Usage();
    return CmdBench(o);
  }
  return Usage();
}

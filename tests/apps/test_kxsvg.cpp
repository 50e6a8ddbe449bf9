// kxsvg run as a process: exit codes, the files it writes, their sizes and what it prints.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "gfx/Bitmap32.h"
#include "gfx/Codecs.h"
#include "gfx/Color32.h"

namespace fs = std::filesystem;

namespace {

// Code stays -1 when popen fails or when the process ends without a normal exit, so it never
// collides with the tool's own exit codes 0, 1 and 2.
struct TRun {
  int Code = -1;
  std::string Out;
};

// Runs kxsvg with the given arguments (already quoted where needed), capturing stdout and stderr.
TRun RunTool(const std::string& args) {
  TRun r;
  // The executable path is wrapped in single quotes so spaces in it survive the shell, and 2>&1
  // sends error and usage text into Out too.
  const std::string cmd = std::string("'") + KXSVG_EXE + "' " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 512> buf{};
  while (std::fgets(buf.data(), int(buf.size()), p)) r.Out += buf.data();
  const int status = pclose(p);
  // A process killed by a signal gives -1 here rather than a WEXITSTATUS value that would mean
  // nothing.
  r.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

class KxsvgTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is named after the process id, so test processes running in parallel never share
    // files; TearDown removes it after each test.
    FDir = fs::temp_directory_path() / ("kxsvg_test_" + std::to_string(::getpid()));
    fs::create_directories(FDir);
    Write("square.svg",
          "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
          "<rect x='0' y='0' width='10' height='10' fill='#0000ff'/></svg>");
    // One second of a rectangle sliding right.
    Write("slide.svg",
          "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'>"
          "<rect width='4' height='8' fill='black'><animate attributeName='x' from='0' to='4' dur='1s'/>"
          "</rect></svg>");
    Write("broken.svg", "this is not markup");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(FDir, ec);
  }
  // Returns the full path single-quoted for the shell command line, so file names used with it
  // must not contain a single quote.
  std::string P(const std::string& name) const { return "'" + (FDir / name).string() + "'"; }
  void Write(const std::string& name, const std::string& text) {
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before the tool reads it.
    std::ofstream(FDir / name, std::ios::binary) << text;
  }
  void Load(const std::string& name, TBitmap32& out) {
    LoadBitmap32FromFile(out, (FDir / name).string());
  }
  fs::path FDir;
};

TEST_F(KxsvgTool, RendersAtIntrinsicOrRequestedSizeAndRecolours) {
  ASSERT_EQ(RunTool("render " + P("square.svg") + " " + P("a.png")).Code, 0);
  TBitmap32 a;
  Load("a.png", a);
  ASSERT_EQ(a.Width(), 20);
  ASSERT_EQ(a.Height(), 10);
  EXPECT_EQ(a.Pixel(5, 5), 0xFF0000FFu);       // inside the blue square
  EXPECT_EQ(AlphaComponent(a.Pixel(15, 5)), 0);  // transparent beside it

  // At --size 40x20 the document is scaled by 2, so the 10x10 square covers x 0..19 and (10,10)
  // lies inside it, now red.
  ASSERT_EQ(RunTool("render " + P("square.svg") + " " + P("b.png") + " --size 40x20 --color '#ff0000'").Code, 0);
  TBitmap32 b;
  Load("b.png", b);
  ASSERT_EQ(b.Width(), 40);
  ASSERT_EQ(b.Height(), 20);
  EXPECT_EQ(b.Pixel(10, 10), 0xFFFF0000u);
}

TEST_F(KxsvgTool, RendersManyFilesIntoAFolderAndCountsFailures) {
  const TRun r = RunTool("render " + P("square.svg") + " " + P("broken.svg") + " " + P("missing.svg") +
                     " --out-dir " + P("out"));
  // One readable input and two failing ones give exit code 1, yet square.png is still written; the
  // failures write nothing.
  EXPECT_EQ(r.Code, 1);
  EXPECT_TRUE(fs::exists(FDir / "out" / "square.png"));
  EXPECT_FALSE(fs::exists(FDir / "out" / "broken.png"));
  EXPECT_NE(r.Out.find("cannot read"), std::string::npos) << r.Out;
}

TEST_F(KxsvgTool, FramesFollowTheAnimationClock) {
  // A 1s animation at 4 fps gives 4 frames, laid side by side in a strip 4 * 8 = 32 pixels wide.
  const TRun r = RunTool("frames " + P("slide.svg") + " --fps 4 --strip " + P("strip.png"));
  ASSERT_EQ(r.Code, 0) << r.Out;
  EXPECT_NE(r.Out.find("4 frames of 8x8"), std::string::npos) << r.Out;
  TBitmap32 s;
  Load("strip.png", s);
  ASSERT_EQ(s.Width(), 32);
  // Frame i shows the rectangle's left edge at x = 4 * i / 4 = i.
  for (int i = 0; i < 4; ++i) {
    // Frame i starts at x = i * 8. For example, in frame 2 the pixel at x = 18 must be opaque and
    // the one at x = 17 transparent.
    EXPECT_EQ(AlphaComponent(s.Pixel(i * 8 + i, 4)), 255) << "frame " << i;
    if (i > 0) {
      EXPECT_EQ(AlphaComponent(s.Pixel(i * 8 + i - 1, 4)), 0) << "frame " << i;
    }
  }
}

TEST_F(KxsvgTool, InfoDescribesDocuments) {
  const TRun r = RunTool("info " + P("square.svg") + " " + P("slide.svg") + " " + P("broken.svg"));
  EXPECT_EQ(r.Code, 1);  // one of them is no SVG document
  EXPECT_NE(r.Out.find("square.svg: size 20 x 10, static"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("slide.svg: size 8 x 8, animated, duration 1s"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("broken.svg: not an SVG document"), std::string::npos) << r.Out;
}

TEST_F(KxsvgTool, BadArgumentsPrintUsage) {
  // Every case must give exit code 2 and print usage, which keeps argument errors apart from
  // per-file failures, which give 1.
  const char* cases[] = {"", "render", "render only-one.svg", "render a.svg b.png --size 0x5",
                         "render a.svg b.png --size 99999x5", "render a.svg b.png --bogus",
                         "frames a.svg", "frames a.svg --fps 0", "bench --size 8x9 --repeat 1 a.svg",
                         "colour a.svg"};
  for (const char* args : cases) {
    const TRun r = RunTool(args);
    EXPECT_EQ(r.Code, 2) << args;
    EXPECT_NE(r.Out.find("usage:"), std::string::npos) << args;
  }
}

}  // namespace

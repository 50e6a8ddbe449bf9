// The HTML markup engine parses the whole caption on every call (measure, draw, hit-test at each
// mouse move). A popup-list caption, a styled paragraph, and captions of growing length with a tag
// every few characters: the cost per byte must stay flat as the caption grows.
#include <benchmark/benchmark.h>

#include <string>

#include "gfx/Bitmap32.h"
#include "uKxSkinHtmlLabel.h"
#include "vcl/Canvas.h"

namespace {

const char* const kPopupCaption = "<a href=\"Flag1\"><font color=\"$00D78661\">Select all</font></a>";
const char* const kParagraph =
    "<B>Bold</B>, <I>italic</I>, <FONT COLOR=clRed SIZE=3>red</FONT> and <A HREF='x'>a link</A><BR>"
    "H<SUB>2</SUB>O, x<SUP>2</SUP> &amp; &copy;<HR>end";

std::string LongCaption(int pieces) {
  std::string s;
  for (int i = 0; i < pieces; ++i) s += (i % 2) ? "<B>ab</B>" : "<I>cd</I>";
  return s;
}

void BM_HtmlMeasure(benchmark::State& state) {
  TCanvas canvas;
  const std::string text = state.range(0) == 0 ? kPopupCaption : kParagraph;
  for (auto _ : state) {
    benchmark::DoNotOptimize(HTMLTextWidth(&canvas, TRect{}, TOwnerDrawState{}, text));
    benchmark::DoNotOptimize(HTMLTextHeight(&canvas, text));
  }
}
BENCHMARK(BM_HtmlMeasure)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_HtmlDraw(benchmark::State& state) {
  TBitmap32 bmp(400, 80);
  TCanvas canvas(&bmp);
  canvas.Brush()->SetStyle(bsClear);
  for (auto _ : state) HTMLDrawText(&canvas, Rect(0, 0, 400, 80), TOwnerDrawState{}, kParagraph);
}
BENCHMARK(BM_HtmlDraw)->Unit(benchmark::kMicrosecond);

void BM_HtmlHitTest(benchmark::State& state) {
  TCanvas canvas;
  std::string link;
  for (auto _ : state)
    benchmark::DoNotOptimize(IsHyperLink(&canvas, Rect(0, 0, 400, 80), kParagraph, clRed, link, 150, 6));
}
BENCHMARK(BM_HtmlHitTest)->Unit(benchmark::kMicrosecond);

// Linear in the caption's length: items per second stay about the same from 1 KB to 64 KB.
void BM_HtmlMeasureLong(benchmark::State& state) {
  TCanvas canvas;
  const std::string text = LongCaption(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(HTMLTextWidth(&canvas, TRect{}, TOwnerDrawState{}, text));
  state.SetBytesProcessed(state.iterations() * std::int64_t(text.size()));
}
BENCHMARK(BM_HtmlMeasureLong)->RangeMultiplier(8)->Range(128, 8192)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

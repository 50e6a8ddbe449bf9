// Fuzz target for the HTML label's markup engine: draw, measure and hit-test on a small bitmap.
// The first bytes choose the drawing state, the mouse position and the sub/superscript ratio; the
// rest is the markup. Besides not crashing, the measured extent must stay within its bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gfx/Bitmap32.h"
#include "uKxSkinHtmlLabel.h"
#include "vcl/Canvas.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t head[4] = {0, 0, 0, 0};
  std::size_t skip = size >= 4 ? 4 : 0;
  for (std::size_t i = 0; i < skip; ++i) head[i] = data[i];
  const std::string text(reinterpret_cast<const char*>(data + skip), size - skip);

  TOwnerDrawState state;
  if (head[0] & 1) state.Include(odSelected);
  if (head[0] & 2) state.Include(odDisabled);
  const int mx = head[1] % 96, my = head[2] % 48;
  const double ratios[] = {DefaultSuperSubScriptRatio, 0.0, 0.5, 1.5, 1e9, -3.0};
  const double ratio = ratios[head[3] % 6];

  TBitmap32 bmp(80, 40);
  bmp.Clear(0xFFFFFFFFu);
  TCanvas canvas(&bmp);
  canvas.Font()->SetSize(8 + head[0] % 16);
  if (head[0] & 4) canvas.Brush()->SetStyle(bsClear);
  const TRect r = Rect(2, 2, 78, 38);

  int w = 0, h = 0;
  bool hit = false;
  std::string link;
  for (TKxSkinHTMLCalcType mode : {htmlShow, htmlCalcWidth, htmlCalcHeight, htmlHyperLink}) {
    HTMLDrawTextEx(&canvas, r, state, text, w, h, mode, mx, my, hit, link, ratio, clRed);
    if (w < 0 || h < 0 || w > KxHtmlMaxExtent || h > KxHtmlMaxExtent) std::abort();
    if (!hit && !link.empty()) std::abort();
  }
  const int tw = HTMLTextWidth(&canvas, r, state, text, ratio);
  const int th = HTMLTextHeight(&canvas, text, ratio);
  if (tw > KxHtmlMaxExtent || th > KxHtmlMaxExtent + 1) std::abort();
  IsHyperLink(&canvas, r, text, clBlue, link, mx, my);
  return 0;
}

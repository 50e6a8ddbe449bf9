// TBitmap32: storage, properties, change notification, pixels and fills.
#include "gfx/Bitmap32.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "ColorMath.h"

namespace {
// Largest pixel count a bitmap may hold (1 GiB of pixels).
constexpr long long kMaxPixels = 1LL << 28;
}  // namespace

// A new bitmap starts with a nearest-neighbour resampler, so FResampler is never null;
// SetResampler and both move operations keep that rule.
TBitmap32::TBitmap32() : FResampler(std::make_unique<TNearestResampler>()) {}

// Delegates to the default constructor first so the resampler exists before SetSize runs; SetSize
// throws std::length_error for an oversized request.
TBitmap32::TBitmap32(int width, int height) : TBitmap32() { SetSize(width, height); }

TBitmap32::TBitmap32(TBitmap32&& o) noexcept
    : OnChange(std::move(o.OnChange)),
      FWidth(o.FWidth),
      FHeight(o.FHeight),
      FBits(std::move(o.FBits)),
      FClipRect(o.FClipRect),
      FDrawMode(o.FDrawMode),
      FCombineMode(o.FCombineMode),
      FMasterAlpha(o.FMasterAlpha),
      FOuterColor(o.FOuterColor),
      FResampler(std::move(o.FResampler)),
      FUpdateCount(o.FUpdateCount),
      FChangedInUpdate(o.FChangedInUpdate) {
  // The moved-from bitmap is left as a valid empty bitmap with its own fresh resampler and no
  // pending update, so it can be resized or destroyed normally.
  o.FWidth = o.FHeight = 0;
  o.FClipRect = TRect{};
  o.FResampler = std::make_unique<TNearestResampler>();
  o.FUpdateCount = 0;
  o.FChangedInUpdate = false;
}

TBitmap32& TBitmap32::operator=(TBitmap32&& o) noexcept {
  // Self-move returns at once; otherwise the fields would be taken from and then reset on the same
  // object, losing the pixels.
  if (this == &o) return *this;
  OnChange = std::move(o.OnChange);
  FWidth = o.FWidth;
  FHeight = o.FHeight;
  FBits = std::move(o.FBits);
  FClipRect = o.FClipRect;
  FDrawMode = o.FDrawMode;
  FCombineMode = o.FCombineMode;
  FMasterAlpha = o.FMasterAlpha;
  FOuterColor = o.FOuterColor;
  FResampler = std::move(o.FResampler);
  FUpdateCount = o.FUpdateCount;
  FChangedInUpdate = o.FChangedInUpdate;
  o.FWidth = o.FHeight = 0;
  o.FBits.clear();
  o.FClipRect = TRect{};
  o.FResampler = std::make_unique<TNearestResampler>();
  o.FUpdateCount = 0;
  o.FChangedInUpdate = false;
  return *this;
}

TBitmap32::~TBitmap32() = default;

void TBitmap32::SetSize(int width, int height) {
  // Negative sizes are clamped to zero and a zero side empties both, so SetSize(-5, 10) gives a 0
  // x 0 bitmap whose storage is released.
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == 0 || height == 0) width = height = 0;
  long long count = static_cast<long long>(width) * static_cast<long long>(height);
  // The product is formed in 64 bits and checked before any member changes, so an oversized
  // request throws and leaves the bitmap as it was.
  if (count > kMaxPixels) throw std::length_error("TBitmap32::SetSize: bitmap too large");
  // An unchanged size returns without touching pixels, clip rectangle or listeners; any real
  // resize resets the clip to the full bitmap.
  if (width == FWidth && height == FHeight) return;
  FBits.resize(static_cast<std::size_t>(count));
  if (count == 0) FBits.shrink_to_fit();
  FWidth = width;
  FHeight = height;
  FClipRect = BoundsRect();
  Changed();
}

void TBitmap32::SetClipRect(const TRect& r) {
  // The clip is kept inside the bitmap; a rectangle that misses it leaves an empty clip, and the
  // clipped pixel and fill calls here then change nothing. No notification is sent.
  TRect c;
  IntersectRect(c, r, BoundsRect());
  FClipRect = c;
}

void TBitmap32::ResetClipRect() { FClipRect = BoundsRect(); }

// ---- properties ----

void TBitmap32::SetDrawMode(TDrawMode m) {
  if (m == FDrawMode) return;
  FDrawMode = m;
  Changed();
}

void TBitmap32::SetCombineMode(TCombineMode m) {
  if (m == FCombineMode) return;
  FCombineMode = m;
  Changed();
}

void TBitmap32::SetMasterAlpha(int a) {
  // Values are clamped first, so 300 is stored as 255 and a later call with 255 notifies nothing.
  a = std::clamp(a, 0, 255);
  if (a == FMasterAlpha) return;
  FMasterAlpha = a;
  Changed();
}

void TBitmap32::SetOuterColor(TColor32 c) {
  if (c == FOuterColor) return;
  FOuterColor = c;
  Changed();
}

void TBitmap32::SetResampler(std::unique_ptr<TCustomResampler> r) {
  // A null resampler falls back to nearest-neighbour; unlike the other setters this notifies even
  // when nothing differs.
  FResampler = r ? std::move(r) : std::make_unique<TNearestResampler>();
  Changed();
}

void TBitmap32::CopyPropertiesTo(TBitmap32& dst) const {
  if (&dst == this) return;
  // The bracket folds the setter notifications into at most one on dst, sent by EndUpdate only if
  // some setter changed a value. The resampler is cloned so each bitmap owns its own.
  dst.BeginUpdate();
  dst.SetDrawMode(FDrawMode);
  dst.SetCombineMode(FCombineMode);
  dst.SetMasterAlpha(FMasterAlpha);
  dst.SetOuterColor(FOuterColor);
  dst.SetResampler(FResampler->Clone());
  dst.EndUpdate();
}

void TBitmap32::Assign(const TBitmap32& src) {
  if (&src == this) return;
  BeginUpdate();
  src.CopyPropertiesTo(*this);
  SetSize(src.FWidth, src.FHeight);
  FBits = src.FBits;
  // SetSize skips the clip reset and its notification when the size already matches, so both are
  // done here; inside the bracket all changes still give one notification.
  FClipRect = BoundsRect();
  Changed();
  EndUpdate();
}

// ---- change notification ----

void TBitmap32::EndUpdate() {
  // Unmatched EndUpdate calls are ignored; only the outermost one sends the single deferred
  // notification, and only if something changed meanwhile.
  if (FUpdateCount <= 0) return;
  if (--FUpdateCount == 0 && FChangedInUpdate) {
    FChangedInUpdate = false;
    Changed();
  }
}

void TBitmap32::Changed() {
  if (FUpdateCount > 0) {
    FChangedInUpdate = true;
    return;
  }
  if (OnChange) OnChange(*this);
}

// ---- pixels ----

TColor32 TBitmap32::PixelS(int x, int y) const {
  // Reads are checked against the whole bitmap, not the clip rectangle; outside it FOuterColor is
  // returned.
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return FOuterColor;
  return Pixel(x, y);
}

void TBitmap32::SetPixelS(int x, int y, TColor32 c) {
  if (!FClipRect.Contains(x, y)) return;
  SetPixel(x, y, c);
}

void TBitmap32::SetPixelT(int x, int y, TColor32 c) {
  // No bounds or clip check: x and y must lie inside the bitmap. The colour is combined with
  // FMasterAlpha first, then composited over the existing pixel.
  TColor32& p = ScanLine(y)[x];
  p = gfxmath::Over(gfxmath::ScaleAlpha(c, std::uint32_t(FMasterAlpha)), p);
}

void TBitmap32::SetPixelTS(int x, int y, TColor32 c) {
  if (!FClipRect.Contains(x, y)) return;
  SetPixelT(x, y, c);
}

// ---- fills ----

void TBitmap32::Clear() { Clear(clTransparent32); }

void TBitmap32::Clear(TColor32 c) {
  // Zero takes the memset path; the empty check keeps it off an empty buffer. Listeners are
  // notified even for an empty bitmap.
  if (c == 0 && !FBits.empty())
    std::memset(FBits.data(), 0, FBits.size() * sizeof(TColor32));  // the library's widest stores
  else
    std::fill(FBits.begin(), FBits.end(), c);
  Changed();
}

void TBitmap32::FillRect(int x1, int y1, int x2, int y2, TColor32 c) {
  // Unclipped with an exclusive end, so the box must lie inside the bitmap; an empty or inverted
  // box returns without notifying.
  if (x2 <= x1 || y2 <= y1) return;
  for (int y = y1; y < y2; ++y) std::fill(ScanLine(y) + x1, ScanLine(y) + x2, c);
  Changed();
}

namespace {
// Clips (x1, y1)-(x2, y2) (exclusive end) to clip; false when nothing is left.
bool ClipBox(const TRect& clip, int& x1, int& y1, int& x2, int& y2) {
  // Example: clip (0, 0, 100, 50) and box (-10, 20, 30, 80) become (0, 20, 30, 50); a box wholly
  // outside gives false.
  x1 = std::max(x1, clip.Left);
  y1 = std::max(y1, clip.Top);
  x2 = std::min(x2, clip.Right);
  y2 = std::min(y2, clip.Bottom);
  return x2 > x1 && y2 > y1;
}
}  // namespace

void TBitmap32::FillRectS(int x1, int y1, int x2, int y2, TColor32 c) {
  if (!ClipBox(FClipRect, x1, y1, x2, y2)) return;
  FillRect(x1, y1, x2, y2, c);
}

void TBitmap32::FillRectT(int x1, int y1, int x2, int y2, TColor32 c) {
  if (x2 <= x1 || y2 <= y1) return;
  // The alpha after master alpha picks the path: 0 draws and reports nothing, 255 becomes a plain
  // FillRect, anything between is blended pixel by pixel.
  TColor32 f = gfxmath::ScaleAlpha(c, std::uint32_t(FMasterAlpha));
  std::uint32_t fa = f >> 24;
  if (fa == 0) return;
  if (fa == 255) {
    FillRect(x1, y1, x2, y2, f);
    return;
  }
  for (int y = y1; y < y2; ++y) {
    TColor32* p = ScanLine(y);
    for (int x = x1; x < x2; ++x) p[x] = gfxmath::Over(f, p[x]);
  }
  Changed();
}

void TBitmap32::FillRectTS(int x1, int y1, int x2, int y2, TColor32 c) {
  if (!ClipBox(FClipRect, x1, y1, x2, y2)) return;
  FillRectT(x1, y1, x2, y2, c);
}

void TBitmap32::FrameRectS(int x1, int y1, int x2, int y2, TColor32 c) {
  if (x2 <= x1 || y2 <= y1) return;
  // The lines get x2 - 1 and y2 - 2 as last coordinates; the bottom line needs two rows and the
  // sides cover only the rows between, so each corner is drawn once: for (0, 0, 3, 3) the sides
  // are just (0, 1) and (2, 1). One notification for all.
  BeginUpdate();
  HorzLineS(x1, y1, x2 - 1, c);
  if (y2 - 1 > y1) HorzLineS(x1, y2 - 1, x2 - 1, c);
  if (y2 - 2 > y1) {
    VertLineS(x1, y1 + 1, y2 - 2, c);
    if (x2 - 1 > x1) VertLineS(x2 - 1, y1 + 1, y2 - 2, c);
  }
  EndUpdate();
}

void TBitmap32::FrameRectTS(int x1, int y1, int x2, int y2, TColor32 c) {
  if (x2 <= x1 || y2 <= y1) return;
  // Same layout as FrameRectS; drawing each corner once matters here, since a pixel blended twice
  // with a translucent colour would come out stronger than the rest of the frame.
  BeginUpdate();
  HorzLineTS(x1, y1, x2 - 1, c);
  if (y2 - 1 > y1) HorzLineTS(x1, y2 - 1, x2 - 1, c);
  if (y2 - 2 > y1) {
    VertLineTS(x1, y1 + 1, y2 - 2, c);
    if (x2 - 1 > x1) VertLineTS(x2 - 1, y1 + 1, y2 - 2, c);
  }
  EndUpdate();
}

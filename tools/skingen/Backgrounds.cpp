/*
 * Paints the skin background pictures and saves them as JPEG files. Each picture starts with a
 * vertical gradient. Transparent layers are then drawn (a glow, far leaves or hills, sharp near
 * shapes), some are blurred, and each is blended on in back-to-front order through Compose. A
 * seeded generator supplies every random position, size and angle, so each function draws the same
 * picture for the same size on every run.
 */
#include "Backgrounds.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "gfx/Codecs.h"
#include "gfx/Color32.h"
#include "gfx/Polygons.h"

namespace skinart {

namespace {

constexpr float kPi = 3.14159265f;

// A small deterministic generator, so the pictures are the same on every build.
class TRandom {
 public:
  explicit TRandom(std::uint32_t seed) : FState(seed) {}
  // Linear congruential step in uint32 arithmetic, which wraps modulo 2^32. Next keeps the top 24
  // bits and divides by 2^24, so results lie in [0, 1) and fit a float exactly.
  float Next() {  // 0..1
    FState = FState * 1664525u + 1013904223u;
    return float(FState >> 8) / float(1u << 24);
  }
  float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }

 private:
  std::uint32_t FState;
};

// Interpolates every channel, alpha included, and rounds. t = 0 gives a and t = 1 gives b; a red
// of 100 going to 200 at t = 0.25 gives 125.
TColor32 Mix(TColor32 a, TColor32 b, float t) {
  auto ch = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
  return Color32(ch(RedComponent(a), RedComponent(b)), ch(GreenComponent(a), GreenComponent(b)),
                 ch(BlueComponent(a), BlueComponent(b)), ch(AlphaComponent(a), AlphaComponent(b)));
}

void VerticalGradient(TBitmap32& b, TColor32 top, TColor32 bottom) {
  const int h = b.Height();
  // Row y takes t = y / (h - 1), so the last row is exactly bottom. A one-row bitmap would divide
  // by zero, so it takes top instead.
  for (int y = 0; y < h; ++y)
    b.FillRectS(0, y, b.Width(), y + 1, Mix(top, bottom, h > 1 ? float(y) / float(h - 1) : 0.f));
}

// A soft round glow: alpha falls off with the square of the distance from the centre.
void Glow(TBitmap32& b, float cx, float cy, float r, TColor32 c) {
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      // Distance from the pixel centre, measured in radii. Pixels at or beyond the radius are left
      // as they were. Alpha is 150 * (1 - d)^2, which is 150 at the centre and 38 halfway out.
      const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / r;
      if (d >= 1.f) continue;
      b.SetPixel(x, y, SetAlpha(c, int(std::lround(150.f * (1.f - d) * (1.f - d)))));
    }
}

// A leaf: two curved edges meeting at the tip and the stem, with a mid rib and side veins.
struct TLeaf {
  float X, Y, Length, Width, Angle;  // base point, size, direction in degrees
  TColor32 Fill, Edge, Vein;
};

// Maps leaf coordinates (u along the leaf from its base, v across it) into the bitmap by rotating
// through Angle about (X, Y).
TFloatPoint Rot(const TLeaf& l, float u, float v) {
  const float a = l.Angle * kPi / 180.f;
  const float c = std::cos(a), s = std::sin(a);
  return FloatPoint(l.X + u * c - v * s, l.Y + u * s + v * c);
}

TArrayOfFloatPoint LeafOutline(const TLeaf& l) {
  TArrayOfFloatPoint pts;
  const int n = 40;
  // The half-width is sin(t pi) * (1 - 0.35 t) * Width / 2. It is zero at stem and tip and tapers
  // toward the tip; at t = 0.5 it is 0.4125 Width.
  for (int i = 0; i <= n; ++i) {  // one side from stem to tip
    const float t = float(i) / n;
    pts.push_back(Rot(l, t * l.Length, std::sin(t * kPi) * (1.f - 0.35f * t) * l.Width * 0.5f));
  }
  // Runs from 39 down to 1 so that the stem and tip points, which both sides share, are not
  // repeated. The outline holds 80 points.
  for (int i = n - 1; i > 0; --i) {  // and back along the other side
    const float t = float(i) / n;
    pts.push_back(Rot(l, t * l.Length, -std::sin(t * kPi) * (1.f - 0.35f * t) * l.Width * 0.5f));
  }
  return pts;
}

void DrawLeaf(TBitmap32& b, const TLeaf& l) {
  const TArrayOfFloatPoint outline = LeafOutline(l);
  TLinearGradientPolygonFiller shade;
  shade.StartPoint = Rot(l, 0, -l.Width * 0.5f);
  shade.EndPoint = Rot(l, 0, l.Width * 0.5f);
  shade.Stops = {{0.f, l.Fill}, {1.f, Mix(l.Fill, l.Edge, 0.55f)}};
  PolygonFS(b, outline, shade);
  PolylineFS(b, outline, SetAlpha(l.Edge, 120), true, 1.2f);
  PolylineFS(b, {Rot(l, -l.Length * 0.12f, 0), Rot(l, l.Length * 0.96f, 0)}, l.Vein, false, 1.6f);
  for (int i = 1; i <= 6; ++i) {
    // Six vein pairs leave the rib at t = 0.25 through 0.90. Each slants forward by 0.09 of the
    // length to 80 % of the local half-width, one on each side.
    const float t = 0.12f + 0.13f * float(i);
    const float half = std::sin(t * kPi) * (1.f - 0.35f * t) * l.Width * 0.5f * 0.8f;
    for (float side : {1.f, -1.f})
      PolylineFS(b, {Rot(l, t * l.Length, 0), Rot(l, (t + 0.09f) * l.Length, side * half)},
                 SetAlpha(l.Vein, 150), false, 1.0f);
  }
}

// Layers drawn on transparent bitmaps so that a far layer can be blurred before it is placed.
void Compose(TBitmap32& dst, const TBitmap32& layer) {
  // Drawing from a separate bitmap sets the blend mode without changing the const layer passed in.
  TBitmap32 copy;
  copy.Assign(layer);
  copy.SetDrawMode(dmBlend);
  copy.DrawTo(dst, 0, 0);
}

}  // namespace

void DrawLeafBackground(TBitmap32& out, int width, int height) {
  out.SetSize(width, height);
  VerticalGradient(out, Color32(226, 244, 236), Color32(168, 214, 178));
  // Every Range call depends on how many came before it, so adding or reordering a draw moves all
  // the leaves that follow.
  TRandom rnd(20261213u);

  TBitmap32 light;
  light.SetSize(width, height);
  light.Clear(0);
  Glow(light, width * 0.78f, height * 0.18f, height * 0.55f, Color32(255, 252, 228));
  FastBlur(light, 24.f);
  Compose(out, light);

  // Far leaves: pale and out of focus.
  TBitmap32 far;
  far.SetSize(width, height);
  far.Clear(0);
  for (int i = 0; i < 26; ++i) {
    // A braced list is evaluated left to right, so X, Y, Length and Angle draw their random values
    // in that order. Width is filled in afterwards from Length.
    TLeaf l{rnd.Range(-40.f, float(width)), rnd.Range(-40.f, float(height)), rnd.Range(90.f, 170.f),
            0, rnd.Range(0.f, 360.f), Color32(120, 190, 120, 150), Color32(70, 140, 80, 150),
            Color32(200, 235, 200, 110)};
    l.Width = l.Length * rnd.Range(0.38f, 0.5f);
    DrawLeaf(far, l);
  }
  FastBlur(far, 6.f);
  Compose(out, far);

  // Near leaves sweep in from the left and the bottom edge, sharp.
  TBitmap32 near;
  near.SetSize(width, height);
  near.Clear(0);
  const TColor32 greens[] = {Color32(76, 160, 72), Color32(98, 178, 80), Color32(58, 138, 66),
                             Color32(120, 190, 92)};
  for (int i = 0; i < 14; ++i) {
    // Even leaves start near the left edge, angled between -40 and 30 degrees. Odd ones start
    // along the bottom, angled between -150 and -30.
    const bool fromLeft = i % 2 == 0;
    TLeaf l{};
    l.X = fromLeft ? rnd.Range(-30.f, width * 0.18f) : rnd.Range(0.f, float(width));
    l.Y = fromLeft ? rnd.Range(0.f, float(height)) : rnd.Range(height * 0.8f, height + 20.f);
    l.Length = rnd.Range(150.f, 260.f);
    l.Width = l.Length * rnd.Range(0.36f, 0.46f);
    l.Angle = fromLeft ? rnd.Range(-40.f, 30.f) : rnd.Range(-150.f, -30.f);
    l.Fill = greens[i % 4];
    l.Edge = Color32(34, 96, 48);
    l.Vein = Color32(214, 240, 190);
    DrawLeaf(near, l);
  }
  Compose(out, near);
}

void DrawDuskBackground(TBitmap32& out, int width, int height) {
  out.SetSize(width, height);
  VerticalGradient(out, Color32(64, 84, 150), Color32(250, 186, 140));
  TBitmap32 sun;
  sun.SetSize(width, height);
  sun.Clear(0);
  Glow(sun, width * 0.3f, height * 0.62f, height * 0.5f, Color32(255, 226, 170));
  PolygonFS(sun, Circle(width * 0.3f, height * 0.62f, height * 0.07f), Color32(255, 240, 214));
  FastBlur(sun, 10.f);
  Compose(out, sun);
  TRandom rnd(7u);
  const TColor32 hills[] = {Color32(150, 112, 150), Color32(112, 84, 128), Color32(78, 60, 104),
                            Color32(48, 40, 76)};
  for (int layer = 0; layer < 4; ++layer) {
    TArrayOfFloatPoint pts;
    // Each later layer sits lower (base from 0.58 to 0.91 of the height), swings more and is
    // darker, and is blended over the earlier ones.
    const float base = height * (0.58f + 0.11f * layer);
    const float amp = height * (0.05f + 0.02f * layer);
    const float phase = rnd.Range(0.f, 2 * kPi), freq = rnd.Range(1.2f, 2.4f);
    // The outline begins and ends at the bottom corners, so the filled polygon closes along the
    // bottom edge.
    pts.push_back(FloatPoint(0, float(height)));
    for (int x = 0; x <= width; x += 8)
      pts.push_back(FloatPoint(float(x), base - amp * std::sin(phase + freq * 2 * kPi * x / width) -
                                              amp * 0.4f * std::sin(phase * 2 + 5.3f * kPi * x / width)));
    pts.push_back(FloatPoint(float(width), float(height)));
    TBitmap32 hill;
    hill.SetSize(width, height);
    hill.Clear(0);
    PolygonFS(hill, pts, hills[layer]);
    // Only the two farthest layers are blurred, by 3 and 1.5.
    if (layer < 2) FastBlur(hill, float(2 - layer) * 1.5f);
    Compose(out, hill);
  }
}

bool WriteBackgrounds(const std::string& folder) {
  try {
    std::filesystem::create_directories(folder);
    TBitmap32 b;
    DrawLeafBackground(b, 1280, 800);
    SaveJPEG(b, (std::filesystem::path(folder) / "skin_bk_leaf.jpg").string(), 90);
    // A small one, for the fills that show the picture's size (tiled, faded at its edges).
    DrawLeafBackground(b, 480, 300);
    SaveJPEG(b, (std::filesystem::path(folder) / "skin_bk_leaf_small.jpg").string(), 90);
    DrawDuskBackground(b, 1280, 800);
    SaveJPEG(b, (std::filesystem::path(folder) / "skin_bk_dusk.jpg").string(), 90);
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kx_skingen: %s\n", e.what());
    return false;
  }
}

}  // namespace skinart

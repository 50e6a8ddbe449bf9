// Renders a sheet of the graphics primitives to a PNG: anti-aliased fills and strokes, joins and
// caps, dashes, gradients, blending over transparency, blur, text (Latin and Chinese) and the
// nine-block stretch of a skin-like image.
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

#include "gfx/Bitmap32.h"
#include "gfx/Codecs.h"
#include "gfx/Polygons.h"
#include "gfx/Text.h"
#include "uKxComm.h"

namespace {

constexpr TColor32 kText = Color32(40, 48, 56);
constexpr TColor32 kAccent = Color32(70, 196, 255);
constexpr TColor32 kAccentDark = Color32(38, 150, 214);
constexpr TColor32 kBorder = Color32(197, 208, 218);

void Label(TBitmap32& sheet, int x, int y, const std::string& text) {
  TFontDesc f;
  f.Size = 9;
  f.Bold = true;
  DrawTextLine(sheet, f, x, y, text, kText);
}

// Alternates white and grey squares counted from r's corner. With cell 8, pixel (9, 0) inside r
// lies in square 1 + 0, which is odd, so it is grey.
void Checker(TBitmap32& b, const TRect& r, int cell) {
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x)
      b.SetPixelS(x, y, (((x - r.Left) / cell + (y - r.Top) / cell) & 1) ? Color32(204, 204, 204) : clWhite32);
}

// Five points 4π/5 apart, starting straight up, trace a self-crossing pentagram. Even-odd leaves
// the centre pentagon empty, and non-zero fills it.
TArrayOfFloatPoint Star(float cx, float cy, float r) {
  TArrayOfFloatPoint p;
  for (int i = 0; i < 5; ++i) {
    double a = -M_PI / 2 + i * 4 * M_PI / 5;
    p.push_back({float(cx + r * std::cos(a)), float(cy + r * std::sin(a))});
  }
  return p;
}

void FillsPanel(TBitmap32& s, int ox, int oy) {
  Label(s, ox, oy, "Fills: even-odd, non-zero, circle, round rect, gradient");
  oy += 24;
  PolygonFS(s, Star(ox + 60, oy + 60, 55), kAccentDark, pfAlternate);
  PolygonFS(s, Star(ox + 180, oy + 60, 55), kAccentDark, pfWinding);
  PolygonFS(s, Circle(ox + 300, oy + 60, 50), SetAlpha(kAccent, 200));
  PolygonFS(s, RoundRect(FloatRect(ox + 370, oy + 15, ox + 500, oy + 105), 12), Color32(46, 170, 90));
  // The gradient spans exactly the x range of the rounded rectangle it fills, so the colour
  // changes only with x and all three stops show.
  TLinearGradientPolygonFiller g;
  g.StartPoint = {float(ox + 520), float(oy)};
  g.EndPoint = {float(ox + 660), float(oy)};
  g.Stops = {{0.f, Color32(232, 17, 35)}, {0.5f, Color32(245, 166, 35)}, {1.f, kAccent}};
  PolygonFS(s, RoundRect(FloatRect(ox + 520, oy + 15, ox + 660, oy + 105), 20), g);
}

void StrokesPanel(TBitmap32& s, int ox, int oy) {
  Label(s, ox, oy, "Strokes: miter / round / bevel joins, butt / square / round caps, dashes");
  oy += 24;
  const TJoinStyle joins[] = {jsMiter, jsRound, jsBevel};
  const TEndStyle ends[] = {esButt, esSquare, esRound};
  for (int i = 0; i < 3; ++i) {
    float x = float(ox + 20 + i * 120);
    TArrayOfFloatPoint zig = {{x, float(oy + 90)}, {x + 40, float(oy + 20)}, {x + 80, float(oy + 90)}};
    // Each zigzag is drawn 12 px wide with the i-th join and cap, then again 1 px wide in red, so
    // the path's centre line shows inside the thick stroke.
    PolylineFS(s, zig, kText, false, 12, joins[i], ends[i]);
    PolylineFS(s, zig, Color32(232, 17, 35), false, 1);
  }
  TArrayOfFloatPoint wave;
  // Sixty-one points 4.5 px apart make a 270 px sine wave of amplitude 30 for the dash pattern.
  for (int i = 0; i <= 60; ++i)
    wave.push_back({float(ox + 380 + i * 4.5), float(oy + 55 + 30 * std::sin(i / 6.0))});
  for (const auto& piece : BuildDashedLine(wave, {18, 8, 4, 8}, 0))
    PolylineFS(s, piece, kAccentDark, false, 4, jsRound, esRound);
  // Thin lines at several angles show the edge quality.
  for (int i = 0; i < 12; ++i) {
    // Angles step by π/24 from 0 to 82.5 degrees, and the vertical reach is scaled by 0.1. For
    // example, i = 11 ends about 39 px right and 30 px down.
    double a = i * M_PI / 24;
    s.LineFS(float(ox + 20), float(oy + 110), float(ox + 20 + 300 * std::cos(a)),
             float(oy + 110 + 300 * std::sin(a) * 0.1), SetAlpha(kText, 220));
  }
}

void BlendPanel(TBitmap32& s, int ox, int oy) {
  Label(s, ox, oy, "Blending onto transparency, master alpha, blur");
  oy += 24;
  TRect area = Bounds(ox, oy, 300, 110);
  Checker(s, area, 8);
  // The circles blend with each other in a transparent layer, and then the whole layer is blended
  // once over the checker.
  TBitmap32 layer(300, 110);
  layer.Clear(0);
  PolygonFS(layer, Circle(70, 55, 45), SetAlpha(Color32(232, 17, 35), 160));
  PolygonFS(layer, Circle(130, 55, 45), SetAlpha(Color32(46, 170, 90), 160));
  PolygonFS(layer, Circle(100, 25 + 30, 25), SetAlpha(kAccent, 200));
  // The shadow is blurred in its own bitmap with 20 px of empty margin, so the blur can spread
  // before the bitmap is placed at x 170.
  TBitmap32 soft(120, 110);
  soft.Clear(0);
  PolygonFS(soft, RoundRect(FloatRect(20, 20, 100, 90), 10), Color32(0, 0, 0, 200));
  FastBlur(soft, 8);
  layer.Draw(170, 0, soft);
  // The card covers 184..256 by 14..80, and the shadow rectangle covers 190..270 by 20..90, so the
  // blur shows to the right and below.
  PolygonFS(layer, RoundRect(FloatRect(184, 14, 256, 80), 8), clWhite32);
  // Blend mode lets the checker show through the layer's transparent pixels.
  layer.SetDrawMode(dmBlend);
  s.Draw(area.Left, area.Top, layer);

  TBitmap32 tile(60, 60);
  tile.Clear(Color32(120, 110, 230));
  tile.SetDrawMode(dmBlend);
  for (int i = 0; i < 4; ++i) {
    // Master alpha 255, 195, 135 and 75 gives four copies of the tile that fade from left to
    // right.
    tile.SetMasterAlpha(255 - i * 60);
    s.Draw(ox + 320 + i * 70, oy + 25, tile);
  }
}

void TextPanel(TBitmap32& s, int ox, int oy) {
  Label(s, ox, oy, "Text: Tahoma and Chinese fallback, wrapping and ellipses");
  oy += 24;
  TFontDesc f;
  int y = oy;
  for (int size : {8, 9, 11, 14}) {
    f.Size = size;
    DrawTextLine(s, f, ox, y, "Tahoma " + std::to_string(size) + "pt: The quick brown fox", kText);
    // Each line advances by its own font's height plus 2 px.
    y += GetFontMetrics(f).Height + 2;
  }
  f.Size = 11;
  f.Bold = true;
  DrawTextLine(s, f, ox, y, "Bold caption", kAccentDark);
  f.Bold = false;
  f.Italic = true;
  DrawTextLine(s, f, ox + 140, y, "Italic", kText);
  f.Italic = false;
  f.Underline = true;
  DrawTextLine(s, f, ox + 220, y, "Underline", kText);
  y += GetFontMetrics(f).Height + 4;
  f.Underline = false;
  f.Size = 12;
  DrawTextLine(s, f, ox, y, "确定  取消  关闭  最小化  中文标题栏", kText);

  TFontDesc p;
  p.Size = 9;
  TRect box = Bounds(ox + 380, oy, 270, 60);
  // The frame sits one pixel outside the box so that it never overlaps the wrapped text.
  s.FrameRectS(box.Left - 1, box.Top - 1, box.Right + 1, box.Bottom + 1, kBorder);
  std::string para = "Word break wraps this paragraph at spaces to the width of the box, centred.";
  TTextFlags wrap;
  wrap.WordBreak = true;
  wrap.HAlign = THorzAlign::Center;
  DrawTextLayout(s, p, para, box, wrap, kText);
  TRect e1 = Bounds(ox + 380, oy + 70, 200, 16);
  std::string longText = "An ellipsis ends this line because it is far too long";
  TTextFlags end;
  end.SingleLine = true;
  end.Ellipsis = TEllipsisMode::End;
  DrawTextLayout(s, p, longText, e1, end, kText);
  TRect e2 = Bounds(ox + 380, oy + 90, 200, 16);
  std::string path = "/usr/share/kxskin/skins/default/images/button_close.png";
  // Keeps the single-line flags of the line above and switches only the ellipsis mode to Path.
  TTextFlags pe = end;
  pe.Ellipsis = TEllipsisMode::Path;
  DrawTextLayout(s, p, path, e2, pe, kText);
}

// A skin-like 30x30 button image: rounded border, soft fill, distinct corners.
TBitmap32 MakeSkinPiece() {
  TBitmap32 b(30, 30);
  b.Clear(0);
  PolygonFS(b, RoundRect(FloatRect(0.5f, 0.5f, 29.5f, 29.5f), 6), kAccentDark);
  PolygonFS(b, RoundRect(FloatRect(1.5f, 1.5f, 28.5f, 28.5f), 5), Color32(219, 242, 255));
  // The band lies in rows 12..18, inside the stretched middle, so it shows how the stretch
  // behaves.
  b.FillRectS(2, 12, 28, 18, Color32(200, 232, 250));
  return b;
}

void NinePanel(TBitmap32& s, int ox, int oy) {
  Label(s, ox, oy, "Nine-block stretch of a 30x30 skin image (shown 1:1 at left)");
  oy += 24;
  TBitmap32 piece = MakeSkinPiece();
  piece.SetDrawMode(dmBlend);
  s.Draw(ox, oy, piece);
  const TRect sizes[] = {Bounds(0, 0, 120, 30), Bounds(0, 0, 30, 90), Bounds(0, 0, 160, 90), Bounds(0, 0, 240, 44)};
  int x = ox + 50;
  for (const TRect& r : sizes) {
    TBitmap32 dst(r.Width(), r.Height());
    dst.Clear(0);
    // Insets of 10 keep the 10x10 corners at their size and stretch only the middle. For the 30x90
    // target the width already matches, so 10 rows stay at the top and 10 at the bottom, and the
    // middle 10 rows fill 70.
    DrawBitmapCapInsets(&piece, &dst, Rect(10, 10, 20, 20), false);
    dst.SetDrawMode(dmBlend);
    s.Draw(x, oy, dst);
    x += r.Width() + 20;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string out = argc > 1 ? argv[1] : "primitives.png";
  try {
    // Each panel has a fixed top offset on the 700x860 sheet. Any exception from drawing or saving
    // is printed and gives exit status 1.
    TBitmap32 sheet(700, 860);
    sheet.Clear(Color32(248, 250, 252));
    FillsPanel(sheet, 20, 16);
    StrokesPanel(sheet, 20, 160);
    BlendPanel(sheet, 20, 340);
    TextPanel(sheet, 20, 500);
    NinePanel(sheet, 20, 700);
    SavePNG(sheet, out);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kx_primitives: %s\n", e.what());
    return 1;
  }
  std::printf("wrote %s\n", out.c_str());
  return 0;
}

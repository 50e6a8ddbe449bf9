// The default skin: one light, flat look built on the title blue (70, 196, 255).
//
// Every frame is drawn on its own transparent bitmap and copied into its strip, so no frame can
// bleed into its neighbour. Straight edges lie on whole pixel coordinates (crisp 1 px borders);
// only curves are anti-aliased. Colours are composited with straight alpha, so partly covered
// edge pixels keep their colour instead of darkening.
#include "SkinArt.h"

#include <cmath>
#include <map>
#include <stdexcept>

#include "gfx/Color32.h"
#include "gfx/Polygons.h"

namespace skinart {

namespace {

// ---- Palette ----
constexpr TColor32 kAccent = Color32(70, 196, 255);
constexpr TColor32 kAccentDark = Color32(38, 150, 214);
constexpr TColor32 kAccentLight = Color32(219, 242, 255);
constexpr TColor32 kPressedFill = Color32(200, 232, 250);
constexpr TColor32 kCheckedHot = Color32(52, 178, 240);
constexpr TColor32 kWhite = Color32(255, 255, 255);
constexpr TColor32 kSurface = Color32(248, 250, 252);
constexpr TColor32 kSurfaceLow = Color32(242, 245, 248);  // bottom of the soft button gradient
constexpr TColor32 kBorder = Color32(197, 208, 218);
constexpr TColor32 kText = Color32(40, 48, 56);
constexpr TColor32 kGlyph = Color32(96, 108, 120);  // secondary glyphs (arrows, icons)
constexpr TColor32 kDisFill = Color32(240, 242, 244);
constexpr TColor32 kDisBorder = Color32(216, 220, 224);
constexpr TColor32 kDisText = Color32(178, 178, 178);
constexpr TColor32 kDanger = Color32(232, 17, 35);
constexpr TColor32 kDangerDark = Color32(192, 14, 29);
constexpr TColor32 kSuccess = Color32(46, 170, 90);
constexpr TColor32 kWarning = Color32(245, 166, 35);
constexpr TColor32 kError = Color32(220, 53, 69);
constexpr TColor32 kQuestion = Color32(120, 110, 230);
constexpr TColor32 kTrack = Color32(232, 237, 242);
constexpr TColor32 kThumb = Color32(193, 202, 211);
constexpr TColor32 kThumbHot = Color32(160, 172, 184);

// Replaces only the alpha channel; e.g. WithAlpha(kWhite, 51) is white at 51/255 cover, which is
// used for hot caption buttons.
constexpr TColor32 WithAlpha(TColor32 c, int a) { return SetAlpha(c, a); }

// ---- Primitives ----
using B = TBitmap32;

void FillRR(B& b, float x, float y, float w, float h, float r, TColor32 c) {
  // A zero or negative width or height draws nothing; a radius of 0 or less falls back to a plain
  // rectangle.
  if (w <= 0 || h <= 0) return;
  if (r <= 0)
    PolygonFS(b, Rectangle(FloatRect(x, y, x + w, y + h)), c);
  else
    PolygonFS(b, RoundRect(FloatRect(x, y, x + w, y + h), r), c);
}

// A 1 px bordered rounded box: the border colour fills the outline, the fill the inside.
void Box(B& b, float x, float y, float w, float h, float r, TColor32 fill, TColor32 border) {
  // The inner shape is cut out of the border's outline so that a translucent fill does not pick
  // up the border colour underneath.
  TArrayOfFloatPoint inner = r > 1 ? RoundRect(FloatRect(x + 1, y + 1, x + w - 1, y + h - 1), r - 1)
                                   : Rectangle(FloatRect(x + 1, y + 1, x + w - 1, y + h - 1));
  // Filled with the even-odd rule, the outer shape minus the inner one leaves only the 1 px ring
  // for the border; the inner radius r - 1 keeps that ring 1 px wide around the corners, and radii
  // of 1 or less get a square inner corner.
  TArrayOfFloatPoint outer = r > 0 ? RoundRect(FloatRect(x, y, x + w, y + h), r) : Rectangle(FloatRect(x, y, x + w, y + h));
  PolyPolygonFS(b, {outer, inner}, border, pfAlternate);
  PolygonFS(b, inner, fill);
}

// Box with a soft vertical gradient inside (top to bottom).
void GradBox(B& b, float x, float y, float w, float h, float r, TColor32 top, TColor32 bottom, TColor32 border) {
  // Unlike Box there is no square fallback, because the inner radius is always r - 1; the callers
  // here pass 3 or 4.
  TArrayOfFloatPoint inner = RoundRect(FloatRect(x + 1, y + 1, x + w - 1, y + h - 1), r - 1);
  TArrayOfFloatPoint outer = RoundRect(FloatRect(x, y, x + w, y + h), r);
  PolyPolygonFS(b, {outer, inner}, border, pfAlternate);
  TLinearGradientPolygonFiller g;
  // Start and end differ only in y, so the colour changes down the box and stays constant across
  // it; the two ends sit on the first and last inner rows.
  g.StartPoint = FloatPoint(0, y + 1);
  g.EndPoint = FloatPoint(0, y + h - 1);
  g.SetColors(top, bottom);
  PolygonFS(b, inner, g);
}

void Stroke(B& b, const TArrayOfFloatPoint& pts, float width, TColor32 c, bool closed = false) {
  // Round joins and ends give the icon strokes their soft look; closed joins the last point back
  // to the first.
  PolylineFS(b, pts, c, closed, width, jsRound, esRound);
}

void Disc(B& b, float cx, float cy, float r, TColor32 c) { PolygonFS(b, Circle(cx, cy, r), c); }

void Ring(B& b, float cx, float cy, float r, float width, TColor32 c) {
  // The even-odd rule between the two circles leaves a band of the given width lying inside radius
  // r.
  PolyPolygonFS(b, {Circle(cx, cy, r), Circle(cx, cy, r - width)}, c, pfAlternate);
}

// Check mark inside the square (x, y, s): a short stroke down and a long one up.
void CheckMark(B& b, float x, float y, float s, TColor32 c, float width) {
  // The corners are fractions of s; for the checkbox at x = y = 1 with s = 15 they are (4.3, 8.8),
  // (7.3, 11.8) and (12.7, 5.5).
  Stroke(b, {{x + s * 0.22f, y + s * 0.52f}, {x + s * 0.42f, y + s * 0.72f}, {x + s * 0.78f, y + s * 0.30f}}, width, c);
}

// Chevron pointing in a direction (0 right, 1 down, 2 left, 3 up), centred at (cx, cy), arms of
// half-size s.
void Chevron(B& b, float cx, float cy, float s, int dir, TColor32 c, float width) {
  TArrayOfFloatPoint p;
  switch (dir) {
    // Each shape spans s along the pointing axis and 2s across it, with the tip s/2 from the
    // centre; e.g. dir 1 is a V from (cx - s, cy - s/2) down to (cx, cy + s/2).
    case 0: p = {{cx - s / 2, cy - s}, {cx + s / 2, cy}, {cx - s / 2, cy + s}}; break;
    case 1: p = {{cx - s, cy - s / 2}, {cx, cy + s / 2}, {cx + s, cy - s / 2}}; break;
    case 2: p = {{cx + s / 2, cy - s}, {cx - s / 2, cy}, {cx + s / 2, cy + s}}; break;
    default: p = {{cx - s, cy + s / 2}, {cx, cy - s / 2}, {cx + s, cy + s / 2}}; break;
  }
  // Mitred joins with a limit of 4 keep the tip pointed; square ends extend each arm by half the
  // stroke width.
  PolylineFS(b, p, c, false, width, jsMiter, esSquare, 4.0f);
}

// Filled triangle arrow (scroll bar arrows).
void Triangle(B& b, float cx, float cy, float s, int dir, TColor32 c) {
  TArrayOfFloatPoint p;
  switch (dir) {
    // Like Chevron but filled, with the apex pushed 0.5 px further out; e.g. dir 1 in a 10 x 9
    // frame (cx 5, cy 4.5, s 2.5) has its base at y 3.25 from x 2.5 to 7.5 and its apex at (5,
    // 6.25).
    case 0: p = {{cx - s / 2, cy - s}, {cx + s / 2 + 0.5f, cy}, {cx - s / 2, cy + s}}; break;
    case 1: p = {{cx - s, cy - s / 2}, {cx + s, cy - s / 2}, {cx, cy + s / 2 + 0.5f}}; break;
    case 2: p = {{cx + s / 2, cy - s}, {cx - s / 2 - 0.5f, cy}, {cx + s / 2, cy + s}}; break;
    default: p = {{cx - s, cy + s / 2}, {cx + s, cy + s / 2}, {cx, cy - s / 2 - 0.5f}}; break;
  }
  PolygonFS(b, p, c);
}

// Crisp cross of 1 px lines from (x, y) over a d x d box (pixel-aligned diagonal strokes).
void CrossAA(B& b, float x, float y, float d, TColor32 c, float width) {
  // Butt ends stop each diagonal at the corners of the d x d box instead of letting it run past
  // them.
  PolylineFS(b, {{x, y}, {x + d, y + d}}, c, false, width, jsMiter, esButt);
  PolylineFS(b, {{x + d, y}, {x, y + d}}, c, false, width, jsMiter, esButt);
}

// ---- Strips ----

using TFramePainter = std::function<void(B& f, int index)>;

std::unique_ptr<TKxSkinImage> NewImage(int w, int h) {
  // The strip starts fully transparent, is drawn with blending, and names a nearest-neighbour
  // resampler.
  auto img = std::make_unique<TKxSkinImage>(w, h);
  img->Clear(0);
  img->SetDrawMode(dmBlend);
  img->SetResamplerClassName("TNearestResampler");
  return img;
}

std::unique_ptr<TKxSkinImage> Strip(const TCatalogueEntry& e, const TFramePainter& paint) {
  auto img = NewImage(e.Width, e.Height);
  // Frames are split along x, or along y when Stacked; e.g. KxSkinButton at 340 x 27 with 5 frames
  // gives 68 x 27 frames, and frame 3 is copied to x = 204.
  int fw = e.Stacked ? e.Width : e.Width / e.Frames;
  int fh = e.Stacked ? e.Height / e.Frames : e.Height;
  for (int i = 0; i < e.Frames; ++i) {
    B f(fw, fh);
    f.Clear(0);
    // Painters draw onto the frame with blending, so later shapes composite over earlier ones
    // inside the frame.
    f.SetCombineMode(cmBlend);
    paint(f, i);
    int x = e.Stacked ? 0 : i * fw, y = e.Stacked ? i * fh : 0;
    // SetPixel copies each frame pixel unchanged, alpha included, replacing whatever the strip
    // held there.
    for (int r = 0; r < fh; ++r)
      for (int c = 0; c < fw; ++c) img->SetPixel(x + c, y + r, f.Pixel(c, r));
  }
  // Transparent pixels carry no colour.
  for (int i = 0; i < e.Width * e.Height; ++i)
    if (AlphaComponent(img->Bits()[i]) == 0) img->Bits()[i] = 0;
  return img;
}

// ---- Shared looks ----

// State of a push-style element: 0 normal, 1 hot, 2 pressed, 3 disabled.
struct TLook {
  // Fill and Fill2 are the top and bottom gradient colours; only the normal look makes them
  // differ.
  TColor32 Fill, Fill2, Border, Glyph;
};
TLook ButtonLook(int state) {
  // Any state other than 1, 2 or 3 gets the normal look.
  switch (state) {
    case 1: return {kAccentLight, kAccentLight, kAccent, kAccentDark};
    case 2: return {kPressedFill, kPressedFill, kAccentDark, kAccentDark};
    case 3: return {kDisFill, kDisFill, kDisBorder, kDisText};
    default: return {kSurface, kSurfaceLow, kBorder, kText};
  }
}

void ButtonFace(B& f, int state) {
  TLook l = ButtonLook(state);
  // Fills the whole frame with a radius-3 gradient box in the state's colours.
  GradBox(f, 0, 0, float(f.Width()), float(f.Height()), 3, l.Fill, l.Fill2, l.Border);
}

// Flat tool-button face: nothing when normal.
void FlatFace(B& f, int state, float inset = 0) {
  // The normal state leaves the frame transparent; other states draw a bordered box shrunk by
  // inset on every side.
  if (state == 0) return;
  TLook l = ButtonLook(state);
  Box(f, inset, inset, f.Width() - 2 * inset, f.Height() - 2 * inset, 3, l.Fill, l.Border);
}

void CheckBoxFrame(B& f, float x, float y, float s, bool checked, bool hot) {
  // A checked box is a solid radius-2 square in the accent, darker when hot, with a 2 px white
  // check; an unchecked box is bordered white, tinted when hot.
  if (checked) {
    TColor32 c = hot ? kCheckedHot : kAccent;
    FillRR(f, x, y, s, s, 2, c);
    CheckMark(f, x, y, s, kWhite, 2.0f);
  } else {
    Box(f, x, y, s, s, 2, hot ? kAccentLight : kWhite, hot ? kAccent : kBorder);
  }
}

void RadioFrame(B& f, bool checked, bool hot) {
  // The centre uses the frame width for both axes, so the frame is taken as square; in a 17 px
  // frame c = 8.5 and r = 7.5, which leaves a 1 px margin.
  float c = f.Width() / 2.0f, r = 7.5f;
  if (checked) {
    Disc(f, c, c, r, hot ? kCheckedHot : kAccent);
    Disc(f, c, c, 3.0f, kWhite);
  } else {
    // The unchecked ring comes from a radius 6.5 disc painted over the border-coloured one.
    Disc(f, c, c, r, hot ? kAccent : kBorder);
    Disc(f, c, c, r - 1, hot ? kAccentLight : kWhite);
  }
}

// Caption button backgrounds over the title colour.
void CaptionFace(B& f, int state, bool close) {
  // The normal state, and any state above 2, draws nothing so the title colour shows through; hot
  // and pressed tint the whole frame, red for the close button and a white or black wash for the
  // others.
  if (state == 1) f.FillRectS(0, 0, f.Width(), f.Height(), close ? kDanger : WithAlpha(kWhite, 51));
  if (state == 2) f.FillRectS(0, 0, f.Width(), f.Height(), close ? kDangerDark : WithAlpha(0xFF000000u, 26));
}

// Top-left of the 10 x 10 glyph box centred in the frame.
void GlyphBox(const B& f, float& x, float& y) {
  // Integer division puts the box on whole pixels; e.g. a 39 x 19 close frame gives (14, 4).
  x = float((f.Width() - 10) / 2);
  y = float((f.Height() - 10) / 2);
}

// Shadowed panel (alpha forms, picture borders): a soft shadow around a rounded white body.
void ShadowPanel(B& f, int margin, int radius, bool body, TColor32 glow, int glowAlpha) {
  // The shadow is a body-sized rounded rect 1 px lower on its own bitmap, blurred by BoxBlur with
  // half the margin and then drawn onto the frame.
  B sh(f.Width(), f.Height());
  sh.Clear(0);
  FillRR(sh, float(margin), float(margin + 1), float(f.Width() - 2 * margin), float(f.Height() - 2 * margin), float(radius),
         WithAlpha(glow, glowAlpha));
  BoxBlur(sh, margin / 2, 2);
  f.Draw(0, 0, sh);
  // Nothing of the shadow shows under the body.
  TArrayOfFloatPoint bodyShape = RoundRect(
      FloatRect(float(margin), float(margin), float(f.Width() - margin), float(f.Height() - margin)), float(radius));
  // Each pixel in the body's area keeps its alpha scaled by the uncovered share: alpha 120 at
  // coverage 64 becomes 120 * 191 / 255 = 89, and full coverage gives 0.
  RasterizePolyPolygon({bodyShape}, pfAlternate, f.BoundsRect(), [&](int x, int y, int n, const std::uint8_t* cov) {
    for (int i = 0; i < n; ++i) {
      TColor32 p = f.Pixel(x + i, y);
      int a = AlphaComponent(p) * (255 - cov[i]) / 255;
      f.SetPixel(x + i, y, a ? SetAlpha(p, a) : 0);
    }
  });
  // Without a body the inside stays clear: the form paints itself there.
  if (body)
    Box(f, float(margin), float(margin), float(f.Width() - 2 * margin), float(f.Height() - 2 * margin), float(radius),
        WithAlpha(kWhite, 242), kBorder);
}

// ---- Painters by name ----

std::map<std::string, TFramePainter> Painters() {
  // Maps each resource name to the painter that draws one frame; the frame index sets the state
  // order that the strip must follow.
  std::map<std::string, TFramePainter> m;

  // Frames are 0 normal, 1 hot, 2 checked and 3 checked and hot; the 15 px box sits at (1, 1) in a
  // 17 px frame.
  m["KxSkinCheckBox"] = [](B& f, int i) { CheckBoxFrame(f, 1, 1, 15, i >= 2, i == 1 || i == 3); };
  // Frames are 0 normal, 1 checked, 2 checked and hot, and 3 hot.
  m["KxSkinRadiobtn"] = [](B& f, int i) { RadioFrame(f, i == 1 || i == 2, i == 2 || i == 3); };
  m["KxSkinButton"] = [](B& f, int i) {
    // Frames 0 to 3 follow ButtonLook's states; frame 4 keeps the normal gradient but uses an
    // accent border.
    if (i < 4) {
      ButtonFace(f, i);
    } else {  // focused / default
      GradBox(f, 0, 0, float(f.Width()), float(f.Height()), 3, kSurface, kSurfaceLow, kAccent);
      // The even-odd rule between radius 2 and radius 1 rects one pixel apart draws a 1 px light
      // accent ring just inside the border.
      PolyPolygonFS(f, {RoundRect(FloatRect(1, 1, f.Width() - 1.f, f.Height() - 1.f), 2),
                        RoundRect(FloatRect(2, 2, f.Width() - 2.f, f.Height() - 2.f), 1)},
                    kAccentLight, pfAlternate);
    }
  };
  m["KxSkinDropdownMenu"] = [](B& f, int i) {
    // Only the hot and pressed frames get a face; frame 3 uses the disabled glyph colour.
    if (i == 1 || i == 2) FlatFace(f, i);
    TColor32 g = i == 3 ? kDisText : (i == 0 ? kGlyph : kAccentDark);
    // The chevron has a fixed centre at (7.5, 16) in each 15 x 32 frame.
    Chevron(f, 7.5f, 16.0f, 3.0f, 1, g, 1.5f);
  };
  m["KxSkinFlatBtn"] = [](B& f, int i) { FlatFace(f, i); };
  m["KxSkinToolbtn"] = [](B& f, int i) { FlatFace(f, i); };

  auto msgIcon = [](TColor32 c, int sym) {
    // Each call returns a painter bound to its own colour and symbol; every icon is a radius 18
    // disc centred in the 40 x 40 frame.
    return [c, sym](B& f, int) {
      Disc(f, 20, 20, 18, c);
      switch (sym) {
        case 0:  // error: cross
          Stroke(f, {{14, 14}, {26, 26}}, 3, kWhite);
          Stroke(f, {{26, 14}, {14, 26}}, 3, kWhite);
          break;
        case 1:  // warning: exclamation mark
          Stroke(f, {{20, 11}, {20, 22.5f}}, 3.5f, kWhite);
          Disc(f, 20, 28.5f, 2.1f, kWhite);
          break;
        case 2:  // information: i
          Disc(f, 20, 12.5f, 2.1f, kWhite);
          Stroke(f, {{20, 18}, {20, 29}}, 3.5f, kWhite);
          break;
        case 3:  // done: check
          Stroke(f, {{12.5f, 20.5f}, {18, 26}, {28, 15}}, 3.2f, kWhite);
          break;
        default: {  // question mark
          // The hook of the question mark is three curves flattened into points, and only the
          // first polygon of the path is stroked.
          TFlattenedPath p;
          p.MoveTo(15, 15.5f);
          p.CurveTo(15, 11.5f, 18, 10, 20.5f, 10);
          p.CurveTo(23.5f, 10, 26, 12, 26, 15);
          p.CurveTo(26, 18.5f, 20.5f, 19, 20.5f, 23);
          p.EndPath();
          Stroke(f, p.Path()[0], 3.2f, kWhite);
          Disc(f, 20.5f, 28.8f, 2.1f, kWhite);
        }
      }
    };
  };
  m["KxSkinMsgIcon_Error"] = msgIcon(kError, 0);
  m["KxSkinMsgIcon_Warn"] = msgIcon(kWarning, 1);
  m["KxSkinMsgIcon_Info"] = msgIcon(kAccent, 2);
  m["KxSkinMsgIcon_OK"] = msgIcon(kSuccess, 3);
  m["KxSkinMsgIcon_Question"] = msgIcon(kQuestion, 4);

  m["KxSkinBorderNormal"] = [](B& f, int) { Box(f, 0, 0, 35, 35, 3, kWhite, kBorder); };
  // Adds a translucent accent ring 1 px wide just inside the accent border.
  m["KxSkinBorderHot"] = [](B& f, int) {
    Box(f, 0, 0, 35, 35, 3, kWhite, kAccent);
    PolyPolygonFS(f, {RoundRect(FloatRect(1, 1, 34, 34), 2), RoundRect(FloatRect(2, 2, 33, 33), 1)},
                  WithAlpha(kAccent, 70), pfAlternate);
  };

  m["KxSkinBtn_close"] = [](B& f, int i) {
    CaptionFace(f, i, true);
    float x, y;
    // The 10 px glyph box is centred in each frame, so all the caption glyphs share one placement.
    GlyphBox(f, x, y);
    CrossAA(f, x, y, 10, kWhite, 1.2f);
  };
  m["KxSkinBtn_max"] = [](B& f, int i) {
    CaptionFace(f, i, false);
    float x, y;
    GlyphBox(f, x, y);
    f.FrameRectS(int(x), int(y), int(x) + 10, int(y) + 10, kWhite);
  };
  m["KxSkinBtn_mini"] = [](B& f, int i) {
    CaptionFace(f, i, false);
    float x, y;
    GlyphBox(f, x, y);
    // A horizontal line across the glyph box at its middle row.
    f.HorzLineS(int(x), int(y) + 5, int(x) + 9, kWhite);
  };
  m["KxSkinBtn_restore"] = [](B& f, int i) {
    CaptionFace(f, i, false);
    float x, y;
    GlyphBox(f, x, y);
    int gx = int(x), gy = int(y);
    // The front window is offset 2 px down; the top and right lines are the edges of the window
    // behind it.
    f.FrameRectS(gx, gy + 2, gx + 8, gy + 10, kWhite);
    f.HorzLineS(gx + 2, gy, gx + 9, kWhite);
    f.VertLineS(gx + 9, gy, gy + 7, kWhite);
  };
  m["KxSkinTips_close"] = [](B& f, int i) {
    // Frame 0 shows only a grey cross; frames 1 and 2 add red backgrounds and turn the cross
    // white.
    if (i == 1) FillRR(f, 0, 0, 18, 18, 3, kDanger);
    if (i == 2) FillRR(f, 0, 0, 18, 18, 3, kDangerDark);
    CrossAA(f, 5, 5, 8, i == 0 ? kGlyph : kWhite, 1.3f);
  };
  m["KxSkinMini_close_btn"] = [](B& f, int i) {
    // Two 12 x 12 frames; only frame 1 gets the red disc, and the cross is white for any frame but
    // 0.
    if (i == 1) Disc(f, 6, 6, 6, kDanger);
    CrossAA(f, 3.5f, 3.5f, 5, i == 0 ? kGlyph : kWhite, 1.2f);
  };

  m["KxSkinSlider_dragBackground"] = [](B& f, int) {
    Box(f, 0, 0, 12, 21, 3, kWhite, kAccentDark);
    // Three grip lines at y 7, 10 and 13.
    for (int k = 0; k < 3; ++k) f.HorzLineS(3, 7 + 3 * k, 8, kAccent);
  };
  // The preview panel gets a black shadow at alpha 70 and a white body; the light background gets
  // an accent glow and no body.
  m["KxSkinPreview_bkg"] = [](B& f, int) { ShadowPanel(f, 10, 6, true, 0xFF000000u, 70); };
  m["KxSkinSlider_Aio_light_bkg"] = [](B& f, int) { ShadowPanel(f, 12, 4, false, kAccentDark, 150); };

  m["KxSkinPasswordchar"] = [](B& f, int) { Disc(f, 3, 3, 3, kText); };
  m["KxSkinKeyboard"] = [](B& f, int) {
    // A zero-alpha fill leaves the keyboard outline hollow.
    Box(f, 2, 5, 16, 11, 2, WithAlpha(kWhite, 0), kGlyph);
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 4; ++c) f.FillRectS(5 + 3 * c, 7 + 3 * r, 6 + 3 * c, 8 + 3 * r, kGlyph);
    f.HorzLineS(6, 13, 13, kGlyph);
  };

  m["KxSkinDrop_arrow_normal"] = [](B& f, int) { Chevron(f, 11.5f, 12, 3.5f, 1, kGlyph, 1.5f); };
  m["KxSkinDrop_arrow_hot"] = [](B& f, int) {
    FillRR(f, 1, 1, 21, 22, 3, kAccentLight);
    Chevron(f, 11.5f, 12, 3.5f, 1, kAccentDark, 1.5f);
  };
  m["KxSkinExpand_1"] = [](B& f, int) {
    // The collapsed form is a grey ring with a down chevron; the expanded form below is an accent
    // ring with an up chevron.
    Ring(f, 8.5f, 8.5f, 7.5f, 1, kBorder);
    Chevron(f, 8.5f, 8.5f, 3.0f, 1, kGlyph, 1.5f);
  };
  m["KxSkinExpand_2"] = [](B& f, int) {
    Ring(f, 8.5f, 8.5f, 7.5f, 1, kAccent);
    Chevron(f, 8.5f, 8.5f, 3.0f, 3, kAccentDark, 1.5f);
  };
  m["KxSkinCancel_18_Normal"] = [](B& f, int) {
    Disc(f, 9, 9, 8, Color32(190, 198, 206));
    CrossAA(f, 6, 6, 6, kWhite, 1.5f);
  };
  m["KxSkinCancel_18_Hot"] = [](B& f, int) {
    Disc(f, 9, 9, 8, kDanger);
    CrossAA(f, 6, 6, 6, kWhite, 1.5f);
  };

  m["KxSkinMenu_bk"] = [](B& f, int) {
    Box(f, 0, 0, float(f.Width()), float(f.Height()), 3, kWhite, kBorder);
  };
  m["KxSkinMenu_hilight"] = [](B& f, int) { FillRR(f, 0, 0, 22, 22, 3, Color32(48, 170, 235)); };
  m["KxSkinMenu_sub_arrow"] = [](B& f, int i) {
    // Three 7 x 11 frames: 0 normal, 1 white for a highlighted item, 2 disabled; the check and
    // radio icons use the same order.
    Chevron(f, 3.5f, 5.5f, 3.0f, 0, i == 1 ? kWhite : (i == 2 ? kDisText : kGlyph), 1.3f);
  };
  m["KxSkinMenu_icon_check"] = [](B& f, int i) {
    CheckMark(f, 3, 3, 14, i == 1 ? kWhite : (i == 2 ? kDisText : kText), 1.8f);
  };
  m["KxSkinMenu_icon_radio"] = [](B& f, int i) { Disc(f, 10, 10, 3.5f, i == 1 ? kWhite : (i == 2 ? kDisText : kText)); };

  // Tabs: rounded top corners, no bottom border (the page's border runs underneath).
  auto tab = [](TColor32 fill, TColor32 border, bool bar) {
    return [fill, border, bar](B& f, int) {
      float w = float(f.Width()), h = float(f.Height());
      Box(f, 0, 0, w, h + 4, 3, fill, border);  // the bottom edge lies outside the image
      // Selected tabs get a 2 px accent bar along the top, inside the side borders.
      if (bar) f.FillRectS(1, 0, f.Width() - 1, 2, kAccent);
    };
  };
  m["KxSkinTabDown"] = tab(kWhite, kBorder, true);
  m["KxSkinTabHover"] = tab(kAccentLight, kAccent, false);
  m["KxSkinTab_button_normal"] = tab(kSurface, kBorder, false);
  m["KxSkinTab_button_hot"] = tab(kAccentLight, kAccent, false);
  m["KxSkinTab_button_down"] = tab(kWhite, kBorder, true);

  m["KxSkinBar_base"] = [](B& f, int) { Box(f, 0, 0, 102, 13, 4, kTrack, Color32(208, 216, 224)); };
  m["KxSkinBar_cur"] = [](B& f, int) { GradBox(f, 0, 0, 102, 13, 4, Color32(98, 208, 255), kAccent, kAccentDark); };

  // Scroll bars: slim rounded thumbs on a light track.
  auto vthumb = [](TColor32 c) { return [c](B& f, int) { FillRR(f, 2, 1, 6, float(f.Height() - 2), 3, c); }; };
  auto hthumb = [](TColor32 c) { return [c](B& f, int) { FillRR(f, 1, 2, float(f.Width() - 2), 6, 3, c); }; };
  m["KxSkinScrollbar_bar_normal"] = vthumb(kThumb);
  m["KxSkinScrollbar_bar_highlight"] = vthumb(kThumbHot);
  m["KxSkinScrollbar_bar_down"] = vthumb(kAccentDark);
  m["KxSkinScrollbar_horzbar_normal"] = hthumb(kThumb);
  m["KxSkinScrollbar_horzbar_highlight"] = hthumb(kThumbHot);
  m["KxSkinScrollbar_horzbar_down"] = hthumb(kAccentDark);
  m["KxSkinScrollbar_bkg"] = [](B& f, int) { f.FillRectS(0, 0, f.Width(), f.Height(), Color32(243, 245, 247)); };
  // The horizontal track shares this painter, which fills whatever frame size it is given.
  m["KxSkinScrollbar_horz_bkg"] = m["KxSkinScrollbar_bkg"];
  auto arrow = [](int dir, TColor32 c) {
    return [dir, c](B& f, int) { Triangle(f, f.Width() / 2.0f, f.Height() / 2.0f, 2.5f, dir, c); };
  };
  // The colours per state, in the same order as arrowState.
  const TColor32 arrowCol[3] = {Color32(140, 150, 160), kAccentDark, Color32(24, 110, 170)};
  const char* arrowState[3] = {"normal", "highlight", "down"};
  const char* arrowDir[4] = {"right", "down", "left", "up"};
  // Builds the 12 names such as KxSkinScrollbar_arrowup_down; arrowDir follows the order of
  // Triangle's direction codes, so d passes straight through.
  for (int d = 0; d < 4; ++d)
    for (int s = 0; s < 3; ++s)
      m[std::string("KxSkinScrollbar_arrow") + arrowDir[d] + "_" + arrowState[s]] = arrow(d, arrowCol[s]);

  m["KxSkinDrag_flag"] = [](B& f, int) {
    // Row r fills columns 2 - r to 2, giving 1, 2 and 3 dots of 2 x 2 px on a 3 px pitch, which
    // makes a stair in the lower right.
    for (int r = 0; r < 3; ++r)
      for (int c = 2 - r; c < 3; ++c) f.FillRectS(c * 3, r * 3, c * 3 + 2, r * 3 + 2, Color32(160, 170, 180));
  };

  auto sw = [](bool on) {
    return [on](B& f, int i) {
      TColor32 track = on ? (i == 0 ? kAccent : i == 1 ? Color32(98, 208, 255) : kAccentDark)
                          : (i == 0 ? Color32(214, 221, 228) : i == 1 ? Color32(200, 209, 218) : Color32(186, 196, 206));
      // A 32 x 15 pill with radius 7.5, so its ends are half circles; the knob centre is at 25.5
      // when on and 8.5 when off, each 7.5 from a track end.
      FillRR(f, 1, 1, 32, 15, 7.5f, track);
      float kx = on ? 33 - 7.5f : 1 + 7.5f;
      Disc(f, kx, 8.5f, 6.0f, kWhite);
    };
  };
  m["KxSkinSwitch_on"] = sw(true);
  m["KxSkinSwitch_off"] = sw(false);

  m["KxSkinColor_tabs"] = [](B& f, int i) {
    // Three 120 x 40 frames; frame 0 stays empty.
    if (i == 1) FillRR(f, 5, 1, 110, 38, 3, kAccentLight);
    if (i == 2) FillRR(f, 5, 1, 110, 38, 3, kAccent);
  };

  auto nav = [](int dir) {
    return [dir](B& f, int i) {
      // The face is inset by 1 px; frame 0 draws no face and uses the grey glyph.
      FlatFace(f, i, 1);
      TColor32 g = i == 0 ? kGlyph : kAccentDark;
      float cx = f.Width() / 2.0f, cy = f.Height() / 2.0f;
      // An arrow: shaft and head.
      float s = 6;
      TArrayOfFloatPoint shaft, head;
      // dir 0 points left, 1 right, 2 up and 3 down: a 12 px shaft plus a head whose arms run 4.5
      // px back from the tip.
      switch (dir) {
        case 0: shaft = {{cx + s, cy}, {cx - s, cy}}; head = {{cx - s + 4.5f, cy - 4.5f}, {cx - s, cy}, {cx - s + 4.5f, cy + 4.5f}}; break;
        case 1: shaft = {{cx - s, cy}, {cx + s, cy}}; head = {{cx + s - 4.5f, cy - 4.5f}, {cx + s, cy}, {cx + s - 4.5f, cy + 4.5f}}; break;
        case 2: shaft = {{cx, cy + s}, {cx, cy - s}}; head = {{cx - 4.5f, cy - s + 4.5f}, {cx, cy - s}, {cx + 4.5f, cy - s + 4.5f}}; break;
        default: shaft = {{cx, cy - s}, {cx, cy + s}}; head = {{cx - 4.5f, cy + s - 4.5f}, {cx, cy + s}, {cx + 4.5f, cy + s - 4.5f}}; break;
      }
      Stroke(f, shaft, 1.6f, g);
      Stroke(f, head, 1.6f, g);
    };
  };
  // Back and front are frames laid across (40 x 29 each); up and down are stacked in the catalogue
  // (29 x 40 each).
  m["KxSkinBrower_back"] = nav(0);
  m["KxSkinBrower_front"] = nav(1);
  m["KxSkinBrower_up"] = nav(2);
  m["KxSkinBrower_down"] = nav(3);

  m["KxSkinSearch_icon"] = [](B& f, int) {
    // A 1.5 px ring of radius 5 forms the lens, with a short diagonal handle running down to the
    // right.
    Ring(f, 6.5f, 6, 5, 1.5f, kGlyph);
    Stroke(f, {{10.2f, 9.7f}, {13.5f, 13}}, 1.6f, kGlyph);
  };
  auto calendar = [](TColor32 c) {
    return [c](B& f, int) {
      // A hollow outline, a solid header bar and a 2 x 3 grid of day dots.
      Box(f, 6, 2, 13, 13, 2, WithAlpha(kWhite, 0), c);
      f.FillRectS(7, 3, 18, 6, c);
      for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 3; ++k) f.FillRectS(9 + 3 * k, 8 + 3 * r, 11 + 3 * k, 10 + 3 * r, c);
    };
  };
  m["KxSkinCalendar_18_N"] = calendar(kGlyph);
  m["KxSkinCalendar_18_H"] = calendar(kAccentDark);

  auto spin = [](int state, bool up) {
    return [state, up](B& f, int) {
      // Up buttons start their face at y 1 and down buttons at y 0; the chevron points up (3) or
      // down (1).
      if (state == 1) FillRR(f, 1, up ? 1 : 0, 21, 11, 2, kAccentLight);
      if (state == 2) FillRR(f, 1, up ? 1 : 0, 21, 11, 2, kPressedFill);
      Chevron(f, 11.5f, up ? 6.5f : 5.5f, 3.0f, up ? 3 : 1, state == 0 ? kGlyph : kAccentDark, 1.4f);
    };
  };
  m["KxSkinSpin_normal_up"] = spin(0, true);
  m["KxSkinSpin_highlight_up"] = spin(1, true);
  m["KxSkinSpin_pushed_up"] = spin(2, true);
  m["KxSkinSpin_normal_down"] = spin(0, false);
  m["KxSkinSpin_highlight_down"] = spin(1, false);
  m["KxSkinSpin_pushed_down"] = spin(2, false);

  // Single 15 x 15 images in which the box fills the whole frame from the origin.
  m["KxSkinCheckedCheckbox_18"] = [](B& f, int) { CheckBoxFrame(f, 0, 0, 15, true, false); };
  m["KxSkinCheckedCheckbox_h_18"] = [](B& f, int) { CheckBoxFrame(f, 0, 0, 15, true, true); };
  m["KxSkinUncheckedCheckbox_18"] = [](B& f, int) { CheckBoxFrame(f, 0, 0, 15, false, false); };
  m["KxSkinUncheckedCheckbox_h_18"] = [](B& f, int) { CheckBoxFrame(f, 0, 0, 15, false, true); };

  // Image slider: frames 0 left hot, 1 right hot, 2 left normal, 3 right normal.
  m["KxSkinSlides"] = [](B& f, int i) {
    // Frames 0 and 1 are hot, 2 and 3 normal, and even frames point left; hot frames are darker
    // (alpha 110 against 60).
    bool hot = i < 2, left = i % 2 == 0;
    FillRR(f, 4, 14, 32, 41, 4, WithAlpha(0xFF000000u, hot ? 110 : 60));
    Chevron(f, 20, 34.5f, 7, left ? 2 : 0, kWhite, 2.2f);
  };
  return m;
}

}  // namespace

const std::vector<TCatalogueEntry>& Catalogue() {
  // Built once on the first call. Each width here divides evenly by its frame count; e.g.
  // KxSkinBtn_close gives 117 / 3 = 39.
  static const std::vector<TCatalogueEntry> c = {
      {"KxSkinCheckBox", 68, 17, 4, false},
      {"KxSkinButton", 340, 27, 5, false},
      {"KxSkinRadiobtn", 68, 17, 4, false},
      {"KxSkinDropdownMenu", 60, 32, 4, false},
      {"KxSkinFlatBtn", 66, 22, 3, false},
      {"KxSkinMsgIcon_Error", 40, 40, 1, false},
      {"KxSkinMsgIcon_Warn", 40, 40, 1, false},
      {"KxSkinMsgIcon_Info", 40, 40, 1, false},
      {"KxSkinMsgIcon_OK", 40, 40, 1, false},
      {"KxSkinMsgIcon_Question", 40, 40, 1, false},
      {"KxSkinBorderHot", 35, 35, 1, false},
      {"KxSkinBorderNormal", 35, 35, 1, false},
      {"KxSkinBtn_close", 117, 19, 3, false},
      {"KxSkinBtn_max", 84, 19, 3, false},
      {"KxSkinBtn_mini", 84, 19, 3, false},
      {"KxSkinBtn_restore", 84, 19, 3, false},
      {"KxSkinTips_close", 54, 18, 3, false},
      {"KxSkinSlider_dragBackground", 12, 21, 1, false},
      {"KxSkinPreview_bkg", 60, 134, 1, false},
      {"KxSkinSlider_Aio_light_bkg", 60, 134, 1, false},
      {"KxSkinPasswordchar", 6, 6, 1, false},
      {"KxSkinKeyboard", 20, 20, 1, false},
      {"KxSkinDrop_arrow_hot", 23, 24, 1, false},
      {"KxSkinDrop_arrow_normal", 23, 24, 1, false},
      {"KxSkinExpand_1", 17, 17, 1, false},
      {"KxSkinExpand_2", 17, 17, 1, false},
      {"KxSkinCancel_18_Normal", 18, 18, 1, false},
      {"KxSkinCancel_18_Hot", 18, 18, 1, false},
      {"KxSkinMenu_bk", 182, 59, 1, false},
      {"KxSkinMenu_hilight", 22, 22, 1, false},
      {"KxSkinMenu_sub_arrow", 21, 11, 3, false},
      {"KxSkinMenu_icon_check", 60, 20, 3, false},
      {"KxSkinMenu_icon_radio", 60, 20, 3, false},
      {"KxSkinTabDown", 10, 35, 1, false},
      {"KxSkinTabHover", 10, 35, 1, false},
      {"KxSkinTab_button_normal", 10, 25, 1, false},
      {"KxSkinTab_button_hot", 10, 25, 1, false},
      {"KxSkinTab_button_down", 10, 25, 1, false},
      {"KxSkinBar_base", 102, 13, 1, false},
      {"KxSkinBar_cur", 102, 13, 1, false},
      {"KxSkinScrollbar_bar_down", 10, 42, 1, false},
      {"KxSkinScrollbar_bar_highlight", 10, 42, 1, false},
      {"KxSkinScrollbar_bar_normal", 10, 42, 1, false},
      {"KxSkinScrollbar_bkg", 10, 62, 1, false},
      {"KxSkinScrollbar_arrowdown_normal", 10, 9, 1, false},
      {"KxSkinScrollbar_arrowup_normal", 10, 9, 1, false},
      {"KxSkinScrollbar_horz_bkg", 34, 10, 1, false},
      {"KxSkinScrollbar_horzbar_down", 34, 10, 1, false},
      {"KxSkinScrollbar_horzbar_highlight", 34, 10, 1, false},
      {"KxSkinScrollbar_horzbar_normal", 34, 10, 1, false},
      {"KxSkinScrollbar_arrowleft_normal", 9, 10, 1, false},
      {"KxSkinScrollbar_arrowright_normal", 9, 10, 1, false},
      {"KxSkinScrollbar_arrowdown_down", 10, 9, 1, false},
      {"KxSkinScrollbar_arrowdown_highlight", 10, 9, 1, false},
      {"KxSkinScrollbar_arrowleft_down", 9, 10, 1, false},
      {"KxSkinScrollbar_arrowleft_highlight", 9, 10, 1, false},
      {"KxSkinScrollbar_arrowright_down", 9, 10, 1, false},
      {"KxSkinScrollbar_arrowright_highlight", 9, 10, 1, false},
      {"KxSkinScrollbar_arrowup_down", 10, 9, 1, false},
      {"KxSkinScrollbar_arrowup_highlight", 10, 9, 1, false},
      {"KxSkinDrag_flag", 8, 8, 1, false},
      {"KxSkinSwitch_on", 102, 17, 3, false},
      {"KxSkinSwitch_off", 102, 17, 3, false},
      {"KxSkinMini_close_btn", 24, 12, 2, false},
      {"KxSkinColor_tabs", 360, 40, 3, false},
      {"KxSkinBrower_back", 120, 29, 3, false},
      {"KxSkinBrower_front", 120, 29, 3, false},
      {"KxSkinBrower_up", 29, 120, 3, true},
      {"KxSkinBrower_down", 29, 120, 3, true},
      {"KxSkinSearch_icon", 16, 14, 1, false},
      {"KxSkinCalendar_18_N", 25, 16, 1, false},
      {"KxSkinCalendar_18_H", 25, 16, 1, false},
      {"KxSkinSpin_normal_up", 23, 12, 1, false},
      {"KxSkinSpin_highlight_up", 23, 12, 1, false},
      {"KxSkinSpin_pushed_up", 23, 12, 1, false},
      {"KxSkinSpin_normal_down", 23, 12, 1, false},
      {"KxSkinSpin_highlight_down", 23, 12, 1, false},
      {"KxSkinSpin_pushed_down", 23, 12, 1, false},
      {"KxSkinToolbtn", 87, 29, 3, false},
      {"KxSkinCheckedCheckbox_18", 15, 15, 1, false},
      {"KxSkinCheckedCheckbox_h_18", 15, 15, 1, false},
      {"KxSkinUncheckedCheckbox_18", 15, 15, 1, false},
      {"KxSkinUncheckedCheckbox_h_18", 15, 15, 1, false},
      {"KxSkinSlides", 160, 69, 4, false},
  };
  return c;
}

std::unique_ptr<TKxSkinImage> DrawEntry(const TCatalogueEntry& e) {
  // The map is built once on first use; a catalogue name with no painter throws runtime_error with
  // that name instead of producing an empty strip.
  static const std::map<std::string, TFramePainter> painters = Painters();
  auto it = painters.find(e.ResID);
  if (it == painters.end()) throw std::runtime_error("no artwork for " + e.ResID);
  return Strip(e, it->second);
}

}  // namespace skinart

/*
 * Draws a colour button where each corner can be rounded or square, and each side bordered or not.
 * It reuses the colour button's state fill, border colour, border sides and round size, and adds a
 * border width and a corner set. DrawBody paints in layers: a rounded fill, an outline when some
 * rounded corner has both of its sides bordered, square patches for unrounded corners, and then
 * bw-pixel lines along each edge. Each edge line is in the border colour for a bordered side and
 * in the fill colour for an unbordered one.
 */
#include "uKxSkinCornerButton.h"

#include "gfx/Polygons.h"
#include "uKxComm.h"
#include "vcl/TypInfo.h"

TClass TKxSkinCustomCornerButton::StaticClass() {
  using T = TKxSkinCustomCornerButton;
  static const TClass c =
      TClassBuilder<T>("TKxSkinCustomCornerButton", TKxSkinCustomColorButton::StaticClass()).Build();
  return c;
}

TClass TKxSkinCornerButton::StaticClass() {
  using T = TKxSkinCornerButton;
  static const TClass c =
      PublishColorButton(TClassBuilder<T>("TKxSkinCornerButton", TKxSkinCustomCornerButton::StaticClass())
                             .Component()
                             .Int("BorderWidth", &T::BorderWidth, &T::SetBorderWidth, 1)
                             .Set("Corners", &TKxCornerInfo, &T::Corners, &T::SetCorners, 0xF),
                         KxCornerButtonLook)
          .Build();
  return c;
}

TKxSkinCustomCornerButton::TKxSkinCustomCornerButton(TComponent* AOwner)
    : TKxSkinCustomColorButton(AOwner, KxCornerButtonLook) {
  // A pressed offset of 0 keeps the icon and caption still when pressed.
  SetPressedOffset(0);
}

void TKxSkinCustomCornerButton::SetCorners(TKxCorners Value) { SetAndInvalidate(FCorners, Value); }

void TKxSkinCustomCornerButton::SetBorderWidth(int Value) { SetAndInvalidate(FBorderWidth, Value); }

void TKxSkinCustomCornerButton::DrawBody(TBitmap32* Buffer) {
  if (!Buffer || Buffer->Empty()) return;
  Buffer->BeginUpdate();
  const int W = Width(), H = Height();
  // r is the corner radius in pixels and bw the border width. With r = 0 the fill is a plain
  // rectangle, and the square-corner patches below have no size.
  const int r = RoundSize(), bw = FBorderWidth;
  const float rf = float(r);
  const TColor32 fill = StateFill();
  const TColor32 bc = ColorToColor32(BorderColor());
  const TSides sides = BorderSides();
  const bool tl = FCorners.Contains(TopLeft), tr = FCorners.Contains(TopRight),
             bl = FCorners.Contains(BottomLeft), br = FCorners.Contains(BottomRight);
  const bool L = sides.Contains(sdLeft), T = sides.Contains(sdTop), R = sides.Contains(sdRight),
             B = sides.Contains(sdBottom);

  // 1. The fill: a rounded rectangle of radius r, or the plain rectangle.
  if (r > 0)
    KxFillRoundRect(*Buffer, rf, fill);
  else
    PolygonFS(*Buffer, Rectangle(FloatRect(0, 0, float(W), float(H))), fill);

  // 2. The outline, when a rounded corner has both of its sides bordered.
  int e = 0;
  if ((tl && L && T) || (tr && T && R) || (bl && L && B) || (br && R && B)) {
    const float in = 0.2f;
    // The outline path is the rectangle inset by the radius plus 0.2, then grown back by r with
    // round joins. For example, with W = 80 and r = 4, the core spans 4.2..75.8 and the grown
    // outline spans about 0.2..79.8.
    const TFloatRect core = FloatRect(in + rf, in + rf, float(W) - in - rf, float(H) - in - rf);
    const TArrayOfFloatPoint shape = r > 0 ? Grow(Rectangle(core), rf, jsRound) : Rectangle(core);
    // The stroke is 1.35 times the border width, so with bw = 1 it is 1.35 pixels wide.
    PolylineFS(*Buffer, shape, bc, true, 1.35f * float(bw), jsMiter, esButt, 4.0f);
    // e stays 0 when no outline is drawn. The end strokes in step 4 then have zero length.
    e = r;
  }

  // 3. Square corners: filled, with their two outer edges when every side is bordered.
  const bool allSides = L && T && R && B;
  if (!tl) {
    // The r-by-r patch fills the area the rounded fill left empty, which makes this corner square.
    Buffer->FillRectTS(0, 0, r, r, fill);
    if (allSides) {
      Buffer->LineS(0, 0, 0, r, bc, true);
      Buffer->LineS(0, 0, r, 0, bc, true);
    }
  }
  if (!tr) {
    Buffer->FillRectTS(W - r, 0, W, r, fill);
    if (allSides) {
      Buffer->LineS(W - 1, 0, W - 1, r, bc, true);
      Buffer->LineS(W - r, 0, W, 0, bc, true);
    }
  }
  if (!bl) {
    Buffer->FillRectTS(0, H - r, r, H, fill);
    if (allSides) {
      Buffer->LineS(0, H - r, 0, H, bc, true);
      Buffer->LineS(0, H - 1, r, H - 1, bc, true);
    }
  }
  if (!br) {
    Buffer->FillRectTS(W - r, H - r, W, H, fill);
    if (allSides) {
      Buffer->LineS(W - 1, H - r - 1, W - 1, H, bc, true);
      Buffer->LineS(W - r - 1, H - 1, W, H - 1, bc, true);
    }
  }

  // 4. Straight edges: left, top, right, bottom. An unbordered side gets short border strokes at
  // its square ends next to a bordered side, then bw lines in its own colour.
  if (!L) {
    if (T && !tl)
      for (int g = 0; g < bw; ++g) Buffer->LineS(0, g, e, g, bc, true);
    if (B && !bl)
      for (int g = 0; g < bw; ++g) Buffer->LineS(0, H - 1 - g, e, H - 1 - g, bc, true);
  }
  // Left edge: bw vertical lines. Each starts below a rounded top-left corner and ends above a
  // rounded bottom-left corner, so the curved outline there is kept.
  for (int g = 0; g < bw; ++g) Buffer->LineS(g, tl ? r : 0, g, H - (bl ? r : 0), L ? bc : fill, true);
  if (!T) {
    if (L && !tl)
      for (int g = 0; g < bw; ++g) Buffer->LineS(g, 0, g, e, bc, true);
    if (R && !tr)
      for (int g = 0; g < bw; ++g) Buffer->LineS(W - 1 - g, 0, W - 1 - g, e, bc, true);
  }
  // The top edge works the same way, between the top-left and top-right corners.
  for (int g = 0; g < bw; ++g) Buffer->LineS(tl ? r : 0, g, W - (tr ? r : 0), g, T ? bc : fill, true);
  if (!R) {
    if (T && !tr)
      for (int g = 0; g < bw; ++g) Buffer->LineS(W - e, g, W, g, bc, true);
    if (B && !br)
      for (int g = 0; g < bw; ++g) Buffer->LineS(W - e, H - 1 - g, W, H - 1 - g, bc, true);
  }
  for (int g = 0; g < bw; ++g) Buffer->LineS(W - g - 1, tr ? r : bw, W - g - 1, H - (br ? r : 0), R ? bc : fill, true);
  if (!B) {
    if (L && !bl)
      for (int g = 0; g < bw; ++g) Buffer->LineS(g, H - e - 1, g, H, bc, true);
    if (R && !br)
      for (int g = 0; g < bw; ++g) Buffer->LineS(W - 1 - g, H - e - 1, W - 1 - g, H, bc, true);
  }
  // Bottom edge: drawn last, so it covers anything earlier along the bottom rows.
  for (int g = 0; g < bw; ++g) Buffer->LineS(bl ? r : 0, H - g - 1, W - (br ? r : 0), H - g - 1, B ? bc : fill, true);

  // 5. Icon and caption, moved by the pressed offset.
  DrawIconAndCaption(Buffer, false);
  // Unlike the colour button, no focus frame or custom-paint handler is drawn here.
  DrawDesignFrame(Buffer);
  Buffer->EndUpdate();
}

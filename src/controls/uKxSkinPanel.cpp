/*
 * Paints skinned panels into a 32-bit off-screen buffer. Free helpers draw text, glow, rounded
 * fills and glyph-plus-caption pairs, and they compute border lines and gradient bands; the panel
 * classes combine these helpers. TKxSkinCustomPanel::DrawBody paints the background (a gradient,
 * or a colour fill plus an optional skin image), then the caption, then the optional custom-draw
 * hook, and the border last so it sits on top. AdjustClientRect keeps child controls inside the
 * border pixels. TKxSkinBorderPanel paints over the parent's background and takes its 2-pixel
 * frame from a stretched skin image, choosing between two images by mouse, focus and the hot-frame
 * flag.
 */
#include "uKxSkinPanel.h"

#include <algorithm>
#include <cmath>

#include "uKxComm.h"
#include "uKxGR32Lib.h"
#include "gfx/Polygons.h"
#include "vcl/Canvas.h"
#include "vcl/TypInfo.h"
#include "win/TextDraw.h"

namespace {

// The one-pixel frame drawn around controls in the form designer.
constexpr TColor32 kDesignFrameColor = 0xB017B4BBu;
// Captions of disabled check and radio glyphs.
constexpr TColor kDisabledCaption = 13750737;  // $D1D1D1

// Turns DT_* bit flags into the canvas's TTextFormat set. It walks every enum value up to
// tfWordEllipsis and includes a value only when all of its flag bits are set in Flags. Values that
// map to no bit are skipped, because (Flags & 0) == 0 would otherwise match every time.
TTextFormat FormatOfFlags(unsigned Flags) {
  TTextFormat f;
  for (int i = 0; i <= int(tfWordEllipsis); ++i) {
    const auto e = TTextFormats(i);
    const UINT bit = TextFormatFlags(TTextFormat{e});
    if (bit != 0 && (Flags & bit) == bit) f.Include(e);
  }
  return f;
}

// Interpolates each 8-bit channel, alpha included, as a + (b - a) * num / den with integer
// truncation. For example, a channel of 0 toward 255 at num 1, den 2 gives 127. A den of zero or
// less returns a unchanged, which avoids a division by zero.
TColor32 Lerp(TColor32 a, TColor32 b, int num, int den) {
  if (den <= 0) return a;
  auto ch = [&](int shift) {
    const int ca = int((a >> shift) & 0xFF), cb = int((b >> shift) & 0xFF);
    // The channel is cast to TColor32 before the shift, so shifting the alpha channel by 24 stays
    // in unsigned 32-bit range.
    return TColor32(ca + (cb - ca) * num / den) << shift;
  };
  return ch(24) | ch(16) | ch(8) | ch(0);
}

}  // namespace


// ---------------------------------------------------------------------------------------------
// Text on a buffer

void KxBufferDrawText(TBitmap32& Buffer, const TFont* Font, const TRect& R, const std::string& Text, unsigned Flags,
                      TColor Color) {
  // Empty text or an empty buffer draws nothing. A Color of clDefault keeps the font's own colour.
  if (Text.empty() || Buffer.Empty()) return;
  TCanvas canvas(&Buffer);
  if (Font) canvas.Font()->Assign(const_cast<TFont*>(Font));
  if (Color != clDefault) canvas.Font()->SetColor(Color);
  // A clear brush leaves the buffer's pixels behind the glyphs untouched instead of filling the
  // text rectangle.
  canvas.Brush()->SetStyle(bsClear);
  // TextRect takes mutable arguments, so it gets copies and the caller's rectangle and string stay
  // as passed.
  TRect r = R;
  std::string s = Text;
  canvas.TextRect(r, s, FormatOfFlags(Flags));
}

void KxBufferTextOut(TBitmap32& Buffer, const TFont* Font, int X, int Y, const std::string& Text, TColor Color) {
  if (Text.empty() || Buffer.Empty()) return;
  TCanvas canvas(&Buffer);
  if (Font) canvas.Font()->Assign(const_cast<TFont*>(Font));
  if (Color != clDefault) canvas.Font()->SetColor(Color);
  canvas.Brush()->SetStyle(bsClear);
  canvas.TextOut(X, Y, Text);
}

// Measures without drawing. DT_CALCRECT makes TextRect grow the zero rectangle to the text's
// bounds, so its width and height are the extent. DT_NOPREFIX makes an ampersand count as a
// visible character.
SIZE KxTextExtent(const TFont* Font, const std::string& Text) {
  TCanvas canvas;
  if (Font) canvas.Font()->Assign(const_cast<TFont*>(Font));
  TRect r{0, 0, 0, 0};
  std::string s = Text;
  canvas.TextRect(r, s, FormatOfFlags(DT_CALCRECT | DT_NOPREFIX));
  return SIZE{r.Width(), r.Height()};
}

TKxGlow KxGlowOf(const TKxLightClass* Light) {
  // A null light yields a value-initialised TKxGlow.
  if (!Light) return {};
  return TKxGlow{Light->Active(), Light->Color(), Light->BlurRadius()};
}

void KxBufferGlow(TBitmap32& Buffer, const TFont* Font, const TRect& R, const std::string& Text, unsigned Flags,
                  const TKxGlow& Glow) {
  // Nothing is drawn when the glow is inactive. Callers draw the glow before the text itself, so
  // the text lands on top of its halo.
  if (!Glow.Active || Text.empty() || Buffer.Empty()) return;
  TCanvas canvas(&Buffer);
  if (Font) canvas.Font()->Assign(const_cast<TFont*>(Font));
  DrawEffectText(&canvas, R, Text, Flags, 0, Glow.Color, Glow.Radius, false);
}

void KxFillRoundRect(TBitmap32& Buffer, float Radius, TColor32 Color) {
  if (Buffer.Empty()) return;
  // Insets the rectangle by Radius and then grows it back by the same amount with round joins. The
  // shape therefore covers the whole buffer with rounded corners. For example, a 100x40 buffer
  // with Radius 5 gives an inner rectangle of 5,5 to 95,35, which grows back out to 0,0 to 100,40.
  const TFloatRect r = FloatRect(Radius, Radius, float(Buffer.Width()) - Radius, float(Buffer.Height()) - Radius);
  const TArrayOfFloatPoint shape = Radius > 0 ? Grow(Rectangle(r), Radius, jsRound) : Rectangle(r);
  PolygonFS(Buffer, shape, Color);
}

void KxDrawGlyphAndCaption(TBitmap32& Buffer, const TRect& Client, const TBitmap32& Frame, int Gap, bool RightToLeft,
                           const std::string& Caption, const TFont* Font, bool Enabled, const TKxGlow& Glow) {
  // The glyph sits against the left edge, or the right edge in right-to-left layout, and is
  // centred vertically in Client.
  const int fw = Frame.Width(), fh = Frame.Height();
  const int x = RightToLeft ? Client.Right - fw : Client.Left;
  Buffer.Draw(x, Client.Top + Client.Height() / 2 - fh / 2, Frame);
  // The caption gets what remains after the glyph and Gap. With Client 0..100, a 16-pixel glyph
  // and Gap 4, the text spans 20..100 left-to-right or 0..80 right-to-left.
  TRect r = RightToLeft ? Rect(Client.Left, Client.Top, Client.Right - fw - Gap, Client.Bottom)
                        : Rect(Client.Left + fw + Gap, Client.Top, Client.Right, Client.Bottom);
  const unsigned flags = DT_SINGLELINE | DT_VCENTER | (RightToLeft ? DT_RIGHT : 0u);
  KxBufferGlow(Buffer, Font, r, Caption, flags, Glow);
  // Disabled captions are drawn in the fixed grey, whatever the font colour is.
  KxBufferDrawText(Buffer, Font, r, Caption, flags, Enabled ? clDefault : kDisabledCaption);
}

// ---------------------------------------------------------------------------------------------
// Geometry

std::vector<TKxBorderLine> KxPanelBorderLines(int W, int H, TSides Sides, bool DoubleBorder) {
  // Outer lines lie on the control's edge. Inner lines (Inner true) lie one pixel inside and are
  // added only for a double border. The right and bottom lines need a minimum width and height so
  // that tiny sizes produce no coordinates outside the control. For W 10, H 5, the right side
  // gives an outer line at x 9 from y 0 to 5 and an inner line at x 8 from y 1 to 4.
  std::vector<TKxBorderLine> lines;
  if (Sides.Contains(sdLeft)) {
    lines.push_back({0, 0, 0, H, false});
    if (DoubleBorder) lines.push_back({1, 1, 1, H, true});
  }
  if (Sides.Contains(sdTop)) {
    lines.push_back({0, 0, W, 0, false});
    if (DoubleBorder) lines.push_back({1, 1, W, 1, true});
  }
  if (Sides.Contains(sdRight)) {
    if (W > 1) lines.push_back({W - 1, 0, W - 1, H, false});
    if (DoubleBorder && W > 2 && H > 1) lines.push_back({W - 2, 1, W - 2, H - 1, true});
  }
  if (Sides.Contains(sdBottom)) {
    if (W > 1 && H > 1) lines.push_back({0, H - 1, W, H - 1, false});
    if (DoubleBorder && W > 2 && H > 2) lines.push_back({1, H - 2, W - 1, H - 2, true});
  }
  return lines;
}

std::vector<TKxGradientBand> KxGradientBands(int Length, int GradientSize, TGradientAlign Align) {
  // The band length is GradientSize percent of Length, truncated. For example, 60 percent of 200
  // gives 120.
  const int b = int(std::trunc(double(GradientSize) / 100.0 * double(Length)));
  switch (Align) {
    case gaLeft:
      // StartAt marks where the start colour sits. Here it sits at the left end, so the colour
      // runs from start at 0 toward end at b.
      return {{0, b, 0}};
    case gaRight:
      // StartAt equals To, so DoFillGradientColor measures the distance from the right end and the
      // start colour sits at the right edge.
      return {{Length - b, Length, Length}};
    case gaCenter:
    default: {
      // The two bands meet at the middle, where both begin with the start colour and fade outward.
      // With Length 200 and b 120, the bands are -20..100 and 100..220. They can exceed the
      // length, and DoFillGradientColor clips them to 0..200.
      const int m = Length / 2;
      return {{m - b, m, m}, {m, m + b, m}};
    }
  }
}

// ---------------------------------------------------------------------------------------------
// TKxSkinCustomPanel

TClass TKxSkinCustomPanel::StaticClass() {
  using T = TKxSkinCustomPanel;
  // The lambda runs once, when the function is first called, and the class description it builds
  // is reused on every later call.
  static const TClass c = [] {
    TClassBuilder<T> b("TKxSkinCustomPanel", TKxSkinCustomControl::StaticClass());
    b.Int("Alpha", &T::Alpha, &T::SetAlpha, 192, 0, 255);
    // Descendants start with another opacity (the label and the border panel with 0): the
    // predicate alone decides whether the value is stored.
    b.Info()->Props.back().HasDefault = false;
    // An Alpha is stored only when it differs from the class's own AlphaDefault. A descendant
    // starting at 0 therefore does not store its 0, while the base panel does.
    b.Info()->Props.back().Stored = [](TObject* o) {
      auto* p = static_cast<T*>(o);
      return p->Alpha() != p->AlphaDefault();
    };
    // These defaults are the property metadata for the remaining panel settings.
    return b
          .Int("BorderAlpha", &T::BorderAlpha, &T::SetBorderAlpha, 255, 0, 255)
          .Set("BorderSides", &TSideInfo, &T::BorderSides, &T::SetBorderSides, 0xF)
          .Color("BorderColor", &T::BorderColor, &T::SetBorderColor, 14273466)
          .Bool("CaptionVisible", &T::CaptionVisible, &T::SetCaptionVisible, false)
          .Enum("BackgroundFillType", &TKxPngFillTypeInfo, &T::BackgroundFillType, &T::SetBackgroundFillType,
                ftNormal)
          .Str("BackgroundImage", &T::BackgroundImage, &T::SetBackgroundImage, "")
          .Int("BackgroundOffsetX", &T::BackgroundOffsetX, &T::SetBackgroundOffsetX, 0)
          .Int("BackgroundOffsetY", &T::BackgroundOffsetY, &T::SetBackgroundOffsetY, 0)
          .Enum("GradientDirection", &TGradientDirectionInfo, &T::GradientDirection, &T::SetGradientDirection,
                gdVertical)
          .Enum("GradientAlign", &TGradientAlignInfo, &T::GradientAlign, &T::SetGradientAlign, gaCenter)
          .Int("GradientSize", &T::GradientSize, &T::SetGradientSize, 60)
          .Color("GradientStartColor", &T::GradientStartColor, &T::SetGradientStartColor, 16761926)
          .Color("GradientEndColor", &T::GradientEndColor, &T::SetGradientEndColor, 16644339)
          .Bool("DoubleBorder", &T::DoubleBorder, &T::SetDoubleBorder, true)
          .Build();
  }();
  return c;
}

TClass TKxSkinPanel::StaticClass() {
  // Registers the component class. It adds no properties of its own and inherits every property
  // from the custom panel.
  static const TClass c =
      TClassBuilder<TKxSkinPanel>("TKxSkinPanel", TKxSkinCustomPanel::StaticClass()).Component().Build();
  return c;
}

TKxSkinCustomPanel::TKxSkinCustomPanel(TComponent* AOwner) : TKxSkinCustomControl(AOwner) {
  // csAcceptsControls lets other controls be dropped onto the panel.
  SetControlStyle(TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks});
  // The default height is 185 times 0.618, truncated, which gives 114.
  SetBounds(Left(), Top(), 185, int(std::trunc(185 * 0.618)));
}

TKxSkinCustomPanel::~TKxSkinCustomPanel() = default;

void TKxSkinCustomPanel::SetBorderSides(TSides Value) { SetAndInvalidate(FBorderSides, Value); }
// Opacity is clamped to a byte. For example, 300 becomes 255 and -5 becomes 0.
void TKxSkinCustomPanel::SetAlpha(int Value) { SetAndInvalidate(FAlpha, std::clamp(Value, 0, 255)); }
void TKxSkinCustomPanel::SetBorderColor(TColor Value) { SetAndInvalidate(FBorderColor, Value); }
void TKxSkinCustomPanel::SetDoubleBorder(bool Value) { SetAndInvalidate(FDoubleBorder, Value); }
void TKxSkinCustomPanel::SetBackgroundImage(const TKxResID& Value) { SetAndInvalidate(FBackgroundImage, Value); }
void TKxSkinCustomPanel::SetBorderAlpha(int Value) { SetAndInvalidate(FBorderAlpha, std::clamp(Value, 0, 255)); }
void TKxSkinCustomPanel::SetBackgroundFillType(TKxPngFillType Value) { SetAndInvalidate(FBackgroundFillType, Value); }
void TKxSkinCustomPanel::SetCaptionVisible(bool Value) { SetAndInvalidate(FCaptionVisible, Value); }
// The size is not clamped. A size above 100 gives bands longer than the control, and the gradient
// fill clips them.
void TKxSkinCustomPanel::SetGradientSize(int Value) { SetAndInvalidate(FGradientSize, Value); }
void TKxSkinCustomPanel::SetGradientStartColor(TColor Value) { SetAndInvalidate(FGradientStartColor, Value); }
void TKxSkinCustomPanel::SetGradientAlign(TGradientAlign Value) { SetAndInvalidate(FGradientAlign, Value); }
void TKxSkinCustomPanel::SetGradientEndColor(TColor Value) { SetAndInvalidate(FGradientEndColor, Value); }
void TKxSkinCustomPanel::SetGradientDirection(TGradientDirection Value) {
  SetAndInvalidate(FGradientDirection, Value);
}

void TKxSkinCustomPanel::CMFontChanged(TMessage& Message) {
  TKxSkinCustomControl::CMFontChanged(Message);
  // The caption is painted with Font and the fill uses Color, so a change to either needs a
  // repaint.
  Invalidate();
}

void TKxSkinCustomPanel::CMColorChanged(TMessage& Message) {
  TKxSkinCustomControl::CMColorChanged(Message);
  Invalidate();
}

void TKxSkinCustomPanel::AdjustClientRect(TRect& Rect) {
  TKxSkinCustomControl::AdjustClientRect(Rect);
  // Each bordered side takes 1 pixel, or 2 with the double border. A 185x114 panel with all sides
  // doubled gets the client area 2,2 to 183,112.
  const int d = FDoubleBorder ? 2 : 1;
  if (FBorderSides.Contains(sdLeft)) Rect.Left += d;
  if (FBorderSides.Contains(sdTop)) Rect.Top += d;
  if (FBorderSides.Contains(sdRight)) Rect.Right -= d;
  if (FBorderSides.Contains(sdBottom)) Rect.Bottom -= d;
}

void TKxSkinCustomPanel::DrawBody(TBitmap32* Buffer) {
  TKxSkinCustomControl::DrawBody(Buffer);
  // The base class paints first. Nothing more is drawn into a missing or zero-sized buffer.
  if (!Buffer || Buffer->Empty()) return;
  const int W = Width(), H = Height();
  // A gradient replaces both the colour fill and the background image.
  if (FBackgroundFillType == ftGradient) {
    DoFillGradientColor(Buffer);
  } else {
    if (FAlpha != 0) {
      const TColor32 c = ColorToColor32(Color());
      // The designer and full opacity both use an opaque fill. Any other non-zero Alpha blends the
      // colour over what the base class drew, and Alpha 0 skips the fill entirely.
      if (Designing() || FAlpha == 255)
        Buffer->FillRectS(0, 0, W, H, c);
      else
        Buffer->FillRectTS(0, 0, W, H, ::SetAlpha(c, FAlpha));
    }
    if (!FBackgroundImage.empty()) {
      if (TKxSkinImage* img = KxLookupImage(FBackgroundImage, true)) {
        // The normal fill type draws the image unscaled at the DPI-scaled offsets. Other fill
        // types are handed to DrawImage.
        if (FBackgroundFillType == ftNormal)
          Buffer->Draw(GetDPIScaledPixels(this, FBackgroundOffsetX), GetDPIScaledPixels(this, FBackgroundOffsetY),
                       *img);
        else
          DrawImage(img, Buffer, FBackgroundFillType);
      }
    }
  }
  DrawCaption(Buffer);
  // The custom-draw hook runs only at run time and only when the panel is not fully opaque. It
  // runs after the caption and before the border, so the border stays on top of anything it
  // paints.
  if (!Designing() && FAlpha < 255 && OnCustomDraw) OnCustomDraw(this, Buffer);
  DrawBorder(Buffer);
}

void TKxSkinCustomPanel::DoFillGradientColor(TBitmap32* Buffer) {
  const int W = Buffer->Width(), H = Buffer->Height();
  // The gradient is built on a separate bitmap that is cleared to fully transparent. Pixels
  // outside the bands then leave the buffer unchanged when the bitmap is blended onto it.
  TBitmap32 band(W, H);
  band.Clear(0);
  band.SetDrawMode(dmBlend);
  // Both end colours carry the panel's Alpha, so the gradient respects the panel's opacity.
  const TColor32 c0 = ::SetAlpha(ColorToColor32(FGradientStartColor), FAlpha);
  const TColor32 c1 = ::SetAlpha(ColorToColor32(FGradientEndColor), FAlpha);
  const bool horz = FGradientDirection == gdHorizontal;
  const int length = horz ? W : H;
  for (const TKxGradientBand& b : KxGradientBands(length, FGradientSize, FGradientAlign)) {
    const int size = b.To - b.From;
    // Clips the band to the bitmap. This matters for centred bands that extend past either end.
    for (int p = std::max(b.From, 0); p < std::min(b.To, length); ++p) {
      // d is the distance from the band's StartAt end. In the band 0..120, p 60 gives d 60, which
      // is the colour halfway between c0 and c1. The last pixel has d of size minus 1, so it stops
      // one step short of c1.
      const int d = b.StartAt == b.From ? p - b.From : b.To - 1 - p;
      const TColor32 c = Lerp(c0, c1, d, size);
      if (horz)
        band.VertLineS(p, 0, H - 1, c);
      else
        band.HorzLineS(0, p, W - 1, c);
    }
  }
  Buffer->Draw(0, 0, band);
}

void TKxSkinCustomPanel::DrawCaption(TBitmap32* Buffer) {
  if (!FCaptionVisible) return;
  const std::string text = Caption();
  const SIZE sz = KxTextExtent(Font(), text);
  // The caption is centred on the whole control. For example, text 45 pixels wide on a panel 185
  // pixels wide starts at x 70.
  KxBufferTextOut(*Buffer, Font(), (Width() - sz.cx) / 2, (Height() - sz.cy) / 2, text);
}

void TKxSkinCustomPanel::DrawBorder(TBitmap32* Buffer) {
  Buffer->BeginUpdate();
  const int W = Width(), H = Height();
  // In the designer every selected side gets a single line in the fixed design colour, whatever
  // DoubleBorder and BorderColor are set to.
  if (Designing()) {
    for (const TKxBorderLine& l : KxPanelBorderLines(W, H, FBorderSides, false))
      Buffer->LineAS(l.X1, l.Y1, l.X2, l.Y2, kDesignFrameColor, true);
  } else {
    const TColor32 outer = ::SetAlpha(ColorToColor32(FBorderColor), FBorderAlpha);
    // The inner line of a double border is white at the same opacity as the outer line.
    const TColor32 inner = ::SetAlpha(0xFFFFFFFFu, FBorderAlpha);
    for (const TKxBorderLine& l : KxPanelBorderLines(W, H, FBorderSides, FDoubleBorder))
      Buffer->LineAS(l.X1, l.Y1, l.X2, l.Y2, l.Inner ? inner : outer, true);
  }
  Buffer->EndUpdate();
}

// ---------------------------------------------------------------------------------------------
// TKxSkinBorderPanel

TClass TKxSkinBorderPanel::StaticClass() {
  using T = TKxSkinBorderPanel;
  // The two effect names default to skin image resources looked up when the frame is painted.
  static const TClass c = TClassBuilder<T>("TKxSkinBorderPanel", TKxSkinPanel::StaticClass())
                              .Component()
                              .Bool("ActiveHotFrame", &T::ActiveHotFrame, &T::SetActiveHotFrame, true)
                              .Str("BorderEffectNormal", &T::BorderEffectNormal, &T::SetBorderEffectNormal,
                                   "KxSkinBorderNormal")
                              .Str("BorderEffectHot", &T::BorderEffectHot, &T::SetBorderEffectHot, "KxSkinBorderHot")
                              .Build();
  return c;
}

TKxSkinBorderPanel::TKxSkinBorderPanel(TComponent* AOwner) : TKxSkinPanel(AOwner) {
  // A border panel starts with no fill of its own, so only the parent background and the frame
  // show.
  SetAlpha(0);
  SetBorderSides(TSides{sdLeft, sdTop, sdRight, sdBottom});
}

void TKxSkinBorderPanel::SetInControl(bool Value) { SetAndInvalidate(FInControl, Value); }
void TKxSkinBorderPanel::SetOverControl(bool Value) { SetAndInvalidate(FOverControl, Value); }
void TKxSkinBorderPanel::SetBorderEffectHot(const TKxResID& Value) {
  // The Hot property is stored in FframeBorderEffect_mouseDownDraw, which DrawBody uses whenever
  // HotFrameShown is true.
  SetAndInvalidate(FframeBorderEffect_mouseDownDraw, Value);
}
void TKxSkinBorderPanel::SetBorderEffectNormal(const TKxResID& Value) {
  SetAndInvalidate(FframeBorderEffect_normalDraw, Value);
}
void TKxSkinBorderPanel::SetActiveHotFrame(bool Value) { SetAndInvalidate(FActiveHotFrame, Value); }

// Ignored in the designer. A mouse event sets FOverControl and any other event sets FInControl,
// and HotFrameShown combines the two.
void TKxSkinBorderPanel::UpdateFrame(bool ViaMouse, bool InFocus) {
  if (Designing()) return;
  if (ViaMouse)
    FOverControl = InFocus;
  else
    FInControl = InFocus;
  Invalidate();
}

bool TKxSkinBorderPanel::HotFrameShown() {
  // HandleAllocated is checked before Focused so that asking about focus does not depend on a
  // window handle.
  return FActiveHotFrame && (FInControl || FOverControl || (HandleAllocated() && Focused()));
}

void TKxSkinBorderPanel::AdjustClientRect(TRect& Rect) {
  // Calls the base control's version directly, skipping the custom panel's border-side insets. The
  // client area is then shrunk by FNCSize on every side instead.
  TKxSkinCustomControl::AdjustClientRect(Rect);
  Rect.Left += FNCSize;
  Rect.Top += FNCSize;
  Rect.Right -= FNCSize;
  Rect.Bottom -= FNCSize;
}

void TKxSkinBorderPanel::MouseEnter() {
  TKxSkinPanel::MouseEnter();
  // When FCMMouse is false, entering marks the panel hot only if it is not already marked as
  // in-control.
  if (FCMMouse || !FInControl) UpdateFrame(true, true);
}

void TKxSkinBorderPanel::MouseLeave() {
  TKxSkinPanel::MouseLeave();
  // The hot state is cleared on leave only when FCMMouse is set.
  if (FCMMouse) UpdateFrame(true, false);
}

void TKxSkinBorderPanel::CMEnter(TMessage& M) {
  TKxSkinPanel::CMEnter(M);
  // Repaints on focus gain and loss, because HotFrameShown depends on Focused.
  Invalidate();
}

void TKxSkinBorderPanel::CMExit(TMessage& M) {
  TKxSkinPanel::CMExit(M);
  Invalidate();
}

void TKxSkinBorderPanel::DrawBody(TBitmap32* Buffer) {
  // The designer shows the plain panel painting, with its design frame.
  if (Designing()) {
    TKxSkinPanel::DrawBody(Buffer);
    return;
  }
  if (!Buffer || Buffer->Empty()) return;
  const int W = Width(), H = Height();
  // When opaque, the panel copies the parent's pixels under its bounds and then blends its colour
  // at Alpha inside a 2-pixel margin.
  if (!Transparent()) {
    KxDrawParentBackground(this, Buffer, BoundsRect());
    Buffer->FillRectTS(2, 2, W - 2, H - 2, ::SetAlpha(ColorToColor32(Color()), Alpha()));
  }
  // The full panel painting runs only when an image is set. It adds its own fill, image, caption
  // and border before the frame strips are copied over them.
  if (!BackgroundImage().empty()) TKxSkinPanel::DrawBody(Buffer);
  TBitmap32 framed;
  // The skin frame is stretched over a copy of the buffer, and only its edges are used below.
  framed.Assign(*Buffer);
  framed.SetDrawMode(dmOpaque);
  const TKxResID& name = HotFrameShown() ? FframeBorderEffect_mouseDownDraw : FframeBorderEffect_normalDraw;
  if (TKxSkinImage* frame = KxLookupImage(name, true)) StretchBitmap(frame, &framed, false);
  // The caption is drawn before the strips are copied, so any caption pixels in the outer 2 pixels
  // are covered by the frame.
  DrawCaption(Buffer);
  // The strips are the four 2-pixel edges. At 185x114 they are rows 0..2 and 112..114 and columns
  // 0..2 and 183..185, so the interior keeps the buffer's content.
  const TRect strips[4] = {Rect(0, 0, W, 2), Rect(0, H - 2, W, H), Rect(0, 0, 2, H), Rect(W - 2, 0, W, H)};
  for (const TRect& r : strips) Buffer->Draw(r.Left, r.Top, r, framed);
}

/*
 * Paints flat colour buttons whose fill, border, icon and caption change with the enabled, hot and
 * pressed looks. The constructor copies a TKxColorButtonLook preset into the fields, and every
 * setter repaints through SetAndInvalidate. DrawBody fills the face, draws the borders, then draws
 * the icon, caption, design frame and focus frame in that order. Round frames take one of two
 * paths. With SmoothRound, an anti-aliased round rectangle is painted. Without it, a window region
 * is set when the window is created.
 */
#include "uKxSkinColorButton.h"

#include <algorithm>

#include "uKxComm.h"
#include "vcl/Menus.h"
#include "vcl/TypInfo.h"
#include "win/TextDraw.h"

namespace {
constexpr TColor kDisabledFill = 13882323;     // $D3D3D3
constexpr TColor kDisabledCaption = 9211020;   // $8C8C8C
}  // namespace


// Checks in fixed priority: disabled, then hot, then pressed, then normal. An enabled button that
// is both hot and pressed therefore gets the Hot colour.
TColor KxColorButtonFill(bool Enabled, bool HotLook, bool PressedLook, TColor Normal, TColor Hot, TColor Pressed) {
  if (!Enabled) return kDisabledFill;
  if (HotLook) return Hot;
  if (PressedLook) return Pressed;
  return Normal;
}

TClass TKxSkinCustomColorButton::StaticClass() {
  using T = TKxSkinCustomColorButton;
  static const TClass c = TClassBuilder<T>("TKxSkinCustomColorButton", TKxSkinCustomButton::StaticClass()).Build();
  return c;
}

TClass TKxSkinColorButton::StaticClass() {
  using T = TKxSkinColorButton;
  static const TClass c =
      PublishColorButton(TClassBuilder<T>("TKxSkinColorButton", TKxSkinCustomColorButton::StaticClass()).Component(),
                         KxColorButtonLook)
          .Build();
  return c;
}

TKxSkinCustomColorButton::TKxSkinCustomColorButton(TComponent* AOwner, const TKxColorButtonLook& Look)
    : TKxSkinCustomButton(AOwner),
      FHotColor(Look.HotColor),
      FNormalColor(Look.NormalColor),
      FRoundFrame(Look.RoundFrame),
      FRoundSize(Look.RoundSize),
      FBorderColor(Look.BorderColor),
      FBorderSides(Look.BorderSides),
      FPressedColor(Look.PressedColor) {
  SetBounds(Left(), Top(), 80, 30);
  SetCaptionVisible(true);
  Font()->SetColor(Look.FontColor);
  HotFont()->SetColor(Look.HotFontColor);
}

void TKxSkinCustomColorButton::SetImage(const TKxResID& Value) { SetAndInvalidate(FImage, Value); }
void TKxSkinCustomColorButton::SetHotImage(const TKxResID& Value) { SetAndInvalidate(FHotImage, Value); }
void TKxSkinCustomColorButton::SetHotColor(TColor Value) { SetAndInvalidate(FHotColor, Value); }
void TKxSkinCustomColorButton::SetNormalColor(TColor Value) { SetAndInvalidate(FNormalColor, Value); }
void TKxSkinCustomColorButton::SetPressedColor(TColor Value) { SetAndInvalidate(FPressedColor, Value); }
// Alpha is kept within 0..255. For example, 300 is stored as 255 and -5 as 0.
void TKxSkinCustomColorButton::SetAlpha(int Value) { SetAndInvalidate(FAlpha, std::clamp(Value, 0, 255)); }
void TKxSkinCustomColorButton::SetRoundFrame(bool Value) { SetAndInvalidate(FRoundFrame, Value); }
void TKxSkinCustomColorButton::SetRoundSize(int Value) { SetAndInvalidate(FRoundSize, Value); }
void TKxSkinCustomColorButton::SetBorderSides(TSides Value) { SetAndInvalidate(FBorderSides, Value); }
void TKxSkinCustomColorButton::SetSmoothRound(bool Value) { SetAndInvalidate(FSmoothRound, Value); }

TColor32 TKxSkinCustomColorButton::StateFill() const {
  const TColor c = KxColorButtonFill(Enabled(), HotLook(), PressedLook(), FNormalColor, FHotColor, FPressedColor);
  // The state colour gets the stored alpha, so the whole face blends with the background already
  // in the buffer.
  return ::SetAlpha(ColorToColor32(c), FAlpha);
}

void TKxSkinCustomColorButton::DrawBody(TBitmap32* Buffer) {
  if (!Buffer || Buffer->Empty()) return;
  Buffer->BeginUpdate();
  const int W = Width(), H = Height();
  const TColor32 fill = StateFill();
  // A smooth round face is painted as an anti-aliased shape. A non-smooth round face is a plain
  // rectangle clipped by the window region from CreateWnd.
  if (FRoundFrame && FSmoothRound) {
    KxFillRoundRect(*Buffer, float(FRoundSize), fill);
  } else {
    Buffer->FillRectTS(0, 0, W, H, fill);
    // Borders are drawn only for square frames. The right and bottom lines sit at W-1 and H-1 so
    // they stay inside the buffer.
    if (!FRoundFrame) {
      const TColor32 bc = ColorToColor32(FBorderColor);
      if (FBorderSides.Contains(sdLeft)) Buffer->LineS(0, 0, 0, H, bc, true);
      if (FBorderSides.Contains(sdTop)) Buffer->LineS(0, 0, W, 0, bc, true);
      if (FBorderSides.Contains(sdRight)) Buffer->LineS(W - 1, 0, W - 1, H, bc, true);
      if (FBorderSides.Contains(sdBottom)) Buffer->LineS(0, H - 1, W, H - 1, bc, true);
    }
  }
  DrawIconAndCaption(Buffer, true);
  DrawDesignFrame(Buffer);
  DrawFocusFrame(Buffer);
  // The custom-paint handler runs last, so it draws over everything above.
  if (OnCustomPaint) OnCustomPaint(this, Buffer);
  Buffer->EndUpdate();
}

void TKxSkinCustomColorButton::DrawIconAndCaption(TBitmap32* Buffer, bool WithArrow) {
  TRect C{0, 0, Width(), Height()};
  // Caption and image offsets are DPI-scaled, but the pressed shift added below is not.
  C.Left += GetDPIScaledPixels(this, CaptionOffset()->X());
  C.Top += GetDPIScaledPixels(this, CaptionOffset()->Y());
  TPoint I{GetDPIScaledPixels(this, ImageOffset()->X()), GetDPIScaledPixels(this, ImageOffset()->Y())};
  if (PressedLook()) {
    OffsetRect(C, PressedOffset(), PressedOffset());
    I.X += PressedOffset();
    I.Y += PressedOffset();
  }
  const bool lit = HotLook() || PressedLook();
  // The hot image is used only when the button is lit and a hot image is set. Otherwise the normal
  // image is used.
  const TKxResID& icon = lit && !FHotImage.empty() ? FHotImage : FImage;
  if (!icon.empty())
    if (TKxSkinImage* img = KxLookupImage(icon, true)) Buffer->Draw(I.X, I.Y, *img);
  if (WithArrow) DrawDropdownMenu(Buffer);
  if (!CaptionVisible()) return;
  // The caption area gives up the width of the dropdown arrow area on the right.
  C.Right -= DropdownMenuRect().Width();
  const TFont* font = lit ? HotFont() : Font();
  unsigned flags = DT_CENTER | DT_VCENTER | DT_WORDBREAK | DT_SINGLELINE;
  const std::string text = Caption();
  if (WordWrap()) {
    flags = DT_CENTER | DT_VCENTER | DT_WORDBREAK;
    // Word-wrapped text is centred by hand, and this replaces the top offset added earlier. For
    // example, a 30-pixel-high area with 14-pixel-high text gives a top of (30-14)/2 = 8.
    C.Top = ((C.Bottom - C.Top) - KxTextExtent(HotLook() ? HotFont() : Font(), text).cy) / 2;
  }
  KxBufferDrawText(*Buffer, font, C, text, flags, Enabled() ? clDefault : kDisabledCaption);
}

void TKxSkinCustomColorButton::DrawFocusFrame(TBitmap32* Bitmap) {
  // The focus frame needs the option on, a live window handle and the focus. It is drawn one pixel
  // inside the bounds.
  if (!ShowFocusFrame() || !HandleAllocated() || !Focused()) return;
  TCanvas canvas(Bitmap);
  canvas.Brush()->SetStyle(bsClear);
  canvas.DrawFocusRect(Rect(1, 1, Width() - 1, Height() - 1));
}

void TKxSkinCustomColorButton::CreateWnd() {
  TKxSkinCustomButton::CreateWnd();
  // The window region is set only here, not on later resizes or property changes.
  if (FRoundFrame && !FSmoothRound)
    SetWindowRgn(WindowHandle(), CreateRoundRectRgn(0, 0, Width(), Height(), FRoundSize, FRoundSize), TRUE);
}

void TKxSkinCustomColorButton::CMEnter(TMessage& M) {
  TKxSkinCustomButton::CMEnter(M);
  // Only the focus frame depends on focus, so the repaint is skipped when that frame is off.
  if (ShowFocusFrame()) Invalidate();
}

void TKxSkinCustomColorButton::CMExit(TMessage& M) {
  TKxSkinCustomButton::CMExit(M);
  if (ShowFocusFrame()) Invalidate();
}

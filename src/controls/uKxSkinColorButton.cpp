#include "uKxSkinColorButton.h"

#include <algorithm>

#include "uKxComm.h"
#include "vcl/Menus.h"
#include "vcl/TypInfo.h"
#include "win/TextDraw.h"

namespace {
constexpr TColor kDisabledFill = 13882323;     // $D3D3D3
constexpr TColor kDisabledCaption = 9211020;   // $8C8C8C
constexpr TColor32 kDesignFrame = 0xB017B4BBu;
}  // namespace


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
      TClassBuilder<T>("TKxSkinColorButton", TKxSkinCustomColorButton::StaticClass())
          .Component()
          .Int("Alpha", &T::Alpha, &T::SetAlpha, 255, 0, 255)
          .Bool("CaptionVisible", &T::CaptionVisible, &T::SetCaptionVisible, true)
          .Object("CaptionOffset", &TKxBtnItemOffset::StaticClass, &T::CaptionOffset)
          .Reference("DropdownMenu", &TPopupMenu::StaticClass, &T::DropdownMenu, &T::SetDropdownMenu)
          .Object("ImageOffset", &TKxBtnItemOffset::StaticClass, &T::ImageOffset)
          .Str("Image", &T::Image, &T::SetImage, "")
          .Str("HotImage", &T::HotImage, &T::SetHotImage, "")
          .Color("NormalColor", &T::NormalColor, &T::SetNormalColor, 3691775)
          .Color("PressedColor", &T::PressedColor, &T::SetPressedColor, 14326102)
          .Color("HotColor", &T::HotColor, &T::SetHotColor, 4408288)
          .Color("BorderColor", &T::BorderColor, &T::SetBorderColor, 14666683)
          .Set("BorderSides", &TSideInfo, &T::BorderSides, &T::SetBorderSides, 0)
          .Bool("RoundFrame", &T::RoundFrame, &T::SetRoundFrame, false)
          .Int("RoundSize", &T::RoundSize, &T::SetRoundSize, 3)
          .Bool("SmoothRound", &T::SmoothRound, &T::SetSmoothRound, true)
          .Build();
  return c;
}

TKxSkinCustomColorButton::TKxSkinCustomColorButton(TComponent* AOwner) : TKxSkinCustomButton(AOwner) {
  SetBounds(Left(), Top(), 80, 30);
  SetCaptionVisible(true);
  Font()->SetColor(clWhite);
  HotFont()->SetColor(Font()->Color());
}

#define KX_SET_AND_INVALIDATE(Field, Value) \
  do {                                      \
    if ((Field) == (Value)) return;         \
    (Field) = (Value);                      \
    Invalidate();                           \
  } while (0)

void TKxSkinCustomColorButton::SetImage(const TKxResID& Value) { KX_SET_AND_INVALIDATE(FImage, Value); }
void TKxSkinCustomColorButton::SetHotImage(const TKxResID& Value) { KX_SET_AND_INVALIDATE(FHotImage, Value); }
void TKxSkinCustomColorButton::SetHotColor(TColor Value) { KX_SET_AND_INVALIDATE(FHotColor, Value); }
void TKxSkinCustomColorButton::SetNormalColor(TColor Value) { KX_SET_AND_INVALIDATE(FNormalColor, Value); }
void TKxSkinCustomColorButton::SetPressedColor(TColor Value) { KX_SET_AND_INVALIDATE(FPressedColor, Value); }
void TKxSkinCustomColorButton::SetAlpha(int Value) { KX_SET_AND_INVALIDATE(FAlpha, std::clamp(Value, 0, 255)); }
void TKxSkinCustomColorButton::SetRoundFrame(bool Value) { KX_SET_AND_INVALIDATE(FRoundFrame, Value); }
void TKxSkinCustomColorButton::SetRoundSize(int Value) { KX_SET_AND_INVALIDATE(FRoundSize, Value); }
void TKxSkinCustomColorButton::SetBorderSides(TSides Value) { KX_SET_AND_INVALIDATE(FBorderSides, Value); }
void TKxSkinCustomColorButton::SetSmoothRound(bool Value) { KX_SET_AND_INVALIDATE(FSmoothRound, Value); }

TColor32 TKxSkinCustomColorButton::StateFill() const {
  const TColor c = KxColorButtonFill(Enabled(), HotLook(), PressedLook(), FNormalColor, FHotColor, FPressedColor);
  return ::SetAlpha(ColorToColor32(c), FAlpha);
}

void TKxSkinCustomColorButton::DrawBody(TBitmap32* Buffer) {
  if (!Buffer || Buffer->Empty()) return;
  Buffer->BeginUpdate();
  const int W = Width(), H = Height();
  const TColor32 fill = StateFill();
  if (FRoundFrame && FSmoothRound) {
    KxFillRoundRect(*Buffer, float(FRoundSize), fill);
  } else {
    Buffer->FillRectTS(0, 0, W, H, fill);
    if (!FRoundFrame) {
      const TColor32 bc = ColorToColor32(FBorderColor);
      if (FBorderSides.Contains(sdLeft)) Buffer->LineS(0, 0, 0, H, bc, true);
      if (FBorderSides.Contains(sdTop)) Buffer->LineS(0, 0, W, 0, bc, true);
      if (FBorderSides.Contains(sdRight)) Buffer->LineS(W - 1, 0, W - 1, H, bc, true);
      if (FBorderSides.Contains(sdBottom)) Buffer->LineS(0, H - 1, W, H - 1, bc, true);
    }
  }
  TRect C{0, 0, W, H};
  C.Left += GetDPIScaledPixels(this, CaptionOffset()->X());
  C.Top += GetDPIScaledPixels(this, CaptionOffset()->Y());
  TPoint I{GetDPIScaledPixels(this, ImageOffset()->X()), GetDPIScaledPixels(this, ImageOffset()->Y())};
  if (PressedLook()) {
    OffsetRect(C, PressedOffset(), PressedOffset());
    I.X += PressedOffset();
    I.Y += PressedOffset();
  }
  DrawIconAndCaption(Buffer, C, I, true);
  if (IsDesigning()) Buffer->FrameRectTS(0, 0, W, H, kDesignFrame);
  DrawFocusFrame(Buffer);
  if (OnCustomPaint) OnCustomPaint(this, Buffer);
  Buffer->EndUpdate();
}

void TKxSkinCustomColorButton::DrawIconAndCaption(TBitmap32* Buffer, TRect C, TPoint I, bool WithArrow) {
  const bool lit = HotLook() || PressedLook();
  const TKxResID& icon = lit && !FHotImage.empty() ? FHotImage : FImage;
  if (!icon.empty())
    if (TKxSkinImage* img = KxLookupImage(icon, true)) Buffer->Draw(I.X, I.Y, *img);
  if (WithArrow) DrawDropdownMenu(Buffer);
  if (!CaptionVisible()) return;
  C.Right -= DropdownMenuRect().Width();
  const TFont* font = lit ? HotFont() : Font();
  unsigned flags = DT_CENTER | DT_VCENTER | DT_WORDBREAK | DT_SINGLELINE;
  const std::string text = Caption();
  if (WordWrap()) {
    flags = DT_CENTER | DT_VCENTER | DT_WORDBREAK;
    C.Top = ((C.Bottom - C.Top) - KxTextExtent(HotLook() ? HotFont() : Font(), text).cy) / 2;
  }
  KxBufferDrawText(*Buffer, font, C, text, flags, Enabled() ? clDefault : kDisabledCaption);
}

void TKxSkinCustomColorButton::DrawFocusFrame(TBitmap32* Bitmap) {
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
  if (ShowFocusFrame()) Invalidate();
}

void TKxSkinCustomColorButton::CMExit(TMessage& M) {
  TKxSkinCustomButton::CMExit(M);
  if (ShowFocusFrame()) Invalidate();
}

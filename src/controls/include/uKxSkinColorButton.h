// The colour button: a flat colour fill per state (normal, hot, pressed, disabled) at an opacity,
// an optional rounded shape and border lines, an icon, a caption and a focus rectangle.
#pragma once

#include "uKxCustomButton.h"
#include "uKxSkinPanel.h"
#include "vcl/Menus.h"
#include "vcl/TypInfo.h"

// The fill colour of the current state: hot-look, then pressed-look, then normal; disabled
// buttons use $D3D3D3.
TColor KxColorButtonFill(bool Enabled, bool HotLook, bool PressedLook, TColor Normal, TColor Hot, TColor Pressed);

// The start values of a colour button's look; those of published properties are also their
// defaults in the stored form.
struct TKxColorButtonLook {
  TColor NormalColor, HotColor, PressedColor, BorderColor;
  TSides BorderSides;
  bool RoundFrame;
  int RoundSize;
  TColor FontColor, HotFontColor;
};
// The colour button's: a red-orange fill, no border, square.
inline constexpr TKxColorButtonLook KxColorButtonLook{3691775, 4408288, 14326102, 14666683, TSides{}, false, 3,
                                                      clWhite, clWhite};

class TKxSkinCustomColorButton : public TKxSkinCustomButton {
  KX_CLASS(TKxSkinCustomColorButton)
 public:
  explicit TKxSkinCustomColorButton(TComponent* AOwner, const TKxColorButtonLook& Look = KxColorButtonLook);

  // Registers the published properties of a colour button class T with the defaults of Look.
  template <class T>
  static TClassBuilder<T>& PublishColorButton(TClassBuilder<T>& B, const TKxColorButtonLook& Look) {
    return B.Int("Alpha", &T::Alpha, &T::SetAlpha, 255, 0, 255)
        .Bool("CaptionVisible", &T::CaptionVisible, &T::SetCaptionVisible, true)
        .Object("CaptionOffset", &TKxBtnItemOffset::StaticClass, &T::CaptionOffset)
        .Reference("DropdownMenu", &TPopupMenu::StaticClass, &T::DropdownMenu, &T::SetDropdownMenu)
        .Object("ImageOffset", &TKxBtnItemOffset::StaticClass, &T::ImageOffset)
        .Str("Image", &T::Image, &T::SetImage, "")
        .Str("HotImage", &T::HotImage, &T::SetHotImage, "")
        .Color("NormalColor", &T::NormalColor, &T::SetNormalColor, Look.NormalColor)
        .Color("PressedColor", &T::PressedColor, &T::SetPressedColor, Look.PressedColor)
        .Color("HotColor", &T::HotColor, &T::SetHotColor, Look.HotColor)
        .Color("BorderColor", &T::BorderColor, &T::SetBorderColor, Look.BorderColor)
        .Set("BorderSides", &TSideInfo, &T::BorderSides, &T::SetBorderSides, Look.BorderSides.Mask())
        .Bool("RoundFrame", &T::RoundFrame, &T::SetRoundFrame, Look.RoundFrame)
        .Int("RoundSize", &T::RoundSize, &T::SetRoundSize, Look.RoundSize)
        .Bool("SmoothRound", &T::SmoothRound, &T::SetSmoothRound, true);
  }

  const TKxResID& Image() const { return FImage; }
  void SetImage(const TKxResID& Value);
  const TKxResID& HotImage() const { return FHotImage; }
  void SetHotImage(const TKxResID& Value);
  TColor HotColor() const { return FHotColor; }
  void SetHotColor(TColor Value);
  TColor NormalColor() const { return FNormalColor; }
  void SetNormalColor(TColor Value);
  TColor PressedColor() const { return FPressedColor; }
  void SetPressedColor(TColor Value);
  int Alpha() const { return FAlpha; }
  void SetAlpha(int Value);
  bool RoundFrame() const { return FRoundFrame; }
  void SetRoundFrame(bool Value);
  int RoundSize() const { return FRoundSize; }
  void SetRoundSize(int Value);
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value) { FBorderColor = Value; }  // shows at the next repaint
  TSides BorderSides() const { return FBorderSides; }
  void SetBorderSides(TSides Value);
  bool SmoothRound() const { return FSmoothRound; }
  void SetSmoothRound(bool Value);

  // The fill colour of the current state with the opacity Alpha.
  TColor32 StateFill() const;

 protected:
  void DrawBody(TBitmap32* Buffer) override;
  void DrawFocusFrame(TBitmap32* Bitmap) override;
  void CreateWnd() override;
  void CMEnter(TMessage& M) override;
  void CMExit(TMessage& M) override;
  // Icon and caption (the steps shared with the corner button), both moved by the caption and
  // image offsets and, in the pressed look, by the pressed offset. WithArrow draws the drop-down
  // arrow part between them.
  void DrawIconAndCaption(TBitmap32* Buffer, bool WithArrow);

 private:
  TKxResID FImage;
  TKxResID FHotImage;
  TColor FHotColor;
  TColor FNormalColor;
  int FAlpha = 255;
  bool FRoundFrame;
  int FRoundSize;
  TColor FBorderColor;
  TSides FBorderSides;
  bool FSmoothRound = true;
  TColor FPressedColor;
};

class TKxSkinColorButton : public TKxSkinCustomColorButton {
  KX_CLASS(TKxSkinColorButton)
 public:
  explicit TKxSkinColorButton(TComponent* AOwner) : TKxSkinCustomColorButton(AOwner) {}
};

/*
 * Paint code and published properties for several skinned button kinds and a link label. The
 * button DrawBody methods draw into the off-screen buffer between BeginUpdate and EndUpdate. The
 * order is: the state frame from Pictures, then layers, the drop-down arrow, the caption and the
 * design frame, with OnCustomPaint last so user drawing lands on top. TKxSkinAnimateButton splits
 * a strip image named by its TKxAnimatePicture into frames and steps through them on a timer,
 * forward while the mouse is over it and backward after it leaves. TKxURLButton is a label that
 * switches to FontHot while hovered.
 */
#include "uKxSkinButton.h"

#include <algorithm>

#include "uKxComm.h"
#include "uKxGR32Lib.h"
#include "vcl/Menus.h"
#include "vcl/TypInfo.h"
#include "win/TextDraw.h"

namespace {
// Caption colour used while the button is disabled.
constexpr TColor kDisabledCaption = 0xB2B2B2;

// Caption of a push button: centred on one line, or word-wrapped with its first line's top at
// ((height - one line) div 2) when WordWrap.
void DrawButtonCaption(TBitmap32& Buffer, TRect C, const std::string& Text, const TFont* Font, bool WordWrap,
                       TColor Color) {
  // DrawText only applies DT_VCENTER together with DT_SINGLELINE. That is why the wrapped case
  // drops DT_SINGLELINE, so DT_WORDBREAK can act, and computes the top itself.
  unsigned flags = DT_CENTER | DT_VCENTER | DT_WORDBREAK | DT_SINGLELINE;
  if (WordWrap) {
    flags &= ~unsigned(DT_SINGLELINE);
    // Example: a height of 27 and a line height of 15 give a top of 6.
    C.Top = ((C.Bottom - C.Top) - KxTextExtent(Font, Text).cy) / 2;
  }
  KxBufferDrawText(Buffer, Font, C, Text, flags, Color);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// TKxSkinImageButton

TClass TKxSkinImageButton::StaticClass() {
  using T = TKxSkinImageButton;
  // Defaults differ by kind: CaptionVisible is off here and on for TKxSkinButton.
  static const TClass c = TClassBuilder<T>("TKxSkinImageButton", TKxSkinCustomButton::StaticClass())
                              .Component()
                              .Reference("DropdownMenu", &TPopupMenu::StaticClass, &T::DropdownMenu, &T::SetDropdownMenu)
                              .Bool("Streach", &T::Streach, &T::SetStreach, false)
                              .Object("Pictures", &TPngPictures::StaticClass, &T::Pictures)
                              .Bool("LayerMode", &T::LayerMode, &T::SetLayerMode, false)
                              .Object("Layers", &TPngPictures::StaticClass, &T::Layers)
                              .Object("LayersOffset", &TKxBtnItemOffset::StaticClass, &T::LayersOffset)
                              .Bool("CaptionVisible", &T::CaptionVisible, &T::SetCaptionVisible, false)
                              .Object("CaptionOffset", &TKxBtnItemOffset::StaticClass, &T::CaptionOffset)
                              .Object("ImageOffset", &TKxBtnItemOffset::StaticClass, &T::ImageOffset)
                              .Build();
  return c;
}

// ---------------------------------------------------------------------------------------------
// TKxSkinButton

TClass TKxSkinButton::StaticClass() {
  using T = TKxSkinButton;
  static const TClass c = TClassBuilder<T>("TKxSkinButton", TKxSkinCustomButton::StaticClass())
                              .Component()
                              .Reference("DropdownMenu", &TPopupMenu::StaticClass, &T::DropdownMenu, &T::SetDropdownMenu)
                              .Object("Pictures", &TPngPictures::StaticClass, &T::Pictures)
                              .Bool("CaptionVisible", &T::CaptionVisible, &T::SetCaptionVisible, true)
                              .Bool("LayerMode", &T::LayerMode, &T::SetLayerMode, false)
                              .Object("Layers", &TPngPictures::StaticClass, &T::Layers)
                              .Object("LayersOffset", &TKxBtnItemOffset::StaticClass, &T::LayersOffset)
                              .Build();
  return c;
}

TKxSkinButton::TKxSkinButton(TComponent* AOwner) : TKxSkinCustomButton(AOwner) {
  SetCaptionVisible(true);
  // Indices 0 to 3 of a five-frame strip select the normal, hot, pressed and disabled faces; the
  // changes are made between Lock and UnLock.
  TPngPictures* p = Pictures();
  p->Lock();
  p->SetImage("KxSkinButton");
  p->SetCount(5);
  p->SetNormal(0);
  p->SetHot(1);
  p->SetPressed(2);
  p->SetDisable(3);
  p->SetActive(true);
  p->UnLock();
  SetBounds(Left(), Top(), 75, 27);
}

void TKxSkinButton::DrawBody(TBitmap32* Buffer) {
  if (!Buffer || Buffer->Empty()) return;
  Buffer->BeginUpdate();
  TRect R{0, 0, Width(), Height()};
  TKxSkinImage frame;
  // GetStateImage picks the frame for the current state, and the frame is stretched over the whole
  // buffer.
  if (GetStateImage(Pictures(), &frame) && !frame.Empty()) StretchBitmap(&frame, Buffer, false);
  // Only the caption rectangle moves when pressed; the frame, layers and arrow stay in place.
  if (CurrentFace() == bfPressed) OffsetRect(R, PressedOffset(), PressedOffset());
  if (LayerMode()) DrawLayers(Buffer);
  DrawDropdownMenu(Buffer);
  if (CaptionVisible()) {
    TRect C = R;
    // Removing the drop-down area's width centres the text in the space that is left.
    C.Right -= DropdownMenuRect().Width();
    DrawButtonCaption(*Buffer, C, Caption(), HotLook() ? HotFont() : Font(), WordWrap(),
                      Enabled() ? clDefault : kDisabledCaption);
  }
  DrawDesignFrame(Buffer);
  DrawFocusFrame(Buffer);
  if (OnCustomPaint) OnCustomPaint(this, Buffer);
  Buffer->EndUpdate();
}

// ---------------------------------------------------------------------------------------------
// TKxSkinToolButton

TClass TKxSkinToolButton::StaticClass() {
  using T = TKxSkinToolButton;
  static const TClass c = TClassBuilder<T>("TKxSkinToolButton", TKxSkinCustomButton::StaticClass())
                              .Component()
                              .Reference("DropdownMenu", &TPopupMenu::StaticClass, &T::DropdownMenu, &T::SetDropdownMenu)
                              .Object("Pictures", &TPngPictures::StaticClass, &T::Pictures)
                              .Bool("LayerMode", &T::LayerMode, &T::SetLayerMode, false)
                              .Object("Layers", &TPngPictures::StaticClass, &T::Layers)
                              .Object("LayersOffset", &TKxBtnItemOffset::StaticClass, &T::LayersOffset)
                              .Bool("CaptionVisible", &T::CaptionVisible, &T::SetCaptionVisible, false)
                              .Object("CaptionOffset", &TKxBtnItemOffset::StaticClass, &T::CaptionOffset)
                              .Object("ImageOffset", &TKxBtnItemOffset::StaticClass, &T::ImageOffset)
                              .Str("Image", &T::Image, &T::SetImage, "")
                              .Object("Light", &TKxLightClass::StaticClass, &T::Light)
                              .Build();
  return c;
}

TKxSkinToolButton::TKxSkinToolButton(TComponent* AOwner)
    : TKxSkinCustomButton(AOwner), FLight(std::make_unique<TKxLightClass>()) {
  // A three-frame flat strip with normal, hot and pressed faces; no disabled face is assigned.
  TPngPictures* p = Pictures();
  p->Lock();
  p->SetActive(true);
  p->SetImage("KxSkinFlatBtn");
  p->SetCount(3);
  p->SetNormal(0);
  p->SetHot(1);
  p->SetPressed(2);
  p->UnLock();
  // Light changes trigger a repaint, and the destructor clears this callback so Light cannot call
  // back into a destroyed button.
  FLight->OnChanged = [this](TObject*) { Invalidate(); };
  SetBounds(Left(), Top(), 22, 22);
}

TKxSkinToolButton::~TKxSkinToolButton() { FLight->OnChanged = nullptr; }

void TKxSkinToolButton::SetImage(const TKxResID& Value) { SetAndInvalidate(FImage, Value); }

void TKxSkinToolButton::DrawBody(TBitmap32* Buffer) {
  if (!Buffer || Buffer->Empty()) return;
  Buffer->BeginUpdate();
  TRect C{0, 0, Width(), Height()};
  // The caption and icon offsets are design values scaled for the current DPI.
  C.Left += GetDPIScaledPixels(this, CaptionOffset()->X());
  C.Top += GetDPIScaledPixels(this, CaptionOffset()->Y());
  TPoint I{GetDPIScaledPixels(this, ImageOffset()->X()), GetDPIScaledPixels(this, ImageOffset()->Y())};
  TKxSkinImage frame;
  bool ok;
  // The hot look takes precedence over the pressed look when both hold.
  if (HotLook()) {
    ok = Pictures()->GetHotImage(&frame);
  } else if (PressedLook()) {
    ok = Pictures()->GetPressedImage(&frame);
    // The pressed look nudges the caption rectangle by 1 px and the icon by PressedOffset.
    if (PressedOffset() > 0) {
      C.Left += 1;
      C.Bottom += 1;
    }
    I.X += PressedOffset();
    I.Y += PressedOffset();
  } else {
    ok = Pictures()->GetNormalImage(&frame);
  }
  if (ok && Pictures()->Active() && !frame.Empty()) StretchBitmap(&frame, Buffer, false);
  if (LayerMode()) DrawLayers(Buffer);
  DrawDropdownMenu(Buffer);
  if (!FImage.empty())
    if (TKxSkinImage* icon = KxLookupImage(FImage, true)) Buffer->Draw(I.X, I.Y, *icon);
  if (CaptionVisible()) {
    const TFont* font = HotLook() ? HotFont() : Font();
    const std::string text = Caption();
    const SIZE sz = KxTextExtent(font, text);
    TRect T{C.Left, C.Top, C.Left + sz.cx, C.Top + sz.cy};
    unsigned flags = 0;
    // The caption is centred only when it does not wrap and both offsets are zero. Otherwise T
    // starts at C's top-left with the text's own extent.
    const bool centred = !WordWrap() && CaptionOffset()->X() == 0 && CaptionOffset()->Y() == 0;
    if (centred) {
      T = C;
      flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    }
    // The glow is drawn before the text so the text lies on top of it.
    KxBufferGlow(*Buffer, font, T, text, flags, KxGlowOf(FLight.get()));
    if (centred || WordWrap())
      KxBufferDrawText(*Buffer, font, T, text, flags);
    else
      KxBufferTextOut(*Buffer, font, T.Left, T.Top, text);
  }
  DrawDesignFrame(Buffer);
  if (OnCustomPaint) OnCustomPaint(this, Buffer);
  Buffer->EndUpdate();
}

// ---------------------------------------------------------------------------------------------
// TKxAnimatePicture

TClass TKxAnimatePicture::StaticClass() {
  using T = TKxAnimatePicture;
  static const TClass c = TClassBuilder<T>("TKxAnimatePicture", TPersistent::StaticClass())
                              .Persistent()
                              .Str("Picture", &T::Picture, &T::SetPicture, "")
                              .Int("Count", &T::Count, &T::SetCount, 0)
                              .Build();
  return c;
}

void TKxAnimatePicture::SetPicture(const TKxResID& Value) {
  if (FPicture == Value) return;
  FPicture = Value;
  // SetPicture skips the notification when the value is unchanged, but SetCount always notifies,
  // so setting the same count still rebuilds the frames.
  if (OnChanged) OnChanged(this);
}

void TKxAnimatePicture::SetCount(int Value) {
  FCount = Value;
  if (OnChanged) OnChanged(this);
}

void TKxAnimatePicture::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TKxAnimatePicture*>(Source)) {
    // The picture is copied silently, so the SetCount call below raises the single OnChanged that
    // rebuilds the frames.
    FPicture = s->FPicture;
    SetCount(s->FCount);
    return;
  }
  TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------------------------
// TKxSkinAnimateButton

TClass TKxSkinAnimateButton::StaticClass() {
  using T = TKxSkinAnimateButton;
  // PrepareFrames divides AnimateSpeed by the frame count to get the timer interval, so
  // AnimateSpeed is the time for one pass over all frames.
  static const TClass c = TClassBuilder<T>("TKxSkinAnimateButton", TKxSkinCustomButton::StaticClass())
                              .Component()
                              .Object("CaptionOffset", &TKxBtnItemOffset::StaticClass, &T::CaptionOffset)
                              .Bool("CaptionVisible", &T::CaptionVisible, &T::SetCaptionVisible, false)
                              .Object("Animate", &TKxAnimatePicture::StaticClass, &T::Animate)
                              .Int("AnimateSpeed", &T::AnimateSpeed, &T::SetAnimateSpeed, 80, 0, UINT32_MAX)
                              .Build();
  return c;
}

TKxSkinAnimateButton::TKxSkinAnimateButton(TComponent* AOwner)
    : TKxSkinCustomButton(AOwner), FTimer(new TTimer(this)), FAnimate(std::make_unique<TKxAnimatePicture>()) {
  FTimer->SetEnabled(false);
  FTimer->OnTimer = [this](TObject* Sender) { TimerTick(Sender); };
  // Any change to the animation picture rebuilds the frames; the destructor clears this callback
  // first.
  FAnimate->OnChanged = [this](TObject*) { PrepareFrames(); };
  SetCaptionVisible(false);
  SetBounds(Left(), Top(), 48, 48);
}

TKxSkinAnimateButton::~TKxSkinAnimateButton() {
  FAnimate->OnChanged = nullptr;
  FTimer->SetEnabled(false);
}

void TKxSkinAnimateButton::SetAnimateSpeed(unsigned Value) {
  if (FAnimateSpeed == Value) return;
  FAnimateSpeed = Value;
  PrepareFrames();
}

void TKxSkinAnimateButton::ScaleControlsForDpi(int NewPPI) {
  TKxSkinCustomButton::ScaleControlsForDpi(NewPPI);
  PrepareFrames();
}

int TKxSkinAnimateButton::CurrentFrame() const {
  // Linear search for the frame now shown; -1 means no frame is selected.
  for (std::size_t i = 0; i < FDynImg.size(); ++i)
    if (FDynImg[i].get() == FCurrentImg) return int(i);
  return -1;
}

void TKxSkinAnimateButton::PrepareFrames() {
  // The position is reset even when the rebuild below bails out.
  FCurrentImg = nullptr;
  FAnimateIndex = 0;
  const int count = FAnimate->Count();
  if (count <= 0) {
    FreeDynImg(FDynImg);
    Invalidate();
    return;
  }
  TKxSkinImage* strip = FAnimate->Picture().empty() ? nullptr : KxLookupImage(FAnimate->Picture(), true);
  // If the strip cannot be found, the old frames stay but playback restarts from frame 0.
  if (!strip) return;  // keeps the previous frames
  FreeDynImg(FDynImg);
  SpliteImg(strip, count, FDynImg);
  // Example: 80 over 8 frames gives 10, while 80 over 20 frames gives 4, which is raised to 5. The
  // division is integer.
  FTimer->SetInterval(std::max(FAnimateSpeed / unsigned(count), 5u));
  Invalidate();
}

void TKxSkinAnimateButton::MouseEnter() {
  TKxSkinCustomButton::MouseEnter();
  // Hovering always restarts from the first frame. MouseLeave does not reset the index, so it
  // plays back from wherever the forward run stopped.
  FAnimateIndex = 0;
  if (!IsDesigning()) FTimer->SetEnabled(true);
}

void TKxSkinAnimateButton::MouseLeave() {
  TKxSkinCustomButton::MouseLeave();
  if (!IsDesigning()) FTimer->SetEnabled(true);
}

void TKxSkinAnimateButton::TimerTick(TObject*) {
  const int n = int(FDynImg.size());
  // An index out of range, such as after the frames were freed, just stops the timer.
  if (FAnimateIndex < 0 || FAnimateIndex >= n) {
    FTimer->SetEnabled(false);
    return;
  }
  FCurrentImg = FDynImg[std::size_t(FAnimateIndex)].get();
  Invalidate();
  // Example with 4 frames: while hovered it shows 0, 1, 2, 3 and stops on 3; after the mouse
  // leaves it shows 3, 2, 1, 0 and stops on 0.
  if (FMouseIn) {
    if (FAnimateIndex + 1 > n - 1)
      FTimer->SetEnabled(false);
    else
      ++FAnimateIndex;
  } else {
    if (FAnimateIndex - 1 < 0)
      FTimer->SetEnabled(false);
    else
      --FAnimateIndex;
  }
}

void TKxSkinAnimateButton::DrawBody(TBitmap32* Buffer) {
  if (!Buffer || Buffer->Empty()) return;
  Buffer->BeginUpdate();
  // In the designer, frames are built lazily once a strip name and a count are set but nothing has
  // been split yet.
  if (IsDesigning() && FDynImg.empty() && FAnimate->Count() > 0 && !Trim(FAnimate->Picture()).empty())
    PrepareFrames();
  // The current frame is shown while hot or animating; otherwise the first frame is shown, and
  // nothing at all if there are no frames.
  const TKxSkinImage* shown = (HotLook() || FTimer->Enabled()) && FCurrentImg ? FCurrentImg
                              : FDynImg.empty()                                ? nullptr
                                                                               : FDynImg[0].get();
  if (shown) {
    const int d = PressedLook() ? 1 : 0;
    Buffer->Draw(d, d, *shown);
  }
  if (CaptionVisible())
    KxBufferTextOut(*Buffer, Font(), CaptionOffset()->X(), CaptionOffset()->Y(), Caption());
  DrawDesignFrame(Buffer);
  if (OnCustomPaint) OnCustomPaint(this, Buffer);
  Buffer->EndUpdate();
}

// ---------------------------------------------------------------------------------------------
// TKxURLButton

TClass TKxURLButton::StaticClass() {
  using T = TKxURLButton;
  static const TClass c = TClassBuilder<T>("TKxURLButton", TKxSkinLabel::StaticClass())
                              .Component()
                              .Object("FontHot", &TFont::StaticClass, &T::FontHot)
                              .Build();
  return c;
}

TKxURLButton::TKxURLButton(TComponent* AOwner) : TKxSkinLabel(AOwner), FFontHot(std::make_unique<TFont>()) {
  // The hover font defaults to blue, and the hand cursor marks the label as clickable.
  FFontHot->SetColor(clBlue);
  SetCursor(crHandPoint);
}

TKxURLButton::~TKxURLButton() = default;

void TKxURLButton::Click() {
  TKxSkinLabel::Click();
  if (CanFocus()) SetFocus();
}

void TKxURLButton::MouseEnter() {
  // The platform's enter and leave events are not raised by the link button.
  FMouseIn = true;
  Invalidate();
}

void TKxURLButton::MouseLeave() {
  FMouseIn = false;
  Invalidate();
}

void TKxURLButton::DrawBody(TBitmap32* Buffer) {
  if (!Buffer || Buffer->Empty()) return;
  // An auto-sized, unaligned label refits its bounds before the text layout is computed.
  if (AutoSize() && Align() == alNone) AdjustBounds();
  const TFont* font = FMouseIn ? FFontHot.get() : Font();
  const std::string text = Caption();
  const TKxLabelTextLayout l =
      KxLabelTextLayout(Width(), Height(), AlignmentHorizontal(), AlignmentVertical(), false, epNone, 0);
  // The glow and the text use the same rectangle and flags, so the glow sits directly under the
  // text.
  KxBufferGlow(*Buffer, font, l.R, text, l.Flags, KxGlowOf(Light()));
  KxBufferDrawText(*Buffer, font, l.R, text, l.Flags);
}

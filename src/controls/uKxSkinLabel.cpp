/*
 * A skinned, by default fully transparent label that can size itself to its caption, draw a
 * rounded background, and draw glowing text. KxLabelTextLayout turns the two alignments, word wrap
 * and the ellipsis setting into the text rectangle and DrawText-style flags. PaintText uses that
 * layout for both the glow and the text passes. AdjustBounds fits the control to the caption's
 * text extent and runs after loading, caption changes and some font changes. It does nothing while
 * AutoSize is off or the rounded background is on.
 */
#include "uKxSkinLabel.h"

#include "uKxComm.h"
#include "vcl/TypInfo.h"
#include "win/TextDraw.h"

static const TEnumInfo kAlignmentInfo{"TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"}};
static const TEnumInfo kVerticalAlignmentInfo{"TVerticalAlignment", {"taAlignTop", "taAlignBottom", "taVerticalCenter"}};

TKxLabelTextLayout KxLabelTextLayout(int W, int H, TAlignment Horizontal, TVerticalAlignment Vertical, bool WordWrap,
                                     TEllipsisPosition Ellipsis, int LineHeight) {
  TKxLabelTextLayout l;
  l.R = Rect(0, 0, W, H);
  switch (Horizontal) {
    case taLeftJustify: l.Flags = DT_LEFT; break;
    case taRightJustify: l.Flags = DT_RIGHT; break;
    case taCenter: l.Flags = DT_CENTER; break;
  }
  switch (Vertical) {
    case taAlignTop: break;
    // Bottom and centre alignment add DT_SINGLELINE, because the text-drawing flags place text
    // vertically only for single-line text.
    case taAlignBottom: l.Flags |= DT_BOTTOM | DT_SINGLELINE; break;
    case taVerticalCenter: l.Flags |= DT_VCENTER | DT_SINGLELINE; break;
  }
  if (WordWrap) {
    // With wrapping, the single-line flag is dropped and the rectangle is cut to a band one line
    // high. For example, H=40 with LineHeight=14 gives a band from 13 to 27 when centred, and a
    // top of 26 when aligned to the bottom.
    if (Vertical == taVerticalCenter) {
      l.Flags &= ~unsigned(DT_SINGLELINE);
      l.R.Top = (H - LineHeight) / 2;
      l.R.Bottom = l.R.Top + LineHeight;
    } else if (Vertical == taAlignBottom) {
      l.Flags &= ~unsigned(DT_SINGLELINE);
      l.R.Top = H - LineHeight;
    }
    l.Flags |= DT_WORDBREAK;
  }
  // The ellipsis flag is looked up in KxEllipsis by the enum's ordinal.
  l.Flags |= KxEllipsis[std::size_t(Ellipsis)];
  return l;
}

// ---------------------------------------------------------------------------------------------
// TKxSkinCustomLabel

TClass TKxSkinCustomLabel::StaticClass() {
  using T = TKxSkinCustomLabel;
  static const TClass c =
      TClassBuilder<T>("TKxSkinCustomLabel", TKxSkinCustomPanel::StaticClass())
          .Enum("EllipsisPosition", &TEllipsisPositionInfo, &T::EllipsisPosition, &T::SetEllipsisPosition, epNone)
          .Enum("AlignmentHorizontal", &kAlignmentInfo, &T::AlignmentHorizontal, &T::SetAlignmentHorizontal,
                taLeftJustify)
          .Enum("AlignmentVertical", &kVerticalAlignmentInfo, &T::AlignmentVertical, &T::SetAlignmentVertical,
                taAlignTop)
          .Bool("AutoSize", &T::AutoSize, &T::SetAutoSize, true)
          .Bool("RoundBackground", &T::RoundBackground, &T::SetRoundBackground, false)
          .Int("RoundSize", &T::RoundSize, &T::SetRoundSize, 5)
          .Object("Light", &TKxLightClass::StaticClass, &T::Light)
          .Bool("WordWap", &T::WordWap, &T::SetWordWap, false)
          .Build();
  return c;
}

TClass TKxSkinLabel::StaticClass() {
  static const TClass c =
      TClassBuilder<TKxSkinLabel>("TKxSkinLabel", TKxSkinCustomLabel::StaticClass()).Component().Build();
  return c;
}

TKxSkinCustomLabel::TKxSkinCustomLabel(TComponent* AOwner)
    : TKxSkinCustomPanel(AOwner), FLight(std::make_unique<TKxLightClass>()) {
  // The label starts with no border sides and alpha 0, so only the text shows until a rounded
  // background raises the alpha. Its default size is 60 by 17.
  SetControlStyle(TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csReplicatable});
  SetAutoInvalidate(true);
  SetBorderSides(TSides{});
  SetAlpha(0);
  FLight->OnChanged = [this](TObject*) { Invalidate(); };
  SetBounds(Left(), Top(), 60, 17);
}

TKxSkinCustomLabel::~TKxSkinCustomLabel() { FLight->OnChanged = nullptr; }

void TKxSkinCustomLabel::SetLight(TKxLightClass* Value) {
  if (Value) FLight->Assign(Value);
}

void TKxSkinCustomLabel::SetAutoSize(bool Value) {
  FAutoSize = Value;
  if (Value) AdjustBounds();
}

void TKxSkinCustomLabel::SetAlignmentVertical(TVerticalAlignment Value) {
  // A real change to either alignment recreates the window when a handle exists.
  if (SetAndInvalidate(FAlignmentVertical, Value) && HandleAllocated()) RecreateWnd();
}

void TKxSkinCustomLabel::SetAlignmentHorizontal(TAlignment Value) {
  if (SetAndInvalidate(FAlignmentHorizontal, Value) && HandleAllocated()) RecreateWnd();
}

void TKxSkinCustomLabel::SetEllipsisPosition(TEllipsisPosition Value) {
  // Any real change turns AutoSize off, so AdjustBounds no longer shrinks the label to the text
  // that the ellipsis would shorten.
  if (SetAndInvalidate(FEllipsisPosition, Value)) FAutoSize = false;
}

void TKxSkinCustomLabel::SetRoundBackground(bool Value) {
  if (FRoundBackground == Value) return;
  FRoundBackground = Value;
  // Turning the rounded background off re-fits the label to its caption when AutoSize is on.
  if (!Value) {
    AdjustBounds();
    return;
  }
  // A zero alpha is raised to 255, since the rounded fill takes its alpha from Alpha() and would
  // otherwise draw nothing.
  if (Alpha() == 0) SetAlpha(255);
  Invalidate();
}

void TKxSkinCustomLabel::AdjustBounds() {
  // While streaming, the caption and font may not be complete yet, so Loaded performs the fit
  // afterwards.
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csReading)) return;
  if (!FAutoSize || FRoundBackground) return;
  const std::string text = Caption();
  const SIZE sz = KxTextExtent(Font(), text);
  // The new size is the caption's text extent with no padding. A rounded background or an
  // ellipsis-driven AutoSize=false keeps the set size instead.
  SetBounds(Left(), Top(), sz.cx, sz.cy);
}

void TKxSkinCustomLabel::Loaded() {
  TKxSkinCustomPanel::Loaded();
  AdjustBounds();
}

void TKxSkinCustomLabel::CMTextChanged(TMessage& M) {
  TKxSkinCustomPanel::CMTextChanged(M);
  AdjustBounds();
}

void TKxSkinCustomLabel::CMFontChanged(TMessage& M) {
  // The platform's handling repaints; the label sizes to the new font only at design time or in
  // high-DPI mode (at run time the next caption change does it).
  TKxSkinCustomControl::CMFontChanged(M);
  if (IsDesigning() || AppInHighDPIMode()) AdjustBounds();
}

void TKxSkinCustomLabel::DrawBody(TBitmap32* Buffer) {
  if (!Buffer || Buffer->Empty()) return;
  // The rounded background replaces the panel's own body painting rather than drawing over it.
  if (FRoundBackground && FRoundSize > 0)
    KxFillRoundRect(*Buffer, float(FRoundSize), ::SetAlpha(ColorToColor32(Color()), Alpha()));
  else
    TKxSkinCustomPanel::DrawBody(Buffer);
  PaintText(Buffer);
}

void TKxSkinCustomLabel::PaintText(TBitmap32* Buffer) {
  const std::string text = Caption();
  // At design time, text whose colour matches the background is made readable by clearing the
  // buffer to a fixed colour first.
  if (IsDesigning() && ColorToRGB(Font()->Color()) == ColorToRGB(Color()))
    Buffer->Clear(ColorToColor32(TColor(13223619)));
  // The line height is the text extent of the whole caption and is needed only for the wrapped
  // band layout.
  const int lineHeight = FWordWap ? KxTextExtent(Font(), text).cy : 0;
  const TKxLabelTextLayout l = KxLabelTextLayout(Width(), Height(), FAlignmentHorizontal, FAlignmentVertical, FWordWap,
                                                 FEllipsisPosition, lineHeight);
  // The glow is drawn first with the same rectangle and flags, so the text lands on top of it.
  KxBufferGlow(*Buffer, Font(), l.R, text, l.Flags, KxGlowOf(FLight.get()));
  KxBufferDrawText(*Buffer, Font(), l.R, text, l.Flags);
}

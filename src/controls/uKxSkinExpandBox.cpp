/*
 * A skinned panel with a title band that folds down to just that band and opens back to its saved
 * height. A left click in the title band calls SetExpand. SetExpand checks whether folding is
 * allowed, and DoExpand then changes the height, remembering the open height first. SetBounds
 * keeps the height at least the title band's scaled height. AdjustClientRect places child controls
 * below the band and inside a one-pixel frame. DrawBody paints the band, the optional title icon,
 * the caption, the fold icon and the border.
 */
#include "uKxSkinExpandBox.h"

#include "uKxComm.h"
#include "uKxSkinPanel.h"
#include "vcl/TypInfo.h"
#include "win/TextDraw.h"

TClass TKxSkinExpandBox::StaticClass() {
  using T = TKxSkinExpandBox;
  static const TClass c = TClassBuilder<T>("TKxSkinExpandBox", TKxSkinCustomControl::StaticClass())
                              .Component()
                              .Bool("AllowCollapse", &T::AllowCollapse, &T::SetAllowCollapse, true)
                              .Int("TitleHeight", &T::TitleHeight, &T::SetTitleHeight, 25)
                              .Str("TitleIcon", &T::TitleIcon, &T::SetTitleIcon, "")
                              .Object("TitleFont", &TFont::StaticClass, &T::TitleFont)
                              .Color("TitleColor", &T::TitleColor, &T::SetTitleColor, 11194200)
                              .Str("ExpandIcon", &T::ExpandIcon, &T::SetExpandIcon, "KxSkinExpand_2")
                              .Str("CollapseIcon", &T::CollapseIcon, &T::SetCollapseIcon, "KxSkinExpand_1")
                              .Str("Title", &T::Title, &T::SetTitle, "Title")
                              .Bool("Expand", &T::Expand, &T::SetExpand, true)
                              .Color("BorderColor", &T::BorderColor, &T::SetBorderColor, 8348195)
                              .Build();
  return c;
}

TKxSkinExpandBox::TKxSkinExpandBox(TComponent* AOwner)
    : TKxSkinCustomControl(AOwner), FTitleFont(std::make_unique<TFont>()) {
  SetControlStyle(TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks});
  FTitleFont->SetSize(9);
  FTitleFont->SetStyle(TFontStyles{fsBold});
  FTitleFont->SetColor(clWhite);
  FTitleFont->OnChange = [this](TObject*) { Invalidate(); };
  SetCaption(" ");
  // The open height starts as whatever height the control has at construction. DoExpand overwrites
  // it each time the box folds.
  FExpandedHeight = Height();
}

TKxSkinExpandBox::~TKxSkinExpandBox() { FTitleFont->OnChange = nullptr; }

void TKxSkinExpandBox::DoChanged() {
  Invalidate();
  if (OnChanged) OnChanged(this);
}

// The value is clamped to the range 1 to Height(). For example, with a height of 100, a value of 0
// becomes 1 and a value of 150 becomes 100. Every call repaints and raises OnChanged, even when
// the value is unchanged.
void TKxSkinExpandBox::SetTitleHeight(int Value) {
  if (Value <= 0) Value = 1;
  if (Value > Height()) Value = Height();
  FTitleHeight = Value;
  DoChanged();
}

void TKxSkinExpandBox::SetTitle(const std::string& Value) {
  if (SetAndInvalidate(FTitle, Value) && OnChanged) OnChanged(this);
}

void TKxSkinExpandBox::SetTitleColor(TColor Value) {
  if (SetAndInvalidate(FTitleColor, Value) && OnChanged) OnChanged(this);
}

void TKxSkinExpandBox::SetTitleIcon(const TKxResID& Value) { SetAndInvalidate(FTitleIcon, Value); }

void TKxSkinExpandBox::SetExpandIcon(const TKxResID& Value) { SetAndInvalidate(FExpandIcon, Value); }

void TKxSkinExpandBox::SetCollapseIcon(const TKxResID& Value) { SetAndInvalidate(FCollapseIcon, Value); }

void TKxSkinExpandBox::SetExpand(bool Value) {
  if (Value == FExpand) return;
  // Opening is always accepted. Folding is refused when AllowCollapse is false or the box is
  // client-aligned, and in that case FExpand keeps its value.
  if (!Value && (!FAllowCollapse || Align() == alClient)) return;
  FExpand = Value;
  DoExpand();
}

void TKxSkinExpandBox::DoExpand() {
  // At design time only the flag changes. The height is not touched and no repaint or OnChanged
  // follows.
  if (IsDesigning()) return;
  if (FExpand || !FAllowCollapse || Align() == alClient) {
    SetHeight(FExpandedHeight);
  } else {
    FExpandedHeight = Height();
    // The folded height is the scaled title band plus one row, so the bottom border drawn at H-1
    // sits just below the band. For example, a title of 25 at 100% scale gives height 26 with the
    // bottom line on row 25.
    SetHeight(GetDPIScaledPixels(this, FTitleHeight) + 1);
  }
  DoChanged();
}

void TKxSkinExpandBox::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // Any height below the scaled title band is raised to it. When folding is not allowed, every
  // accepted height also becomes the height DoExpand restores.
  if (AHeight < GetDPIScaledPixels(this, FTitleHeight))
    AHeight = GetDPIScaledPixels(this, FTitleHeight);
  else if (!FAllowCollapse)
    FExpandedHeight = AHeight;
  TKxSkinCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TKxSkinExpandBox::AdjustClientRect(TRect& Rect) {
  TKxSkinCustomControl::AdjustClientRect(Rect);
  Rect.Top += GetDPIScaledPixels(this, FTitleHeight);
  Rect.Left += 1;
  Rect.Right -= 1;
  Rect.Bottom -= 1;
}

void TKxSkinExpandBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TKxSkinCustomControl::MouseDown(Button, Shift, X, Y);
  // The hit test uses the full width and the scaled band height in client coordinates. A click on
  // a folded box therefore lands in the band and opens it.
  if (Button == mbLeft && Rect(0, 0, Width(), GetDPIScaledPixels(this, FTitleHeight)).Contains(X, Y)) SetExpand(!FExpand);
}

void TKxSkinExpandBox::DrawBody(TBitmap32* Buffer) {
  TKxSkinCustomControl::DrawBody(Buffer);
  if (!Buffer || Buffer->Empty()) return;
  Buffer->BeginUpdate();
  const int W = Width(), H = Height(), t = GetDPIScaledPixels(this, FTitleHeight);
  const TColor32 border = ColorToColor32(FBorderColor);
  if (!Transparent()) Buffer->FillRectS(0, 0, W, t, ColorToColor32(FTitleColor));
  Buffer->LineS(0, 0, W - 1, 0, border, true);
  // The separator under the band is drawn only while open. When folded, the bottom border takes
  // its place.
  if (FExpand) Buffer->LineS(0, t - 1, W, t - 1, border, true);
  int iconW = 0;
  if (!FTitleIcon.empty()) {
    if (TKxSkinImage* icon = KxLookupImage(FTitleIcon, true)) {
      iconW = icon->Width();
      Buffer->Draw(5, (t - icon->Height()) / 2, *icon);
    }
  }
  // The caption starts 10 pixels right of the title icon's width, so without an icon it starts at
  // x=10. It is centred vertically in the band.
  KxBufferDrawText(*Buffer, FTitleFont.get(), Rect(iconW + 10, 0, W, t), FTitle, DT_SINGLELINE | DT_VCENTER);
  if (FAllowCollapse) {
    const TKxResID& name = FExpand ? FExpandIcon : FCollapseIcon;
    // The fold icon is right-aligned 5 pixels from the edge and drawn only when AllowCollapse is
    // set. It shows ExpandIcon while open and CollapseIcon while folded.
    if (TKxSkinImage* icon = name.empty() ? nullptr : KxLookupImage(name, true))
      Buffer->Draw(W - icon->Width() - 5, (t - icon->Height()) / 2, *icon);
  }
  Buffer->LineS(0, 0, 0, H, border, true);
  Buffer->LineS(W - 1, 0, W - 1, H, border, true);
  Buffer->LineS(0, H - 1, W - 1, H - 1, border, true);
  Buffer->EndUpdate();
}

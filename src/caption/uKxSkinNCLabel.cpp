/*
 * A caption label drawn at an offset in a window's frame. It uses its font scaled to the owner's
 * DPI, adds an optional glow from the Light settings, and draws through either the canvas or a
 * separate text renderer when RenderText is on. Size is measured lazily: font, caption, MaxWidth
 * and DPI changes set FResetSize through DoChanged, and GetWidth, GetHeight and Paint measure
 * again only while that flag is set. With MaxWidth 0 the caption is drawn as one unclipped line;
 * otherwise it is laid out in a box MaxWidth wide with the EllipsisPosition flags.
 */
#include "uKxSkinNCLabel.h"

#include <cstring>

#include "gfx/Bitmap32.h"
#include "gfx/Text.h"
#include "uKxComm.h"
#include "uKxSkinNCImage.h"
#include "vcl/Canvas.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/TypInfo.h"
#include "win/TextDraw.h"

namespace {

// The text renderer's description of a font (the same face the canvas selects for it).
TFontDesc DescOf(const TFont& F) {
  LOGFONT lf;
  lf.lfHeight = F.Height();
  lf.lfWeight = F.Style().Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = F.Style().Contains(fsItalic);
  lf.lfUnderline = F.Style().Contains(fsUnderline);
  lf.lfStrikeOut = F.Style().Contains(fsStrikeOut);
  lf.lfCharSet = BYTE(F.Charset());
  // strncpy leaves no terminator when the name reaches the limit, so the last byte is set by hand
  // below; longer face names are cut short.
  std::strncpy(lf.lfFaceName, F.Name().c_str(), LF_FACESIZE - 1);
  lf.lfFaceName[LF_FACESIZE - 1] = '\0';
  return kxwin::LogFontToDesc(lf);
}

// The canvas text format of an ellipsis flag.
TTextFormat EllipsisFormat(TEllipsisPosition P) {
  switch (P) {
    case epPathEllipsis: return TTextFormat{tfPathEllipsis};
    case epEndEllipsis: return TTextFormat{tfEndEllipsis};
    case epWordEllipsis: return TTextFormat{tfWordEllipsis};
    // epNone and any other value give an empty format, which means no ellipsis.
    default: return TTextFormat{};
  }
}

}  // namespace

TClass TKxSkinNCLabel::StaticClass() {
  using T = TKxSkinNCLabel;
  static const TClass c = TClassBuilder<T>("TKxSkinNCLabel", TKxSkinNCCtrlBase::StaticClass())
                              .Component()
                              .Object("Font", &TFont::StaticClass, &T::Font)
                              .Str("Caption", &T::Caption, &T::SetCaption, "")
                              .Bool("CaptureMouse", &T::CaptureMouse, &T::SetCaptureMouse, true)
                              .Object("Light", &TKxLightClass::StaticClass, &T::Light)
                              .Bool("RenderText", &T::RenderText, &T::SetRenderText, false)
                              .Int("MaxWidth", &T::MaxWidth, &T::SetMaxWidth, 0)
                              .Enum("EllipsisPosition", &TEllipsisPositionInfo, &T::EllipsisPosition,
                                    &T::SetEllipsisPosition, epNone)
                              .Build();
  return c;
}

TKxSkinNCLabel::TKxSkinNCLabel(TComponent* AOwner)
    : TKxSkinNCCtrlBase(AOwner), FFont(new TFont), FLight(new TKxLightClass) {
  // A form owner lends its caption as the starting text; any other owner gets "NCLabel".
  if (auto* f = dynamic_cast<TCustomForm*>(AOwner))
    FCaption = f->Caption();
  else
    FCaption = "NCLabel";
  FPos->SetXValue(5);
  FPos->SetYValue(5);
  // A font change can alter the size, so it measures again; a light change only affects the glow
  // and just repaints.
  FFont->OnChange = [this](TObject*) { DoChanged(); };
  FLight->OnChanged = [this](TObject*) { Invalidate(); };
}

TKxSkinNCLabel::~TKxSkinNCLabel() {
  UnlinkFromHost();
  delete FFont;
  FFont = nullptr;
  delete FLight;
  FLight = nullptr;
}

void TKxSkinNCLabel::SetFont(TFont* Value) {
  // The settings are copied into the owned font; the caller keeps Value, and a null or self
  // assignment is ignored.
  if (Value && Value != FFont) FFont->Assign(Value);
}

void TKxSkinNCLabel::SetCaption(const std::string& Value) {
  if (FCaption == Value) return;
  FCaption = Value;
  DoChanged();
}

void TKxSkinNCLabel::SetLight(TKxLightClass* Value) {
  if (Value && Value != FLight) FLight->Assign(Value);
}

void TKxSkinNCLabel::SetMaxWidth(int Value) {
  // Negatives clamp to 0, and 0 means no width limit.
  if (Value < 0) Value = 0;
  if (FMaxWidth == Value) return;
  FMaxWidth = Value;
  DoChanged();
}

void TKxSkinNCLabel::SetEllipsisPosition(TEllipsisPosition Value) {
  // The ellipsis only matters inside a fixed width, so no measuring is needed.
  if (FEllipsisPosition == Value) return;
  FEllipsisPosition = Value;
  Invalidate();
}

void TKxSkinNCLabel::DoChanged() {
  FResetSize = true;
  Invalidate();
}

// The scaled font is rebuilt from FFont on every measure and paint, so only the size flag has to
// be reset.
void TKxSkinNCLabel::DPIChanged(int /*NewPPI*/) { DoChanged(); }

void TKxSkinNCLabel::ScaledFont(TFont& Out) const {
  Out.Assign(FFont);
  // Only a windowed owner gives a DPI to scale by; otherwise the copy stays unscaled.
  if (auto* w = dynamic_cast<TWinControl*>(Owner())) SetDPIScaledFont(w, &Out);
}

void TKxSkinNCLabel::DoResetSize() const {
  if (!FResetSize) return;
  TFont font;
  ScaledFont(font);
  // The 1×1 bitmap only supplies a canvas to measure with.
  TBitmap32 scratch(1, 1);
  TCanvas c(&scratch);
  c.SetFont(&font);
  // Single-line measuring from an empty rectangle (line feeds respected, no word breaks).
  TRect r{0, 0, 0, 0};
  std::string text = FCaption;
  c.TextRect(r, text, TTextFormat{tfCalcRect});
  // A set MaxWidth replaces the measured width, but the height is always measured; a caption 120
  // px wide with MaxWidth 80 reports 80.
  FWidth = FMaxWidth != 0 ? FMaxWidth : r.Width();
  FHeight = r.Height();
  FResetSize = false;
}

int TKxSkinNCLabel::GetWidth() const {
  DoResetSize();
  return FWidth;
}

int TKxSkinNCLabel::GetHeight() const {
  DoResetSize();
  return FHeight;
}

void TKxSkinNCLabel::LMouseDown() {
  if (FCaptureMouse && !StartWindowDrag()) return;
  TKxSkinNCCtrlBase::LMouseDown();
}

void TKxSkinNCLabel::Paint(TBitmap32& Canvas) {
  TKxSkinNCCtrlBase::Paint(Canvas);
  if (IsDestroying() || !Form()) return;
  TFont font;
  ScaledFont(font);
  TCanvas c(&Canvas);
  c.SetFont(&font);
  // A clear brush keeps the frame behind the text instead of filling the box.
  c.Brush()->SetStyle(bsClear);
  DoResetSize();
  const int x = FPos->X();
  const int y = FPos->Y();
  TRect r{x, y, x + FWidth, y + FHeight};
  const TColor32 color = ColorToColor32(font.Color());

  if (FMaxWidth == 0) {
    // The glow goes first so the text is drawn over it.
    if (FLight->Active())
      DrawEffectText(&c, r, FCaption, DT_VCENTER, 0, FLight->Color(), FLight->BlurRadius(), false);
    if (FRenderText)
      DrawTextLine(Canvas, DescOf(font), x, y, FCaption, color);
    else
      c.TextOut(x, y, FCaption);
    return;
  }

  // The ellipsis choice as DrawText-style flags, shared by the glow and, through TextFlagsFromDT,
  // by the renderer.
  const UINT flags = KxEllipsis[std::size_t(FEllipsisPosition)];
  r.Right = r.Left + FMaxWidth;
  if (FLight->Active()) DrawEffectText(&c, r, FCaption, flags, 0, FLight->Color(), FLight->BlurRadius(), false);
  // Copies, because the layout and TextRect calls take the text and rectangle by reference.
  std::string text = FCaption;
  if (FRenderText) {
    TRect rr = r;
    DrawTextLayout(Canvas, DescOf(font), text, rr, TextFlagsFromDT(flags), color);
  } else {
    TRect rr = r;
    c.TextRect(rr, text, EllipsisFormat(FEllipsisPosition));
  }
}

void RegisterKxSkinNCLabelClasses() { RegisterClasses({TKxSkinNCLabel::StaticClass()}); }

// The SVG image control.
#include "uKxSkinSvgImage.h"

#include <algorithm>
#include <cmath>

#include "gfx/Bitmap32.h"
#include "uKxComm.h"
#include "uKxSkinResManager.h"
#include "uKxSkinSvgImageList.h"
#include "vcl/Canvas.h"
#include "vcl/SysUtils.h"
#include "vcl/TypInfo.h"

// Every missing step gives null: a blank ID, no resource manager, no SVG list, or no item (matched
// without regard to case). An item with a blank source also counts as missing, so callers fall
// back to their own brush.
TKxSvgBrush* FindSkinSvgBrush(const TKxResID& ResID) {
  std::string id = Trim(ResID);
  if (id.empty()) return nullptr;
  TKxSkinResManager* mgr = TKxSkinResManagerObj();
  if (!mgr) return nullptr;
  auto* list = dynamic_cast<TKxSkinSvgImageList*>(mgr->SvgImageList());
  if (!list) return nullptr;
  int i = list->FindByResID(id);
  if (i < 0) return nullptr;
  TKxSvgBrush* b = list->Images()->Items(i)->SVGData();
  return Trim(b->Source()).empty() ? nullptr : b;
}

TClass TKxSkinSvgImage::StaticClass() {
  using T = TKxSkinSvgImage;
  static const TClass c = TClassBuilder<T>("TKxSkinSvgImage", TGraphicControl::StaticClass())
                              .Component()
                              .Str("KxResID", &T::KxResID, &T::SetKxResID, "")
                              .Object("Svg", &TKxSvgBrush::StaticClass, &T::Svg)
                              .Color("SvgColor", &T::SvgColor, &T::SetSvgColor, clNone)
                              .Bool("Stretch", &T::Stretch, &T::SetStretch, true)
                              .Bool("Center", &T::Center, &T::SetCenter, true)
                              .Bool("Transparent", &T::Transparent, &T::SetTransparent, true)
                              .Int("Opacity", &T::Opacity, &T::SetOpacity, 255, 0, 255)
                              .Bool("AutoSize", &T::AutoSize, &T::SetAutoSize, false)
                              .Build();
  return c;
}

TKxSkinSvgImage::TKxSkinSvgImage(TComponent* AOwner) : TGraphicControl(AOwner), FSvg(std::make_unique<TKxSvgBrush>()) {
  SetBounds(Left(), Top(), 64, 64);
  // A brush change may alter the natural size, so the size is updated before the repaint.
  FSvg->OnChange = [this](TObject*) {
    UpdateSize();
    Invalidate();
  };
}

TKxSkinSvgImage::~TKxSkinSvgImage() { FSvg->OnChange = nullptr; }

void TKxSkinSvgImage::SetKxResID(const TKxResID& Value) {
  if (Value == FKxResID) return;
  FKxResID = Value;
  // The resource may have a different natural size.
  UpdateSize();
  Invalidate();
}

void TKxSkinSvgImage::SetSvg(TKxSvgBrush* Value) {
  if (Value && Value != FSvg.get()) FSvg->Assign(Value);
}

void TKxSkinSvgImage::SetSvgColor(TColor Value) {
  if (Value == FSvgColor) return;
  // Nothing is cached: ActiveBrush reads SvgColor on every paint.
  FSvgColor = Value;
  Invalidate();
}

void TKxSkinSvgImage::SetStretch(bool Value) {
  if (Value == FStretch) return;
  FStretch = Value;
  Invalidate();
}

void TKxSkinSvgImage::SetCenter(bool Value) {
  if (Value == FCenter) return;
  FCenter = Value;
  if (!FStretch) Invalidate();
}

void TKxSkinSvgImage::SetTransparent(bool Value) {
  if (Value == FTransparent) return;
  FTransparent = Value;
  Invalidate();
}

void TKxSkinSvgImage::SetOpacity(int Value) {
  Value = std::clamp(Value, 0, 255);
  if (Value == FOpacity) return;
  FOpacity = Value;
  Invalidate();
}

void TKxSkinSvgImage::SetAutoSize(bool Value) {
  if (Value == FAutoSize) return;
  FAutoSize = Value;
  UpdateSize();
}

TKxSvgBrush* TKxSkinSvgImage::ActiveBrush(bool& Owned) {
  Owned = false;
  TKxSvgBrush* candidate = FSvg.get();
  TKxSvgBrush* fromList = FindSkinSvgBrush(FKxResID);
  if (fromList) candidate = fromList;
  const bool recolour = FSvgColor != clNone && FSvgColor != clDefault;
  // The own brush is returned uncopied only when no list item applies and no recolour is asked
  // for. Every other case builds a copy that the caller frees.
  if (!fromList && !recolour) return FSvg.get();
  auto* b = new TKxSvgBrush();
  b->Assign(candidate);
  if (fromList) {
    // Over a list item, the own brush's non-zero override colour and a set GrayScale still apply.
    if (FSvg->OverrideColor() != 0) b->SetOverrideColor(FSvg->OverrideColor());
    if (FSvg->GrayScale()) b->SetGrayScale(true);
  }
  // SvgColor is applied last, so it wins over every other override. For example, clRed gives
  // ColorToAlphaColor(clRed, 255) = $FFFF0000.
  if (recolour) b->SetOverrideColor(ColorToAlphaColor(FSvgColor, 255));
  Owned = true;
  return b;
}

bool TKxSkinSvgImage::IsEmpty() {
  bool owned = false;
  // Each call may build and free a copy of a brush.
  TKxSvgBrush* b = ActiveBrush(owned);
  bool empty = !b || Trim(b->Source()).empty();
  if (owned) delete b;
  return empty;
}

TRect TKxSkinSvgImage::DestRect(const TKxSvgBrush* Brush) {
  TRect client = ClientRect();
  if (FStretch || !Brush) return client;
  float fw, fh;
  // GetOriginalSize already falls back to 24 x 24, and max keeps each side at 1 pixel or more.
  Brush->GetOriginalSize(fw, fh);
  int w = std::max(1, int(std::lround(fw))), h = std::max(1, int(std::lround(fh)));
  if (FCenter) return Bounds((client.Width() - w) / 2, (client.Height() - h) / 2, w, h);
  return Bounds(0, 0, w, h);
}

void TKxSkinSvgImage::UpdateSize() {
  if (!FAutoSize) return;
  bool owned = false;
  TKxSvgBrush* b = ActiveBrush(owned);
  if (b && !Trim(b->Source()).empty()) {
    float fw, fh;
    b->GetOriginalSize(fw, fh);
    int w = int(std::lround(fw)), h = int(std::lround(fh));
    // Rounding can give 0, for example 0.4 rounds to 0, and such sizes are not applied.
    if (w > 0 && h > 0) SetBounds(Left(), Top(), w, h);
  }
  if (owned) delete b;
}

void TKxSkinSvgImage::Paint() {
  TRect client = ClientRect();
  if (client.Width() < 1 || client.Height() < 1) return;
  TBitmap32 buf(client.Width(), client.Height());
  // The image is composed off screen, over the parent's image or over the control's Color, then
  // drawn in one step.
  if (FTransparent)
    GetParentImage(this, &buf, BoundsRect());
  else
    buf.Clear(Color32(ColorToRGB(Color())));
  bool owned = false;
  TKxSvgBrush* b = ActiveBrush(owned);
  if (b && !Trim(b->Source()).empty()) {
    TRect r = DestRect(b);
    if (r.Width() > 0 && r.Height() > 0) DrawSvg(buf, r, b, float(FOpacity) / 255.0f);
  }
  // Emptiness is read before the copy is freed, because b may point to that copy.
  bool empty = !b || Trim(b->Source()).empty();
  if (owned) delete b;
  Canvas()->DrawBitmap32(0, 0, buf);
  if (empty && ComponentState().Contains(csDesigning)) {
    Canvas()->Pen()->SetStyle(psDot);
    Canvas()->Pen()->SetColor(clGray);
    Canvas()->Brush()->SetStyle(bsClear);
    Canvas()->Rectangle(0, 0, client.Width(), client.Height());
  }
}

void TKxSkinSvgImage::CMColorChanged(TMessage& Message) {
  TGraphicControl::CMColorChanged(Message);
  // Color paints only the opaque background, so a transparent control has nothing to repaint.
  if (!FTransparent) Invalidate();
}

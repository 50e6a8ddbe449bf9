// uKxSkinSvgImage: a graphic control showing one SVG, its own or a resource of the skin's SVG
// list, recoloured, stretched or centred, over its parent's background.
#pragma once

#include <memory>

#include "uKxSkinIntf.h"
#include "uKxSkinSvgLib.h"
#include "vcl/Controls.h"

class TKxSkinSvgImage : public TGraphicControl {
  KX_CLASS(TKxSkinSvgImage)
 public:
  explicit TKxSkinSvgImage(TComponent* AOwner);
  ~TKxSkinSvgImage() override;

  const TKxResID& KxResID() const { return FKxResID; }
  void SetKxResID(const TKxResID& Value);
  TKxSvgBrush* Svg() const { return FSvg.get(); }
  void SetSvg(TKxSvgBrush* Value);  // assigns
  TColor SvgColor() const { return FSvgColor; }
  void SetSvgColor(TColor Value);
  bool Stretch() const { return FStretch; }
  void SetStretch(bool Value);
  bool Center() const { return FCenter; }
  void SetCenter(bool Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  int Opacity() const { return FOpacity; }
  void SetOpacity(int Value);  // 0..255
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);

  bool IsEmpty();
  // Takes the natural size of the active SVG when AutoSize is set.
  void UpdateSize();
  // The brush drawn: the own one (Owned false) or a new copy (Owned true, freed by the caller)
  // taken from the skin's SVG list and/or recoloured.
  TKxSvgBrush* ActiveBrush(bool& Owned);
  // Where the SVG is drawn inside the client area.
  TRect DestRect(const TKxSvgBrush* Brush);

 protected:
  void Paint() override;
  void CMColorChanged(TMessage& Message) override;

 private:
  TKxResID FKxResID;
  std::unique_ptr<TKxSvgBrush> FSvg;
  TColor FSvgColor = clNone;
  bool FStretch = true;
  bool FCenter = true;
  bool FTransparent = true;
  int FOpacity = 255;
  bool FAutoSize = false;
};

// The SVG item of the resource manager's SVG list named ResID (trimmed) whose source is not blank,
// or nil.
TKxSvgBrush* FindSkinSvgBrush(const TKxResID& ResID);

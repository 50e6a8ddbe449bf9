// TKxSvgDocument and the unit's entry points: reading, preparing (style sheets, animation timing)
// and rendering a document.
#include "uKxSvgRender_Internal.h"

// A null root from parsing leaves the document empty, and RenderAt then returns false. Style
// sheets are applied before animation preparation, and the duration is computed from the begin
// times and loop periods that PrepareAnimations sets.
TKxSvgDocument::TKxSvgDocument(const std::string& SvgSource) {
  FRoot = ParseSvgTree(SvgSource);
  if (!FRoot) return;
  ApplyStyleSheet(*FRoot);
  PrepareAnimations(*FRoot);
  FDuration = ComputeDuration(*FRoot, FHasAnim);
}

TKxSvgDocument::~TKxSvgDocument() = default;

void TKxSvgDocument::GetOriginalSize(float& W, float& H) const { SvgIntrinsicSize(FRoot.get(), W, H); }

bool TKxSvgDocument::RenderAt(TBitmap32* Bmp, int TargetW, int TargetH, double TimeSec, TColor32 OverrideColor,
                              bool UseOverride, float Opacity) const {
  if (!FRoot || !Bmp || TargetW < 1 || TargetH < 1) return false;
  return RenderTree(FRoot.get(), Bmp, TargetW, TargetH, TimeSec, OverrideColor, UseOverride, Opacity, true);
}

// Parses the source afresh on each call and renders at time 0.
bool RenderSvgToBitmap32(const std::string& Svg, TBitmap32* Bmp, int W, int H, TColor32 OverrideColor,
                         bool UseOverride, float Opacity) {
  if (!Bmp || W <= 0 || H <= 0) return false;
  std::unique_ptr<TSvgNode> root = ParseSvgTree(Svg);
  if (!root) return false;
  ApplyStyleSheet(*root);
  PrepareAnimations(*root);
  return RenderTree(root.get(), Bmp, W, H, 0.0, OverrideColor, UseOverride, Opacity, false);
}

// uKxSvgRender: the toolkit's own small SVG engine. A document is read once from SVG text (its style
// sheets applied and its SMIL and CSS animations prepared) and can then be rasterised at any pixel
// size and point in time into a TBitmap32.
//
// Supported: svg/g/a containers; path, rect, circle, ellipse, line, polyline, polygon; style elements
// and style attributes; animate, set, animatecolor, animatetransform (animatemotion is recognised
// but has no effect). Lengths are plain numbers (a "px" suffix is allowed, other units are ignored),
// thirteen colour names are known; curves, ellipses and arcs are flattened in user units to a quarter pixel.
// Nothing is ever loaded from files or the network: references are never followed.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "gfx/Types.h"

class TBitmap32;
class TSvgNode;

// Largest raster a render accepts; bigger targets are refused (the render returns false).
constexpr int kSvgMaxRasterSide = 32768;
constexpr long long kSvgMaxRasterPixels = 1LL << 26;

class TKxSvgDocument {
 public:
  explicit TKxSvgDocument(const std::string& SvgSource);
  ~TKxSvgDocument();
  TKxSvgDocument(const TKxSvgDocument&) = delete;
  TKxSvgDocument& operator=(const TKxSvgDocument&) = delete;

  bool IsValid() const { return FRoot != nullptr; }
  bool HasAnimation() const { return FHasAnim; }
  double Duration() const { return FDuration; }
  void GetOriginalSize(float& W, float& H) const;
  // Renders the document at TimeSec into Bmp, resized to TargetW x TargetH. False without a root,
  // without a bitmap, for a size below 1 or a raster larger than the engine accepts.
  bool RenderAt(TBitmap32* Bmp, int TargetW, int TargetH, double TimeSec, TColor32 OverrideColor,
                bool UseOverride, float Opacity) const;

 private:
  std::unique_ptr<TSvgNode> FRoot;
  double FDuration = 0;
  bool FHasAnim = false;
};

// Intrinsic size of a document: width/height when both are > 0, else the viewBox size; false when
// the text has no root element or neither gives a size.
bool GetSvgOriginalSize(const std::string& Svg, float& W, float& H);
// Path data flattened to polygons in user units (one per sub-path).
TArrayOfArrayOfFloatPoint FlattenSvgPathData(const std::string& PathData);
// Reads and renders a document at time 0 in one call.
bool RenderSvgToBitmap32(const std::string& Svg, TBitmap32* Bmp, int W, int H, TColor32 OverrideColor,
                         bool UseOverride, float Opacity);
// An SVG colour: #rgb, #rrggbb, rgb(), rgba(), hsl(), hsla(), a known name, currentcolor; other
// names give opaque black. False (and opaque black) for none, transparent and empty text.
bool ParseSvgColor(std::string_view text, TColor32& color);

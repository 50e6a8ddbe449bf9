// The HTML label: a skinned label whose caption is a small HTML-like markup (bold, italic,
// underline, strike-out, font colour and size, superscript and subscript, line breaks, horizontal
// rules and hyperlinks), and the canvas-level markup engine it draws with.
//
// Markup is outside input. Whatever it asks for, the engine stays bounded: font sizes are kept
// within [1, KxHtmlMaxFontSize] points, rules within [1, KxHtmlMaxRuleSize] pixels, positions are
// accumulated in 64 bits and the measured extent never exceeds KxHtmlMaxExtent. Links only report
// their target (OnHyperLinkClick); the label never opens or runs anything.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "uKxAliveGuard.h"
#include "uKxSkinLabel.h"
#include "vcl/Canvas.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"
#include "vcl/Menus.h"

// What one engine call does.
enum TKxSkinHTMLCalcType { htmlShow, htmlCalcWidth, htmlCalcHeight, htmlHyperLink };

// Font-size factor of raised and lowered text.
inline constexpr double DefaultSuperSubScriptRatio = 2.0 / 3.0;
// Bounds on what markup may ask for.
inline constexpr int KxHtmlMaxFontSize = 144;  // points, for <FONT SIZE>, sub/superscript and links
inline constexpr int KxHtmlMaxRuleSize = 100;  // pixels, for <HR SIZE>
inline constexpr int KxHtmlMaxExtent = 4096;  // measured width and height, pixels (an auto-sized
                                              // label stays a buffer of modest size)

// One piece of text as the engine lays it out (reported in every calculation mode).
struct TKxHtmlRun {
  std::string Text;   // the shown text (entities replaced)
  int X = 0;          // left, in the canvas's coordinates
  int Top = 0;        // top of the text cell
  int Width = 0;
  int Height = 0;     // text-metric height of the run's font
  int Size = 0;       // font size in points
  TFontStyles Style;
  TColor Color = clBlack;  // font colour
  std::string Link;        // target of the link the run is in, empty outside links
};
using TKxHtmlRunEvent = std::function<void(const TKxHtmlRun& Run)>;

// The engine. Lays Text out from R's top-left corner; draws in htmlShow mode. Width and Height
// receive the extent; Hit and LinkName whether (MouseX, MouseY) lies on a link, and which ((0, 0)
// means no mouse). odSelected and odDisabled in State switch colour markup off; odDisabled also
// draws rules in the font colour. The canvas's font, brush and pen are restored afterwards.
// OnRun, when given, sees every run in order.
void HTMLDrawTextEx(TCanvas* Canvas, const TRect& R, TOwnerDrawState State, const std::string& Text, int& Width,
                    int& Height, TKxSkinHTMLCalcType CalcType, int MouseX, int MouseY, bool& Hit,
                    std::string& LinkName, double Ratio = DefaultSuperSubScriptRatio, TColor HotColor = clRed,
                    const TKxHtmlRunEvent& OnRun = nullptr);

// Draws without a mouse position.
void HTMLDrawText(TCanvas* Canvas, const TRect& R, TOwnerDrawState State, const std::string& Text,
                  double Ratio = DefaultSuperSubScriptRatio, TColor HotColor = clRed);
// Draws with a mouse position: a hovered link is drawn in HotColor.
void HTMLDrawTextHL(TCanvas* Canvas, const TRect& R, TOwnerDrawState State, const std::string& Text, int MouseX,
                    int MouseY, double Ratio = DefaultSuperSubScriptRatio, TColor HotColor = clRed);
// The same calls on a copy of R; ItemHTDrawEx also reports the hovered link.
void ItemHTDraw(TCanvas* Canvas, TRect R, TOwnerDrawState State, const std::string& Text,
                double Ratio = DefaultSuperSubScriptRatio, TColor HotColor = clRed);
void ItemHTDrawEx(TCanvas* Canvas, TRect R, TOwnerDrawState State, const std::string& Text, bool& Hit,
                  std::string& LinkName, int MouseX, int MouseY, double Ratio = DefaultSuperSubScriptRatio,
                  TColor HotColor = clRed);
void ItemHTDrawHL(TCanvas* Canvas, TRect R, TOwnerDrawState State, const std::string& Text, int MouseX, int MouseY,
                  double Ratio = DefaultSuperSubScriptRatio, TColor HotColor = clRed);
// The width of the markup.
int HTMLTextWidth(TCanvas* Canvas, const TRect& R, TOwnerDrawState State, const std::string& Text,
                  double Ratio = DefaultSuperSubScriptRatio);
int ItemHTWidth(TCanvas* Canvas, TRect R, TOwnerDrawState State, const std::string& Text,
                double Ratio = DefaultSuperSubScriptRatio);
// The height of the markup laid out in an empty rectangle, plus 1 (the font's text height + 1
// when the layout is empty).
int HTMLTextHeight(TCanvas* Canvas, const std::string& Text, double Ratio = DefaultSuperSubScriptRatio);
int ItemHTHeight(TCanvas* Canvas, const std::string& Text, double Ratio = DefaultSuperSubScriptRatio);
// Whether (X, Y) lies on a link of the markup laid out in R (sub/superscript at the default ratio).
bool IsHyperLink(TCanvas* Canvas, const TRect& R, const std::string& Text, TColor HotColor, std::string& LinkName,
                 int X, int Y);

// Helpers of the engine.
// Entities replaced, CR LF pairs removed, <BR> made a line break and <HR> followed by one.
std::string HTMLPrepareText(const std::string& S);
// The text before the first '<' (all of S without one); with Remove it is cut from S.
std::string HTMLBeforeTag(std::string& S, bool Remove);
// S without its leading tag (through the first '>') when it starts with '<'.
std::string HTMLDeleteTag(const std::string& S);
// The byte at Index (0-based), upper-cased when asked; a space beyond the end.
char GetChar(const std::string& S, std::size_t Index, bool UpCase);
// The text-metric height of the canvas's current font.
int CanvasMaxTextHeight(TCanvas* Canvas);

using TKxSkinHyperLinkClickEvent = std::function<void(TObject* Sender, const std::string& LinkName)>;
using TKxSkinHTLabelMouseButtons = TSet<TMouseButton>;

class TKxSkinCustomHtmlLabel : public TKxSkinCustomLabel {
  KX_CLASS(TKxSkinCustomHtmlLabel)
 public:
  explicit TKxSkinCustomHtmlLabel(TComponent* AOwner);

  TKxSkinHTLabelMouseButtons HyperLinkMouseButtons() const { return FHyperLinkMouseButtons; }
  void SetHyperLinkMouseButtons(TKxSkinHTLabelMouseButtons Value) { FHyperLinkMouseButtons = Value; }
  TColor HyperLinkFontHotColor() const { return FHyperLinkFontHotColor; }
  void SetHyperLinkFontHotColor(TColor Value) { FHyperLinkFontHotColor = Value; }
  double SuperSubScriptRatio() const { return FSuperSubScriptRatio; }
  void SetSuperSubScriptRatio(double Value);
  bool IsSuperSubScriptRatioStored() const { return FSuperSubScriptRatio != DefaultSuperSubScriptRatio; }

  bool HyperlinkHovered() const { return FHyperlinkHovered; }
  // The rectangle the caption was last laid out in (client coordinates).
  const TRect& LayoutRect() const { return FLayoutRect; }

  // Sizes the label to its markup (with AutoSize on and no rounded background).
  void AdjustBounds() override;

  TKxSkinHyperLinkClickEvent OnHyperLinkClick;

 protected:
  void PaintText(TBitmap32* Buffer) override;
  void ComputeLayoutRect(TBitmap32* Buffer, TRect& R);
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void CMMouseLeave(TMessage& Message) override;

 private:
  // A canvas with the label's font and no style (bold and italic come only from markup).
  void PrepareCanvas(TCanvas& Canvas) const;
  bool HitTest(std::string& LinkName);

  TRect FLayoutRect{};
  bool FHyperlinkHovered = false;
  int FMouseX = 0;
  int FMouseY = 0;
  TKxSkinHTLabelMouseButtons FHyperLinkMouseButtons{mbLeft};
  double FSuperSubScriptRatio = DefaultSuperSubScriptRatio;
  TColor FHyperLinkFontHotColor = clRed;
  std::string FOldLinkName;
  TKxAliveGuard FAlive;
};

class TKxSkinHtmlLabel : public TKxSkinCustomHtmlLabel {
  KX_CLASS(TKxSkinHtmlLabel)
 public:
  explicit TKxSkinHtmlLabel(TComponent* AOwner) : TKxSkinCustomHtmlLabel(AOwner) {}
};

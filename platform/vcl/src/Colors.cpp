/*
 * Converts colours to and from text through one table of named colour constants. A named colour
 * prints as its name, and any other value prints as "$" followed by eight hex digits. Parsing
 * accepts a name or an integer, and ColorToRGB passes negative values through Color32 and
 * WinColor.
 */
#include <iterator>

#include "vcl/Graphics.h"
#include "vcl/SysUtils.h"

namespace {

struct TColorName {
  TColor Value;
  const char* Name;
};

// Lookups stop at the first match, so if two entries share a value, the earlier name is the one
// printed.
const TColorName kColors[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
};

}  // namespace

// Returns false and leaves Ident unchanged for a colour with no entry.
bool ColorToIdent(TColor Color, std::string& Ident) {
  for (const TColorName& c : kColors)
    if (c.Value == Color) {
      Ident = c.Name;
      return true;
    }
  return false;
}

// Names are matched with SameText; Color is written only on a match.
bool IdentToColor(const std::string& Ident, TColor& Color) {
  for (const TColorName& c : kColors)
    if (SameText(Ident, c.Name)) {
      Color = c.Value;
      return true;
    }
  return false;
}

std::string ColorToString(TColor Color) {
  std::string s;
  if (ColorToIdent(Color, s)) return s;
  // An unnamed colour is written as "$" plus IntToHex of the value taken as unsigned, eight digits
  // wide.
  return "$" + IntToHex(std::uint32_t(Color), 8);
}

TColor StringToColor(const std::string& S) {
  TColor c = 0;
  // A name is tried first; anything else must parse with TryStrToInt, or EConvertError is thrown.
  if (IdentToColor(Trim(S), c)) return c;
  int v = 0;
  if (!TryStrToInt(S, v)) throw EConvertError("'" + S + "' is not a valid colour value");
  return v;
}

// Calls Proc once for each table entry, in table order, passing Data through unchanged.
void GetColorValues(void (*Proc)(const std::string& Name, void* Data), void* Data) {
  for (const TColorName& c : kColors) Proc(c.Name, Data);
}

TColor ColorToRGB(TColor Color) {
  // Negative values are converted through Color32 and WinColor; zero and positive values are
  // returned as they are.
  if (Color < 0) return WinColor(Color32(Color));
  return Color;
}

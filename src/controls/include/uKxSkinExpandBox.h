// The expand box: a container with a coloured title bar; clicking the title collapses the box to
// its title and a second click restores the height it had.
#pragma once

#include <memory>
#include <string>

#include "uKxSkinCtrls.h"

class TKxSkinExpandBox : public TKxSkinCustomControl {
  KX_CLASS(TKxSkinExpandBox)
 public:
  explicit TKxSkinExpandBox(TComponent* AOwner);
  ~TKxSkinExpandBox() override;

  bool AllowCollapse() const { return FAllowCollapse; }
  void SetAllowCollapse(bool Value) { FAllowCollapse = Value; }
  int TitleHeight() const { return FTitleHeight; }
  // Values <= 0 become 1; values above the box's height become that height.
  void SetTitleHeight(int Value);
  const TKxResID& TitleIcon() const { return FTitleIcon; }
  void SetTitleIcon(const TKxResID& Value);
  TFont* TitleFont() const { return FTitleFont.get(); }
  void SetTitleFont(TFont* Value) { FTitleFont->Assign(Value); }
  TColor TitleColor() const { return FTitleColor; }
  void SetTitleColor(TColor Value);
  const TKxResID& ExpandIcon() const { return FExpandIcon; }
  void SetExpandIcon(const TKxResID& Value);
  const TKxResID& CollapseIcon() const { return FCollapseIcon; }
  void SetCollapseIcon(const TKxResID& Value);
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value);
  bool Expand() const { return FExpand; }
  void SetExpand(bool Value);
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value) { FBorderColor = Value; }
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

  TNotifyEvent OnChanged;

 protected:
  void DrawBody(TBitmap32* Buffer) override;
  void AdjustClientRect(TRect& Rect) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DoExpand();
  void DoChanged();

 private:
  TKxResID FTitleIcon;
  TKxResID FExpandIcon = "KxSkinExpand_2";
  int FTitleHeight = 25;
  TKxResID FCollapseIcon = "KxSkinExpand_1";
  std::string FTitle = "Title";
  bool FExpand = true;
  std::unique_ptr<TFont> FTitleFont;
  int FExpandedHeight = 0;  // the height restored when the box expands
  TColor FBorderColor = 8348195;
  bool FAllowCollapse = true;
  TColor FTitleColor = 11194200;

  friend struct TKxSkinExpandBoxTestProbe;
};

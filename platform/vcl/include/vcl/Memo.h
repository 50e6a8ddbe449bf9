// Edit boxes on the window system's "Edit" control: TCustomEdit / TEdit (one line) and
// TCustomMemo / TMemo (several lines, Lines kept in step with the window's text).
//
// Positions (SelStart, SelLength, CaretPos) count code points, as the control does.
#pragma once

#include <string>

#include "vcl/Classes.h"
#include "vcl/Controls.h"
#include "vcl/ExtCtrls.h"

// Control colours asked of the parent, handed back to the child control (the component library's
// reflected notifications).
constexpr UINT CN_CTLCOLOREDIT = CN_BASE + WM_CTLCOLOREDIT, CN_CTLCOLORSTATIC = CN_BASE + WM_CTLCOLORSTATIC,
               CN_CTLCOLORMSGBOX = CN_BASE + WM_CTLCOLORMSGBOX;

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
extern const TEnumInfo TScrollStyleInfo;
extern const TEnumInfo TEditCharCaseInfo;

class TCustomEdit : public TWinControl {
  KX_CLASS(TCustomEdit)
 public:
  explicit TCustomEdit(TComponent* AOwner);
  ~TCustomEdit() override;

  int SelStart();
  void SetSelStart(int Value);
  int SelLength();
  void SetSelLength(int Value);
  std::string SelText();
  void SetSelText(const std::string& Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  int MaxLength() const { return FMaxLength; }  // code points; 0 = no limit
  void SetMaxLength(int Value);
  TEditCharCase CharCase() const { return FCharCase; }
  void SetCharCase(TEditCharCase Value);
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  bool Modified();
  void SetModified(bool Value);
  bool CanUndo();

  void Undo();
  void ClearUndo();
  void CutToClipboard();
  void CopyToClipboard();
  void PasteFromClipboard();
  void SelectAll();
  void Clear();
  void ClearSelection();

  TNotifyEvent OnChange;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void Dispatch(TMessage& M) override;
  std::string GetText() const override;
  virtual void Change();
  // The font handle given to the window (made from Font).
  void UpdateFontHandle();
  // Colours for WM_CTLCOLOREDIT/STATIC: text colour and background from Font and Color.
  virtual void CNCtlColor(TMessage& M);

  bool FReadOnly = false;
  int FMaxLength = 0;
  TEditCharCase FCharCase = ecNormal;
  bool FHideSelection = true;
  TBorderStyle FBorderStyle = bsSingle;
  bool FModified = false;
  HFONT FFontHandle = nullptr;
  HBRUSH FBrushHandle = nullptr;
  TColor FBrushColor = clNone;
  bool FCreating = false;
};

class TEdit : public TCustomEdit {
  KX_CLASS(TEdit)
 public:
  explicit TEdit(TComponent* AOwner);
  char32_t PasswordChar() const { return FPasswordChar; }
  void SetPasswordChar(char32_t Value);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;

 private:
  int PasswordCharCode() const { return int(FPasswordChar); }  // streamed as its code point
  void SetPasswordCharCode(int Value) { SetPasswordChar(char32_t(Value)); }
  char32_t FPasswordChar = 0;
};

class TCustomMemo : public TCustomEdit {
  KX_CLASS(TCustomMemo)
 public:
  explicit TCustomMemo(TComponent* AOwner);
  ~TCustomMemo() override;

  TStrings* Lines() const { return FLines; }
  void SetLines(TStrings* Value);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  bool WantTabs() const { return FWantTabs; }
  void SetWantTabs(bool Value) { FWantTabs = Value; }
  bool WantReturns() const { return FWantReturns; }
  void SetWantReturns(bool Value) { FWantReturns = Value; }
  // X: code points from the start of the caret's line, Y: the line (display lines).
  TPoint CaretPos();
  void SetCaretPos(TPoint Value);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Dispatch(TMessage& M) override;
  void KeyPress(char32_t& Key) override;

  TStrings* FLines;
  TScrollStyle FScrollBars = ssNone;
  bool FWordWrap = true;
  TAlignment FAlignment = taLeftJustify;
  bool FWantTabs = false;
  bool FWantReturns = true;
};

class TMemo : public TCustomMemo {
  KX_CLASS(TMemo)
 public:
  explicit TMemo(TComponent* AOwner) : TCustomMemo(AOwner) {}
};

// Common dialogs drawn by the component library: open and save (a modal form with a file list)
// and colour (a grid of colours). Execute runs the dialog modally; DialogExecuteHook, when set,
// answers instead of showing anything (tests and scripted runs).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "vcl/Forms.h"

// Message box buttons (Flags of TApplication::MessageBox) and answers.
constexpr UINT MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
               MB_RETRYCANCEL = 0x5, MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30,
               MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

class TCommonDialog;
// Returns true for OK after filling the dialog's result properties (FileName, Color ...).
extern std::function<bool(TCommonDialog* Dialog)> DialogExecuteHook;

class TCommonDialog : public TComponent {
  KX_CLASS(TCommonDialog)
 public:
  explicit TCommonDialog(TComponent* AOwner) : TComponent(AOwner) {}
  virtual bool Execute();
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value) { FTitle = Value; }
  TNotifyEvent OnShow;
  TNotifyEvent OnClose;
  // The form shown by Execute while it runs (null otherwise); a skinning layer may style it.
  TCustomForm* Form() const { return FForm; }

 protected:
  virtual bool RunDialog() = 0;
  TCustomForm* FForm = nullptr;
  std::string FTitle;
};

class TOpenDialog : public TCommonDialog {
  KX_CLASS(TOpenDialog)
 public:
  explicit TOpenDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& Value) { FFileName = Value; }
  // "Text files|*.txt|All files|*.*"
  const std::string& Filter() const { return FFilter; }
  void SetFilter(const std::string& Value) { FFilter = Value; }
  int FilterIndex() const { return FFilterIndex; }
  void SetFilterIndex(int Value) { FFilterIndex = Value; }
  const std::string& InitialDir() const { return FInitialDir; }
  void SetInitialDir(const std::string& Value) { FInitialDir = Value; }
  const std::string& DefaultExt() const { return FDefaultExt; }
  void SetDefaultExt(const std::string& Value) { FDefaultExt = Value; }
  TStringList* Files() { return &FFiles; }
  // The file names of InitialDir matching the current filter, sorted.
  std::vector<std::string> ListFiles() const;

  // Folder navigation (what the dialog's list, its Up button and a double click on a folder do):
  // the folder shown (InitialDir, or "." when empty, when Execute starts), its entries (sub-folders
  // first, then the files matching the filter, each sorted), entering a sub-folder, going up.
  struct TEntry {
    std::string Name;
    bool Folder = false;
  };
  const std::string& CurrentDir() const { return FCurrentDir; }
  void SetCurrentDir(const std::string& Value) { FCurrentDir = Value; }
  std::vector<TEntry> ListEntries() const;
  bool EnterFolder(const std::string& Name);  // false when Name is no sub-folder of CurrentDir
  bool GoUp();                                // false at the root
  // The name typed into the dialog's file name box while it runs (the save dialog starts with the
  // name part of FileName).
  const std::string& TypedName() const { return FTypedName; }

 protected:
  bool RunDialog() override;
  virtual bool IsSave() const { return false; }
  std::string FFileName, FFilter, FInitialDir, FDefaultExt, FCurrentDir, FTypedName;
  int FFilterIndex = 1;
  TStringList FFiles;
};

class TSaveDialog : public TOpenDialog {
  KX_CLASS(TSaveDialog)
 public:
  explicit TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) {}

 protected:
  bool IsSave() const override { return true; }
};

class TColorDialog : public TCommonDialog {
  KX_CLASS(TColorDialog)
 public:
  explicit TColorDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  // The colours of the grid (48 basic colours).
  static const std::vector<TColor>& GridColors();

 protected:
  bool RunDialog() override;
  TColor FColor = clBlack;
};

// True when the file name matches a mask such as "*.txt" ('*' and '?', case-insensitive).
bool MatchesMask(const std::string& FileName, const std::string& Mask);

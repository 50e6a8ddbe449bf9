// Theme settings: the component TKxSkinRes with its form settings TKxFormSkinRes, kept in the
// settings file "Skin/Config.xml" next to the executable. A change of the form settings applies
// the theme to every registered skinned form (MM_SKINRESCHANGED).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gfx/Types.h"
#include "uKxSkinIntf.h"
#include "vcl/Classes.h"

namespace pugi {
class xml_document;
}

class TKxSkinRes;
class TKxFormSkinResBorderLink;

// ---- Settings folder ----

// The folder that holds "Skin/" (with a trailing delimiter): the executable's folder unless a
// base folder was set with SetKxSkinBaseFolder.
std::string KxSkinBaseFolder();
// Replaces the executable's folder as the place of "Skin/"; "" returns to the executable's folder.
// Components created afterwards use the new folder.
void SetKxSkinBaseFolder(const std::string& Folder);
// <base>Skin/Config.xml, <base>Skin/Custom/ and <base>Skin/Default/skin_bk_leaf.jpg, built with
// the native separator.
std::string KxSkinConfigFileName();
std::string KxSkinCustomFolder();
std::string KxSkinDefaultPictureFileName();
// The last component of a file name given with either separator ("a\\b/c.jpg" gives "c.jpg");
// "" for names that end in a separator and for "." and "..".
std::string KxSkinBaseFileName(const std::string& Name);

// ---- Form settings ----

// The form settings of a theme. With an owner, every applied change makes the owner apply the
// theme to all skinned forms; without owner (gKxFormStyle, the message box style) only OnChanged
// is raised.
class TKxFormSkinRes : public TPersistent {
  KX_CLASS(TKxFormSkinRes)
 public:
  explicit TKxFormSkinRes(TKxSkinRes* AOwner = nullptr);
  ~TKxFormSkinRes() override;

  // From another TKxFormSkinRes: every setting (CustomPictureName and ImageBorder included) inside
  // one begin/end update, so the target applies once. OnChanged and the owner are not copied.
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() const override;
  TKxSkinRes* Owner() const { return FOwner; }

  // Published settings. Setters marked "applies" call DoChanged when the value changes; the
  // others only store.
  const TKxResID& CustomPicture() const { return FCustomPicture; }
  void SetCustomPicture(const TKxResID& Value);  // applies (through PictureChanged)
  int HitTestWidth() const { return FHitTestWidth; }
  void SetHitTestWidth(int Value);  // applies
  int TitleHeight() const { return FTitleHeight; }
  void SetTitleHeight(int Value);  // applies
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);  // applies
  TColor TitlerColor() const { return FTitlerColor; }
  void SetTitlerColor(TColor Value);  // applies
  TKxSkinStyle Style() const { return FStyle; }
  void SetStyle(TKxSkinStyle Value);  // applies
  int FramWidth() const { return FFramWidth; }
  void SetFramWidth(int Value);  // applies; negative values are ignored
  int DefaultSkinOrder() const { return FDefaultSkinOrder; }
  void SetDefaultSkinOrder(int Value);  // applies
  int GradientHeight() const { return FGradientHeight; }
  void SetGradientHeight(int Value);  // applies
  bool ActiveGradient() const { return FActiveGradient; }
  void SetActiveGradient(bool Value) { FActiveGradient = Value; }
  bool DoubleFrame() const { return FDoubleFrame; }
  void SetDoubleFrame(bool Value) { FDoubleFrame = Value; }
  TKxFillStyle FillStyle() const { return FFillStyle; }
  void SetFillStyle(TKxFillStyle Value) { FFillStyle = Value; }
  bool RoundWindow() const { return FRoundWindow; }
  void SetRoundWindow(bool Value) { FRoundWindow = Value; }
  bool FlatFrame() const { return FFlatFrame; }
  void SetFlatFrame(bool Value) { FFlatFrame = Value; }
  // The layered border component (a TKxFormLayerBorder), not owned. Only nil or a component of that
  // class (or a descendant) is taken; the reference clears itself when the component is freed.
  TComponent* ImageBorder() const { return FImageBorder; }
  void SetImageBorder(TComponent* Value);

  // Public: the picture's file name without folder (stores only).
  const std::string& CustomPictureName() const { return FCustomPictureName; }
  void SetCustomPictureName(const std::string& Value) { FCustomPictureName = Value; }

  // Raised by DoChanged after the owner applied the theme.
  TNotifyEvent OnChanged;

  // Updates nest; the outermost EndUpdate calls DoChanged (an EndUpdate without BeginUpdate does
  // nothing).
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }
  // While locked DoChanged does nothing; UnLock does not call it.
  void Lock() { FLocked = true; }
  void UnLock() { FLocked = false; }
  bool Locked() const { return FLocked; }

 protected:
  // Unless updating or locked: the owner's Apply (when there is an owner), then OnChanged.
  virtual void DoChanged();
  // CustomPicture changed.
  virtual void PictureChanged();

 private:
  friend class TKxFormSkinResBorderLink;

  TKxResID FCustomPicture;
  int FHitTestWidth = 5;
  int FTitleHeight = 27;
  TColor FColor = 15920353;        // $F2ECE1
  TColor FTitlerColor = 16761926;  // $FFC446
  TKxSkinStyle FStyle = ssColor;
  int FFramWidth = 2;
  int FUpdateCount = 0;
  std::string FCustomPictureName;
  int FDefaultSkinOrder = 0;
  int FGradientHeight = 168;
  TKxSkinRes* FOwner = nullptr;
  bool FLocked = false;
  TComponent* FImageBorder = nullptr;
  bool FActiveGradient = true;
  bool FDoubleFrame = true;
  TKxFillStyle FFillStyle = mfsBlur;
  bool FRoundWindow = true;
  bool FFlatFrame = false;
  // Receives the free notification of the image border (created on first use).
  std::unique_ptr<TKxFormSkinResBorderLink> FBorderLink;
};

// ---- Theme component ----

class TKxSkinRes : public TComponent {
  KX_CLASS(TKxSkinRes)
 public:
  // Creates the form settings, takes <base>Skin/Config.xml as its file, UseSkinFile true, and loads
  // the file (a missing file gives the defaults plus the default picture).
  explicit TKxSkinRes(TComponent* AOwner);
  ~TKxSkinRes() override;

  // After streaming: load the file when UseSkinFile, otherwise write the streamed settings to it.
  void Loaded() override;

  TKxAboutInfo About() const { return FAboutInfo; }
  void SetAbout(TKxAboutInfo) {}
  TKxFormSkinRes* Form() const { return FForm; }
  void SetForm(TKxFormSkinRes* Value);  // assigns into the owned settings
  bool UseSkinFile() const { return FUseSkinFile; }
  void SetUseSkinFile(bool Value) { FUseSkinFile = Value; }
  const std::string& XmlFileName() const { return FXmlFileName; }

  void Load() { LoadConfig(); }
  void Save() { SaveConfig(); }
  // Outside design mode: colour style, no picture, the default metrics and colours, gHSB (0, 0, 0),
  // all in one update that applies the theme at its end.
  void ApplyDefault();
  // In design mode SaveConfig; otherwise sends MM_SKINRESCHANGED to every registered skinned form,
  // from the last registered to the first, processing pending messages before each.
  void Apply();

 protected:
  // Reads the settings file into Form and gHSB; see the .cpp for the rules. Never raises.
  virtual void LoadConfig();
  // Writes Form and gHSB to the settings file, creating its folder. Failures never raise; in design
  // mode the first failure of the process shows a warning.
  virtual void SaveConfig();

 private:
  TKxFormSkinRes* FForm = nullptr;
  std::unique_ptr<pugi::xml_document> FXml;
  std::string FXmlFileName;
  TKxAboutInfo FAboutInfo = aiKxSkinComponent;
  bool FUseSkinFile = true;
};

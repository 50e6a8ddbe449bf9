// The gallery: one skinned main form with a page per component family. Pages register
// themselves (RegisterGalleryPage) from their own files; each page also names the pictures the
// headless run takes of it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/Host.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TKxSkinForm;
class TKxSkinRes;
class TKxSkinButton;
class TKxSkinLabel;
class TGallery;

// One picture of the headless run: Prepare puts the gallery into the state to show (it may
// queue input on the host and step the clock); the picture is then taken of the main form, or of
// the whole desktop when Desktop is set. Undo puts things back for the next picture.
struct TGalleryShot {
  std::string File;  // file name inside the output folder, e.g. "form-normal.png"
  std::function<void(TGallery&, kxhost::THeadlessHost&)> Prepare;
  std::function<void(TGallery&, kxhost::THeadlessHost&)> Undo;
  bool Desktop = false;
};

struct TGalleryPage {
  std::string Name;
  int Order = 0;  // position in the navigation list
  // Builds the page's controls on `form` (the main form) inside `area` (client coordinates).
  // The gallery shows and hides whatever the page created, so pages need no container of their
  // own and every control sits straight on the skinned background.
  std::function<void(TGallery&, TWinControl* form, const TRect& area)> Build;
  std::vector<TGalleryShot> Shots;
};

// Called from a static initialiser in each page file.
bool RegisterGalleryPage(TGalleryPage page);

// Skins a form: the skinned-form component plus the caption buttons its border icons call for.
TKxSkinForm* SkinForm(TForm* form);

class TGallery {
 public:
  TGallery();
  ~TGallery();
  TGallery(const TGallery&) = delete;
  TGallery& operator=(const TGallery&) = delete;

  TForm* MainForm() const { return FMain; }
  TKxSkinForm* Skin() const { return FSkin; }
  TKxSkinRes* Theme() const { return FTheme; }
  const std::vector<TGalleryPage>& Pages() const { return FPages; }
  int PageIndex() const { return FPageIndex; }
  // The control that switches to page `index` (for scripts that click it).
  TControl* PageSwitch(int index) const;
  void ShowPage(int index);
  // The status line at the bottom of the main form.
  void SetStatus(const std::string& text);
  // The folder of the executable (where "Skin/" lives).
  static std::string ExeFolder();

 private:
  TForm* FMain = nullptr;
  TKxSkinForm* FSkin = nullptr;
  TKxSkinRes* FTheme = nullptr;
  void AddThemeButton();
  void NextTheme();

  TKxSkinLabel* FStatus = nullptr;
  int FThemeIndex = 0;
  std::vector<TGalleryPage> FPages;
  std::vector<std::vector<TControl*>> FPageControls;
  std::vector<TKxSkinButton*> FNavButtons;
  int FPageIndex = -1;
};

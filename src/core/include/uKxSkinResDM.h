// The skin data module: the default skin's image list (84 catalogue images) and the SVG image
// list, created when the library starts and freed when it ends.
#pragma once

#include <string_view>

#include "uKxSkinImageList.h"
#include "vcl/Classes.h"

// The SVG image list (TKxSkinSvgImageList) lives in the library above this one (kx_svgskin). That
// library installs its class here before any module is built with it; a module created without
// it has no SVG list (the stored form's SVG block is then passed over), and installing the class
// re-creates such a module with its SVG list.
void SetKxSkinSvgImageListClass(TClass Cls);
TClass KxSkinSvgImageListClass();
constexpr const char* KxSkinSvgImageListClassName = "TKxSkinSvgImageList";

class TKxSkinResDM : public TDataModule {
  KX_CLASS(TKxSkinResDM)
 public:
  // An empty module: both lists exist (the SVG list when its class is installed), named
  // KxSkinImageListMain and KxSkinImageListSvg, without images. CreateDefault below loads the catalogue.
  explicit TKxSkinResDM(TComponent* AOwner);
  ~TKxSkinResDM() override;

  // A module read from the embedded default form (the catalogue), owned by AOwner and named
  // "KxSkinResDM".
  static TKxSkinResDM* CreateDefault(TComponent* AOwner);

  TKxSkinImageList* KxSkinImageListMain() const { return FKxSkinImageListMain; }
  // A TKxSkinSvgImageList, or nil when that class is not installed.
  TComponent* KxSkinImageListSvg() const { return FKxSkinImageListSvg; }

  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TKxSkinImageList* FKxSkinImageListMain = nullptr;
  TComponent* FKxSkinImageListSvg = nullptr;
};

// The one instance, created at start-up (may be nil after a failed reload).
extern TKxSkinResDM* KxSkinResDM;

// The embedded stored form of the default data module (resources/KxSkinResDM.txt).
std::string_view KxSkinResDMDefaultFormText();

// Registers the data module's classes with the streaming system (idempotent).
void RegisterKxSkinResDMClasses();

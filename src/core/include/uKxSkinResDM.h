// The skin data module: the default skin's image list (84 catalogue images) and the SVG image
// list, created when the library starts and freed when it ends.
#pragma once

#include <string_view>

#include "uKxSkinImageList.h"
#include "vcl/Classes.h"

// Stand-in for the SVG image list until that component exists: an empty component that streams
// under its class name, so the data module's stored form keeps its block.
class TKxSkinSvgImageList : public TComponent {
  KX_CLASS(TKxSkinSvgImageList)
 public:
  explicit TKxSkinSvgImageList(TComponent* AOwner) : TComponent(AOwner) {}
};

class TKxSkinResDM : public TDataModule {
  KX_CLASS(TKxSkinResDM)
 public:
  // An empty module: both lists exist, named KxSkinImageListMain and KxSkinImageListSvg, without
  // images. CreateDefault below loads the catalogue.
  explicit TKxSkinResDM(TComponent* AOwner);
  ~TKxSkinResDM() override;

  // A module read from the embedded default form (the catalogue), owned by AOwner and named
  // "KxSkinResDM".
  static TKxSkinResDM* CreateDefault(TComponent* AOwner);

  TKxSkinImageList* KxSkinImageListMain() const { return FKxSkinImageListMain; }
  TKxSkinSvgImageList* KxSkinImageListSvg() const { return FKxSkinImageListSvg; }

  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TKxSkinImageList* FKxSkinImageListMain = nullptr;
  TKxSkinSvgImageList* FKxSkinImageListSvg = nullptr;
};

// The one instance, created at start-up (may be nil after a failed reload).
extern TKxSkinResDM* KxSkinResDM;

// The embedded stored form of the default data module (resources/KxSkinResDM.txt).
std::string_view KxSkinResDMDefaultFormText();

// Registers the data module's classes with the streaming system (idempotent).
void RegisterKxSkinResDMClasses();

/*
 * Reads and recreates the global skin data module KxSkinResDM. Both image-list getters return nil
 * while no module exists, so callers must test the result.
 */
#include "uKxSkinLinkResDM.h"

#include "uKxSkinResDM.h"

TKxSkinResDM* GetKxSkinResDM() { return KxSkinResDM; }

bool ExistsKxSkinResDM() { return KxSkinResDM != nullptr; }

void ReloadKxSkinResDM() {
  delete KxSkinResDM;
  KxSkinResDM = nullptr;
  KxSkinResDM = TKxSkinResDM::CreateDefault(nullptr);
}

TKxSkinImageList* GetKxSkinResDM_KxSkinImageListMain() {
  return KxSkinResDM ? KxSkinResDM->KxSkinImageListMain() : nullptr;
}

TComponent* GetKxSkinResDM_KxSkinSvgImageListMain() {
  return KxSkinResDM ? KxSkinResDM->FindComponent("KxSkinImageListSvg") : nullptr;
}

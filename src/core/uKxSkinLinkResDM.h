// Access to the skin data module for units that must not depend on its unit.
#pragma once

class TKxSkinResDM;
class TKxSkinImageList;
class TComponent;

TKxSkinResDM* GetKxSkinResDM();
bool ExistsKxSkinResDM();
// Frees the module if any and creates a fresh one with the default catalogue, named "KxSkinResDM".
void ReloadKxSkinResDM();
TKxSkinImageList* GetKxSkinResDM_KxSkinImageListMain();
// The component named "KxSkinImageListSvg" inside the module, or nil.
TComponent* GetKxSkinResDM_KxSkinSvgImageListMain();

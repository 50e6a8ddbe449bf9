#include "uKxFormSkinVar.h"

#include "uKxSkinRes.h"

THSBRec gHSB;
TKxFormSkinRes* gKxFormStyle = nullptr;

bool HSBActive(const THSBRec& HSB) { return HSB.H != 0 || HSB.S != 0 || HSB.B != 0; }

namespace {

// Creates the shared form style when the library starts and frees it when it ends.
struct TKxFormSkinVarUnit {
  TKxFormSkinVarUnit() {
    if (!gKxFormStyle) gKxFormStyle = new TKxFormSkinRes(nullptr);
  }
  ~TKxFormSkinVarUnit() {
    TKxFormSkinRes* style = gKxFormStyle;
    gKxFormStyle = nullptr;
    delete style;
  }
  TKxFormSkinVarUnit(const TKxFormSkinVarUnit&) = delete;
  TKxFormSkinVarUnit& operator=(const TKxFormSkinVarUnit&) = delete;
};

TKxFormSkinVarUnit gFormSkinVarUnit;

}  // namespace

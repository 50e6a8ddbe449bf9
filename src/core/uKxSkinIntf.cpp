// Shared skin types: release helpers of the image arrays.
#include "uKxSkinIntf.h"

void FreeDynImg(TDynKxSkinImage& images) { images.clear(); }

void FreeDynPng(TPngArray& pngs) { pngs.clear(); }

void FreeArray9BlockImg(TImgArray9Block& blocks) {
  for (auto& row : blocks)
    for (auto& cell : row) cell.reset();
}

void FreeArray9BlockPng(TPngArray9Block& blocks) {
  for (auto& row : blocks)
    for (auto& cell : row) cell.reset();
}

void FreeArray3BlockPng(TPngArray3Block& blocks) {
  for (auto& cell : blocks) cell.reset();
}

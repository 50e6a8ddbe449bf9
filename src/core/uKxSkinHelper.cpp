/*
 * Keeps two process-wide registries: one owns a record pairing each skinned form with its skinning
 * component, and the other lists windowed controls without owning them. Both are vectors searched
 * linearly, so lookups return the first match in registration order. Items checks every index and
 * gives nullptr outside 0..Count()-1. The registries are made lazily by their accessor functions
 * and deleted by the destructor of a file-scope object when static objects are torn down.
 */
#include "uKxSkinHelper.h"

#include <algorithm>

// ---- Skinned forms ----

TKxFormSkinHelper::TKxFormSkinHelper() = default;
TKxFormSkinHelper::~TKxFormSkinHelper() = default;

PFormSkinHelperData TKxFormSkinHelper::Items(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return FList[std::size_t(Index)].get();
}

PFormSkinHelperData TKxFormSkinHelper::Add(TCustomForm* AForm, TKxSkinForm* AKxSkinForm) {
  auto rec = std::make_unique<TFormSkinHelperDataRec>();
  rec->Form = AForm;
  rec->KxSkinObj = AKxSkinForm;
  FList.push_back(std::move(rec));
  return FList.back().get();
}

void TKxFormSkinHelper::Remove(TCustomForm* AForm) {
  int i = IndexOf(AForm);
  // Erasing destroys the owned record, so any pointer for it from Add, Items or Get is left
  // dangling, and later records shift down one index.
  if (i >= 0) FList.erase(FList.begin() + i);
}

void TKxFormSkinHelper::Remove(TCustomForm* AForm, TKxSkinForm* AKxSkinForm) {
  auto it = std::find_if(FList.begin(), FList.end(), [&](const std::unique_ptr<TFormSkinHelperDataRec>& r) {
    return r->Form == AForm && r->KxSkinObj == AKxSkinForm;
  });
  if (it != FList.end()) FList.erase(it);
}

int TKxFormSkinHelper::IndexOf(TCustomForm* AForm) const {
  for (std::size_t i = 0; i < FList.size(); ++i)
    if (FList[i]->Form == AForm) return int(i);
  return -1;
}

// IndexOf's -1 for an unknown form falls into the range check in Items, which turns it into
// nullptr.
PFormSkinHelperData TKxFormSkinHelper::Get(TCustomForm* AForm) const { return Items(IndexOf(AForm)); }

// ---- Skinned windowed controls ----

TKxWinControlHelper::TKxWinControlHelper() = default;
TKxWinControlHelper::~TKxWinControlHelper() = default;

TWinControl* TKxWinControlHelper::Items(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return FItems[std::size_t(Index)];
}

void TKxWinControlHelper::Add(TWinControl* AControl) {
  // Only the pointer is stored; the control is not owned and nothing is freed with the list.
  if (AControl && IndexOf(AControl) < 0) FItems.push_back(AControl);
}

void TKxWinControlHelper::Remove(TWinControl* AControl) {
  int i = IndexOf(AControl);
  if (i >= 0) FItems.erase(FItems.begin() + i);
}

int TKxWinControlHelper::IndexOf(TWinControl* AControl) const {
  auto it = std::find(FItems.begin(), FItems.end(), AControl);
  return it == FItems.end() ? -1 : int(it - FItems.begin());
}

// ---- The instances ----

namespace {

TKxFormSkinHelper* gFormSkinHelper = nullptr;
TKxWinControlHelper* gWinControlHelper = nullptr;

// Frees both registries when the library ends.
struct TKxSkinHelperUnit {
  TKxSkinHelperUnit() = default;
  // Runs during static destruction, so either registry is deleted only if its accessor was ever
  // called; a null delete is a no-op.
  ~TKxSkinHelperUnit() {
    delete gFormSkinHelper;
    gFormSkinHelper = nullptr;
    delete gWinControlHelper;
    gWinControlHelper = nullptr;
  }
  TKxSkinHelperUnit(const TKxSkinHelperUnit&) = delete;
  TKxSkinHelperUnit& operator=(const TKxSkinHelperUnit&) = delete;
};

TKxSkinHelperUnit gSkinHelperUnit;

}  // namespace

TKxFormSkinHelper* TKxFormSkinHelperObj() {
  if (!gFormSkinHelper) gFormSkinHelper = new TKxFormSkinHelper;
  return gFormSkinHelper;
}

TKxWinControlHelper* TKxWinControlHelperObj() {
  if (!gWinControlHelper) gWinControlHelper = new TKxWinControlHelper;
  return gWinControlHelper;
}

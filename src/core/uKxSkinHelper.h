// The process-wide registries through which a theme change reaches every skinned form and every
// skinned windowed control.
#pragma once

#include <memory>
#include <vector>

class TCustomForm;
class TWinControl;
class TKxSkinForm;

// One registered skinned form: the form and its skinning component.
struct TFormSkinHelperDataRec {
  TCustomForm* Form = nullptr;
  TKxSkinForm* KxSkinObj = nullptr;
};
using PFormSkinHelperData = TFormSkinHelperDataRec*;

// The skinned forms in registration order. Every skinning component adds its form when created
// and removes it when destroyed.
class TKxFormSkinHelper {
 public:
  TKxFormSkinHelper();
  ~TKxFormSkinHelper();
  TKxFormSkinHelper(const TKxFormSkinHelper&) = delete;
  TKxFormSkinHelper& operator=(const TKxFormSkinHelper&) = delete;

  int Count() const { return int(FList.size()); }
  // The record at Index, or nullptr when Index is out of range. Records live until removed.
  PFormSkinHelperData Items(int Index) const;
  // Appends a new record (no check for duplicates) and returns it.
  PFormSkinHelperData Add(TCustomForm* AForm, TKxSkinForm* AKxSkinForm);
  // Frees and deletes the first record of AForm; nothing when there is none.
  void Remove(TCustomForm* AForm);
  // Frees and deletes the first record of exactly this form and component, so that of two
  // components on one form each removes its own record.
  void Remove(TCustomForm* AForm, TKxSkinForm* AKxSkinForm);
  // First record whose form is AForm, or -1.
  int IndexOf(TCustomForm* AForm) const;
  // First record whose form is AForm, or nullptr.
  PFormSkinHelperData Get(TCustomForm* AForm) const;

 private:
  std::vector<std::unique_ptr<TFormSkinHelperDataRec>> FList;
};

// The one form registry, created on first use and freed when the library ends.
TKxFormSkinHelper* TKxFormSkinHelperObj();

// The live skinned windowed controls in registration order. The skinned control bases add
// themselves when created outside design time and remove themselves when destroyed; a theme change
// repaints them all.
class TKxWinControlHelper {
 public:
  TKxWinControlHelper();
  ~TKxWinControlHelper();
  TKxWinControlHelper(const TKxWinControlHelper&) = delete;
  TKxWinControlHelper& operator=(const TKxWinControlHelper&) = delete;

  int Count() const { return int(FItems.size()); }
  // The control at Index, or nullptr when Index is out of range.
  TWinControl* Items(int Index) const;
  // Appends AControl unless it is nil or already listed (one Remove then always unregisters it).
  void Add(TWinControl* AControl);
  // Deletes AControl; nothing when it is not listed.
  void Remove(TWinControl* AControl);
  int IndexOf(TWinControl* AControl) const;

 private:
  std::vector<TWinControl*> FItems;
};

// The one control registry, created on first use and freed when the library ends.
TKxWinControlHelper* TKxWinControlHelperObj();

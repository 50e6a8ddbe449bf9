// The window system's own control classes. Each control module offers one function that
// registers its class (RegisterClass with its window procedure); the class is registered the
// first time its name is looked up (CreateWindowEx, GetClassInfo), so nothing has to run at start
// and a reset window system gets its classes back on demand.
#include <string_view>

#include "WinCore.h"

namespace kxwin::detail {

namespace {

struct SystemClass {
  std::string_view UpperName;
  void (*Register)();
};

// One line per control module, names upper-cased.
const SystemClass kSystemClasses[] = {
    {"SYSHEADER32", &RegisterHeaderClass},
    {"SYSLISTVIEW32", &RegisterListViewClass},
    {"SYSTABCONTROL32", &RegisterTabControlClass},
    {"LISTBOX", &RegisterListBoxClass},
    {"EDIT", &RegisterEditClass},
};

}  // namespace

bool RegisterSystemClass(const std::string& upperName) {
  for (const SystemClass& c : kSystemClasses) {
    if (c.Register && c.UpperName == upperName) {
      c.Register();
      return true;
    }
  }
  return false;
}

}  // namespace kxwin::detail

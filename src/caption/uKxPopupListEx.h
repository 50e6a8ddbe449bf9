// The replacement of the popup-menu message window. While a menu bar in a skinned title bar is
// alive, the global PopupList is an instance of TPopupListEx: it behaves as the platform's list
// (commands, owner drawing, pop-up notifications of the registered pop-up menus) and in addition
// tells the active form when a pop-up menu's loop starts (MM_ENTERMENULOOP), when the menu closed
// (MM_MENUCLOSED, the parameters of the closing WM_MENUSELECT) and when the loop ended
// (MM_EXITMENULOOP). Nothing is sent while no form is active.
//
// The replacement is reference counted: HookPopupList installs it on the first call, and
// TryUnHookPopupList takes it out again when the last user releases it. The pop-up menus registered
// with the list move over on installation and move back on removal (menus created meanwhile
// included). When someone else replaced PopupList after us, removal leaves their list in place and
// only stops our notifications.
#pragma once

#include "vcl/Menus.h"

class TPopupListEx : public TPopupList {
 public:
  TPopupListEx() = default;
  // Stops the notifications; the list itself stays usable.
  void Disarm() { FArmed = false; }
  bool Armed() const { return FArmed; }
  // True while the window procedure runs (a handler reached from it may release the list).
  bool InWndProc() const { return FDepth > 0; }
  // Frees the list once the window procedure has returned (at once when it is not running).
  void Release();

 protected:
  void WndProc(TMessage& Message) override;

 private:
  bool FArmed = true;
  int FDepth = 0;
  bool FFreeOnReturn = false;
};

// Installs the replacement (first call) and counts the users.
void HookPopupList();
// Releases one use; the last one puts the previous list back and frees the replacement.
void TryUnHookPopupList();
// Number of current users (0 when the platform's own list is in place).
int PopupListHookCount();
// The installed replacement, or nil.
TPopupListEx* PopupListEx();

#include "uKxPopupListEx.h"

#include "uKxMessages.h"
#include "vcl/Forms.h"
#include "win/Windows.h"

namespace {
TPopupList* gSavedPopupList = nullptr;   // the list that was in place before ours
TPopupListEx* gPopupListEx = nullptr;    // ours while installed
int gHookCount = 0;

void MoveMenus(TPopupList* From, TPopupList* To) {
  if (!From || !To || From == To) return;
  while (From->Count() > 0) {
    TPopupMenu* m = From->Items(0);
    From->Remove(m);
    bool known = false;
    for (int i = 0; i < To->Count() && !known; ++i) known = To->Items(i) == m;
    if (!known) To->Add(m);
  }
}

void SendToActiveForm(UINT Msg, WPARAM W, LPARAM L) {
  if (!Screen) return;
  TCustomForm* f = Screen->ActiveForm();
  if (!f || !f->HandleAllocated()) return;
  SendMessage(f->WindowHandle(), Msg, W, L);
}
}  // namespace

void TPopupListEx::Release() {
  FArmed = false;
  if (FDepth > 0)
    FFreeOnReturn = true;
  else
    delete this;
}

void TPopupListEx::WndProc(TMessage& Message) {
  ++FDepth;
  if (FArmed) {
    switch (Message.Msg) {
      case WM_MENUSELECT:
        // Menu handle 0 with item flags 0xFFFF: the menu closed.
        if (Message.LParam == 0 && HIWORD(Message.WParam) == 0xFFFF)
          SendToActiveForm(MM_MENUCLOSED, Message.WParam, Message.LParam);
        break;
      case WM_ENTERMENULOOP: SendToActiveForm(MM_ENTERMENULOOP, Message.WParam, Message.LParam); break;
      case WM_EXITMENULOOP: SendToActiveForm(MM_EXITMENULOOP, Message.WParam, Message.LParam); break;
      default: break;
    }
  }
  // A command handler may free the menu bar and with it release this list.
  TPopupList::WndProc(Message);
  if (--FDepth == 0 && FFreeOnReturn) delete this;
}

void HookPopupList() {
  if (gHookCount++ > 0 && gPopupListEx) return;
  gPopupListEx = new TPopupListEx;
  gSavedPopupList = PopupList;
  MoveMenus(gSavedPopupList, gPopupListEx);
  PopupList = gPopupListEx;
}

void TryUnHookPopupList() {
  if (gHookCount <= 0) return;
  if (--gHookCount > 0) return;
  TPopupListEx* ours = gPopupListEx;
  gPopupListEx = nullptr;
  if (!ours) return;
  if (PopupList == ours) {
    // Ours is on top: the previous list comes back with every menu registered meanwhile.
    PopupList = gSavedPopupList;
    MoveMenus(ours, gSavedPopupList);
    gSavedPopupList = nullptr;
    ours->Release();
    return;
  }
  // Someone replaced the list after us and may hand ours back later: keep it, silent.
  ours->Disarm();
  gSavedPopupList = nullptr;
}

int PopupListHookCount() { return gHookCount; }
TPopupListEx* PopupListEx() { return gPopupListEx; }

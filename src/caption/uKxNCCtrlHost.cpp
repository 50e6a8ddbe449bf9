// The host side of the caption-bar control protocol: registration and mouse dispatch.
#include "uKxNCCtrlHost.h"

#include <algorithm>

#include "uKxSkinNCImage.h"
#include "uKxSkinNCLabel.h"
#include "vcl/Forms.h"

namespace {

bool Listed(const TKxNCCtrlItems& List, const TKxSkinNCCtrlBase* C) {
  return std::find(List.begin(), List.end(), C) != List.end();
}

}  // namespace

TKxSkinNCCtrlBase* KxNCHostAdd(TKxNCCtrlItems& List, WPARAM Param, TObject* Host) {
  // Any sender can post the request: only a live caption-bar control is accepted, once.
  TKxSkinNCCtrlBase* c = NCCtrlFromParam(Param);
  if (!c || Listed(List, c)) return nullptr;
  List.push_back(c);
  c->SetParentObject(Host);
  c->SetHooked(true);
  return c;
}

bool KxNCHostRemove(TKxNCCtrlItems& List, TKxSkinNCCtrlBase* Ctrl) {
  auto it = std::find(List.rbegin(), List.rend(), Ctrl);
  if (it == List.rend()) return false;
  List.erase(std::next(it).base());
  // Only a control that is still alive is freed; one being destroyed merely leaves the list.
  if (TKxSkinNCCtrlBase* live = NCCtrlFromParam(WPARAM(Ctrl))) delete live;
  return true;
}

void KxNCHostRelease(TKxNCCtrlItems& List, TObject* Host) {
  for (TKxSkinNCCtrlBase* c : List)
    if (IsLiveNCCtrl(c) && c->ParentObject() == Host) {
      c->SetParentObject(nullptr);
      c->SetHooked(false);
    }
  List.clear();
}

bool KxNCIsDragHandle(const TKxSkinNCCtrlBase* Ctrl) {
  return dynamic_cast<const TKxSkinNCImage*>(Ctrl) || dynamic_cast<const TKxSkinNCLabel*>(Ctrl);
}

bool KxNCTakesPress(const TKxSkinNCCtrlBase* Ctrl, const TKxNCPressRules& Rules) {
  if (!Ctrl->CursorEnter()) return false;
  if (Rules.VisibleOnly && !Ctrl->Visible()) return false;
  // Images and labels take presses only as drag handles; otherwise the press is the host's.
  if (auto* image = dynamic_cast<const TKxSkinNCImage*>(Ctrl))
    return !Rules.ImagesNeedCapture || image->CaptureMouse();
  if (auto* label = dynamic_cast<const TKxSkinNCLabel*>(Ctrl))
    return !Rules.LabelsNeedCapture || label->CaptureMouse();
  return true;
}

void KxNCDispatchMouseMove(const TKxNCCtrlListSource& List, TPoint CursorPos,
                           const TKxAliveGuard::TWatcher& HostAlive) {
  const TKxNCCtrlItems* list = HostAlive ? List() : nullptr;
  if (!list) return;
  const TKxNCCtrlItems snapshot = *list;
  for (TKxSkinNCCtrlBase* c : snapshot) {
    if (!HostAlive) return;
    list = List();
    if (!list) return;
    if (IsLiveNCCtrl(c) && Listed(*list, c)) c->NCMouseMove(CursorPos);
  }
}

TKxNCPressResult KxNCDispatchPress(const TKxNCCtrlListSource& List, bool Down, const TKxNCPressRules& Rules,
                                   const TKxAliveGuard::TWatcher& HostAlive) {
  const TKxNCCtrlItems* list = HostAlive ? List() : nullptr;
  if (!list) return TKxNCPressResult::None;
  const TKxNCCtrlItems snapshot = *list;
  if (Down) {
    // Some controls (the menu-bar entries) learn where the cursor is on the shared timer's tick
    // only: a press right after the pointer arrived (within one tick) would miss them and start a
    // caption drag instead. Their tracking runs now, as the tick would.
    for (TKxSkinNCCtrlBase* c : snapshot) {
      list = List();
      if (!list) return TKxNCPressResult::None;
      if (!IsLiveNCCtrl(c) || !Listed(*list, c)) continue;
      c->DoTimer(nullptr);
      if (!HostAlive) return TKxNCPressResult::HostGone;
    }
  }
  for (TKxSkinNCCtrlBase* c : snapshot) {
    if (Rules.PumpMessages && Application) Application->ProcessMessages();
    if (!HostAlive) return TKxNCPressResult::HostGone;
    list = List();
    if (!list) return TKxNCPressResult::None;
    if (!IsLiveNCCtrl(c) || !Listed(*list, c) || !KxNCTakesPress(c, Rules)) continue;
    if (Down)
      c->LMouseDown();
    else
      c->LMouseUp();
    return HostAlive ? TKxNCPressResult::Taken : TKxNCPressResult::HostGone;
  }
  return TKxNCPressResult::None;
}

TKxSkinNCCtrlBase* KxNCCursorCtrl(const TKxNCCtrlItems& List, bool VisibleOnly) {
  for (TKxSkinNCCtrlBase* c : List)
    if (IsLiveNCCtrl(c) && c->CursorEnter() && (!VisibleOnly || c->Visible())) return c;
  return nullptr;
}

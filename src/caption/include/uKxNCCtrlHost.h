// The host side of the caption-bar control protocol (see uKxSkinNCCtrlBase.h), written once for
// every host: the skinned form's title bar, the picture border's side windows and the alpha form.
//
// A host keeps its controls in a TKxNCCtrlItems list. Registration (MM_ADDNCCTRL) and removal
// (MM_REMOVENCCTRL) go through KxNCHostAdd / KxNCHostRemove, and a host that goes away unlinks
// what is left with KxNCHostRelease. Mouse input goes through KxNCDispatchMouseMove and
// KxNCDispatchPress; what differs between hosts is a parameter:
//   - where the list is (TKxNCCtrlListSource: a border window reads the form's list, which may be
//     taken away while a control runs);
//   - which controls may take a press (TKxNCPressRules);
//   - the host's alive watcher: a control's handler may free the host (a modal menu, a close).
//
// Handlers run by the controls may add or remove entries, or free the host: the walks work on a
// snapshot of the list, skip an entry that is no longer listed or no longer alive, and stop as soon
// as the host is gone.
#pragma once

#include <functional>
#include <vector>

#include "uKxAliveGuard.h"
#include "uKxSkinNCCtrlBase.h"

using TKxNCCtrlItems = std::vector<TKxSkinNCCtrlBase*>;

// Where a host's control list is at this moment; nil when it has none. Called only while the host
// is alive, so it may read the host's members.
using TKxNCCtrlListSource = std::function<const TKxNCCtrlItems*()>;

// ---- Registration ----

// MM_ADDNCCTRL: the live caption-bar control that Param names joins the list once; its ParentObject
// becomes Host and it is marked hooked. Returns the control, or nil when Param names no live
// control or the control is listed already.
TKxSkinNCCtrlBase* KxNCHostAdd(TKxNCCtrlItems& List, WPARAM Param, TObject* Host);
// MM_REMOVENCCTRL: the last entry equal to Ctrl leaves the list (pointers are only compared); a
// control that is still alive is then freed. True when an entry left.
bool KxNCHostRemove(TKxNCCtrlItems& List, TKxSkinNCCtrlBase* Ctrl);
// The host goes: the controls stay with their owner form; the live ones hosted by Host lose their
// link (ParentObject, Hooked). The list is emptied.
void KxNCHostRelease(TKxNCCtrlItems& List, TObject* Host);

// ---- Mouse ----

// Which controls a host lets take a left press (beyond having the cursor inside).
struct TKxNCPressRules {
  bool VisibleOnly = true;        // a hidden control takes no press
  bool ImagesNeedCapture = true;  // a caption image takes presses only as a drag handle (CaptureMouse)
  bool LabelsNeedCapture = true;  // likewise a caption label
  bool PumpMessages = false;      // pending application messages run before each entry is looked at
};

enum class TKxNCPressResult {
  None,     // no control took the press: the host's own handling applies (drag, caption)
  Taken,    // a control took it
  HostGone  // the host was freed meanwhile (by a control's handler or a pumped message): touch
            // nothing of the host
};

// True for the controls whose press drags the window (caption images and labels).
bool KxNCIsDragHandle(const TKxSkinNCCtrlBase* Ctrl);
// Whether Ctrl, a live control, would take a press under Rules (the cursor is inside included).
bool KxNCTakesPress(const TKxSkinNCCtrlBase* Ctrl, const TKxNCPressRules& Rules);

// A non-client mouse move: every listed control, visible or not, in list order, gets NCMouseMove.
void KxNCDispatchMouseMove(const TKxNCCtrlListSource& List, TPoint CursorPos,
                           const TKxAliveGuard::TWatcher& HostAlive);
// A left press (Down) or release: the first listed control that takes it (KxNCTakesPress) gets
// LMouseDown or LMouseUp.
TKxNCPressResult KxNCDispatchPress(const TKxNCCtrlListSource& List, bool Down, const TKxNCPressRules& Rules,
                                   const TKxAliveGuard::TWatcher& HostAlive);
// The first live control of List that has the cursor inside (and is visible, with VisibleOnly);
// nil when none.
TKxSkinNCCtrlBase* KxNCCursorCtrl(const TKxNCCtrlItems& List, bool VisibleOnly);

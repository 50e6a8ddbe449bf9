/*
 * Hosts non-client controls on a borderless test form whose window procedure is hooked, so Hook
 * sees each message first. MM_ADDNCCTRL adds a control to List. MM_REMOVENCCTRL drops it and
 * deletes it if it is still live. MM_INVALIDATE repaints the Title image by letting each live,
 * visible control paint into it. The top TitleHeight rows answer WM_NCHITTEST with HTCAPTION, so
 * mouse moves and clicks there arrive as non-client messages and go to the controls. NCTest resets
 * the window system around each test, serves three colour strips by id, and deletes every host
 * made by MakeHost.
 */
#include "helpers_nchost.h"

#include <algorithm>

#include "uKxMessages.h"
#include "uKxSkinImageList.h"
#include "uKxSkinResDM.h"
#include "vcl/Controls.h"

TNCTestHost::TNCTestHost(int X, int Y, int W, int H) : FForm(new TForm(nullptr)) {
  FForm->SetBorderStyle(bsNone);
  FForm->SetBounds(X, Y, W, H);
  FHookId = FForm->HookWindowProc([this](TMessage& M, const TWndMethod& Next) { Hook(M, Next); });
  FForm->Show();
  kxwin::PumpMessages();
}

TNCTestHost::~TNCTestHost() {
  Detach();
  delete FForm;
}

void TNCTestHost::Detach() {
  if (FForm && FHookId) FForm->UnhookWindowProc(FHookId);
  FHookId = 0;
  for (TKxSkinNCCtrlBase* c : List) {
    if (!IsLiveNCCtrl(c)) continue;
    c->SetParentObject(nullptr);
    c->SetHooked(false);
  }
  List.clear();
}

void TNCTestHost::PaintTitle() {
  Title.SetSize(FForm->Width(), TitleHeight);
  Title.Clear(TitleColor);
  // A copy, so a control that adds or removes itself while painting does not disturb the loop.
  const std::vector<TKxSkinNCCtrlBase*> items = List;
  for (TKxSkinNCCtrlBase* c : items)
    if (IsLiveNCCtrl(c) && c->Visible()) c->Paint(Title);
}

void TNCTestHost::Hook(TMessage& M, const TWndMethod& Next) {
  switch (M.Msg) {
    case MM_ADDNCCTRL: {
      ++AddRequests;
      // Counted even while refusing, so a test can see requests that were turned away.
      if (!Accepting) return;
      TKxSkinNCCtrlBase* c = NCCtrlFromParam(M.WParam);
      if (!c || std::find(List.begin(), List.end(), c) != List.end()) return;
      List.push_back(c);
      c->SetParentObject(FForm);
      c->SetHooked(true);
      FForm->Perform(MM_INVALIDATE, 0, 0);
      return;
    }
    case MM_REMOVENCCTRL: {
      const void* p = reinterpret_cast<const void*>(M.WParam);
      bool found = false;
      // Walks back from the end and erases every entry equal to the pointer, comparing addresses
      // without dereferencing them.
      for (auto it = List.end(); it != List.begin();) {
        --it;
        if (static_cast<const void*>(*it) == p) {
          it = List.erase(it);
          found = true;
        }
      }
      // Still live: the control asked to be freed. Not live: it is being destroyed already.
      if (found)
        if (TKxSkinNCCtrlBase* c = NCCtrlFromParam(M.WParam)) delete c;
      return;
    }
    case MM_INVALIDATE:
      ++Invalidates;
      PaintTitle();
      return;
    case WM_NCHITTEST: {
      POINT pt{GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)};
      RECT r{};
      GetWindowRect(FForm->Handle(), &r);
      // pt is in screen coordinates: with the window top at 100 and a TitleHeight of 20, y 119 is
      // caption and y 120 goes on to Next.
      if (pt.Y - r.Top < TitleHeight) {
        M.Result = HTCAPTION;
        return;
      }
      Next(M);
      return;
    }
    case WM_NCMOUSEMOVE: {
      const TPoint p{GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)};
      const std::vector<TKxSkinNCCtrlBase*> items = List;
      for (TKxSkinNCCtrlBase* c : items)
        if (IsLiveNCCtrl(c)) c->NCMouseMove(p);
      return;
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP: {
      const std::vector<TKxSkinNCCtrlBase*> items = List;
      for (TKxSkinNCCtrlBase* c : items) {
        // The first live, visible control under the cursor takes the button and ends the search.
        if (!IsLiveNCCtrl(c) || !c->Visible() || !c->CursorEnter()) continue;
        if (M.Msg == WM_NCLBUTTONDOWN)
          c->LMouseDown();
        else
          c->LMouseUp();
        return;
      }
      // No control there: a test host has no caption dragging.
      return;
    }
    case WM_SYSCOMMAND:
      SysCommands.push_back(M.WParam & 0xFFF0);
      if (PassSysCommands) Next(M);
      return;
    default:
      Next(M);
  }
}

// ---------------------------------------------------------------------------------------------

namespace {

void FillStrip(TKxSkinImage& Img, const std::vector<TColor32>& Colors, int FrameW, int H) {
  // Frames lie side by side: three colours of width 10 make a 30 x 10 image, with frame i covering
  // x from 10·i to 10·i + 10.
  Img.SetSize(FrameW * int(Colors.size()), H);
  for (std::size_t i = 0; i < Colors.size(); ++i)
    Img.FillRect(int(i) * FrameW, 0, int(i + 1) * FrameW, H, Colors[i]);
}

}  // namespace

void NCTest::SetUp() {
  kxwin::ResetWindowSystem();
  kxwin::SetIdleHandler(nullptr);
  gHookedCursor = false;
  FillStrip(Strip3, {Red, Green, Blue}, 10, 10);
  FillStrip(Strip4, {Red, Green, Blue, Grey}, 10, 10);
  FillStrip(Wide, {Red, Green, Blue}, 40, 10);
  SetKxImageLookup([this](const TKxResID& Id, bool) -> TKxSkinImage* {
    if (Id == "strip3") return &Strip3;
    if (Id == "strip4") return &Strip4;
    if (Id == "wide") return &Wide;
    TKxSkinImageList* list = KxSkinResDM ? KxSkinResDM->KxSkinImageListMain() : nullptr;
    return list ? list->GetImageByResID(Id) : nullptr;
  });
}

void NCTest::TearDown() {
  for (TNCTestHost* h : Hosts) delete h;
  Hosts.clear();
  kxwin::PumpMessages();
  SetKxImageLookup(nullptr);
  gHookedCursor = false;
  kxwin::ResetWindowSystem();
}

TNCTestHost* NCTest::MakeHost(int X, int Y, int W, int H) {
  auto* h = new TNCTestHost(X, Y, W, H);
  Hosts.push_back(h);
  return h;
}

// The file drop target.
#include "uKxSkinDragFiles.h"

#include <exception>

#include "frmDragFilesLayer.h"
#include "vcl/Forms.h"
#include "vcl/TypInfo.h"
#include "win/Windows.h"

// Makes a control's window an OLE drop target and manages its overlay. At run time, binding (from
// SetBindingControl or Loaded) installs two out-of-context WinEvent hooks and registers the
// window, and DoUnBinding undoes both. The hooks see the shell create its "SysDragImage" window,
// meaning a drag began anywhere, and show the overlay in the normal colour. DragEnter and
// DragLeave re-show it in the hot and normal colours, and Drop reads the names, hides it and
// raises the events. FLayer tracks the current overlay and is cleared by DoHideDragFilesLayer,
// LayerClosed and Notification.
TClass TKxSkinDragFile::StaticClass() {
  using T = TKxSkinDragFile;
  static const TClass c =
      TClassBuilder<T>("TKxSkinDragFile", TComponent::StaticClass())
          .Component()
          .Reference("BindingControl", &TWinControl::StaticClass, &T::BindingControl, &T::SetBindingControl)
          .Color("HighLightDotLineNormalColor", &T::HighLightDotLineNormalColor, &T::SetHighLightDotLineNormalColor,
                 10526625)
          .Color("HighLightDotLineHotColor", &T::HighLightDotLineHotColor, &T::SetHighLightDotLineHotColor, 13417795)
          .Str("TipText", &T::TipText, &T::SetTipText, "")
          .Object("TipFont", &TFont::StaticClass, &T::TipFont)
          .Build();
  return c;
}

void RegisterKxSkinDragFileClasses() { RegisterClasses({TKxSkinDragFile::StaticClass()}); }

namespace {

// Runs the work of a drop-target call; an exception becomes E_UNEXPECTED for the system.
template <class F>
HRESULT Guarded(F&& work) {
  // No exception may travel back into the system's drop-target caller; each one is turned into an
  // HRESULT.
  try {
    work();
    return S_OK;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

}  // namespace

TKxSkinDragFile::TKxSkinDragFile(TComponent* AOwner) : TComponent(AOwner), FTipFont(new TFont()) {
  FTipFont->SetSize(20);
  FTipFont->SetStyle(TFontStyles{fsBold});
  FTipFont->SetColor(TColor(1033457));
}

TKxSkinDragFile::~TKxSkinDragFile() {
  DoUnBinding();
  // The overlay's timer no longer counts the drag image window as a reason to stay open.
  if (FLayer) FLayer->SetSysDragImageHandle(nullptr);
  FLayer = nullptr;  // owned: freed with this component's other children
  delete FTipFont;
}

// ---- Binding -------------------------------------------------------------------------------------

void TKxSkinDragFile::SetBindingControl(TWinControl* Value) {
  if (Value == FBindingControl) return;
  DoUnBinding();
  // Free notifications from the old control stop, so its freeing no longer reaches this component.
  if (FBindingControl) FBindingControl->RemoveFreeNotification(this);
  FBindingControl = Value;
  if (!Value) return;
  // When the control is freed, Notification hears of it and unbinds before the window and the
  // pointer go stale.
  Value->FreeNotification(this);
  // While the form is read the control may have no parent yet: Loaded binds it.
  if (!ComponentState().Contains(csDesigning) && !ComponentState().Contains(csLoading)) DoBinding();
}

void TKxSkinDragFile::Loaded() {
  TComponent::Loaded();
  // FRegisteredWnd being set means SetBindingControl has already bound, so the control is not
  // registered twice.
  if (FBindingControl && !FRegisteredWnd && !ComponentState().Contains(csDesigning)) DoBinding();
}

void TKxSkinDragFile::DoBinding() {
  if (!FBindingControl) return;
  auto proc = [this](HWINEVENTHOOK hook, DWORD event, HWND wnd, LONG idObject, LONG idChild, DWORD thread,
                     DWORD time) { DoWinEventProc(hook, event, wnd, idObject, idChild, thread, time); };
  // A process and thread of 0 mean events from every process and thread, so a drag started in
  // another application is seen too. Out-of-context callbacks arrive through this thread's message
  // loop.
  FEVENT_OBJECT_CREATE =
      SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_CREATE, nullptr, proc, 0, 0, WINEVENT_OUTOFCONTEXT);
  FEVENT_OBJECT_DESTROY =
      SetWinEventHook(EVENT_OBJECT_DESTROY, EVENT_OBJECT_DESTROY, nullptr, proc, 0, 0, WINEVENT_OUTOFCONTEXT);
  HWND wnd = FBindingControl->Handle();
  // FRegisteredWnd is set only on success, so DoUnBinding revokes only a registration that was
  // made.
  if (SUCCEEDED(RegisterDragDrop(wnd, this))) FRegisteredWnd = wnd;
}

void TKxSkinDragFile::DoUnBinding() {
  if (FEVENT_OBJECT_DESTROY) UnhookWinEvent(FEVENT_OBJECT_DESTROY);
  if (FEVENT_OBJECT_CREATE) UnhookWinEvent(FEVENT_OBJECT_CREATE);
  FEVENT_OBJECT_DESTROY = FEVENT_OBJECT_CREATE = nullptr;
  // The window registered, even when the control's window is gone already (a form destroys its
  // windows before it frees its components): no registration may outlive this component.
  if (FRegisteredWnd) RevokeDragDrop(FRegisteredWnd);
  FRegisteredWnd = nullptr;
}

void TKxSkinDragFile::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FBindingControl) {
    DoUnBinding();
    FBindingControl = nullptr;
    // The overlay is laid over a control that no longer exists, so it is closed.
    if (FLayer) FLayer->Close();
  }
  // The overlay itself is being freed; forgetting it keeps later Close calls off a dead form.
  if (AComponent == FLayer) FLayer = nullptr;
}

void TKxSkinDragFile::LayerClosed(TDragFilesLayerForm* Layer) {
  // An overlay that was already replaced may close late; only the current one clears FLayer.
  if (FLayer == Layer) FLayer = nullptr;
}

void TKxSkinDragFile::DoWinEventProc(HWINEVENTHOOK, DWORD Event, HWND Wnd, LONG, LONG, DWORD, DWORD) {
  char cls[256] = {};
  // The buffer is zeroed and at most 255 characters are copied, so the name always ends in a zero.
  GetClassName(Wnd, cls, 255);
  // Destroy events reach the same callback and are ignored here.
  if (Event != EVENT_OBJECT_CREATE || std::string(cls) != "SysDragImage") return;
  FHighLightDotLineColor = FHighLightDotLineNormalColor;
  DoShowDragFilesLayer(Wnd);
}

// ---- Overlay -------------------------------------------------------------------------------------

void TKxSkinDragFile::ClosePrevlDragFilesLayerForm() {
  if (!FBindingControl || !FBindingControl->HandleAllocated()) return;
  // The key is the handle in decimal; for example, handle 0x1A2B gives "6699".
  const std::string caption = std::to_string(reinterpret_cast<std::uintptr_t>(FBindingControl->Handle()));
  HWND prev = FindWindow("TDragFilesLayerForm", caption.c_str());
  // SendMessage waits for the close to be handled before a new overlay is created.
  if (prev) SendMessage(prev, WM_CLOSE, 0, 0);
}

void TKxSkinDragFile::DoShowDragFilesLayer(HWND DragImageWindow) {
  if (!FBindingControl) return;
  TCustomForm* form = ::GetParentForm(FBindingControl, true);
  // Nothing to lay the overlay over: a minimised form, or a control that is not showing (hidden
  // itself or on a hidden parent).
  if ((form && form->WindowState() == wsMinimized) || !FBindingControl->HandleAllocated() ||
      !IsWindowVisible(FBindingControl->Handle())) {
    DoHideDragFilesLayer();
    return;
  }
  // Another component's overlay over this control is closed first, then this component's own
  // overlay.
  ClosePrevlDragFilesLayerForm();
  DoHideDragFilesLayer();  // this component's own overlay, should it be over another window
  // The overlay is owned by this component, so it is freed with it if it has not closed before.
  auto* layer = new TDragFilesLayerForm(this);
  FLayer = layer;
  // The caption is the key ClosePrevlDragFilesLayerForm searches by.
  layer->SetCaption(std::to_string(reinterpret_cast<std::uintptr_t>(FBindingControl->Handle())));
  layer->SetSysDragImageHandle(DragImageWindow);
  const TPoint origin = FBindingControl->ClientOrigin();
  // ClientOrigin is in screen coordinates, so the overlay covers exactly the client area.
  layer->SetBounds(origin.X, origin.Y, FBindingControl->ClientWidth(), FBindingControl->ClientHeight());
  layer->Show();
  // If the overlay closed during Show, FLayer no longer points to it and it is left alone.
  if (FLayer == layer) layer->BringToFront();
}

void TKxSkinDragFile::DoHideDragFilesLayer() {
  if (TDragFilesLayerForm* layer = FLayer) {
    // FLayer is cleared before Close, so LayerClosed, reached from the close, has nothing left to
    // clear.
    FLayer = nullptr;
    layer->Close();
  }
}

void TKxSkinDragFile::DoDragFiles(const std::string& FileName) {
  // The list comes before the joined text, and each handler runs only when assigned.
  if (OnDragFileList) OnDragFileList(this, FDroppedFiles);
  if (OnDragFiles) OnDragFiles(this, FileName);
}

// ---- IDropTarget ---------------------------------------------------------------------------------

HRESULT TKxSkinDragFile::DragEnter(IDataObject*, DWORD, POINTL, DWORD*) {
  return Guarded([&] {
    FHighLightDotLineColor = FHighLightDotLineHotColor;
    DoShowDragFilesLayer(nullptr);
    if (OnDragEnter) OnDragEnter(this);
  });
}

// A drag moving over the control changes nothing: the overlay keeps its hot colour.
HRESULT TKxSkinDragFile::DragOver(DWORD, POINTL, DWORD*) { return S_OK; }

HRESULT TKxSkinDragFile::DragLeave() {
  return Guarded([&] {
    FHighLightDotLineColor = FHighLightDotLineNormalColor;
    // The drag may still continue elsewhere, so the overlay stays up in the normal colour.
    DoShowDragFilesLayer(nullptr);
    if (OnDragLeave) OnDragLeave(this);
  });
}

void TKxSkinDragFile::ReadDroppedFiles(IDataObject* Data) {
  // The list is cleared first, so a missing object or a failed GetData leaves it empty and Drop
  // raises no events.
  FDroppedFiles.clear();
  if (!Data) return;
  FORMATETC format;
  format.cfFormat = CF_HDROP;
  format.dwAspect = DVASPECT_CONTENT;
  format.lindex = -1;
  format.tymed = TYMED_HGLOBAL;
  STGMEDIUM medium;
  if (FAILED(Data->GetData(&format, &medium))) return;
  HDROP drop = static_cast<HDROP>(medium.hGlobal);
  // Index 0xFFFFFFFF asks for the number of names, not a name.
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // Each name in a buffer of its own length: long names stay whole.
    const UINT len = DragQueryFileW(drop, i, nullptr, 0);
    std::string name(std::size_t(len) + 1, '\0');
    // len excludes the terminator, so the buffer holds len + 1. For "C:\a.txt", len is 8, the
    // buffer 9, and got is 8 after the resize.
    const UINT got = DragQueryFileW(drop, i, name.data(), len + 1);
    name.resize(got);
    FDroppedFiles.push_back(std::move(name));
  }
  // DragFinish releases the drop handle's memory once all names are copied.
  DragFinish(drop);
}

HRESULT TKxSkinDragFile::Drop(IDataObject* Data, DWORD, POINTL, DWORD*) {
  return Guarded([&] {
    ReadDroppedFiles(Data);
    DoHideDragFilesLayer();
    // A drop without names raises no events, but the overlay is hidden anyway.
    if (FDroppedFiles.empty()) return;
    std::string text;
    // Each name is followed by CR LF; the names "a" and "b" give "a\r\nb\r\n".
    for (const std::string& f : FDroppedFiles) text += f + "\r\n";
    DoDragFiles(text);
  });
}

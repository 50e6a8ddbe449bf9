// The file drop target: makes a windowed control accept files dragged from the shell (the window
// system's OLE-style file drop). While files are dragged it lays a click-through overlay
// (TDragFilesLayerForm) over the control's client area with a tip text and a dashed frame: the
// normal colour while a drag is under way anywhere, the hot colour while the pointer is over the
// control. A drop hands the names to the application: joined (each followed by CR LF) in
// OnDragFiles, and as a list (DroppedFiles, OnDragFileList) where a name may hold a line break.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "vcl/Controls.h"
#include "vcl/Graphics.h"
#include "win/DragDrop.h"

class TDragFilesLayerForm;

using TDragFilesEvent = std::function<void(TObject* Sender, const std::string& FileName)>;
using TDragFileListEvent = std::function<void(TObject* Sender, const std::vector<std::string>& Files)>;

class TKxSkinDragFile : public TComponent, public IDropTarget {
  KX_CLASS(TKxSkinDragFile)
 public:
  explicit TKxSkinDragFile(TComponent* AOwner);
  ~TKxSkinDragFile() override;

  // The control whose window accepts drops. At run time a control is bound at once: the window
  // event hooks are installed and the window is registered as a drop target.
  TWinControl* BindingControl() const { return FBindingControl; }
  void SetBindingControl(TWinControl* Value);
  const std::string& TipText() const { return FTipText; }
  void SetTipText(const std::string& Value) { FTipText = Value; }
  TFont* TipFont() const { return FTipFont; }
  void SetTipFont(TFont* Value) { FTipFont->Assign(Value); }
  TColor HighLightDotLineNormalColor() const { return FHighLightDotLineNormalColor; }
  void SetHighLightDotLineNormalColor(TColor Value) { FHighLightDotLineNormalColor = Value; }
  TColor HighLightDotLineHotColor() const { return FHighLightDotLineHotColor; }
  void SetHighLightDotLineHotColor(TColor Value) { FHighLightDotLineHotColor = Value; }
  // The colour the overlay draws its frame in now.
  TColor HighLightDotLineColor() const { return FHighLightDotLineColor; }

  // This component's overlay while it is shown (null once it closes or the component goes).
  TDragFilesLayerForm* Layer() const { return FLayer; }
  // The names of the last drop, in order, each whole.
  const std::vector<std::string>& DroppedFiles() const { return FDroppedFiles; }

  // Closes any overlay shown over the binding control (found by its class and caption, the
  // control's window handle in decimal), this component's or another's.
  void ClosePrevlDragFilesLayerForm();

  TNotifyEvent OnDragEnter;
  TNotifyEvent OnDragLeave;
  TDragFilesEvent OnDragFiles;
  TDragFileListEvent OnDragFileList;

  // IDropTarget: each returns S_OK, or E_UNEXPECTED when the work inside fails with an exception;
  // the proposed effect is left as it is. The reference count is the owner's business.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT DragEnter(IDataObject* Data, DWORD KeyState, POINTL Pt, DWORD* Effect) override;
  HRESULT DragOver(DWORD KeyState, POINTL Pt, DWORD* Effect) override;
  HRESULT DragLeave() override;
  HRESULT Drop(IDataObject* Data, DWORD KeyState, POINTL Pt, DWORD* Effect) override;

 protected:
  // Shows a fresh overlay over the binding control (none while its form is minimised or the
  // control is not showing).
  virtual void DoShowDragFilesLayer(HWND DragImageWindow);
  virtual void DoHideDragFilesLayer();
  virtual void DoDragFiles(const std::string& FileName);
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;

 private:
  friend class TDragFilesLayerForm;
  void DoBinding();
  void DoUnBinding();
  void DoWinEventProc(HWINEVENTHOOK Hook, DWORD Event, HWND Wnd, LONG IdObject, LONG IdChild, DWORD Thread,
                      DWORD Time);
  void LayerClosed(TDragFilesLayerForm* Layer);  // the overlay tells when it closes or goes
  void ReadDroppedFiles(IDataObject* Data);

  TWinControl* FBindingControl = nullptr;
  std::string FTipText = "Drag and drop files here";
  TColor FHighLightDotLineNormalColor = TColor(1033457);
  TFont* FTipFont;
  HWINEVENTHOOK FEVENT_OBJECT_CREATE = nullptr;
  HWINEVENTHOOK FEVENT_OBJECT_DESTROY = nullptr;
  TColor FHighLightDotLineHotColor = TColor(7457839);
  TColor FHighLightDotLineColor = TColor(1033457);
  TDragFilesLayerForm* FLayer = nullptr;
  HWND FRegisteredWnd = nullptr;  // the window that holds this drop target
  std::vector<std::string> FDroppedFiles;
};

// Registers the drop target with the streaming system (idempotent).
void RegisterKxSkinDragFileClasses();

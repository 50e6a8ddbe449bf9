// OLE-style file drop: windows register a drop target; a file drag (from the live host's own
// drag-and-drop, or from tests) shows a "SysDragImage" window while it runs, calls DragEnter /
// DragOver / DragLeave / Drop on the target under the pointer with a data object offering CF_HDROP,
// and falls back to WM_DROPFILES for windows that accept files (DragAcceptFiles) without a target.
// Every call happens on the UI thread.
#pragma once

#include <string>
#include <vector>

#include "win/Windows.h"

using HRESULT = LONG;
constexpr HRESULT S_OK = 0, S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001u), E_NOINTERFACE = HRESULT(0x80004002u),
                  E_POINTER = HRESULT(0x80004003u), E_FAIL = HRESULT(0x80004005u),
                  E_UNEXPECTED = HRESULT(0x8000FFFFu), E_OUTOFMEMORY = HRESULT(0x8007000Eu),
                  E_INVALIDARG = HRESULT(0x80070057u), DV_E_FORMATETC = HRESULT(0x80040064u),
                  DV_E_TYMED = HRESULT(0x80040069u), DRAGDROP_E_NOTREGISTERED = HRESULT(0x80040100u),
                  DRAGDROP_E_ALREADYREGISTERED = HRESULT(0x80040101u),
                  DRAGDROP_E_INVALIDHWND = HRESULT(0x80040102u);
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

struct POINTL {
  LONG x = 0;
  LONG y = 0;
};

constexpr DWORD DROPEFFECT_NONE = 0, DROPEFFECT_COPY = 1, DROPEFFECT_MOVE = 2, DROPEFFECT_LINK = 4,
                DROPEFFECT_SCROLL = 0x80000000;
constexpr DWORD TYMED_NULL = 0, TYMED_HGLOBAL = 1;
constexpr DWORD DVASPECT_CONTENT = 1;

struct HDROP__ {
  int unused;
};
using HDROP = HDROP__*;

struct FORMATETC {
  UINT cfFormat = 0;
  void* ptd = nullptr;
  DWORD dwAspect = DVASPECT_CONTENT;
  LONG lindex = -1;
  DWORD tymed = TYMED_HGLOBAL;
};

class IUnknown;
struct STGMEDIUM {
  DWORD tymed = TYMED_NULL;
  HGLOBAL hGlobal = nullptr;  // for CF_HDROP: an HDROP
  IUnknown* pUnkForRelease = nullptr;
};
void ReleaseStgMedium(STGMEDIUM* medium);

class IUnknown {
 public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};

class IDataObject : public IUnknown {
 public:
  // CF_HDROP with TYMED_HGLOBAL: medium->hGlobal receives a new HDROP the caller releases
  // (DragFinish or ReleaseStgMedium).
  virtual HRESULT GetData(const FORMATETC* format, STGMEDIUM* medium) = 0;
  virtual HRESULT QueryGetData(const FORMATETC* format) = 0;

 protected:
  ~IDataObject() = default;
};

class IDropTarget : public IUnknown {
 public:
  virtual HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) = 0;
  virtual HRESULT DragOver(DWORD keyState, POINTL pt, DWORD* effect) = 0;
  virtual HRESULT DragLeave() = 0;
  virtual HRESULT Drop(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) = 0;

 protected:
  ~IDropTarget() = default;
};

HRESULT OleInitialize(void* reserved);
void OleUninitialize();
// The target is AddRef'ed while registered and Released by RevokeDragDrop. A window destroyed
// without revoking just loses its registration (its target is not called again, not even Release,
// since its owner may have freed it).
HRESULT RegisterDragDrop(HWND hwnd, IDropTarget* target);
HRESULT RevokeDragDrop(HWND hwnd);

// HDROP access. index 0xFFFFFFFF gives the file count; a null buffer the name's length in bytes;
// names are cut (at a character boundary) to fit the buffer of `size` bytes with its terminator.
UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size);
inline UINT DragQueryFileW(HDROP drop, UINT index, LPSTR buffer, UINT size) {
  return DragQueryFile(drop, index, buffer, size);
}
BOOL DragQueryPoint(HDROP drop, POINT* clientPt);
void DragFinish(HDROP drop);
void DragAcceptFiles(HWND hwnd, BOOL accept);  // WS_EX_ACCEPTFILES

namespace kxwin {

// A file drag in progress (one at a time). Points are screen coordinates; keyState holds MK_* flags.
bool BeginFileDrag(const std::vector<std::string>& files, DWORD allowedEffects = DROPEFFECT_COPY |
                                                                                 DROPEFFECT_MOVE | DROPEFFECT_LINK);
DWORD FileDragMove(POINT screenPt, DWORD keyState = MK_LBUTTON);  // the effect the target under it wants
DWORD FileDragDrop(POINT screenPt, DWORD keyState = 0);           // drops and ends the drag
void FileDragCancel();                                            // DragLeave and end
bool IsFileDragging();
HWND FileDragImageWindow();
// The whole sequence at one point: begin, move there, drop. Returns the resulting effect.
DWORD DropFiles(const std::vector<std::string>& files, POINT screenPt, DWORD keyState = 0);
// The names a data object offers as CF_HDROP (empty when it offers none).
std::vector<std::string> DataObjectFiles(IDataObject* data);

}  // namespace kxwin

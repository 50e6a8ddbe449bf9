// File drops onto windows: drop-target registration, the file data object, HDROP handles and the
// drag session (see win/DragDrop.h).
#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "gfx/Bitmap32.h"
#include "gfx/Text.h"
#include "win/DragDrop.h"
#include "win/Windows.h"
#include "WinCore.h"

using namespace kxwin;

namespace {

// Holds the data behind one HDROP handle.
struct TDropList {
  std::vector<std::string> Files;
  POINT Pt{};  // client point for WM_DROPFILES
};

// Process-wide drop state. OleCount is the OleInitialize nesting depth, Targets maps each
// registered window to its target, and Drops holds the live HDROP lists keyed by handle value.
struct TDropState {
  int OleCount = 0;
  std::unordered_map<HWND, IDropTarget*> Targets;
  std::unordered_map<std::uintptr_t, TDropList> Drops;
  // HDROP handles are plain numbers from this counter, stepping by 4; they do not point at memory,
  // so only DropOf can resolve them.
  std::uintptr_t NextDrop = 0x40000;
};

TDropState& D() {
  static TDropState s;
  return s;
}

// The file list is stored under the new handle, which stays resolvable until DragFinish erases it.
HDROP NewDrop(const std::vector<std::string>& files, POINT pt) {
  auto& s = D();
  std::uintptr_t v = s.NextDrop;
  s.NextDrop += 4;
  s.Drops[v] = {files, pt};
  return reinterpret_cast<HDROP>(v);
}

// Returns null for a handle that was never issued or has already been finished.
TDropList* DropOf(HDROP h) {
  auto& s = D();
  auto it = s.Drops.find(reinterpret_cast<std::uintptr_t>(h));
  return it == s.Drops.end() ? nullptr : &it->second;
}

// The data object handed to drop targets: CF_HDROP only.
class TFileDataObject final : public IDataObject {
 public:
  explicit TFileDataObject(std::vector<std::string> files) : FFiles(std::move(files)) {}
  ULONG AddRef() override { return ++FRefs; }
  ULONG Release() override { return FRefs > 0 ? --FRefs : 0; }  // owned by the drag session
  // Only the format and the HGLOBAL medium bit are checked; other FORMATETC fields are ignored.
  HRESULT QueryGetData(const FORMATETC* f) override {
    if (!f) return E_INVALIDARG;
    if (f->cfFormat != CF_HDROP) return DV_E_FORMATETC;
    if (!(f->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
    return S_OK;
  }
  HRESULT GetData(const FORMATETC* f, STGMEDIUM* m) override {
    if (!m) return E_INVALIDARG;
    HRESULT hr = QueryGetData(f);
    if (hr != S_OK) return hr;
    m->tymed = TYMED_HGLOBAL;
    // Every GetData creates a fresh HDROP with a zero point. The receiver frees it through
    // ReleaseStgMedium or DragFinish; until then it stays in Drops.
    m->hGlobal = NewDrop(FFiles, POINT{});
    m->pUnkForRelease = nullptr;
    return S_OK;
  }
  const std::vector<std::string>& Files() const { return FFiles; }

 private:
  std::vector<std::string> FFiles;
  ULONG FRefs = 1;
};

// Calls a target method; an exception escaping it counts as E_UNEXPECTED.
template <class F>
HRESULT Guard(F fn) {
  // Any exception thrown by fn is caught here and turned into E_UNEXPECTED.
  try {
    return fn();
  } catch (...) {
    return E_UNEXPECTED;
  }
}

// Stale entries are removed lazily here as well as in Sweep, so a handle that has since been
// reused by a new window is never matched.
IDropTarget* TargetOf(HWND h) {
  auto& t = D().Targets;
  auto it = t.find(h);
  if (it == t.end()) return nullptr;
  if (!IsWindow(h)) {  // destroyed without revoking: see Sweep
    t.erase(it);
    return nullptr;
  }
  return it->second;
}

// Forgets the targets of windows destroyed without revoking. They are not released: whoever
// registered them may have freed them already, and a call would reach a dead object.
void Sweep() {
  auto& t = D().Targets;
  for (auto it = t.begin(); it != t.end();) {
    if (IsWindow(it->first))
      ++it;
    else
      it = t.erase(it);
  }
}

// The registered window (or a window accepting WM_DROPFILES) under a screen point.
HWND FindTarget(POINT pt, bool* acceptsFiles) {
  *acceptsFiles = false;
  // The search starts at the deepest window under the point and climbs through parents while
  // WS_CHILD is set; a top-level or popup window ends the climb. On any one window, a registered
  // target takes precedence over WS_EX_ACCEPTFILES.
  HWND h = WindowFromPoint(pt);
  for (HWND w = h; w && IsWindow(w); w = (GetWindowLongPtr(w, GWL_STYLE) & WS_CHILD) ? GetParent(w) : nullptr) {
    if (TargetOf(w)) return w;
    if (GetWindowLongPtr(w, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) {
      *acceptsFiles = true;
      return w;
    }
  }
  return nullptr;
}

const char kDragImageClass[] = "SysDragImage";

// gDrag holds at most one session. Over with OverIsTarget false is a WM_DROPFILES window.
// LastEffect is the effect the last move reported, and FileDragDrop decides with it.
struct TDragSession {
  std::unique_ptr<TFileDataObject> Data;
  DWORD Allowed = 0;
  HWND Image = nullptr;
  HWND Over = nullptr;     // the window whose target got DragEnter
  bool OverIsTarget = false;
  DWORD LastEffect = DROPEFFECT_NONE;
};

std::unique_ptr<TDragSession> gDrag;

LRESULT DragImageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The image window is transparent to hit-testing, so WindowFromPoint finds the window beneath
  // it. It also never takes activation when clicked.
  if (msg == WM_NCHITTEST) return HTTRANSPARENT;
  if (msg == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A small translucent label with the number of files, pushed as a per-pixel-alpha image.
void PaintDragImage(HWND wnd, std::size_t count) {
  // These dimensions match the window created in BeginFileDrag.
  const int w = 120, h = 26;
  TBitmap32 bmp(w, h);
  bmp.Clear(Color32(40, 80, 160, 170));
  bmp.FrameRectS(0, 0, w, h, Color32(255, 255, 255, 200));
  TFontDesc f;
  f.Name = "Tahoma";
  f.Height = -11;
  std::string text = std::to_string(count) + (count == 1 ? " file" : " files");
  DrawTextLine(bmp, f, 8, (h - GetFontMetrics(f).Height) / 2, text, clWhite32);
  // The bitmap is premultiplied because UpdateLayeredWindow with AC_SRC_ALPHA blends premultiplied
  // pixels.
  PremultiplyBitmap32(bmp);
  HDC src = CreateBitmap32DC(&bmp);
  POINT zero{0, 0};
  SIZE size{w, h};
  BLENDFUNCTION bf;
  bf.AlphaFormat = AC_SRC_ALPHA;
  UpdateLayeredWindow(wnd, nullptr, nullptr, &size, src, &zero, 0, &bf, ULW_ALPHA);
  DeleteDC(src);
}

DWORD Restrict(DWORD effect, DWORD allowed) {
  // Keeps only the allowed effects, but DROPEFFECT_SCROLL always passes. For example, COPY|MOVE
  // with allowed COPY gives COPY.
  effect &= allowed | DROPEFFECT_SCROLL;
  return effect;
}

void LeaveCurrent() {
  if (!gDrag || !gDrag->Over) return;
  HWND over = gDrag->Over;
  // Over is cleared before DragLeave is called, so a target that re-enters the drag code cannot
  // trigger a second leave.
  gDrag->Over = nullptr;
  if (gDrag->OverIsTarget)
    if (IDropTarget* t = TargetOf(over)) Guard([&] { return t->DragLeave(); });
}

void EndSession() {
  if (!gDrag) return;
  // The image handle is read before reset frees the session; the window is destroyed only after
  // the session is gone.
  HWND img = gDrag->Image;
  gDrag.reset();
  if (IsWindow(img)) DestroyWindow(img);
}

}  // namespace

void ReleaseStgMedium(STGMEDIUM* m) {
  if (!m) return;
  // HGLOBALs that are HDROPs issued here go through DragFinish; any other handle goes to
  // GlobalFree.
  if (m->tymed == TYMED_HGLOBAL && m->hGlobal) {
    if (DropOf(static_cast<HDROP>(m->hGlobal)))
      DragFinish(static_cast<HDROP>(m->hGlobal));
    else
      GlobalFree(m->hGlobal);
  }
  if (m->pUnkForRelease) m->pUnkForRelease->Release();
  *m = STGMEDIUM();
}

HRESULT OleInitialize(void*) {
  // The first call returns S_OK and nested calls return S_FALSE. Each call is undone by one
  // OleUninitialize.
  return D().OleCount++ == 0 ? S_OK : S_FALSE;
}

void OleUninitialize() {
  if (D().OleCount > 0) --D().OleCount;
}

namespace kxwin::detail {
// A reset window system hands out its window numbers again: registrations of the old windows
// must not match the new ones. Their targets belonged to the windows' owners and are not touched.
void ForgetDropTargets() { D().Targets.clear(); }
}  // namespace kxwin::detail

HRESULT RegisterDragDrop(HWND hwnd, IDropTarget* target) {
  if (!target) return E_INVALIDARG;
  // Sweeping first removes stale entries of destroyed windows, so a reused handle can be
  // registered again.
  Sweep();
  if (!IsWindow(hwnd)) return DRAGDROP_E_INVALIDHWND;
  if (TargetOf(hwnd)) return DRAGDROP_E_ALREADYREGISTERED;
  // The AddRef is guarded; if it throws, registration still goes ahead.
  Guard([&] {
    target->AddRef();
    return S_OK;
  });
  D().Targets[hwnd] = target;
  return S_OK;
}

HRESULT RevokeDragDrop(HWND hwnd) {
  auto& t = D().Targets;
  auto it = t.find(hwnd);
  if (it == t.end()) return DRAGDROP_E_NOTREGISTERED;
  IDropTarget* target = it->second;
  t.erase(it);
  // If a drag is over this window, it loses its window without a DragLeave, because the target is
  // released immediately afterwards.
  if (gDrag && gDrag->Over == hwnd) gDrag->Over = nullptr;
  Guard([&] {
    target->Release();
    return S_OK;
  });
  return S_OK;
}

UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size) {
  TDropList* d = DropOf(drop);
  if (!d) return 0;
  // Index 0xFFFFFFFF asks for the number of files, following the Win32 convention.
  if (index == 0xFFFFFFFFu) return UINT(d->Files.size());
  if (index >= d->Files.size()) return 0;
  const std::string& name = d->Files[index];
  // With no buffer, the return value is the name's length in bytes, without the terminator.
  if (!buffer) return UINT(name.size());
  if (size == 0) return 0;
  // At most size - 1 bytes are copied, backing off to a code point start. For "aé" (bytes 'a', C3,
  // A9) with size 3, n starts at 2; byte 2 is a continuation byte, so n becomes 1 and only "a" is
  // copied.
  std::size_t n = std::min<std::size_t>(name.size(), size - 1);
  while (n > 0 && n < name.size() && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
  std::memcpy(buffer, name.data(), n);
  buffer[n] = '\0';
  return UINT(n);
}

BOOL DragQueryPoint(HDROP drop, POINT* pt) {
  TDropList* d = DropOf(drop);
  if (!d || !pt) return FALSE;
  *pt = d->Pt;
  return TRUE;
}

void DragFinish(HDROP drop) { D().Drops.erase(reinterpret_cast<std::uintptr_t>(drop)); }

void DragAcceptFiles(HWND hwnd, BOOL accept) {
  if (!IsWindow(hwnd)) return;
  LONG_PTR ex = GetWindowLongPtr(hwnd, GWL_EXSTYLE);
  // FindTarget reads this WS_EX_ACCEPTFILES bit when no drop target is registered.
  SetWindowLongPtr(hwnd, GWL_EXSTYLE, accept ? (ex | WS_EX_ACCEPTFILES) : (ex & ~LONG_PTR(WS_EX_ACCEPTFILES)));
}

bool kxwin::BeginFileDrag(const std::vector<std::string>& files, DWORD allowed) {
  // Only one drag can run at a time, and an empty file list is refused.
  if (gDrag || files.empty()) return false;
  Sweep();
  gDrag = std::make_unique<TDragSession>();
  gDrag->Data = std::make_unique<TFileDataObject>(files);
  gDrag->Allowed = allowed;
  WNDCLASS wc;
  // The image window class is registered the first time it is needed.
  if (!GetClassInfo(nullptr, kDragImageClass, &wc)) {
    wc = WNDCLASS();
    wc.lpfnWndProc = &DragImageProc;
    wc.lpszClassName = kDragImageClass;
    RegisterClass(&wc);
  }
  POINT cur{};
  GetCursorPos(&cur);
  HWND img = CreateWindowEx(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE,
                            kDragImageClass, "", WS_POPUP, cur.X + 12, cur.Y + 16, 120, 26, nullptr, nullptr, nullptr,
                            nullptr);
  if (!gDrag) return false;  // a hook ended it
  gDrag->Image = img;
  // If CreateWindowEx failed, img is null and the drag continues without an image.
  if (img) {
    PaintDragImage(img, files.size());
    ShowWindow(img, SW_SHOWNA);
  }
  return true;
}

bool kxwin::IsFileDragging() { return gDrag != nullptr; }
HWND kxwin::FileDragImageWindow() { return gDrag ? gDrag->Image : nullptr; }

// The image follows the cursor with a 12,16 offset. When the window under the point changes, the
// old target gets DragLeave and the new one DragEnter; over the same target, DragOver is sent.
// After every call into a target gDrag is checked again, because the target may have ended the
// drag.
DWORD kxwin::FileDragMove(POINT pt, DWORD keyState) {
  if (!gDrag) return DROPEFFECT_NONE;
  if (IsWindow(gDrag->Image))
    SetWindowPos(gDrag->Image, HWND_TOPMOST, pt.X + 12, pt.Y + 16, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  bool accepts = false;
  HWND w = FindTarget(pt, &accepts);
  POINTL p{pt.X, pt.Y};
  if (w != gDrag->Over) {
    LeaveCurrent();
    if (!gDrag) return DROPEFFECT_NONE;
    gDrag->Over = w;
    // OverIsTarget is true only for a registered target, never for a WM_DROPFILES window.
    gDrag->OverIsTarget = w && !accepts;
    if (w && !accepts) {
      IDropTarget* t = TargetOf(w);
      // The effect starts as the full allowed set and the target narrows it. A failed HRESULT
      // reports NONE.
      DWORD effect = gDrag->Allowed;
      HRESULT hr = t ? Guard([&] { return t->DragEnter(gDrag->Data.get(), keyState, p, &effect); }) : E_FAIL;
      if (!gDrag) return DROPEFFECT_NONE;
      gDrag->LastEffect = SUCCEEDED(hr) ? Restrict(effect, gDrag->Allowed) : DROPEFFECT_NONE;
      return gDrag->LastEffect;
    }
  } else if (w && gDrag->OverIsTarget) {
    IDropTarget* t = TargetOf(w);
    DWORD effect = gDrag->Allowed;
    HRESULT hr = t ? Guard([&] { return t->DragOver(keyState, p, &effect); }) : E_FAIL;
    if (!gDrag) return DROPEFFECT_NONE;
    gDrag->LastEffect = SUCCEEDED(hr) ? Restrict(effect, gDrag->Allowed) : DROPEFFECT_NONE;
    return gDrag->LastEffect;
  }
  // Reached for WM_DROPFILES windows (COPY), no window at all (NONE), and a window that is
  // unchanged but is not a target.
  gDrag->LastEffect = accepts ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  return gDrag->LastEffect;
}

DWORD kxwin::FileDragDrop(POINT pt, DWORD keyState) {
  if (!gDrag) return DROPEFFECT_NONE;
  // A final move with the button flag brings Over and LastEffect up to date at the drop point.
  FileDragMove(pt, keyState | MK_LBUTTON);
  if (!gDrag) return DROPEFFECT_NONE;
  DWORD result = DROPEFFECT_NONE;
  HWND w = gDrag->Over;
  if (w && gDrag->OverIsTarget) {
    // Over is cleared so that no later DragLeave reaches the target this drop is about to address.
    gDrag->Over = nullptr;
    IDropTarget* t = TargetOf(w);
    // A LastEffect of NONE means the target refused the drag, so it gets DragLeave instead of
    // Drop.
    if (t && gDrag->LastEffect != DROPEFFECT_NONE) {
      DWORD effect = gDrag->LastEffect;
      POINTL p{pt.X, pt.Y};
      HRESULT hr = Guard([&] { return t->Drop(gDrag->Data.get(), keyState, p, &effect); });
      // Drop may have ended the session; in that case allowed is 0 and only DROPEFFECT_SCROLL can
      // survive.
      result = SUCCEEDED(hr) ? Restrict(effect, gDrag ? gDrag->Allowed : 0) : DROPEFFECT_NONE;
    } else if (t) {
      Guard([&] { return t->DragLeave(); });
    }
  } else if (w) {
    // WM_DROPFILES with the point in the window's client coordinates
    POINT c = pt;
    // The receiver owns the posted HDROP and frees it with DragFinish; if posting fails, it is
    // freed here instead.
    ScreenToClient(w, &c);
    HDROP h = NewDrop(gDrag->Data->Files(), c);
    if (PostMessage(w, WM_DROPFILES, reinterpret_cast<WPARAM>(h), 0))
      result = DROPEFFECT_COPY;
    else
      DragFinish(h);
  }
  // The session and its image window are torn down on every path that reaches this point.
  EndSession();
  return result;
}

void kxwin::FileDragCancel() {
  LeaveCurrent();
  EndSession();
}

// Runs a whole drag at a single point. It returns NONE if a drag is already running or the list is
// empty.
DWORD kxwin::DropFiles(const std::vector<std::string>& files, POINT pt, DWORD keyState) {
  if (!BeginFileDrag(files)) return DROPEFFECT_NONE;
  FileDragMove(pt, keyState | MK_LBUTTON);
  return FileDragDrop(pt, keyState);
}

// Asks data for CF_HDROP, copies each name out, and then frees the medium.
std::vector<std::string> kxwin::DataObjectFiles(IDataObject* data) {
  std::vector<std::string> r;
  if (!data) return r;
  FORMATETC f;
  f.cfFormat = CF_HDROP;
  STGMEDIUM m;
  if (data->GetData(&f, &m) != S_OK) return r;
  HDROP h = static_cast<HDROP>(m.hGlobal);
  UINT n = DragQueryFile(h, 0xFFFFFFFFu, nullptr, 0);
  for (UINT i = 0; i < n; ++i) {
    UINT len = DragQueryFile(h, i, nullptr, 0);
    // The buffer has one extra byte so DragQueryFile has room for the terminator and copies the
    // whole name; the resize then drops the terminator.
    std::string s(len + 1, '\0');
    DragQueryFile(h, i, s.data(), len + 1);
    s.resize(len);
    r.push_back(s);
  }
  ReleaseStgMedium(&m);
  return r;
}

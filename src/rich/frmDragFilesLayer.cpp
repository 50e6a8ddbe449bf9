// The overlay of the file drop target.
#include "frmDragFilesLayer.h"

#include "gfx/Polygons.h"
#include "uKxComm.h"
#include "uKxComm_dc.h"
#include "uKxGR32Lib.h"
#include "uKxSkinDragFiles.h"
#include "uKxSkinPanel.h"
#include "vcl/TypInfo.h"
#include "win/Windows.h"

// Shows the drop-target overlay as a borderless layered tool window whose pixels all come from
// ReDraw. ReDraw paints the owner's tip text and a dashed outline into FPicture and pushes a
// premultiplied copy to the window. The layer setters and FormCreate go through DoChanged, which
// switches click-through and repaints. A 100 ms timer keeps the overlay while the system drag
// image window exists, or while the left button is held inside the bound control's form, and
// otherwise closes it. Closing frees the form (caFree) and tells the owning TKxSkinDragFile
// through LayerClosed, at close and again in the destructor, so the owner's FLayer never outlives
// the form.
TClass TDragFilesLayerForm::StaticClass() {
  static const TClass c =
      TClassBuilder<TDragFilesLayerForm>("TDragFilesLayerForm", TForm::StaticClass()).Component().Build();
  return c;
}

TDragFilesLayerForm::TDragFilesLayerForm(TComponent* AOwner) : TForm(AOwner) {
  // No component name: a closed overlay waiting for its free and the next one share the owner.
  SetBorderStyle(bsNone);
  SetScaled(false);
  SetClientWidth(662);
  SetClientHeight(357);
  SetCaption("DragFilesLayerForm");
  Ftmr1 = new TTimer(this);
  Ftmr1->SetInterval(100);
  // The timer starts enabled, so polling begins as soon as the form exists.
  Ftmr1->SetOnTimer([this](TObject* s) { tmr1Timer(s); });
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  OnResize = [this](TObject* s) { FormResize(s); };
  // FormCreate runs last, after the timer exists; asking for Handle there creates the window, so
  // the style changes land on a real window.
  FormCreate(this);
}

TDragFilesLayerForm::~TDragFilesLayerForm() {
  // The owner forgets this overlay before it is gone (not when the owner itself is going).
  if (TKxSkinDragFile* o = DragFile()) o->LayerClosed(this);
}

TKxSkinDragFile* TDragFilesLayerForm::DragFile() const { return dynamic_cast<TKxSkinDragFile*>(Owner()); }

void TDragFilesLayerForm::FormCreate(TObject*) {
  FLayerTransparent = true;
  FLayerAlpha = 0;
  FLayerColor = TColor(0);
  HWND h = Handle();
  LONG_PTR ex = GetWindowLongPtr(h, GWL_EXSTYLE);
  // WS_EX_LAYERED is what lets PushLayeredPicture set per-pixel alpha; WS_EX_TOOLWINDOW keeps the
  // overlay off the taskbar.
  SetWindowLongPtr(h, GWL_EXSTYLE, ex | WS_EX_LAYERED | WS_EX_TOOLWINDOW);
  LONG_PTR st = GetWindowLongPtr(h, GWL_STYLE);
  if (st & WS_SYSMENU) SetWindowLongPtr(h, GWL_STYLE, st & ~LONG_PTR(WS_SYSMENU));
  DoChanged();
}

void TDragFilesLayerForm::DoChanged() {
  if (HandleAllocated()) {
    HWND h = Handle();
    LONG_PTR ex = GetWindowLongPtr(h, GWL_EXSTYLE);
    // With WS_EX_TRANSPARENT set, mouse input passes through to the windows beneath, so the bound
    // control keeps receiving the drag.
    SetWindowLongPtr(h, GWL_EXSTYLE, FLayerTransparent ? (ex | WS_EX_TRANSPARENT) : (ex & ~LONG_PTR(WS_EX_TRANSPARENT)));
  }
  ReDraw();
}

void TDragFilesLayerForm::SetLayerTransparent(bool Value) {
  // An unchanged value causes no repaint; the other two setters follow the same rule.
  if (FLayerTransparent == Value) return;
  FLayerTransparent = Value;
  DoChanged();
}

void TDragFilesLayerForm::SetLayerColor(TColor Value) {
  if (FLayerColor == Value) return;
  FLayerColor = Value;
  DoChanged();
}

void TDragFilesLayerForm::SetLayerAlpha(BYTE Value) {
  if (FLayerAlpha == Value) return;
  FLayerAlpha = Value;
  DoChanged();
}

void TDragFilesLayerForm::FormResize(TObject*) { ReDraw(); }

void TDragFilesLayerForm::FormClose(TObject*, TCloseAction& Action) {
  Action = caFree;
  Ftmr1->SetEnabled(false);
  // Gone from the owner's view at once; the free itself follows later.
  if (TKxSkinDragFile* o = DragFile()) o->LayerClosed(this);
  // The window is hidden at once because the caFree release only happens later.
  if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
}

void TDragFilesLayerForm::Dispatch(TMessage& Message) {
  const bool print = Message.Msg == WM_PRINTCLIENT;  // the default handling may free the form (a release)
  TForm::Dispatch(Message);
  if (print) ReDraw();
}

void TDragFilesLayerForm::ReDraw() {
  if (ComponentState().Contains(csDesigning) || !HandleAllocated()) return;
  const int w = Width(), h = Height();
  if (w <= 0 || h <= 0) return;
  TKxSkinDragFile* o = DragFile();
  FPicture.SetSize(w, h);
  TColor32 fill = Color32(FLayerColor);
  // The colour's RGB is kept and FLayerAlpha goes into the top byte. With the defaults (colour 0,
  // alpha 0) the background is fully transparent, so only the text and the frame show.
  FPicture.Clear((fill & 0x00FFFFFF) | (TColor32(FLayerAlpha) << 24));
  if (o) {
    TFont font;
    font.Assign(o->TipFont());
    // The font is scaled for the DPI of the bound control's monitor.
    if (o->BindingControl()) SetDPIScaledFont(o->BindingControl(), &font);
    KxBufferDrawText(FPicture, &font, TRect{0, 0, w, h}, o->TipText(), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    const TArrayOfFloatPoint outline{{0, 0}, {float(w), 0}, {float(w), float(h)}, {0, float(h)}};
    // The dash pattern is 7 pixels on and 5 off, around the closed rectangle.
    const TArrayOfArrayOfFloatPoint dashes = BuildDashedLine(outline, {7, 5, 7, 5}, 0, true);
    // The stroke is 8 wide, with miter limit 4, and is centred on the picture's edges, so only its
    // inner 4 pixels are visible. Closed is false because each dash is already its own segment.
    PolyPolylineFS(FPicture, dashes, Color32(o->HighLightDotLineColor()), false, 8, jsMiter, esButt, 4);
  }
  TBitmap32 pm;
  pm.Assign(FPicture);
  // FPicture keeps straight alpha; only the copy is premultiplied, as the layered window needs.
  PremultiplyBitmap(&pm);
  kxcomm::PushLayeredPicture(Handle(), pm, POINT{Left(), Top()});
}

void TDragFilesLayerForm::tmr1Timer(TObject*) {
  // While the shell's drag image window lives, the drag is still under way, so the overlay stays.
  if (FSysDragImageHandle && IsWindow(FSysDragImageHandle)) return;
  bool stay = false;
  TKxSkinDragFile* o = DragFile();
  if (o && o->BindingControl()) {
    if (TCustomForm* f = ::GetParentForm(o->BindingControl(), true)) {
      POINT p{};
      GetCursorPos(&p);
      // The cursor is tested against the form's outer rectangle. For example, with Left 100 and
      // Width 400, X from 100 to 499 counts as inside.
      const bool inside = p.X >= f->Left() && p.X < f->Left() + f->Width() && p.Y >= f->Top() &&
                          p.Y < f->Top() + f->Height();
      // The high bit of GetAsyncKeyState means the button is down right now.
      stay = inside && (GetAsyncKeyState(VK_LBUTTON) & 0x8000);
    }
  }
  if (stay) return;
  // The timer is stopped before Close so that a later tick cannot close the form again.
  Ftmr1->SetEnabled(false);
  Close();
}

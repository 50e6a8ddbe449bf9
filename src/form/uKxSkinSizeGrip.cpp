// The size grip.
#include "uKxSkinSizeGrip.h"

#include "gfx/Bitmap32.h"
#include "uKxSkinResManager.h"
#include "vcl/Forms.h"
#include "vcl/TypInfo.h"
#include "win/Windows.h"

TClass TKxSkinSizeGrip::StaticClass() {
  using T = TKxSkinSizeGrip;
  static const TClass c = TClassBuilder<T>("TKxSkinSizeGrip", TKxSkinCustomControl::StaticClass())
                              .Component()
                              .Str("Image", &T::Image, &T::SetImage, "KxSkinDrag_flag")
                              .Build();
  return c;
}

void RegisterKxSkinSizeGripClasses() { RegisterClasses({TKxSkinSizeGrip::StaticClass()}); }

TKxSkinSizeGrip::TKxSkinSizeGrip(TComponent* AOwner) : TKxSkinCustomControl(AOwner) {
  SetAutoInvalidate(true);
  SetCursor(crSizeNWSE);
  SetAnchors(TAnchors{akRight, akBottom});
  SetWidth(20);
  SetHeight(20);
}

void TKxSkinSizeGrip::SetImage(const TKxResID& Value) {
  if (FImage == Value) return;
  FImage = Value;
  Invalidate();
}

void TKxSkinSizeGrip::DrawBody(TBitmap32* Dst) {
  TKxSkinCustomControl::DrawBody(Dst);
  // Looked up at every paint: the grip may have been moved onto another form since the last one.
  FDestForm = ::GetParentForm(this, true);
  FDragged = FDestForm && FDestForm->WindowState() != wsMaximized;
  if (!FDragged || !Dst) return;
  SetCursor(crSizeNWSE);
  TKxSkinImage* pic = TKxSkinResManagerObj()->GetImageByName(FImage, true);
  if (!pic || pic->Empty()) return;
  pic->DrawTo(*Dst, Width() - pic->Width() - 1, Height() - pic->Height() - 1);
}

void TKxSkinSizeGrip::WndProc(TMessage& Message) {
  if (Message.Msg == WM_LBUTTONDOWN && FDragged && !IsDesigning()) {
    // The form and its state as they are now, not as the last paint saw them.
    TCustomForm* f = ::GetParentForm(this, true);
    if (f && f == FDestForm && f->WindowState() != wsMaximized && f->HandleAllocated()) {
      ReleaseCapture();
      f->Perform(WM_SYSCOMMAND, SC_SIZE + WMSZ_BOTTOMRIGHT, 0);
      return;
    }
  }
  TKxSkinCustomControl::WndProc(Message);
}

/*
 * Draws a skin image at an offset in a window's non-client area and holds a process-wide hook that
 * reports a host's saved frame width. The image's size is the looked-up skin image scaled for the
 * form's DPI, so an empty or unknown picture id gives a 0×0 control. A picture change only
 * invalidates; Paint looks the image up again each time. When the host is maximized, Paint shifts
 * the image left by the frame width the hook reports for the parent object.
 */
#include "uKxSkinNCImage.h"

#include "gfx/Bitmap32.h"
#include "uKxComm.h"
#include "vcl/Forms.h"
#include "vcl/TypInfo.h"

namespace {

// A function-local static, so the hook exists on first use whatever order the files' statics are
// initialized in.
TKxNCSavedFrameWidthFunc& SavedFrameWidthFunc() {
  static TKxNCSavedFrameWidthFunc f;
  return f;
}

}  // namespace

void SetKxNCSavedFrameWidthFunc(TKxNCSavedFrameWidthFunc Func) { SavedFrameWidthFunc() = std::move(Func); }

int KxNCSavedFrameWidth(TObject* Host) {
  const TKxNCSavedFrameWidthFunc& f = SavedFrameWidthFunc();
  // -1 means no width is known, either because there is no host or because no hook is installed;
  // Paint shifts the image only for values above 0.
  if (!Host || !f) return -1;
  return f(Host);
}


// ---------------------------------------------------------------------------------------------
// TKxSkinNCImage

TClass TKxSkinNCImage::StaticClass() {
  using T = TKxSkinNCImage;
  static const TClass c = TClassBuilder<T>("TKxSkinNCImage", TKxSkinNCCtrlBase::StaticClass())
                              .Component()
                              .Bool("CaptureMouse", &T::CaptureMouse, &T::SetCaptureMouse, true)
                              .Str("Picture", &T::Picture, &T::SetPicture, "")
                              .Build();
  return c;
}

TKxSkinNCImage::TKxSkinNCImage(TComponent* AOwner) : TKxSkinNCCtrlBase(AOwner) {
  FPos->SetXValue(2);
  FPos->SetYValue(2);
}

TKxSkinNCImage::~TKxSkinNCImage() { UnlinkFromHost(); }

void TKxSkinNCImage::SetPicture(const TKxResID& Value) {
  // An unchanged id returns without a repaint.
  if (FPicture == Value) return;
  FPicture = Value;
  Invalidate();
}

int TKxSkinNCImage::GetWidth() const {
  if (FPicture.empty()) return 0;
  const TKxSkinImage* img = KxLookupImage(FPicture, true);
  // An id the lookup cannot resolve yields 0, the same as an empty id.
  return img ? GetDPIScaledPixels(Form(), img->Width()) : 0;
}

int TKxSkinNCImage::GetHeight() const {
  if (FPicture.empty()) return 0;
  const TKxSkinImage* img = KxLookupImage(FPicture, true);
  return img ? GetDPIScaledPixels(Form(), img->Height()) : 0;
}

void TKxSkinNCImage::LMouseDown() {
  // With CaptureMouse on, the press reaches the base class only when StartWindowDrag returns true;
  // a false return drops it.
  if (FCaptureMouse && !StartWindowDrag()) return;
  TKxSkinNCCtrlBase::LMouseDown();
}

void TKxSkinNCImage::Paint(TBitmap32& Canvas) {
  // The base paints first, so the image lands on top of it.
  TKxSkinNCCtrlBase::Paint(Canvas);
  if (IsDestroying() || !Form() || FPicture.empty()) return;
  TKxSkinImage* img = KxLookupImage(FPicture, true);
  if (!img || img->Empty()) return;
  int x = FPos->X();
  const int y = FPos->Y();
  if (HostMaximized()) {
    const int frame = KxNCSavedFrameWidth(ParentObject());
    // For example, x 2 with a saved frame width of 8 draws at -6.
    if (frame > 0) x -= frame;
  }
  // The image belongs to its list: draw it blended without touching its own draw mode.
  const TDrawMode old = img->DrawMode();
  // The mode is put back after drawing, so other users of the listed image keep their own setting.
  img->SetDrawMode(dmBlend);
  img->DrawTo(Canvas, x, y);
  img->SetDrawMode(old);
}

void RegisterKxSkinNCImageClasses() { RegisterClasses({TKxSkinNCImage::StaticClass()}); }

// The skinned form: construction, properties, message routing and window behaviour (non-client
// metrics, hit testing, maximise limits, the show/minimise/restore masking, caption-bar controls).
#include "uKxSkinForm.h"

#include <algorithm>

#include "uKxComm.h"
#include "uKxFormBorder.h"
#include "uKxFormSkinVar.h"
#include "uKxMessages.h"
#include "uKxSkinCtrls.h"
#include "uKxSkinFormShadow.h"
#include "uKxSkinForm_Util.h"
#include "uKxSkinHelper.h"
#include "uKxSkinMainMenu.h"
#include "uKxSkinNCCtrlBase.h"
#include "uKxSkinNCImage.h"
#include "uKxSkinNCLabel.h"
#include "uKxSkinRes.h"
#include "vcl/TypInfo.h"
#include "win/System.h"

// ---------------------------------------------------------------------------------------------
// Options
// ---------------------------------------------------------------------------------------------

namespace {
// The three DragFullWindows choices: WMNCLButtonDown leaves the system setting alone for wkSystem,
// turns full-window dragging on for wkActive and off for the remaining choice.
const TEnumInfo kDragFullWindowsKindInfo{"TDragFullWindowsKind", {"wkSystem", "wkActive", "wkDisable"}};
}  // namespace

// The class description is built once, on the first call, and records the three streamed options
// with their getters, setters and defaults.
TClass TKxSkinFormOptions::StaticClass() {
  static const TClass c = TClassBuilder<TKxSkinFormOptions>("TKxSkinFormOptions", TPersistent::StaticClass())
                              .Persistent()
                              .Bool("MinimizeToTaskbar", &TKxSkinFormOptions::MinimizeToTaskbar,
                                    &TKxSkinFormOptions::SetMinimizeToTaskbar, false)
                              .Bool("HideInTaskbar", &TKxSkinFormOptions::HideInTaskbar,
                                    &TKxSkinFormOptions::SetHideInTaskbar, false)
                              .Enum("DragFullWindows", &kDragFullWindowsKindInfo,
                                    &TKxSkinFormOptions::DragFullWindows,
                                    &TKxSkinFormOptions::SetDragFullWindows, wkSystem)
                              .Build();
  return c;
}

// Copies the fields directly from another options object, without going through the setters; any
// other kind of source goes to the base class, which decides whether it can be assigned.
void TKxSkinFormOptions::Assign(TPersistent* Source) {
  if (auto* o = dynamic_cast<TKxSkinFormOptions*>(Source)) {
    FMinimizeToTaskbar = o->FMinimizeToTaskbar;
    FHideInTaskbar = o->FHideInTaskbar;
    FDragFullWindows = o->FDragFullWindows;
    return;
  }
  TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------------

TClass TKxSkinForm::StaticClass() {
  // Built once, on the first call: every streamed property with its getter, setter and default.
  // Options and MainMenu have only a getter because they are sub-objects the form holds, while
  // SkinRes and ImageBorder are references to other components.
  static const TClass c =
      TClassBuilder<TKxSkinForm>("TKxSkinForm", TKxHookWindowProc::StaticClass())
          .Component()
          .Bool("FlatFrame", &TKxSkinForm::FlatFrame, &TKxSkinForm::SetFlatFrame, false)
          .Int("TitleHeight", &TKxSkinForm::TitleHeight, &TKxSkinForm::SetTitleHeight, 27)
          .Color("TitlerColor", &TKxSkinForm::TitlerColor, &TKxSkinForm::SetTitlerColor, 16761926)
          .Color("Color", &TKxSkinForm::Color, &TKxSkinForm::SetColor, 15920353)
          .Object("Options", &TKxSkinFormOptions::StaticClass, &TKxSkinForm::Options)
          .Bool("RoundWindow", &TKxSkinForm::RoundWindow, &TKxSkinForm::SetRoundWindow, true)
          .Int("FramWidth", &TKxSkinForm::FramWidth, &TKxSkinForm::SetFramWidth, 2)
          .Color("FrameColor", &TKxSkinForm::FrameColor, &TKxSkinForm::SetFrameColor, 0)
          .Enum("FillStyle", &TKxFillStyleInfo, &TKxSkinForm::FillStyle, &TKxSkinForm::SetFillStyle, mfsBlur)
          .Int("HitTestWidth", &TKxSkinForm::HitTestWidth, &TKxSkinForm::SetHitTestWidth, 5)
          .Bool("EraseBackGround", &TKxSkinForm::EraseBackGround, &TKxSkinForm::SetEraseBackGround, false)
          .Int("GradientHeight", &TKxSkinForm::GradientHeight, &TKxSkinForm::SetGradientHeight, 168)
          .Str("CustomPicture", &TKxSkinForm::CustomPicture, &TKxSkinForm::SetCustomPicture, "")
          .Enum("Style", &TKxSkinStyleInfo, &TKxSkinForm::Style, &TKxSkinForm::SetStyle, ssColor)
          .Bool("ActiveGradient", &TKxSkinForm::ActiveGradient, &TKxSkinForm::SetActiveGradient, true)
          .Reference("SkinRes", &TKxSkinRes::StaticClass, &TKxSkinForm::SkinRes, &TKxSkinForm::SetSkinRes)
          .Reference("ImageBorder", &TKxFormLayerBorder::StaticClass, &TKxSkinForm::ImageBorder,
                     &TKxSkinForm::SetImageBorder)
          .Object("MainMenu", &TKxSkinMainMenu::StaticClass, &TKxSkinForm::MainMenu)
          .Bool("DoubleFrame", &TKxSkinForm::DoubleFrame, &TKxSkinForm::SetDoubleFrame, true)
          .Bool("KeepTitlerColor", &TKxSkinForm::KeepTitlerColor, &TKxSkinForm::SetKeepTitlerColor, false)
          .Bool("KeepFrameColor", &TKxSkinForm::KeepFrameColor, &TKxSkinForm::SetKeepFrameColor, false)
          .Bool("ShadowEnabled", &TKxSkinForm::ShadowEnabled, &TKxSkinForm::SetShadowEnabled, false)
          .Color("ShadowColor", &TKxSkinForm::ShadowColor, &TKxSkinForm::SetShadowColor, 0)
          .Int("ShadowSize", &TKxSkinForm::ShadowSize, &TKxSkinForm::SetShadowSize, 20)
          .Int("ShadowAlpha", &TKxSkinForm::ShadowAlpha, &TKxSkinForm::SetShadowAlpha, 150)
          .Build();
  return c;
}

namespace {

// Transparent controls placed straight on a skinned form copy their background from the form's
// background buffer. The colour buffer starts at the client's top-left, the picture buffer at the
// window's, so the picture is offset by where the client area sits in the window.
// Caption images on a maximised form shift by the frame width the form had before maximising;
// only the skinned form knows it.
void EnsureSavedFrameWidthAnswer() {
  // The static initialiser runs once per process, so the answer is installed a single time however
  // many skinned forms are created.
  static const bool installed = [] {
    SetKxNCSavedFrameWidthFunc([](TObject* Host) {
      auto* skin = dynamic_cast<TKxSkinForm*>(Host);
      // Any host that is not a skinned form answers -1.
      return skin ? skin->OldFramWidth() : -1;
    });
    return true;
  }();
  (void)installed;
}

// Registered once per process; the returned id is not kept because nothing unregisters the source.
void EnsureSkinFormPictureSource() {
  static const int id = RegisterParentPictureSource(ppsSkinForm, [](TWinControl* Parent, TKxParentPicture& Out) {
    auto* form = dynamic_cast<TCustomForm*>(Parent);
    // A non-form parent, or a form without a window, has no picture to offer.
    if (!form || !form->HandleAllocated()) return false;
    // The record is found through the helper registration that the constructor adds for its owner
    // form and the destructor removes.
    PFormSkinHelperData rec = TKxFormSkinHelperObj()->Get(form);
    if (!rec || !rec->KxSkinObj) return false;
    TBitmap32* pic = rec->KxSkinObj->GetBackgroundPicture();
    if (!pic || pic->Empty()) return false;
    Out.Picture = pic;
    Out.ClientOffset = TPoint{0, 0};
    // Example: a window at screen (100,50) whose client origin is at (102,77) gets an offset of
    // (2,27), which is its frame width and title height. The colour style keeps (0,0).
    if (rec->KxSkinObj->Style() == ssPicture) {
      TRect wr;
      GetWindowRect(form->Handle(), &wr);
      TPoint origin{0, 0};
      ClientToScreen(form->Handle(), &origin);
      Out.ClientOffset = TPoint{origin.X - wr.Left, origin.Y - wr.Top};
    }
    return true;
  });
  (void)id;
}

}  // namespace

// Registers the process-wide answers before anything else, then creates the buffers. It registers
// the form and, outside design time, adjusts the form and hooks the application window.
TKxSkinForm::TKxSkinForm(TComponent* AOwner) : TKxHookWindowProc(AOwner) {
  EnsureSkinFormPictureSource();
  EnsureSavedFrameWidthAnswer();
  FOptions = std::make_unique<TKxSkinFormOptions>();
  FColorBgBitmap = std::make_unique<TBitmap32>();
  FColorBkGraphic = std::make_unique<TBitmap32>();
  FPictureBgBitmap = std::make_unique<TBitmap32>();
  FPictureSrc = std::make_unique<TBitmap32>();
  FPictureBkGraphic = std::make_unique<TBitmap32>();
  FNCBuf = std::make_unique<TBitmap32>();
  FNCBorderBuf = std::make_unique<TBitmap32>();
  // The first non-client paint then builds the window region.
  FRgnChanged = true;
  // No real size is -1, so the first comparison against the stretched picture and the shadow
  // always rebuilds them.
  FStretchBuiltW = FStretchBuiltH = -1;
  FShadowLastW = FShadowLastH = -1;
  // The width that WMWindowPosChanged and SC_RESTORE put back after the frame has been zeroed for
  // maximising.
  FOldFramWidth = FFramWidth;
  MenuBarCreate();

  // Kept apart from Owner() so the destructor can still remove this exact registration after the
  // form has taken its components off its list.
  FRegForm = dynamic_cast<TCustomForm*>(AOwner);
  if (FRegForm) TKxFormSkinHelperObj()->Add(FRegForm, this);

  bool designing = ComponentState().Contains(csDesigning) ||
                   (AOwner && AOwner->ComponentState().Contains(csDesigning));
  // While FActive is false, NewWndProc passes every message through, and UseMainSkin, DoChanged
  // and MainWindowHook do nothing.
  FActive = !designing;
  if (!FActive || !DestForm()) return;
  TForm* f = DestForm();
  // The icons and state at creation: the double-click maximise test uses FOldBorderIcons, and
  // FOldWS steers the min-max information and the first show.
  FOldBorderIcons = f->BorderIcons();
  FOldWS = f->WindowState();
  f->SetAutoScroll(false);
  // Outside high-DPI mode the form is kept from scaling itself.
  if (!kxform::HighDPIMode()) f->SetScaled(false);
  // The id is kept so that the destructor can unhook this same handler.
  if (Application)
    FMainHookId = Application->HookMainWindow([this](TMessage& M) { return MainWindowHook(M); });
  // A form whose window exists already gets its frame recomputed at once.
  if (f->HandleAllocated())
    SetWindowPos(f->WindowHandle(), nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Clears the shared living flag first, so a caller higher on the stack that holds a copy
// (DoNCLButton, WMNCLButtonDown) sees the object gone when control returns to it.
TKxSkinForm::~TKxSkinForm() {
  *FLiving = false;
  // Freed with its form: the form's window and control parts are gone already, only the
  // registrations are left to undo. The form marks its components as going before it frees
  // them (and takes them off its list, so Owner() is nil by then).
  bool formGoing = ComponentState().Contains(csDestroying) ||
                   (Owner() && Owner()->ComponentState().Contains(csDestroying));
  // With no handle, none of the window calls below (class brush, timers) touch a window that is
  // being torn down.
  HWND h = formGoing ? nullptr : FormHandle();
  // The menu bar's caption buttons leave the list (and are freed) before the list goes.
  MenuBarFree();
  // FBgDefBrush belongs to this object and is deleted whether or not the class still uses it. The
  // earlier brush goes back to the class only if it is still a GDI object or was null; otherwise
  // the class gets no brush.
  if (FBgDefBrush) {
    // The class background brush is shared by every window of the class: hand the class its
    // previous brush back before ours goes, so no window paints with a deleted brush.
    if (h && GetClassLongPtr(h, GCLP_HBRBACKGROUND) == LONG_PTR(FBgDefBrush))
      SetClassLongPtr(h, GCLP_HBRBACKGROUND,
                      GetObjectType(FClassBrushBefore) || !FClassBrushBefore ? LONG_PTR(FClassBrushBefore) : 0);
    DeleteObject(FBgDefBrush);
    FBgDefBrush = nullptr;
  }
  // The id is reset so that the hook is never removed twice.
  if (FMainHookId && Application) Application->UnhookMainWindow(FMainHookId);
  FMainHookId = 0;
  // From here the parent-picture source no longer finds a record for this form and answers false.
  if (FRegForm) TKxFormSkinHelperObj()->Remove(FRegForm, this);
  FRegForm = nullptr;
  // The caption-bar controls belong to their owner form; only the links to this host go.
  for (TKxSkinNCCtrlBase* c : FNCCtrlList) {
    // A control that is linked to some other host is left alone.
    if (IsLiveNCCtrl(c) && c->ParentObject() == this) {
      c->SetParentObject(nullptr);
      c->SetHooked(false);
    }
  }
  FNCCtrlList.clear();
  // The border is told whether the form is going, so it does not touch the form's window in that
  // case.
  BorderDetach(formGoing);
  // The shadow window is owned by the form window: when that went first, the shadow already
  // forgot its dead window and only its image is freed here.
  delete FShadow;
  FShadow = nullptr;
  // The four one-shot timers that WMTimer handles are killed only while the window still exists.
  if (h && IsWindow(h)) {
    KillTimer(h, KX_TIMER_NCREPAINT);
    KillTimer(h, KX_TIMER_MENUCLICK);
    KillTimer(h, KX_TIMER_BORDERCHECK);
    KillTimer(h, KX_TIMER_SHADOW);
  }
  // Puts back the minimise-animation value that DisableWindowAnimate saved on its first call.
  if (FAnimationSaved) {
    ANIMATIONINFO ai;
    ai.iMinAnimate = FSavedMinAnimate;
    SystemParametersInfo(SPI_SETANIMATION, sizeof(ai), &ai, 0);
    FAnimationSaved = false;
  }
  // Unhooked last, after every step that still works with the form.
  UnhookDestForm();
}

// On removal, the SkinRes reference is cleared if it is the component going, and then the menu bar
// and the border drop any link they hold to it.
void TKxSkinForm::Notification(TComponent* AComponent, TOperation Operation) {
  TKxHookWindowProc::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == reinterpret_cast<TComponent*>(FSkinRes)) FSkinRes = nullptr;
  MenuBarNotification(AComponent);
  BorderNotification(AComponent);
}

// ---------------------------------------------------------------------------------------------
// Small queries
// ---------------------------------------------------------------------------------------------

HWND TKxSkinForm::FormHandle() const {
  // Null when there is no destination form; callers skip their window work then.
  TForm* f = DestForm();
  return f ? f->WindowHandle() : nullptr;
}

// A form without a border is left to default handling for non-client size, hit testing and min-max
// limits.
bool TKxSkinForm::HasBorder() const {
  TForm* f = DestForm();
  return f && f->BorderStyle() != bsNone;
}

// The live window state wins once a window exists; before that, the form's WindowState property
// answers.
bool TKxSkinForm::IsMaximized() const {
  HWND h = FormHandle();
  if (h) return IsZoomed(h) != FALSE;
  TForm* f = DestForm();
  return f && f->WindowState() == wsMaximized;
}

// The same rule as IsMaximized, applied to the minimised state.
bool TKxSkinForm::IsMinimized() const {
  HWND h = FormHandle();
  if (h) return IsIconic(h) != FALSE;
  TForm* f = DestForm();
  return f && f->WindowState() == wsMinimized;
}

// The title height is scaled for the form.
int TKxSkinForm::ScaledTitleHeight() const {
  if (OpaqueImageBorder()) return 0;  // the border's top window is the title bar
  return kxform::Scaled(DestForm(), FTitleHeight);
}

// Example: W=400, H=300, frame 2, title 27 gives (2,27,398,298). The clamps keep the rectangle
// from turning inside out: with W=3 and frame 2, Right would be 1, so it becomes 2, an empty
// width.
TRect TKxSkinForm::CalcClientRect(int W, int H) const {
  TRect r{0, 0, W, H};
  r.Left += FFramWidth;
  r.Top += ScaledTitleHeight();
  r.Right -= FFramWidth;
  r.Bottom -= FFramWidth;
  r.Right = std::max(r.Right, r.Left);
  r.Bottom = std::max(r.Bottom, r.Top);
  return r;
}

// Both limits are the work area of the monitor that FormHandle() resolves to.
int TKxSkinForm::GetMaxWidth() { return kxform::MonitorWorkArea(FormHandle()).Width(); }
int TKxSkinForm::GetMaxHeight() { return kxform::MonitorWorkArea(FormHandle()).Height(); }

// Only a window that has the WS_BORDER style reports the system dialog-frame width; otherwise the
// result is 0.
int TKxSkinForm::GetSysBorderWidth() {
  HWND h = FormHandle();
  if (h && (GetWindowLongPtr(h, GWL_STYLE) & WS_BORDER)) return GetSystemMetrics(SM_CXDLGFRAME);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Properties
// ---------------------------------------------------------------------------------------------

void TKxSkinForm::SetFramWidth(int Value) {
  // Negative values and the current value are ignored. A width of 0 also turns FlatFrame on, and
  // nothing here turns it off. The setter repaints nothing.
  if (Value < 0 || Value == FFramWidth) return;
  FFramWidth = Value;
  if (Value == 0) FFlatFrame = true;
  // Keeps the restore width in step, so the next un-maximise returns to this width.
  FOldFramWidth = Value;
}

// The title colour is also taken as the non-client background colour.
void TKxSkinForm::SetTitlerColor(TColor Value) {
  FTitlerColor = Value;
  FNCBkColor = Value;
}

// Clearing the built size makes the next paint rebuild the stretched picture in the new style.
void TKxSkinForm::SetStyle(TKxSkinStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  FStretchBuiltW = FStretchBuiltH = -1;
}

// Clears the cache even when the value is unchanged.
void TKxSkinForm::SetFillStyle(TKxFillStyle Value) {
  FFillStyle = Value;
  FStretchBuiltW = FStretchBuiltH = -1;
}

// Pushes the new name to the shared form style, when one exists.
void TKxSkinForm::SetCustomPicture(const TKxResID& Value) {
  if (Value == FCustomPicture) return;
  FCustomPicture = Value;
  PictureChanged();
}

// Free notification moves to the new resource, so Notification clears FSkinRes if that resource is
// freed. A null value leaves UseMainSkin with nothing to apply.
void TKxSkinForm::SetRes(TKxSkinRes* Value) {
  if (FSkinRes == Value) return;
  if (FSkinRes) FSkinRes->RemoveFreeNotification(this);
  FSkinRes = Value;
  if (FSkinRes) FSkinRes->FreeNotification(this);
  UseMainSkin();
}

// The given object is only copied from and never taken over. Null, or the form's own object,
// changes nothing.
void TKxSkinForm::SetOptions(TKxSkinFormOptions* Value) {
  if (Value && Value != FOptions.get()) FOptions->Assign(Value);
}

// ---------------------------------------------------------------------------------------------
// Change notification and the theme
// ---------------------------------------------------------------------------------------------

void TKxSkinForm::BeginChange() { ++FChangeCount; }

// The count never drops below zero. An EndChange without a matching BeginChange still reaches zero
// and raises DoChanged.
void TKxSkinForm::EndChange() {
  if (FChangeCount > 0) --FChangeCount;
  if (FChangeCount == 0) DoChanged();
}

// The flag argument is not used. The call does nothing while the form is inactive, inside a
// BeginChange/EndChange pair, or already running.
void TKxSkinForm::DoChanged(bool) {
  if (!FActive || FChangeCount > 0 || FDoChanging) return;
  FDoChanging = true;
  // Changed is raised while the guard still holds, so a handler that repaints does not recurse.
  struct Guard {
    TKxSkinForm* Self;
    ~Guard() { Self->FDoChanging = false; }
  } guard{this};
  try {
    // The frame is redrawn at once; the client is only invalidated, without erasing.
    DrawNCRect();
    if (HWND h = FormHandle()) InvalidateRect(h, nullptr, FALSE);
    // A form whose Tag equals 99999 leaves the shared form style as it is.
    if (Tag() != 99999) ResetGKxFormStyle();
    // Walks every registered windowed control, not only those on this form.
    TKxWinControlHelper* reg = TKxWinControlHelperObj();
    for (int i = 0; i < reg->Count(); ++i) {
      // Skinned controls repaint their frame and refill their buffer, background included.
      auto* c = dynamic_cast<TKxSkinCustomControl*>(reg->Items(i));
      if (!c || !c->HandleAllocated()) continue;
      c->InvalidateNC();
      c->Invalidate();
    }
  } catch (...) {
    if (Changed) Changed(this);
    throw;
  }
  if (Changed) Changed(this);
}

// Perform sends the message synchronously, so the frame is redrawn through the MM_INVALIDATE
// branch before this call returns.
void TKxSkinForm::InvalidateNC() {
  if (TForm* f = DestForm()) f->Perform(MM_INVALIDATE, 0, 0);
}

// Runs ResetBackground and DoChanged through the MM_RESETBACKGROUND branch.
void TKxSkinForm::RefreshSkin() {
  if (TForm* f = DestForm()) f->Perform(MM_RESETBACKGROUND, 0, 0);
}

void TKxSkinForm::PictureChanged() {
  if (gKxFormStyle) gKxFormStyle->SetCustomPicture(FCustomPicture);
}

// All seven values are written inside one BeginUpdate/EndUpdate pair on the shared style.
void TKxSkinForm::ResetGKxFormStyle() {
  if (!gKxFormStyle) return;
  gKxFormStyle->BeginUpdate();
  gKxFormStyle->SetColor(FColor);
  gKxFormStyle->SetCustomPicture(FCustomPicture);
  gKxFormStyle->SetFramWidth(FFramWidth);
  gKxFormStyle->SetHitTestWidth(FHitTestWidth);
  gKxFormStyle->SetStyle(FStyle);
  gKxFormStyle->SetTitlerColor(FTitlerColor);
  gKxFormStyle->EndUpdate();
}

// Copies the resource's form look into the fields directly (the colour without its setter), then
// rebuilds the caches, the background, the shared style and the menu bar, and raises DoChanged.
void TKxSkinForm::UseMainSkin() {
  if (!FSkinRes || !FActive) return;
  TKxFormSkinRes* s = FSkinRes->Form();
  if (!s) return;
  FColor = s->Color();
  // The loaded picture is dropped only when the name actually changes.
  if (s->CustomPicture() != FCustomPicture) {
    FCustomPicture = s->CustomPicture();
    FHasPicture = false;
  }
  FGradientHeight = s->GradientHeight();
  if (s->Style() != FStyle) SetStyle(s->Style());
  SetTitlerColor(s->TitlerColor());
  // Cleared again because SetStyle is skipped when the style is unchanged.
  FStretchBuiltW = FStretchBuiltH = -1;
  ResetBackground();
  ResetGKxFormStyle();
  // The menu bar's entries are rebuilt with the new look at the next non-client paint.
  MenuBarReset();
  DoChanged(true);
}

// ---------------------------------------------------------------------------------------------
// Caption-bar controls
// ---------------------------------------------------------------------------------------------

void TKxSkinForm::MMAddNCCtrl(TMessage& Message) {
  // Any sender can post this message: only a live caption-bar control is accepted, once.
  TKxSkinNCCtrlBase* c = NCCtrlFromParam(Message.WParam);
  // A WParam that does not resolve to a live caption-bar control is dropped.
  if (!c) return;
  // A control that is already in the list is not added a second time.
  if (std::find(FNCCtrlList.begin(), FNCCtrlList.end(), c) != FNCCtrlList.end()) return;
  FNCCtrlList.push_back(c);
  c->SetParentObject(this);
  c->SetHooked(true);
  if (TForm* f = DestForm()) f->Perform(MM_INVALIDATE, 0, 0);
}

// Searches from the back and removes only the last matching entry.
void TKxSkinForm::RemoveNCCtrl(TKxSkinNCCtrlBase* Ctrl) {
  for (auto it = FNCCtrlList.rbegin(); it != FNCCtrlList.rend(); ++it) {
    if (*it != Ctrl) continue;
    // std::next(it).base() turns the reverse iterator into the forward iterator of the same
    // element.
    FNCCtrlList.erase(std::next(it).base());
    // Only a control that is still alive is freed; one being destroyed merely leaves the list.
    if (TKxSkinNCCtrlBase* live = NCCtrlFromParam(WPARAM(Ctrl))) delete live;
    // The frame is repainted synchronously, and only when the window exists.
    if (TForm* f = DestForm(); f && f->HandleAllocated()) f->Perform(MM_INVALIDATE, 0, 0);
    return;
  }
}

// Posts, so the children handle the message later. It reaches only direct windowed children, not
// controls nested deeper.
void TKxSkinForm::BroadcastMsg(UINT Msg) {
  TForm* f = DestForm();
  if (!f) return;
  for (int i = 0; i < f->ControlCount(); ++i)
    if (auto* w = dynamic_cast<TWinControl*>(f->Controls(i)); w && w->HandleAllocated())
      PostMessage(w->WindowHandle(), Msg, 0, 0);
}

// Works on a copy because a control may change the list. Every live control is given 96.
void TKxSkinForm::DoDPICHANGED() {
  std::vector<TKxSkinNCCtrlBase*> list = FNCCtrlList;
  for (TKxSkinNCCtrlBase* c : list)
    if (IsLiveNCCtrl(c)) c->DPIChanged(96);
}

// Only the first call saves the system value, so repeated calls keep the original for the
// destructor to put back. Every call then switches the minimise animation off and broadcasts the
// change.
void TKxSkinForm::DisableWindowAnimate() {
  ANIMATIONINFO ai;
  if (!FAnimationSaved && SystemParametersInfo(SPI_GETANIMATION, sizeof(ai), &ai, 0)) {
    FSavedMinAnimate = ai.iMinAnimate;
    FAnimationSaved = true;
  }
  ai.iMinAnimate = 0;
  SystemParametersInfo(SPI_SETANIMATION, sizeof(ai), &ai, SPIF_SENDCHANGE);
}

// X and Y are screen coordinates, as WM_NCMOUSEMOVE and GetCursorPos give them.
void TKxSkinForm::DoNCMOUSEMOVE(int X, int Y) {
  // A control may leave the list while it is told about the mouse: walk a checked copy.
  std::vector<TKxSkinNCCtrlBase*> list = FNCCtrlList;
  for (TKxSkinNCCtrlBase* c : list)
    if (IsLiveNCCtrl(c) && std::find(FNCCtrlList.begin(), FNCCtrlList.end(), c) != FNCCtrlList.end())
      c->NCMouseMove(TPoint{X, Y});
}

// Returns true when a control took the press or the form was freed, and false to let the default
// handler run. A press that the last hit test put on a sizing band is never offered to the
// controls.
bool TKxSkinForm::DoNCLButton(bool Down) {
  if (FIgnoreNCHit) return false;
  if (Down) {
    // The menu entries learn where the cursor is on the hub tick only: a press that comes right
    // after the pointer arrived (within the tick) would miss the entry and start a caption drag.
    // The controls bring their hover up to date first, as the tick would.
    std::shared_ptr<bool> living = FLiving;
    const std::vector<TKxSkinNCCtrlBase*> list = FNCCtrlList;
    for (TKxSkinNCCtrlBase* c : list) {
      if (!IsLiveNCCtrl(c) || std::find(FNCCtrlList.begin(), FNCCtrlList.end(), c) == FNCCtrlList.end()) continue;
      c->DoTimer(nullptr);
      if (!*living) return true;
    }
  }
  // Indexed, because the message pump may change the list; the size is checked again after every
  // pump.
  for (std::size_t i = 0; i < FNCCtrlList.size(); ++i) {
    if (Application) Application->ProcessMessages();
    if (i >= FNCCtrlList.size()) break;
    TKxSkinNCCtrlBase* c = FNCCtrlList[i];
    // Only a visible control that reports the cursor inside it is offered the press.
    if (!IsLiveNCCtrl(c) || !c->Visible() || !c->CursorEnter()) continue;
    // Images and labels take presses only as drag handles; otherwise the press is the caption's.
    if (auto* img = dynamic_cast<TKxSkinNCImage*>(c); img && !img->CaptureMouse()) continue;
    if (auto* lbl = dynamic_cast<TKxSkinNCLabel*>(c); lbl && !lbl->CaptureMouse()) continue;
    std::shared_ptr<bool> living = FLiving;
    if (Down) c->LMouseDown();
    else c->LMouseUp();
    if (!*living) return true;  // the control's menu freed the form
    // After a control has handled the press, the form is left with no active control.
    if (TForm* f = DestForm()) f->SetActiveControl(nullptr);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Message routing
// ---------------------------------------------------------------------------------------------

void TKxSkinForm::NewWndProc(TMessage& Message) {
  // With the skin inactive, or without a form, every message gets only the inherited handling.
  if (!FActive || !DestForm()) {
    Inherited(Message);
    return;
  }
  TForm* f = DestForm();
  switch (Message.Msg) {
    // Repeated size messages restart the same timer id, so only one delayed frame repaint fires,
    // 50 ms after the last size. Stretched and nine-block pictures are redrawn on every size.
    case WM_SIZE:
      Inherited(Message);
      FRgnChanged = true;
      if (HWND h = FormHandle()) SetTimer(h, KX_TIMER_NCREPAINT, 50, nullptr);
      BorderSize();
      if (FStyle == ssPicture && (FFillStyle == mfsStretch || FFillStyle == mfs9Block)) DoChanged(false);
      return;
    // A DC passed in WParam is painted directly; otherwise a normal BeginPaint/EndPaint cycle
    // runs. The default handler never paints.
    case WM_PAINT: {
      HDC dc = reinterpret_cast<HDC>(Message.WParam);
      if (dc) {
        DrawClient(dc);
      } else if (HWND h = FormHandle()) {
        PAINTSTRUCT ps;
        HDC pdc = BeginPaint(h, &ps);
        DrawClient(pdc);
        EndPaint(h, &ps);
      }
      Message.Result = 1;
      return;
    }
    // The background is always reported as erased; it is drawn only when EraseBackGround is on and
    // a DC is given.
    case WM_ERASEBKGND:
      Message.Result = 1;
      if (FEraseBackGround && Message.WParam) DrawERASEBKGND(reinterpret_cast<HDC>(Message.WParam));
      return;
    // While gHookedCursor is set, the form's own cursor message is swallowed and the cursor is not
    // reset.
    case WM_SETCURSOR:
      if (HWND(Message.WParam) == FormHandle() && gHookedCursor) return;
      Inherited(Message);
      return;
    // The skin's limits are written first; the inherited handler can still adjust them.
    case WM_GETMINMAXINFO:
      WMGetMinMaxInfo(Message);
      Inherited(Message);
      return;
    case WM_WINDOWPOSCHANGING:
      WMWindowPosChanging(Message);
      Inherited(Message);
      return;
    // WMWindowPosChanged runs the inherited handling itself, between the border update and the
    // shadow update.
    case WM_WINDOWPOSCHANGED:
      WMWindowPosChanged(Message);
      return;
    // The inherited handling runs only when the skin did not compute the client area.
    case WM_NCCALCSIZE:
      if (!WMNCCalcSize(Message)) Inherited(Message);
      return;
    case WM_NCHITTEST:
      if (!WMNCHitTest(Message)) Inherited(Message);
      return;
    // The region is rebuilt before the frame is drawn; the default frame is never painted.
    case WM_NCPAINT:
      CreateNewRegion();
      DrawNCRect();
      Message.Result = 1;
      return;
    // The default caption is never repainted on an activation change. A result of 1 lets the
    // activation change go ahead.
    case WM_NCACTIVATE:
      Message.Result = 1;
      return;
    case WM_NCMOUSEMOVE:
      Inherited(Message);
      DoNCMOUSEMOVE(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
      return;
    case WM_MOUSEMOVE:
      Inherited(Message);
      // Straight from the caption into the client: a hovered caption control learns that the
      // cursor left it (no non-client move follows).
      for (TKxSkinNCCtrlBase* c : FNCCtrlList)
        if (IsLiveNCCtrl(c) && c->CursorEnter()) {
          POINT pt{};
          GetCursorPos(&pt);
          DoNCMOUSEMOVE(pt.X, pt.Y);
          break;
        }
      return;
    // Presses on the frame go through the drag-setting switch and the caption-control dispatch.
    case WM_NCLBUTTONDOWN:
      WMNCLButtonDown(Message);
      return;
    case WM_NCLBUTTONUP:
      // The default handling runs only when no caption control took the release.
      if (!DoNCLButton(false)) Inherited(Message);
      return;
    case WM_NCLBUTTONDBLCLK:
      WMNCLButtonDblClk(Message);
      return;
    case WM_SYSCOMMAND:
      WMSysCommand(Message);
      return;
    case WM_TIMER:
      WMTimer(Message);
      return;
    case WM_ENTERSIZEMOVE:
      FInSizeMove = true;
      Inherited(Message);
      return;
    // After an interactive size or move, the shadow is forced to refresh. Stretched or nine-block
    // pictures are rebuilt, and the client and the frame are both repainted.
    case WM_EXITSIZEMOVE:
      FInSizeMove = false;
      Inherited(Message);
      UpdateFormShadow(true);
      if (FStyle == ssPicture && (FFillStyle == mfsStretch || FFillStyle == mfs9Block)) {
        FStretchBuiltW = FStretchBuiltH = -1;
        if (HWND h = FormHandle()) {
          InvalidateRect(h, nullptr, FALSE);
          SendMessage(h, WM_NCPAINT, 1, 0);
        }
      }
      return;
    // Skipped while minimised, but the border is invalidated in every case. A WParam that names a
    // live control limits the redraw to that control's rectangle.
    case MM_INVALIDATE:
      if (!IsMinimized()) {
        CreateNewRegion();
        if (TKxSkinNCCtrlBase* c = NCCtrlFromParam(Message.WParam)) {
          const TRect r = c->ClientRect();  // only that control's look changed
          DrawNCRect(&r);
        } else {
          DrawNCRect();
        }
      }
      BorderInvalidate();
      return;
    case MM_RESETBACKGROUND:
      ResetBackground();
      DoChanged(false);
      return;
    // The flag is set only for the length of this UseMainSkin call.
    case MM_SKINRESCHANGED:
      FMM_SKINRESCHANGED = true;
      UseMainSkin();
      FMM_SKINRESCHANGED = false;
      return;
    case MM_ADDNCCTRL:
      MMAddNCCtrl(Message);
      return;
    case MM_REMOVENCCTRL:
      RemoveNCCtrl(reinterpret_cast<TKxSkinNCCtrlBase*>(Message.WParam));
      return;
    case MM_SHOWINITBORDER:
      MMShowInitBorder();
      return;
    case CM_DIALOGKEY:
      if (!CMDialogKey(Message)) Inherited(Message);
      return;
    case CM_DIALOGCHAR:
      if (!CMDialogChar(Message)) Inherited(Message);
      return;
    // The border follows the form's visibility after the inherited handling has run.
    case CM_VISIBLECHANGED:
      Inherited(Message);
      if (f->Visible()) BorderRestore();
      else BorderMinimize();
      return;
    case CM_SHOWINGCHANGED:
      CMShowingChanged(Message);
      return;
    case MM_MENUCLOSED:
      MenuBarClosed();
      return;
    default:
      Inherited(Message);
      return;
  }
}

// ---------------------------------------------------------------------------------------------
// Non-client size, hit testing, maximise limits
// ---------------------------------------------------------------------------------------------

bool TKxSkinForm::WMNCCalcSize(TMessage& Message) {
  // In both forms of the message, LParam points at a rectangle first (a RECT, or rgrc[0] of
  // NCCALCSIZE_PARAMS), so a single inset serves both. Example: a window of (0,0,400,300) with
  // frame 2 and title 27 leaves a client of (2,27,398,298).
  if (!FActive || !HasBorder()) return false;
  auto* r = reinterpret_cast<TRect*>(Message.LParam);  // the first rectangle in both forms
  if (!r) return false;
  r->Left += FFramWidth;
  r->Top += ScaledTitleHeight();
  r->Right -= FFramWidth;
  r->Bottom -= FFramWidth;
  r->Right = std::max(r->Right, r->Left);
  r->Bottom = std::max(r->Bottom, r->Top);
  Message.Result = 0;
  return true;
}

// Works in window-relative coordinates. Corners are tested before edges, then the title band, then
// the client rectangle. Example: W=400, H=300, hw=5: the point (398,2) misses the top edge (398 >=
// 395) and lands in HTTOPRIGHT.
int TKxSkinForm::HitTestAt(int X, int Y) {
  HWND h = FormHandle();
  TForm* f = DestForm();
  if (!h || !f) return HTNOWHERE;
  RECT wr;
  GetWindowRect(h, &wr);
  int W = wr.Width(), H = wr.Height(), hw = FHitTestWidth;
  int th = ScaledTitleHeight();
  bool sizing = (f->BorderStyle() == bsSizeable || f->BorderStyle() == bsSizeToolWin) && !IsMaximized();
  TPoint p{X, Y};
  auto in = [&](int l, int t, int r, int b) { return p.X >= l && p.X < r && p.Y >= t && p.Y < b; };
  // Sizing bands exist only for sizeable border styles and only when the form is not maximised.
  if (sizing) {
    if (in(0, 0, hw, hw)) return HTTOPLEFT;
    if (in(hw, 0, W - hw, hw)) return HTTOP;
    if (in(W - hw, 0, W, hw)) return HTTOPRIGHT;
    if (in(W - hw, hw, W, H - hw)) return HTRIGHT;
    if (in(W - hw, H - hw, W, H)) return HTBOTTOMRIGHT;
    if (in(hw, H - hw, W - hw, H)) return HTBOTTOM;
    if (in(0, H - hw, hw, H)) return HTBOTTOMLEFT;
    if (in(0, hw, hw, H - hw)) return HTLEFT;
  }
  // The title band spans the full width, caption controls included; presses on those controls are
  // sorted out later in DoNCLButton.
  if (in(0, 0, W, th)) return HTCAPTION;
  RECT cr;
  GetClientRect(h, &cr);
  // The client rectangle is placed at (frame width, title height), with the size the system
  // reports for it.
  if (in(FFramWidth, th, FFramWidth + cr.Width(), th + cr.Height())) return HTCLIENT;
  return HTNOWHERE;
}

bool TKxSkinForm::WMNCHitTest(TMessage& Message) {
  if (!FActive || !HasBorder()) return false;
  HWND h = FormHandle();
  if (!h) return false;
  RECT wr;
  GetWindowRect(h, &wr);  // screen coordinates, also for a form with a parent window
  int x = GET_X_LPARAM(Message.LParam) - wr.Left;
  int y = GET_Y_LPARAM(Message.LParam) - wr.Top;
  int code = HitTestAt(x, y);
  // HTLEFT through HTBOTTOMRIGHT are the consecutive sizing codes. A hit among them makes the next
  // button press skip the caption controls.
  FIgnoreNCHit = code >= HTLEFT && code <= HTBOTTOMRIGHT;
  Message.Result = code;
  return true;
}

// The first values the system offers are captured once, and again whenever the form moves between
// a primary and a non-primary monitor. Zero constraints mean no limit.
bool TKxSkinForm::WMGetMinMaxInfo(TMessage& Message) {
  if (!HasBorder() || !FActive) return false;
  auto* mmi = reinterpret_cast<MINMAXINFO*>(Message.LParam);
  HWND h = FormHandle();
  if (!mmi || !h) return false;
  MONITORINFO mi;
  HMONITOR mon = MonitorFromWindow(h, MONITOR_DEFAULTTONEAREST);
  if (!mon || !GetMonitorInfo(mon, &mi)) return false;
  TRect work = mi.rcWork;
  bool primary = (mi.dwFlags & MONITORINFOF_PRIMARY) != 0;
  if (primary != FFormOldMonitorIsPrimary) {
    FFormOldMonitorIsPrimary = primary;
    FFixedMinMaxInfo = false;
  }
  if (!FFixedMinMaxInfo) {
    FOldPtMaxPosition = mmi->ptMaxPosition;
    FOldPtMaxSize = mmi->ptMaxSize;
    FMinMainInfoOffset_x = -FOldPtMaxPosition.X;
    FMinMainInfoOffset_y = -FOldPtMaxPosition.Y;
    FFixedMinMaxInfo = true;
  }
  // The maximise position is relative to the monitor's top-left: the work area's corner on any
  // monitor (a secondary monitor may keep a strip out of its work area as well).
  TPoint workPos{work.Left - mi.rcMonitor.Left, work.Top - mi.rcMonitor.Top};
  // A form that started maximised gets a maximise height one pixel short of the work area.
  // MMShowInitBorder later makes a maximised window one pixel taller.
  if (FOldWS == wsMaximized) {
    mmi->ptMaxPosition = workPos;
    mmi->ptMaxSize = TPoint{work.Width(), work.Height() - 1};
  } else {
    // The offsets are the captured position negated, so p works out to (0,0) and the position
    // again lands on the work area's corner.
    TPoint p{FOldPtMaxPosition.X + FMinMainInfoOffset_x, FOldPtMaxPosition.Y + FMinMainInfoOffset_y};
    mmi->ptMaxPosition = TPoint{p.X + workPos.X, p.Y + workPos.Y};
    mmi->ptMaxSize = TPoint{work.Width(), work.Height()};
  }
  TSizeConstraints* c = DestForm()->Constraints();
  int th = ScaledTitleHeight();
  // Example: with a title of 27, the default minimum height is 57 with a flat frame and 33
  // otherwise. The default minimum width is 120.
  mmi->ptMinTrackSize.X = c->MinWidth() ? c->MinWidth() : 120;
  mmi->ptMinTrackSize.Y = c->MinHeight() ? c->MinHeight() : th + (FFlatFrame ? 30 : 6);
  // The system's maximum tracking size is replaced only by a non-zero constraint.
  if (c->MaxWidth()) mmi->ptMaxTrackSize.X = c->MaxWidth();
  if (c->MaxHeight()) mmi->ptMaxTrackSize.Y = c->MaxHeight();
  Message.Result = 0;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Window position, system commands, timers
// ---------------------------------------------------------------------------------------------

void TKxSkinForm::WMWindowPosChanging(TMessage& Message) {
  // When all the bits of 0x170 are set, or for the main form all the bits of 0x97, a visible form
  // starts its minimising pass. For other forms, a hide or show request hides or restores the
  // border.
  auto* wp = reinterpret_cast<WINDOWPOS*>(Message.LParam);
  if (!wp) return;
  TForm* f = DestForm();
  bool isMain = Application && Application->MainForm() == f;
  if ((wp->flags & 0x170) == 0x170 || (isMain && (wp->flags & 0x97) == 0x97)) {
    if (f->Visible()) StartMinimizing();
  } else if (!isMain && BorderExists()) {
    if (wp->flags & SWP_HIDEWINDOW) BorderMinimize();
    else if ((wp->flags & SWP_SHOWWINDOW) && !IsMinimized()) BorderRestore();
  }
  // The border follows the new position unless the move is suppressed, the window is being hidden,
  // or the form is maximised or minimised.
  if (BorderExists() && !(wp->flags & (SWP_NOMOVE | SWP_HIDEWINDOW)) && !IsMaximized() && !IsMinimized())
    BorderMoveTo(wp->x, wp->y);
}

// A maximised window has no frame width. Otherwise the saved width comes back, unless the window
// is minimised; the border is hidden in both the maximised and the minimised case. The shadow is
// updated without being forced.
void TKxSkinForm::WMWindowPosChanged(TMessage& Message) {
  if (IsMaximized()) {
    FFramWidth = 0;
    BorderHide();
  } else if (!IsMinimized()) {
    FFramWidth = FOldFramWidth;
    BorderMove();
  } else {
    BorderHide();
  }
  Inherited(Message);
  UpdateFormShadow(false);
}

// The low four bits of the command are masked off before it is compared, as the system requires.
void TKxSkinForm::WMSysCommand(TMessage& Message) {
  TForm* f = DestForm();
  switch (Message.WParam & 0xFFF0) {
    case SC_MINIMIZE:
      Inherited(Message);
      StartMinimizing();
      return;
    case SC_MAXIMIZE:
      // Zeroed before the inherited handling, so the frame calculation during maximising already
      // uses no frame.
      FFramWidth = 0;
      Inherited(Message);
      BorderRealign();
      return;
    // The saved frame width returns only when the window has come out of the minimised state.
    case SC_RESTORE: {
      Inherited(Message);
      if (FOldFramWidth != 0 && !IsMinimized()) FFramWidth = FOldFramWidth;
      if (FFormState & KX_FS_MINIMIZING) {
        // A saved alpha value of 0 becomes 255, so the restored form is not left invisible.
        if (FOldAlphaBlend.Value == 0) FOldAlphaBlend.Value = 255;
        if (!FMasking) {
          // Shown again through the show-init pass below, still transparent until then.
          f->SetAlphaBlend(true);
          f->SetAlphaBlendValue(0);
        }
        // Posted, so the show-init pass runs after the restore has completed.
        if (HWND h = FormHandle()) PostMessage(h, MM_SHOWINITBORDER, 0, 0);
      }
      StartRestoring();
      BorderRealign();
      BorderMove();
      return;
    }
    default:
      Inherited(Message);
      return;
  }
}

// Every timer handled here is one-shot: it is killed when it arrives.
void TKxSkinForm::WMTimer(TMessage& Message) {
  HWND h = FormHandle();
  switch (Message.WParam) {
    // A WParam of 1 asks for the whole frame to be repainted.
    case KX_TIMER_NCREPAINT:
      KillTimer(h, KX_TIMER_NCREPAINT);
      SendMessage(h, WM_NCPAINT, 1, 0);
      return;
    case KX_TIMER_SHADOW:
      KillTimer(h, KX_TIMER_SHADOW);
      UpdateFormShadow(true);
      return;
    case KX_TIMER_MENUCLICK:
      KillTimer(h, KX_TIMER_MENUCLICK);
      MenuBarClickQueued();
      return;
    // The border is minimised only if the window is still minimised when the timer fires.
    case KX_TIMER_BORDERCHECK:
      KillTimer(h, KX_TIMER_BORDERCHECK);
      if (IsMinimized()) BorderMinimize();
      return;
    default:
      Inherited(Message);
      return;
  }
}

// ---------------------------------------------------------------------------------------------
// Minimise, restore, show
// ---------------------------------------------------------------------------------------------

void TKxSkinForm::SaveAlpha() {
  // A snapshot that RestoreAlpha puts back.
  TForm* f = DestForm();
  FOldAlphaBlend.Enabled = f->AlphaBlend();
  FOldAlphaBlend.Value = std::uint8_t(f->AlphaBlendValue());
}

void TKxSkinForm::RestoreAlpha() {
  TForm* f = DestForm();
  // The value is written before blending is switched back, and a saved 0 becomes 255.
  f->SetAlphaBlendValue(FOldAlphaBlend.Value == 0 ? 255 : FOldAlphaBlend.Value);
  f->SetAlphaBlend(FOldAlphaBlend.Enabled);
}

// Pumps messages first, then marks the form as minimising and no longer restoring. While not
// masking, the form is made transparent only on the first minimise and only when FBlockUIFlash is
// set.
void TKxSkinForm::StartMinimizing() {
  if (Application) Application->ProcessMessages();
  if (!DestForm()) return;
  bool alreadyHidden = (FFormState & KX_FS_MINIMIZING) != 0;
  FFormState = (FFormState | KX_FS_MINIMIZING) & ~KX_FS_RESTORING;
  if (!FMasking && FBlockUIFlash && !alreadyHidden) {
    SaveAlpha();
    TForm* f = DestForm();
    f->SetAlphaBlend(true);
    f->SetAlphaBlendValue(0);
  }
  BorderMinimize();
}

// Runs once per minimise: the restoring flag stays set until StartMinimizing clears it. The alpha
// comes back only if a minimise was in progress and no show masking is active.
void TKxSkinForm::StartRestoring() {
  if (FFormState & KX_FS_RESTORING) return;
  if (Application) Application->ProcessMessages();
  TForm* f = DestForm();
  if (!f) return;
  bool wasMinimizing = (FFormState & KX_FS_MINIMIZING) != 0;
  FFormState = (FFormState & ~KX_FS_MINIMIZING) | KX_FS_RESTORING;
  if (!FMasking && wasMinimizing) RestoreAlpha();
  if (f->CanFocus() && f->HandleAllocated()) SetFocus(f->WindowHandle());
  BorderRestore();
}

// On showing: fixes the taskbar styles, masks the first show (and the first after a hide) behind a
// zero alpha, lets the form show, then posts the show-init pass that lifts the mask. On hiding:
// marks the form as hidden and hides the border.
void TKxSkinForm::CMShowingChanged(TMessage& Message) {
  TForm* f = DestForm();
  HWND h = f->WindowHandle();
  if (f->Showing()) {
    if (h) {
      LONG_PTR ex = GetWindowLongPtr(h, GWL_EXSTYLE);
      TCustomForm* mainForm = Application ? Application->MainForm() : nullptr;
      // A form other than the main one gets the app-window style and loses its owner window.
      if (FOptions->MinimizeToTaskbar() && mainForm && mainForm != f) {
        ex |= WS_EX_APPWINDOW;
        SetWindowLongPtr(h, GWL_HWNDPARENT, 0);
      }
      // Hiding from the taskbar also overrides the app-window style set just above.
      if (FOptions->HideInTaskbar() && mainForm) ex = (ex & ~LONG_PTR(WS_EX_APPWINDOW)) | WS_EX_TOOLWINDOW;
      // The extended style is written only when it actually changed.
      if (ex != GetWindowLongPtr(h, GWL_EXSTYLE)) SetWindowLongPtr(h, GWL_EXSTYLE, ex);
      LONG_PTR st = GetWindowLongPtr(h, GWL_STYLE);
      if (st & WS_SYSMENU) SetWindowLongPtr(h, GWL_STYLE, st & ~LONG_PTR(WS_SYSMENU));
    }
    if (BorderExists() && !FShadowEnabled) BorderShow();
    if (!FSkinRes) ResetBackground();
    if (!FFixedStartFlash || FWasHidden) {
      FFixedStartFlash = true;
      FWasHidden = false;
      SaveAlpha();
      f->SetAlphaBlend(true);
      f->SetAlphaBlendValue(0);
      FMasking = true;
      // Half a second later, the border is minimised if the window turned out minimised.
      if (BorderExists() && h) SetTimer(h, KX_TIMER_BORDERCHECK, 500, nullptr);
    }
    Inherited(Message);
    // Read again because the inherited handling may have created the window.
    h = f->WindowHandle();
    if (f->Showing() && h) PostMessage(h, MM_SHOWINITBORDER, 0, 0);
    // A form that first shows maximised is treated as normal from then on, so the min-max
    // information takes the other branch. Its frame width is 0.
    if (FOldWS == wsMaximized && IsMaximized()) {
      FOldWS = wsNormal;
      FFramWidth = 0;
    }
  } else {
    FWasHidden = true;
    Inherited(Message);
    BorderHide();
  }
}

// Paints once while still transparent, then makes the form opaque, paints again and puts the saved
// alpha back. The shadow is forced to refresh. A maximised window is made one pixel taller.
void TKxSkinForm::MMShowInitBorder() {
  TForm* f = DestForm();
  HWND h = FormHandle();
  if (h) UpdateWindow(h);
  if (BorderExists() && !FShadowEnabled) BorderShow();
  if (FMasking) {
    f->SetAlphaBlendValue(255);
    if (h) UpdateWindow(h);
    RestoreAlpha();
    FMasking = false;
  }
  UpdateFormShadow(true);
  if (IsMaximized() && h) {
    RECT r;
    GetWindowRect(h, &r);
    SetWindowPos(h, nullptr, 0, 0, r.Width(), r.Height() + 1, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// ---------------------------------------------------------------------------------------------
// Caption mouse handling and keyboard
// ---------------------------------------------------------------------------------------------

void TKxSkinForm::WMNCLButtonDown(TMessage& Message) {
  // Caption and sizing presses switch the system's full-window dragging to the chosen setting. The
  // local guard puts the old value back on every exit, also after the default drag loop has ended
  // and after the form was freed.
  int hit = int(Message.WParam);
  TDragFullWindowsKind kind = FOptions->DragFullWindows();
  bool switchDrag = kind != wkSystem && (hit == HTCAPTION || (hit >= HTLEFT && hit <= HTBOTTOMRIGHT));
  BOOL savedDrag = FALSE;
  if (switchDrag) {
    SystemParametersInfo(SPI_GETDRAGFULLWINDOWS, 0, &savedDrag, 0);
    SystemParametersInfo(SPI_SETDRAGFULLWINDOWS, kind == wkActive ? TRUE : FALSE, nullptr, 0);
  }
  struct RestoreDrag {
    bool On;
    BOOL Value;
    ~RestoreDrag() {
      if (On) SystemParametersInfo(SPI_SETDRAGFULLWINDOWS, UINT(Value), nullptr, 0);
    }
  } restore{switchDrag, savedDrag};
  // A copy of the shared flag, so the code can tell after the press whether the form still exists.
  std::shared_ptr<bool> living = FLiving;
  if (!DoNCLButton(true)) Inherited(Message);
  if (!*living) return;  // a caption control's menu freed the form
  if (BorderExists()) BorderMove();
}

// Ignored over a hovered, visible caption control. It needs the maximise icon the form had at
// creation, a sizeable or single border, and a point inside the title band. It toggles between
// maximised and restored through WM_SYSCOMMAND.
void TKxSkinForm::WMNCLButtonDblClk(TMessage& Message) {
  for (TKxSkinNCCtrlBase* c : FNCCtrlList)
    if (IsLiveNCCtrl(c) && c->Visible() && c->CursorEnter()) return;
  TForm* f = DestForm();
  HWND h = FormHandle();
  if (!h || !FOldBorderIcons.Contains(biMaximize)) return;
  if (f->BorderStyle() != bsSizeable && f->BorderStyle() != bsSingle) return;
  RECT wr;
  GetWindowRect(h, &wr);
  int x = GET_X_LPARAM(Message.LParam) - wr.Left, y = GET_Y_LPARAM(Message.LParam) - wr.Top;
  if (x < 0 || y < 0 || x >= wr.Width() || y >= ScaledTitleHeight()) return;
  bool maximized = (GetWindowLongPtr(h, GWL_STYLE) & WS_MAXIMIZE) != 0;
  SendMessage(h, WM_SYSCOMMAND, maximized ? SC_RESTORE : SC_MAXIMIZE, 0);
}

// A WParam of 18 is swallowed with a result of 1; any other key goes to the menu bar's
// accelerators.
bool TKxSkinForm::CMDialogKey(TMessage& Message) {
  if (Message.WParam == 18) {
    Message.Result = 1;
    return true;
  }
  // The caption menu bar: the accelerators of its top-level entries.
  return MenuBarDialogKey(Message);
}

bool TKxSkinForm::CMDialogChar(TMessage& Message) { return CMDialogKey(Message); }

// Returns true only when it has handled a restore. Only an exact flags value of 0x13 on a position
// change starts restoring, and the commands are handled only when the main form is not on the
// taskbar.
bool TKxSkinForm::MainWindowHook(TMessage& Message) {
  if (!FActive || !DestForm()) return false;
  if (Message.Msg == WM_WINDOWPOSCHANGING) {
    auto* wp = reinterpret_cast<WINDOWPOS*>(Message.LParam);
    if (wp && wp->flags == 0x13) StartRestoring();
    return false;
  }
  if (Message.Msg != WM_SYSCOMMAND || !Application || Application->MainFormOnTaskBar()) return false;
  TCustomForm* mainForm = Application->MainForm();
  if ((Message.WParam & 0xFFF0) == SC_MINIMIZE) {
    // The application is minimised only while the main form is visible and not already iconic.
    if (mainForm && mainForm->Visible() && !(mainForm->HandleAllocated() && IsIconic(mainForm->WindowHandle()))) {
      Application->Minimize();
      StartMinimizing();
    }
    return false;
  }
  if ((Message.WParam & 0xFFF0) == SC_RESTORE && mainForm) {
    Application->Restore();
    StartRestoring();
    BorderRealign();
    BorderMove();
    return true;
  }
  return false;
}

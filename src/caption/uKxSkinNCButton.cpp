/*
 * Implements buttons drawn in a skinned form's caption area: a base button with normal, hot and
 * pressed states, a text button with caption and fonts, and a system button that sends close,
 * minimize or maximize commands to its window. Every property change ends in Invalidate, which
 * asks the host form to repaint. Mouse hooks inherited from the base control set FState, and
 * LMouseUp then applies toggle or group rules. It fires Click only if the button still exists
 * after the mouse-up handlers. Paint picks one frame of the picture strip by enabled flag and
 * state, then draws the caption and grows the hit rectangle to fit it.
 */
#include "uKxSkinNCButton.h"

#include <memory>
#include <vector>

#include "gfx/Bitmap32.h"
#include "vcl/Canvas.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/TypInfo.h"

const TEnumInfo TNCButtonStateInfo{"TNCButtonState", {"bsNormal", "bsHot", "bsPressed"}};
// Value names for the Kind property of the system button, in the order of TSystemButtonKind.
const TEnumInfo TSystemButtonKindInfo{"TSystemButtonKind", {"bkClose", "bkMinimize", "bkMaximize"}};

namespace {

// With no Screen object the handle is null, and ::SetCursor with a null handle removes the cursor
// from the screen.
HCURSOR CursorHandle(TCursor Id) { return Screen ? Screen->Cursors(Id) : nullptr; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// TKxSkinCustomNCButton

TClass TKxSkinCustomNCButton::StaticClass() {
  using T = TKxSkinCustomNCButton;
  // Cursor is streamed as an int and limited to the 16-bit range; Picture is published as an
  // object property with a getter only.
  static const TClass c = TClassBuilder<T>("TKxSkinCustomNCButton", TKxSkinNCCtrlBase::StaticClass())
                              .Bool("AllowAllUp", &T::AllowAllUp, &T::SetAllowAllUp, false)
                              .Object("Picture", &TPngPictures::StaticClass, &T::Picture)
                              .Int("Cursor", &T::Cursor, &T::SetCursor, 0, INT16_MIN, INT16_MAX)
                              .Bool("Down", &T::Down, &T::SetDown, false)
                              .Int("GroupIndex", &T::GroupIndex, &T::SetGroupIndex, 0)
                              .Bool("Enabled", &T::Enabled, &T::SetEnabled, true)
                              .Build();
  return c;
}

// The button owns the picture strip, both fonts and the caption offset. Each change callback ends
// in a repaint, and the picture is made active so Paint draws it.
TKxSkinCustomNCButton::TKxSkinCustomNCButton(TComponent* AOwner)
    : TKxSkinNCCtrlBase(AOwner),
      FPicture(new TPngPictures),
      FFont(new TFont),
      FHotFont(new TFont),
      FCaptionOffset(new TKxOffset) {
  FPicture->SetActive(true);
  FPicture->SetPicturesChanged([this](TObject* Sender) { DoPictureChanged(Sender); });
  FFont->OnChange = [this](TObject* Sender) { FontChanged(Sender); };
  FHotFont->OnChange = [this](TObject* Sender) { FontChanged(Sender); };
  FCaptionOffset->OnChanged = [this](TObject*) { Invalidate(); };
}

// The host drops the button before any sub-object is freed. The picture callback is cleared before
// the picture is deleted, so deleting it cannot call back into a half-destroyed button.
TKxSkinCustomNCButton::~TKxSkinCustomNCButton() {
  UnlinkFromHost();
  FPicture->SetPicturesChanged(nullptr);
  delete FPicture;
  FPicture = nullptr;
  delete FFont;
  delete FHotFont;
  delete FCaptionOffset;
}

// Copies the contents into the button's own strip; a null value or the strip itself is ignored.
// SetCaptionOffset, SetFont and SetHotFont follow the same rule.
void TKxSkinCustomNCButton::SetPicture(TPngPictures* Value) {
  if (Value && Value != FPicture) FPicture->Assign(Value);
}

// Going down shows pressed and releases same-group siblings. Going up always returns to normal,
// even while the cursor is still over the button.
void TKxSkinCustomNCButton::SetDown(bool Value) {
  if (FDown == Value) return;
  FDown = Value;
  if (Value) {
    FState = bsPressed;
    TurnSiblingsOff();
  } else {
    FState = bsNormal;
  }
  Invalidate();
}

void TKxSkinCustomNCButton::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  Invalidate();
}

void TKxSkinCustomNCButton::SetCaption(const std::string& Value) {
  if (FCaption == Value) return;
  FCaption = Value;
  Invalidate();
}

void TKxSkinCustomNCButton::SetCaptionOffset(TKxOffset* Value) {
  if (Value && Value != FCaptionOffset) FCaptionOffset->Assign(Value);
}

void TKxSkinCustomNCButton::SetFont(TFont* Value) {
  if (Value && Value != FFont) FFont->Assign(Value);
}

void TKxSkinCustomNCButton::SetHotFont(TFont* Value) {
  if (Value && Value != FHotFont) FHotFont->Assign(Value);
}

void TKxSkinCustomNCButton::FontChanged(TObject* /*Sender*/) { Invalidate(); }

void TKxSkinCustomNCButton::DoPictureChanged(TObject* /*Sender*/) {
  // Both are 0 when the strip has no source image.
  FPos->SetWidth(FPicture->GetSingleWidth());
  // Paint can later widen or heighten this size to fit the caption.
  FPos->SetHeight(FPicture->GetSingleHeight());
  Invalidate();
}

// Releases every other live button under the same host with the same GroupIndex, including group
// 0. The registry is copied first, and each entry is checked again with IsLiveNCCtrl, because a
// sibling's SetDown reaches the host and may change the registry.
void TKxSkinCustomNCButton::TurnSiblingsOff() {
  TObject* host = ParentObject();
  TNCTimerHub* hub = NCTimerHub();
  if (!host || !hub) return;
  std::vector<TKxSkinNCCtrlBase*> others;
  for (int i = 0; i < hub->Count(); ++i) others.push_back(hub->Items(i));
  for (TKxSkinNCCtrlBase* c : others) {
    if (c == this || !IsLiveNCCtrl(c) || c->ParentObject() != host) continue;
    auto* b = dynamic_cast<TKxSkinCustomNCButton*>(c);
    if (b && b->GroupIndex() == FGroupIndex) b->SetDown(false);
  }
}

void TKxSkinCustomNCButton::Click() {
  if (FEnabled && OnClick) OnClick(this);
}

void TKxSkinCustomNCButton::MouseEnter() {
  if (Visible() && FEnabled) {
    // A down button keeps its pressed look while hovered.
    FState = FDown ? bsPressed : bsHot;
    if (FCursor != 0) {
      ::SetCursor(CursorHandle(FCursor));
      // Records that a custom cursor is showing, so MouseLeave knows to put the default cursor
      // back.
      gHookedCursor = true;
    }
  }
  TKxSkinNCCtrlBase::MouseEnter();
}

void TKxSkinCustomNCButton::MouseLeave() {
  if (Visible() && FEnabled) {
    FState = FDown ? bsPressed : bsNormal;
    if (gHookedCursor) {
      gHookedCursor = false;
      ::SetCursor(CursorHandle(crDefault));
    }
  }
  TKxSkinNCCtrlBase::MouseLeave();
}

void TKxSkinCustomNCButton::MouseMove() {
  // Puts the custom cursor back whenever something else has replaced it while the pointer is over
  // the button.
  if (!Visible() || !FEnabled || FCursor == 0) return;
  HCURSOR want = CursorHandle(FCursor);
  if (GetCursor() != want) {
    gHookedCursor = false;
    ::SetCursor(want);
    gHookedCursor = true;
  }
}

void TKxSkinCustomNCButton::LMouseDown() {
  if (FEnabled) FState = bsPressed;
  TKxSkinNCCtrlBase::LMouseDown();
}

// The mouse-up rules are as follows. With AllowAllUp the button toggles. With GroupIndex 0 or less
// it acts as a push button and returns to hot. Otherwise it stays down like a radio button and
// releases its group.
void TKxSkinCustomNCButton::LMouseUp() {
  if (FEnabled && Visible()) {
    if (FAllowAllUp)
      SetDown(!FDown);
    else if (FGroupIndex <= 0)
      FState = bsHot;
    else
      SetDown(true);
    // The watch is taken before the base call, because the base call fires OnLMouseUp.
    auto alive = FAlive.Watch();
    TKxSkinNCCtrlBase::LMouseUp();
    // An OnLMouseUp handler may have freed the button.
    if (alive) Click();
    return;
  }
  TKxSkinNCCtrlBase::LMouseUp();
}

// The base Paint runs first because it may move Pos for a maximized host, so x and y are read
// after it.
void TKxSkinCustomNCButton::Paint(TBitmap32& Canvas) {
  TKxSkinNCCtrlBase::Paint(Canvas);
  if (IsDestroying() || !Form()) return;
  const int x = FPos->X();
  const int y = FPos->Y();
  if (FPicture->Active()) {
    TKxSkinImage frame;
    bool ok;
    // A disabled button always uses the disabled frame, whatever its state.
    if (!FEnabled) {
      ok = FPicture->GetDisableImage(&frame);
    } else {
      switch (FState) {
        case bsHot: ok = FPicture->GetHotImage(&frame); break;
        case bsPressed: ok = FPicture->GetPressedImage(&frame); break;
        default: ok = FPicture->GetNormalImage(&frame); break;
      }
    }
    if (ok) {
      frame.SetDrawMode(dmBlend);
      frame.DrawTo(Canvas, x, y);
    }
  }
  if (!FCaption.empty()) {
    TCanvas c(&Canvas);
    // Only the normal state uses Font; both hot and pressed use HotFont.
    c.SetFont(FState == bsNormal ? FFont : FHotFont);
    c.Brush()->SetStyle(bsClear);
    const SIZE sz = c.TextExtent(FCaption);
    // The hit rectangle grows to the text; it never shrinks here.
    if (FPos->Width() < sz.cx) FPos->SetWidth(sz.cx);
    if (FPos->Height() < sz.cy) FPos->SetHeight(sz.cy);
    c.TextOut(x + FCaptionOffset->X(), y + FCaptionOffset->Y(), FCaption);
  }
}

// ---------------------------------------------------------------------------------------------
// TKxSkinNCButton

TClass TKxSkinNCButton::StaticClass() {
  using T = TKxSkinNCButton;
  // The concrete text button adds caption, caption offset and both fonts to the inherited
  // properties.
  static const TClass c = TClassBuilder<T>("TKxSkinNCButton", TKxSkinCustomNCButton::StaticClass())
                              .Component()
                              .Str("Caption", &T::Caption, &T::SetCaption, "")
                              .Object("CaptionOffset", &TKxOffset::StaticClass, &T::CaptionOffset)
                              .Object("Font", &TFont::StaticClass, &T::Font)
                              .Object("HotFont", &TFont::StaticClass, &T::HotFont)
                              .Build();
  return c;
}

TKxSkinNCButton::TKxSkinNCButton(TComponent* AOwner) : TKxSkinCustomNCButton(AOwner) {}

// ---------------------------------------------------------------------------------------------
// TKxSkinSystemButton

TClass TKxSkinSystemButton::StaticClass() {
  using T = TKxSkinSystemButton;
  static const TClass c = TClassBuilder<T>("TKxSkinSystemButton", TKxSkinCustomNCButton::StaticClass())
                              .Component()
                              .Enum("Kind", &TSystemButtonKindInfo, &T::Kind, &T::SetKind, bkClose)
                              .Str("CloseImage", &T::CloseImage, &T::SetCloseImage, "KxSkinBtn_close")
                              .Str("MinimizeImage", &T::MinimizeImage, &T::SetMinimizeImage, "KxSkinBtn_mini")
                              .Str("MaximizeImage", &T::MaximizeImage, &T::SetMaximizeImage, "KxSkinBtn_max")
                              .Str("RestoresizeImage", &T::RestoresizeImage, &T::SetRestoresizeImage,
                                   "KxSkinBtn_restore")
                              .Build();
  return c;
}

TKxSkinSystemButton::TKxSkinSystemButton(TComponent* AOwner)
    : TKxSkinCustomNCButton(AOwner),
      FMaximizeImage("KxSkinBtn_max"),
      FMinimizeImage("KxSkinBtn_mini"),
      FCloseImage("KxSkinBtn_close"),
      FRestoresizeImage("KxSkinBtn_restore") {
  FPicture->SetImage(FCloseImage);
  // Default placement is right-aligned, 40 units in from the right edge and one unit above the
  // top. UseDefault lets ResetDestImage move it later by kind.
  FPos->SetAlign(caRight);
  FPos->SetXValue(40);
  FPos->SetYValue(-1);
  FPos->SetUseDefault(true);
}

void TKxSkinSystemButton::SetKind(TSystemButtonKind Value) {
  if (FKind == Value) return;
  FKind = Value;
  // Changing kind swaps the image and, while UseDefault holds, the default position.
  ResetDestImage();
}

void TKxSkinSystemButton::SetCloseImage(const TKxResID& Value) {
  if (FCloseImage == Value) return;
  FCloseImage = Value;
  // Refreshes the frame size, then reselects the image for the current kind; each image setter
  // does the same.
  DoPictureChanged(this);
}

void TKxSkinSystemButton::SetMinimizeImage(const TKxResID& Value) {
  if (FMinimizeImage == Value) return;
  FMinimizeImage = Value;
  DoPictureChanged(this);
}

void TKxSkinSystemButton::SetMaximizeImage(const TKxResID& Value) {
  if (FMaximizeImage == Value) return;
  FMaximizeImage = Value;
  DoPictureChanged(this);
}

void TKxSkinSystemButton::SetRestoresizeImage(const TKxResID& Value) {
  if (FRestoresizeImage == Value) return;
  FRestoresizeImage = Value;
  DoPictureChanged(this);
}

// Chooses the image and the default distance from the right edge by kind: close 40, maximize 68,
// minimize 96. Minimize therefore sits furthest left. For example, on an 800-wide form with no
// scaling, minimize starts at x = 800 - 96 = 704. A position set by hand (UseDefault false) is
// kept.
void TKxSkinSystemButton::ResetDestImage() {
  const TKxResID* image = &FCloseImage;
  int x = 40;
  switch (FKind) {
    case bkMinimize: image = &FMinimizeImage; x = 96; break;
    case bkMaximize: image = &FMaximizeImage; x = 68; break;
    default: break;
  }
  FPicture->SetImage(*image);
  if (FPos->UseDefault()) {
    FPos->SetXValue(x);
    FPos->SetYValue(-1);
  }
}

void TKxSkinSystemButton::DoPictureChanged(TObject* Sender) {
  TKxSkinCustomNCButton::DoPictureChanged(Sender);
  ResetDestImage();
}

// Prefers the source form over the owner form, and returns null when neither exists or the chosen
// one is being destroyed.
HWND TKxSkinSystemButton::CommandTarget() const {
  TWinControl* w = SourceForm() ? SourceForm() : Form();
  if (!w || w->ComponentState().Contains(csDestroying)) return nullptr;
  return w->WindowHandle();
}

void TKxSkinSystemButton::Paint(TBitmap32& Canvas) {
  // A maximize button picks its image from the window style on every paint, so it shows restore
  // while the window is maximized.
  if (!IsDestroying() && Form() && FKind == bkMaximize) {
    HWND h = CommandTarget();
    const bool maximized = h && (GetWindowLong(h, GWL_STYLE) & WS_MAXIMIZE) != 0;
    FPicture->Lock();
    FPicture->SetImage(maximized ? FRestoresizeImage : FMaximizeImage);
    FPicture->UnLock();
  }
  TKxSkinCustomNCButton::Paint(Canvas);
}

// The base handling runs first and covers state, OnLMouseUp and Click. A disabled button sends no
// command.
void TKxSkinSystemButton::LMouseUp() {
  auto alive = FAlive.Watch();
  TKxSkinCustomNCButton::LMouseUp();
  // An OnClick or OnLMouseUp handler may have freed the button.
  if (!alive || !Enabled()) return;
  HWND h = CommandTarget();
  if (!h) return;
  WPARAM cmd = SC_CLOSE;
  switch (FKind) {
    case bkMinimize: cmd = SC_MINIMIZE; break;
    // Maximize toggles: a maximized window is restored, any other is maximized.
    case bkMaximize: cmd = (GetWindowLong(h, GWL_STYLE) & WS_MAXIMIZE) != 0 ? SC_RESTORE : SC_MAXIMIZE; break;
    default: break;
  }
  SendMessage(h, WM_SYSCOMMAND, cmd, 0);
}

void RegisterKxSkinNCButtonClasses() {
  // Only the two concrete classes are registered; the custom base is not.
  RegisterClasses({TKxSkinNCButton::StaticClass(), TKxSkinSystemButton::StaticClass()});
}

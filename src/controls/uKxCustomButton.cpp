// The custom button engine.
#include "uKxCustomButton.h"

#include "uKxComm.h"
#include "uSimpleTimer.h"
#include "vcl/Menus.h"
#include "vcl/TypInfo.h"

namespace {

// Converts a size given in design pixels into pixels at this control's current DPI.
int Scaled(TControl* C, int N) { return GetDPIScaledPixels(C, N); }

constexpr TColor KxDisabledCaptionColor = 0xB2B2B2;
// Drawn around the button only while it is being designed (see DrawDesignFrame).
constexpr TColor32 KxDesignFrameColor = 0xB017B4BBu;
// A repeated accelerator within this many milliseconds of the last click is swallowed.
constexpr std::uint64_t KxAccelRepeatGuard = 100;

}  // namespace

// ---------------------------------------------------------------------------------------------
// TKxBtnItemOffset
// ---------------------------------------------------------------------------------------------
TClass TKxBtnItemOffset::StaticClass() {
  // Built once as a function-local static; it registers X and Y as streamed properties with a
  // default of 0.
  static const TClass c = TClassBuilder<TKxBtnItemOffset>("TKxBtnItemOffset", TPersistent::StaticClass())
                              .Int("X", &TKxBtnItemOffset::X, &TKxBtnItemOffset::SetX, 0)
                              .Int("Y", &TKxBtnItemOffset::Y, &TKxBtnItemOffset::SetY, 0)
                              .Build();
  return c;
}

// Repaints the owning button only when the value really changes.
void TKxBtnItemOffset::SetX(int Value) {
  if (FX == Value) return;
  FX = Value;
  if (FOwner) FOwner->Invalidate();
}

void TKxBtnItemOffset::SetY(int Value) {
  if (FY == Value) return;
  FY = Value;
  if (FOwner) FOwner->Invalidate();
}

// Copies the fields without invalidating anything, so callers that use Assign (such as
// SetImageOffset) repaint on their own. Sources of any other type go on to TPersistent::Assign.
void TKxBtnItemOffset::Assign(TPersistent* Source) {
  if (auto* o = dynamic_cast<TKxBtnItemOffset*>(Source)) {
    FX = o->FX;
    FY = o->FY;
    return;
  }
  TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------------------------
// TKxSkinCustomButton
// ---------------------------------------------------------------------------------------------
TClass TKxSkinCustomButton::StaticClass() {
  // The registered defaults decide which values get streamed. PressedOffset defaults to 1 and
  // CanFocused to true, while Down is registered without a default.
  static const TClass c =
      TClassBuilder<TKxSkinCustomButton>("TKxSkinCustomButton", TKxSkinCustomControl::StaticClass())
          .Component()
          .Bool("AllowAllUp", &TKxSkinCustomButton::AllowAllUp, &TKxSkinCustomButton::SetAllowAllUp, false)
          .Bool("IgnoreMouse", &TKxSkinCustomButton::IgnoreMouse, &TKxSkinCustomButton::SetIgnoreMouse, false)
          .Bool("CycleDownClick", &TKxSkinCustomButton::CycleDownClick, &TKxSkinCustomButton::SetCycleDownClick,
                false)
          .Bool("WordWrap", &TKxSkinCustomButton::WordWrap, &TKxSkinCustomButton::SetWordWrap, false)
          .Bool("Down", &TKxSkinCustomButton::Down, &TKxSkinCustomButton::SetDown)
          .Int("GroupIndex", &TKxSkinCustomButton::GroupIndex, &TKxSkinCustomButton::SetGroupIndex, 0)
          .Int("PressedOffset", &TKxSkinCustomButton::PressedOffset, &TKxSkinCustomButton::SetPressedOffset, 1)
          .Bool("CanFocused", &TKxSkinCustomButton::CanFocused, &TKxSkinCustomButton::SetCanFocused, true)
          .Bool("Default", &TKxSkinCustomButton::Default, &TKxSkinCustomButton::SetDefault, false)
          .Bool("Cancel", &TKxSkinCustomButton::Cancel, &TKxSkinCustomButton::SetCancel, false)
          .Int("ModalResult", &TKxSkinCustomButton::ModalResult, &TKxSkinCustomButton::SetModalResult, 0)
          .Bool("ShowFocusFrame", &TKxSkinCustomButton::ShowFocusFrame, &TKxSkinCustomButton::SetShowFocusFrame,
                false)
          .Object("HotFont", &TFont::StaticClass, &TKxSkinCustomButton::HotFont)
          .Object("DropdownMenuOffset", &TKxBtnItemOffset::StaticClass, &TKxSkinCustomButton::DropdownMenuOffset)
          .Build();
  return c;
}

TKxSkinCustomButton::TKxSkinCustomButton(TComponent* AOwner)
    : TKxSkinCustomControl(AOwner),
      FHotFont(new TFont),
      FPictures(new TPngPictures),
      FDropdownMenuPictures(new TPngPictures),
      FImageOffset(new TKxBtnItemOffset(this)),
      FCaptionOffset(new TKxBtnItemOffset(this)),
      FDropdownMenuOffset(new TKxBtnItemOffset(this)),
      FLayers(new TPngPictures),
      FLayersOffset(new TKxBtnItemOffset(this)) {
  // Mouse capture lets the button keep receiving the button-up after the cursor leaves it, which
  // MouseMove and WM_LBUTTONUP rely on.
  FControlStyle = TControlStyle{csCaptureMouse, csSetCaption, csDoubleClicks, csReplicatable, csReflector};
  SetTabStop(true);
  SetAutoInvalidate(true);
  // Default size of 75 x 25; the position is kept.
  SetBounds(Left(), Top(), 75, 25);
  // By default the drop-down menu opens 4 pixels left of the button's left edge and 4 pixels above
  // its bottom edge (see PopupDropdownMenu).
  FDropdownMenuOffset->SetX(-4);
  FDropdownMenuOffset->SetY(-4);

  // The arrow strip is loaded from a built-in image split into four frames, with the setup
  // bracketed by Lock and UnLock.
  FDropdownMenuPictures->Lock();
  FDropdownMenuPictures->SetImage("KxSkinDropdownMenu");
  FDropdownMenuPictures->SetCount(4);
  FDropdownMenuPictures->SetActive(true);
  FDropdownMenuPictures->UnLock();

  FPictures->Lock();
  // A change to the face or layer strip marks the pictures as changed and repaints the button.
  FPictures->SetPicturesChanged([this](TObject* S) { PictureChangedHandler(S); });
  FPictures->UnLock();
  FLayers->Lock();
  FLayers->SetPicturesChanged([this](TObject* S) { PictureChangedHandler(S); });
  FLayers->UnLock();
  FHotFont->OnChange = [this](TObject*) { Invalidate(); };

  // Auto-repeat: FActiveCycleDown waits 300 ms after a press, then starts FTimer, which ticks
  // every 10 ms until the button is released. Both stay off until a press.
  FTimer = std::make_unique<TSimpleTimer>(10, [this](TObject* S) { CycleDownTick(S); });
  FActiveCycleDown = std::make_unique<TSimpleTimer>(300, [this](TObject* S) { CycleDownStart(S); });
  FTimer->SetEnabled(false);
  FActiveCycleDown->SetEnabled(false);
}

// The timers go first, so no tick can reach the members deleted below. The window is destroyed
// before the pictures and fonts it paints with.
TKxSkinCustomButton::~TKxSkinCustomButton() {
  FTimer.reset();
  FActiveCycleDown.reset();
  DestroyHandle();
  delete FLayersOffset;
  delete FLayers;
  delete FDropdownMenuOffset;
  delete FCaptionOffset;
  delete FImageOffset;
  delete FDropdownMenuPictures;
  delete FPictures;
  delete FHotFont;
}

// ----- property setters -----------------------------------------------------------------------
void TKxSkinCustomButton::SetDown(bool Value) {
  // Only a change to pressed releases the siblings. The siblings are released with false, so the
  // calls do not cascade further.
  if (SetAndInvalidate(FDown, Value) && Value) TurnSiblingsOff();
}

// Works like a radio group: it checks every button under the same parent that has an equal
// GroupIndex.
void TKxSkinCustomButton::TurnSiblingsOff() {
  TWinControl* p = Parent();
  if (!p) return;
  for (int i = 0; i < p->ControlCount(); ++i) {
    auto* b = dynamic_cast<TKxSkinCustomButton*>(p->Controls(i));
    if (b && b != this && b->GroupIndex() == FGroupIndex) b->SetDown(false);
  }
}

// Sends CM_FOCUSCHANGED again for the current active control, so that CMFocusChanged recomputes
// FActive from the new Default value.
void TKxSkinCustomButton::SetDefault(bool Value) {
  FDefault = Value;
  if (HandleAllocated() && FCanFocused) {
    if (TCustomForm* f = GetParentForm())
      f->Perform(CM_FOCUSCHANGED, 0, LPARAM(f->ActiveControl()));
  }
}

// The free notification is moved from the old menu to the new one. Notification then clears the
// pointer if the menu is destroyed first.
void TKxSkinCustomButton::SetDropdownMenu(TPopupMenu* Value) {
  if (FDropdownMenu == Value) return;
  if (FDropdownMenu) FDropdownMenu->RemoveFreeNotification(this);
  FDropdownMenu = Value;
  if (Value) Value->FreeNotification(this);
  UpdateDropdownMenuRect();
  Invalidate();
}

void TKxSkinCustomButton::SetHotFont(TFont* Value) { FHotFont->Assign(Value); }

void TKxSkinCustomButton::SetGroupIndex(int Value) {
  FGroupIndex = Value;
  Invalidate();
}

void TKxSkinCustomButton::SetDropdownMenuOffset(TKxBtnItemOffset* Value) { FDropdownMenuOffset->Assign(Value); }

void TKxSkinCustomButton::SetShowFocusFrame(bool Value) { SetAndInvalidate(FShowFocusFrame, Value); }

void TKxSkinCustomButton::SetCaptionVisible(bool Value) {
  FCaptionVisible = Value;
  Invalidate();
}

void TKxSkinCustomButton::SetPictures(TPngPictures* Value) { FPictures->Assign(Value); }

void TKxSkinCustomButton::SetLayerMode(bool Value) { SetAndInvalidate(FLayerMode, Value); }

void TKxSkinCustomButton::SetLayers(TPngPictures* Value) { FLayers->Assign(Value); }

// Setting an equal offset does nothing and causes no repaint.
void TKxSkinCustomButton::SetLayersOffset(TKxBtnItemOffset* Value) {
  if (FLayersOffset->X() == Value->X() && FLayersOffset->Y() == Value->Y()) return;
  FLayersOffset->Assign(Value);
  Invalidate();
}

void TKxSkinCustomButton::SetImageOffset(TKxBtnItemOffset* Value) {
  FImageOffset->Assign(Value);
  Invalidate();
}

void TKxSkinCustomButton::SetCaptionOffset(TKxBtnItemOffset* Value) {
  FCaptionOffset->Assign(Value);
  Invalidate();
}

void TKxSkinCustomButton::SetStreach(bool Value) { SetAndInvalidate(FStreach, Value); }

void TKxSkinCustomButton::PictureChangedHandler(TObject*) {
  FPictureChanged = true;
  Invalidate();
}

// ----- state ----------------------------------------------------------------------------------
TKxButtonFace TKxSkinCustomButton::CurrentFace() const {
  // The order decides between overlapping states: hot wins over disabled and pressed, and disabled
  // wins over pressed.
  if (HotLook()) return bfHot;
  if (!Enabled()) return bfDisabled;
  if (PressedLook()) return bfPressed;
  return bfNormal;
}

// A missing or inactive strip draws nothing. Otherwise the frame matching CurrentFace is fetched.
bool TKxSkinCustomButton::GetStateImage(TPngPictures* Strip, TKxSkinImage* Image) const {
  if (!Strip || !Strip->Active()) return false;
  switch (CurrentFace()) {
    case bfHot: return Strip->GetHotImage(Image);
    case bfDisabled: return Strip->GetDisableImage(Image);
    case bfPressed: return Strip->GetPressedImage(Image);
    case bfNormal: return Strip->GetNormalImage(Image);
    case bfNone: break;
  }
  return false;
}

// The arrow area is a full-height strip on the right, as wide as one frame plus 2 scaled pixels.
// For example, a width of 75 and a 12-pixel frame at 96 DPI give Left = 75 - 12 - 2 = 61. WMSize
// and ScaleControlsForDpi recompute it.
void TKxSkinCustomButton::UpdateDropdownMenuRect() {
  if (!FDropdownMenu) {
    FDropdownMenuRect = TRect{};
    FMouseInDropdownMenuRect = false;
    FPressedInDropdownMenuRect = false;
    return;
  }
  TRect r{0, 0, Width(), Height()};
  r.Left = r.Right - FDropdownMenuPictures->GetSingleWidth() - Scaled(this, 2);
  FDropdownMenuRect = r;
}

// ----- painting -------------------------------------------------------------------------------
void TKxSkinCustomButton::DrawBody(TBitmap32* Buffer) {
  if (!Buffer) return;
  Buffer->BeginUpdate();
  TRect R{0, 0, Width(), Height()};
  TRect C = R;
  C.Left += Scaled(this, FCaptionOffset->X());
  C.Top += Scaled(this, FCaptionOffset->Y());
  TRect I = R;
  I.Left += Scaled(this, FImageOffset->X());
  I.Top += Scaled(this, FImageOffset->Y());

  TKxButtonFace face = CurrentFace();
  // While pressed, the caption moves PressedOffset + 1 to the right and its bottom edge moves
  // PressedOffset down. With the default of 1, that is 2 pixels right and half a pixel lower after
  // vertical centring.
  if (face == bfPressed) {
    C.Left += FPressedOffset + 1;
    C.Bottom += FPressedOffset;
    I.Left += FPressedOffset;
    I.Bottom += FPressedOffset;
  }

  TKxSkinImage frame;
  if (GetStateImage(FPictures, &frame) && !frame.Empty()) {
    // A stretched face fills the whole client rectangle and ignores ImageOffset.
    if (FStreach)
      Buffer->Draw(R, frame.BoundsRect(), frame);
    else
      Buffer->Draw(I.Left, I.Top, frame);
  }

  if (FLayerMode) DrawLayers(Buffer);
  DrawDropdownMenu(Buffer);

  if (FCaptionVisible) {
    // Both fonts are scaled to the DPI before each paint, so a DPI change takes effect at the next
    // repaint.
    SetDPIScaledFont(this, Font());
    SetDPIScaledFont(this, FHotFont);
    TCanvas canvas(Buffer);
    canvas.Brush()->SetStyle(bsClear);
    canvas.Font()->Assign(face == bfHot ? FHotFont : Font());
    if (!Enabled()) canvas.Font()->SetColor(KxDisabledCaptionColor);
    TTextFormat flags{tfCenter, tfVerticalCenter, tfWordBreak, tfSingleLine};
    // Word wrap drops single-line mode. The caption is measured as one line (tfCalcRect on an
    // empty rectangle) and its top is set so that this line height is centred in C. For example,
    // with zero offsets, a height of 25 and a line of 15 pixels, the top is 5.
    if (FWordWrap) {
      flags.Exclude(tfSingleLine);
      TRect one{0, 0, 0, 0};
      std::string measure = Caption();
      canvas.TextRect(one, measure, TTextFormat{tfCalcRect});
      C.Top = ((C.Bottom - C.Top) - one.Height()) / 2;
    }
    std::string text = Caption();
    canvas.TextRect(C, text, flags);
  }

  // The frames are drawn over the caption, and OnCustomPaint runs last, so its drawing ends up on
  // top of everything else.
  DrawDesignFrame(Buffer);

  DrawFocusFrame(Buffer);
  if (OnCustomPaint) OnCustomPaint(this, Buffer);
  Buffer->EndUpdate();
}

void TKxSkinCustomButton::DrawLayers(TBitmap32* Bitmap) {
  TKxSkinImage img;
  if (!GetStateImage(FLayers, &img) || img.Empty()) return;
  int x = Scaled(this, FLayersOffset->X());
  int y = Scaled(this, FLayersOffset->Y());
  if (CurrentFace() == bfPressed) {
    x += FPressedOffset;
    y += FPressedOffset;
  }
  Bitmap->Draw(x, y, img);
}

void TKxSkinCustomButton::DrawDropdownMenu(TBitmap32* Bitmap) {
  // No arrow is drawn without a menu or when the strip has no width.
  if (!FDropdownMenu || FDropdownMenuRect.Width() <= 0) return;
  TKxSkinImage frame;
  bool ok;
  if (FPressedInDropdownMenuRect)
    ok = FDropdownMenuPictures->GetPressedImage(&frame);
  else if (FMouseInDropdownMenuRect)
    ok = FDropdownMenuPictures->GetHotImage(&frame);
  else
    ok = FDropdownMenuPictures->GetNormalImage(&frame);
  if (!ok || frame.Empty()) return;
  // The centre band of the frame is cut to the height minus 4 scaled pixels and then centred
  // vertically in the button.
  std::unique_ptr<TKxSkinImage> band = SpliteImgCenterPart(&frame, Height() - Scaled(this, 4), frame.Width());
  if (!band) return;
  band->SetDrawMode(frame.DrawMode());
  Bitmap->Draw(FDropdownMenuRect.Left, (Height() - band->Height()) / 2, *band);
}

void TKxSkinCustomButton::DrawFocusFrame(TBitmap32*) {}

void TKxSkinCustomButton::DrawDesignFrame(TBitmap32* Bitmap) {
  if (IsDesigning()) Bitmap->FrameRectTS(0, 0, Width(), Height(), KxDesignFrameColor);
}

void TKxSkinCustomButton::ScaleControlsForDpi(int NewPPI) {
  TKxSkinCustomControl::ScaleControlsForDpi(NewPPI);
  UpdateDropdownMenuRect();
}

// ----- clicks, menu and auto-repeat ----------------------------------------------------------
void TKxSkinCustomButton::Click() {
  // FClickSerial counts clicks, so WndProc can tell whether the base handling already clicked
  // during a message. FLastClick feeds the accelerator repeat guard in CMDialogChar.
  ++FClickSerial;
  FLastClick = GetTickCount64();
  if (FCanFocused) {
    TCustomForm* f = GetParentForm();
    if (f && f->FormState().Contains(fsModal)) f->SetModalResult(FModalResult);
  }
  FSkipNextClick = false;
  TKxSkinCustomControl::Click();
}

void TKxSkinCustomButton::CreateWnd() {
  TKxSkinCustomControl::CreateWnd();
  // A new window starts with the default role as its active state; CMFocusChanged updates it
  // afterwards.
  FActive = FDefault;
}

void TKxSkinCustomButton::PopupDropdownMenu() {
  if (!FDropdownMenu) return;
  FPressedInDropdownMenuRect = true;
  Invalidate();
  // The point is taken below the button in parent coordinates, moved by DropdownMenuOffset, and
  // converted to screen coordinates when a parent exists.
  TPoint p{Left() + FDropdownMenuOffset->X(), Top() + Height() + FDropdownMenuOffset->Y()};
  if (Parent()) p = Parent()->ClientToScreen(p);
  FDropdownMenu->SetPopupComponent(this);
  FDropdownMenu->Popup(p.X, p.Y);
  // After Popup returns, the button shows as released again.
  SetDown(false);
}

// The hold delay has passed: the delay timer stops itself and the 10 ms repeat begins.
void TKxSkinCustomButton::CycleDownStart(TObject*) {
  FActiveCycleDown->SetEnabled(false);
  FTimer->SetEnabled(true);
}

void TKxSkinCustomButton::CycleDownTick(TObject*) {
  // The repeat timer keeps ticking while the button is held, but it calls the handler only when
  // CycleDownClick is set.
  if (FCycleDownClick && OnCycleDownClick) OnCycleDownClick(this);
}

// ----- mouse ----------------------------------------------------------------------------------
void TKxSkinCustomButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TKxSkinCustomControl::MouseDown(Button, Shift, X, Y);
  // Only a left press on a grouped button that may not be all-up, and is not yet down, pushes it
  // down.
  if (Button == mbLeft && FGroupIndex > 0 && !FAllowAllUp && !FDown && !FIgnoreMouse) SetDown(true);
}

void TKxSkinCustomButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TKxSkinCustomControl::MouseUp(Button, Shift, X, Y);
}

void TKxSkinCustomButton::MouseMove(TShiftState Shift, int X, int Y) {
  TKxSkinCustomControl::MouseMove(Shift, X, Y);
  // While the button holds the mouse the window layer reports no leave: crossing the edge is
  // the leave (and the way back the enter).
  if (!FIgnoreMouse && !IsDesigning() && MouseCapture()) {
    // The test uses client coordinates, so any point outside 0..Width and 0..Height counts as a
    // leave.
    bool inside = TRect{0, 0, Width(), Height()}.Contains(TPoint{X, Y});
    if (!inside && FMouseIn)
      HoverLeft();
    else if (inside && !FMouseIn) {
      FMouseIn = true;
      Invalidate();
    }
  }
  if (!FDropdownMenu || FIgnoreMouse) return;
  bool in = FDropdownMenuRect.Contains(TPoint{X, Y});
  if (in != FMouseInDropdownMenuRect) {
    FMouseInDropdownMenuRect = in;
    Invalidate();
  }
}

void TKxSkinCustomButton::MouseEnter() {
  TKxSkinCustomControl::MouseEnter();
  if (FIgnoreMouse || IsDesigning()) return;
  FMouseIn = true;
  Invalidate();
}

void TKxSkinCustomButton::MouseLeave() {
  TKxSkinCustomControl::MouseLeave();
  if (FIgnoreMouse || IsDesigning()) return;
  HoverLeft();
}

// Leaving also drops the press and the arrow states, so moving back in with the button held does
// not bring back the arrow's pressed look.
void TKxSkinCustomButton::HoverLeft() {
  FMouseDown = false;
  FMouseIn = false;
  FMouseInDropdownMenuRect = false;
  FPressedInDropdownMenuRect = false;
  Invalidate();
}

void TKxSkinCustomButton::Notification(TComponent* AComponent, TOperation Operation) {
  TKxSkinCustomControl::Notification(AComponent, Operation);
  // Clears the pointer to a destroyed menu and collapses the arrow area to an empty rectangle.
  if (Operation == opRemove && AComponent == FDropdownMenu) {
    FDropdownMenu = nullptr;
    UpdateDropdownMenuRect();
    Invalidate();
  }
}

void TKxSkinCustomButton::WMSize(TMessage& M) {
  TKxSkinCustomControl::WMSize(M);
  UpdateDropdownMenuRect();
}

void TKxSkinCustomButton::CMFontChanged(TMessage& M) {
  TKxSkinCustomControl::CMFontChanged(M);
  Invalidate();
}

void TKxSkinCustomButton::WndProc(TMessage& M) {
  // A press on an unfocused button takes the focus first (without clicking through the focus change).
  if (FCanFocused && !FIgnoreMouse && !IsDesigning() &&
      (M.Msg == WM_LBUTTONDOWN || M.Msg == WM_LBUTTONDBLCLK) && !Focused() && CanFocus()) {
    // FClicksDisabled is raised only for the duration of the SetFocus call.
    FClicksDisabled = true;
    SetFocus();
    FClicksDisabled = false;
  }

  // Taken before the base dispatch, so the cases below can see whether that dispatch already
  // clicked.
  const unsigned serial = FClickSerial;
  TKxSkinCustomControl::WndProc(M);

  switch (M.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (FIgnoreMouse) break;
      // A fast second press arrives as a double click. On a drop-down button it is no press: it
      // neither opens the menu again nor holds the button down behind a menu that just closed.
      if (M.Msg == WM_LBUTTONDBLCLK && FDropdownMenu) break;
      TPoint pt{GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)};
      // A press on the arrow opens the menu and does not press the button itself.
      if (FDropdownMenu && FMouseInDropdownMenuRect) {
        PopupDropdownMenu();
        break;
      }
      // A press inside the arrow area while the mouse was not marked as in it, or a press flagged
      // to be skipped, is consumed without pressing the button.
      if (FDropdownMenuRect.Contains(pt) || FSkipNextClick) {
        FSkipNextClick = false;
        break;
      }
      // Without an OnClick handler, a press anywhere on a button with a menu opens the menu.
      bool openMenu = !OnClick && FDropdownMenu;
      FActiveCycleDown->SetEnabled(true);
      FMouseDown = true;
      // Presses the button for display. Grouped buttons have already been pushed down in
      // MouseDown.
      if (!FDown && !FAllowAllUp) {
        FMouseIn = true;
        SetDown(true);
      }
      Invalidate();
      if (openMenu) PopupDropdownMenu();
      break;
    }
    case WM_LBUTTONUP: {
      if (FIgnoreMouse) break;
      FTimer->SetEnabled(false);
      FActiveCycleDown->SetEnabled(false);
      FMouseDown = false;
      bool wasDown = FDown;
      POINT cur{};
      GetCursorPos(&cur);
      // WindowFromPoint counts a window that covers the button as not over it, so releasing above
      // that window does not click.
      bool over = HandleAllocated() && WindowFromPoint(cur) == WindowHandle();
      FMouseIn = over;
      // A button outside any group acts momentarily: it is released on button-up and clicks when
      // the cursor is over it. With a menu it clicks only if it was down; otherwise FDown is
      // cleared directly, and the repaint below shows it.
      if (FGroupIndex == 0) {
        if (over) {
          SetDown(false);
          if (wasDown || !FDropdownMenu) Click();
        } else {
          FDown = false;
        }
      } else if (over) {
        // In a group, AllowAllUp toggles the button; without it, the button stays down and still
        // clicks.
        SetDown(FAllowAllUp ? !FDown : true);
        Click();
      }
      FSkipNextClick = false;
      if (HandleAllocated() && Visible()) Invalidate();
      if (FDropdownMenu) {
        FPressedInDropdownMenuRect = false;
        Invalidate();
      }
      break;
    }
    case WM_KEYDOWN:
      if (!FCanFocused) break;
      // Space shows the button as pressed and the click follows on key-up. Enter clicks only if
      // the base handling did not already click this button during this message.
      if (M.WParam == VK_SPACE) SetDown(true);
      // Enter may already have clicked this button as the active dialog key.
      else if (M.WParam == VK_RETURN && FClickSerial == serial)
        Click();
      break;
    case WM_KEYUP:
      if (!FCanFocused) break;
      if (M.WParam == VK_SPACE) {
        SetDown(false);
        Click();
      }
      break;
    default: break;
  }
}

// ----- dialog keys and focus ------------------------------------------------------------------
void TKxSkinCustomButton::CMDialogKey(TMessage& M) {
  WORD key = WORD(M.WParam);
  // Enter goes to the active button (the focused one, or the default one when the focus is not on
  // a button).
  if (key == VK_RETURN && FActive && FCanFocused && Enabled()) {
    Click();
    M.Result = 1;
    return;
  }
  // Escape goes to a Cancel button only when Shift is held neither according to the key data nor
  // according to the live key state; a negative GetKeyState means the key is down.
  if (key == VK_ESCAPE && FCancel && FCanFocused && !KeyDataToShiftState(M.LParam).Contains(ssShift) &&
      GetKeyState(VK_SHIFT) >= 0 && CanFocus()) {
    Click();
    M.Result = 1;
    return;
  }
  TKxSkinCustomControl::CMDialogKey(M);
}

void TKxSkinCustomButton::CMDialogChar(TMessage& M) {
  // The accelerator is consumed even when the guard swallows the click. For example, a last click
  // at 5000 ms and the key at 5080 ms give 80 ≤ 100, so nothing is clicked; CycleDownClick
  // bypasses the guard.
  if (IsAccel(WORD(M.WParam), Caption()) && CanFocus() && FCanFocused) {
    // The guard measures from a click that happened: a button never clicked answers at once, also
    // within the first 100 ms of the clock.
    if (FClickSerial == 0 || GetTickCount64() - FLastClick > KxAccelRepeatGuard || FCycleDownClick) Click();
    M.Result = 1;
    return;
  }
  TKxSkinCustomControl::CMDialogChar(M);
}

void TKxSkinCustomButton::CMFocusChanged(TMessage& M) {
  // LParam carries the newly focused control, or null. A focused button becomes active, and any
  // other focus gives the default button back its active role.
  auto* focused = reinterpret_cast<TWinControl*>(M.LParam);
  auto* btn = dynamic_cast<TKxSkinCustomButton*>(focused);
  if (btn)
    FActive = (btn == this);
  else
    FActive = FDefault;
  // A default button repaints when its role changes, dropping the hover look when another button
  // takes the focus.
  if (FDefault && FCanFocused) {
    if (btn && btn != this && FMouseIn) {
      FMouseIn = false;
      Invalidate();
    } else if (!btn && !FMouseIn) {
      Invalidate();
    }
  }
  TKxSkinCustomControl::CMFocusChanged(M);
}

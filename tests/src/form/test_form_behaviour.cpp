// The skinned form's state handling: the show/minimise/restore masking leaves the form's own
// alpha settings as they were, theme changes reach every registered form, the system settings it
// switches stay in this process and come back, and change notification nests.
#include <cstdio>
#include <filesystem>

#include "gfx/Color32.h"
#include "helpers_form.h"
#include "uKxFormSkinVar.h"
#include "uKxMessages.h"
#include "uKxSkinHelper.h"
#include "uKxSkinNCCtrlBase.h"
#include "uKxSkinRes.h"
#include "win/System.h"

// The skin component is made after the bounds and alpha settings, so blending on with value 180 is
// the state it has to hand back once the first show is finished.
TEST_F(FormTest, ShowingIsMaskedUntilTheFirstShowIsFinished) {
  auto* f = new TForm(nullptr);
  Owned.push_back(f);
  f->SetBounds(100, 100, 400, 300);
  f->SetAlphaBlend(true);
  f->SetAlphaBlendValue(180);
  auto* k = new TKxSkinForm(f);
  f->Show();
  // Shown fully transparent until the posted show-init message arrives.
  EXPECT_TRUE(TKxSkinFormTestProbe::Masking(*k));
  // Masking works through the alpha value alone: blending stays whatever it was and only the value
  // drops to 0.
  EXPECT_EQ(f->AlphaBlendValue(), 0);
  Settle();
  EXPECT_FALSE(TKxSkinFormTestProbe::Masking(*k));
  EXPECT_TRUE(f->AlphaBlend());
  EXPECT_EQ(f->AlphaBlendValue(), 180);

  // Hidden and shown again: masked once more, then the same state.
  f->Hide();
  f->Show();
  EXPECT_EQ(f->AlphaBlendValue(), 0);
  Settle();
  EXPECT_EQ(f->AlphaBlendValue(), 180);
}

// The three cases are blending off at 255, blending on at 200, and blending on at 0; the last one
// is restored as 255, not as 0.
TEST_F(FormTest, MinimisingAndRestoringKeepsTheAlphaSettings) {
  struct Case {
    bool Blend;
    int Value;
  };
  for (Case c : {Case{false, 255}, Case{true, 200}, Case{true, 0}}) {
    // Only the value is traced, which is enough because the three cases have different values.
    SCOPED_TRACE(c.Value);
    TSkinned s = MakeSkinned(bsSizeable, TRect{100, 100, 500, 400}, [&](TForm* f, TKxSkinForm*) {
      f->SetAlphaBlend(c.Blend);
      f->SetAlphaBlendValue(c.Value);
    });
    // The baseline is read after MakeSkinned returns, when the first show is finished and masking
    // is over.
    int shownValue = s.Form->AlphaBlendValue();
    bool shownBlend = s.Form->AlphaBlend();
    SendMessage(s.Handle, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(s.Handle));
    EXPECT_EQ(s.Skin->FormState() & KX_FS_MINIMIZING, KX_FS_MINIMIZING);
    // Minimising masks the form the same way showing does, by setting the value to 0.
    EXPECT_EQ(s.Form->AlphaBlendValue(), 0);
    // A second minimise request while minimised must not save the masked state.
    SendMessage(s.Handle, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    SendMessage(s.Handle, WM_SYSCOMMAND, SC_RESTORE, 0);
    Settle();
    EXPECT_FALSE(IsIconic(s.Handle));
    EXPECT_EQ(s.Skin->FormState() & KX_FS_RESTORING, KX_FS_RESTORING);
    EXPECT_EQ(s.Form->AlphaBlend(), shownBlend);
    // Worked cases: {false,255} and {true,200} expect 255 and 200 back, while {true,0} expects 255
    // because a shown value of 0 maps to 255 here.
    EXPECT_EQ(s.Form->AlphaBlendValue(), shownValue == 0 ? 255 : shownValue);
    EXPECT_EQ(s.Skin->FramWidth(), 2);
    // The pointer is erased from Owned before the delete, so Owned holds no pointer to the freed
    // form.
    Owned.erase(std::find(Owned.begin(), Owned.end(), s.Form));
    delete s.Form;
  }
}

TEST_F(FormTest, AThemeChangeRepaintsEveryRegisteredForm) {
  // A private temporary folder serves as the skin base folder, and the test removes it at the end.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "kx_form_theme_test";
  std::filesystem::create_directories(dir);
  SetKxSkinBaseFolder(dir.string());
  auto* resOwner = new TForm(nullptr);
  Owned.push_back(resOwner);
  auto* res = new TKxSkinRes(resOwner);
  res->SetUseSkinFile(false);

  TSkinned a = MakeSkinned(bsSizeable, TRect{100, 100, 500, 400}, [&](TForm*, TKxSkinForm* k) { k->SetSkinRes(res); });
  TSkinned b = MakeSkinned(bsSizeable, TRect{520, 100, 900, 400}, [&](TForm*, TKxSkinForm* k) { k->SetSkinRes(res); });
  // GE rather than EQ, because the helper's registry is global and may already hold other forms.
  ASSERT_GE(TKxFormSkinHelperObj()->Count(), 2);
  int changedA = 0, changedB = 0;
  a.Skin->Changed = [&](TObject*) { ++changedA; };
  b.Skin->Changed = [&](TObject*) { ++changedB; };

  // Begin/EndUpdate wraps both settings, and the forms are checked only after the batch ends.
  res->Form()->BeginUpdate();
  res->Form()->SetTitlerColor(TColor(0x0000FF));  // red
  res->Form()->SetColor(TColor(0xF0F0F0));
  res->Form()->EndUpdate();
  Settle();

  for (const TSkinned* s : {&a, &b}) {
    EXPECT_EQ(s->Skin->TitlerColor(), TColor(0x0000FF));
    TBitmap32 w;
    Capture(s->Handle, w);
    // TColor keeps red in the low byte, so 0x0000FF matches Color32(255, 0, 0). Pixel (200, 2)
    // lies in the title band, and a distance of up to 6 is allowed for shading.
    EXPECT_LE(ColorDistance(w.Pixel(200, 2), Color32(255, 0, 0)), 6);
    // Masking with 0xFFFFFF drops the alpha byte. F0F0F0 has equal channels, so byte order cannot
    // affect the comparison.
    EXPECT_EQ(w.Pixel(200, 250) & 0xFFFFFF, 0xF0F0F0u);
  }
  // At least one change event per form is needed, and more than one is also accepted.
  EXPECT_GE(changedA, 1);
  EXPECT_GE(changedB, 1);
  // The look of the last form is the global form style that dialogs copy.
  ASSERT_NE(gKxFormStyle, nullptr);
  EXPECT_EQ(gKxFormStyle->TitlerColor(), TColor(0x0000FF));

  delete a.Skin;
  delete b.Skin;
  std::filesystem::remove_all(dir);
}

TEST_F(FormTest, DragFullWindowsIsSwitchedOnlyWhileDragging) {
  for (TDragFullWindowsKind kind : {wkActive, wkDisable}) {
    SCOPED_TRACE(int(kind));
    BOOL before = FALSE;
    // The system setting starts as the opposite of what the option wants, so any switch during the
    // drag is visible. wkActive starts FALSE and expects TRUE, and wkDisable starts TRUE and
    // expects FALSE.
    SystemParametersInfo(SPI_SETDRAGFULLWINDOWS, kind == wkActive ? FALSE : TRUE, nullptr, 0);
    SystemParametersInfo(SPI_GETDRAGFULLWINDOWS, 0, &before, 0);
    TSkinned s = MakeSkinned(bsSizeable, TRect{100, 100, 500, 400},
                             [&](TForm*, TKxSkinForm* k) { k->Options()->SetDragFullWindows(kind); });
    BOOL during = before;
    // Window row 110 is 10 rows below the form's top at 100, inside the caption, so the press
    // starts a caption drag.
    Host->MouseMove(300, 110);
    Host->MouseDown(300, 110);
    Host->MouseMove(310, 120);
    // The read is scripted between the move and the release, so it sees the setting while the
    // button is still held.
    Host->Call([&] { SystemParametersInfo(SPI_GETDRAGFULLWINDOWS, 0, &during, 0); });
    Host->MouseUp(310, 120);
    Host->RunScript();
    EXPECT_EQ(during, kind == wkActive ? TRUE : FALSE);
    // Starting with the opposite of before means a failed query cannot pass the check by accident.
    BOOL after = !before;
    SystemParametersInfo(SPI_GETDRAGFULLWINDOWS, 0, &after, 0);
    EXPECT_EQ(after, before);
    // The mouse moved by (10, 10), so the form's left edge goes from 100 to 110.
    EXPECT_EQ(WindowRect(s.Handle).Left, 110);
    Owned.erase(std::find(Owned.begin(), Owned.end(), s.Form));
    delete s.Form;
  }
}

TEST_F(FormTest, MinimiseAnimationSettingComesBackWithTheForm) {
  ANIMATIONINFO ai;
  ai.iMinAnimate = 1;
  SystemParametersInfo(SPI_SETANIMATION, sizeof(ai), &ai, 0);
  TSkinned s = MakeSkinned();
  // Calling it twice checks that the second call does not record the already-disabled value of 0
  // as the one to bring back; otherwise iMinAnimate would stay 0 after the delete.
  s.Skin->DisableWindowAnimate();
  s.Skin->DisableWindowAnimate();
  SystemParametersInfo(SPI_GETANIMATION, sizeof(ai), &ai, 0);
  EXPECT_EQ(ai.iMinAnimate, 0);
  delete s.Skin;
  SystemParametersInfo(SPI_GETANIMATION, sizeof(ai), &ai, 0);
  EXPECT_EQ(ai.iMinAnimate, 1);
}

TEST_F(FormTest, ChangesNestAndRaiseChangedOnce) {
  TSkinned s = MakeSkinned();
  int changed = 0;
  s.Skin->Changed = [&](TObject*) { ++changed; };
  // Two nested BeginChange calls; Changed may fire only when the outer EndChange brings the depth
  // back to zero.
  s.Skin->BeginChange();
  s.Skin->BeginChange();
  s.Skin->SetTitlerColor(TColor(0x00FF00));
  // A repaint inside the change does not raise Changed either.
  s.Skin->Repaint();
  s.Skin->EndChange();
  EXPECT_EQ(changed, 0);
  s.Skin->EndChange();
  EXPECT_EQ(changed, 1);
  TBitmap32 w;
  Capture(s.Handle, w);
  // 0x00FF00 is pure green in either byte order, so it matches Color32(0, 255, 0).
  EXPECT_LE(ColorDistance(w.Pixel(200, 2), Color32(0, 255, 0)), 6);
  // Repainting from inside the event does not re-enter (it would recurse without end).
  s.Skin->Changed = [&](TObject*) {
    ++changed;
    s.Skin->Repaint();
  };
  s.Skin->Repaint();
  // The count goes from 1 to 2: the outer Repaint raises Changed once, and the Repaint made from
  // inside the handler adds nothing.
  EXPECT_EQ(changed, 2);
}

TEST_F(FormTest, ComponentAddedToAShownFormTakesOverItsFrame) {
  auto* f = new TForm(nullptr);
  Owned.push_back(f);
  f->SetBounds(100, 100, 400, 300);
  f->Show();
  Settle();
  RECT cr;
  GetClientRect(f->Handle(), &cr);
  // This guards the later check. The form's own frame must give a client width other than 396, or
  // adding the skin would prove nothing.
  ASSERT_NE(cr.Width(), 396);
  auto* k = new TKxSkinForm(f);
  GetClientRect(f->Handle(), &cr);
  // 400 - 396 leaves 2 pixels per side, and 300 - 271 leaves 29 rows for the skinned title band
  // and bottom frame.
  EXPECT_EQ(cr.Width(), 396);
  EXPECT_EQ(cr.Height(), 271);
  // Taken away again, the form has its own frame back.
  delete k;
  // SWP_FRAMECHANGED makes the window recalculate its frame, so the client rectangle shows the
  // form's own frame again.
  SetWindowPos(f->Handle(), nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  GetClientRect(f->Handle(), &cr);
  EXPECT_NE(cr.Width(), 396);
  // After the delete, the form is no longer registered with the skin helper.
  EXPECT_EQ(TKxFormSkinHelperObj()->IndexOf(f), -1);
}

TEST_F(FormTest, TaskBarOptionsSetTheWindowStylesWhenShown) {
  TSkinned mainForm = MakeSkinned();
  // A main form is set so the other two forms are not the main one, which makes their task-bar
  // styles depend only on their options.
  Application->SetMainForm(mainForm.Form);
  TSkinned own = MakeSkinned(bsSizeable, TRect{520, 100, 900, 400},
                             [](TForm*, TKxSkinForm* k) { k->Options()->SetMinimizeToTaskbar(true); });
  TSkinned tool = MakeSkinned(bsSizeable, TRect{520, 420, 900, 700},
                              [](TForm*, TKxSkinForm* k) { k->Options()->SetHideInTaskbar(true); });
  EXPECT_TRUE(GetWindowLongPtr(own.Handle, GWL_EXSTYLE) & WS_EX_APPWINDOW);
  EXPECT_FALSE(GetWindowLongPtr(tool.Handle, GWL_EXSTYLE) & WS_EX_APPWINDOW);
  EXPECT_TRUE(GetWindowLongPtr(tool.Handle, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  // The system menu style goes from every skinned form; the caption and border styles with the
  // first frame painted.
  for (HWND h : {mainForm.Handle, own.Handle, tool.Handle}) {
    EXPECT_FALSE(GetWindowLongPtr(h, GWL_STYLE) & WS_SYSMENU);
    EXPECT_FALSE(GetWindowLongPtr(h, GWL_STYLE) & (WS_BORDER | WS_DLGFRAME));
  }
  // The main form is cleared so later tests do not see a main form that is about to be freed.
  Application->SetMainForm(nullptr);
}

TEST_F(FormTest, CursorOwnedByACaptionControlIsLeftAlone) {
  TSkinned s = MakeSkinned();
  HCURSOR hand = LoadCursor(nullptr, IDC_HAND);
  SetCursor(hand);
  // gHookedCursor set means a caption control owns the cursor, so WM_SETCURSOR over the caption
  // must leave the hand in place.
  gHookedCursor = true;
  SendMessage(s.Handle, WM_SETCURSOR, WPARAM(s.Handle), MAKELPARAM(HTCAPTION, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), hand);
  gHookedCursor = false;
  SendMessage(s.Handle, WM_SETCURSOR, WPARAM(s.Handle), MAKELPARAM(HTCAPTION, WM_MOUSEMOVE));
  // With the flag cleared, the form itself sets the arrow over the caption.
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
}

TEST_F(FormTest, EraseBackgroundPaintsOnlyWhenAskedTo) {
  TSkinned s = MakeSkinned();
  TBitmap32 target(50, 50);
  // Opaque black serves as a sentinel: any painting over it shows up as a change.
  target.Clear(0xFF000000u);
  HDC dc = CreateBitmap32DC(&target);
  // The message reports 1 (handled) even when nothing is drawn, because background erasing is off
  // by default.
  EXPECT_EQ(SendMessage(s.Handle, WM_ERASEBKGND, WPARAM(dc), 0), 1);
  EXPECT_EQ(target.Pixel(10, 10), 0xFF000000u);
  s.Skin->SetEraseBackGround(true);
  EXPECT_EQ(SendMessage(s.Handle, WM_ERASEBKGND, WPARAM(dc), 0), 1);
  DeleteDC(dc);
  // The colour background: client row 10 continues the gradient at window row 37.
  EXPECT_EQ(target.Pixel(10, 10), s.Skin->GetBackgroundPicture()->Pixel(10, 10));
  EXPECT_NE(target.Pixel(10, 10), 0xFF000000u);
}

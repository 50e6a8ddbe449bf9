// Shared fixture of the control tests that need only one borderless form of a known colour at a
// known place: controls made on it, their buffers after a repaint, and injected mouse steps.
#pragma once

#include <gtest/gtest.h>

#include "uKxSkinCtrls.h"
#include "vcl/Forms.h"
#include "win/Desktop.h"
#include "win/Windows.h"

class PlainFormTest : public ::testing::Test {
 protected:
  explicit PlainFormTest(TColor FormColor, int X = 100, int Y = 100) : FFormColor(FormColor), FX(X), FY(Y) {}

  void SetUp() override {
    kxwin::ResetWindowSystem();
    Form = new TForm(nullptr);
    Form->SetBorderStyle(bsNone);
    Form->SetColor(FFormColor);
    Form->SetBounds(FX, FY, 300, 200);
    Form->Show();
    kxwin::PumpMessages();
  }
  void TearDown() override {
    delete Form;
    kxwin::PumpMessages();
    kxwin::ResetWindowSystem();
  }
  template <class T>
  T* Make(int X, int Y, int W, int H) {
    T* c = new T(Form);
    c->SetParent(Form);
    c->SetBounds(X, Y, W, H);
    kxwin::PumpMessages();
    return c;
  }
  // The control's buffer after it repainted.
  static TBitmap32& Painted(TKxSkinCustomControl* C) {
    C->Invalidate();
    kxwin::PumpMessages();
    return *C->BackgroundPicture();
  }
  static void MoveOver(TControl* C, int X, int Y) {
    const TPoint p = C->ClientToScreen(Point(X, Y));
    kxwin::InjectMouseMove(p.X, p.Y);
    kxwin::PumpMessages();
  }
  // To a point of the form that no control covers.
  void MoveAway(int X = 295, int Y = 195) {
    kxwin::InjectMouseMove(Form->Left() + X, Form->Top() + Y);
    kxwin::PumpMessages();
  }
  static void ClickAt(TControl* C, int X, int Y) {
    const TPoint p = C->ClientToScreen(Point(X, Y));
    kxwin::InjectClick(p.X, p.Y);
    kxwin::PumpMessages();
  }

  TForm* Form = nullptr;

 private:
  TColor FFormColor;
  int FX, FY;
};

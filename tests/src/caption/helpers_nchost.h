// A small host window for caption-bar controls: a borderless form whose top TitleHeight pixels
// answer HTCAPTION, with a window procedure hook that keeps a list of caption-bar controls as the
// skinned form does (MM_ADDNCCTRL / MM_REMOVENCCTRL), paints the visible ones into a title bitmap,
// forwards non-client mouse moves to all of them and presses to the first visible one under the
// cursor, and records the system commands it receives.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gfx/Bitmap32.h"
#include "uKxSkinIntf.h"
#include "uKxSkinNCCtrlBase.h"
#include "vcl/Forms.h"
#include "win/Desktop.h"
#include "win/Windows.h"

class TNCTestHost {
 public:
  static constexpr int TitleHeight = 27;
  static constexpr TColor32 TitleColor = 0xFF202020u;

  // A shown borderless form at (X, Y) of W x H, hosting caption-bar controls.
  TNCTestHost(int X, int Y, int W, int H);
  // Detaches, then frees the form (and with it the controls it owns).
  ~TNCTestHost();
  // Takes the hook out, as a skinned-form component going away: the live entries are told they
  // have no host any more; none is freed. The form stays.
  void Detach();
  TNCTestHost(const TNCTestHost&) = delete;
  TNCTestHost& operator=(const TNCTestHost&) = delete;

  TForm* Form() const { return FForm; }
  HWND Handle() const { return FForm->Handle(); }
  // Clears the title bitmap and lets every visible control in the list paint itself.
  void PaintTitle();
  // Screen point of a point in window coordinates.
  int ScreenX(int X) const { return FForm->Left() + X; }
  int ScreenY(int Y) const { return FForm->Top() + Y; }
  // Forgets the form (a test freed it); the hook went with it.
  void FormGone() { FForm = nullptr; }

  std::vector<TKxSkinNCCtrlBase*> List;
  TBitmap32 Title;
  int Invalidates = 0;
  int AddRequests = 0;
  std::vector<WPARAM> SysCommands;
  // When false the host only records MM_ADDNCCTRL (a form without a skinned-form component).
  bool Accepting = true;
  // When true WM_SYSCOMMAND goes on to the form (it really closes, maximizes ...).
  bool PassSysCommands = true;

 private:
  void Hook(TMessage& M, const TWndMethod& Next);
  TForm* FForm;
  int FHookId = 0;
};

// Fixture: a clean window system per test and an image lookup that knows a few test strips:
//   "strip3"  30 x 10: three 10 x 10 frames, opaque red, green, blue;
//   "strip4"  40 x 10: the same plus a grey fourth frame;
//   "wide"    120 x 10: three 40 x 10 frames (red, green, blue).
// Every other name resolves in the default skin.
class NCTest : public ::testing::Test {
 protected:
  static constexpr TColor32 Red = 0xFFFF0000u, Green = 0xFF00FF00u, Blue = 0xFF0000FFu, Grey = 0xFF808080u;
  void SetUp() override;
  void TearDown() override;
  static void Pump() { kxwin::PumpMessages(); }
  static void MoveTo(int x, int y) {
    kxwin::InjectMouseMove(x, y);
    kxwin::PumpMessages();
  }
  static void Press(int x, int y) {
    kxwin::InjectMouseButton(kxwin::MouseButton::Left, true, x, y);
    kxwin::PumpMessages();
  }
  static void Release(int x, int y) {
    kxwin::InjectMouseButton(kxwin::MouseButton::Left, false, x, y);
    kxwin::PumpMessages();
  }
  // A host owned by the fixture (freed in TearDown after its form).
  TNCTestHost* MakeHost(int X = 100, int Y = 100, int W = 400, int H = 300);
  std::vector<TNCTestHost*> Hosts;
  TKxSkinImage Strip3, Strip4, Wide;
};

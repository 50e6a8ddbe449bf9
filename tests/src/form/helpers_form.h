// Shared fixture of the skinned-form tests: a headless desktop (1024 x 768, a 30-pixel task bar,
// optionally more monitors), skinned forms at known places, hit tests and window pixels.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/Host.h"
#include "uKxSkinForm.h"
#include "vcl/Forms.h"
#include "win/Desktop.h"
#include "win/Windows.h"

class FormTest : public ::testing::Test {
 protected:
  struct TSkinned {
    TForm* Form = nullptr;
    TKxSkinForm* Skin = nullptr;
    HWND Handle = nullptr;
  };

  void SetUp() override;
  void TearDown() override;

  // A skinned form with the given border style and window rectangle, shown and settled (the show
  // masking is over). Setup runs after the component is created and before the form is shown.
  TSkinned MakeSkinned(TBorderStyle Style = bsSizeable, TRect Bounds = TRect{100, 100, 500, 400},
                       const std::function<void(TForm*, TKxSkinForm*)>& Setup = {});
  // Lets posted messages and the short form timers run (virtual clock).
  void Settle(std::uint64_t Ms = 120) { Host->Step(Ms); }
  static TRect WindowRect(HWND h);
  // WM_NCHITTEST for a point relative to the window's top-left.
  static int HitTest(HWND h, int X, int Y);
  // The window as composed for the screen (its surface with children), window-rect size.
  static void Capture(HWND h, TBitmap32& Out);
  // Pixel of the composed desktop (regions and alpha applied).
  TColor32 Screen(int X, int Y) { return Host->PixelAt(X, Y); }
  // Writes the window to /tmp/form/<name>.png (for looking at).
  void SavePng(HWND h, const std::string& Name);

  kxhost::TDesktopOptions Desk;
  std::unique_ptr<kxhost::THeadlessHost> Host;
  std::vector<TCustomForm*> Owned;
};

// Reads the skinned form's show masking and size-move state (friend of TKxSkinForm).
struct TKxSkinFormTestProbe {
  static bool Masking(const TKxSkinForm& S) { return S.FMasking; }
  static bool InSizeMove(const TKxSkinForm& S) { return S.FInSizeMove; }
};

// Channel distance of two colours (max over R, G, B).
int ColorDistance(TColor32 A, TColor32 B);

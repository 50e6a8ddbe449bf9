/*
 * Gives each skinned-form test a fresh window system and headless host, then builds forms on them.
 * MakeSkinned creates a form with its skin component, shows it and settles it; the fixture keeps
 * the form in Owned and deletes it in TearDown. The static helpers read window rectangles,
 * hit-test codes and composed pixels.
 */
#include "helpers_form.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "gfx/Color32.h"
#include "uKxSkinResManager.h"

void FormTest::SetUp() {
  kxwin::ResetWindowSystem();
  Host = std::make_unique<kxhost::THeadlessHost>(Desk);
  Application->ResetTerminated();
  Application->SetMainForm(nullptr);
  TKxSkinResManagerObj();  // the default skin images (caption buttons)
}

void FormTest::TearDown() {
  // The forms are deleted before the queue is pumped and the host is reset, so any messages they
  // post while closing still run against a live host.
  for (TCustomForm* f : Owned) delete f;
  Owned.clear();
  kxwin::PumpMessages();
  Host.reset();
  Application->ResetTerminated();
  Application->SetMainForm(nullptr);
  kxwin::ResetWindowSystem();
}

FormTest::TSkinned FormTest::MakeSkinned(TBorderStyle Style, TRect Bounds,
                                         const std::function<void(TForm*, TKxSkinForm*)>& Setup) {
  auto* f = new TForm(nullptr);
  Owned.push_back(f);
  f->SetBorderStyle(Style);
  f->SetBounds(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
  auto* s = new TKxSkinForm(f);
  if (Setup) Setup(f, s);
  f->Show();
  Settle();
  return TSkinned{f, s, f->Handle()};
}

TRect FormTest::WindowRect(HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  return r;
}

int FormTest::HitTest(HWND h, int X, int Y) {
  TRect r = WindowRect(h);
  // WM_NCHITTEST takes screen coordinates, so the relative point is added to the window's top-left
  // corner.
  return int(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(r.Left + X, r.Top + Y)));
}

void FormTest::Capture(HWND h, TBitmap32& Out) { kxwin::ComposeWindow(h, Out); }

void FormTest::SavePng(HWND h, const std::string& Name) {
  ::mkdir("/tmp/form", 0755);
  Host->SaveWindowPNG(h, "/tmp/form/" + Name + ".png");
}

int ColorDistance(TColor32 A, TColor32 B) {
  // The largest single-channel difference; alpha is ignored.
  return std::max({std::abs(RedComponent(A) - RedComponent(B)), std::abs(GreenComponent(A) - GreenComponent(B)),
                   std::abs(BlueComponent(A) - BlueComponent(B))});
}

// Shared fixture of the skinned-control base and button tests: a clean window system per test,
// forms at known places, injected input, a message counter and a skin image lookup that serves
// small test strips of solid-colour frames.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gfx/Codecs.h"
#include "uKxSkinIntf.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "win/Desktop.h"
#include "win/Windows.h"

class SkinCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kxwin::ResetWindowSystem();
    kxwin::SetIdleHandler(nullptr);
    Application->ResetTerminated();
    Application->SetMainForm(nullptr);
    SetKxImageLookup([this](const TKxResID& id, bool) -> TKxSkinImage* {
      auto it = Strips.find(id);
      return it == Strips.end() ? nullptr : it->second.get();
    });
    gResVersion++;
  }
  void TearDown() override {
    for (TCustomForm* f : Owned) delete f;
    Owned.clear();
    kxwin::SetIdleHandler(nullptr);
    kxwin::PumpMessages();
    SetKxImageLookup(nullptr);
    gResVersion++;
    Application->ResetTerminated();
    Application->SetMainForm(nullptr);
    kxwin::ResetWindowSystem();
  }
  TForm* MakeForm(int X = 100, int Y = 100, int W = 400, int H = 300) {
    auto* f = new TForm(nullptr);
    Owned.push_back(f);
    f->SetBorderStyle(bsNone);
    f->SetBounds(X, Y, W, H);
    f->Show();
    kxwin::PumpMessages();
    return f;
  }
  void Forget(TCustomForm* f) { std::erase(Owned, f); }
  static void Pump() { kxwin::PumpMessages(); }
  // Paints every pending window now.
  static void Paint() {
    kxwin::PumpMessages();
    kxwin::PumpMessages();
  }
  static void MoveTo(int x, int y) {
    kxwin::InjectMouseMove(x, y);
    kxwin::PumpMessages();
  }
  static void Down(int x, int y) {
    kxwin::InjectMouseButton(kxwin::MouseButton::Left, true, x, y);
    kxwin::PumpMessages();
  }
  static void Up(int x, int y) {
    kxwin::InjectMouseButton(kxwin::MouseButton::Left, false, x, y);
    kxwin::PumpMessages();
  }
  static void ClickAt(int x, int y) {
    MoveTo(x, y);
    Down(x, y);
    Up(x, y);
  }
  static void KeyDown(int vk) {
    kxwin::InjectKey(vk, true);
    kxwin::PumpMessages();
  }
  static void KeyUp(int vk) {
    kxwin::InjectKey(vk, false);
    kxwin::PumpMessages();
  }
  static void Key(int vk) {
    kxwin::InjectKeyPress(vk);
    kxwin::PumpMessages();
  }
  // The centre of a control in screen coordinates.
  static TPoint Centre(TControl* c) { return c->ClientToScreen(TPoint{c->Width() / 2, c->Height() / 2}); }

  // A strip of Count frames side by side, frame i filled with Colors[i] (W x H each).
  void AddStrip(const std::string& Name, int W, int H, const std::vector<TColor32>& Colors) {
    auto img = std::make_unique<TKxSkinImage>(W * int(Colors.size()), H);
    for (std::size_t i = 0; i < Colors.size(); ++i)
      img->FillRect(int(i) * W, 0, int(i + 1) * W, H, Colors[i]);
    Strips[Name] = std::move(img);
    gResVersion++;
  }

  // Writes a picture for a person to look at (under /tmp/ctrlbase).
  static void SavePng(const TBitmap32& B, const std::string& Name) {
    std::filesystem::create_directories("/tmp/ctrlbase");
    SavePNG(B, "/tmp/ctrlbase/" + Name + ".png", false);
  }

  std::vector<TCustomForm*> Owned;
  std::map<std::string, std::unique_ptr<TKxSkinImage>> Strips;
};

// Counts the messages a control receives through its window procedure chain.
struct TMsgCounter {
  TControl* Control;
  UINT Msg;
  int Count = 0;
  int Id;
  TMsgCounter(TControl* c, UINT m) : Control(c), Msg(m) {
    Id = c->HookWindowProc([this](TMessage& M, const TWndMethod& Next) {
      if (M.Msg == Msg) ++Count;
      Next(M);
    });
  }
  ~TMsgCounter() { Control->UnhookWindowProc(Id); }
  TMsgCounter(const TMsgCounter&) = delete;
  TMsgCounter& operator=(const TMsgCounter&) = delete;
};

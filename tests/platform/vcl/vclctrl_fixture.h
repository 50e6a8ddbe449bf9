// Shared fixture of the control, form and menu tests: a clean window system and application per
// test, input injection helpers and a message recorder hooked into a control's window procedure.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "win/Desktop.h"
#include "win/Windows.h"

class VclTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kxwin::ResetWindowSystem();
    kxwin::SetIdleHandler(nullptr);
    Application->ResetTerminated();
    Application->SetMainForm(nullptr);
  }
  void TearDown() override {
    for (TCustomForm* f : Owned) delete f;
    Owned.clear();
    kxwin::SetIdleHandler(nullptr);
    kxwin::PumpMessages();
    Application->ResetTerminated();
    Application->SetMainForm(nullptr);
    kxwin::ResetWindowSystem();
  }
  // A shown form at a known place, freed after the test.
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
  static void MoveTo(int x, int y) {
    kxwin::InjectMouseMove(x, y);
    kxwin::PumpMessages();
  }
  static void ClickAt(int x, int y) {
    kxwin::InjectClick(x, y);
    kxwin::PumpMessages();
  }
  static void Key(int vk) {
    kxwin::InjectKeyPress(vk);
    kxwin::PumpMessages();
  }
  std::vector<TCustomForm*> Owned;
};

// Records the CM_/WM_ messages a control receives (through its window procedure chain).
struct TMsgLog {
  struct Entry {
    TControl* Control;
    UINT Msg;
    LPARAM LParam;
  };
  std::vector<Entry> Log;
  std::vector<int> Ids;
  std::vector<TControl*> Controls;
  void Watch(TControl* c) {
    Controls.push_back(c);
    Ids.push_back(c->HookWindowProc([this, c](TMessage& M, const TWndMethod& Next) {
      Log.push_back({c, M.Msg, M.LParam});
      Next(M);
    }));
  }
  ~TMsgLog() {
    for (std::size_t i = 0; i < Controls.size(); ++i) Controls[i]->UnhookWindowProc(Ids[i]);
  }
  // Messages in [lo, hi] as "Name:MSG" strings (name of the control, message name from the table).
  std::vector<std::string> Seq(const std::vector<UINT>& keep) const {
    std::vector<std::string> r;
    for (auto& e : Log)
      if (std::find(keep.begin(), keep.end(), e.Msg) != keep.end()) r.push_back(e.Control->Name() + ":" + Name(e.Msg, e.LParam));
    return r;
  }
  static std::string Name(UINT m, LPARAM l) {
    auto arg = [l] { return l ? std::string("(") + reinterpret_cast<TControl*>(l)->Name() + ")" : std::string(); };
    switch (m) {
      case CM_ENABLEDCHANGED: return "ENABLEDCHANGED";
      case CM_VISIBLECHANGED: return "VISIBLECHANGED";
      case CM_SHOWINGCHANGED: return "SHOWINGCHANGED";
      case CM_FONTCHANGED: return "FONTCHANGED";
      case CM_PARENTFONTCHANGED: return "PARENTFONTCHANGED";
      case CM_COLORCHANGED: return "COLORCHANGED";
      case CM_PARENTCOLORCHANGED: return "PARENTCOLORCHANGED";
      case CM_TEXTCHANGED: return "TEXTCHANGED";
      case CM_MOUSEENTER: return "MOUSEENTER" + arg();
      case CM_MOUSELEAVE: return "MOUSELEAVE" + arg();
      case CM_ENTER: return "ENTER";
      case CM_EXIT: return "EXIT";
      case CM_FOCUSCHANGED: return "FOCUSCHANGED" + arg();
      case CM_CONTROLLISTCHANGE: return "CONTROLLISTCHANGE";
      default: return std::to_string(m);
    }
  }
  void Clear() { Log.clear(); }
};

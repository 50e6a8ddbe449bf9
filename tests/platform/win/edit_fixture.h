// A parent window holding one "Edit" control with the focus, keys with modifiers, and the
// notifications the parent received.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "gfx/Text.h"
#include "helpers_win.h"
#include "win/TextDraw.h"
#include "win/Edit.h"

class EditTest : public WinTest {
 protected:
  static constexpr int kId = 7;
  void Make(DWORD style, const char* text, TRect r = TRect{10, 10, 310, 190}) {
    if (Parent) DestroyWindow(Parent);
    Parent = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, TRect{50, 50, 450, 350});
    Edit = CreateWindowEx(0, "Edit", text, WS_CHILD | WS_VISIBLE | style, r.Left, r.Top, r.Width(), r.Height(),
                          Parent, reinterpret_cast<HMENU>(std::uintptr_t(kId)), nullptr, nullptr);
    ASSERT_NE(Edit, nullptr);
    SetFocus(Edit);
    kxwin::PumpMessages();
    Rec().Clear();
  }
  void Key(int vk, bool shift = false, bool ctrl = false) {
    if (shift) kxwin::InjectKey(VK_SHIFT, true);
    if (ctrl) kxwin::InjectKey(VK_CONTROL, true);
    kxwin::InjectKey(vk, true);
    kxwin::InjectKey(vk, false);
    if (ctrl) kxwin::InjectKey(VK_CONTROL, false);
    if (shift) kxwin::InjectKey(VK_SHIFT, false);
    kxwin::PumpMessages();
  }
  void Type(const char* s) {
    kxwin::InjectText(s);
    kxwin::PumpMessages();
  }
  std::string Text() const { return GetWindowTextStr(Edit); }
  std::pair<int, int> Sel() const {
    DWORD a = 0, b = 0;
    SendMessage(Edit, EM_GETSEL, WPARAM(&a), LPARAM(&b));
    return {int(a), int(b)};
  }
  // EN_ codes the parent got from the edit, in order.
  std::vector<WORD> Notes() const {
    std::vector<WORD> out;
    for (const auto& m : Rec().Log)
      if (m.Hwnd == Parent && m.Msg == WM_COMMAND && m.LParam == LPARAM(Edit)) {
        EXPECT_EQ(LOWORD(m.WParam), kId);
        out.push_back(HIWORD(m.WParam));
      }
    return out;
  }
  // The font an edit without WM_SETFONT measures and draws with: the stock GUI font.
  static TFontDesc EditFont() { return kxwin::FontDescOf(HFONT(GetStockObject(DEFAULT_GUI_FONT))); }
  HWND Parent = nullptr, Edit = nullptr;
};

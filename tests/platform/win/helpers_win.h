// Shared fixture for the window-system tests: a clean window system per test and a window class
// whose procedure records every message and can be overridden per test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "win/Desktop.h"
#include "win/Windows.h"

struct RecordedMsg {
  HWND Hwnd;
  UINT Msg;
  WPARAM WParam;
  LPARAM LParam;
  UINT SwpFlags;  // WINDOWPOS flags for WM_WINDOWPOSCHANGING/CHANGED
};

// The recording class "KxTestWnd" (CS_DBLCLKS, white background).
struct Recorder {
  std::vector<RecordedMsg> Log;
  // Return a value to answer the message instead of DefWindowProc.
  std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> Override;
  void Clear() { Log.clear(); }
  // Message ids for hwnd, keeping only those in `keep` (all when empty).
  std::vector<UINT> Ids(HWND hwnd, const std::set<UINT>& keep = {}) const;
  int Count(HWND hwnd, UINT msg) const;
  const RecordedMsg* Last(HWND hwnd, UINT msg) const;
};
Recorder& Rec();
LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
const char* TestClass();
HWND MakeWindow(DWORD style, DWORD exStyle, TRect r, HWND parent = nullptr, const char* text = "test");
std::string MsgName(UINT m);
std::string Names(const std::vector<UINT>& ids);

class WinTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

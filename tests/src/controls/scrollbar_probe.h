// The test probes of the scroll bar and the scroll box: the inner state they keep to themselves.
#pragma once

#include "uKxSkinScrollBar.h"

struct TKxSkinScrollBarTestProbe {
  static int ActiveButton(const TKxSkinScrollBar& B) { return B.ActiveButton; }
  static int CaptureButton(const TKxSkinScrollBar& B) { return B.CaptureButton; }
  static bool WaitMode(const TKxSkinScrollBar& B) { return B.WaitMode; }
  static bool MouseInClientRect(const TKxSkinScrollBar& B) { return B.FMouseInClientRect; }
  static int Offset1(const TKxSkinScrollBar& B) { return B.Offset1; }
  static int Offset2(const TKxSkinScrollBar& B) { return B.Offset2; }
  static int BOffset(const TKxSkinScrollBar& B) { return B.BOffset; }
};

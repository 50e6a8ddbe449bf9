// The test probes of the controls: read inner state that the controls keep to themselves. A class
// names its probe (<Class>TestProbe) its friend; only tests define the probes.
#pragma once

#include <vector>

#include "uKxCustomButton.h"
#include "uKxSkinButton.h"
#include "uKxSkinCtrls.h"
#include "uKxSkinExpandBox.h"
#include "uKxSkinGroupControls.h"
#include "uKxSkinSwitchButton.h"

// Exposes whether the body drawing is stopped and how many bodies have been drawn, so a test can
// count repaints.
struct TKxSkinCustomControlTestProbe {
  static bool StopDrawBody(const TKxSkinCustomControl& C) { return C.FStopDrawBody; }
  static int BodiesDrawn(const TKxSkinCustomControl& C) { return C.FDrawBodyCount; }
};

struct TKxSkinCustomLayerControlTestProbe {
  static bool RedrawBackground(const TKxSkinCustomLayerControl& C) { return C.FRedrawBackground; }
};

struct TKxSkinCustomButtonTestProbe {
  static bool MouseIn(const TKxSkinCustomButton& B) { return B.FMouseIn; }
  static bool MouseDown(const TKxSkinCustomButton& B) { return B.FMouseDown; }
  static bool Active(const TKxSkinCustomButton& B) { return B.FActive; }
  static TKxButtonFace CurrentFace(const TKxSkinCustomButton& B) { return B.CurrentFace(); }
  static bool MouseInDropdownMenuRect(const TKxSkinCustomButton& B) { return B.FMouseInDropdownMenuRect; }
  static bool PressedInDropdownMenuRect(const TKxSkinCustomButton& B) { return B.FPressedInDropdownMenuRect; }
};

struct TKxSkinAnimateButtonTestProbe {
  // The frame count is the size of FDynImg, cast to int.
  static int FrameCount(const TKxSkinAnimateButton& B) { return int(B.FDynImg.size()); }
  static int CurrentFrame(const TKxSkinAnimateButton& B) { return B.CurrentFrame(); }
  // Returns the button's own timer pointer as it is; the probe does not own it and may return
  // null.
  static TTimer* Timer(const TKxSkinAnimateButton& B) { return B.FTimer; }
};

struct TKxURLButtonTestProbe {
  static bool MouseIn(const TKxURLButton& B) { return B.FMouseIn; }
};

struct TKxSkinSwitchButtonTestProbe {
  static bool MouseDown(const TKxSkinSwitchButton& B) { return B.FMouseDown; }
};

struct TKxSkinExpandBoxTestProbe {
  // Reads the stored expanded height, which a test can compare with the box's current height.
  static int ExpandedHeight(const TKxSkinExpandBox& B) { return B.FExpandedHeight; }
};

struct TKxSkinCustomGroupControlsTestProbe {
  // Returns the hot item index exactly as stored, with no range check against ItemsRect.
  static int HotItemIndex(const TKxSkinCustomGroupControls& G) { return G.FHotItemIndex; }
  // The reference points into the control's own vector, so it must not be kept after the control
  // is destroyed.
  static const std::vector<TRect>& ItemsRect(const TKxSkinCustomGroupControls& G) { return G.FItemsRect; }
};

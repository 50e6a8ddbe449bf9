// Caption images and labels on the skinned form: a press reaches them only when they act as drag
// handles (CaptureMouse), and the form answers the frame width caption images shift by when the
// form is maximised.
#include "helpers_form.h"
#include "uKxSkinNCImage.h"
#include "uKxSkinNCLabel.h"

namespace {

struct THandleCase {
  bool Image;    // an image, else a label
  bool Capture;  // CaptureMouse
};

class CaptionHandleTest : public FormTest, public ::testing::WithParamInterface<THandleCase> {};

TEST_P(CaptionHandleTest, APressReachesImagesAndLabelsOnlyAsDragHandles) {
  const THandleCase c = GetParam();
  TSkinned s = MakeSkinned();
  TKxSkinNCCtrlBase* ctrl = nullptr;
  if (c.Image) {
    auto* img = new TKxSkinNCImage(s.Form);
    img->SetPicture("KxSkinSearch_icon");
    img->SetCaptureMouse(c.Capture);
    ctrl = img;
  } else {
    auto* lbl = new TKxSkinNCLabel(s.Form);
    lbl->SetCaption("Title");
    lbl->SetCaptureMouse(c.Capture);
    ctrl = lbl;
  }
  ctrl->Pos()->SetXValue(40);
  ctrl->Pos()->SetYValue(6);
  int downs = 0;
  ctrl->OnLMouseDown = [&](TObject*) { ++downs; };
  Settle(250);
  ASSERT_EQ(s.Skin->NCCtrlList().size(), 1u);

  const TRect r = ctrl->ClientRect();
  ASSERT_GT(r.Width(), 0);
  const TRect before = WindowRect(s.Handle);
  const int x = before.Left + (r.Left + r.Right) / 2, y = before.Top + (r.Top + r.Bottom) / 2;
  Host->MouseMove(x, y);
  Host->RunScript();
  Settle(150);  // the hover timer marks the control as under the cursor
  Host->MouseDown(x, y);
  Host->MouseMove(x + 15, y + 10);
  Host->MouseMove(x + 30, y + 20);
  Host->MouseUp(x + 30, y + 20);
  Host->RunScript();
  Settle();
  EXPECT_EQ(downs, c.Capture ? 1 : 0);
  // Either way the window moves with the mouse: the handle drags it, or the bare caption does.
  EXPECT_EQ(WindowRect(s.Handle).Left, before.Left + 30);
  EXPECT_EQ(WindowRect(s.Handle).Top, before.Top + 20);
}

INSTANTIATE_TEST_SUITE_P(Handles, CaptionHandleTest,
                         ::testing::Values(THandleCase{true, true}, THandleCase{true, false},
                                           THandleCase{false, true}, THandleCase{false, false}));

}  // namespace

TEST_F(FormTest, TheFormAnswersTheFrameWidthItHadBeforeMaximising) {
  TSkinned s = MakeSkinned();
  EXPECT_EQ(KxNCSavedFrameWidth(s.Skin), s.Skin->OldFramWidth());
  TObject other;
  EXPECT_EQ(KxNCSavedFrameWidth(&other), -1);
}

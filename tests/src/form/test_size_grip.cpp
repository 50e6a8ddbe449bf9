// The size grip on a form of the headless desktop: its defaults, the grip mark in its buffer, and a
// press that sizes the form from its bottom-right corner (not on a maximised form).
#include <vector>

#include "gfx/Bitmap32.h"
#include "helpers_form.h"
#include "uKxSkinResManager.h"
#include "uKxSkinSizeGrip.h"
#include "vcl/Streaming.h"

namespace {

class SizeGripTest : public FormTest {
 protected:
  struct TGripped {
    TForm* Form = nullptr;
    TKxSkinSizeGrip* Grip = nullptr;
  };

  // A plain sizeable form with a grip in the bottom-right corner of its client area.
  TGripped MakeGripped(TRect Bounds = TRect{100, 100, 500, 400}) {
    auto* f = new TForm(nullptr);
    Owned.push_back(f);
    f->SetBounds(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
    auto* g = new TKxSkinSizeGrip(f);
    g->SetParent(f);
    g->SetTransparent(false);  // a white body: the mark is easy to find
    g->SetLeft(f->ClientWidth() - g->Width());
    g->SetTop(f->ClientHeight() - g->Height());
    f->Show();
    Settle();
    return TGripped{f, g};
  }

  static std::vector<TColor32> Pixels(TKxSkinSizeGrip* G) {
    G->Repaint();
    TBitmap32* b = G->BackgroundPicture();
    std::vector<TColor32> v;
    if (!b) return v;
    for (int y = 0; y < b->Height(); ++y)
      for (int x = 0; x < b->Width(); ++x) v.push_back(b->Pixel(x, y));
    return v;
  }

  static TPoint ScreenCentre(TKxSkinSizeGrip* G) { return G->ClientToScreen(TPoint{10, 10}); }
};

}  // namespace

TEST_F(SizeGripTest, Defaults) {
  TGripped g = MakeGripped();
  EXPECT_EQ(g.Grip->Width(), 20);
  EXPECT_EQ(g.Grip->Height(), 20);
  EXPECT_EQ(g.Grip->Cursor(), crSizeNWSE);
  EXPECT_EQ(g.Grip->Anchors(), (TAnchors{akRight, akBottom}));
  EXPECT_TRUE(g.Grip->AutoInvalidate());
  EXPECT_EQ(g.Grip->Image(), "KxSkinDrag_flag");
  EXPECT_TRUE(g.Grip->Dragged());
  EXPECT_EQ(g.Grip->DestForm(), g.Form);
}

TEST_F(SizeGripTest, DrawsTheMarkOneSpaceFromTheCorner) {
  TGripped g = MakeGripped();
  const std::vector<TColor32> withMark = Pixels(g.Grip);
  g.Grip->SetImage("");
  const std::vector<TColor32> bare = Pixels(g.Grip);
  ASSERT_EQ(bare.size(), 400u);
  EXPECT_NE(withMark, bare);

  // The mark is the 8 x 8 picture drawn at (11, 11) with its own draw mode.
  TKxSkinImage* pic = TKxSkinResManagerObj()->GetImageByName("KxSkinDrag_flag", true);
  ASSERT_TRUE(pic);
  ASSERT_EQ(pic->Width(), 8);
  ASSERT_EQ(pic->Height(), 8);
  TBitmap32 expected(20, 20);
  for (int i = 0; i < 400; ++i) expected.SetPixel(i % 20, i / 20, bare[std::size_t(i)]);
  pic->DrawTo(expected, 11, 11);
  std::vector<TColor32> e;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) e.push_back(expected.Pixel(x, y));
  EXPECT_EQ(withMark, e);

  // An unknown picture draws nothing.
  g.Grip->SetImage("no such picture");
  EXPECT_EQ(Pixels(g.Grip), bare);
}

TEST_F(SizeGripTest, APressSizesTheFormFromItsBottomRightCorner) {
  TGripped g = MakeGripped();
  const TPoint p = ScreenCentre(g.Grip);
  Host->MouseMove(p.X, p.Y);
  Host->MouseDown(p.X, p.Y);
  Host->MouseMove(p.X + 20, p.Y + 10);
  Host->MouseMove(p.X + 45, p.Y + 30);
  Host->MouseUp(p.X + 45, p.Y + 30);
  Host->RunScript();
  EXPECT_EQ(WindowRect(g.Form->Handle()), (TRect{100, 100, 545, 430}));
  // The grip stays in the corner.
  EXPECT_EQ(g.Grip->Left(), g.Form->ClientWidth() - 20);
  EXPECT_EQ(g.Grip->Top(), g.Form->ClientHeight() - 20);
}

TEST_F(SizeGripTest, OnAMaximisedFormTheGripIsAnOrdinaryControl) {
  TGripped g = MakeGripped();
  int presses = 0;
  g.Grip->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++presses; };
  const std::vector<TColor32> live = Pixels(g.Grip);
  g.Form->SetWindowState(wsMaximized);
  Settle();
  const std::vector<TColor32> maximised = Pixels(g.Grip);
  EXPECT_FALSE(g.Grip->Dragged());
  EXPECT_NE(maximised, live);
  g.Grip->SetImage("");
  EXPECT_EQ(Pixels(g.Grip), maximised);  // no mark either way
  g.Grip->SetImage("KxSkinDrag_flag");

  const TRect before = WindowRect(g.Form->Handle());
  const TPoint p = ScreenCentre(g.Grip);
  Host->MouseMove(p.X, p.Y);
  Host->MouseDown(p.X, p.Y);
  Host->MouseMove(p.X - 40, p.Y - 40);
  Host->MouseUp(p.X - 40, p.Y - 40);
  Host->RunScript();
  EXPECT_EQ(WindowRect(g.Form->Handle()), before);
  EXPECT_EQ(presses, 1);

  // Restored, the grip is live again and a press no longer reaches the control's handler.
  g.Form->SetWindowState(wsNormal);
  Settle();
  EXPECT_EQ(Pixels(g.Grip), live);
  EXPECT_TRUE(g.Grip->Dragged());
  const TPoint q = ScreenCentre(g.Grip);
  Host->MouseMove(q.X, q.Y);
  Host->MouseDown(q.X, q.Y);
  Host->MouseUp(q.X, q.Y);
  Host->RunScript();
  EXPECT_EQ(presses, 1);
}

TEST_F(SizeGripTest, AStoredFormKeepsAChangedImage) {
  RegisterKxSkinSizeGripClasses();
  TForm src(nullptr);
  src.SetName("Form1");
  auto* g = new TKxSkinSizeGrip(&src);
  g->SetName("Grip1");
  g->SetParent(&src);
  EXPECT_EQ(ComponentToText(&src).find("Image"), std::string::npos);
  g->SetImage("KxSkinBtn_close");
  const std::string text = ComponentToText(&src);

  TForm dst(nullptr);
  ReadComponentFromText(text, &dst);
  auto* h = dynamic_cast<TKxSkinSizeGrip*>(dst.FindComponent("Grip1"));
  ASSERT_TRUE(h) << text;
  EXPECT_EQ(h->Image(), "KxSkinBtn_close");
  EXPECT_EQ(h->Anchors(), (TAnchors{akRight, akBottom}));
  EXPECT_EQ(h->Width(), 20);
}

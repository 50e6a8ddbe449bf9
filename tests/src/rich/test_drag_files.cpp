// The file drop target: what a drop hands the application (exact text and list, names of any
// length and with any characters), the overlay's life over a drag with two targets (normal, hot on
// enter, normal on leave, gone on drop; one target freed mid-drag), and the failure paths.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "frmDragFilesLayer.h"
#include "uKxSkinDragFiles.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "win/Desktop.h"
#include "win/DragDrop.h"
#include "win/Windows.h"

namespace {

constexpr TColor kNormal = TColor(0x000FC4F1), kHot = TColor(0x0071CC2F);

class DragFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kxwin::ResetWindowSystem();
    Form = new TForm(nullptr);
    Form->SetBorderStyle(bsNone);
    Form->SetBounds(100, 100, 400, 300);
    Panel1 = MakePanel(10, 10);
    Panel2 = MakePanel(210, 10);
    Form->Show();
    kxwin::PumpMessages();
    A = Bind(Panel1, Files1, Text1, Calls1);
    B = Bind(Panel2, Files2, Text2, Calls2);
  }
  void TearDown() override {
    kxwin::FileDragCancel();
    delete Form;
    kxwin::PumpMessages();
    kxwin::ResetWindowSystem();
  }
  TPanel* MakePanel(int X, int Y) {
    auto* p = new TPanel(Form);
    p->SetParent(Form);
    p->SetBounds(X, Y, 180, 280);
    return p;
  }
  TKxSkinDragFile* Bind(TPanel* P, std::vector<std::string>& Files, std::string& Text, int& Calls) {
    auto* d = new TKxSkinDragFile(Form);
    d->SetBindingControl(P);
    d->OnDragFiles = [&Text, &Calls](TObject*, const std::string& t) {
      Text = t;
      ++Calls;
    };
    d->OnDragFileList = [&Files](TObject*, const std::vector<std::string>& f) { Files = f; };
    return d;
  }
  static POINT Inside(TControl* C) {
    const TPoint p = C->ClientToScreen(TPoint{C->Width() / 2, C->Height() / 2});
    return POINT{p.X, p.Y};
  }
  POINT OnFormOutsidePanels() const { return POINT{Form->Left() + 200, Form->Top() + 295}; }
  // Visible overlays on the desktop.
  static int VisibleOverlays() {
    int n = 0;
    for (const auto& t : kxwin::EnumTopLevel())
      if (t.Visible && GetClassNameStr(t.Handle) == "TDragFilesLayerForm") ++n;
    return n;
  }
  // The overlay's frame colour: a pixel inside the first dash of its top edge.
  static TColor32 FrameColour(TKxSkinDragFile* D) { return D->Layer()->Picture().Pixel(3, 1); }

 public:
  TForm* Form = nullptr;
  TPanel *Panel1 = nullptr, *Panel2 = nullptr;
  TKxSkinDragFile *A = nullptr, *B = nullptr;
  std::vector<std::string> Files1, Files2;
  std::string Text1, Text2;
  int Calls1 = 0, Calls2 = 0;
};

TEST_F(DragFilesTest, DropGivesTheExactTextAndList) {
  const std::string longName = "/data/" + std::string(994, 'n');  // 1,000 bytes
  ASSERT_EQ(longName.size(), 1000u);
  const std::vector<std::vector<std::string>> drops = {
      {"/tmp/one.txt"},
      {longName, "/tmp/报告 2026.txt", "/tmp/\xF0\x9F\x98\x80 smile.png"},
      {"/tmp/line\nbreak.txt", "/tmp/after.txt"},
  };
  for (const auto& files : drops) {
    SCOPED_TRACE(files.front().substr(0, 20));
    Calls1 = Calls2 = 0;
    kxwin::DropFiles(files, Inside(Panel1));
    kxwin::PumpMessages();
    std::string want;
    for (const auto& f : files) want += f + "\r\n";
    EXPECT_EQ(Calls1, 1);
    EXPECT_EQ(Text1, want);
    EXPECT_EQ(Files1, files);
    EXPECT_EQ(A->DroppedFiles(), files);
    EXPECT_EQ(Calls2, 0);
    EXPECT_EQ(A->Layer(), nullptr);
  }
}

TEST_F(DragFilesTest, OverlayFollowsTheDragOverTwoTargets) {
  const kxwin::HandleCounts start = kxwin::CountHandles();
  ASSERT_TRUE(kxwin::BeginFileDrag({"/tmp/a.txt"}));
  kxwin::PumpMessages();  // the shell's drag image appears: both targets show their overlay
  ASSERT_NE(A->Layer(), nullptr);
  ASSERT_NE(B->Layer(), nullptr);
  EXPECT_EQ(VisibleOverlays(), 2);
  EXPECT_EQ(A->HighLightDotLineColor(), kNormal);
  EXPECT_EQ(FrameColour(A), Color32(kNormal));
  // Over the control's client area, click-through, per-pixel alpha.
  const TPoint o = Panel1->ClientOrigin();
  EXPECT_EQ(A->Layer()->BoundsRect(), (TRect{o.X, o.Y, o.X + 180, o.Y + 280}));
  for (const auto& t : kxwin::EnumTopLevel())
    if (t.Handle == A->Layer()->Handle()) {
      EXPECT_TRUE(t.ClickThrough);
      EXPECT_TRUE(t.PerPixelAlpha);
    }
  EXPECT_EQ(WindowFromPoint(Inside(Panel1)), Panel1->Handle());

  kxwin::FileDragMove(Inside(Panel1));  // enter: hot
  kxwin::PumpMessages();
  ASSERT_NE(A->Layer(), nullptr);
  EXPECT_EQ(FrameColour(A), Color32(kHot));
  EXPECT_EQ(FrameColour(B), Color32(kNormal));
  EXPECT_EQ(VisibleOverlays(), 2);  // the fresh overlay replaced the old one

  kxwin::FileDragMove(OnFormOutsidePanels());  // leave: normal again
  kxwin::PumpMessages();
  ASSERT_NE(A->Layer(), nullptr);
  EXPECT_EQ(FrameColour(A), Color32(kNormal));

  kxwin::FileDragMove(Inside(Panel1));
  kxwin::FileDragDrop(Inside(Panel1));  // drop: A's overlay goes at once
  kxwin::PumpMessages();
  EXPECT_EQ(A->Layer(), nullptr);
  EXPECT_EQ(Calls1, 1);
  EXPECT_EQ(Text1, "/tmp/a.txt\r\n");
  // B's overlay outlives the drag image only while the button is down over the form.
  kxwin::RunFor(150);
  EXPECT_EQ(B->Layer(), nullptr);
  EXPECT_EQ(VisibleOverlays(), 0);
  kxwin::PumpMessages();
  EXPECT_EQ(kxwin::CountHandles().Windows, start.Windows);
}

TEST_F(DragFilesTest, OverlayStaysWhileTheButtonIsDownOverTheForm) {
  ASSERT_TRUE(kxwin::BeginFileDrag({"/tmp/a.txt"}));
  kxwin::PumpMessages();
  kxwin::FileDragMove(Inside(Panel1));
  kxwin::FileDragMove(OnFormOutsidePanels());
  kxwin::FileDragCancel();  // the drag image goes; the pointer is still over the form
  const POINT p = OnFormOutsidePanels();
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, true, p.X, p.Y);
  kxwin::RunFor(350);
  ASSERT_NE(A->Layer(), nullptr);
  EXPECT_EQ(FrameColour(A), Color32(kNormal));
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, false, p.X, p.Y);  // released: it goes
  kxwin::RunFor(150);
  EXPECT_EQ(A->Layer(), nullptr);
  EXPECT_EQ(VisibleOverlays(), 0);
}

TEST_F(DragFilesTest, TargetFreedMidDragLeavesTheOtherWorking) {
  ASSERT_TRUE(kxwin::BeginFileDrag({"/tmp/a.txt", "/tmp/b.txt"}));
  kxwin::PumpMessages();
  kxwin::FileDragMove(Inside(Panel2));  // B hot
  kxwin::PumpMessages();
  ASSERT_NE(B->Layer(), nullptr);
  delete B;  // its overlay goes with it
  B = nullptr;
  kxwin::PumpMessages();
  EXPECT_EQ(VisibleOverlays(), 1);
  kxwin::FileDragMove(Inside(Panel1));  // leaving the freed target's window calls nothing of it
  kxwin::PumpMessages();
  ASSERT_NE(A->Layer(), nullptr);
  EXPECT_EQ(FrameColour(A), Color32(kHot));
  kxwin::FileDragDrop(Inside(Panel1));
  kxwin::PumpMessages();
  EXPECT_EQ(Text1, "/tmp/a.txt\r\n/tmp/b.txt\r\n");
  EXPECT_EQ(A->Layer(), nullptr);
  EXPECT_EQ(VisibleOverlays(), 0);
}

TEST_F(DragFilesTest, HiddenControlShowsNoOverlay) {
  Panel2->SetVisible(false);
  kxwin::PumpMessages();
  ASSERT_TRUE(kxwin::BeginFileDrag({"/tmp/a.txt"}));
  kxwin::PumpMessages();
  EXPECT_NE(A->Layer(), nullptr);
  EXPECT_EQ(B->Layer(), nullptr);
  EXPECT_EQ(VisibleOverlays(), 1);
}

TEST_F(DragFilesTest, MinimisedFormShowsNoOverlay) {
  Form->SetWindowState(wsMinimized);
  kxwin::PumpMessages();
  ASSERT_TRUE(kxwin::BeginFileDrag({"/tmp/a.txt"}));
  kxwin::PumpMessages();
  EXPECT_EQ(A->Layer(), nullptr);
  EXPECT_EQ(VisibleOverlays(), 0);
}

// A data object without file names, or one that fails.
class TNoFiles : public IDataObject {
 public:
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetData(const FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
  HRESULT QueryGetData(const FORMATETC*) override { return DV_E_FORMATETC; }
};

TEST_F(DragFilesTest, FailuresReachNoHandler) {
  TNoFiles none;
  DWORD effect = DROPEFFECT_COPY;
  ASSERT_EQ(A->DragEnter(&none, 0, POINTL{}, &effect), S_OK);
  ASSERT_NE(A->Layer(), nullptr);
  EXPECT_EQ(A->Drop(&none, 0, POINTL{}, &effect), S_OK);
  EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY));  // the proposed effect is left alone
  EXPECT_EQ(A->Layer(), nullptr);             // hidden all the same
  EXPECT_EQ(Calls1, 0);
  EXPECT_EQ(A->Drop(nullptr, 0, POINTL{}, &effect), S_OK);
  EXPECT_EQ(Calls1, 0);

  A->OnDragEnter = [](TObject*) { throw std::runtime_error("handler failed"); };
  EXPECT_EQ(A->DragEnter(&none, 0, POINTL{}, &effect), E_UNEXPECTED);
  A->OnDragFiles = [](TObject*, const std::string&) { throw std::runtime_error("handler failed"); };
  kxwin::DropFiles({"/tmp/a.txt"}, Inside(Panel1));  // the failure stays inside the drop
  kxwin::PumpMessages();
  EXPECT_EQ(A->Layer(), nullptr);
}

TEST_F(DragFilesTest, UnboundControlsTakeNoDrops) {
  A->SetBindingControl(nullptr);
  kxwin::DropFiles({"/tmp/a.txt"}, Inside(Panel1));
  kxwin::PumpMessages();
  EXPECT_EQ(Calls1, 0);
  EXPECT_EQ(A->Layer(), nullptr);
  // Rebinding works; the bound control going away unbinds.
  A->SetBindingControl(Panel1);
  kxwin::DropFiles({"/tmp/a.txt"}, Inside(Panel1));
  EXPECT_EQ(Calls1, 1);
  delete Panel1;
  Panel1 = nullptr;
  EXPECT_EQ(A->BindingControl(), nullptr);
  ASSERT_TRUE(kxwin::BeginFileDrag({"/tmp/a.txt"}));
  kxwin::PumpMessages();
  EXPECT_EQ(A->Layer(), nullptr);
  EXPECT_NE(B->Layer(), nullptr);
}

TEST_F(DragFilesTest, FreedFormLeavesNoRegistrationBehind) {
  // A form destroys its windows before it frees its components: the drop target still revokes
  // the window it registered, so no stale target can be reached through a later window.
  auto* f = new TForm(nullptr);
  auto* p = new TPanel(f);
  p->SetParent(f);
  auto* d = new TKxSkinDragFile(f);
  d->SetBindingControl(p);
  HWND h = p->Handle();
  delete f;
  EXPECT_EQ(RevokeDragDrop(h), DRAGDROP_E_NOTREGISTERED);
}

TEST_F(DragFilesTest, Defaults) {
  TKxSkinDragFile d(nullptr);
  EXPECT_EQ(d.TipText(), "Drag and drop files here");
  EXPECT_EQ(d.HighLightDotLineNormalColor(), kNormal);
  EXPECT_EQ(d.HighLightDotLineHotColor(), kHot);
  EXPECT_EQ(d.HighLightDotLineColor(), kNormal);
  EXPECT_EQ(d.TipFont()->Size(), 20);
  EXPECT_TRUE(d.TipFont()->Style().Contains(fsBold));
  EXPECT_EQ(d.TipFont()->Color(), kNormal);
  EXPECT_EQ(d.BindingControl(), nullptr);
}

}  // namespace

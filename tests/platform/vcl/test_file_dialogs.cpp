// The built-in open and save dialogs: folder listing and navigation, a typed file name, and the
// dialog driven by injected input.
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>

#include "gfx/Codecs.h"
#include "vcl/Dialogs.h"
#include "vclctrl_fixture.h"

namespace {

namespace fs = std::filesystem;

class FileDialogTest : public VclTest {
 protected:
  void SetUp() override {
    VclTest::SetUp();
    Dir = fs::temp_directory_path() / ("kx_dialogs_" + std::to_string(getpid()));
    fs::remove_all(Dir);
    fs::create_directories(Dir / "sub");
    fs::create_directories(Dir / "Another");
    for (const char* f : {"a.txt", "b.png", "Z.TXT"}) std::ofstream(Dir / f) << "x";
    std::ofstream(Dir / "sub" / "c.txt") << "x";
    Steps.clear();
  }
  void TearDown() override {
    fs::remove_all(Dir);
    VclTest::TearDown();
  }
  // Runs the queued steps, one each time the dialog's loop goes idle.
  void Script(TOpenDialog& d) {
    kxwin::SetIdleHandler([this, &d]() {
      if (Steps.empty() || !d.Form()) return false;
      auto s = Steps.front();
      Steps.pop_front();
      s(d.Form());
      return true;
    });
  }
  // The screen centre of row `i` of the dialog's list (the third control of its form).
  static TPoint Row(TCustomForm* f, int i) {
    TControl* list = f->Controls(2);
    return list->ClientToScreen(Point(60, 2 + i * 18 + 9));
  }
  static void DoubleClick(TPoint p) {
    kxwin::InjectClick(p.X, p.Y);
    kxwin::InjectClick(p.X, p.Y);
  }
  static std::string Names(const std::vector<TOpenDialog::TEntry>& entries) {
    std::string r;
    for (auto& e : entries) r += (r.empty() ? "" : ",") + e.Name + (e.Folder ? "/" : "");
    return r;
  }
  fs::path Dir;
  std::deque<std::function<void(TCustomForm*)>> Steps;
};

TEST_F(FileDialogTest, EntriesListFoldersFirstAndNavigationStaysInsideRealFolders) {
  TOpenDialog d(nullptr);
  d.SetInitialDir(Dir.string());
  d.SetFilter("Text files|*.txt|All|*.*");
  EXPECT_EQ(Names(d.ListEntries()), "Another/,sub/,a.txt,Z.TXT");
  d.SetFilterIndex(2);
  EXPECT_EQ(Names(d.ListEntries()), "Another/,sub/,a.txt,b.png,Z.TXT");
  ASSERT_TRUE(d.EnterFolder("sub"));
  EXPECT_EQ(Names(d.ListEntries()), "c.txt");
  for (const char* bad : {"", ".", "..", "a.txt", "missing", "../sub", "/tmp"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(d.EnterFolder(bad));
  }
  ASSERT_TRUE(d.GoUp());
  EXPECT_EQ(fs::canonical(d.CurrentDir()), fs::canonical(Dir));
  d.SetCurrentDir("/");
  EXPECT_FALSE(d.GoUp());
  d.SetCurrentDir((Dir / "gone").string());
  EXPECT_TRUE(d.ListEntries().empty());  // an unreadable folder lists nothing
}

TEST_F(FileDialogTest, SaveDialogTakesATypedNameWithTheDefaultExtension) {
  TSaveDialog d(nullptr);
  d.SetInitialDir(Dir.string());
  d.SetDefaultExt("txt");
  Steps.push_back([](TCustomForm*) {
    kxwin::InjectText("report");
    kxwin::InjectKey(VK_BACK, true);  // typing mistakes can be taken back
    kxwin::InjectKey(VK_BACK, false);
    kxwin::InjectText("t");
    kxwin::InjectKeyPress(VK_RETURN);
  });
  Script(d);
  ASSERT_TRUE(d.Execute());
  EXPECT_EQ(d.FileName(), (Dir / "report.txt").string());
  EXPECT_EQ(d.TypedName(), "report");
  EXPECT_EQ(d.Files()->Count(), 1);
}

TEST_F(FileDialogTest, SaveDialogEntersATypedFolderAndStartsWithTheCurrentName) {
  TSaveDialog d(nullptr);
  d.SetInitialDir(Dir.string());
  d.SetFileName((Dir / "old.txt").string());
  std::string startName;
  Steps.push_back([&](TCustomForm*) {
    startName = d.TypedName();
    for (int i = 0; i < 7; ++i) kxwin::InjectKeyPress(VK_BACK);
    kxwin::InjectText("sub");
    kxwin::InjectKeyPress(VK_RETURN);  // a folder: the dialog goes into it
  });
  Steps.push_back([](TCustomForm*) { kxwin::InjectText("new.txt"); });
  Steps.push_back([](TCustomForm* f) {  // the dialog inside "sub", saved for looking at
    TBitmap32 pic;
    kxwin::ComposeWindow(f->Handle(), pic);
    fs::create_directories("/tmp/platform");
    SavePNG(pic, "/tmp/platform/save_dialog.png");
    kxwin::InjectKeyPress(VK_RETURN);
  });
  Script(d);
  ASSERT_TRUE(d.Execute());
  EXPECT_EQ(startName, "old.txt");
  EXPECT_EQ(d.FileName(), (Dir / "sub" / "new.txt").string());
}

TEST_F(FileDialogTest, OpenDialogIsNavigatedWithTheMouse) {
  TOpenDialog d(nullptr);
  d.SetInitialDir((Dir / "sub").string());
  d.SetFilter("Text files|*.txt");
  Steps.push_back([](TCustomForm* f) {  // the Up button
    TControl* up = f->Controls(1);
    TPoint p = up->ClientToScreen(Point(up->Width() / 2, up->Height() / 2));
    kxwin::InjectClick(p.X, p.Y);
  });
  Steps.push_back([](TCustomForm* f) {
    kxwin::AdvanceClock(1000);  // no double click with the earlier click
    DoubleClick(Row(f, 1));    // "sub/" (after "Another/")
  });
  Steps.push_back([](TCustomForm* f) {
    kxwin::AdvanceClock(1000);
    DoubleClick(Row(f, 0));  // "c.txt"
  });
  Script(d);
  ASSERT_TRUE(d.Execute());
  EXPECT_EQ(fs::canonical(d.FileName()), fs::canonical(Dir / "sub" / "c.txt"));
  // Picking a file with one click and confirming with Enter; Escape leaves FileName alone.
  d.SetInitialDir(Dir.string());
  Steps.push_back([](TCustomForm* f) {
    TPoint p = Row(f, 2);  // "a.txt"
    kxwin::InjectClick(p.X, p.Y);
    kxwin::InjectKeyPress(VK_RETURN);
  });
  Script(d);
  ASSERT_TRUE(d.Execute());
  EXPECT_EQ(d.FileName(), (Dir / "a.txt").string());
  Steps.push_back([](TCustomForm*) { kxwin::InjectKeyPress(VK_ESCAPE); });
  Script(d);
  EXPECT_FALSE(d.Execute());
  EXPECT_EQ(d.FileName(), (Dir / "a.txt").string());
}

}  // namespace

// The registries of skinned forms and controls, and a theme change reaching every registered
// form as MM_SKINRESCHANGED.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "uKxMessages.h"
#include "uKxSkinHelper.h"
#include "uKxSkinRes.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "win/Desktop.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> gLog;
constexpr UINT kKillForm = WM_USER + 91;

// A form that writes down the theme-change messages it receives.
class TLogForm : public TForm {
 public:
  TLogForm(TComponent* AOwner, std::string Name) : TForm(AOwner), FTag(std::move(Name)) {}
  void WndProc(TMessage& M) override {
    if (M.Msg == MM_SKINRESCHANGED) gLog.push_back(FTag);
    if (M.Msg == kKillForm) {
      // Unregisters and frees another form, as a skinned form going away would.
      auto* victim = reinterpret_cast<TCustomForm*>(M.WParam);
      TKxFormSkinHelperObj()->Remove(victim);
      delete victim;
      gLog.push_back("killed");
      return;
    }
    TForm::WndProc(M);
  }

 private:
  std::string FTag;
};

class SkinHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kxwin::ResetWindowSystem();
    gLog.clear();
    // An empty scratch folder: no settings file, so creating the theme component reads nothing.
    Base = fs::temp_directory_path() / ("kx_skinhelper_" + std::to_string(::getpid()));
    fs::remove_all(Base);
    fs::create_directories(Base);
    SetKxSkinBaseFolder(Base.string());
    ASSERT_EQ(TKxFormSkinHelperObj()->Count(), 0);
  }
  void TearDown() override {
    for (TLogForm* f : Forms) {
      TKxFormSkinHelperObj()->Remove(f);
      delete f;
    }
    EXPECT_EQ(TKxFormSkinHelperObj()->Count(), 0);
    SetKxSkinBaseFolder("");
    std::error_code ec;
    fs::remove_all(Base, ec);
    kxwin::ResetWindowSystem();
  }
  TLogForm* Register(const std::string& Name) {
    auto* f = new TLogForm(nullptr, Name);
    Forms.push_back(f);
    TKxFormSkinHelperObj()->Add(f, nullptr);
    return f;
  }
  fs::path Base;
  std::vector<TLogForm*> Forms;
};

using V = std::vector<std::string>;

TEST(FormSkinHelperTest, AddFindRemove) {
  TKxFormSkinHelper h;
  TForm a(nullptr), b(nullptr);
  auto* skinA1 = reinterpret_cast<TKxSkinForm*>(0x1000);
  auto* skinA2 = reinterpret_cast<TKxSkinForm*>(0x2000);
  EXPECT_EQ(h.IndexOf(&a), -1);
  EXPECT_EQ(h.Get(&a), nullptr);
  EXPECT_EQ(h.Items(0), nullptr);
  PFormSkinHelperData r1 = h.Add(&a, skinA1);
  h.Add(&b, nullptr);
  PFormSkinHelperData r3 = h.Add(&a, skinA2);  // no duplicate check: one record per component
  ASSERT_EQ(h.Count(), 3);
  EXPECT_EQ(h.Items(0), r1);
  EXPECT_EQ(h.Items(2), r3);
  EXPECT_EQ(h.Items(3), nullptr);
  EXPECT_EQ(h.Items(-1), nullptr);
  EXPECT_EQ(h.IndexOf(&a), 0);
  EXPECT_EQ(h.IndexOf(&b), 1);
  EXPECT_EQ(h.Get(&a)->KxSkinObj, skinA1);

  // Removing by form and component takes that record even when it is not the first of the form.
  h.Remove(&a, skinA2);
  ASSERT_EQ(h.Count(), 2);
  EXPECT_EQ(h.Get(&a)->KxSkinObj, skinA1);
  h.Remove(&a, skinA2);  // already gone: nothing
  EXPECT_EQ(h.Count(), 2);

  // Removing by form takes the first record of that form.
  h.Add(&a, skinA2);
  h.Remove(&a);
  ASSERT_EQ(h.Count(), 2);
  EXPECT_EQ(h.Items(0)->Form, &b);
  EXPECT_EQ(h.Get(&a)->KxSkinObj, skinA2);
  h.Remove(&a);
  h.Remove(&a);  // not listed: nothing
  h.Remove(nullptr);
  ASSERT_EQ(h.Count(), 1);
  EXPECT_EQ(h.IndexOf(&b), 0);
}

TEST(WinControlHelperTest, AddRemoveWithoutDuplicates) {
  TKxWinControlHelper h;
  TForm owner(nullptr);
  TButton e1(&owner), e2(&owner);
  h.Add(&e1);
  h.Add(&e2);
  h.Add(&e1);  // already listed
  h.Add(nullptr);
  ASSERT_EQ(h.Count(), 2);
  EXPECT_EQ(h.Items(0), &e1);
  EXPECT_EQ(h.Items(1), &e2);
  EXPECT_EQ(h.Items(2), nullptr);
  EXPECT_EQ(h.IndexOf(&e2), 1);
  h.Remove(&e1);  // one Remove unregisters a control however often it was added
  EXPECT_EQ(h.IndexOf(&e1), -1);
  ASSERT_EQ(h.Count(), 1);
  h.Remove(&e1);
  EXPECT_EQ(h.Count(), 1);
  h.Remove(&e2);
  EXPECT_EQ(h.Count(), 0);
}

TEST(SkinHelperObjTest, OneInstanceEach) {
  TKxFormSkinHelper* f = TKxFormSkinHelperObj();
  TKxWinControlHelper* c = TKxWinControlHelperObj();
  ASSERT_NE(f, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(TKxFormSkinHelperObj(), f);
  EXPECT_EQ(TKxWinControlHelperObj(), c);
}

TEST_F(SkinHelperTest, ApplyReachesEveryFormLastRegisteredFirst) {
  Register("a");
  Register("b");
  Register("c");
  TKxSkinRes res(nullptr);
  gLog.clear();
  res.Apply();
  EXPECT_EQ(gLog, (V{"c", "b", "a"}));
}

TEST_F(SkinHelperTest, SettingChangesApplyOnlyWhenTheValueMoves) {
  Register("a");
  Register("b");
  TKxSkinRes res(nullptr);
  gLog.clear();
  res.Form()->SetTitlerColor(res.Form()->TitlerColor());
  EXPECT_EQ(gLog, V{});
  res.Form()->SetTitlerColor(0x00FF00);
  EXPECT_EQ(gLog, (V{"b", "a"}));
  // A store-only setting applies nothing; an update applies once at its end.
  gLog.clear();
  res.Form()->SetRoundWindow(false);
  res.Form()->BeginUpdate();
  res.Form()->SetColor(1);
  res.Form()->SetTitleHeight(40);
  EXPECT_EQ(gLog, V{});
  res.Form()->EndUpdate();
  EXPECT_EQ(gLog, (V{"b", "a"}));
  // ApplyDefault applies once.
  gLog.clear();
  res.ApplyDefault();
  EXPECT_EQ(gLog, (V{"b", "a"}));
}

TEST_F(SkinHelperTest, FormsFreedWhilePendingMessagesRunAreSkipped) {
  TLogForm* a = Register("a");
  TLogForm* b = Register("b");
  TLogForm* c = Register("c");
  TKxSkinRes res(nullptr);
  gLog.clear();
  // Queued before the theme change: when the pending messages run (before the first form is
  // told), form c frees form b.
  Forms.erase(std::find(Forms.begin(), Forms.end(), b));
  PostMessage(c->Handle(), kKillForm, WPARAM(b), 0);
  res.Apply();
  EXPECT_EQ(gLog, (V{"killed", "c", "a"}));
  EXPECT_EQ(TKxFormSkinHelperObj()->Count(), 2);
  (void)a;
}

TEST_F(SkinHelperTest, LastFormFreedBeforeItsTurn) {
  Register("a");
  TLogForm* b = Register("b");
  TKxSkinRes res(nullptr);
  gLog.clear();
  // The last registered form goes while pending messages run: the walk restarts from the new end.
  Forms.erase(std::find(Forms.begin(), Forms.end(), b));
  PostMessage(Forms[0]->Handle(), kKillForm, WPARAM(b), 0);
  res.Apply();
  EXPECT_EQ(gLog, (V{"killed", "a"}));
}

TEST_F(SkinHelperTest, DesignTimeApplyWritesTheFileInsteadOfMessaging) {
  Register("a");
  TKxSkinRes res(nullptr);
  res.SetDesigning(true);
  gLog.clear();
  res.Form()->SetTitleHeight(33);
  EXPECT_EQ(gLog, V{});
  ASSERT_TRUE(fs::is_regular_file(Base / "Skin" / "Config.xml"));
  TKxSkinRes other(nullptr);
  EXPECT_EQ(other.Form()->TitleHeight(), 33);
}

TEST_F(SkinHelperTest, SettingsWithoutOwnerApplyNothing) {
  Register("a");
  TKxFormSkinRes f;
  int changes = 0;
  f.OnChanged = [&](TObject*) { ++changes; };
  f.SetColor(7);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(gLog, V{});
}

}  // namespace

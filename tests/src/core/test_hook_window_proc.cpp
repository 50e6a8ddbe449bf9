// The form hook base: messages reach the hook before the form, the chain below keeps working
// whatever order hooks are removed in, and a form freed with its hooks still in place is safe.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uKxMessages.h"
#include "uKxStdCtrl.h"
#include "vcl/Forms.h"
#include "win/Desktop.h"

namespace {

std::vector<std::string> gLog;

constexpr UINT kProbe = WM_USER + 77;

// A form that writes down the probe messages its own handling sees.
class TProbeForm : public TForm {
 public:
  explicit TProbeForm(TComponent* AOwner) : TForm(AOwner) {}
  void WndProc(TMessage& M) override {
    if (M.Msg == kProbe || M.Msg == MM_INVALIDATE) gLog.push_back("form");
    TForm::WndProc(M);
  }
};

// A hook that writes its name, optionally answers the message itself, then passes it on.
class TNamedHook : public TKxHookWindowProc {
 public:
  TNamedHook(TComponent* AOwner, std::string Name) : TKxHookWindowProc(AOwner), FName(std::move(Name)) {}
  void NewWndProc(TMessage& M) override {
    if (M.Msg == kProbe || M.Msg == MM_INVALIDATE) {
      gLog.push_back(FName);
      if (Swallow) {
        M.Result = 42;
        return;
      }
      if (OnProbe) OnProbe();
    }
    TKxHookWindowProc::NewWndProc(M);
  }
  bool Swallow = false;
  std::function<void()> OnProbe;

 private:
  std::string FName;
};

class HookWindowProcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kxwin::ResetWindowSystem();
    gLog.clear();
    Form = new TProbeForm(nullptr);
  }
  void TearDown() override {
    delete Form;
    kxwin::ResetWindowSystem();
  }
  std::vector<std::string> Probe() {
    gLog.clear();
    Form->Perform(kProbe);
    return gLog;
  }
  using V = std::vector<std::string>;
  TProbeForm* Form = nullptr;
};

TEST_F(HookWindowProcTest, HookSeesTheMessageBeforeTheForm) {
  auto* a = new TNamedHook(Form, "a");
  EXPECT_EQ(a->DestForm(), Form);
  EXPECT_EQ(Probe(), (V{"a", "form"}));
  // Also through the window handle, not only through Perform.
  gLog.clear();
  SendMessage(Form->Handle(), MM_INVALIDATE, 0, 0);
  EXPECT_EQ(gLog, (V{"a", "form"}));
  // A hook that handles a message itself keeps it from the form.
  a->Swallow = true;
  gLog.clear();
  EXPECT_EQ(Form->Perform(kProbe), 42);
  EXPECT_EQ(gLog, (V{"a"}));
  delete a;
  EXPECT_EQ(Probe(), (V{"form"}));
}

TEST_F(HookWindowProcTest, UnhookingInAnyOrderKeepsTheChain) {
  // Every removal order of three stacked hooks leaves the remaining ones in order over the form.
  const std::vector<std::vector<int>> orders = {{0, 1, 2}, {2, 1, 0}, {1, 0, 2}, {1, 2, 0}, {0, 2, 1}, {2, 0, 1}};
  for (const auto& order : orders) {
    SCOPED_TRACE(std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]));
    std::vector<TNamedHook*> hooks = {new TNamedHook(Form, "0"), new TNamedHook(Form, "1"),
                                      new TNamedHook(Form, "2")};
    std::vector<bool> alive = {true, true, true};
    EXPECT_EQ(Probe(), (V{"2", "1", "0", "form"}));
    for (int idx : order) {
      delete hooks[std::size_t(idx)];
      alive[std::size_t(idx)] = false;
      V expect;
      for (int i = 2; i >= 0; --i)
        if (alive[std::size_t(i)]) expect.push_back(std::to_string(i));
      expect.push_back("form");
      EXPECT_EQ(Probe(), expect);
    }
  }
}

TEST_F(HookWindowProcTest, ForeignHooksAboveAndBelowSurviveOurUnhook) {
  // A hook of another kind (installed straight on the chain) below and above ours.
  int below = Form->HookWindowProc([](TMessage& M, const TWndMethod& Next) {
    if (M.Msg == kProbe) gLog.push_back("below");
    Next(M);
  });
  auto* ours = new TNamedHook(Form, "ours");
  int above = Form->HookWindowProc([](TMessage& M, const TWndMethod& Next) {
    if (M.Msg == kProbe) gLog.push_back("above");
    Next(M);
  });
  EXPECT_EQ(Probe(), (V{"above", "ours", "below", "form"}));
  delete ours;
  EXPECT_EQ(Probe(), (V{"above", "below", "form"}));
  Form->UnhookWindowProc(below);
  EXPECT_EQ(Probe(), (V{"above", "form"}));
  Form->UnhookWindowProc(above);
  EXPECT_EQ(Probe(), (V{"form"}));
}

TEST_F(HookWindowProcTest, HookFreedWhileItsMessageIsInsideTheChain) {
  auto* lower = new TNamedHook(Form, "lower");
  auto* upper = new TNamedHook(Form, "upper");
  // The upper hook frees the lower one while the message travels; the message still reaches
  // the form, and the freed hook is skipped.
  upper->OnProbe = [&] {
    delete lower;
    lower = nullptr;
  };
  EXPECT_EQ(Probe(), (V{"upper", "form"}));
  upper->OnProbe = nullptr;
  EXPECT_EQ(Probe(), (V{"upper", "form"}));
}

// A hook whose handling of the probe frees the hook itself (a close button freeing its form's
// component, say); the message ends there.
class TSelfFreeingHook : public TKxHookWindowProc {
 public:
  using TKxHookWindowProc::TKxHookWindowProc;
  void NewWndProc(TMessage& M) override {
    if (M.Msg == kProbe) {
      gLog.push_back("freed");
      delete this;
      return;
    }
    TKxHookWindowProc::NewWndProc(M);
  }
};

TEST_F(HookWindowProcTest, HookFreedByItsOwnHandler) {
  new TNamedHook(Form, "lower");
  new TSelfFreeingHook(Form);
  EXPECT_EQ(Probe(), (V{"freed"}));
  // The chain goes on without it.
  EXPECT_EQ(Probe(), (V{"lower", "form"}));
}

TEST_F(HookWindowProcTest, NestedMessagesPassOnToTheirOwnChain) {
  auto* a = new TNamedHook(Form, "a");
  int depth = 0;
  a->OnProbe = [&] {
    if (depth++ == 0) Form->Perform(kProbe);  // a second message while the first is in NewWndProc
  };
  EXPECT_EQ(Probe(), (V{"a", "a", "form", "form"}));
}

TEST_F(HookWindowProcTest, NoHookWithoutAFormOrWhenDesigning) {
  TComponent plain(nullptr);
  auto* onPlain = new TNamedHook(&plain, "plain");
  EXPECT_EQ(onPlain->DestForm(), nullptr);
  TMessage m{kProbe, 0, 0, 0};
  onPlain->NewWndProc(m);  // nothing to pass on to: harmless

  Form->SetDesigning(true);
  auto* designing = new TNamedHook(Form, "designing");
  EXPECT_EQ(designing->DestForm(), nullptr);
  EXPECT_EQ(Probe(), (V{"form"}));
  delete designing;
  Form->SetDesigning(false);
}

TEST_F(HookWindowProcTest, FormFreedWithItsHooksOwned) {
  auto* a = new TNamedHook(Form, "a");
  auto* b = new TNamedHook(Form, "b");
  (void)a;
  (void)b;
  Form->HandleNeeded();
  delete Form;  // frees both hooks after its window is gone
  Form = new TProbeForm(nullptr);
  EXPECT_EQ(Probe(), (V{"form"}));
}

}  // namespace

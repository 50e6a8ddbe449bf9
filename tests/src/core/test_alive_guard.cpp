// The alive guard: a watcher taken before a call that may free the owner answers false once the
// owner is gone, also when it outlives the owner or was copied, and a watcher never keeps an owner
// "alive" that was destroyed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "uKxAliveGuard.h"

namespace {

// An owner whose handler runs an event that may free it, as a control's click handler does.
class TOwner {
 public:
  std::function<void()> OnClick;
  int ClicksSeen = 0;

  // Returns whether the owner was still there after the event.
  bool Click() {
    auto alive = FAlive.Watch();
    // A copy runs: the handler may free the owner, and with it OnClick.
    if (std::function<void()> handler = OnClick) handler();
    if (!alive) return false;
    ++ClicksSeen;  // touches a member: only reached while alive
    return true;
  }
  TKxAliveGuard::TWatcher Watch() const { return FAlive.Watch(); }

 private:
  TKxAliveGuard FAlive;
};

TEST(AliveGuard, OwnerFreedInsideItsHandlerIsSeenAsDead) {
  auto* owner = new TOwner;
  owner->OnClick = [&owner] {
    delete owner;
    owner = nullptr;
  };
  EXPECT_FALSE(owner->Click());
  EXPECT_EQ(owner, nullptr);
}

TEST(AliveGuard, OwnerKeptByItsHandlerStaysAlive) {
  TOwner owner;
  int calls = 0;
  owner.OnClick = [&calls] { ++calls; };
  EXPECT_TRUE(owner.Click());
  EXPECT_TRUE(owner.Click());
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(owner.ClicksSeen, 2);
}

TEST(AliveGuard, WatcherOutlivesOwnerAndItsCopiesAgree) {
  TKxAliveGuard::TWatcher kept;
  EXPECT_FALSE(kept) << "a default watcher watches nothing";
  std::vector<TKxAliveGuard::TWatcher> copies;
  {
    auto owner = std::make_unique<TOwner>();
    kept = owner->Watch();
    TKxAliveGuard::TWatcher copy(kept);
    TKxAliveGuard::TWatcher assigned;
    assigned = copy;
    copies.push_back(copy);
    copies.push_back(assigned);
    copies.push_back(owner->Watch());  // a second watch of the same guard
    EXPECT_TRUE(kept.Alive());
    for (const auto& w : copies) EXPECT_TRUE(w.Alive());
  }
  // The owner is gone: every watcher taken from it, copied or not, says so.
  EXPECT_FALSE(kept.Alive());
  EXPECT_FALSE(static_cast<bool>(kept));
  for (const auto& w : copies) EXPECT_FALSE(w.Alive());
  // A copy made after the owner went is dead too.
  TKxAliveGuard::TWatcher late = copies.front();
  EXPECT_FALSE(late);
}

TEST(AliveGuard, MovedFromWatcherWatchesNothingAndTheTargetTakesOver) {
  auto owner = std::make_unique<TOwner>();
  TKxAliveGuard::TWatcher a = owner->Watch();
  TKxAliveGuard::TWatcher b(std::move(a));
  EXPECT_TRUE(b);
  EXPECT_FALSE(a);  // NOLINT(bugprone-use-after-move): the moved-from state is part of the contract
  TKxAliveGuard::TWatcher c;
  c = std::move(b);
  EXPECT_TRUE(c);
  owner.reset();
  EXPECT_FALSE(c);
}

TEST(AliveGuard, CopiedOwnerHasItsOwnGuard) {
  // Copying an owner makes another object: freeing one must not kill the other's watchers.
  struct TCopyable {
    TKxAliveGuard Alive;
  };
  auto first = std::make_unique<TCopyable>();
  auto second = std::make_unique<TCopyable>(*first);
  auto w1 = first->Alive.Watch();
  auto w2 = second->Alive.Watch();
  first.reset();
  EXPECT_FALSE(w1);
  EXPECT_TRUE(w2);
  *second = TCopyable{};  // assignment keeps the object, and with it its watchers' answer
  EXPECT_TRUE(w2);
  second.reset();
  EXPECT_FALSE(w2);
}

TEST(AliveGuard, NestedHandlersOfOneOwnerAllSeeItGo) {
  // A handler re-enters the owner (a nested click) and the inner one frees it: the outer watcher,
  // taken first, must report the death as well.
  auto* owner = new TOwner;
  int depth = 0;
  bool innerResult = true;
  owner->OnClick = [&] {
    if (++depth == 1) {
      innerResult = owner->Click();
      return;
    }
    delete owner;
    owner = nullptr;
  };
  EXPECT_FALSE(owner->Click());
  EXPECT_FALSE(innerResult);
  EXPECT_EQ(depth, 2);
}

}  // namespace

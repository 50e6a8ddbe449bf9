// The "is this object still alive" token of components whose handlers may free them.
//
// An owner holds one TKxAliveGuard as a member. A handler that calls out (an event, a modal menu,
// a message pump, a synchronous message to the form) takes a watcher first and tests it after the
// call:
//
//   auto alive = FAlive.Watch();
//   OnClick(this);            // may free this object
//   if (!alive) return;       // do not touch a member from here on
//
// The guard's destructor marks it dead; watchers taken from it (and their copies) stay valid and
// answer false from then on. Nothing is allocated until the first Watch(); watchers share one
// small counted flag. Everything runs on the UI thread: the count is not atomic.
#pragma once

#include <cstdint>
#include <utility>

class TKxAliveGuard {
  struct TFlag {
    std::uint32_t Refs;
    bool Alive;
  };

 public:
  // A copyable view of one guard: true while the guard's owner exists.
  class TWatcher {
   public:
    TWatcher() = default;  // watches nothing: never alive
    TWatcher(const TWatcher& Other) : FFlag(Other.FFlag) { Retain(); }
    TWatcher(TWatcher&& Other) noexcept : FFlag(std::exchange(Other.FFlag, nullptr)) {}
    TWatcher& operator=(TWatcher Other) noexcept {
      std::swap(FFlag, Other.FFlag);
      return *this;
    }
    ~TWatcher() { Release(FFlag); }

    bool Alive() const { return FFlag && FFlag->Alive; }
    explicit operator bool() const { return Alive(); }

   private:
    friend class TKxAliveGuard;
    explicit TWatcher(TFlag* Flag) : FFlag(Flag) { Retain(); }
    void Retain() {
      if (FFlag) ++FFlag->Refs;
    }
    TFlag* FFlag = nullptr;
  };

  TKxAliveGuard() = default;
  // A copied owner is another object: its guard starts afresh and shares nothing.
  TKxAliveGuard(const TKxAliveGuard&) {}
  TKxAliveGuard& operator=(const TKxAliveGuard&) { return *this; }
  ~TKxAliveGuard() {
    if (!FFlag) return;
    FFlag->Alive = false;
    Release(FFlag);
  }

  TWatcher Watch() const {
    if (!FFlag) FFlag = new TFlag{1, true};  // the guard's own reference
    return TWatcher(FFlag);
  }

 private:
  // Drops one reference; the last one frees the flag (uKxAliveGuard.cpp).
  static void Release(TFlag* Flag);
  mutable TFlag* FFlag = nullptr;
};

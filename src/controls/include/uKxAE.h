// Easing curves and value animation: 28 curves mapping progress p (0..1) to a value between
// firstNum and firstNum + diff, a table generator over them, and TKxAnimateEasing, which reports
// the eased value on a timer for a given duration.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "vcl/Classes.h"

class TSimpleTimer;

// Stored by ordinal: the order is fixed.
enum TEasingType {
  etBackEaseIn,
  etbackEaseOut,
  etBackEaseInOut,
  etBounceEaseIn,
  etBounceEaseOut,
  etCircEaseIn,
  etCircEaseOut,
  etCircEaseInOut,
  etCubicEaseIn,
  etCubicEaseOut,
  etCubicEaseInOut,
  etElasticEaseIn,
  etElasticEaseOut,
  etExpoEaseIn,
  etExpoEaseOut,
  etExpoEaseInOut,
  etQuadEaseIn,
  etQuadEaseOut,
  etQuadEaseInOut,
  etQuartEaseIn,
  etQuartEaseOut,
  etQuartEaseInOut,
  etQuintEaseIn,
  etQuintEaseOut,
  etQuintEaseInOut,
  etSineEaseIn,
  etSineEaseOut,
  etSineEaseInOut
};

using Extended = long double;
using TEasingFunction = Extended (*)(Extended p, std::int32_t firstNum, std::int32_t diff);
using TResultArray = std::vector<Extended>;
using TAnimateTickEvent = std::function<void(TObject* Sender, Extended Value)>;
using TANotifyEvent = std::function<void(TObject* Sender)>;

class TKxAnimateEasing : public TObject {
 public:
  TKxAnimateEasing();
  ~TKxAnimateEasing() override;

  // Starts (or restarts) an animation from StartPos by Different over AnimLength ms, ticking every
  // CycleTime ms after an optional StartDelay (-1: none). A length of 0 or less reports the end
  // value on the first tick and finishes.
  void Animating(std::int32_t StartPos, std::int32_t Different, std::int32_t AnimLength, TEasingType Easing);
  void Animating(std::int32_t StartPos, std::int32_t Different, std::int32_t AnimLength, TEasingType Easing,
                 TAnimateTickEvent OnTickEvent, TANotifyEvent OnFinishEvent);
  void Animating(std::int32_t StartPos, std::int32_t Different, std::int32_t AnimLength, TEasingType Easing,
                 std::uint32_t CycleTime);
  void Animating(std::int32_t StartPos, std::int32_t Different, std::int32_t AnimLength, TEasingType Easing,
                 std::uint32_t CycleTime, std::int32_t StartDelay);
  void Animating(std::int32_t StartPos, std::int32_t Different, std::int32_t AnimLength, TEasingType Easing,
                 std::uint32_t CycleTime, std::int32_t StartDelay, TAnimateTickEvent OnTickEvent,
                 TANotifyEvent OnFinishEvent);
  // Stops both timers and raises the finish event.
  void StopAnimating();

  // Values f(i / StepCount, 0, Different) for i = 0 .. StepCount-1; empty for StepCount <= 0.
  static TResultArray GenerateValues(std::int32_t Different, std::int32_t StepCount, TEasingType Easing);
  // The curve of an easing type; quartEaseInOut for an ordinal outside the enumeration.
  static TEasingFunction GetEasingFunc(TEasingType Easing);

  static Extended backEaseIn(Extended p, std::int32_t firstNum, std::int32_t diff);
  static Extended backEaseOut(Extended p, std::int32_t firstNum, std::int32_t diff);
  static Extended backEaseInOut(Extended p, std::int32_t firstNum, std::int32_t diff);
  static Extended bounceEaseIn(Extended p, std::int32_t firstNum, std::int32_t diff);
  static Extended bounceEaseOut(Extended p, std::int32_t firstNum, std::int32_t diff);
  static Extended circEaseIn(Extended p, std::int32_t firstNum, std::int32_t diff);
  static Extended circEaseOut(Extended p, std::int32_t firstNum, std::int32_t diff);
  static Extended circEaseInOut(Extended p, std::int32_t firstNum, std::int32_t diff);
  static Extended cubicEaseIn(Extended p, std::int32_t firstNum, std::int32_t diff);
  static Extended cubicEaseOut(Extended p, std::int32_t firstNum, std::int32_t diff);
  static Extended cubicEaseInOut(Extended p, std::int32_t firstNum, std::int32_t diff);
  static Extended elasticEaseIn(Extended p, std::int32_t firstNum, std::int32_t diff);
  static Extended elasticEaseOut(Extended p, std::int32_t firstNum, std::int32_t diff);
  static Extended expoEaseIn(Extended p, std::int32_t firstNum, std::int32_t diff);
  static Extended expoEaseOut(Extended p, std::int32_t firstNum, std::int32_t diff);
  static Extended expoEaseInOut(Extended p, std::int32_t firstNum, std::int32_t diff);
  static Extended quadEaseIn(Extended p, std::int32_t firstNum, std::int32_t diff);
  static Extended quadEaseOut(Extended p, std::int32_t firstNum, std::int32_t diff);
  static Extended quadEaseInOut(Extended p, std::int32_t firstNum, std::int32_t diff);
  static Extended quartEaseIn(Extended p, std::int32_t firstNum, std::int32_t diff);
  static Extended quartEaseOut(Extended p, std::int32_t firstNum, std::int32_t diff);
  static Extended quartEaseInOut(Extended p, std::int32_t firstNum, std::int32_t diff);
  static Extended quintEaseIn(Extended p, std::int32_t firstNum, std::int32_t diff);
  static Extended quintEaseOut(Extended p, std::int32_t firstNum, std::int32_t diff);
  static Extended quintEaseInOut(Extended p, std::int32_t firstNum, std::int32_t diff);
  static Extended sineEaseIn(Extended p, std::int32_t firstNum, std::int32_t diff);
  static Extended sineEaseOut(Extended p, std::int32_t firstNum, std::int32_t diff);
  static Extended sineEaseInOut(Extended p, std::int32_t firstNum, std::int32_t diff);

  // True while a delay or tick timer is running.
  bool Busy() const;

 private:
  void FTimerTimer(TObject* Sender);
  void FDelayTimerTimer(TObject* Sender);
  void FinishAnim();

  std::int32_t FStartPos = 0;
  std::int32_t FAnimLength = 0;
  std::int32_t FDifferent = 0;
  std::uint32_t FStartTime = 0;  // GetTickCount at the start; differences are taken modulo 2^32
  TEasingFunction FEasingFunc = nullptr;
  TSimpleTimer* FTimer = nullptr;
  TSimpleTimer* FDelayTimer = nullptr;
  TAnimateTickEvent FOnTick;
  TANotifyEvent FOnFinish;
  std::uint32_t FRun = 0;  // bumped by Animating and StopAnimating (handlers may call them)
};

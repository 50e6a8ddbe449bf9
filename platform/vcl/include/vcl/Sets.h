// TSet<E>: a Pascal-style set of a small enumeration (up to 64 values), stored as a bit mask.
#pragma once

#include <cstdint>
#include <initializer_list>

// Keeps a set of enumeration values as one 64-bit mask, with bit n standing for ordinal n, so
// union, difference and intersection are each a single bitwise operation. FromMask and Mask
// convert to and from the raw mask, which is how property setters and getters pass sets around.
template <class E>
class TSet {
 public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> items) {
    for (E e : items) FBits |= Bit(e);
  }
  static constexpr TSet FromMask(std::uint64_t mask) {
    TSet s;
    s.FBits = mask;
    return s;
  }
  constexpr std::uint64_t Mask() const { return FBits; }
  constexpr bool Contains(E e) const { return (FBits & Bit(e)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr TSet& Include(E e) {
    FBits |= Bit(e);
    return *this;
  }
  constexpr TSet& Exclude(E e) {
    FBits &= ~Bit(e);
    return *this;
  }
  constexpr TSet operator+(TSet o) const { return FromMask(FBits | o.FBits); }
  // Difference clears the bits of o, so {a, b} - {b} leaves {a}.
  constexpr TSet operator-(TSet o) const { return FromMask(FBits & ~o.FBits); }
  constexpr TSet operator*(TSet o) const { return FromMask(FBits & o.FBits); }
  constexpr TSet& operator+=(TSet o) {
    FBits |= o.FBits;
    return *this;
  }
  constexpr TSet& operator-=(TSet o) {
    FBits &= ~o.FBits;
    return *this;
  }
  friend constexpr bool operator==(TSet a, TSet b) { return a.FBits == b.FBits; }

 private:
  // Ordinal 3 gives 0x8. E must have no more than 64 values, because an ordinal of 64 or more
  // would shift past the width of the mask.
  static constexpr std::uint64_t Bit(E e) { return std::uint64_t(1) << unsigned(e); }
  std::uint64_t FBits = 0;
};

// Small value helpers shared by the window system.
#include <cmath>
#include <cstdint>

#include "win/Windows.h"

POINTS MAKEPOINTS(LPARAM l) { return POINTS{SHORT(GET_X_LPARAM(l)), SHORT(GET_Y_LPARAM(l))}; }

int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  // The product is taken in 64 bits, so 70000 * 70000 cannot overflow before the division.
  std::int64_t v = std::int64_t(number) * numerator;
  std::int64_t half = std::abs(std::int64_t(denominator)) / 2;
  // Half the divisor's magnitude is added toward v's sign to round: MulDiv(7, 3, 2) gives (21 + 1)
  // / 2 = 11.
  std::int64_t r = (v >= 0) == (denominator > 0) ? (v + (v >= 0 ? half : -half)) / denominator
                                                 : (v + (v >= 0 ? half : -half)) / denominator;
  if (r > INT32_MAX || r < INT32_MIN) return -1;
  return int(r);
}

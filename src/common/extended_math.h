#pragma once
// Small exact helpers for `long double` (the x87 80-bit format on x86-64,
// with a 64-bit mantissa): powers of ten and whole numbers without library
// calls or rounding-mode switches. The number formatter and the coordinate
// texts share them; elsewhere they fall back to the standard functions.

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace velmora {

namespace detail {
template <typename T, std::size_t N>
constexpr std::array<T, N> PowersOfTen() {
  std::array<T, N> table{};
  T p = 1;
  for (auto& entry : table) {
    entry = p;
    p *= 10;
  }
  return table;
}
}  // namespace detail

/// 10^0 … 10^19, every power that fits in 64 bits.
inline constexpr std::array<std::uint64_t, 20> kIntegerPowersOfTen = detail::PowersOfTen<std::uint64_t, 20>();

/// 10^0 … 10^27: exact in a 64-bit mantissa.
inline constexpr std::array<long double, 28> kExactPowersOfTen = detail::PowersOfTen<long double, 28>();

/// The nearest whole number of 0 <= x < 2^63, ties to even (the rounding
/// the formatter applies). On the 80-bit format adding 2^63 leaves exactly
/// that number in the mantissa.
inline std::uint64_t NearestInteger(long double x) {
#if LDBL_MANT_DIG == 64 && defined(__x86_64__)
  const long double shifted = x + 0x1p63L;
  std::uint64_t mantissa = 0;
  std::memcpy(&mantissa, &shifted, sizeof mantissa);
  return mantissa - (std::uint64_t{1} << 63);
#else
  return static_cast<std::uint64_t>(std::llrint(x));
#endif
}

/// The largest whole number not above x, for 0 <= x < 2^62, as a long
/// double that never leaves the FPU.
inline long double WholePart(long double x) {
#if LDBL_MANT_DIG == 64
  constexpr long double kShift = 0x1p63L;
  long double whole = (x + kShift) - kShift;
  if (whole > x) whole -= 1;
  return whole;
#else
  return std::floor(x);
#endif
}

/// trunc(v) as an integer for |v| < 2^53, exact, without converting a long
/// double to an integer directly (that switches the x87 rounding mode twice):
/// through double, then corrected by one where the rounding to double crossed
/// an integer.
[[gnu::always_inline]] inline long long TruncToInteger(long double v) {
  long long i = static_cast<long long>(static_cast<double>(v));
  const long double back = static_cast<long double>(i);
  if (v >= 0) {
    if (back > v) --i;
  } else if (back < v) {
    ++i;
  }
  return i;
}

/// floor(v) as an integer for |v| < 2^53, exact.
[[gnu::always_inline]] inline long long FloorToInteger(long double v) {
  const long long i = TruncToInteger(v);
  return static_cast<long double>(i) > v ? i - 1 : i;
}

}  // namespace velmora

#pragma once
// Elementary functions in long double for the projections that run once per
// row of large tables (plane rectangular and UTM). The library's long double
// functions cost 20 to 70 ns each; these sum Taylor series until the first
// term left out is below 1e-20 of the result, on arguments reduced with small
// tables, and agree with the library's to the last bits of long double.
// Arguments outside the reduced ranges go to the library functions.
// Internal to the coordinate units.

#include <array>
#include <cmath>
#include <cstddef>

namespace velmora::extended {

using Real = long double;

// c[Start] + c[Start + Stride]·z + c[Start + 2·Stride]·z² + ... by Horner's
// rule, unrolled at compile time. Coefficients from index Lead on enter as
// double constants (an x87 operand from memory, where a long double constant
// needs a load of its own); each use picks Lead so that those terms stay
// below 1e-4 of the result on its range, so that rounding their coefficients
// changes the result by less than 1e-20. The arithmetic is long double.
template <std::size_t Lead, std::size_t Start, std::size_t Stride, std::size_t N>
[[gnu::always_inline]] inline Real Strided(const std::array<Real, N>& c, Real z) {
  Real coefficient;
  if constexpr (Start < Lead) {
    coefficient = c[Start];
  } else {
    coefficient = static_cast<double>(c[Start]);  // folded to a constant
  }
  if constexpr (Start + Stride >= N) {
    return coefficient;
  } else {
    return coefficient + z * Strided<Lead, Start + Stride, Stride>(c, z);
  }
}

// c[0] + c[1]·y + c[2]·y² + ... as two (Ways = 2) or four interleaved Horner
// chains, which keeps the dependency chains short: x87 arithmetic is slow in
// latency, not in throughput.
template <std::size_t Lead, std::size_t Ways = 2, std::size_t N>
[[gnu::always_inline]] inline Real Polynomial(const std::array<Real, N>& c, Real y) {
  static_assert(N >= 4 && (Ways == 2 || Ways == 4));
  const Real y2 = y * y;
  if constexpr (Ways == 2) {
    return Strided<Lead, 0, 2>(c, y2) + y * Strided<Lead, 1, 2>(c, y2);
  } else {
    const Real y4 = y2 * y2;
    return (Strided<Lead, 0, 4>(c, y4) + y * Strided<Lead, 1, 4>(c, y4)) +
           y2 * (Strided<Lead, 2, 4>(c, y4) + y * Strided<Lead, 3, 4>(c, y4));
  }
}

// 1, ±1/3, 1/5, ±1/7, ...: the series of atanh (sign +1) and atan (sign -1)
// divided by x, in powers of x².
template <std::size_t N>
constexpr std::array<Real, N> OddSeries(int sign) {
  std::array<Real, N> r{};
  Real s = 1;
  for (std::size_t i = 0; i < N; ++i, s *= sign) r[i] = s / Real(2 * i + 1);
  return r;
}
constexpr auto kAtanSmall = OddSeries<6>(-1);    // |x| <= 1/60: (1/60)^12/13 < 1e-22
constexpr auto kAtanhSmall = OddSeries<11>(+1);  // |x| <= 1/8: (1/8)^22/23 < 1e-21

// sin x / x and cos x in powers of x², for |x| <= 1/128: the first term left
// out is below 1e-21.
constexpr std::array<Real, 4> kSinSmall{1, -Real(1) / 6, Real(1) / 120, -Real(1) / 5040};
constexpr std::array<Real, 4> kCosSmall{1, -Real(1) / 2, Real(1) / 24, -Real(1) / 720};

struct SinCosValue {
  Real sin;
  Real cos;
};

// sin and cos of x, |x| <= π, from a table at steps of 1/64 and the series
// for the remainder (at most 1/128). Beyond π the library functions answer.
[[gnu::always_inline]] inline SinCosValue SinCos(Real x) {
  constexpr int kSteps = 202;  // 202/64 > π
  static const std::array<SinCosValue, kSteps + 1> table = [] {
    std::array<SinCosValue, kSteps + 1> values{};
    for (std::size_t k = 0; k < values.size(); ++k)
      values[k] = {std::sin(Real(k) / 64), std::cos(Real(k) / 64)};
    return values;
  }();
  const Real a = std::fabs(x);
  if (!(a <= Real(kSteps - 1) / 64)) return {std::sin(x), std::cos(x)};  // also NaN
  // The index through double: converting a long double to an integer would
  // switch the x87 rounding mode twice.
  const std::size_t k = static_cast<std::size_t>(static_cast<double>(a) * 64 + 0.5);
  const Real d = a - Real(k) / 64;
  const Real d2 = d * d;
  const Real sinD = d * Polynomial<0>(kSinSmall, d2);
  const Real cosD = Polynomial<0>(kCosSmall, d2);
  const SinCosValue& t = table[k];
  const Real sinA = t.sin * cosD + t.cos * sinD;
  return {x < 0 ? -sinA : sinA, t.cos * cosD - t.sin * sinD};
}

// atan(y/x), the plain arctangent of the quotient (never beyond ±π/2).
// Quotients up to 4 in magnitude are reduced by
// atan a = atan c + atan((a - c)/(1 + ac)) with c the nearest multiple of 1/32.
[[gnu::always_inline]] inline Real AtanOfQuotient(Real y, Real x) {
  if (x < 0) {
    x = -x;
    y = -y;
  }
  const Real ay = std::fabs(y);
  if (!(ay <= 4 * x)) return std::atan(y / x);  // also x = 0 and NaN
  Real r;
  if (ay * 64 <= x) {
    const Real z = ay / x;
    r = z * Polynomial<0>(kAtanSmall, z * z);
  } else {
    constexpr int kSteps = 128;  // 128/32 = 4
    static const std::array<Real, kSteps + 1> table = [] {
      std::array<Real, kSteps + 1> values{};
      for (std::size_t k = 0; k < values.size(); ++k) values[k] = std::atan(Real(k) / 32);
      return values;
    }();
    // The table index from a double quotient, computed beside the x87 work.
    const std::size_t k =
        static_cast<std::size_t>(32 * (static_cast<double>(ay) / static_cast<double>(x)) + 0.5);
    const Real c = Real(k) / 32;
    const Real z = (ay - c * x) / (x + c * ay);
    r = table[k] + z * Polynomial<0>(kAtanSmall, z * z);
  }
  return y < 0 ? -r : r;
}

[[gnu::always_inline]] inline Real Atanh(Real x) {
  if (!(std::fabs(x) <= Real(1) / 8)) return std::atanh(x);
  return x * Polynomial<2>(kAtanhSmall, x * x);
}

}  // namespace velmora::extended

#include "coords/plane_rectangular.h"

#include <array>
#include <cmath>

namespace velmora {
namespace {

using Real = long double;

constexpr Real kPi = 3.141592653589793238462643383279502884L;
constexpr Real kDegree = kPi / 180;

// GRS80 and the projection constants, as GSI states them.
constexpr Real kSemiMajorAxis = 6378137;
constexpr Real kN = 0.001679220394628744761L;  // third flattening n = f/(2 - f)
constexpr Real kM0A = 6377499.1863L;           // m0·a with m0 = 0.9999

constexpr Real Pow(Real x, int k) { return k == 0 ? 1 : x * Pow(x, k - 1); }

constexpr Real n1 = kN, n2 = Pow(kN, 2), n3 = Pow(kN, 3), n4 = Pow(kN, 4), n5 = Pow(kN, 5), n6 = Pow(kN, 6);

// Index 0 is unused so that the index is j of the series.
constexpr std::array<Real, 6> kAlpha{
    0,
    n1 / 2 - 2 * n2 / 3 + 5 * n3 / 16 + 41 * n4 / 180 - 127 * n5 / 288,
    13 * n2 / 48 - 3 * n3 / 5 + 557 * n4 / 1440 + 281 * n5 / 630,
    61 * n3 / 240 - 103 * n4 / 140 + 15061 * n5 / 26880,
    49561 * n4 / 161280 - 179 * n5 / 168,
    34729 * n5 / 80640,
};
constexpr std::array<Real, 6> kBeta{
    0,
    n1 / 2 - 2 * n2 / 3 + 37 * n3 / 96 - n4 / 360 - 81 * n5 / 512,
    n2 / 48 + n3 / 15 - 437 * n4 / 1440 + 46 * n5 / 105,
    17 * n3 / 480 - 37 * n4 / 840 - 209 * n5 / 4480,
    4397 * n4 / 161280 - 11 * n5 / 504,
    4583 * n5 / 161280,
};
constexpr std::array<Real, 7> kDelta{
    0,
    2 * n1 - 2 * n2 / 3 - 2 * n3 + 116 * n4 / 45 + 26 * n5 / 45 - 2854 * n6 / 675,
    7 * n2 / 3 - 8 * n3 / 5 - 227 * n4 / 45 + 2704 * n5 / 315 + 2323 * n6 / 945,
    56 * n3 / 15 - 136 * n4 / 35 - 1262 * n5 / 105 + 73814 * n6 / 2835,
    4279 * n4 / 630 - 332 * n5 / 35 - 399572 * n6 / 14175,
    4174 * n5 / 315 - 144838 * n6 / 6237,
    601676 * n6 / 22275,
};
constexpr std::array<Real, 6> kA{
    1 + n2 / 4 + n4 / 64,          -Real(3) / 2 * (n1 - n3 / 8 - n5 / 64),
    Real(15) / 16 * (n2 - n4 / 4), -Real(35) / 48 * (n3 - 5 * n5 / 16),
    Real(315) / 512 * n4,          -Real(693) / 1280 * n5,
};

constexpr Real kArcScale = kM0A / (1 + kN);  // m0·a/(1 + n)
constexpr Real kABar = kArcScale * kA[0];    // Ā
constexpr Real kScaleFactor = kABar / kSemiMajorAxis;
constexpr Real kTanRatio = (1 - kN) / (1 + kN);

// Origins in degrees and minutes, so that 132°10′ is held as exactly as the
// type allows.
struct OriginEntry {
  int latitudeDegrees;
  int longitudeDegrees;
  int longitudeMinutes;
};
constexpr std::array<OriginEntry, kPlaneSystemCount> kOrigins{{
    {33, 129, 30}, {33, 131, 0},  {36, 132, 10}, {33, 133, 30}, {36, 134, 20}, {36, 136, 0},  {36, 137, 10},
    {36, 138, 30}, {36, 139, 50}, {40, 140, 50}, {44, 140, 15}, {44, 142, 15}, {44, 144, 15}, {26, 142, 0},
    {26, 127, 30}, {26, 124, 0},  {26, 131, 0},  {20, 136, 0},  {26, 154, 0},
}};

// What each system needs at run time: its central meridian in radians and
// S̄(φ0), the meridian arc to the origin latitude, in metres.
struct SystemConstants {
  Real centralMeridianDegrees = 0;
  Real centralMeridian = 0;
  Real originArc = 0;
};

std::array<SystemConstants, kPlaneSystemCount> BuildSystemConstants() {
  std::array<SystemConstants, kPlaneSystemCount> table{};
  for (int i = 0; i < kPlaneSystemCount; ++i) {
    const OriginEntry& o = kOrigins[i];
    const Real phi0 = o.latitudeDegrees * kDegree;
    Real arc = kA[0] * phi0;
    for (int j = 1; j <= 5; ++j) arc += kA[j] * std::sin(2 * j * phi0);
    table[i].centralMeridianDegrees = o.longitudeDegrees + Real(o.longitudeMinutes) / 60;
    table[i].centralMeridian = table[i].centralMeridianDegrees * kDegree;
    table[i].originArc = kArcScale * arc;
  }
  return table;
}

const SystemConstants& ConstantsOf(int system) {
  static const std::array<SystemConstants, kPlaneSystemCount> table = BuildSystemConstants();
  return table[system - 1];
}

bool ValidSystem(int system) { return system >= 1 && system <= kPlaneSystemCount; }

// sin 2jθ, cos 2jθ, sinh 2jψ, cosh 2jψ for j = 1..count from the values for
// j = 1, by the addition theorems (exact up to rounding; no further calls to
// the transcendental functions).
template <int count>
struct MultipleAngles {
  std::array<Real, count + 1> sin{}, cos{}, sinh{}, cosh{};

  MultipleAngles(Real sin1, Real cos1, Real sinh1, Real cosh1) {
    sin[1] = sin1;
    cos[1] = cos1;
    sinh[1] = sinh1;
    cosh[1] = cosh1;
    for (int j = 2; j <= count; ++j) {
      sin[j] = sin[j - 1] * cos1 + cos[j - 1] * sin1;
      cos[j] = cos[j - 1] * cos1 - sin[j - 1] * sin1;
      sinh[j] = sinh[j - 1] * cosh1 + cosh[j - 1] * sinh1;
      cosh[j] = cosh[j - 1] * cosh1 + sinh[j - 1] * sinh1;
    }
  }
};

}  // namespace

PlaneOrigin PlaneSystemOrigin(int system) {
  if (!ValidSystem(system)) return {};
  const OriginEntry& o = kOrigins[system - 1];
  return {true, Real(o.latitudeDegrees), o.longitudeDegrees + Real(o.longitudeMinutes) / 60};
}

PlaneXY LatLonToPlaneXY(int system, long double lon, long double lat) {
  if (!ValidSystem(system) || !std::isfinite(lat) || !std::isfinite(lon)) return {};
  if (!(lat > -90 && lat < 90)) return {};
  const SystemConstants& sc = ConstantsOf(system);
  if (!(std::fabs(lon - sc.centralMeridianDegrees) < 90)) return {};
  const Real dLambda = lon * kDegree - sc.centralMeridian;

  const Real phi = lat * kDegree;
  const Real sinPhi = std::sin(phi);
  const Real cosPhi = std::cos(phi);
  // t = sinh(atanh(sin φ) - c·atanh(c·sin φ)) with c = 2√n/(1 + n), using
  // exp(atanh(sin φ)) = (1 + sin φ)/cos φ; t̄ = √(1 + t²) = cosh of the same.
  static const Real c = 2 * std::sqrt(kN) / (1 + kN);
  const Real e = (1 + sinPhi) / cosPhi * std::exp(-c * std::atanh(c * sinPhi));
  const Real t = (e - 1 / e) / 2;
  const Real tBar = (e + 1 / e) / 2;
  const Real lambdaC = std::cos(dLambda);
  const Real lambdaS = std::sin(dLambda);

  // ξ' = atan(t/λc), η' = atanh(λs/t̄); their doubled angles are algebraic.
  const Real xiP = std::atan(t / lambdaC);
  const Real q = lambdaS / tBar;
  const Real etaP = std::atanh(q);
  const Real r2 = t * t + lambdaC * lambdaC;
  const Real oneMinusQ2 = 1 - q * q;
  const MultipleAngles<5> m(2 * t * lambdaC / r2, (lambdaC * lambdaC - t * t) / r2, 2 * q / oneMinusQ2,
                            (1 + q * q) / oneMinusQ2);

  Real xSum = 0, ySum = 0, sigma = 1, tau = 0;
  for (int j = 1; j <= 5; ++j) {
    xSum += kAlpha[j] * m.sin[j] * m.cosh[j];
    ySum += kAlpha[j] * m.cos[j] * m.sinh[j];
    sigma += 2 * j * kAlpha[j] * m.cos[j] * m.cosh[j];
    tau += 2 * j * kAlpha[j] * m.sin[j] * m.sinh[j];
  }
  const Real x = kABar * (xiP + xSum) - sc.originArc;
  const Real y = kABar * (etaP + ySum);

  const Real gamma =
      std::atan((tau * tBar * lambdaC + sigma * t * lambdaS) / (sigma * tBar * lambdaC - tau * t * lambdaS));
  const Real tanTerm = kTanRatio * sinPhi / cosPhi;
  const Real scale = kScaleFactor * std::sqrt((1 + tanTerm * tanTerm) * (sigma * sigma + tau * tau) / r2);

  PlaneXY out;
  out.y = static_cast<double>(y);
  out.x = static_cast<double>(x);
  out.northAngle = static_cast<double>(-gamma / kDegree) + 0.0;  // no negative zero
  out.scale = static_cast<double>(scale);
  out.ok = std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.northAngle) &&
           std::isfinite(out.scale);
  if (!out.ok) return {};
  return out;
}

PlaneLatLon PlaneXYToLatLon(int system, long double x, long double y) {
  if (!ValidSystem(system) || !std::isfinite(x) || !std::isfinite(y)) return {};
  const SystemConstants& sc = ConstantsOf(system);
  const Real xi = (x + sc.originArc) / kABar;
  const Real eta = y / kABar;
  if (!(std::fabs(eta) < 50)) return {};  // cosh 10η overflows long before this matters

  const MultipleAngles<5> m(std::sin(2 * xi), std::cos(2 * xi), std::sinh(2 * eta), std::cosh(2 * eta));
  Real xiP = xi, etaP = eta, sigmaP = 1, tauP = 0;
  for (int j = 1; j <= 5; ++j) {
    xiP -= kBeta[j] * m.sin[j] * m.cosh[j];
    etaP -= kBeta[j] * m.cos[j] * m.sinh[j];
    sigmaP -= 2 * j * kBeta[j] * m.cos[j] * m.cosh[j];
    tauP += 2 * j * kBeta[j] * m.sin[j] * m.sinh[j];
  }
  if (!(std::fabs(xiP) < kPi / 2)) return {};

  const Real sinXiP = std::sin(xiP);
  const Real cosXiP = std::cos(xiP);
  const Real sinhEtaP = std::sinh(etaP);
  const Real coshEtaP = std::cosh(etaP);
  const Real chi = std::asin(sinXiP / coshEtaP);
  const Real sinChi = std::sin(chi);
  const Real cosChi = std::cos(chi);
  const MultipleAngles<6> mc(2 * sinChi * cosChi, cosChi * cosChi - sinChi * sinChi, 0, 1);
  Real phi = chi;
  for (int j = 1; j <= 6; ++j) phi += kDelta[j] * mc.sin[j];
  const Real lambda = sc.centralMeridian + std::atan(sinhEtaP / cosXiP);

  const Real tanXiP = sinXiP / cosXiP;
  const Real tanhEtaP = sinhEtaP / coshEtaP;
  const Real gamma = std::atan((tauP + sigmaP * tanXiP * tanhEtaP) / (sigmaP - tauP * tanXiP * tanhEtaP));
  const Real tanTerm = kTanRatio * std::tan(phi);
  const Real scale =
      kScaleFactor * std::sqrt((1 + tanTerm * tanTerm) * (cosXiP * cosXiP + sinhEtaP * sinhEtaP) /
                               (sigmaP * sigmaP + tauP * tauP));

  PlaneLatLon out;
  out.latitude = static_cast<double>(phi / kDegree);
  out.longitude = static_cast<double>(lambda / kDegree);
  out.northAngle = static_cast<double>(-gamma / kDegree) + 0.0;  // no negative zero
  out.scale = static_cast<double>(scale);
  out.ok = std::isfinite(out.latitude) && std::isfinite(out.longitude) && std::isfinite(out.northAngle) &&
           std::isfinite(out.scale);
  if (!out.ok) return {};
  return out;
}

}  // namespace velmora

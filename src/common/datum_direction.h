#pragma once
// The direction of a datum conversion between the Tokyo Datum (日本測地系,
// Bessel 1841, "J") and JGD2000 (世界測地系, GRS80, "W"). Every conversion
// — the three-parameter shift, the GSI parameter grid and the two web
// services — takes this one type; each service maps it to its own query
// parameter where it builds its address.

namespace velmora {

enum class DatumDirection {
  TokyoToJgd,  ///< "J⇒W": Tokyo Datum to JGD2000
  JgdToTokyo,  ///< "W⇒J": JGD2000 to Tokyo Datum
};

}  // namespace velmora

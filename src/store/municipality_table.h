#pragma once
// The municipality table of the working database (`Muni`): the GSI
// municipality codes with their prefecture and city names, which complete
// the GSI reverse geocoder's answers. Every function runs on the working
// copy and reports a database failure in its result; none throws SqliteError.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "store/store_result.h"

namespace velmora::store {

class VelmoraDb;

/// One row of the table.
struct MunicipalityRow {
  std::string muniCd;
  std::string prefecture;
  std::string city;
};

/// Prefecture and city name run together ("北海道札幌市中央区"), by code.
using MunicipalityNames = std::unordered_map<std::string, std::string>;

/// How many rows the table holds.
StoreResult<std::int64_t> MunicipalityCount(VelmoraDb& db);

/// Prefecture followed by city for every code: the first row of a code in
/// table order wins, a NULL name gives "", rows without a code are left out.
StoreResult<MunicipalityNames> MunicipalityNamesByCode(VelmoraDb& db);

/// Replaces every row with `rows` in one transaction (on failure the table
/// keeps its old rows); `afterRow` (optional) is called after each row.
StoreStatus ReplaceMunicipalities(VelmoraDb& db, const std::vector<MunicipalityRow>& rows,
                                  const std::function<void()>& afterRow = {});

}  // namespace velmora::store

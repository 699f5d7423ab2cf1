#pragma once
// The user's own database of a system install, made from the database the
// package ships and kept up to date with it.
//
// The first start copies the shipped database into the user's program
// folder with its history, replacement list, recent files and daily counts
// emptied. A later package may ship newer reference tables (the plane
// rectangular systems, the municipalities): when the shipped file differs
// from the one the user's copy last took its tables from (size and
// modification time, kept in "ReferenceStamp.txt" beside the database), the
// reference tables the shipped file fills are replaced in the user's
// database in one transaction, tables it lacks are added, and the history,
// the replacement list and the imported parameter grid stay as they are.

#include <filesystem>
#include <string>

namespace velmora::store {

/// The tables a package may renew in the user's database.
inline constexpr const char* kReferenceTables[] = {"Zahyoukei", "Muni"};

/// Makes or renews `userDatabase` from `shippedDatabase` as described
/// above. Returns why it could not (empty on success); a failed renewal
/// leaves the user's database as it was.
std::string ProvideUserDatabase(const std::filesystem::path& shippedDatabase,
                                const std::filesystem::path& userDatabase);

}  // namespace velmora::store

#pragma once
// What a store function gives back: the value it read (or the change it
// made), or why the database could not do it. A failure is never an empty
// value: `ok()` is false and `error` holds the reason (SQLite's message),
// which the caller shows to the user before it stops.

#include <string>
#include <utility>

namespace velmora::store {

template <typename T>
struct StoreResult {
  T value{};
  /// Empty on success; on failure the reason, never empty.
  std::string error;

  bool ok() const { return error.empty(); }

  static StoreResult Of(T value) { return StoreResult{std::move(value), {}}; }
  static StoreResult Failed(std::string reason) {
    if (reason.empty()) reason = "unknown database error";
    return StoreResult{T{}, std::move(reason)};
  }
};

/// A change that gives back no value.
struct StoreDone {};
using StoreStatus = StoreResult<StoreDone>;

}  // namespace velmora::store

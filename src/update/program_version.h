#pragma once
// The running program's version and the comparison of version texts.
//
// A version text is made of decimal numbers separated by dots ("5.3.1.001",
// "5.10"). Two versions compare by their numbers from the left, a missing
// number counting as 0: 5.10 is newer than 5.9, and 5.3.1.001 is newer than
// 5.3.1 while 5.3.1.000 is the same.

#include <optional>
#include <string_view>
#include <vector>

namespace velmora::update {

/// The running program's version, "major.minor.release.build" with the build
/// number written with three digits (for example 0.1.0.001).
std::string_view RunningVersion();

/// The numbers of a version text; empty when the text is not one (no digits,
/// another character, an empty number, more than 8 numbers or a number of
/// more than 9 digits). Blanks around the text are ignored.
std::optional<std::vector<unsigned long>> ParseVersion(std::string_view text);

/// Negative, zero or positive as `a` is older than, the same as or newer
/// than `b`; empty when either is not a version text.
std::optional<int> CompareVersions(std::string_view a, std::string_view b);

}  // namespace velmora::update

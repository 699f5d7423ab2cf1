#pragma once
// `ExtractBetween`: cuts a fragment out of a web answer by a start and an end
// text. Matching ignores letter case (ASCII letters; other characters match
// exactly); the fragment is cut from the original text in its own case.

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora::store {

/// The text between the first `start` at or after byte position `from`
/// (1-based) and the first `end` after it.
/// - empty `start`: the fragment begins at the start of `text`;
/// - empty `end`: the fragment runs to the end of `text`;
/// - a `start` or `end` that does not occur: the result is empty.
std::string ExtractBetween(std::string_view text, std::string_view start, std::string_view end,
                           std::size_t from = 1);

/// Byte position of `needle` in `text` at or after `offset` ignoring ASCII
/// letter case; npos when absent.
std::size_t FindNoCase(std::string_view text, std::string_view needle, std::size_t offset = 0);

}  // namespace velmora::store

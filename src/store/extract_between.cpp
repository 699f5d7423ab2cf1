/*
 * Case-insensitive search and fragment cutting for web answers. ExtractBetween finds the start
 * marker with FindNoCase from a 1-based position, then looks for the end marker from just past the
 * start marker, and returns the original bytes in between.
 */
#include "store/extract_between.h"

#include "common/ascii_case.h"

namespace velmora::store {

std::size_t FindNoCase(std::string_view text, std::string_view needle, std::size_t offset) {
  // A needle longer than the text can never match, and this check also keeps `last` from
  // underflowing. An empty needle matches at `offset` whenever `offset` lies within the text.
  if (needle.size() > text.size()) return std::string_view::npos;
  const std::size_t last = text.size() - needle.size();
  for (std::size_t i = offset; i <= last; ++i) {
    std::size_t k = 0;
    while (k < needle.size() && AsciiLower(text[i + k]) == AsciiLower(needle[k])) ++k;
    if (k == needle.size()) return i;
  }
  return std::string_view::npos;
}

std::string ExtractBetween(std::string_view text, std::string_view start, std::string_view end,
                           std::size_t from) {
  std::size_t begin = 0;
  if (!start.empty()) {
    // Both from 1 and from 0 search from byte 0, while from 5 searches from byte 4.
    const std::size_t offset = from > 0 ? from - 1 : 0;
    if (offset > text.size()) return {};
    const std::size_t at = FindNoCase(text, start, offset);
    if (at == std::string_view::npos) return {};
    begin = at + start.size();
  }
  std::size_t stop = text.size();
  if (!end.empty()) {
    // The end marker is searched only after the start marker, so the two cannot overlap. With an
    // empty start, the search begins at byte 0 whatever `from` is.
    stop = FindNoCase(text, end, begin);
    if (stop == std::string_view::npos) return {};
  }
  return std::string(text.substr(begin, stop - begin));
}

}  // namespace velmora::store

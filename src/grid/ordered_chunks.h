#pragma once
// Making a long text in chunks on several threads and handing the chunks on
// in order: while the calling thread hands chunk i on (writes it to a file),
// the makers are already making the chunks after it.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace velmora::grid {

/// Makes chunks 0 … count - 1 with `make(i, out)` (into `out`, emptied
/// first; a string reused from an earlier chunk) on `makers` threads of their
/// own, at most `window` chunks ahead of the one handed on, and hands each to
/// `handOn` on the calling thread, in order. Stops at the first `handOn`
/// that returns false and returns false then; an exception thrown by `make`
/// stops the rest and is thrown again here once every thread has ended.
bool MakeChunksInOrder(std::size_t count, unsigned makers, std::size_t window,
                       const std::function<void(std::size_t, std::string&)>& make,
                       const std::function<bool(std::string_view)>& handOn);

}  // namespace velmora::grid

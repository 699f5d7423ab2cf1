#pragma once
// Making a long text in pieces on threads of their own and handing the pieces
// on in order on the calling thread: while it hands piece i on (writes it to
// a file, parses it), the makers are already making the pieces after it.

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

/// Hands a piece made by the maker on (see `MakePiecesAhead`). The piece
/// is taken and `piece` comes back empty, with the room of a piece handed on
/// earlier when there is one.
using PutPiece = std::function<void(std::string& piece)>;

/// Runs `make` on a thread of its own (on the calling thread, piece by piece
/// with `handOn`, where there is only one core), which makes pieces of text one after
/// another (each depending on the ones before, as a decoder's do) and passes
/// each to its `put`; the pieces reach `handOn` on the calling thread, in
/// order, with at most `ahead` pieces waiting. When `make` throws, the pieces
/// before it still reach `handOn` and the exception is thrown again here;
/// when `handOn` throws, the maker is stopped (its next `put` ends it) and
/// the exception goes on once the thread has ended.
void MakePiecesAhead(std::size_t ahead, const std::function<void(const PutPiece& put)>& make,
                     const std::function<void(std::string_view)>& handOn);

}  // namespace velmora::grid

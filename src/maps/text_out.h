#pragma once
// A text made piece by piece. Without a drain it simply grows in memory; with
// one, what has been made is handed to the drain in blocks of about
// `kDrainBlock` bytes (at `step` and at `finish`), so a text of hundreds of
// megabytes goes to its file without ever being held whole.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace velmora::maps {

class TextOut {
 public:
  static constexpr std::size_t kDrainBlock = 1 << 20;
  using Drain = std::function<void(std::string_view block)>;

  TextOut() = default;
  explicit TextOut(Drain drain) : drain_(std::move(drain)) { text_.reserve(kDrainBlock + kDrainBlock / 4); }

  /// Where to append.
  std::string& text() { return text_; }
  TextOut& operator+=(std::string_view part) {
    text_ += part;
    return *this;
  }
  TextOut& operator+=(char c) {
    text_ += c;
    return *this;
  }

  /// Hands the text made so far to the drain once it is a block long; the
  /// writers call it between records.
  void step() {
    if (drain_ && text_.size() >= kDrainBlock) hand();
  }
  /// Hands the rest to the drain (nothing without one).
  void finish() {
    if (drain_ && !text_.empty()) hand();
  }
  /// Whether anything was written (handed over or not).
  bool empty() const { return text_.empty() && !handed_; }

 private:
  void hand() {
    drain_(text_);
    text_.clear();
    handed_ = true;
  }

  std::string text_;
  Drain drain_;
  bool handed_ = false;
};

}  // namespace velmora::maps

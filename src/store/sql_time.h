#pragma once
// Local date-time texts as the history table stores them.

#include <chrono>
#include <functional>
#include <string>

namespace velmora::store {

/// The clock seam: returns "now". Tests pass a fixed or stepping clock.
using Clock = std::function<std::chrono::system_clock::time_point()>;
Clock SystemClock();

/// "yyyy-mm-dd hh:mm:ss" in local time (whole seconds, truncated).
std::string FormatLocalDateTime(std::chrono::system_clock::time_point time);

/// `SqlDateTime`: "datetime('" + FormatLocalDateTime(time) + "')", for SQL
/// text that shows a time. The program itself binds the plain text.
std::string SqlDateTime(std::chrono::system_clock::time_point time);

}  // namespace velmora::store

/*
 * Turns a system_clock time into a local "yyyy-mm-dd hh:mm:ss" text and into SQLite's datetime()
 * form, and supplies the real clock used behind the Clock seam.
 */
#include "store/sql_time.h"

#include <cstdio>
#include <ctime>

namespace velmora::store {

Clock SystemClock() {
  return [] { return std::chrono::system_clock::now(); };
}

std::string FormatLocalDateTime(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  // tm_year counts from 1900 and tm_mon from 0, which is why 1900 and 1 are added below.
  localtime_r(&seconds, &local);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return buffer;
}

std::string SqlDateTime(std::chrono::system_clock::time_point time) {
  return "datetime('" + FormatLocalDateTime(time) + "')";
}

}  // namespace velmora::store

#pragma once
// The recorded service answers of the shared fixtures folder, served by the
// service double and read by the answer tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace velmora::testsupport {

inline std::filesystem::path FixturesFolder() {
  return std::filesystem::path(VELMORA_SHARED_DIR) / "fixtures" / "services";
}

inline bool HaveFixtures() { return std::filesystem::exists(FixturesFolder() / "README.md"); }

inline std::string Fixture(const std::string& name) {
  std::ifstream in(FixturesFolder() / name, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

#define VELMORA_REQUIRE_FIXTURES()                   \
  if (!::velmora::testsupport::HaveFixtures()) \
  GTEST_SKIP() << "shared service fixtures not found: " << ::velmora::testsupport::FixturesFolder()

}  // namespace velmora::testsupport

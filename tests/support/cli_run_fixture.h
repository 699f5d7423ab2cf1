#pragma once
// A test of `velmora-cli run` commands: a folder of its own for the files
// the test writes and reads, and a run of a column command through its entry
// point with standard output and error kept.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_command.h"

namespace velmora::testsupport {

class CliRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* unit = ::testing::UnitTest::GetInstance();
    dir_ = std::filesystem::temp_directory_path() /
           ("velmora-cli-test-" + std::to_string(unit->random_seed()) + "-" +
            unit->current_test_info()->test_suite_name() + "-" + unit->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  /// Writes `text` into the test's folder; the file's path.
  std::string write(const std::string& name, const std::string& text) {
    const std::filesystem::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  struct Run {
    int code;
    std::string out, err;
  };
  /// Any velmora-cli command line.
  static Run cli(const std::vector<std::string>& words) {
    std::istringstream in;
    std::ostringstream out, err;
    cli::CliIo io{in, out, err};
    const int code = cli::RunCli(words, io);
    return {code, out.str(), err.str()};
  }
  /// `velmora-cli run NAME args…`.
  static Run run(const std::string& name, std::vector<std::string> args) {
    std::istringstream in;
    std::ostringstream out, err;
    cli::CliIo io{in, out, err};
    args.insert(args.begin(), name);
    const int code = cli::RunColumnCommand(args, io);
    return {code, out.str(), err.str()};
  }

  std::filesystem::path dir_;
};

}  // namespace velmora::testsupport

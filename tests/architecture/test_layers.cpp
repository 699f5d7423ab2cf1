// The headless core stays headless: no core folder includes Qt or the
// desktop program, and each folder includes only the folders below it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// What each folder may include besides itself.
const std::map<std::string, std::set<std::string>> kAllowed = {
    {"common", {}},
    {"grid", {"common"}},
    {"coords", {"common"}},
    {"store", {"common"}},
    {"services", {"common", "coords", "store"}},
    {"tools", {"common", "grid", "coords", "store", "services"}},
    {"maps", {"common", "grid", "coords", "store", "services"}},
    {"update", {"common", "store", "services"}},
    {"commands", {"common", "grid", "coords", "store", "services", "tools", "maps"}},
    {"cli", {"common", "grid", "coords", "store", "services", "tools", "maps", "update", "commands"}},
};

struct Violation {
  std::string file;
  int line;
  std::string text;
};

std::vector<Violation> ScanFolder(const fs::path& folder, const std::set<std::string>& allowed) {
  static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  static const std::regex qt(R"(^Q[A-Za-z]|^Qt[A-Za-z]*/)");
  std::vector<Violation> found;
  const std::string self = folder.filename().string();
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    std::ifstream in(entry.path());
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string target = m[2];
      if (m[1] == "<") {
        if (std::regex_search(target, qt)) found.push_back({entry.path().string(), n, line});
        continue;
      }
      const auto slash = target.find('/');
      if (slash == std::string::npos) continue;
      const std::string folderName = target.substr(0, slash);
      if (folderName != self && !allowed.count(folderName)) found.push_back({entry.path().string(), n, line});
    }
  }
  return found;
}

TEST(Layers, CoreFoldersIncludeNoQtAndOnlyTheFoldersBelowThem) {
  const fs::path src(VELMORA_SOURCE_DIR);
  ASSERT_TRUE(fs::is_directory(src)) << src;
  for (const auto& [folder, allowed] : kAllowed) {
    if (!fs::is_directory(src / folder)) continue;
    for (const Violation& v : ScanFolder(src / folder, allowed))
      ADD_FAILURE() << v.file << ":" << v.line << ": " << v.text;
  }
}

TEST(Layers, EveryCoreFolderIsListed) {
  const fs::path src(VELMORA_SOURCE_DIR);
  for (const auto& entry : fs::directory_iterator(src)) {
    if (!entry.is_directory() || entry.path().filename() == "app") continue;
    EXPECT_TRUE(kAllowed.count(entry.path().filename().string())) << entry.path();
  }
}

}  // namespace

// The headless core stays headless: no core folder (nor any folder nested in
// one) includes Qt or the desktop program, each folder includes only the
// folders below it, and only the store speaks to SQLite.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What each folder may include besides itself.
const std::map<std::string, std::set<std::string>> kAllowed = {
    {"common", {}},
    {"grid", {"common"}},
    {"coords", {"common"}},
    {"store", {"common", "coords"}},
    {"services", {"common", "store"}},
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

struct Include {
  bool angled;         ///< <…> rather than "…"
  std::string target;  ///< the included path
  int line;
  std::string text;
};

// Every #include of every source file below `folder`, nested folders too.
template <typename Visit>
void ForEachInclude(const fs::path& folder, Visit visit) {
  static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    std::ifstream in(entry.path());
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      std::smatch m;
      if (std::regex_search(line, m, include)) visit(entry.path(), Include{m[1] == "<", m[2], n, line});
    }
  }
}

std::vector<Violation> ScanFolder(const fs::path& folder, const std::set<std::string>& allowed) {
  static const std::regex qt(R"(^Q[A-Za-z]|^Qt[A-Za-z]*/)");
  std::vector<Violation> found;
  const std::string self = folder.filename().string();
  ForEachInclude(folder, [&](const fs::path& file, const Include& include) {
    const std::string& target = include.target;
    const auto report = [&] { found.push_back({file.string(), include.line, include.text}); };
    if (include.angled) {
      if (std::regex_search(target, qt)) report();
      return;
    }
    const auto slash = target.find('/');
    if (slash == std::string::npos) return;
    const std::string folderName = target.substr(0, slash);
    if (folderName != self && !allowed.count(folderName)) report();
  });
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

// The nested folders are scanned as part of their top folder: a program
// below src/tools is held to the rules of tools.
TEST(Layers, NestedFoldersAreScannedWithTheirTopFolder) {
  const fs::path scratch = fs::temp_directory_path() / ("velmora-layers-" + std::to_string(::getpid()));
  fs::create_directories(scratch / "services" / "nested");
  std::ofstream(scratch / "services" / "nested" / "tool.cpp")
      << "#include \"services/web_request.h\"\n#include \"grid/grid.h\"\n#include <QString>\n";
  const std::vector<Violation> found = ScanFolder(scratch / "services", kAllowed.at("services"));
  fs::remove_all(scratch);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].line, 2);
  EXPECT_EQ(found[1].line, 3);
}

// SQLite and PostgreSQL (libpq) are the store's own business: only the
// store's sources include them, and not its headers, through which they
// would reach every other folder.
TEST(Layers, OnlyTheStoreSourcesIncludeSqlite) {
  const fs::path src(VELMORA_SOURCE_DIR);
  for (const auto& folder : fs::directory_iterator(src)) {
    if (!folder.is_directory()) continue;
    const bool store = folder.path().filename() == "store";
    ForEachInclude(folder.path(), [store](const fs::path& file, const Include& include) {
      if (!include.target.starts_with("sqlite3") && !include.target.starts_with("libpq")) return;
      if (store && file.extension() == ".cpp") return;
      ADD_FAILURE() << file.string() << ":" << include.line << ": " << include.text;
    });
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

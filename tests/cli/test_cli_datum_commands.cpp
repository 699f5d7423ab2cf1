// `velmora-cli run` for the datum, geoid and geodesic commands against a
// throw-away program folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/cli_command.h"
#include "support/program_folder_fixture.h"

namespace velmora::cli {
namespace {

namespace fs = std::filesystem;

// VELMORA_SHARED_DIR is set at build time; the reference .par file is looked up under it.
const fs::path kShared(VELMORA_SHARED_DIR);

class CliDatumCommandsTest : public testsupport::ProgramFolderTest {
 protected:
  struct Run {
    int exitCode;
    std::string out;
  };
  // Standard output and standard error go to one stream, so run.out holds error messages too, and
  // the refusal cases below look for their text there.
  Run cli(const std::vector<std::string>& words) {
    std::istringstream in;
    std::ostringstream out;
    CliIo io{in, out, out};
    const int code = RunCli(words, io);
    return {code, out.str()};
  }
  // Written in binary so the lines end in a bare line feed; 村松 lies inside the grid file's subset,
  // 海 at 34.0, 139.0 is a second point.
  std::string table() {
    const fs::path file = folder_ / "points.csv";
    std::ofstream(file, std::ios::binary)
        << "名称,緯度,経度\n村松,36.460890277778,140.585030833333\n海,34.0,139.0\n";
    return file.string();
  }
  std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// The test is skipped when the shared data is absent; import-par must succeed first so that
// datum-grid finds its grid in the program folder.
TEST_F(CliDatumCommandsTest, DatumCommandsByNameAndDirection) {
  const fs::path par = kShared / "data/tky2jgd/TKY2JGD_v2.1.2_reconstructed_subset_5339_5340_5439_5440.par";
  if (!fs::exists(par)) GTEST_SKIP() << "shared reference data not found: " << par;
  const std::string folder = folder_.string();
  ASSERT_EQ(cli({"import-par", par.string(), "--program-folder", folder}).exitCode, 0);
  const std::string in = table();
  const std::string out = (folder_ / "out.csv").string();
  struct Case {
    const char* name;
    std::vector<std::string> words;
    int exitCode;
    const char* expected;  // in the output file or the printed text
  };
  const Case cases[] = {
      {"grid to JGD2000",
       {"run", "datum-grid", "--to", "jgd", "--program-folder", folder, in, "-o", out},
       0,
       "36.4640513522"},
      {"three parameters to Tokyo",
       {"run", "datum-3param", "--to", "tokyo", in, "-o", out},
       0,
       "緯度(W⇒J Bowring)"},
      {"direction missing", {"run", "datum-grid", in}, 2, "--to tokyo|jgd を指定してください"},
      {"unknown direction",
       {"run", "datum-3param", "--to", "mars", in},
       2,
       "--to tokyo|jgd を指定してください"},
      {"pairs in metres",
       {"run", "geodesic-pairs", "--columns", "BC-BC", "--unit", "1", in, "-o", out},
       0,
       "距離m(BC-BC)GeographicLib"},
      {"bad letters", {"run", "geodesic-pairs", "--columns", "B", in}, 1, "例：AB-CD"},
      {"geoid without a model",
       {"run", "geoid", "--program-folder", folder, in},
       1,
       "ジオイドモデルのファイルがありません"},
  };
  // The output file is removed before every case so that a file left by an earlier case cannot
  // satisfy a later one's check.
  for (const Case& c : cases) {
    fs::remove(out);
    const Run run = cli(c.words);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.name << "\n" << run.out;
    // A successful run is checked by its written file, a failing one by its printed text.
    const std::string text = run.exitCode == 0 ? read(out) : run.out;
    EXPECT_NE(text.find(c.expected), std::string::npos) << c.name << "\n" << text;
  }
}

// The program folder's Services.ini limits how long the geoid program may
// run: one that never ends is stopped after ProgramTimeLimit seconds, and
// the run says so and fails.
TEST_F(CliDatumCommandsTest, GeoidHonoursTheProgramTimeLimitOfServicesIni) {
  // The fake gsigeome_asc sleeps 30 seconds, far past the limit of 1 second set in Services.ini,
  // so only the time limit can end the run within the test.
  fs::create_directories(folder_ / "bin");
  const fs::path program = folder_ / "bin" / "gsigeome_asc";
  std::ofstream(program, std::ios::binary) << "#!/bin/sh\nexec sleep 30\n";
  fs::permissions(program, fs::perms::owner_all);
  std::ofstream(folder_ / "Services.ini", std::ios::binary) << "[Programs]\nProgramTimeLimit = 1\n";
  const fs::path model = folder_ / "model.asc";
  std::ofstream(model, std::ios::binary) << "model\n";
  const Run run =
      cli({"run", "geoid", "--program-folder", folder_.string(), "--model", model.string(), table()});
  EXPECT_EQ(run.exitCode, 1) << run.out;
  EXPECT_NE(run.out.find("gsigeome_asc が制限時間 1 秒を超えたため停止しました"), std::string::npos)
      << run.out;
}

TEST_F(CliDatumCommandsTest, HelpListsEachNameOnceWithItsDirections) {
  const Run run = cli({"run", "--help"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.out.find("datum-grid --to tokyo|jgd [--program-folder DIR]"), std::string::npos) << run.out;
  // find equal to rfind means the name occurs just once, as the line before has already found it.
  EXPECT_EQ(run.out.find("datum-grid"), run.out.rfind("datum-grid"));
  EXPECT_NE(run.out.find("geoid [--program-folder DIR] [--model FILE]"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace velmora::cli

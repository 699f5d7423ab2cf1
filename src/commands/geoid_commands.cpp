#include "commands/geoid_commands.h"

#include <array>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "commands/command_families.h"
#include "common/folders.h"
#include "common/number_format.h"
#include "common/temp_file.h"
#include "coords/latlon_text.h"
#include "grid/designations.h"
#include "grid/text_file.h"
#include "tools/geoid_model.h"
#include "tools/program_runner.h"

namespace velmora::commands {
namespace {

namespace fs = std::filesystem;

void Tell(CommandEnv& env, grid::MessageKind kind, std::string_view text) {
  env.context().message(kind, text, grid::MessageButtons::Ok);
}

// Field `n` (1-based) of an output line, fields separated by blanks or commas.
std::string Field(std::string_view line, int n) {
  int field = 0;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == ',' || line[i] == '\t' || line[i] == '\r')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != ',' && line[i] != '\t' && line[i] != '\r') ++i;
    if (start < i && ++field == n) return std::string(line.substr(start, i - start));
  }
  return {};
}

// A geoid height as the program writes it: a finite number of metres within
// ±200 m (the geoid of the Earth stays within about ±110 m).
bool IsGeoidHeight(std::string_view text) {
  const std::optional<long double> value = ParseDecimal(text);
  return value && std::isfinite(*value) && std::fabs(*value) <= kGeoidHeightLimit;
}

// The lines of the program's answer file; at most one line per record is
// expected, so a file far larger than that is not read whole.
std::vector<std::string> AnswerLines(const fs::path& file) {
  std::vector<std::string> lines;
  const std::string bytes = grid::ReadFileBytes(file.string());
  std::string_view rest = bytes;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return lines;
}

// What the program wrote on its standard error: its first lines, for the
// message of a failed run.
std::string ProgramSaid(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string said;
  for (std::string line; said.size() < 400 && std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (!said.empty()) said += "\n";
    said += line.substr(0, 400);
  }
  return said;
}

grid::ColumnCommandResult RunGeoid(CommandEnv& env, const CommandOptions&) {
  if (env.frame.gate.busy()) return {};
  grid::LatLonColumns columns;
  if (!grid::TryLatLonCol(env.document(), env.context(), columns)) return {};
  if (env.services.folders == nullptr) {
    Tell(env, grid::MessageKind::Warning, "ジオイド高を計算できません(プログラムフォルダ未設定)");
    return {};
  }
  const fs::path program = GeoidProgramPath(env.services);
  const fs::path model = GeoidModelPath(env.services);
  std::error_code ec;
  if (!fs::is_regular_file(model, ec)) {
    Tell(env, grid::MessageKind::Warning,
         "ジオイドモデルのファイルがありません: " + model.string() +
             "\n国土地理院の gsigeo2011_ver2_1.asc をこの場所に置いてください");
    return {};
  }
  if (!fs::is_regular_file(program, ec)) {
    Tell(env, grid::MessageKind::Error, "ジオイド計算プログラムがありません: " + program.string());
    return {};
  }

  // The records, row by row under the progress bar; "中断" ends the
  // building (the rows built so far are computed).
  grid::CommandContext& ctx = env.context();
  const grid::Grid& g = env.document().grid();
  const int first = env.document().firstDataRow();
  std::vector<int> rowsSent;
  std::string records;
  {
    ctx.startProgress(g.rowCount() - first);
    ctx.showStopCommand(true);
    LatLonTextSet texts;
    for (int row = first; row < g.rowCount(); ++row) {
      bool valid = false;
      double lat = 0, lon = 0;
      if (g.contains(columns.latCol, row) && g.contains(columns.lonCol, row) &&
          ConvertLatLonText(g.cell(columns.latCol, row), g.cell(columns.lonCol, row), env.displayFormat,
                            texts)) {
        const auto a = ParseDecimal(texts[0]);
        const auto b = ParseDecimal(texts[1]);
        valid = a && b;
        lat = valid ? static_cast<double>(*a) : 0;
        lon = valid ? static_cast<double>(*b) : 0;
      }
      records += tools::GeoidInputRecord(row, valid, lat, lon);
      records += "\r\n";
      rowsSent.push_back(row);
      ctx.stepProgress();
      if (ctx.poll() != grid::RunState::Run) break;
    }
    ctx.showStopCommand(false);
  }

  // The exchange files live in a folder of this run only (made exclusively,
  // owner-only, removed afterwards), so two runs at once never read each
  // other's records or answers and no planted link redirects a write.
  std::optional<ExclusiveTempFolder> folder;
  try {
    const fs::path temp = env.services.folders->userFilePath("Temp/").parent_path();
    if (const std::string problem = PrivateFolderProblem(temp); !problem.empty())
      throw std::runtime_error(problem);
    folder.emplace(temp, "geoid-");
  } catch (const std::exception& e) {
    Tell(env, grid::MessageKind::Error, std::string("一時フォルダを使えません: ") + e.what());
    return {};
  }
  const fs::path input = folder->path() / "Geoin.dat";
  const fs::path output = folder->path() / "Geoout.dat";
  try {
    WriteNewFile(input, records);
  } catch (const std::exception& e) {
    Tell(env, grid::MessageKind::Error, std::string("書き込めません: ") + e.what());
    return {};
  }
  tools::ProgramRun run;
  run.program = program;
  run.arguments = {input.string(), output.string(), model.string()};
  run.workingFolder = folder->path();
  run.standardError = folder->path() / "Geoerr.txt";
  run.timeLimit = env.services.programTimeLimit;
  const tools::RunResult ran = tools::RunProgramWithNotice(run, kGeoidNotice, ctx);
  if (!ran.succeeded()) {
    std::string message = tools::DescribeFailure(run, ran);
    if (const std::string said = ProgramSaid(run.standardError); !said.empty()) message += "\n" + said;
    Tell(env, grid::MessageKind::Error, message);
    return {};
  }
  std::vector<std::string> lines;
  if (!fs::exists(output, ec)) {
    Tell(env, grid::MessageKind::Error, "ジオイド計算の結果がありません: " + output.filename().string());
    return {};
  }
  try {
    lines = AnswerLines(output);
  } catch (const std::exception& e) {
    Tell(env, grid::MessageKind::Error, std::string("ジオイド計算の結果を読めません: ") + e.what());
    return {};
  }
  if (lines.size() != rowsSent.size()) {
    Tell(env, grid::MessageKind::Error,
         "ジオイド計算の結果の行数 (" + std::to_string(lines.size()) + ") が入力の行数 (" +
             std::to_string(rowsSent.size()) + ") と合いません");
    return {};
  }
  // Each answer belongs to its record by order and by point number.
  auto heights = std::make_shared<std::unordered_map<int, std::string>>();
  heights->reserve(rowsSent.size());
  for (std::size_t k = 0; k < rowsSent.size(); ++k) {
    const std::string number = Field(lines[k], 1);
    if (ParseInteger(number) != rowsSent[k] % 10000) {
      Tell(env, grid::MessageKind::Error,
           "ジオイド計算の結果の " + std::to_string(k + 1) + " 行目の点番号 (" + number +
               ") が入力の点番号 (" + std::to_string(rowsSent[k] % 10000) + ") と合いません");
      return {};
    }
    std::string h = Field(lines[k], 5);
    if (h != "999.0000") heights->emplace(rowsSent[k], std::move(h));
  }

  grid::ColumnCommand command;
  command.titles = {std::string(kGeoidTitle)};
  command.stoppable = true;
  command.removeColumnsWhenNoDataRows = true;
  command.computeRow = [heights](const grid::Grid&, int row, grid::RowCells& out) {
    const auto it = heights->find(row);
    if (it == heights->end()) return false;
    if (!IsGeoidHeight(it->second))
      throw std::runtime_error("ジオイド高ではない答え: " + it->second.substr(0, 40));
    out.set(0, it->second);
    return true;
  };
  return grid::RunColumnCommand(env.frame, command);
}

const std::array kGeoidCommands = {
    CommandEntry{
        .action = "ActionAddGeoGsiGo",
        .cliName = "geoid",
        .summary = "ジオイト゜高: geoid heights from the GSI model (gsigeo2011_ver2_1.asc)",
        .needs = Needs::LatLonColumns,
        .usesPrograms = true,
        .stoppable = true,
        .run = &RunGeoid,
    },
};

}  // namespace

fs::path GeoidProgramPath(const CommandServices& services) {
  if (!services.geoidProgram.empty()) return fs::absolute(services.geoidProgram);
  return services.folders ? fs::absolute(services.folders->programFolder() / "bin" / "gsigeome_asc")
                          : fs::path();
}

fs::path GeoidModelPath(const CommandServices& services) {
  if (!services.geoidModel.empty()) return fs::absolute(services.geoidModel);
  return services.folders ? fs::absolute(services.folders->prgFolder() / "gsigeo2011_ver2_1_asc" / "program" /
                                         "gsigeo2011_ver2_1.asc")
                          : fs::path();
}

std::span<const CommandEntry> GeoidCommands() { return kGeoidCommands; }

}  // namespace velmora::commands

#include "commands/geoid_commands.h"

#include <array>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "commands/command_families.h"
#include "commands/coordinate_command_support.h"
#include "common/folders.h"
#include "common/number_format.h"
#include "common/temp_file.h"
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

// Writes `records` into a folder of this run only, runs the geoid program
// there and gives the lines of its answer; nullopt after the message when any
// step failed.
std::optional<std::vector<std::string>> RunGeoidProgram(CommandEnv& env, const fs::path& program,
                                                        const fs::path& model, const std::string& records) {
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
    return std::nullopt;
  }
  const fs::path input = folder->path() / "Geoin.dat";
  const fs::path output = folder->path() / "Geoout.dat";
  try {
    WriteNewFile(input, records);
  } catch (const std::exception& e) {
    Tell(env, grid::MessageKind::Error, std::string("書き込めません: ") + e.what());
    return std::nullopt;
  }
  tools::ProgramRun run;
  run.program = program;
  run.arguments = {input.string(), output.string(), model.string()};
  run.workingFolder = folder->path();
  run.standardError = folder->path() / "Geoerr.txt";
  run.timeLimit = env.services.programTimeLimit;
  const tools::RunResult ran = tools::RunProgramWithNotice(run, kGeoidNotice, env.context());
  if (!ran.succeeded()) {
    std::string message = tools::DescribeFailure(run, ran);
    if (const std::string said = ProgramSaid(run.standardError); !said.empty()) message += "\n" + said;
    Tell(env, grid::MessageKind::Error, message);
    return std::nullopt;
  }
  std::error_code ec;
  if (!fs::exists(output, ec)) {
    Tell(env, grid::MessageKind::Error, "ジオイド計算の結果がありません: " + output.filename().string());
    return std::nullopt;
  }
  try {
    return AnswerLines(output);
  } catch (const std::exception& e) {
    Tell(env, grid::MessageKind::Error, std::string("ジオイド計算の結果を読めません: ") + e.what());
    return std::nullopt;
  }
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
  // collecting (the rows collected so far are computed). The program then
  // runs once over all of them, and its answers are written row by row.
  struct Batch {
    std::vector<int> rowsSent;
    std::string records;
    std::unordered_map<int, std::string> heights;
  };
  auto batch = std::make_shared<Batch>();
  grid::BatchCommand command;
  command.titles = {std::string(kGeoidTitle)};
  command.stoppable = true;
  command.removeColumnsWhenNoDataRows = true;
  command.collectRow = [batch, columns, settings = env.displayFormat](const grid::Grid& g, int row) {
    const std::optional<LatLon> point = ReadCellLatLon(g, columns, row, settings);
    const bool valid = point.has_value();
    const double lat = valid ? static_cast<double>(point->latitude) : 0;
    const double lon = valid ? static_cast<double>(point->longitude) : 0;
    batch->records += tools::GeoidInputRecord(row, valid, lat, lon);
    batch->records += "\r\n";
    batch->rowsSent.push_back(row);
  };
  command.computeAll = [&env, batch, program, model] {
    const std::optional<std::vector<std::string>> lines =
        RunGeoidProgram(env, program, model, batch->records);
    if (!lines) return false;
    const std::vector<int>& rowsSent = batch->rowsSent;
    if (lines->size() != rowsSent.size()) {
      Tell(env, grid::MessageKind::Error,
           "ジオイド計算の結果の行数 (" + std::to_string(lines->size()) + ") が入力の行数 (" +
               std::to_string(rowsSent.size()) + ") と合いません");
      return false;
    }
    // Each answer belongs to its record by order and by point number.
    batch->heights.reserve(rowsSent.size());
    for (std::size_t k = 0; k < rowsSent.size(); ++k) {
      const std::string number = Field((*lines)[k], 1);
      if (ParseInteger(number) != rowsSent[k] % 10000) {
        Tell(env, grid::MessageKind::Error,
             "ジオイド計算の結果の " + std::to_string(k + 1) + " 行目の点番号 (" + number +
                 ") が入力の点番号 (" + std::to_string(rowsSent[k] % 10000) + ") と合いません");
        return false;
      }
      std::string h = Field((*lines)[k], 5);
      if (h != "999.0000") batch->heights.emplace(rowsSent[k], std::move(h));
    }
    return true;
  };
  command.writeAll = [batch](grid::BatchWriter& out) {
    grid::ColumnCommand rows;
    rows.stoppable = true;
    rows.computeRow = [batch](const grid::Grid&, int row, grid::RowCells& cells) {
      const auto it = batch->heights.find(row);
      if (it == batch->heights.end()) return false;
      if (!IsGeoidHeight(it->second))
        throw std::runtime_error("ジオイド高ではない答え: " + it->second.substr(0, 40));
      cells.set(0, it->second);
      return true;
    };
    out.fillRows(rows);
  };
  return grid::RunBatchCommand(env.frame, command);
}

const std::array kGeoidCommands = {
    CommandEntry{
        .action = "ActionAddGeoGsiGo",
        .cliName = "geoid",
        .summary = "ジオイト゜高: geoid heights from the GSI model (gsigeo2011_ver2_1.asc)",
        .needs = Needs::LatLonColumns,
        .usesPrograms = true,
        .stoppable = true,
        .referenceData = ReferenceData::GeoidModel,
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
const CommandEntry& GeoidCommand() { return kGeoidCommands[0]; }

}  // namespace velmora::commands

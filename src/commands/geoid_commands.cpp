#include "commands/geoid_commands.h"

#include <array>
#include <fstream>
#include <optional>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "commands/command_families.h"
#include "common/number_format.h"
#include "coords/latlon_text.h"
#include "grid/designations.h"
#include "tools/geoid_model.h"
#include "tools/program_runner.h"

namespace velmora::commands {
namespace {

namespace fs = std::filesystem;

void Tell(CommandEnv& env, grid::MessageKind kind, std::string_view text) {
  env.context().message(kind, text, grid::MessageButtons::Ok);
}

// The fifth blank- or comma-separated field of an output line.
std::string FifthField(std::string_view line) {
  int field = 0;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == ',' || line[i] == '\t' || line[i] == '\r')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != ',' && line[i] != '\t' && line[i] != '\r') ++i;
    if (start < i && ++field == 5) return std::string(line.substr(start, i - start));
  }
  return {};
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

  fs::path input, output;
  try {
    input = env.services.folders->userFilePath("Temp/Geoin.dat");
    output = env.services.folders->userFilePath("Temp/Geoout.dat");
  } catch (const std::exception& e) {
    Tell(env, grid::MessageKind::Error, std::string("一時フォルダを使えません: ") + e.what());
    return {};
  }
  fs::remove(output, ec);  // never read an earlier run's answer as this one's
  {
    std::ofstream in(input, std::ios::binary | std::ios::trunc);
    in << records;
    if (!in.flush()) {
      Tell(env, grid::MessageKind::Error, "書き込めません: " + input.string());
      return {};
    }
  }
  tools::ProgramRun run;
  run.program = program;
  run.arguments = {input.string(), output.string(), model.string()};
  run.workingFolder = input.parent_path();
  run.timeLimit = env.services.programTimeLimit;
  const tools::RunResult ran = tools::RunProgramWithNotice(run, kGeoidNotice, ctx);
  if (!ran.succeeded()) {
    Tell(env, grid::MessageKind::Error, tools::DescribeFailure(run, ran));
    return {};
  }
  std::vector<std::string> lines;
  {
    std::ifstream out(output, std::ios::binary);
    if (!out) {
      Tell(env, grid::MessageKind::Error, "ジオイド計算の結果がありません: " + output.string());
      return {};
    }
    for (std::string line; std::getline(out, line);) lines.push_back(std::move(line));
  }
  if (lines.size() != rowsSent.size()) {
    Tell(env, grid::MessageKind::Error,
         "ジオイド計算の結果の行数 (" + std::to_string(lines.size()) + ") が入力の行数 (" +
             std::to_string(rowsSent.size()) + ") と合いません");
    return {};
  }
  auto heights = std::make_shared<std::unordered_map<int, std::string>>();
  heights->reserve(rowsSent.size());
  for (std::size_t k = 0; k < rowsSent.size(); ++k) {
    std::string h = FifthField(lines[k]);
    if (!h.empty() && h != "999.0000") heights->emplace(rowsSent[k], std::move(h));
  }

  grid::ColumnCommand command;
  command.titles = {std::string(kGeoidTitle)};
  command.stoppable = true;
  command.removeColumnsWhenNoDataRows = true;
  command.computeRow = [heights](const grid::Grid&, int row, grid::RowCells& out) {
    const auto it = heights->find(row);
    if (it == heights->end()) return false;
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

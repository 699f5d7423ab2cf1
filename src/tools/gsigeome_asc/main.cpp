// gsigeome_asc INPUT OUTPUT MODEL: geoid heights of the points of INPUT from
// the GSI ASCII geoid model MODEL, one OUTPUT line per INPUT line in the same
// order (see tools/geoid_model.h for both record layouts). A record without
// a point, or a point where the model has no value, gets 999.0000.
// Exit codes: 0 done, 1 bad arguments, 2 model unreadable, 3 input or output
// file error.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "tools/geoid_model.h"

int main(int argc, char** argv) {
  using namespace velmora::tools;
  if (argc != 4) {
    std::cerr << "usage: gsigeome_asc INPUT OUTPUT MODEL\n";
    return 1;
  }
  std::string error;
  const std::optional<GeoidModel> model = GeoidModel::Load(argv[3], error);
  if (!model) {
    std::cerr << "gsigeome_asc: " << error << "\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "gsigeome_asc: cannot read " << argv[1] << "\n";
    return 3;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  if (!out) {
    std::cerr << "gsigeome_asc: cannot write " << argv[2] << "\n";
    return 3;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    int number = 0;
    const std::optional<GeoidRecordPoint> point = ReadGeoidInputRecord(line, number);
    const std::optional<double> height =
        point ? model->height(point->latitude, point->longitude) : std::nullopt;
    out << GeoidOutputLine(number, point, height) << "\r\n";
  }
  out.flush();
  if (!out) {
    std::cerr << "gsigeome_asc: cannot write " << argv[2] << "\n";
    return 3;
  }
  return 0;
}

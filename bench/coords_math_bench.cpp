// Throughput of the coordinate mathematics, per point, on one core.
// Targets: plane rectangular forward 6,000,000 points/s; mesh codes
// 10,000,000/s; MGRS text 5,000,000/s; Natural Area Codes 5,000,000/s.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "coords/mesh_code.h"
#include "coords/natural_area_code.h"
#include "coords/plane_rectangular.h"
#include "coords/polygon_measure.h"
#include "coords/utm_mgrs.h"

namespace {

using velmora::MeshType;
using velmora::MgrsStyle;

// Long double fields. PlaneInverse reuses lat for x and lon for y.
struct Point {
  long double lat;
  long double lon;
};

// A power of two, so i & (kPoints - 1) cycles through the points; e.g. i = 4097 gives index 1.
constexpr std::size_t kPoints = 4096;

// Points across Japan's mesh area.
std::vector<Point> SamplePoints() {
  // Fixed seed 42, so every benchmark that calls this gets the same 4096 points, latitudes 24 to
  // 46 and longitudes 122 to 154.
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> lat(24.0, 46.0);
  std::uniform_real_distribution<double> lon(122.0, 154.0);
  std::vector<Point> points;
  for (std::size_t i = 0; i < kPoints; ++i) points.push_back({lat(random), lon(random)});
  return points;
}

void PlaneForward(benchmark::State& state) {
  // Around the origin of system 9.
  std::mt19937_64 random(1);
  // Its own seed and a 3° by 3° box, separate from SamplePoints.
  std::uniform_real_distribution<double> lat(34.5, 37.5), lon(138.3, 141.3);
  std::vector<Point> points;
  for (std::size_t i = 0; i < kPoints; ++i) points.push_back({lat(random), lon(random)});
  std::size_t i = 0;
  for (auto _ : state) {
    // The index wraps at 4096, so the loop reads the same points again instead of running past the
    // vector.
    const Point& p = points[i++ & (kPoints - 1)];
    benchmark::DoNotOptimize(velmora::LatLonToPlaneXY(9, {p.lat, p.lon}));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PlaneForward);

void PlaneInverse(benchmark::State& state) {
  std::mt19937_64 random(2);
  // Its own seed; pairs are drawn from -150,000 to 150,000 on both axes and passed to the inverse
  // for system 9.
  std::uniform_real_distribution<double> x(-150000, 150000), y(-150000, 150000);
  std::vector<Point> points;
  for (std::size_t i = 0; i < kPoints; ++i) points.push_back({x(random), y(random)});
  std::size_t i = 0;
  for (auto _ : state) {
    const Point& p = points[i++ & (kPoints - 1)];
    benchmark::DoNotOptimize(velmora::PlaneXYToLatLon(9, p.lat, p.lon));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PlaneInverse);

void MeshCode(benchmark::State& state) {
  const std::vector<Point> points = SamplePoints();
  // The argument is cast to MeshType; only the registered values 1, 2, 6 and 9 are timed.
  const int type = static_cast<int>(state.range(0));
  std::size_t i = 0;
  for (auto _ : state) {
    const Point& p = points[i++ & (kPoints - 1)];
    // Kept in a named string, so building the result text is not optimized away.
    std::string code = velmora::MeshCodeOf(static_cast<MeshType>(type), {p.lat, p.lon});
    benchmark::DoNotOptimize(code);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(MeshCode)->Arg(1)->Arg(2)->Arg(6)->Arg(9);

void MeshDecode(benchmark::State& state) {
  const std::vector<Point> points = SamplePoints();
  std::vector<std::string> codes;
  for (const Point& p : points)
    codes.push_back(velmora::MeshCodeOf(MeshType::kStandardGrouped, {p.lat, p.lon}));
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(velmora::MeshCellOf(codes[i++ & (kPoints - 1)]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(MeshDecode);

void MgrsText(benchmark::State& state) {
  const std::vector<Point> points = SamplePoints();
  // The registered values 0, 1 and 2 are each cast to MgrsStyle.
  const int style = static_cast<int>(state.range(0));
  std::size_t i = 0;
  for (auto _ : state) {
    const Point& p = points[i++ & (kPoints - 1)];
    std::string text = velmora::MgrsTextOf(static_cast<MgrsStyle>(style), {p.lat, p.lon});
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(MgrsText)->Arg(0)->Arg(1)->Arg(2);

void MgrsRead(benchmark::State& state) {
  const std::vector<Point> points = SamplePoints();
  std::vector<std::string> texts;
  // The texts come from the 1 m MGRS style and are made untimed, so the loop measures reading
  // alone.
  for (const Point& p : points) texts.push_back(velmora::MgrsTextOf(MgrsStyle::kMgrs1m, {p.lat, p.lon}));
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(velmora::MgrsTextToLatLon(texts[i++ & (kPoints - 1)]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(MgrsRead);

void UtmRead(benchmark::State& state) {
  const std::vector<Point> points = SamplePoints();
  std::vector<std::string> texts;
  // Same scheme as MgrsRead, but the texts are in the 1 m UTM style and go to the UTM reader.
  for (const Point& p : points) texts.push_back(velmora::MgrsTextOf(MgrsStyle::kUtm1m, {p.lat, p.lon}));
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(velmora::UtmTextToLatLon(texts[i++ & (kPoints - 1)]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(UtmRead);

void NacEncode(benchmark::State& state) {
  const std::vector<Point> points = SamplePoints();
  std::size_t i = 0;
  for (auto _ : state) {
    const Point& p = points[i++ & (kPoints - 1)];
    // Uses the same first argument, 8, as the texts that NacDecode makes below.
    velmora::NacCode code = velmora::NacOf(8, {p.lat, p.lon});
    benchmark::DoNotOptimize(code);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(NacEncode);

void NacDecode(benchmark::State& state) {
  const std::vector<Point> points = SamplePoints();
  std::vector<std::string> texts;
  for (const Point& p : points) texts.push_back(velmora::NacOf(8, {p.lat, p.lon}).text());
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(velmora::NacTextToLatLon(texts[i++ & (kPoints - 1)]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(NacDecode);

void Polygon(benchmark::State& state) {
  std::vector<velmora::PlanePoint> vertices;
  // 100 vertices on a circle of radius 1000, with angles stepping by 0.0628: the last is 99 ×
  // 0.0628 = 6.2172, just short of a full turn.
  for (int i = 0; i < 100; ++i)
    vertices.push_back({std::cos(i * 0.0628L) * 1000, std::sin(i * 0.0628L) * 1000});
  for (auto _ : state) benchmark::DoNotOptimize(velmora::PolygonMeasure(vertices));
  // Counted per vertex, so 100 items per call.
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(Polygon);

}  // namespace

BENCHMARK_MAIN();

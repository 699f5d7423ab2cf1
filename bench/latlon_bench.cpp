// Throughput of the coordinate text conversion, per pair, on one core.
// Targets: 2,000,000 pairs/s for decimal input, 1,000,000 for sexagesimal text.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "common/display_format_settings.h"
#include "common/number_format.h"
#include "coords/latlon_text.h"

namespace {

struct TextPair {
  std::string lat;
  std::string lon;
};

// Points around Japan, written once per notation.
std::vector<TextPair> SamplePairs(int slot) {
  // Fixed seeds give the same points on each run, with latitude from 24 to 46 and longitude from
  // 122 to 154.
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> lat(24.0, 46.0);
  std::uniform_real_distribution<double> lon(122.0, 154.0);
  const velmora::DisplayFormatSettings settings;
  std::vector<TextPair> pairs;
  // 4096 points per sample set; the loops index it with a mask.
  for (int i = 0; i < 4096; ++i) {
    const std::string a = velmora::FormatFixed(lat(random), 7);
    const std::string b = velmora::FormatFixed(lon(random), 7);
    // With slot < 0 the seven-decimal texts are kept. Otherwise the pair at texts[slot] and
    // texts[slot + 1] of the converted result becomes the input, in the notation that the
    // benchmark passing that slot is named for.
    if (slot < 0) {
      pairs.push_back({a, b});
    } else {
      const velmora::LatLonConversion c = velmora::ConvertLatLonText(a, b, settings);
      pairs.push_back({c.texts[slot], c.texts[slot + 1]});
    }
  }
  return pairs;
}

// Builds a new LatLonConversion on each iteration, for comparison with the reusing form.
void Convert(benchmark::State& state, int slot) {
  const std::vector<TextPair> pairs = SamplePairs(slot);
  const velmora::DisplayFormatSettings settings;
  std::size_t i = 0;
  for (auto _ : state) {
    // The mask i++ & 4095 cycles through the pairs, and it works only because the vector holds
    // exactly 4096 pairs, a power of two.
    const TextPair& pair = pairs[i++ & 4095];
    velmora::LatLonConversion conversion = velmora::ConvertLatLonText(pair.lat, pair.lon, settings);
    benchmark::DoNotOptimize(conversion);
  }
  // One item per converted pair.
  state.SetItemsProcessed(state.iterations());
}

// Row loops keep one set and let its strings reuse their storage.
void ConvertReusing(benchmark::State& state, int slot) {
  const std::vector<TextPair> pairs = SamplePairs(slot);
  const velmora::DisplayFormatSettings settings;
  velmora::LatLonTextSet texts;
  std::size_t i = 0;
  for (auto _ : state) {
    const TextPair& pair = pairs[i++ & 4095];
    benchmark::DoNotOptimize(velmora::ConvertLatLonText(pair.lat, pair.lon, settings, texts));
    benchmark::DoNotOptimize(texts);
  }
  state.SetItemsProcessed(state.iterations());
}

// The slot selects the input notation: -1 is decimal, and the other values take their texts from a
// conversion.
void BM_ConvertDecimal(benchmark::State& state) { Convert(state, -1); }
void BM_ConvertDecimalReusing(benchmark::State& state) { ConvertReusing(state, -1); }
void BM_ConvertSexagesimalReusing(benchmark::State& state) { ConvertReusing(state, 2); }
void BM_ConvertKanjiReusing(benchmark::State& state) { ConvertReusing(state, 6); }
void BM_ConvertSexagesimalWestern(benchmark::State& state) { Convert(state, 2); }
void BM_ConvertSexagesimalKanji(benchmark::State& state) { Convert(state, 6); }
void BM_ConvertPacked(benchmark::State& state) { Convert(state, 8); }
void BM_ConvertSurveying(benchmark::State& state) { Convert(state, 10); }

// Times only the checking step, on decimal input.
void BM_CheckLatLonDecimal(benchmark::State& state) {
  const std::vector<TextPair> pairs = SamplePairs(-1);
  const velmora::DisplayFormatSettings settings;
  std::size_t i = 0;
  for (auto _ : state) {
    const TextPair& pair = pairs[i++ & 4095];
    velmora::LatLonTextPair result = velmora::CheckLatLon(pair.lat, pair.lon, settings);
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations());
}

// The per-row call of the "⇒10進" command: only the two decimal texts.
void ToDecimalText(benchmark::State& state, int slot) {
  const std::vector<TextPair> pairs = SamplePairs(slot);
  const velmora::DisplayFormatSettings settings;
  std::size_t i = 0;
  for (auto _ : state) {
    const TextPair& pair = pairs[i++ & 4095];
    // Returns only the two decimal texts, not the full set that ConvertLatLonText builds.
    velmora::LatLonTextPair result = velmora::PairToDecimalText(pair.lat, pair.lon, settings);
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations());
}
void BM_PairToDecimalTextDecimal(benchmark::State& state) { ToDecimalText(state, -1); }
void BM_PairToDecimalTextKanji(benchmark::State& state) { ToDecimalText(state, 6); }

}  // namespace

// Each of these runs with the library's default iteration count, unlike the fixed counts of the
// grid benchmarks.
BENCHMARK(BM_ConvertDecimal);
BENCHMARK(BM_ConvertDecimalReusing);
BENCHMARK(BM_ConvertSexagesimalReusing);
BENCHMARK(BM_ConvertKanjiReusing);
BENCHMARK(BM_ConvertSexagesimalWestern);
BENCHMARK(BM_ConvertSexagesimalKanji);
BENCHMARK(BM_ConvertPacked);
BENCHMARK(BM_ConvertSurveying);
BENCHMARK(BM_CheckLatLonDecimal);
BENCHMARK(BM_PairToDecimalTextDecimal);
BENCHMARK(BM_PairToDecimalTextKanji);

BENCHMARK_MAIN();

// The ANSI reader's time per MiB of 4 MiB drawings, the largest it reads: an ordinary one and
// the costly patterns of tests/assets (a clear then a character far down, wide erases...).
// Goal: any 4 MiB of bytes at most a few times the ordinary drawing's time; a pattern the
// reader refuses is timed to its refusal.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/artfiles/ansi_file.h"
#include "common/artfiles/art_limits.h"
#include "common/files/file_error.h"
#include "tests/assets/hostile_art.h"

namespace {

void BM_ReadAnsi(benchmark::State& state, const art_test::AnsiPattern& pattern) {
  const std::vector<uint8_t> bytes = art_test::AnsiOfSize(pattern, artfiles::MostArtFileBytes);
  size_t writes = 0;
  bool refused = false;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    try {
      const artfiles::AnsiImage image = artfiles::ParseAnsi(bytes, "bench.ans");
      writes = image.cellWrites;
      benchmark::DoNotOptimize(image.cells.data());
    } catch (const files::FileError&) {
      refused = true;
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double mib = static_cast<double>(bytes.size()) / (1 << 20);
  char label[96];
  std::snprintf(label, sizeof label, "%.1f ms/MiB, %.1f cells a byte, %s",
                seconds * 1000 / (mib * static_cast<double>(state.iterations())),
                static_cast<double>(writes) / static_cast<double>(bytes.size()),
                refused ? "refused" : "read");
  state.SetLabel(label);
}

const bool Registered = [] {
  for (const art_test::AnsiPattern& pattern : art_test::AnsiPatterns())
    benchmark::RegisterBenchmark((std::string("ReadAnsi/") + pattern.name).c_str(), BM_ReadAnsi,
                                 pattern)
        ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();

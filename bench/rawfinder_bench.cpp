// The raw layout finder on 4 MB dumps of the photograph-like bench picture, at
// the thread count QUORVEL_THREADS gives (every processor when unset): ranking
// a dump's layouts should take under 300 ms on one thread, under 100 ms on all.
#include "bench/pictures.h"

#include "rawfinder/rawfinder.h"
#include "files/rawlayout.h"

#include <benchmark/benchmark.h>

using namespace quorvel;

namespace {

struct DumpCase {
    RawFormat format;
    int width, height;
};

// 4 MB each: 2048 x 2048 gray, 1448 x 1448 at 16 bits, 1182 x 1182 at 24, 1024 x 1024 at 32.
constexpr DumpCase kDumps[] = {{RawFormat::Gray8, 2048, 2048},
                               {RawFormat::Rgb565le, 1448, 1448},
                               {RawFormat::Bgr24, 1182, 1182},
                               {RawFormat::Rgba32, 1024, 1024}};

void FindRawLayouts(benchmark::State& state) {
    const DumpCase& c = kDumps[state.range(0)];
    const std::int64_t stride = std::int64_t{c.width} * rawBytesPerPixel(c.format);
    const std::vector<std::uint8_t> dump = encodeRawLayout(bench::photo(c.width, c.height), c.format, 54, stride);
    std::string first;
    for (auto _ : state) {
        const std::vector<RawCandidate> found = findRawLayouts(dump.data(), dump.size(), "dump.raw", 9);
        first = found.empty() ? "nothing" : rawLayoutText(found[0].layout);
        benchmark::DoNotOptimize(found.data());
    }
    const bool right = first == rawLayoutText(RawLayout{c.format, c.width, c.height, 54, stride});
    state.SetLabel(std::string(rawFormatName(c.format)) + (right ? ", found" : ", first " + first));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(dump.size()));
}
BENCHMARK(FindRawLayouts)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void DecodeRawLayout(benchmark::State& state) {
    const DumpCase& c = kDumps[state.range(0)];
    const std::int64_t stride = std::int64_t{c.width} * rawBytesPerPixel(c.format);
    const std::vector<std::uint8_t> dump = encodeRawLayout(bench::photo(c.width, c.height), c.format, 0, stride);
    const RawLayout layout{c.format, c.width, c.height, 0, stride};
    for (auto _ : state) benchmark::DoNotOptimize(decodeRawLayout(dump.data(), dump.size(), layout, "dump.raw"));
    state.SetLabel(rawFormatName(c.format));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(dump.size()));
}
BENCHMARK(DecodeRawLayout)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

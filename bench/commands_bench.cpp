// The picture commands on a 12-megapixel photo: filters, histogram,
// equalization, the table exports, and saving as JPEG and raw.
#include "app/state.h"
#include "export/table.h"
#include "files/jpeg.h"
#include "files/raw.h"
#include "imaging/filters.h"
#include "imaging/histogram.h"

#include <benchmark/benchmark.h>

using namespace quorvel;

namespace {

// The picture is made on the first call and kept for the rest of the run; later calls return the
// same object by reference.
const Bitmap& photo() {
    static const Bitmap b = [] {
        Bitmap p(4000, 3000);
        // Masking with 255 wraps each channel into 0 to 255. At x = 100, y = 50 red is 300 & 255 =
        // 44, green is 250 and blue is 100 ^ 50 = 86.
        for (int y = 0; y < 3000; ++y)
            for (int x = 0; x < 4000; ++x) p.setPixel(x, y, rgb((x * 3) & 255, (y * 5) & 255, (x ^ y) & 255));
        return p;
    }();
    return b;
}

void LowPass12Mpx(benchmark::State& state) {
    // DoNotOptimize uses the result, so the compiler cannot drop the call as dead code.
    for (auto _ : state) benchmark::DoNotOptimize(applyFilter(photo(), FilterKind::LowPass));
}
BENCHMARK(LowPass12Mpx)->Unit(benchmark::kMillisecond);

void VerticalEdge12Mpx(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(applyFilter(photo(), FilterKind::VerticalEdge));
}
BENCHMARK(VerticalEdge12Mpx)->Unit(benchmark::kMillisecond);

void Histogram12Mpx(benchmark::State& state) {
    // Made before the loop, so its construction is not timed and the passes share one state.
    WorkingState working;
    for (auto _ : state) benchmark::DoNotOptimize(histogramOf(working, photo()));
}
BENCHMARK(Histogram12Mpx)->Unit(benchmark::kMillisecond);

void Equalize12Mpx(benchmark::State& state) {
    WorkingState working;
    for (auto _ : state) benchmark::DoNotOptimize(equalize(working, photo()));
}
BENCHMARK(Equalize12Mpx)->Unit(benchmark::kMillisecond);

void HexTable12Mpx(benchmark::State& state) {
    WorkingState working;
    for (auto _ : state) benchmark::DoNotOptimize(hexTable(working, photo()));
}
BENCHMARK(HexTable12Mpx)->Unit(benchmark::kMillisecond);

void EncodeJpeg12Mpx(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(encodeJpeg(photo()));
}
BENCHMARK(EncodeJpeg12Mpx)->Unit(benchmark::kMillisecond);

void EncodeRaw16Bit12Mpx(benchmark::State& state) {
    // The 2 is the bytes per pixel, hence the 16 bits in the name.
    for (auto _ : state) benchmark::DoNotOptimize(encodeRaw(photo(), 2));
}
BENCHMARK(EncodeRaw16Bit12Mpx)->Unit(benchmark::kMillisecond);

} // namespace

// Opening pictures at the sizes people have: a 12-megapixel photo as JPEG and
// as 24-bit BMP, an 8-bit BMP, and the gray conversion over every colour.
#include "files/bmp.h"
#include "files/jpeg.h"
#include "imaging/gray.h"
#include "support/bmp_builder.h"
#include "support/jpeg_fixture.h"

#include <benchmark/benchmark.h>

using namespace quorvel;

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

const std::vector<std::uint8_t>& photoJpeg() {
    static const auto bytes = test::encodeTestJpeg(
        {kWidth, kHeight, false, false, 90, [](int x, int y) { return rgb((x * 3) & 255, (y * 5) & 255, (x ^ y) & 255); }});
    return bytes;
}

// The depth must be a whole number of bytes: bits / 8 gives rows of 12,000 bytes at 24 bits and
// 4,000 at 8. Both are multiples of 4, so BMP rows need no padding.
std::vector<std::uint8_t> photoBmp(int bits) {
    test::BmpLayout s;
    s.width = kWidth;
    s.height = kHeight;
    s.bits = bits;
    if (bits == 8)
        for (int i = 0; i < 256; ++i) s.table.push_back(grayColour(i));
    // Each byte is 0x5A, or 90, which makes a flat picture: three equal channels at 24 bits, table
    // entry 90 at 8 bits.
    s.rows.assign(kHeight, std::vector<std::uint8_t>(static_cast<std::size_t>(kWidth) * static_cast<std::size_t>(bits / 8), 0x5A));
    return test::buildBmp(s);
}

void DecodeJpeg12Mpx(benchmark::State& state) {
    // Fetched before the loop, so making the JPEG is not timed.
    const auto& bytes = photoJpeg();
    for (auto _ : state) benchmark::DoNotOptimize(decodeJpeg(bytes));
}
BENCHMARK(DecodeJpeg12Mpx)->Unit(benchmark::kMillisecond);

void DecodeBmp24Bit12Mpx(benchmark::State& state) {
    const auto bytes = photoBmp(24);
    for (auto _ : state) benchmark::DoNotOptimize(decodeBmp(bytes));
}
BENCHMARK(DecodeBmp24Bit12Mpx)->Unit(benchmark::kMillisecond);

void DecodeBmp8Bit12Mpx(benchmark::State& state) {
    const auto bytes = photoBmp(8);
    for (auto _ : state) benchmark::DoNotOptimize(decodeBmp(bytes));
}
BENCHMARK(DecodeBmp8Bit12Mpx)->Unit(benchmark::kMillisecond);

void GrayOfEveryColour(benchmark::State& state) {
    for (auto _ : state) {
        unsigned sum = 0;
        // The loop covers all 16,777,216 values of 24 bits. With gray levels up to 255 the sum is
        // at most 4,278,190,080, which still fits in 32 unsigned bits.
        for (Colour c = 0; c < 0x01000000u; ++c) sum += GrayOf(c);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(GrayOfEveryColour)->Unit(benchmark::kMillisecond);

} // namespace

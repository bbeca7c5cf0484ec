// Every operation of the core on a 1300 x 1000 picture (the largest raw
// picture) and a 4000 x 3000 one (a phone photograph). Each reports pixels
// per second: source pixels, or result pixels for rotation and zoom.
#include "bench/pictures.h"

#include "app/working_state.h"
#include "app/window_state.h"
#include "export/table.h"
#include "files/bmp.h"
#include "files/jpeg.h"
#include "files/picture.h"
#include "files/raw.h"
#include "app/raw_import.h"
#include "imaging/filters.h"
#include "imaging/histogram.h"
#include "transform/rotate.h"
#include "transform/zoom.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <unistd.h>

using namespace quorvel;
using quorvel::bench::photo;

namespace {

// The size helpers read arguments 0 and 1, the order AT_BOTH_SIZES registers them in. RawRead and
// RawDecode pass a byte count as argument 0, so they must not use these helpers.
int width(const benchmark::State& s) { return static_cast<int>(s.range(0)); }
int height(const benchmark::State& s) { return static_cast<int>(s.range(1)); }
// Call this after the timed loop, when iterations() holds the passes that were run. The library
// divides the items by the time to get a rate; the counter stays a plain count. Ten passes over
// 1300 x 1000 give 13,000,000 items and a counter of 1,300,000.
void countPixels(benchmark::State& s, std::int64_t perIteration) {
    s.SetItemsProcessed(static_cast<std::int64_t>(s.iterations()) * perIteration);
    s.counters["pixels"] = static_cast<double>(perIteration);
}
// Widening the first factor makes the whole product 64 bits; two ints would be multiplied as int
// and could overflow on a large zoom result.
std::int64_t pixelsOf(const Bitmap& b) { return std::int64_t{b.width()} * b.height(); }

// Registers a benchmark at both sizes.
#define AT_BOTH_SIZES(fn) BENCHMARK(fn)->Args({1300, 1000})->Args({4000, 3000})->Unit(benchmark::kMillisecond)

// The photo in 32 bits, and the gray photo with its colour table.
const Bitmap& thirtyTwoBitPhoto(const benchmark::State& s) {
    static std::map<std::pair<int, int>, Bitmap> made;
    Bitmap& to = made[{width(s), height(s)}];
    if (!to.empty()) return to;
    const Bitmap& from = photo(width(s), height(s));
    to = Bitmap(from.width(), from.height(), PixelFormat::Rgb32);
    std::vector<Colour> row(static_cast<std::size_t>(from.width()));
    for (int y = 0; y < from.height(); ++y) {
        from.readRow(y, row.data());
        for (int x = 0; x < from.width(); ++x) to.setPixel(x, y, row[static_cast<std::size_t>(x)]);
    }
    return to;
}

const Bitmap& pictureOfBits(const benchmark::State& s, int bits) {
    if (bits == 32) return thirtyTwoBitPhoto(s);
    return bits == 8 ? quorvel::bench::grayPhoto(width(s), height(s)) : photo(width(s), height(s));
}

// A file of the benchmark process's own, removed when the benchmark ends.
struct BenchFile {
    explicit BenchFile(const std::vector<std::uint8_t>& bytes, const char* suffix)
        : path("/tmp/quorvel-bench-" + std::to_string(getpid()) + suffix) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    ~BenchFile() { std::remove(path.c_str()); }
    std::string path;
};

// What a machine's memory allows the file work: the picture's bytes copied
// in one call into memory already mapped, and into memory freshly taken,
// whose pages the kernel clears first (as every new picture's).
template <int Bits>
void CopyIntoKeptMemory(benchmark::State& s) {
    const Bitmap& picture = pictureOfBits(s, Bits);
    const std::size_t bytes = picture.stride() * static_cast<std::size_t>(picture.height());
    std::vector<std::uint8_t> kept(bytes);
    for (auto _ : s) {
        std::memcpy(kept.data(), picture.row(0), bytes);
        benchmark::DoNotOptimize(kept.data());
    }
    countPixels(s, pixelsOf(picture));
}
AT_BOTH_SIZES(CopyIntoKeptMemory<24>);
AT_BOTH_SIZES(CopyIntoKeptMemory<32>);

template <int Bits>
void CopyIntoFreshMemory(benchmark::State& s) {
    const Bitmap& picture = pictureOfBits(s, Bits);
    const std::size_t bytes = picture.stride() * static_cast<std::size_t>(picture.height());
    for (auto _ : s) {
        std::vector<std::uint8_t, PixelAllocator<std::uint8_t>> fresh;
        fresh.reserve(bytes);
        std::memcpy(fresh.data(), picture.row(0), bytes);
        benchmark::DoNotOptimize(fresh.data());
    }
    countPixels(s, pixelsOf(picture));
}
AT_BOTH_SIZES(CopyIntoFreshMemory<24>);
AT_BOTH_SIZES(CopyIntoFreshMemory<32>);

// The same into fresh memory of the C library's own, in pages of 4 KiB
// (transparent huge pages only where asked for, as this machine has them):
// what the huge pages of picture memory save.
void CopyIntoFreshSmallPages(benchmark::State& s) {
    const Bitmap& picture = photo(width(s), height(s));
    const std::size_t bytes = picture.stride() * static_cast<std::size_t>(picture.height());
    for (auto _ : s) {
        const auto fresh = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
        std::memcpy(fresh.get(), picture.row(0), bytes);
        benchmark::DoNotOptimize(fresh.get());
    }
    countPixels(s, pixelsOf(picture));
}
AT_BOTH_SIZES(CopyIntoFreshSmallPages);

// The bytes of a file in memory decoded into a new bitmap.
template <int Bits>
void BmpRead(benchmark::State& s) {
    const std::vector<std::uint8_t> bytes = encodeBmp(pictureOfBits(s, Bits));
    for (auto _ : s) benchmark::DoNotOptimize(decodeBmp(bytes));
    countPixels(s, std::int64_t{width(s)} * height(s));
}
AT_BOTH_SIZES(BmpRead<8>);
AT_BOTH_SIZES(BmpRead<24>);
AT_BOTH_SIZES(BmpRead<32>);

// A file in the page cache read into a new bitmap, as Open and the CLI read it.
template <int Bits>
void BmpLoad(benchmark::State& s) {
    const BenchFile file(encodeBmp(pictureOfBits(s, Bits)), ".bmp");
    for (auto _ : s) benchmark::DoNotOptimize(loadBmpFile(file.path));
    countPixels(s, std::int64_t{width(s)} * height(s));
}
AT_BOTH_SIZES(BmpLoad<24>);
AT_BOTH_SIZES(BmpLoad<32>);

// The file's bytes formed in memory already mapped, as the kernel copies a
// save's rows into the page cache: a save itself hands the rows to the
// kernel where they are (saveBmpFile).
template <int Bits>
void BmpWrite(benchmark::State& s) {
    const Bitmap& picture = pictureOfBits(s, Bits);
    std::vector<std::uint8_t> file(bmpFileBytes(picture));
    for (auto _ : s) {
        encodeBmpInto(picture, file.data());
        benchmark::DoNotOptimize(file.data());
    }
    countPixels(s, pixelsOf(picture));
}
AT_BOTH_SIZES(BmpWrite<8>);
AT_BOTH_SIZES(BmpWrite<24>);
AT_BOTH_SIZES(BmpWrite<32>);

void JpegDecode(benchmark::State& s) {
    const std::vector<std::uint8_t> bytes = encodeJpeg(photo(width(s), height(s)));
    for (auto _ : s) benchmark::DoNotOptimize(decodeJpeg(bytes));
    countPixels(s, std::int64_t{width(s)} * height(s));
}
AT_BOTH_SIZES(JpegDecode);

void JpegEncode(benchmark::State& s) {
    const Bitmap& picture = photo(width(s), height(s));
    for (auto _ : s) benchmark::DoNotOptimize(encodeJpeg(picture));
    countPixels(s, pixelsOf(picture));
}
AT_BOTH_SIZES(JpegEncode);

// Raw pictures are at most 1300 x 1000: reading and decoding run at that size.
void RawRead(benchmark::State& s) {
    const int b = static_cast<int>(s.range(0));
    const BenchFile file(quorvel::bench::rawPhoto(1300, 1000, b), ".raw");
    WorkingState working;
    for (auto _ : s) LoadRawFile(working, file.path);
    countPixels(s, 1300 * 1000);
}
BENCHMARK(RawRead)->Arg(1)->Arg(2)->Arg(3)->ArgName("bytes")->Unit(benchmark::kMillisecond);

void RawDecode(benchmark::State& s) {
    const int b = static_cast<int>(s.range(0));
    WorkingState working;
    const auto& bytes = quorvel::bench::rawPhoto(1300, 1000, b);
    std::copy(bytes.begin(), bytes.end(), working.RawBuffer.begin());
    working.settings.Width = 1300;
    working.settings.Height = 1000;
    working.settings.RawInBytesPerPixel = b;
    for (auto _ : s) {
        DecodeRawToGrid(working, working.settings);
        benchmark::DoNotOptimize(colorGridBitmap(working, working.settings));
    }
    countPixels(s, 1300 * 1000);
}
BENCHMARK(RawDecode)->Arg(1)->Arg(2)->Arg(3)->ArgName("bytes")->Unit(benchmark::kMillisecond);

// The raw bytes in memory into a new 24-bit bitmap, as quorvel-cli reads a raw file.
void RawDecodeBitmap(benchmark::State& s) {
    const int b = static_cast<int>(s.range(2));
    const auto& bytes = quorvel::bench::rawPhoto(width(s), height(s), b);
    for (auto _ : s) benchmark::DoNotOptimize(decodeRaw(bytes, b, width(s), height(s)));
    countPixels(s, std::int64_t{width(s)} * height(s));
}
BENCHMARK(RawDecodeBitmap)->ArgsProduct({{1300}, {1000}, {1, 2, 3}})->ArgsProduct({{4000}, {3000}, {1, 2, 3}})
    ->Unit(benchmark::kMillisecond);

// The raw bytes into memory already mapped, as a raw save forms each block
// of rows before writing it (writeRawBlocks).
template <int Bits>
void RawWrite(benchmark::State& s) {
    const Bitmap& picture = pictureOfBits(s, Bits);
    const int b = static_cast<int>(s.range(2));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(pixelsOf(picture)) * static_cast<std::size_t>(b));
    for (auto _ : s) {
        encodeRawInto(picture, b, bytes.data());
        benchmark::DoNotOptimize(bytes.data());
    }
    countPixels(s, pixelsOf(picture));
}
BENCHMARK(RawWrite<24>)->ArgsProduct({{1300}, {1000}, {1, 2, 3}})->ArgsProduct({{4000}, {3000}, {1, 2, 3}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RawWrite<32>)->ArgsProduct({{1300}, {1000}, {3}})->ArgsProduct({{4000}, {3000}, {3}})->Unit(benchmark::kMillisecond);

void WorkingCopy(benchmark::State& s) {
    const Picture shown(photo(width(s), height(s)));
    for (auto _ : s) benchmark::DoNotOptimize(workingBitmap(shown));
    countPixels(s, std::int64_t{width(s)} * height(s));
}
AT_BOTH_SIZES(WorkingCopy);

void GrayLevels(benchmark::State& s) {
    WorkingState working;
    const Bitmap& picture = photo(width(s), height(s));
    for (auto _ : s) fillGrayGrid(working, picture);
    countPixels(s, pixelsOf(picture));
}
AT_BOTH_SIZES(GrayLevels);

// The kind is a template argument, so each filter is registered as a benchmark with its own name
// and the size arguments stay in places 0 and 1.
template <FilterKind Kind>
void Filter(benchmark::State& s) {
    const Bitmap& picture = photo(width(s), height(s));
    for (auto _ : s) benchmark::DoNotOptimize(applyFilter(picture, Kind));
    countPixels(s, pixelsOf(picture));
}
AT_BOTH_SIZES(Filter<FilterKind::LowPass>);
AT_BOTH_SIZES(Filter<FilterKind::HighPass>);
AT_BOTH_SIZES(Filter<FilterKind::VerticalEdge>);
AT_BOTH_SIZES(Filter<FilterKind::HorizontalEdge>);
AT_BOTH_SIZES(Filter<FilterKind::DiagonalEdge>);

void Histogram(benchmark::State& s) {
    WorkingState working;
    const Bitmap& picture = photo(width(s), height(s));
    for (auto _ : s) benchmark::DoNotOptimize(histogramOf(working, picture));
    countPixels(s, pixelsOf(picture));
}
AT_BOTH_SIZES(Histogram);

void Equalize(benchmark::State& s) {
    WorkingState working;
    const Bitmap& picture = photo(width(s), height(s));
    for (auto _ : s) benchmark::DoNotOptimize(equalize(working, picture));
    countPixels(s, pixelsOf(picture));
}
AT_BOTH_SIZES(Equalize);

void FilterOf32Bits(benchmark::State& s) {
    const Bitmap& picture = thirtyTwoBitPhoto(s);
    for (auto _ : s) benchmark::DoNotOptimize(applyFilter(picture, FilterKind::HighPass));
    countPixels(s, pixelsOf(picture));
}
AT_BOTH_SIZES(FilterOf32Bits);

void FilterOfColourTable(benchmark::State& s) {
    const Bitmap& picture = quorvel::bench::grayPhoto(width(s), height(s));
    for (auto _ : s) benchmark::DoNotOptimize(applyFilter(picture, FilterKind::LowPass));
    countPixels(s, pixelsOf(picture));
}
AT_BOTH_SIZES(FilterOfColourTable);

void EqualizeOf32Bits(benchmark::State& s) {
    WorkingState working;
    const Bitmap& picture = thirtyTwoBitPhoto(s);
    for (auto _ : s) benchmark::DoNotOptimize(equalize(working, picture));
    countPixels(s, pixelsOf(picture));
}
AT_BOTH_SIZES(EqualizeOf32Bits);

void HexExport(benchmark::State& s) {
    WorkingState working;
    const Bitmap& picture = photo(width(s), height(s));
    // Kept outside the loop because each pass destroys its text. The picture does not change
    // between passes, so the last length stands for all of them when it is multiplied by the
    // iterations below.
    std::size_t bytes = 0;
    for (auto _ : s) {
        const std::string text = hexTable(working, picture);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    countPixels(s, pixelsOf(picture));
    s.SetBytesProcessed(static_cast<std::int64_t>(s.iterations()) * static_cast<std::int64_t>(bytes));
}
AT_BOTH_SIZES(HexExport);

void BinExport(benchmark::State& s) {
    WorkingState working;
    const Bitmap& picture = photo(width(s), height(s));
    for (auto _ : s) benchmark::DoNotOptimize(binTable(working, picture));
    countPixels(s, pixelsOf(picture));
}
AT_BOTH_SIZES(BinExport);

template <RotationAlgorithm Algorithm>
void Rotate45(benchmark::State& s) {
    const Bitmap& picture = photo(width(s), height(s));
    // The result lives for one pass, so its pixel count is carried out of the loop here. It is the
    // result that is counted, since turning a picture by 45 degrees can change its size.
    std::int64_t pixels = 0;
    for (auto _ : s) {
        const Bitmap result = rotatePicture(picture, 45, Algorithm);
        pixels = pixelsOf(result);
        benchmark::DoNotOptimize(result.row(0));
    }
    countPixels(s, pixels);
}
AT_BOTH_SIZES(Rotate45<RotationAlgorithm::Forward>);
AT_BOTH_SIZES(Rotate45<RotationAlgorithm::Inverse>);

// Position is an argument for zoomFactorAt, not the factor itself. These benchmarks are registered
// without AT_BOTH_SIZES: its single macro parameter cannot take a name with a comma between
// template arguments.
template <Interpolation How, int Position>
void Zoom(benchmark::State& s) {
    const Bitmap& picture = photo(width(s), height(s));
    std::int64_t pixels = 0;
    for (auto _ : s) {
        const Bitmap result = zoomPicture(picture, zoomFactorAt(Position), How);
        pixels = pixelsOf(result);
        benchmark::DoNotOptimize(result.row(0));
    }
    countPixels(s, pixels);
}
// Factor 10 of a phone photograph is past the size limit: only 1300 x 1000.
BENCHMARK(Zoom<Interpolation::None, 0>)->Args({1300, 1000})->Args({4000, 3000})->Unit(benchmark::kMillisecond);
// Position 20 is the factor 10 case: 1300 x 1000 becomes 13000 x 10000, or 130 million result
// pixels a pass. A 4000 x 3000 source would need 1.2 billion.
BENCHMARK(Zoom<Interpolation::None, 20>)->Args({1300, 1000})->Unit(benchmark::kMillisecond);
BENCHMARK(Zoom<Interpolation::Bilinear, 11>)->Args({1300, 1000})->Args({4000, 3000})->Unit(benchmark::kMillisecond);
BENCHMARK(Zoom<Interpolation::Bilinear, 20>)->Args({1300, 1000})->Unit(benchmark::kMillisecond);

// A file whose pixel count is the largest prime a raw file can hold: the
// search runs all the way up before it proposes the count by 1.
void AutosizePrime(benchmark::State& s) {
    WorkingState working;
    working.settings.RawInBytesPerPixel = 1;
    // At one byte a pixel the file size is also the pixel count. The value lies 11 below
    // 3,900,000, the size of a 1300 x 1000 picture at three bytes a pixel.
    working.RawFileSize = 3'899'989;
    for (auto _ : s) {
        // Both go back to 0 before each search, so no pass starts from a size that an earlier one
        // left in the state.
        working.AutoWidth = working.AutoHeight = 0;
        MainWindowState state = startState();
        benchmark::DoNotOptimize(Autosize(working, state));
    }
    // The rate is the file's pixel count per second of searching; no pixels are read here.
    countPixels(s, working.RawFileSize);
}
BENCHMARK(AutosizePrime)->Unit(benchmark::kMillisecond);

} // namespace

// The display export on a 4000 x 3000 photograph (single-threaded): making the
// picture ready (gray levels, 565 colours, histogram), each layout with and
// without dithering, the self-check, and the window's whole redraw (bytes,
// check and preview pixels) of a 1300 x 1000 picture.
#include "bench/pictures.h"

#include "app/display_export_window.h"
#include "export/layouts.h"
#include "export/panel.h"

#include <benchmark/benchmark.h>

#include <map>

using namespace quorvel;

namespace {

// Keeps one prepared source per size for the whole process, so the benchmarks that share a size
// pay for the preparation once. The returned reference stays good when other sizes are added
// later, because std::map never moves its elements.
const DisplaySource& sourceOf(int width, int height) {
    static std::map<std::pair<int, int>, DisplaySource> sources;
    auto& source = sources[{width, height}];
    // Indexing the map has just made a default entry for a new size, and its empty gray levels
    // mark it as still to be filled.
    if (source.gray.empty()) {
        source = displaySourceOf(bench::photo(width, height));
    }
    return source;
}

void PrepareSource(benchmark::State& s) {
    const Bitmap& picture = bench::photo(4000, 3000);
    // Calls displaySourceOf directly: through sourceOf the loop would time a map lookup.
    for (auto _ : s) benchmark::DoNotOptimize(displaySourceOf(picture));
    // 4000 x 3000 pixels an iteration; the count is widened to 64 bits before multiplying.
    s.SetItemsProcessed(static_cast<std::int64_t>(s.iterations()) * 12'000'000);
}
BENCHMARK(PrepareSource)->Unit(benchmark::kMillisecond);

void Layout(benchmark::State& s) {
    // Fetched before the loop, so preparing the picture stays out of the measured time.
    const DisplaySource& source = sourceOf(4000, 3000);
    DisplayExportOptions options;
    options.layout = static_cast<DisplayLayout>(s.range(0));
    options.dither = static_cast<Dither>(s.range(1));
    for (auto _ : s) benchmark::DoNotOptimize(exportForDisplay(source, options));
    s.SetLabel(std::string(layoutInfo(options.layout).name) + ", " + std::string(ditherName(options.dither)));
    s.SetItemsProcessed(static_cast<std::int64_t>(s.iterations()) * 12'000'000);
}
// Gray8 and Rgb565 run with dither value 0 alone, the three mono layouts with each of four: 2 + 3
// x 4 = 14 runs.
BENCHMARK(Layout)
    ->Args({static_cast<int>(DisplayLayout::Gray8), 0})
    ->Args({static_cast<int>(DisplayLayout::Rgb565), 0})
    ->ArgsProduct({{static_cast<int>(DisplayLayout::MonoMsb), static_cast<int>(DisplayLayout::MonoLsb),
                    static_cast<int>(DisplayLayout::MonoPages)},
                   {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond);

void SelfCheck(benchmark::State& s) {
    DisplayExportOptions options;
    options.layout = static_cast<DisplayLayout>(s.range(0));
    // Exported once outside the loop, so only the check is timed.
    const DisplayExport made = exportForDisplay(sourceOf(4000, 3000), options);
    for (auto _ : s) benchmark::DoNotOptimize(checkDisplayExport(made));
    s.SetLabel(layoutInfo(options.layout).name);
}
// DenseRange includes both ends, giving five runs. The numbers are cast straight to DisplayLayout,
// so they must follow its values.
BENCHMARK(SelfCheck)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void WindowRedraw(benchmark::State& s) {
    const DisplaySource& source = sourceOf(static_cast<int>(s.range(0)), static_cast<int>(s.range(1)));
    DisplayExportSettings settings;
    settings.dither = static_cast<Dither>(s.range(2));
    int threshold = 0;
    for (auto _ : s) {
        // The mask wraps the counter, 255 being followed by 0, so each redraw gets a different
        // threshold from the one before.
        thresholdChosen(settings, threshold++ & 255); // as the slider moves
        benchmark::DoNotOptimize(displayExportView(settings, source));
    }
    // The layout name is fixed text because the settings keep their default layout; if that
    // default changes, this label must follow.
    s.SetLabel(std::string("mono-msb, ") + std::string(ditherName(settings.dither)));
}
BENCHMARK(WindowRedraw)->Args({1300, 1000, 0})->Args({1300, 1000, 1})->Args({4000, 3000, 0})->Unit(benchmark::kMillisecond);

// A photograph fitted to a panel after decoding: the fit alone, and the fit,
// the picture's display colours and the layout together (128 x 64 mono pages
// by Floyd-Steinberg; 480 x 320 RGB565).
void FitToPanel(benchmark::State& s) {
    const Bitmap& picture = bench::photo(4000, 3000);
    PanelOptions panel;
    panel.width = static_cast<int>(s.range(0));
    panel.height = static_cast<int>(s.range(1));
    DisplayExportOptions options;
    // The panel's width alone picks the case: 128 means mono pages with dithering, and any other
    // width RGB565 without.
    options.layout = panel.width == 128 ? DisplayLayout::MonoPages : DisplayLayout::Rgb565;
    options.dither = panel.width == 128 ? Dither::FloydSteinberg : Dither::None;
    const bool whole = s.range(2) != 0;
    for (auto _ : s) {
        const Bitmap fitted = pictureForPanel(picture, panel);
        if (whole) {
            // Made afresh in each iteration, since its cost belongs to the whole path.
            const DisplaySource source = displaySourceOf(fitted);
            benchmark::DoNotOptimize(exportForDisplay(source, options));
        } else benchmark::DoNotOptimize(fitted);
    }
    s.SetLabel(std::string(whole ? "fit and " : "fit for ") + std::string(layoutInfo(options.layout).name) +
               (options.dither == Dither::None ? "" : ", floyd-steinberg"));
}
// The third argument is 0 for the fit alone and 1 for the whole path.
BENCHMARK(FitToPanel)->Args({128, 64, 0})->Args({128, 64, 1})->Args({480, 320, 0})->Args({480, 320, 1})->Unit(benchmark::kMillisecond);

} // namespace

// The display export window offscreen: one slider step, from the new
// threshold to the window painted (bytes, self-check, both previews).
#include "bench/pictures.h"

#include "ui/windows/DisplayExportWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QPixmap>
#include <QSlider>
#include <benchmark/benchmark.h>

using namespace quorvel;

namespace {

void SliderStepPainted(benchmark::State& s) {
    ui::QtDialogs dialogs; // asked nothing: the window only draws
    DisplayExportWindow window(dialogs);
    window.open(Picture(bench::photo(static_cast<int>(s.range(0)), static_cast<int>(s.range(1)))), "photo.jpg");
    window.DitherBox->setCurrentIndex(static_cast<int>(s.range(2)));
    window.drawPendingView();
    QPixmap target(window.size());
    int threshold = 0;
    for (auto _ : s) {
        window.ThresholdSlider->setValue(++threshold & 255);
        window.drawPendingView();
        window.render(&target);
    }
    s.SetLabel(std::string(ditherName(window.settings().dither)));
}
BENCHMARK(SliderStepPainted)->Args({1300, 1000, 0})->Args({1300, 1000, 1})->Args({4000, 3000, 0})->Args({4000, 3000, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Showing pictures, offscreen: the main window's fitted view of a picture,
// and the zoom window painting one screenful of a 13000 x 10000 result.
#include "bench/pictures.h"

#include "transform/zoom.h"
#include "ui/toolkit/PictureBox.h"
#include "ui/toolkit/PictureView.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <benchmark/benchmark.h>

#include <memory>

using namespace quorvel;

namespace {

void ShowInPictureBox(benchmark::State& s) {
    const Bitmap& picture = bench::photo(static_cast<int>(s.range(0)), static_cast<int>(s.range(1)));
    ui::PictureBox box(ui::PictureBox::Mode::Proportional);
    box.resize(620, 380);
    for (auto _ : s) box.setPicture(&picture);
    s.SetItemsProcessed(static_cast<std::int64_t>(s.iterations()) * picture.width() * picture.height());
}
BENCHMARK(ShowInPictureBox)->Args({1300, 1000})->Args({4000, 3000})->Unit(benchmark::kMillisecond);

// One scroll step's worth of painting: the 465 x 412 view at a place far in.
void PaintZoomedView(benchmark::State& s) {
    static const auto zoomed = std::make_shared<const Bitmap>(
        zoomPicture(bench::photo(1300, 1000), zoomFactorAt(20), Interpolation::None));
    ui::PictureView view;
    view.setPicture(zoomed);
    QPixmap target(465, 412);
    int step = 0;
    for (auto _ : s) {
        const QPoint at(9000 + (step % 100) * 20, 7000 + (step % 37) * 20);
        ++step;
        view.render(&target, QPoint(), QRegion(QRect(at, QSize(465, 412))));
    }
    s.SetItemsProcessed(static_cast<std::int64_t>(s.iterations()) * 465 * 412);
}
BENCHMARK(PaintZoomedView)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

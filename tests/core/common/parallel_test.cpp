/*
 * Checks that loops split across threads give the results of one thread or of a plain reference,
 * at thread counts of 1, 2, 3 and 7. The AtThreads fixture sets the shared thread count before a
 * test and puts it back after it, so a test may drop to one thread midway to make its comparison
 * text or bytes. The first loop tests drive forEachChunk directly for coverage, exceptions,
 * refused threads, nesting and cancelling; the later ones go through filters, histograms, tables,
 * turns, zooms and file encodings. A listener registered before the tests start can also report
 * which of them split loops.
 */
#include "app/working_state.h"
#include "common/parallel.h"

#include "export/table.h"
#include "files/bmp.h"
#include "files/raw.h"
#include "files/rawlayout.h"
#include "imaging/filters.h"
#include "imaging/gray.h"
#include "imaging/histogram.h"
#include "support/random_picture.h"
#include "transform/rotate.h"
#include "transform/zoom.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quorvel {
namespace {

using test::randomPicture;

// With QUORVEL_SPLIT_LOOPS_FAIL set, every test that splits a loop across
// threads fails the run: core.threads_listed runs the tests outside the
// threaded list so, and a test that splits loops without being on it (and so
// unseen by ThreadSanitizer and the runs at each thread count) is named.
class SplitLoopWatch : public ::testing::EmptyTestEventListener {
public:
    // Only the presence of the variable counts, not its value. GoogleTest takes ownership of both
    // objects, so neither is deleted here.
    static void watch() {
        if (!std::getenv("QUORVEL_SPLIT_LOOPS_FAIL")) return;
        auto* watch = new SplitLoopWatch;
        ::testing::UnitTest::GetInstance()->listeners().Append(watch);
        ::testing::AddGlobalTestEnvironment(new Report(*watch));
    }

private:
    // The report must be an environment, because a listener's callbacks are not the place to raise
    // a failure. Its TearDown runs after the last test has ended, when the list of names is
    // complete.
    struct Report : ::testing::Environment {
        explicit Report(const SplitLoopWatch& w) : watch(w) {}
        void TearDown() override {
            EXPECT_TRUE(watch.splitting_.empty()) << "these tests split loops across threads but are not among the "
                                                     "threaded tests of tests/CMakeLists.txt:"
                                                  << watch.splitting_;
        }
        const SplitLoopWatch& watch;
    };
    // GoogleTest calls this before it builds the test's fixture, so loops split in SetUp count
    // towards the test as well.
    void OnTestStart(const ::testing::TestInfo&) override { before_ = splitLoopCount(); }
    // The test is known to have split a loop when the running count has moved since OnTestStart.
    // Each name is added with a leading space, so the list reads on from the colon of the report's
    // message.
    void OnTestEnd(const ::testing::TestInfo& test) override {
        if (splitLoopCount() != before_) splitting_ += std::string(" ") + test.test_suite_name() + "." + test.name();
    }
    std::uint64_t before_ = 0;
    std::string splitting_;
};

// The initialiser runs during static initialisation, ahead of RUN_ALL_TESTS, which is when a
// global environment has to be registered. The comma expression turns the void call into a value
// to initialise with.
[[maybe_unused]] const bool splitLoopsWatched = (SplitLoopWatch::watch(), true);

// The whole text must be the number: a leading space or a trailing letter refuses it. The limit of
// 1024 is itself allowed, and a number too large for an int gives no value rather than a wrapped
// one.
TEST(ThreadCountText, TakesWholeNumbersFromOneToTheLimitOnly) {
    struct Case {
        const char* text;
        std::optional<int> threads;
    };
    for (const Case& c : {Case{"1", 1}, Case{"7", 7}, Case{"1024", 1024}, Case{"0", std::nullopt}, Case{"-2", std::nullopt},
                          Case{"1025", std::nullopt}, Case{"3x", std::nullopt}, Case{"", std::nullopt},
                          Case{" 2", std::nullopt}, Case{"99999999999", std::nullopt}})
        EXPECT_EQ(threadCountFromText(c.text), c.threads) << '"' << c.text << '"';
}

// Runs each test at one thread count, and puts the count back afterwards.
class AtThreads : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { setThreadCount(GetParam()); }
    void TearDown() override { setThreadCount(before_); }

private:
    // Read while the fixture is constructed, which is before SetUp changes the count, so TearDown
    // restores the earlier value even when the test body itself has called setThreadCount.
    int before_ = threadCount();
};

INSTANTIATE_TEST_SUITE_P(Counts, AtThreads, ::testing::Values(1, 2, 3, 7),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "Threads"; });

// A run may hold several chunks but may be cut only at a multiple of the chunk, or at the end of
// the items. With 17 items by 16 the one permitted cut is at 16, giving 0 to 16 and 16 to 17, or a
// single run of 0 to 17. With no items no run may be made at all, since an empty run would clear
// the aligned flag.
TEST_P(AtThreads, ChunkRunsCoverEveryItemOnceFromChunkBoundaries) {
    for (std::int64_t count : {0, 1, 15, 16, 17, 1000})
        for (std::int64_t chunk : {1, 16, 64}) {
            std::vector<std::atomic<int>> visits(static_cast<std::size_t>(count));
            std::atomic<bool> aligned{true};
            forEachChunk(count, chunk, [&](std::int64_t first, std::int64_t end) {
                if (first % chunk != 0 || (end != count && end % chunk != 0) || first >= end) aligned = false;
                for (std::int64_t i = first; i < end; ++i) ++visits[static_cast<std::size_t>(i)];
            });
            EXPECT_TRUE(aligned) << count << " by " << chunk;
            for (std::int64_t i = 0; i < count; ++i) ASSERT_EQ(visits[static_cast<std::size_t>(i)], 1) << i << " of " << count;
        }
}

// Exactly one run holds item 48, however the items are shared out, so one run throws at every
// thread count. The exception has to reach the caller whichever thread ran it.
TEST_P(AtThreads, AFailingRunIsThrownToTheCaller) {
    EXPECT_THROW(forEachChunk(100, 4, [](std::int64_t first, std::int64_t end) {
                     if (first <= 48 && 48 < end) throw std::runtime_error("the run of item 48");
                 }),
                 std::runtime_error);
}

// Worker threads the system refuses to start (as under a process limit, or
// with too little address space for their stacks): the loops run on those
// that started, down to the calling thread alone, with the same results.
TEST(ThreadStartsRefused, LoopsRunOnTheThreadsThatStartedWithTheSameResults) {
    const int before = threadCount();
    // Seven threads means the calling thread and up to six workers, which is why the limits below
    // end at 6.
    setThreadCount(7);
    const Bitmap source = randomPicture(331, 203, PixelFormat::Rgb24, 41);
    // The expected pictures come from the reference functions, so they do not rest on the loops
    // under test.
    const Bitmap filtered = applyFilterReference(source, FilterKind::HighPass);
    const Bitmap zoomedReference = [&] {
        const ZoomSize size = zoomedSize(source.width(), source.height(), zoomFactorAt(14));
        Bitmap b(static_cast<int>(size.width), static_cast<int>(size.height));
        ZoomBilinearReference(source, b, zoomFactorAt(14));
        return b;
    }();
    for (int starts : {0, 1, 3, 6}) {
        // Each limit is higher than the one before, so later rounds also check that workers
        // refused earlier can be started once they are allowed.
        limitThreadStarts(starts);
        EXPECT_EQ(applyFilter(source, FilterKind::HighPass), filtered) << starts << " workers";
        Bitmap zoomed(zoomedReference.width(), zoomedReference.height());
        ZoomBilinear(source, zoomed, zoomFactorAt(14));
        EXPECT_EQ(zoomed, zoomedReference) << starts << " workers";
        // Checked after the loops above have run. The calling thread is not counted, so a limit of
        // 0 leaves no workers and the caller does all the work.
        EXPECT_EQ(workerThreadCount(), starts);
        std::vector<std::atomic<int>> visits(1000);
        forEachChunk(1000, 3, [&](std::int64_t first, std::int64_t end) {
            for (std::int64_t i = first; i < end; ++i) ++visits[static_cast<std::size_t>(i)];
        });
        for (std::size_t i = 0; i < visits.size(); ++i) ASSERT_EQ(visits[i], 1) << i << " with " << starts << " workers";
        // Item 95 lies near the end of the 100, so the loop has to reach its late runs and still
        // pass the exception on, even when the caller works alone.
        EXPECT_THROW(forEachChunk(100, 1, [](std::int64_t first, std::int64_t end) {
                         if (first <= 95 && 95 < end) throw std::runtime_error("the run of a late item");
                     }),
                     std::runtime_error);
    }
    // Minus one lifts the limit: the next loop brings the workers up to the full six for seven
    // threads.
    limitThreadStarts(-1);
    EXPECT_EQ(applyFilter(source, FilterKind::HighPass), filtered);
    EXPECT_EQ(workerThreadCount(), 6);
    setThreadCount(before);
}

// A loop started from inside a run, or while another thread's loop holds the
// workers, runs on its own thread: nothing waits on itself.
TEST_P(AtThreads, LoopsInsideLoopsAndSideBySideCoverEveryItemOnce) {
    // One slot for each pair of row and item: row 2, item 3 is slot 2 * 50 + 3 = 103. The counters
    // are atomic because runs on different threads add to the same vector, and a slot visited
    // twice shows as 2.
    std::vector<std::atomic<int>> visits(64 * 50);
    forEachChunk(64, 1, [&](std::int64_t first, std::int64_t end) {
        for (std::int64_t row = first; row < end; ++row)
            forEachChunk(50, 7, [&](std::int64_t a, std::int64_t b) {
                for (std::int64_t i = a; i < b; ++i) ++visits[static_cast<std::size_t>(row * 50 + i)];
            });
    });
    std::vector<std::atomic<int>> beside(5000);
    // Twenty rounds of 250 items fill the 5000 slots, while the empty loops on the main thread
    // compete for the same workers.
    std::thread other([&] {
        for (int round = 0; round < 20; ++round)
            forEachChunk(250, 5, [&](std::int64_t a, std::int64_t b) {
                for (std::int64_t i = a; i < b; ++i) ++beside[static_cast<std::size_t>(round * 250 + i)];
            });
    });
    for (int round = 0; round < 20; ++round) forEachChunk(1000, 10, [](std::int64_t, std::int64_t) {});
    // The join must come before the counters are read, or the other thread could still be adding
    // to them.
    other.join();
    for (std::size_t i = 0; i < visits.size(); ++i) ASSERT_EQ(visits[i], 1) << i;
    for (std::size_t i = 0; i < beside.size(); ++i) ASSERT_EQ(beside[i], 1) << i;
}

// Loops given up from another thread stop at their next run; loops started
// elsewhere, or once the scope has ended, run on.
TEST_P(AtThreads, CancelledLoopsStopAtTheirNextRun) {
    std::atomic<bool> cancelled{false};
    std::atomic<int> runsAfterCancel{0};
    {
        // From here to the end of the block, loops started by this thread watch the flag. The flag
        // is still false for the next loop, which must therefore run to its end without throwing.
        const CancellableLoops cancellable(cancelled);
        forEachChunk(1000, 1, [](std::int64_t, std::int64_t) {});
        // The run that starts at item 0 raises the flag, and runs that begin after it are counted.
        // A few are expected, since other threads may already have passed their check when the
        // flag goes up.
        const auto cancelling = [&](std::int64_t first, std::int64_t) {
            if (first == 0) cancelled = true;
            else if (cancelled) ++runsAfterCancel;
        };
        // On one thread a loop is one run: the next loop is the next run.
        if (GetParam() == 1) EXPECT_NO_THROW(forEachChunk(10000, 1, cancelling));
        else EXPECT_THROW(forEachChunk(10000, 1, cancelling), LoopsCancelled);
        // The allowance grows with the threads: with 7 of them at most 112 runs may follow, out of
        // up to 10000.
        EXPECT_LE(runsAfterCancel.load(), 16 * GetParam()) << "the runs stop soon";
        // The flag is already up, so this loop throws at every thread count, including one, where
        // the loop that raised it was allowed to finish.
        EXPECT_THROW(forEachChunk(5, 1, [](std::int64_t, std::int64_t) {}), LoopsCancelled);
        // The flag does not reach loops of a thread that made no scope of its own. Were
        // LoopsCancelled thrown here, it would leave the thread's function and end the whole
        // program.
        std::thread elsewhere([] { forEachChunk(100, 1, [](std::int64_t, std::int64_t) {}); });
        elsewhere.join();
    }
    // The flag is still true here, so running all 100 items shows that the end of the scope, and
    // not a lowered flag, frees the loops.
    std::atomic<int> items{0};
    forEachChunk(100, 1, [&](std::int64_t first, std::int64_t end) { items += static_cast<int>(end - first); });
    EXPECT_EQ(items, 100);
}

// 203 rows are twelve runs of 16 and a last one of 11, so a filter that assumes full runs would
// differ from the reference in the bottom rows.
TEST_P(AtThreads, FiltersAgreeWithTheReferenceOnEveryPixel) {
    // 16-row runs: 203 rows end on a short one. Each format takes its own path.
    for (PixelFormat format : {PixelFormat::Rgb24, PixelFormat::Rgb32, PixelFormat::Rgb565, PixelFormat::Rgb555,
                               PixelFormat::Indexed8}) {
        const Bitmap source = randomPicture(331, 203, format, 41);
        for (FilterKind kind : {FilterKind::LowPass, FilterKind::HighPass, FilterKind::VerticalEdge, FilterKind::HorizontalEdge,
                                FilterKind::DiagonalEdge})
            ASSERT_EQ(applyFilter(source, kind), applyFilterReference(source, kind))
                << bitsPerPixel(format) << " bits, filter " << static_cast<int>(kind);
    }
}

TEST_P(AtThreads, GrayLevelsHistogramAndEqualizationHoldEveryPixel) {
    // Wider than one run of histogram columns, taller than a few bands of
    // rows, and larger than the fixed grid, so the grid grows.
    for (const Bitmap& picture : {randomPicture(613, 389, PixelFormat::Rgb24, 5), randomPicture(1401, 131, PixelFormat::Indexed8, 6)}) {
        WorkingState working;
        const Bitmap equalized = equalize(working, picture);
        // Copied now because countHistogram below writes working.Histogram again; both counts are
        // then held against one made here pixel by pixel.
        const std::array<std::int32_t, 256> equalizedCounts = working.Histogram;
        fillGrayGrid(working, picture);
        // It is given only the picture's size, so the gray levels must already have been put in
        // the grid by fillGrayGrid.
        countHistogram(working, picture.width(), picture.height());
        std::array<std::int32_t, 256> counts{};
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const std::uint8_t level = GrayOfExtended(picture.pixel(x, y));
                ASSERT_EQ(working.GrayGrid[grayGridIndex(working, x, y)], level) << x << "," << y;
                ++counts[level];
            }
        ASSERT_EQ(working.Histogram, counts);
        ASSERT_EQ(equalizedCounts, counts);
        Bitmap expected = picture;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const auto level = static_cast<std::size_t>(GrayOfExtended(picture.pixel(x, y)));
                // The expected level is the cumulative count scaled to 255 and rounded down: a
                // count of 1000 with a HistogramMax of 4000 gives 255000 / 4000 = 63. The product
                // is taken in 64 bits because it would pass the 32-bit range at counts above about
                // 8.4 million.
                expected.setPixel(x, y,
                                  grayColour(static_cast<int>(std::int64_t{working.CumulativeHistogram[level]} * 255 /
                                                              working.HistogramMax)));
            }
        ASSERT_EQ(equalized, expected);
    }
}

// The display export's levels, read by rows without the grid: bands of rows
// cut anywhere, the last one short.
TEST_P(AtThreads, GrayLevelsByRowsHoldEveryPixelAndTheirCounts) {
    for (const Bitmap& picture : {randomPicture(613, 389, PixelFormat::Rgb24, 7), randomPicture(17, 65, PixelFormat::Indexed8, 8),
                                  randomPicture(40, 64, PixelFormat::Rgb565, 9), randomPicture(1, 1, PixelFormat::Rgb24, 10)}) {
        // One byte for each pixel, row after row with no padding: in the picture 17 wide, (3, 2)
        // is at 2 * 17 + 3 = 37.
        std::vector<std::uint8_t> levels(static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height()));
        const std::array<std::int32_t, 256> histogram = grayLevelsByRows(picture, levels.data());
        std::array<std::int32_t, 256> counts{};
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const std::uint8_t level = GrayOfExtended(picture.pixel(x, y));
                ASSERT_EQ(levels[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width()) + static_cast<std::size_t>(x)], level)
                    << x << "," << y;
                ++counts[level];
            }
        ASSERT_EQ(histogram, counts);
    }
}

TEST_P(AtThreads, TablesAreTheOneThreadText) {
    // Several runs of rows of about a megabyte of text each, the last short.
    const Bitmap picture = randomPicture(2001, 701, PixelFormat::Rgb24, 8);
    WorkingState working;
    // Both texts must be made before the count drops to one, or the comparison would only set one
    // thread against itself.
    const std::string hex = hexTable(working, picture), bin = binTable(working, picture);
    setThreadCount(1);
    EXPECT_EQ(hex, hexTable(working, picture));
    EXPECT_EQ(bin, binTable(working, picture));
}

TEST_P(AtThreads, TurnsAgreeWithTheirReferencesOnEveryPixel) {
    // Squares of 199 and 501: several bands of result rows, the last short.
    // The angles turn the rows of the source up and down the square.
    for (const Bitmap& source : {randomPicture(150, 131, PixelFormat::Rgb24, 9), randomPicture(401, 300, PixelFormat::Rgb24, 4),
                                 randomPicture(131, 70, PixelFormat::Indexed8, 10)})
        for (int angle : {1, 45, 89, 90, 135, 179, 180, 181, 270, 300, 359}) {
            const std::int64_t side = rotationSide(source.width(), source.height());
            const float r = rotationRadians(angle), c = rotationCentre(side);
            Bitmap fast(static_cast<int>(side), static_cast<int>(side));
            // A copy, so both squares start with the same pixels and a pixel that neither turn
            // writes still compares equal.
            Bitmap reference = fast;
            RotateForward(source, fast, r, c);
            RotateForwardReference(source, reference, r, c);
            ASSERT_EQ(fast, reference) << "forward at " << angle;
            // The squares are used again without clearing. They were just found equal, so the
            // inverse turns also start from the same pixels.
            RotateInverse(source, fast, r, c);
            RotateInverseReference(source, reference, r, c);
            ASSERT_EQ(fast, reference) << "inverse at " << angle;
        }
}

TEST_P(AtThreads, ZoomsAgreeWithTheirReferencesOnEveryPixel) {
    const Bitmap source = randomPicture(157, 93, PixelFormat::Rgb24, 12);
    for (int position : {3, 10, 12, 17, 20}) {
        const float z = zoomFactorAt(position);
        const ZoomSize size = zoomedSize(source.width(), source.height(), z);
        for (bool bilinear : {false, true}) {
            Bitmap fast(static_cast<int>(size.width), static_cast<int>(size.height));
            // Copied before either zoom draws, so the two results have the same size and the same
            // starting pixels.
            Bitmap reference = fast;
            if (bilinear) {
                ZoomBilinear(source, fast, z);
                ZoomBilinearReference(source, reference, z);
            } else {
                ZoomNearest(source, fast, z);
                ZoomNearestReference(source, reference, z);
            }
            ASSERT_EQ(fast, reference) << (bilinear ? "bilinear" : "nearest") << " at position " << position;
        }
    }
}

TEST_P(AtThreads, BmpAndRawRowsAreTheOneThreadBytes) {
    for (PixelFormat format : {PixelFormat::Rgb24, PixelFormat::Rgb565, PixelFormat::Indexed8}) {
        const Bitmap picture = randomPicture(301, 257, format, 13);
        const std::vector<std::uint8_t> bmp = encodeBmp(picture);
        EXPECT_EQ(decodeBmp(bmp), picture);
        const std::vector<std::uint8_t> raw = encodeRaw(picture, 2);
        // Encodes the same picture again on one thread; the bytes must match those made at the
        // tested count.
        setThreadCount(1);
        EXPECT_EQ(encodeBmp(picture), bmp);
        EXPECT_EQ(encodeRaw(picture, 2), raw);
        // Puts the tested count back, or the next format would be encoded on one thread both
        // times.
        setThreadCount(GetParam());
    }
    // The plain raw decoder, row by row against its pixel reading; 203 rows
    // end on a short run of 64.
    for (int bytesPerPixel : {1, 2, 3}) {
        std::vector<std::uint8_t> bytes(std::size_t{211} * 203 * static_cast<std::size_t>(bytesPerPixel));
        // The product alone repeats every 256 bytes. The slowly growing second term shifts the
        // pattern, so that bytes taken from the wrong place are more likely to show.
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + i / 977);
        const Bitmap decoded = decodeRaw(bytes, bytesPerPixel, 211, 203);
        for (int y = 0; y < 203; ++y)
            for (int x = 0; x < 211; ++x)
                ASSERT_EQ(decoded.pixel(x, y),
                          decodeRawPixel(&bytes[(static_cast<std::size_t>(y) * 211 + static_cast<std::size_t>(x)) *
                                                static_cast<std::size_t>(bytesPerPixel)],
                                         bytesPerPixel))
                    << bytesPerPixel << " bytes at " << x << "," << y;
    }
    WorkingState working;
    working.settings.Width = 1300;
    working.settings.Height = 1000;
    working.settings.RawInBytesPerPixel = 3;
    for (std::size_t i = 0; i < working.RawBuffer.size(); ++i) working.RawBuffer[i] = static_cast<std::uint8_t>(i * 7 + i / 4099);
    DecodeRawToGrid(working, working.settings);
    const Bitmap grid = colorGridBitmap(working, working.settings);
    // Steps of 37 keep the test short and still take in both ends: 27 * 37 = 999, the last row.
    for (int y = 0; y < 1000; y += 37)
        for (int x = 0; x < 1300; ++x) {
            // Three bytes a pixel, row by row: (1299, 999) starts at 1,299,999 * 3 = 3,899,997 and
            // ends with the picture's 3,900,000th byte.
            const std::size_t at = (static_cast<std::size_t>(y) * 1300 + static_cast<std::size_t>(x)) * 3;
            ASSERT_EQ(grid.pixel(x, y), decodeRawPixel(&working.RawBuffer[at], 3)) << x << "," << y;
        }
}

TEST_P(AtThreads, RawLayoutsDecodeEveryPixelAndEncodeTheOneThreadBytes) {
    // A header and a padded stride, so every row starts at its own offset.
    const Bitmap picture = randomPicture(157, 203, PixelFormat::Rgb24, 14);
    for (RawFormat format : kAllRawFormats) {
        // Five bytes of padding follow each row. At 3 bytes a pixel the stride is 157 * 3 + 5 =
        // 476, so row 2 starts at 54 + 2 * 476 = 1006.
        const std::int64_t stride = 157 * rawBytesPerPixel(format) + 5;
        const std::vector<std::uint8_t> bytes = encodeRawLayout(picture, format, 54, stride);
        setThreadCount(1);
        // The whole output is compared, so the header and padding bytes must also come out the
        // same at every thread count.
        ASSERT_EQ(encodeRawLayout(picture, format, 54, stride), bytes) << rawFormatName(format);
        // Restored before decoding, so that decodeRawLayout runs at the tested count and is held
        // against the reading of single pixels.
        setThreadCount(GetParam());
        const Bitmap decoded = decodeRawLayout(bytes.data(), bytes.size(), {format, 157, 203, 54, stride}, "dump.raw");
        for (int y = 0; y < 203; ++y)
            for (int x = 0; x < 157; ++x)
                ASSERT_EQ(decoded.pixel(x, y),
                          decodeRawLayoutPixel(&bytes[static_cast<std::size_t>(54 + y * stride + x * rawBytesPerPixel(format))],
                                               format))
                    << rawFormatName(format) << " at " << x << "," << y;
    }
}

} // namespace
} // namespace quorvel

/*
 * Cuts a loop over items into runs of whole chunks and shares them among threads, or runs it
 * straight on the caller when one thread or one chunk is enough. The thread count is a single
 * atomic for the process, filled at first use and read once at the start of each loop. Runs go to
 * a oneTBB arena, or to plain threads under ThreadSanitizer, and both paths turn chunk numbers
 * into items the same way.
 */
#include "common/parallel.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <sched.h>
#include <vector>

#if defined(__SANITIZE_THREAD__)
#define QUORVEL_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUORVEL_THREAD_SANITIZER 1
#endif
#endif

#ifdef QUORVEL_THREAD_SANITIZER
#include <thread>
#else
#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#endif

namespace quorvel {

namespace {

int processorsAvailable() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // A failed query, as when the kernel's mask is larger than cpu_set_t, counts as one processor.
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::clamp(CPU_COUNT(&set), 1, kMaxThreads);
}

int threadsAtStart() {
    const char* text = std::getenv("QUORVEL_THREADS");
    // Text that is no valid count, such as "0", "4x" or "2000", is passed over and the processors
    // decide.
    if (text != nullptr && *text != '\0')
        if (const std::optional<int> threads = threadCountFromText(text)) return *threads;
    return processorsAvailable();
}

std::atomic<int>& chosenThreads() {
    // A local static, so the environment is read once, at the first call, even when that call
    // comes from setThreadCount.
    static std::atomic<int> threads{threadsAtStart()};
    return threads;
}

#ifndef QUORVEL_THREAD_SANITIZER
// One arena of the chosen size, made again when the count changes. oneTBB's
// own limit on workers is raised to the count, so a count above the
// processors still runs that many threads.
class Arena {
public:
    tbb::task_arena& of(int threads) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!arena_ || threads_ != threads) {
            arena_.reset();
            limit_ = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism,
                                                          static_cast<std::size_t>(threads));
            arena_ = std::make_unique<tbb::task_arena>(threads);
            threads_ = threads;
        }
        return *arena_;
    }

private:
    std::mutex mutex_;
    int threads_ = 0;
    std::unique_ptr<tbb::global_control> limit_;
    std::unique_ptr<tbb::task_arena> arena_;
};
#endif

} // namespace

std::optional<int> threadCountFromText(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing must use up the whole text, so "8 " fails; a number too large for int arrives here
    // as an error.
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > kMaxThreads) return std::nullopt;
    return value;
}

int threadCount() { return chosenThreads().load(std::memory_order_relaxed); }

void setThreadCount(int threads) { chosenThreads().store(std::clamp(threads, 1, kMaxThreads), std::memory_order_relaxed); }

namespace {
std::atomic<std::uint64_t> splitLoops{0};
}

std::uint64_t splitLoopCount() { return splitLoops.load(std::memory_order_relaxed); }

void forEachChunkRun(std::int64_t count, std::int64_t chunk, RangeBody body) {
    if (count <= 0) return;
    chunk = std::max<std::int64_t>(chunk, 1);
    // Rounds up without adding to count, which could overflow: 10 items in chunks of 4 give 9 / 4
    // + 1 = 3.
    const std::int64_t chunks = (count - 1) / chunk + 1;
    const int threads = threadCount();
    if (threads == 1 || chunks == 1) {
        body(0, count);
        return;
    }
    splitLoops.fetch_add(1, std::memory_order_relaxed);
    const auto itemsOf = [&](std::int64_t firstChunk, std::int64_t endChunk) {
        // Only the last chunk can be short: of 10 items in chunks of 4, chunk 2 covers 8 to 10,
        // not 12.
        body(firstChunk * chunk, std::min(endChunk * chunk, count));
    };
#ifdef QUORVEL_THREAD_SANITIZER
    // Under ThreadSanitizer each share runs on a thread of its own: oneTBB's
    // library is not instrumented, so the sanitizer would not see its
    // hand-overs, while it sees every one of these.
    const auto shares = static_cast<int>(std::min<std::int64_t>(threads, chunks));
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(shares));
    const auto share = [&](int s) {
        try {
            // Neighbouring shares meet at the same quotient, so no chunk is lost or doubled: 7
            // chunks in 3 shares split at 0, 2, 4 and 7.
            itemsOf(chunks * s / shares, chunks * (s + 1) / shares);
        } catch (...) {
            // An exception leaving a thread would end the program, so it is kept until all helpers
            // are joined.
            failures[static_cast<std::size_t>(s)] = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    for (int s = 1; s < shares; ++s) helpers.emplace_back(share, s);
    share(0);
    for (std::thread& t : helpers) t.join();
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
#else
    static Arena arena;
    arena.of(threads).execute([&] {
        tbb::parallel_for(tbb::blocked_range<std::int64_t>(0, chunks),
                          [&](const tbb::blocked_range<std::int64_t>& r) { itemsOf(r.begin(), r.end()); });
    });
#endif
}

} // namespace quorvel

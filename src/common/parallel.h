// Splitting a pixel loop across the processors. A command still runs to its
// end before anything else happens: the calling thread waits for (and takes
// part in) every run, so a window processes no events meanwhile.
#pragma once

#include "common/error.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace quorvel {

inline constexpr int kMaxThreads = 1024;

// The thread count a text names: a whole number 1 .. kMaxThreads.
std::optional<int> threadCountFromText(std::string_view text);

// The threads the pixel loops use: set by setThreadCount, else QUORVEL_THREADS
// from the environment, else the processors this process may run on (a
// QUORVEL_THREADS that is no count is named once on standard error). One
// thread runs every loop on the calling thread, as a program without threads.
// Workers the system will not start are done without: the loops run on the
// threads there are, down to the calling thread, with the same results.
int threadCount();
void setThreadCount(int threads);

// How many loops have been split across more than one thread so far: the
// tests find with it which of them run split loops.
std::uint64_t splitLoopCount();

// For tests: the loops run so far, split or not; the worker threads started
// beside the calling threads; and faults a test makes. limitThreadStarts ends
// the workers and lets only `starts` start again, as when the system refuses
// new threads (negative: no limit). injectLoopFault makes the first run of the
// loop `loopsFromNow` loops on (0: the next) call `fault`, which throws what a
// failing step throws; an empty fault takes it back.
std::uint64_t loopCount();
int workerThreadCount();
void limitThreadStarts(int starts);
void injectLoopFault(std::uint64_t loopsFromNow, std::function<void()> fault);

// What a loop throws once the work it belongs to is given up (Cancel clicked).
struct LoopsCancelled : Error {
    LoopsCancelled() : Error("Cancelled") {}
};

// While alive, every loop this thread starts stops at its next run once
// `cancelled` is set, throwing LoopsCancelled: a long command made of loops
// (the raw finder's ranking) can be given up from another thread.
class CancellableLoops {
public:
    explicit CancellableLoops(const std::atomic<bool>& cancelled);
    ~CancellableLoops();
    CancellableLoops(const CancellableLoops&) = delete;
    CancellableLoops& operator=(const CancellableLoops&) = delete;

private:
    const std::atomic<bool>* before_;
};

// A reference to a callable body(first, end), for the one place that runs them.
class RangeBody {
public:
    template <class Body, class = std::enable_if_t<!std::is_same_v<std::decay_t<Body>, RangeBody>>>
    RangeBody(Body& body) : object_(&body), call_([](void* o, std::int64_t first, std::int64_t end) {
          (*static_cast<Body*>(o))(first, end);
      }) {}
    void operator()(std::int64_t first, std::int64_t end) const { call_(object_, first, end); }

private:
    void* object_;
    void (*call_)(void*, std::int64_t, std::int64_t);
};

// Splits 0 .. count - 1 into chunks of `chunk` items (the last may be
// shorter) and calls body(first, end) for runs of whole chunks (first a
// multiple of `chunk`) until every item is covered once, on up to
// threadCount() threads at once; returns when all are done. Each run must
// write only what belongs to its own items, so the result is the same
// however the runs fall. An exception thrown by a body is thrown here once
// the others have stopped.
void forEachChunkRun(std::int64_t count, std::int64_t chunk, RangeBody body);

template <class Body>
void forEachChunk(std::int64_t count, std::int64_t chunk, Body&& body) {
    auto run = [&](std::int64_t first, std::int64_t end) { body(first, end); };
    forEachChunkRun(count, chunk, RangeBody(run));
}

} // namespace quorvel

#include "common/parallel.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <vector>

#if defined(__SANITIZE_THREAD__)
#define QUORVEL_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUORVEL_THREAD_SANITIZER 1
#endif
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

// QUORVEL_THREADS, else the processors; a value that is no thread count is
// named once on standard error with the count used instead.
int threadsFromEnvironment() {
    const int processors = processorsAvailable();
    const char* text = std::getenv("QUORVEL_THREADS");
    if (text == nullptr || *text == '\0') return processors;
    if (const std::optional<int> threads = threadCountFromText(text)) return *threads;
    std::fprintf(stderr, "%s: warning: QUORVEL_THREADS is '%s', not a whole number from 1 to %d; using %d thread%s\n",
                 program_invocation_short_name, text, kMaxThreads, processors, processors == 1 ? "" : "s");
    return processors;
}

// 0 until the count is set or first asked for.
std::atomic<int> chosenThreads{0};

std::atomic<std::uint64_t> splitLoops{0};
std::atomic<std::uint64_t> loopsRun{0};

// The test seams: how many more worker threads may start (negative: no
// limit), and the loop whose first run throws what a fault throws.
std::atomic<int> threadStartsLeft{-1};
std::mutex faultMutex;
std::function<void()> loopFault;
std::atomic<std::uint64_t> faultyLoop{~std::uint64_t{0}};

// Set on a thread while it takes part in a loop: a loop started from inside
// a run runs on that thread alone.
thread_local bool insideLoop = false;

// The flag that gives up the loops this thread starts, if any.
thread_local const std::atomic<bool>* loopsCancelled = nullptr;

// A fixed set of worker threads that stay asleep between loops. A loop is cut
// into pieces of whole chunks, claimed one at a time by the calling thread and
// whichever workers wake in time, so a descheduled worker holds up at most
// one piece. Workers that cannot be started (too many processes or threads,
// too little address space for a stack) are simply not there: the loop runs
// on those that are, down to the calling thread alone, and the result is the
// same since each run writes only its own items.
class Pool {
public:
    void run(std::int64_t chunks, int threads, const std::function<void(std::int64_t, std::int64_t)>& itemsOf) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (busy_) {
            // Another thread's loop holds the workers: this one runs alone.
            lock.unlock();
            const Participation taking;
            itemsOf(0, chunks);
            return;
        }
        busy_ = true;
        startWorkers(threads - 1);
        Job job;
        job.itemsOf = &itemsOf;
        job.chunks = chunks;
        job.seats = static_cast<int>(std::min<std::int64_t>({static_cast<std::int64_t>(workers_.size()), threads - 1, chunks - 1}));
#ifdef QUORVEL_THREAD_SANITIZER
        // One piece each, so the sanitizer sees every run on a thread of its
        // own and any two that touch the same bytes.
        job.pieces = job.seats + 1;
        job.onePieceEach = true;
#else
        job.pieces = std::min<std::int64_t>(chunks, std::int64_t{threads} * 4);
#endif
        if (job.seats > 0) {
            job_ = &job;
            ++generation_;
            wake_.notify_all();
        }
        lock.unlock();
        work(job);
        lock.lock();
        finished_.wait(lock, [&] { return job.next.load() >= job.pieces && job.active == 0; });
        job_ = nullptr;
        busy_ = false;
        lock.unlock();
        if (job.failure) std::rethrow_exception(job.failure);
    }

    int workers() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<int>(workers_.size());
    }

    // Ends every worker; the next loop starts them again.
    void stopWorkers() {
        std::vector<pthread_t> ending;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            ending.swap(workers_);
            wake_.notify_all();
        }
        for (pthread_t t : ending) pthread_join(t, nullptr);
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = false;
        lastRefusal_.reset();
    }

private:
    struct Job {
        const std::function<void(std::int64_t, std::int64_t)>* itemsOf = nullptr;
        std::int64_t chunks = 0;
        std::int64_t pieces = 1;
        bool onePieceEach = false;
        std::atomic<std::int64_t> next{0};
        std::atomic<bool> failed{false};
        std::mutex failureMutex;
        std::exception_ptr failure;
        int seats = 0;  // workers that may still join, under the pool's mutex
        int active = 0; // workers taking part, under the pool's mutex
    };

    struct Participation {
        Participation() { insideLoop = true; }
        ~Participation() { insideLoop = false; }
        Participation(const Participation&) = delete;
        Participation& operator=(const Participation&) = delete;
    };

    static void work(Job& job) {
        const Participation taking;
        for (;;) {
            if (job.failed.load(std::memory_order_relaxed)) {
                job.next.store(job.pieces);
                return;
            }
            const std::int64_t piece = job.next.fetch_add(1);
            if (piece >= job.pieces) return;
            try {
                (*job.itemsOf)(job.chunks * piece / job.pieces, job.chunks * (piece + 1) / job.pieces);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(job.failureMutex);
                if (!job.failure) job.failure = std::current_exception();
                job.failed = true;
            }
            if (job.onePieceEach) return;
        }
    }

    // Starts workers up to `wanted`, as many as the system lets start. After a
    // refusal it tries again only a second later, so a loop-heavy command
    // under a process limit does not ask at every loop.
    void startWorkers(int wanted) {
        if (static_cast<int>(workers_.size()) >= wanted) return;
        if (workers_.empty()) shareTheHeapInALimitedAddressSpace();
        const auto now = std::chrono::steady_clock::now();
        if (lastRefusal_ && now - *lastRefusal_ < std::chrono::seconds(1)) return;
        while (static_cast<int>(workers_.size()) < wanted) {
            if (!mayStartThread()) {
                lastRefusal_ = now;
                return;
            }
            if (!startWorker()) {
                lastRefusal_ = now;
                return;
            }
        }
    }

    // A worker's stack is 1 MiB, not the calling thread's 8: the runs keep
    // their data on the heap (a few kilobytes of stack at most), and under a
    // limit on the address space the stacks leave room for the pictures.
    bool startWorker() {
        struct Start {
            Pool* pool;
            std::uint64_t seen;
        };
        try {
            workers_.reserve(workers_.size() + 1);
            auto start = std::make_unique<Start>(Start{this, generation_});
            pthread_attr_t attributes;
            if (pthread_attr_init(&attributes) != 0) return false;
            pthread_attr_setstacksize(&attributes, std::size_t{1} << 20);
            pthread_t thread;
            const int failed = pthread_create(
                &thread, &attributes,
                [](void* s) -> void* {
                    const std::unique_ptr<Start> started(static_cast<Start*>(s));
                    started->pool->workerLoop(started->seen);
                    return nullptr;
                },
                start.get());
            pthread_attr_destroy(&attributes);
            if (failed != 0) return false;
            start.release();
            workers_.push_back(thread);
            return true;
        } catch (...) {
            return false;
        }
    }

    // A thread's first allocation gives it a heap of its own, which reserves
    // 64 MiB of address space: under a limit on the address space (ulimit -v)
    // a few of them would leave no room for the pictures, so there the
    // workers allocate from the calling thread's heap.
    static void shareTheHeapInALimitedAddressSpace() {
        rlimit limit{};
        if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) mallopt(M_ARENA_MAX, 1);
    }

    static bool mayStartThread() {
        int left = threadStartsLeft.load();
        while (left > 0 && !threadStartsLeft.compare_exchange_weak(left, left - 1)) {
        }
        return left != 0;
    }

    void workerLoop(std::uint64_t seen) {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_) return;
            seen = generation_;
            Job* job = job_;
            if (job == nullptr || job->seats == 0) continue;
            --job->seats;
            ++job->active;
            lock.unlock();
            work(*job);
            lock.lock();
            --job->active;
            finished_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::vector<pthread_t> workers_;
    Job* job_ = nullptr;
    std::uint64_t generation_ = 0;
    bool busy_ = false;
    bool stopping_ = false;
    std::optional<std::chrono::steady_clock::time_point> lastRefusal_;
};

// Never destroyed: the workers sleep on until the process ends.
Pool& pool() {
    static Pool& p = *new Pool;
    return p;
}

} // namespace

std::optional<int> threadCountFromText(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing must use up the whole text, so "8 " fails; a number too large for int arrives here
    // as an error.
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > kMaxThreads) return std::nullopt;
    return value;
}

int threadCount() {
    const int chosen = chosenThreads.load(std::memory_order_relaxed);
    if (chosen != 0) return chosen;
    static const int fromEnvironment = threadsFromEnvironment();
    int expected = 0;
    chosenThreads.compare_exchange_strong(expected, fromEnvironment, std::memory_order_relaxed);
    return chosenThreads.load(std::memory_order_relaxed);
}

void setThreadCount(int threads) { chosenThreads.store(std::clamp(threads, 1, kMaxThreads), std::memory_order_relaxed); }

std::uint64_t splitLoopCount() { return splitLoops.load(std::memory_order_relaxed); }

std::uint64_t loopCount() { return loopsRun.load(std::memory_order_relaxed); }

int workerThreadCount() { return pool().workers(); }

void limitThreadStarts(int starts) {
    pool().stopWorkers();
    threadStartsLeft.store(starts < 0 ? -1 : starts);
}

void injectLoopFault(std::uint64_t loopsFromNow, std::function<void()> fault) {
    const std::lock_guard<std::mutex> lock(faultMutex);
    loopFault = std::move(fault);
    faultyLoop.store(loopFault ? loopCount() + loopsFromNow : ~std::uint64_t{0});
}

namespace {

// The injected fault of loop `index`, taken so it fires once; empty for
// every other loop.
std::function<void()> faultOfLoop(std::uint64_t index) {
    if (faultyLoop.load() != index) return {};
    const std::lock_guard<std::mutex> lock(faultMutex);
    if (faultyLoop.load() != index) return {};
    faultyLoop.store(~std::uint64_t{0});
    return std::exchange(loopFault, {});
}

} // namespace

CancellableLoops::CancellableLoops(const std::atomic<bool>& cancelled) : before_(loopsCancelled) { loopsCancelled = &cancelled; }

CancellableLoops::~CancellableLoops() { loopsCancelled = before_; }

void forEachChunkRun(std::int64_t count, std::int64_t chunk, RangeBody body) {
    if (count <= 0) return;
    chunk = std::max<std::int64_t>(chunk, 1);
    const std::int64_t chunks = (count - 1) / chunk + 1;
    const std::function<void()> fault = faultOfLoop(loopsRun.fetch_add(1, std::memory_order_relaxed));
    const std::atomic<bool>* const cancelled = loopsCancelled;
    if (cancelled && cancelled->load()) throw LoopsCancelled();
    const auto itemsOf = [&](std::int64_t firstChunk, std::int64_t endChunk) {
        if (cancelled && cancelled->load(std::memory_order_relaxed)) throw LoopsCancelled();
        if (fault && firstChunk == 0) fault();
        body(firstChunk * chunk, std::min(endChunk * chunk, count));
    };
    const int threads = threadCount();
    if (threads == 1 || chunks == 1 || insideLoop) {
        itemsOf(0, chunks);
        return;
    }
    splitLoops.fetch_add(1, std::memory_order_relaxed);
    pool().run(chunks, threads, itemsOf);
}

} // namespace quorvel

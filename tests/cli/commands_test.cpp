// quorvel-cli's commands run in place with a fault injected at each of their
// loops: whatever a step throws, the command names the file and the step,
// exits 1 and leaves the output file as it was.
#include "cli/run.h"

#include "common/parallel.h"
#include "files/bmp.h"
#include "support/bmp_builder.h"
#include "support/random_picture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// What one run left behind: the exit status and the text sent to each stream.
struct Outcome {
    int status;
    std::string out, err;
};

// Runs the command inside this process, which lets an injected loop fault reach it. Both stream
// buffers are swapped for local ones and put back before returning, because std::cout and
// std::cerr would otherwise point at buffers destroyed with this call.
Outcome runCommand(const std::vector<std::string>& args) {
    std::vector<std::string> words = {"quorvel-cli"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers are taken only once words is complete, since a vector that grows may move its
    // strings.
    for (std::string& w : words) argv.push_back(w.data());
    std::ostringstream out, err;
    std::streambuf* const coutWas = std::cout.rdbuf(out.rdbuf());
    std::streambuf* const cerrWas = std::cerr.rdbuf(err.rdbuf());
    const int status = cli::runCli(static_cast<int>(argv.size()), argv.data());
    std::cout.rdbuf(coutWas);
    std::cerr.rdbuf(cerrWas);
    return {status, out.str(), err.str()};
}

// A file that cannot be opened reads as an empty string.
std::string contentsOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One thing a loop can throw: kind labels a failed check, raise does the throwing, and shown must
// appear in the command's error output.
struct Fault {
    const char* kind;
    std::function<void()> raise;
    const char* shown; // what the message says of it
};

// The thrown int derives from no exception class, so a handler for std::exception alone would miss
// it. The runtime_error's text has no full stop while the expected message has one, so the command
// must add it.
const std::vector<Fault>& faults() {
    static const std::vector<Fault> all = {
        {"bad_alloc", [] { throw std::bad_alloc(); }, "Out of memory."},
        {"system_error", [] { throw std::system_error(EAGAIN, std::generic_category()); }, "Resource temporarily unavailable"},
        {"runtime_error", [] { throw std::runtime_error("the step gave up"); }, "the step gave up."},
        {"no exception class", [] { throw 42; }, "An unexpected failure."},
    };
    return all;
}

class CommandFaults : public ::testing::Test {
protected:
    // Moves the process into a folder of its own, so the cases can use bare file names and any
    // leftover is easy to find.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("quorvel-cli-faults-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        fs::current_path(dir_);
        test::writeFile("in.bmp", encodeBmp(test::randomPicture(97, 61, PixelFormat::Rgb24, 3)));
        std::vector<std::uint8_t> dump(std::size_t{64} * 48 * 2);
        // Both bytes of a 16-bit pixel get 3 * column + row. Byte 130 is in column 1 of row 1 and
        // becomes 4; the largest value, 63 * 3 + 47 = 236, still fits a byte.
        for (std::size_t i = 0; i < dump.size(); ++i) dump[i] = static_cast<std::uint8_t>((i / 2 % 64) * 3 + (i / 128));
        test::writeFile("dump.raw", dump);
        threadsBefore_ = threadCount();
        setThreadCount(3);
    }
    // The thread count outlives the test, so the earlier one is restored. The process leaves the
    // folder before it is deleted.
    void TearDown() override {
        injectLoopFault(0, {});
        setThreadCount(threadsBefore_);
        fs::current_path(fs::temp_directory_path());
        fs::remove_all(dir_);
    }

    fs::path dir_;
    int threadsBefore_ = 1;
};

TEST_F(CommandFaults, EveryStepThatThrowsIsNamedWithItsFileAndTheOutputStaysAsItWas) {
    struct Case {
        std::vector<std::string> args;
        const char* output; // the file written, or nullptr
    };
    // The last two commands only print, so they have no output file to compare. The size 64x48 at
    // 16 bits is exactly that of dump.raw.
    const std::vector<Case> cases = {
        {{"filter", "highpass", "in.bmp", "out.bmp"}, "out.bmp"},
        {{"equalize", "in.bmp", "out.bmp"}, "out.bmp"},
        {{"zoom", "in.bmp", "out.bmp", "--position", "13", "--interpolation", "bilinear"}, "out.bmp"},
        {{"rotate", "in.bmp", "out.bmp", "--angle", "30", "--algorithm", "own"}, "out.bmp"},
        {{"convert", "in.bmp", "out.raw", "--out-bits", "16"}, "out.raw"},
        {{"export", "hex", "in.bmp", "out.c"}, "out.c"},
        {{"export", "mono-msb", "in.bmp", "out.h", "--dither", "atkinson", "--check"}, "out.h"},
        {{"histogram", "in.bmp", "--graph", "out.bmp"}, "out.bmp"},
        {{"convert", "dump.raw", "out.bmp", "--layout", "guess"}, "out.bmp"},
        {{"guess", "dump.raw", "--top", "3"}, nullptr},
        {{"info", "dump.raw", "--in-bits", "16", "--size", "64x48"}, nullptr},
    };
    // A run without a fault first shows how many loops the command goes through; the command is
    // then run again for each pair of loop and fault.
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += " " + a;
        // loopCount() is a running total, so the command's own loops are the difference between
        // two readings.
        const std::uint64_t before = loopCount();
        const Outcome clean = runCommand(c.args);
        ASSERT_EQ(clean.status, 0) << line << ": " << clean.err;
        const std::uint64_t loops = loopCount() - before;
        // With no loops counted, the checks below would never run and the case would pass
        // untested.
        ASSERT_GT(loops, 0u) << line;
        for (std::uint64_t at = 0; at < loops; ++at)
            for (const Fault& fault : faults()) {
                const std::string old = "the file that was there";
                // Replaces what the previous run wrote. The temporary stream closes at the end of
                // the statement, so the text is on disk before the command starts.
                if (c.output) std::ofstream(c.output, std::ios::binary) << old;
                injectLoopFault(at, fault.raise);
                const Outcome failed = runCommand(c.args);
                // Disarmed at once, so a fault that was never reached cannot go off in a later
                // run.
                injectLoopFault(0, {});
                const std::string what = line + " with " + fault.kind + " at loop " + std::to_string(at) + ": " + failed.err;
                EXPECT_EQ(failed.status, 1) << what;
                EXPECT_EQ(failed.err.rfind("quorvel-cli: ", 0), 0u) << what;
                EXPECT_NE(failed.err.find(fault.shown), std::string::npos) << what;
                // Either the input or the output counts, as the failing step may belong to reading
                // or to writing.
                const bool namesFile = failed.err.find("in.bmp") != std::string::npos ||
                                       failed.err.find("dump.raw") != std::string::npos ||
                                       (c.output && failed.err.find(c.output) != std::string::npos);
                EXPECT_TRUE(namesFile) << what;
                EXPECT_NE(failed.err.find("(while "), std::string::npos) << what;
                if (c.output) {
                    EXPECT_EQ(contentsOf(c.output), old) << what;
                }
                for (const fs::directory_entry& e : fs::directory_iterator(dir_))
                    EXPECT_EQ(e.path().filename().string().find(".quorvel-"), std::string::npos) << what << e.path();
            }
    }
}

} // namespace
} // namespace quorvel

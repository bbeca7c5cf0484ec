/*
 * Checks the file readers against real files in a scratch folder that the fixture makes before
 * each test and removes after it. FIFOs and links to a device are given picture names and must be
 * refused without blocking, which a second thread and a time limit verify. The other tests read
 * ordinary files, whole or mapped, at and just past the size limit, and shorten a file while it is
 * mapped.
 */
#include "files/filebytes.h"

#include "app/open.h"
#include "common/error.h"
#include "files/raw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace quorvel {
namespace {

namespace fs = std::filesystem;

class SpecialFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests that run at the same time out of each
        // other's folder.
        dir_ = fs::temp_directory_path() / ("quorvel-filebytes-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // The error `read` gives for `file`. A read that waits (a FIFO without a
    // writer) is let go after 10 s by opening the FIFO for writing, and fails.
    static std::string messageWithoutWaiting(const std::string& file, const std::function<void()>& read) {
        // The task holds `read` by reference, so both paths below join the thread before
        // returning.
        std::packaged_task<std::string()> task([&read] {
            try {
                read();
            } catch (const Error& e) {
                return std::string(e.what()) + " (" + e.reason() + ")";
            }
            return std::string("no error");
        });
        std::future<std::string> result = task.get_future();
        std::thread reader(std::move(task));
        if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // O_NONBLOCK makes this open fail with -1 when nobody has the FIFO open for reading; a
            // plain open would then block the test itself.
            const int writer = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
            reader.join();
            return "waited for a writer";
        }
        reader.join();
        return result.get();
    }

    fs::path dir_;
};

TEST_F(SpecialFiles, FifosAndDevicesNamedLikePicturesAreRefusedAtOnce) {
    struct Case {
        const char* name;
        bool fifo; // otherwise a link to /dev/null, a character device
        bool raw;
    };
    const Case cases[] = {
        {"x.bmp", true, false},     {"x.jpg", true, false},     {"x.raw", true, true},
        {"null.bmp", false, false}, {"null.jpg", false, false}, {"null.raw", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = path(c.name);
        if (c.fifo) ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
        else fs::create_symlink("/dev/null", p);
        RawImportBuffers working;
        // An arbitrary mark: it must still be 77 afterwards, which shows that a refused raw file
        // leaves the size field alone.
        working.RawFileSize = 77;
        const std::string message = messageWithoutWaiting(p, [&] {
            if (c.raw) LoadRawFile(working, p);
            else loadPictureByExtension(p);
        });
        EXPECT_EQ(message, "Cannot open file " + p + " (not a regular file)");
        EXPECT_EQ(working.RawFileSize, 77);
    }
}

TEST_F(SpecialFiles, RegularFileReadsWholeWithItsLength) {
    const std::string p = path("plain.dat");
    {
        const int out = ::open(p.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(out, 0);
        ASSERT_EQ(::write(out, "abcdef", 6), 6);
        ::close(out);
    }
    // The limit is inclusive: six bytes pass a limit of 6 and fail a limit of 5.
    const FileBytes bytes = readWholeFile(p, 6, "too large");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abcdef");
    try {
        readWholeFile(p, 5, "too large");
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "too large");
    }
}


// A mapped file reads as it is on disk, an empty one as no bytes, and a part
// cut off while it is mapped as zeros, without ending the program.
TEST_F(SpecialFiles, AMappedFileReadsItsBytesAndACutOffPartAsZeros) {
    const std::string p = path("dump.raw");
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // The extra 100 bytes make the file end inside its fourth page, so its last byte is at offset
    // 3 * page + 99.
    const std::vector<std::uint8_t> written(3 * page + 100, 0x5a);
    {
        const int out = ::open(p.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(out, 0);
        ASSERT_EQ(::write(out, written.data(), written.size()), static_cast<ssize_t>(written.size()));
        ::close(out);
    }
    {
        const MappedFile mapped(p, written.size(), "too large");
        ASSERT_EQ(mapped.size(), written.size());
        EXPECT_TRUE(std::equal(written.begin(), written.end(), mapped.data()));
        // Only the first page is left in the file. Touching the later pages of a shortened mapping
        // normally raises SIGBUS, so the reads below must survive that, and the last one checks
        // that the kept page still holds its data afterwards.
        ASSERT_EQ(::truncate(p.c_str(), static_cast<off_t>(page)), 0);
        EXPECT_EQ(mapped.data()[10], 0x5a);
        EXPECT_EQ(mapped.data()[2 * page + 50], 0);
        EXPECT_EQ(mapped.data()[3 * page + 99], 0);
        EXPECT_EQ(mapped.data()[page - 1], 0x5a);
    }
    ASSERT_EQ(::truncate(p.c_str(), 0), 0);
    EXPECT_EQ(MappedFile(p, 10, "too large").size(), 0u);
    // Growing the file by truncate fills it with zero bytes, here one more than the limit allows.
    ASSERT_EQ(::truncate(p.c_str(), 11), 0);
    try {
        const MappedFile tooLarge(p, 10, "too large");
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "too large");
    }
}

} // namespace
} // namespace quorvel

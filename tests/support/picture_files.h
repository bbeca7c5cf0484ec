// A folder of its own for each test, with BMP and JPEG files written into it.
#pragma once

#include "common/error.h"
#include "support/bmp_builder.h"
#include "support/jpeg_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

namespace quorvel::test {

namespace fs = std::filesystem;

// Gives a test its own folder, made before the body runs and removed with its contents afterwards.
class PictureFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side apart, and the test name
        // separates tests within one process.
        dir_ = fs::temp_directory_path() / ("quorvel-picture-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    std::string writeBmp(const std::string& name, int w = 3, int h = 2) {
        BmpLayout s;
        s.width = w;
        s.height = h;
        s.bits = 24;
        // Three bytes per pixel without padding, as buildBmp adds that itself.
        s.rows.assign(static_cast<std::size_t>(h), std::vector<std::uint8_t>(static_cast<std::size_t>(w) * 3, 0x40));
        writeFile(path(name), buildBmp(s));
        return path(name);
    }

    std::string writeJpeg(const std::string& name, int w, int h) {
        // The values fill JpegLayout by position, so they depend on the order of its fields.
        writeFile(path(name), encodeTestJpeg({w, h, false, false, 90, [](int, int) { return 0x00204060u; }}));
        return path(name);
    }

    // Catches Error alone; other exceptions pass through to the test. The fixed text marks a call
    // that did not throw.
    static std::string messageOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const Error& e) {
            return e.what();
        }
        return "no error";
    }

    fs::path dir_;
};

} // namespace quorvel::test

/*
 * Drives the raw-file import through the window's state structs, with no real window. The tests
 * write a byte pattern to a temporary file, open it, answer the depth prompt with a text, and then
 * step the size and refresh to decode a picture. The working settings, window state and shown
 * picture live in the fixture, so one call's result is the next call's input. The order matters: a
 * depth is chosen after opening, and a size step has to run its check before Refresh becomes
 * enabled.
 */
#include "app/raw_import.h"

#include "common/error.h"
#include "app/open.h"
#include "files/rawsize.h"
#include "support/bmp_builder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for every test, so settings and enabled flags carry over between
// calls inside one test but not between tests.
class RawImport : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id plus test name keeps tests running side by side out of each other's
        // directory, which TearDown deletes whole.
        dir_ = fs::temp_directory_path() /
               ("quorvel-import-" + std::to_string(::getpid()) + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string rawFile(const std::string& name, std::size_t size) {
        std::vector<std::uint8_t> bytes(size);
        // The cast wraps modulo 256: byte 36 is 252, byte 37 is 259 - 256 = 3.
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
        const std::string p = (dir_ / name).string();
        test::writeFile(p, bytes);
        return p;
    }
    // Opening does not throw for a missing file; the tests below see the error only once a depth
    // is chosen.
    void open(const std::string& p) { openConfirmedFile(state, shown, p); }

    fs::path dir_;
    WorkingState working;
    MainWindowState state = startState();
    Picture shown;
};

TEST_F(RawImport, ValidDepthReadsTheFileAndShowsTheSizeGroupWithRefreshStillDisabled) {
    const std::string p = rawFile("a.raw", 120'000);
    open(p);
    EXPECT_EQ(rawInputDepthChosen(working, state, "8", p), DepthChoice::Accepted);
    EXPECT_EQ(working.settings.RawInBytesPerPixel, 1);
    EXPECT_EQ(working.RawFileSize, 120'000);
    EXPECT_FALSE(state.rawInputShown);
    EXPECT_TRUE(state.fileMenuEnabled);
    EXPECT_TRUE(state.sizeGroupShown && state.autosizeShown && state.autosizeEnabled && state.refreshShown);
    EXPECT_FALSE(state.refreshEnabled); // even though 400 x 300 x 1 fits exactly
    EXPECT_FALSE(state.editMenusEnabled);
}

TEST_F(RawImport, EscapeLeavesTheStateOfAFileThatCouldNotBeRead) {
    const std::string missing = (dir_ / "missing.raw").string();
    open(missing);
    EXPECT_THROW(rawInputDepthChosen(working, state, "8", missing), Error);
    // The failed read gives the expected state; cancelling after a fresh open must arrive at the
    // same one.
    const MainWindowState unreadable = state;
    open(missing);
    rawInputDepthCancelled(state);
    EXPECT_EQ(state, unreadable);
}

TEST_F(RawImport, DepthTextsByTheirEighth) {
    const std::string p = rawFile("b.raw", 100);
    // The depth is divided by 8 with the remainder dropped, so 15 gives 1 and 31 gives 3. A
    // leading $ marks hexadecimal: $10 is 16, giving 2.
    const std::pair<const char*, int> accepted[] = {{"8", 1}, {"9", 1}, {"15", 1}, {"16", 2}, {"24", 3}, {"31", 3}, {"$10", 2}};
    for (auto [text, bytes] : accepted) {
        // Opened again for every text, because an accepted depth has already closed the prompt and
        // shown the size group.
        open(p);
        EXPECT_EQ(rawInputDepthChosen(working, state, text, p), DepthChoice::Accepted) << text;
        EXPECT_EQ(working.settings.RawInBytesPerPixel, bytes) << text;
    }
    // Quotients outside 1 to 3 are refused, yet the quotient is still stored in the settings; only
    // the window state stays as it was.
    const std::pair<const char*, int> refused[] = {{"3", 0}, {"0", 0}, {"32", 4}, {"-8", -1}};
    for (auto [text, quotient] : refused) {
        open(p);
        const MainWindowState before = state;
        EXPECT_EQ(rawInputDepthChosen(working, state, text, p), DepthChoice::Invalid) << text;
        EXPECT_EQ(working.settings.RawInBytesPerPixel, quotient) << text;
        EXPECT_EQ(state, before) << text;
    }
}

TEST_F(RawImport, TextThatIsNoNumberChangesNothing) {
    const std::string p = rawFile("c.raw", 100);
    open(p);
    // A value set beforehand shows that the throw comes before anything is stored, unlike a
    // refused number, which overwrites it.
    working.settings.RawInBytesPerPixel = 2;
    const MainWindowState before = state;
    EXPECT_THROW(rawInputDepthChosen(working, state, "a", p), Error);
    EXPECT_EQ(working.settings.RawInBytesPerPixel, 2);
    EXPECT_EQ(state, before);
}

TEST_F(RawImport, FileThatCannotBeReadLeavesTheFileMenuUsable) {
    const std::string p = (dir_ / "gone.raw").string();
    open(p);
    EXPECT_THROW(rawInputDepthChosen(working, state, "8", p), Error);
    EXPECT_TRUE(state.fileMenuEnabled);
    EXPECT_FALSE(state.rawInputShown);
    EXPECT_FALSE(state.sizeGroupShown);
}

TEST_F(RawImport, RefreshShowsTheDecodedPictureAndEnablesTheMenus) {
    const std::string p = rawFile("d.raw", 360'000);
    open(p);
    rawInputDepthChosen(working, state, "24", p);
    // Up and down again ends at the starting 400 x 300, but runs the size check that choosing a
    // depth does not: 400 x 300 x 3 = 360,000 bytes, the file's length.
    stepSize(working, state, SizeStep::WidthUp10);
    stepSize(working, state, SizeStep::WidthDown10);
    ASSERT_TRUE(state.refreshEnabled);
    refreshClicked(working, state, shown);
    EXPECT_TRUE(state.editMenusEnabled);
    ASSERT_TRUE(shown.isBitmap());
    EXPECT_EQ(shown.width(), 400);
    EXPECT_EQ(shown.shownBitmap()->pixel(1, 0), rgb(21, 28, 35)); // bytes 3, 4, 5 times 7
    // A failing check afterwards disables the menus while the picture stays.
    stepSize(working, state, SizeStep::HeightUp1);
    EXPECT_FALSE(state.editMenusEnabled);
    EXPECT_FALSE(shown.isEmpty());
}

TEST_F(RawImport, NextRawFileFindsRefreshAsTheLastCheckLeftIt) {
    const std::string p = rawFile("e.raw", 360'000);
    open(p);
    rawInputDepthChosen(working, state, "24", p);
    stepSize(working, state, SizeStep::WidthUp1);
    stepSize(working, state, SizeStep::WidthDown1);
    ASSERT_TRUE(state.refreshEnabled);
    // Reopening hides Refresh without clearing its enabled flag, so the flag still holds when the
    // next accepted depth shows the button.
    open(p);
    EXPECT_TRUE(state.refreshEnabled);
    EXPECT_FALSE(state.refreshShown);
    rawInputDepthChosen(working, state, "24", p);
    EXPECT_TRUE(state.refreshEnabled && state.refreshShown);
}

} // namespace
} // namespace quorvel

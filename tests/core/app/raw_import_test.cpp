/*
 * Checks the raw import from the depth choice to the decoded picture. An open puts up the depth
 * list; rawInputDepthChosen reads the file and shows the size controls; Autosize or stepSize then
 * changes the size. When width x height x bytes per pixel equals the file length, Refresh is
 * enabled, and refreshClicked draws the picture and enables the menus. The working state and
 * window state carry the results from call to call, so the order matters. Later fixtures add
 * Escape, which restores the window, and size controls driven without a file.
 */
#include "app/raw_import.h"

#include "common/error.h"
#include "app/open.h"
#include "support/bmp_builder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quorvel {
namespace {

namespace fs = std::filesystem;

class RawImport : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("quorvel-import-" + std::to_string(::getpid()) + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string rawFile(const std::string& name, std::size_t size) {
        std::vector<std::uint8_t> bytes(size);
        // Each byte is its index times 7, cut to 8 bits, so a test can work out the color expected
        // at a pixel.
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
        const std::string p = (dir_ / name).string();
        test::writeFile(p, bytes);
        return p;
    }
    // Open, and the list takes the focus as the window gives it.
    void open(const std::string& p) {
        openConfirmedFile(state, shown, p);
        focusTaken(state);
    }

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
    // Autosize is ready at once, while Refresh waits for a size check, which choosing a depth does
    // not run.
    EXPECT_TRUE(state.sizeGroupShown && state.autosizeShown && state.autosizeEnabled && state.refreshShown);
    EXPECT_FALSE(state.refreshEnabled); // even though 400 x 300 x 1 fits exactly
    EXPECT_FALSE(state.editMenusEnabled);
}

TEST_F(RawImport, EscapeLeavesTheStateOfAFileThatCouldNotBeRead) {
    const std::string missing = (dir_ / "missing.raw").string();
    open(missing);
    EXPECT_THROW(rawInputDepthChosen(working, state, "8", missing), Error);
    // The failed read supplies the reference state; a second open that is cancelled must end in an
    // equal one.
    const MainWindowState unreadable = state;
    open(missing);
    rawInputDepthCancelled(state);
    EXPECT_EQ(state, unreadable);
}

TEST_F(RawImport, DepthTextsByTheirEighth) {
    const std::string p = rawFile("b.raw", 100);
    // The depth is divided by 8 and the remainder dropped: 15 / 8 = 1, 31 / 8 = 3, and $10 is 16,
    // giving 2. Quotients 1 to 3 are accepted.
    const std::pair<const char*, int> accepted[] = {{"8", 1}, {"9", 1}, {"15", 1}, {"16", 2}, {"24", 3}, {"31", 3}, {"$10", 2}};
    for (auto [text, bytes] : accepted) {
        open(p);
        EXPECT_EQ(rawInputDepthChosen(working, state, text, p), DepthChoice::Accepted) << text;
        EXPECT_EQ(working.settings.RawInBytesPerPixel, bytes) << text;
    }
    // 3 / 8 = 0 and 32 / 8 = 4 fall outside 1 to 3. The quotient is stored even when the depth is
    // refused.
    const std::pair<const char*, int> refused[] = {{"3", 0}, {"0", 0}, {"32", 4}, {"-8", -1}};
    for (auto [text, quotient] : refused) {
        open(p);
        MainWindowState before = state;
        EXPECT_EQ(rawInputDepthChosen(working, state, text, p), DepthChoice::Invalid) << text;
        EXPECT_EQ(working.settings.RawInBytesPerPixel, quotient) << text;
        before.focusWanted = FocusedList::RawInput; // the list selects the refused text, for the next digit
        EXPECT_EQ(state, before) << text;
    }
}

TEST_F(RawImport, TextThatIsNoNumberChangesNothing) {
    const std::string p = rawFile("c.raw", 100);
    open(p);
    // Set by hand to notice an overwrite: text that does not parse yields no quotient to store,
    // unlike a refused number.
    working.settings.RawInBytesPerPixel = 2;
    MainWindowState before = state;
    EXPECT_THROW(rawInputDepthChosen(working, state, "a", p), Error);
    EXPECT_EQ(working.settings.RawInBytesPerPixel, 2);
    before.focusWanted = FocusedList::RawInput;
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
    // 400 x 300 pixels x 3 bytes = 360,000, so the start size fits at 24 bits.
    const std::string p = rawFile("d.raw", 360'000);
    open(p);
    rawInputDepthChosen(working, state, "24", p);
    // Up and back down ends at the same 400, but each step runs the size check, and the passing
    // one enables Refresh.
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
    // 400 x 301 x 3 = 361,200, which is no longer the file length.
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
    open(p);
    // Enabled but hidden: an open does not reset Refresh, so the next depth choice shows it in the
    // state the earlier check left.
    EXPECT_TRUE(state.refreshEnabled);
    EXPECT_FALSE(state.refreshShown);
    rawInputDepthChosen(working, state, "24", p);
    EXPECT_TRUE(state.refreshEnabled && state.refreshShown);
}

TEST(RawFileNote, SaysWhyNoSizeCanPass) {
    const std::string larger = "The file is larger than the 1300 \u00D7 1000 pixels the import shows, so Refresh stays off. "
                               "Tools \u203A \"Find raw layout...\" reads it.";
    const std::string noPixel = "The file holds no whole pixel.";
    struct Case {
        std::int64_t bytes;
        int bytesPerPixel;
        std::string note;
    };
    // The limit is 1300 x 1000 = 1,300,000 pixels times the bytes per pixel. At 3 bytes 3,900,000
    // passes, and one byte more is already too large although it adds no whole pixel. With 0 bytes
    // per pixel there is no note.
    const Case cases[] = {
        {0, 1, noPixel},           {1, 2, noPixel},        {2, 3, noPixel},       {3, 3, ""},
        {1'300'000, 1, ""},        {1'300'001, 1, larger}, {3'900'000, 3, ""},    {3'900'001, 3, larger},
        {4'147'200, 2, larger},    {4'147'200, 3, larger}, {1'000'000'000'000, 1, larger}, {100, 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(rawFileNote(c.bytes, c.bytesPerPixel), c.note) << c.bytes << " at " << c.bytesPerPixel;
}

// The note comes with the file read and goes with the next Open.
TEST_F(RawImport, AFramebufferLargerThanTheImportIsNoted) {
    const std::string p = rawFile("fb.raw", 4'147'200); // 1920 x 1080 at 16 bits
    open(p);
    ASSERT_EQ(rawInputDepthChosen(working, state, "16", p), DepthChoice::Accepted);
    EXPECT_EQ(state.rawNote, rawFileNote(4'147'200, 2));
    EXPECT_FALSE(state.rawNote.empty());
    open(p);
    EXPECT_TRUE(state.rawNote.empty());
}

// Open as the window runs it, and Escape in the raw input list: the window
// comes back as the Open found it.
class OpenInWindow : public RawImport {
protected:
    std::string bmpFile(const std::string& name) {
        test::BmpLayout layout;
        layout.width = 3;
        layout.height = 2;
        layout.rows.assign(2, std::vector<std::uint8_t>(9, 0x40));
        const std::string p = (dir_ / name).string();
        test::writeFile(p, test::buildBmp(layout));
        return p;
    }
    FileKind openFile(const std::string& p) {
        const FileKind kind = openInWindow(working, state, shown, undo, p, before);
        focusTaken(state);
        return kind;
    }
    void escape() { rawOpenCancelled(working, state, shown, undo, before); }
    UndoLevel undo;
    // Has a value from a raw open until Escape, another open or
    // forgetWindowBeforeRawOpenUnlessWaiting clears it.
    std::optional<WindowBeforeRawOpen> before;
};

TEST_F(OpenInWindow, EscapeBringsBackThePictureTheStatusAndUndo) {
    openFile(bmpFile("a.bmp"));
    // The widths tell the pictures apart: 5 is the command's result, 3 the opened BMP that Undo
    // must return to.
    Bitmap filtered(5, 4, PixelFormat::Rgb24);
    showCommandResult(state, undo, shown, Picture(filtered));
    const MainWindowState shownState = state;
    const std::string raw = rawFile("b.raw", 120'000);
    EXPECT_EQ(openFile(raw), FileKind::Raw);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(state.statusText, raw);
    EXPECT_FALSE(state.editMenusEnabled);
    EXPECT_FALSE(state.undoEnabled);
    ASSERT_TRUE(before.has_value());
    escape();
    EXPECT_EQ(state, shownState);
    EXPECT_EQ(state.statusText, (dir_ / "a.bmp").string());
    ASSERT_TRUE(shown.isBitmap());
    EXPECT_EQ(shown.width(), 5);
    EXPECT_FALSE(before.has_value());
    undoChosen(state, undo, shown); // Undo still reaches the opened BMP
    EXPECT_EQ(shown.width(), 3);
}

// A refused depth stores its quotient; Escape puts back the depth the size
// controls of the import before it were working with.
TEST_F(OpenInWindow, EscapeAfterARefusedDepthBringsBackTheEarlierImport) {
    const std::string first = rawFile("c.raw", 240'000);
    openFile(first);
    ASSERT_EQ(rawInputDepthChosen(working, state, "16", first), DepthChoice::Accepted);
    // Clears the kept window once a depth was accepted, and keeps it while the list still waits,
    // as after the refused depth below.
    forgetWindowBeforeRawOpenUnlessWaiting(state, before);
    EXPECT_FALSE(before.has_value()); // taken: nothing is kept
    // 240,000 bytes are 400 x 300 x 2, so returning to 400 passes the check and enables Refresh.
    stepSize(working, state, SizeStep::WidthUp1);
    stepSize(working, state, SizeStep::WidthDown1);
    const MainWindowState importing = state;
    ASSERT_TRUE(importing.refreshEnabled && importing.sizeGroupShown);
    openFile(rawFile("d.raw", 100));
    EXPECT_EQ(rawInputDepthChosen(working, state, "3", first), DepthChoice::Invalid);
    // 3 / 8 = 0 has replaced the 2 of the earlier import, so Escape must restore the working state
    // as well as the window state.
    EXPECT_EQ(working.settings.RawInBytesPerPixel, 0);
    forgetWindowBeforeRawOpenUnlessWaiting(state, before);
    ASSERT_TRUE(before.has_value()); // still waiting
    escape();
    EXPECT_EQ(state, importing);
    EXPECT_EQ(working.settings.RawInBytesPerPixel, 2);
    EXPECT_EQ(working.RawFileSize, 240'000);
}

TEST_F(OpenInWindow, AnyOtherOpenDropsTheKeptWindowAndEscapeWithoutOneEndsTheImport) {
    openFile(bmpFile("e.bmp"));
    openFile(rawFile("f.raw", 100));
    ASSERT_TRUE(before.has_value());
    openFile(bmpFile("g.bmp")); // cannot happen while File waits, but must not keep two pictures
    EXPECT_FALSE(before.has_value());
    escape(); // no list shown: nothing changes
    EXPECT_TRUE(shown.isBitmap());
    // Unlike openInWindow, openConfirmedFile is not given before, which is how the list can be up
    // with nothing kept.
    openConfirmedFile(state, shown, rawFile("h.raw", 100)); // the list, with nothing kept
    escape();
    EXPECT_FALSE(state.rawInputShown);
    EXPECT_TRUE(state.fileMenuEnabled);
    EXPECT_TRUE(shown.isEmpty());
}

// The Autosize and spin steps on the window's state: what a proposal or a
// step does to the settings, Refresh, the menus and the edits.
class SizeControls : public ::testing::Test {
protected:
    void read(std::int32_t bytes, std::int32_t bytesPerPixel) {
        // Takes the place of reading a file: the size controls work from the length and the bytes
        // per pixel, not from the contents.
        working.RawFileSize = bytes;
        working.settings.RawInBytesPerPixel = bytesPerPixel;
    }
    AutosizeProposal click() { return Autosize(working, state); }
    WorkingState working;
    MainWindowState state = startState();
};

TEST_F(SizeControls, InRangeProposalsSetTheSizeAndOutOfRangeOnesDisableRefreshAndTheMenus) {
    // Proposals start above the square root, 346.41, and move up through the divisors of 120,000:
    // 375 x 320, 400 x 300, 480 x 250 and so on to 1250 x 96. Those are twelve sizes in range; the
    // thirteenth, 1500 wide, passes the width limit of 1300.
    read(120'000, 1);
    state.editMenusEnabled = true;
    for (int i = 0; i < 12; ++i) {
        const AutosizeProposal p = click();
        ASSERT_EQ(p.kind, AutosizeProposal::Kind::InRange);
        EXPECT_EQ(working.settings.Width, p.width);
        EXPECT_EQ(working.settings.Height, p.height);
        EXPECT_EQ(working.AutoWidth, p.width);
        EXPECT_EQ(working.AutoHeight, p.height);
        EXPECT_EQ(state.widthShown, p.width);
        EXPECT_TRUE(state.refreshEnabled);
    }
    EXPECT_EQ(working.AutoRoot, 346.410156f);
    EXPECT_TRUE(state.editMenusEnabled); // a passing check never enables or disables them
    EXPECT_EQ(click().kind, AutosizeProposal::Kind::OutOfRange); // 1500 x 80
    EXPECT_FALSE(state.refreshEnabled);
    EXPECT_FALSE(state.editMenusEnabled);
    // The settings keep the last size in range while the edits already show the rejected proposal,
    // so the two differ from here on.
    EXPECT_EQ(working.settings.Width, 1250);
    EXPECT_EQ(working.settings.Height, 96);
    EXPECT_EQ(state.widthShown, 1500);
    EXPECT_EQ(state.heightShown, 80);
    while (click().kind != AutosizeProposal::Kind::NoDivisor) ASSERT_LT(working.AutoWidth, 120'001);
    EXPECT_EQ(working.settings.Width, 1250);
    EXPECT_EQ(state.widthShown, 120'001);
    EXPECT_EQ(click().width, 375); // the search starts again
}

// However often it is clicked, Autosize on a file longer than RawBuffer
// fails the size check, says why, and leaves the search where it was.
TEST_F(SizeControls, FileLongerThanTheBufferFailsTheCheckAndKeepsTheSearch) {
    // 5 GiB does not fit the std::int32_t of read, so the field is set directly. Cut to 32 bits it
    // would look like 1,073,741,824 bytes.
    working.RawFileSize = 5'368'709'120;
    working.settings.RawInBytesPerPixel = 1;
    working.AutoWidth = 375;
    working.AutoHeight = 320;
    state.refreshEnabled = true;
    state.editMenusEnabled = true;
    for (int i = 0; i < 4; ++i) EXPECT_THROW(click(), Error);
    EXPECT_EQ(working.AutoWidth, 375);
    EXPECT_EQ(working.AutoHeight, 320);
    EXPECT_FALSE(state.refreshEnabled);
    EXPECT_FALSE(state.editMenusEnabled);
}

TEST_F(SizeControls, OutOfRangeProposalKeepsTheSize) {
    read(120'011, 1);
    working.settings.Width = 400;
    EXPECT_EQ(click().kind, AutosizeProposal::Kind::OutOfRange);
    EXPECT_EQ(working.settings.Width, 400);
}

TEST_F(SizeControls, LengthNotAMultipleOfThePixelWidthNeverPassesTheCheck) {
    // 120,001 / 2 drops to 60,000 pixels, which 250 x 240 fills; times 2 that is 120,000, one byte
    // short. An odd length can never equal an even product, so Refresh stays off.
    read(120'001, 2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(click().width, 250);
        EXPECT_EQ(working.settings.Width, 250);
        EXPECT_FALSE(state.refreshEnabled);
    }
}

TEST_F(SizeControls, NoDivisorClickLeavesTheSettingsAndRefresh) {
    // A length of 1 has no divisor above its root, so the search ends one past the length: 2 is
    // shown, with height 0. No size is proposed, so Refresh and the menus stay as they were.
    read(1, 1);
    state.refreshEnabled = true;
    state.editMenusEnabled = true;
    working.settings.Width = 123;
    EXPECT_EQ(click().kind, AutosizeProposal::Kind::NoDivisor);
    EXPECT_TRUE(state.refreshEnabled);
    EXPECT_TRUE(state.editMenusEnabled);
    EXPECT_EQ(working.settings.Width, 123);
    EXPECT_EQ(state.widthShown, 2);
    EXPECT_EQ(state.heightShown, 0);
}

TEST_F(SizeControls, SpinStepsShowTheSteppedFieldOnly) {
    struct Case {
        SizeStep step;
        std::int32_t from, to;
    };
    // A step that would leave the range is dropped whole, not cut to the limit: 1295 + 10 = 1305
    // stays 1295, and 10 - 10 = 0 stays 10, while 1290 + 10 lands exactly on 1300.
    const Case cases[] = {{SizeStep::WidthUp10, 1290, 1300}, {SizeStep::WidthUp10, 1295, 1295},
                          {SizeStep::HeightDown1, 300, 299}, {SizeStep::HeightDown10, 10, 10}};
    for (const Case& c : cases) {
        const bool width = stepsWidth(c.step);
        // No step can show -1, so an edit that still holds it was not written.
        state.widthShown = state.heightShown = -1;
        (width ? working.settings.Width : working.settings.Height) = c.from;
        stepSize(working, state, c.step);
        EXPECT_EQ(width ? working.settings.Width : working.settings.Height, c.to) << c.from;
        EXPECT_EQ(width ? state.widthShown : state.heightShown, c.to) << c.from;
        EXPECT_EQ(width ? state.heightShown : state.widthShown, -1) << c.from;
    }
}

TEST_F(SizeControls, SpinStepsRunTheCheck) {
    // Matches 400 x 300 x 3. At width 410 the product is 369,000 and the check fails; back at 400
    // it passes again.
    read(360'000, 3);
    state.editMenusEnabled = true;
    stepSize(working, state, SizeStep::WidthUp10);
    EXPECT_EQ(working.settings.Width, 410);
    EXPECT_FALSE(state.refreshEnabled);
    EXPECT_FALSE(state.editMenusEnabled);
    stepSize(working, state, SizeStep::WidthDown10);
    EXPECT_EQ(working.settings.Width, 400);
    EXPECT_TRUE(state.refreshEnabled);
    EXPECT_FALSE(state.editMenusEnabled); // only Refresh enables them again
}

TEST_F(SizeControls, SpinAfterAnOutOfRangeProposalRewritesTheEditFromTheField) {
    read(120'000, 1);
    // Twelve clicks stay in range, the last at 1250 x 96; the thirteenth shows 1500 x 80 and
    // leaves the settings.
    for (int i = 0; i < 13; ++i) click();
    EXPECT_EQ(state.widthShown, 1500);
    stepSize(working, state, SizeStep::WidthUp1);
    // 1250 + 1: the step works on the setting, not on the 1500 in the edit.
    EXPECT_EQ(state.widthShown, 1251);
    EXPECT_EQ(state.heightShown, 80); // Edit3 keeps the proposal until its own field steps
}

} // namespace
} // namespace quorvel

/*
 * Checks what the main window makes of things dropped on it. The first test runs a table of drops
 * through decideDrop from the start state and compares outcome, path and message. The second walks
 * one window state through a raw open and a raw Save as, and expects dropsAccepted and decideDrop
 * to turn drops away together. The fixture gives each test a folder on disk, which the folder case
 * and the BMP that gets opened both need.
 */
#include "app/file_drop.h"

#include "app/open.h"
#include "app/save_as.h"
#include "files/picture.h"
#include "support/bmp_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace quorvel {
namespace {

namespace fs = std::filesystem;

class FileDrop : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests that run at the same time out of each
        // other's folders; TearDown deletes this whole tree.
        dir_ = fs::temp_directory_path() / ("quorvel-drop-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A directory with a picture's extension, so the folder case fails if the name alone
        // decides. The paths under /p need no file behind them.
        fs::create_directories(dir_ / "pictures.jpg");
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

TEST_F(FileDrop, OneLocalFileOpensAndAnythingElseSaysWhatIsAccepted) {
    const std::string accepted = "Drop one picture file of this computer here: a BMP, JPEG or raw file.";
    struct Case {
        const char* desc;
        std::vector<DroppedItem> items;
        DropOutcome outcome;
        std::string path;
        // Just the part before the blank line; the sentence on accepted files is appended when the
        // message is compared.
        std::string firstLine;
    };
    const Case cases[] = {
        {"one local file", {{true, "/p/photo.jpg"}}, DropOutcome::Open, "/p/photo.jpg", ""},
        {"a file that is not there opens, and its loader says so", {{true, "/p/gone.bmp"}}, DropOutcome::Open,
         "/p/gone.bmp", ""},
        {"a name Open would ignore is still Open's to ignore", {{true, "/p/notes.txt"}}, DropOutcome::Open,
         "/p/notes.txt", ""},
        {"two local files", {{true, "/p/a.jpg"}, {true, "/p/b.jpg"}}, DropOutcome::ShowAccepted, "",
         "Quorvel opens one file at a time, and 2 were dropped."},
        {"a web address with a local file", {{false, ""}, {true, "/p/a.jpg"}}, DropOutcome::ShowAccepted, "",
         "Quorvel opens one file at a time, and 2 were dropped."},
        {"a web address", {{false, ""}}, DropOutcome::ShowAccepted, "",
         "What was dropped is not a file of this computer."},
        {"text, with no address at all", {}, DropOutcome::ShowAccepted, "",
         "What was dropped is not a file of this computer."},
        {"a local address without a path", {{true, ""}}, DropOutcome::ShowAccepted, "",
         "What was dropped is not a file of this computer."},
        {"a folder, even one named like a picture", {{true, path("pictures.jpg")}}, DropOutcome::ShowAccepted, "",
         path("pictures.jpg") + " is a folder."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        const DropDecision d = decideDrop(startState(), c.items);
        EXPECT_EQ(d.outcome, c.outcome);
        EXPECT_EQ(d.path, c.path);
        if (c.outcome == DropOutcome::ShowAccepted) EXPECT_EQ(d.message, c.firstLine + "\n\n" + accepted);
        else EXPECT_EQ(d.message, "");
    }
}

// A drop is refused exactly while Open cannot be chosen: from the choice of a
// raw file until its depth, and from a raw Save as until its depth.
TEST_F(FileDrop, RefusedWhileTheFileMenuWaitsForARawDepth) {
    test::BmpLayout layout;
    layout.width = layout.height = 2;
    // Two rows of 6 bytes, 2 pixels of 3 bytes each. The second half of the test opens this file
    // for real.
    layout.rows.assign(2, std::vector<std::uint8_t>(6, 0x40));
    test::writeFile(path("a.bmp"), test::buildBmp(layout));
    const std::vector<DroppedItem> oneFile = {{true, path("a.bmp")}};
    const std::vector<DroppedItem> twoFiles = {{true, "/p/a.jpg"}, {true, "/p/b.jpg"}};

    MainWindowState state = startState();
    Picture shown;
    EXPECT_TRUE(dropsAccepted(state));

    openConfirmedFile(state, shown, path("scan.raw"));
    EXPECT_FALSE(dropsAccepted(state));
    EXPECT_EQ(decideDrop(state, oneFile).outcome, DropOutcome::Refused);
    // Two files would otherwise give ShowAccepted with a message; while a depth is awaited the
    // refusal comes first and says nothing.
    EXPECT_EQ(decideDrop(state, twoFiles).outcome, DropOutcome::Refused);
    EXPECT_EQ(decideDrop(state, twoFiles).message, "");

    // Back to the start state, since the raw open above still waits for its depth and would hide
    // what the Save as does.
    state = startState();
    openConfirmedFile(state, shown, path("a.bmp"));
    EXPECT_TRUE(dropsAccepted(state));
    saveAsConfirmed(state, shown, path("out.raw"));
    EXPECT_FALSE(dropsAccepted(state));
    EXPECT_EQ(decideDrop(state, oneFile).outcome, DropOutcome::Refused);
}

} // namespace
} // namespace quorvel

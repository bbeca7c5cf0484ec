/*
 * Checks the command line handling: sorting arguments into an action, files and a problem text,
 * spotting a platform option, making paths absolute, and wording the help, version and
 * leftover-file texts. The parsing tests are tables of argument lists with the results expected
 * for them. The path test changes the working directory of the process and has to put it back.
 */
#include "app/program_arguments.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using Action = ProgramArguments::Action;

TEST(ProgramArguments, ActionsFilesAndProblems) {
    struct Case {
        const char* desc;
        std::vector<std::string> args;
        Action action;
        std::vector<std::string> files;
        std::string problem;
    };
    // The lists come without the program name. Help outranks version, version outranks an unknown
    // option, and the first unknown option gives the problem text. What follows -- is a file name
    // whatever it looks like, so "--", "--help" runs with a file called --help.
    const Case cases[] = {
        {"no arguments start with an empty window", {}, Action::Run, {}, ""},
        {"one file", {"photo.jpg"}, Action::Run, {"photo.jpg"}, ""},
        {"several files keep their order", {"b.bmp", "a.jpg", "c.raw"}, Action::Run, {"b.bmp", "a.jpg", "c.raw"}, ""},
        {"--help", {"--help"}, Action::Help, {}, ""},
        {"-h", {"-h"}, Action::Help, {}, ""},
        {"help wins over version and files", {"a.jpg", "--version", "--help"}, Action::Help, {}, ""},
        {"--version", {"--version"}, Action::Version, {}, ""},
        {"version wins over an unknown option", {"--bogus", "--version"}, Action::Version, {}, ""},
        {"help wins over an unknown option (Qt's, before Qt takes it)", {"-platform", "xcb", "--help"}, Action::Help, {}, ""},
        {"an unknown long option", {"a.jpg", "--bogus"}, Action::UsageError, {}, "unknown option '--bogus'"},
        {"the first unknown option is named", {"-x", "--y"}, Action::UsageError, {}, "unknown option '-x'"},
        {"after -- options are file names", {"--", "--help", "-x.jpg"}, Action::Run, {"--help", "-x.jpg"}, ""},
        {"-- between files", {"a.jpg", "--", "--version"}, Action::Run, {"a.jpg", "--version"}, ""},
        {"a lone dash is a file name", {"-"}, Action::Run, {"-"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        const ProgramArguments parsed = parseProgramArguments(c.args);
        EXPECT_EQ(parsed.action, c.action);
        EXPECT_EQ(parsed.files, c.files);
        EXPECT_EQ(parsed.problem, c.problem);
    }
}

TEST(ProgramArguments, VersionIsTheProjectsAndHelpNamesEveryOption) {
    EXPECT_EQ(programVersionText(), std::string("quorvel ") + QUORVEL_VERSION + "\n");
    const std::string help = programHelpText();
    EXPECT_EQ(help.rfind("Usage: quorvel [FILE]...\n", 0), 0u);
    // The blanks around -- keep that entry from matching the start of --help or --version.
    for (const char* option : {"-h, --help", "--version", "  --  "}) EXPECT_NE(help.find(option), std::string::npos) << option;
    EXPECT_EQ(help.back(), '\n');
}

TEST(ProgramArguments, PlatformNamedOnTheCommandLine) {
    struct Case {
        std::vector<std::string> args;
        bool named;
    };
    // The option needs a value after it and must stand before --, with one dash or two. A lone
    // -platform therefore counts as not named.
    const Case cases[] = {
        {{"-platform", "offscreen"}, true},
        {{"a.jpg", "--platform", "xcb"}, true},
        {{"-platform"}, false},
        {{"--", "-platform", "offscreen"}, false},
        {{"-style", "fusion", "a.jpg"}, false},
        {{}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(platformNamed(c.args), c.named) << ::testing::PrintToString(c.args);
}

TEST(ProgramArguments, FullPathIsAbsoluteAndClean) {
    // The working directory belongs to the whole process, so it is kept here and restored at the
    // end for later tests.
    const fs::path before = fs::current_path();
    const fs::path dir = fs::temp_directory_path() / ("quorvel-args-" + std::to_string(::getpid()));
    fs::create_directories(dir / "sub");
    fs::current_path(dir);
    // Read back rather than taken from dir, because the system may report the directory with
    // symbolic links resolved, and the expected paths must agree with that.
    const std::string here = fs::current_path().string();
    struct Case {
        const char* path;
        std::string expected;
    };
    const Case cases[] = {
        {"photo.jpg", here + "/photo.jpg"},
        {"./sub/../photo.jpg", here + "/photo.jpg"},
        {"sub/./scan.raw", here + "/sub/scan.raw"},
        {"/data//pictures/./a.bmp", "/data/pictures/a.bmp"},
        {"/data/a b ą.bmp", "/data/a b ą.bmp"},
    };
    for (const Case& c : cases) EXPECT_EQ(fullPath(c.path), c.expected) << c.path;
    // Leave the folder before deleting it. The checks above are EXPECTs, so a mismatch still
    // reaches this cleanup.
    fs::current_path(before);
    fs::remove_all(dir);
}

TEST(ProgramArguments, FilesNotOpenedAreNamedOneALine) {
    EXPECT_EQ(filesNotOpenedMessage({"b.jpg"}), "Quorvel shows one picture at a time, so this file was not opened:\nb.jpg");
    EXPECT_EQ(filesNotOpenedMessage({"b.jpg", "/x/c.bmp"}),
              "Quorvel shows one picture at a time, so these files were not opened:\nb.jpg\n/x/c.bmp");
}

} // namespace
} // namespace quorvel

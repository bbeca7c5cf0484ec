#include "app/save_as.h"

#include "common/error.h"
#include "files/bmp.h"
#include "files/jpeg.h"
#include "files/raw.h"
#include "files/save.h"
#include "support/bmp_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <tuple>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bitmap pattern(int w, int h, PixelFormat format, std::vector<Colour> table = {}) {
    Bitmap b(w, h, format, std::move(table));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.setPixel(x, y, rgb((x * 37) & 255, (y * 59) & 255, ((x + y) * 23) & 255));
    return b;
}

TEST(BmpSave, EveryFormatReadsBackAsItWasWritten) {
    std::vector<Colour> sixteen, twoFiveSix, short5 = {kBlack, kWhite, rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255)};
    for (int i = 0; i < 16; ++i) sixteen.push_back(grayColour(i * 17));
    for (int i = 0; i < 256; ++i) twoFiveSix.push_back(rgb(i, 255 - i, i / 2));
    const Bitmap cases[] = {pattern(13, 7, PixelFormat::Indexed1, {kBlack, kWhite}),
                            pattern(13, 7, PixelFormat::Indexed4, sixteen),
                            pattern(13, 7, PixelFormat::Indexed8, twoFiveSix),
                            pattern(13, 7, PixelFormat::Indexed8, short5),
                            pattern(13, 7, PixelFormat::Rgb555),
                            pattern(13, 7, PixelFormat::Rgb565),
                            pattern(13, 7, PixelFormat::Rgb24),
                            pattern(13, 7, PixelFormat::Rgb32)};
    for (const Bitmap& b : cases) {
        const Bitmap back = decodeBmp(encodeBmp(b));
        EXPECT_EQ(back, b) << bitsPerPixel(b.format()) << " bits, table " << b.colourTable().size();
    }
}

TEST(BmpSave, FileReadAndWrittenUnchangedKeepsItsTableAndPixelBytes) {
    test::BmpLayout s;
    s.width = 5;
    s.height = 3;
    s.bits = 8;
    for (int i = 0; i < 256; ++i) s.table.push_back(grayColour(i));
    for (int y = 0; y < 3; ++y) s.rows.push_back({1, 2, 3, 4, static_cast<std::uint8_t>(y)});
    const Bytes file = test::buildBmp(s);
    const Bytes again = encodeBmp(decodeBmp(file));
    ASSERT_EQ(again.size(), file.size());
    // Everything but the image-size field, which the writer fills in and this file left 0.
    EXPECT_TRUE(std::equal(file.begin(), file.begin() + 34, again.begin()));
    EXPECT_TRUE(std::equal(file.begin() + 38, file.end(), again.begin() + 38));
}

TEST(BmpSave, JpegPicturesAreWrittenAs24Bits) {
    JpegImage jpeg;
    jpeg.decoded = Bitmap(4, 4, PixelFormat::Indexed8, {grayColour(0), grayColour(255)});
    const Bitmap saved = bitmapForBmpSave(Picture(jpeg));
    EXPECT_EQ(saved.format(), PixelFormat::Rgb24);
    EXPECT_EQ(saved.pixel(1, 1), kWhite);
    EXPECT_EQ(bitmapForBmpSave(Picture(pattern(3, 3, PixelFormat::Rgb565))).format(), PixelFormat::Rgb565);
}

TEST(JpegSave, IsABaselineFileAtQuality90ThatReadsBack) {
    const Bitmap b = pattern(64, 40, PixelFormat::Rgb24);
    const Bytes file = encodeJpeg(b);
    bool baseline = false, progressive = false;
    int firstLumaQuant = -1;
    for (std::size_t i = 0; i + 5 < file.size(); ++i) {
        if (file[i] != 0xFF) continue;
        if (file[i + 1] == 0xC0) baseline = true;
        if (file[i + 1] == 0xC2) progressive = true;
        if (file[i + 1] == 0xDB && firstLumaQuant < 0) firstLumaQuant = file[i + 5];
        if (file[i + 1] == 0xDA) break;
    }
    EXPECT_TRUE(baseline);
    EXPECT_FALSE(progressive);
    EXPECT_EQ(firstLumaQuant, 3); // the standard table's 16, scaled for quality 90: (16 * 20 + 50) / 100
    const DecodedJpeg back = decodeJpeg(file);
    EXPECT_EQ(back.bitmap.width(), 64);
    EXPECT_EQ(back.bitmap.format(), PixelFormat::Rgb24);
}

TEST(JpegSave, GrayPictureIsStoredInColourAndEmptyOneGivesNoBytes) {
    const Bytes file = encodeJpeg(Bitmap(16, 16, PixelFormat::Indexed8, {grayColour(100)}));
    EXPECT_EQ(decodeJpeg(file).bitmap.format(), PixelFormat::Rgb24); // three components
    EXPECT_TRUE(encodeJpeg(Bitmap()).empty());
}

class SaveFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("quorvel-save-" + std::to_string(::getpid()) + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::size_t filesInDir() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {})); }
    fs::path dir_;
    WorkingState working;
    MainWindowState state = startState();
    Picture shown{pattern(40, 30, PixelFormat::Rgb24)};
};

TEST_F(SaveFiles, BmpWrittenFromThePictureRowsIsTheEncodedFileByteForByte) {
    std::vector<Colour> shortTable = {kBlack, kWhite, rgb(10, 200, 30)};
    const Picture pictures[] = {
        Picture(pattern(41, 7, PixelFormat::Rgb24)), // rows padded to 124 bytes
        Picture(pattern(13, 5, PixelFormat::Indexed8, shortTable)),
        Picture(pattern(9, 4, PixelFormat::Rgb565)),
        Picture(pattern(17, 3, PixelFormat::Indexed1, {kBlack, kWhite})),
        Picture(pattern(300, 1100, PixelFormat::Rgb24)), // more rows than one gathered write takes
        Picture(),
    };
    int n = 0;
    for (const Picture& p : pictures) {
        const std::string file = path("rows" + std::to_string(n++) + ".bmp");
        saveBmpFile(file, p);
        EXPECT_EQ(readBytes(file), encodeBmp(bitmapForBmpSave(p))) << file;
    }
    EXPECT_EQ(filesInDir(), std::size(pictures));
}

TEST_F(SaveFiles, ExtensionPicksTheFormatInTheOrderJpgBmpRaw) {
    EXPECT_EQ(saveAsConfirmed(state, shown, path("a.JPG")), FileKind::Jpeg);
    EXPECT_EQ(decodeJpeg(readBytes(path("a.JPG"))).bitmap.width(), 40);
    EXPECT_EQ(saveAsConfirmed(state, shown, path("b.rawjpg")), FileKind::Jpeg);
    EXPECT_EQ(saveAsConfirmed(state, shown, path("c.bmp")), FileKind::Bmp);
    EXPECT_EQ(decodeBmp(readBytes(path("c.bmp"))), *shown.shownBitmap());
    for (const char* name : {"d.jpeg", "d.JPE", "d.jfif"}) {
        EXPECT_EQ(saveAsConfirmed(state, shown, path(name)), FileKind::Jpeg);
        EXPECT_EQ(decodeJpeg(readBytes(path(name))).bitmap.width(), 40) << name;
    }
    try {
        saveAsConfirmed(state, shown, path("e.tif"));
        ADD_FAILURE() << "e.tif was taken";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Unknown picture file extension (.tif)");
    }
    EXPECT_FALSE(fs::exists(path("e.tif")));
    EXPECT_EQ(state, startState());
}

TEST_F(SaveFiles, RawSaveWaitsForItsDepthThenWritesThePictureAsItIsThen) {
    state.editMenusEnabled = true;
    EXPECT_EQ(saveAsConfirmed(state, shown, path("out.raw")), FileKind::Raw);
    EXPECT_FALSE(state.imageVisible);
    EXPECT_TRUE(state.rawOutputShown);
    EXPECT_FALSE(state.fileMenuEnabled);
    EXPECT_TRUE(state.editMenusEnabled);
    EXPECT_FALSE(fs::exists(path("out.raw")));

    EXPECT_EQ(rawOutputDepthChosen(working, state, "4", shown, path("out.raw")), DepthChoice::Invalid);
    EXPECT_EQ(working.settings.RawOutBytesPerPixel, 0);
    EXPECT_EQ(rawOutputDepthChosen(working, state, "32", shown, path("out.raw")), DepthChoice::Invalid);
    EXPECT_EQ(working.settings.RawOutBytesPerPixel, 4);
    EXPECT_TRUE(state.rawOutputShown);
    EXPECT_THROW(rawOutputDepthChosen(working, state, "", shown, path("out.raw")), Error);
    EXPECT_EQ(working.settings.RawOutBytesPerPixel, 4);
    EXPECT_FALSE(fs::exists(path("out.raw")));

    const Picture changed{pattern(10, 10, PixelFormat::Rgb24)}; // a command ran meanwhile
    EXPECT_EQ(rawOutputDepthChosen(working, state, "16", changed, path("out.raw")), DepthChoice::Accepted);
    EXPECT_EQ(readBytes(path("out.raw")), encodeRaw(*changed.shownBitmap(), 2));
    EXPECT_TRUE(state.imageVisible);
    EXPECT_FALSE(state.rawOutputShown);
    EXPECT_TRUE(state.fileMenuEnabled);
}

TEST_F(SaveFiles, WithNoPictureNothingIsWrittenAndAnEarlierFileStays) {
    const Picture nothing;
    for (const char* name : {"e.jpg", "e.bmp", "e.raw"}) {
        test::writeFile(path(name), Bytes(7, 9));
        try {
            saveAsConfirmed(state, nothing, path(name));
            ADD_FAILURE() << name << " was saved";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), kNoPictureToSave) << name;
        }
        EXPECT_EQ(readBytes(path(name)), Bytes(7, 9)) << name;
        EXPECT_EQ(state, startState()) << name; // a raw name does not wait for a depth
    }
    // A raw save already waiting when the picture went: the wait ends, nothing is written.
    saveAsConfirmed(state, shown, path("w.raw"));
    EXPECT_THROW(rawOutputDepthChosen(working, state, "24", nothing, path("w.raw")), Error);
    EXPECT_FALSE(fs::exists(path("w.raw")));
    EXPECT_TRUE(state.fileMenuEnabled);
    EXPECT_EQ(filesInDir(), 3u);
}

TEST_F(SaveFiles, FileThatCannotBeCreatedIsReportedWithItsName) {
    const std::string p = path("no/such/dir/x.bmp");
    try {
        saveAsConfirmed(state, shown, p);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + p);
    }
    EXPECT_EQ(state, startState());
}

TEST_F(SaveFiles, RawWriteThatCannotBeCreatedEndsTheWaitAndReports) {
    saveAsConfirmed(state, shown, path("w.raw"));
    EXPECT_THROW(rawOutputDepthChosen(working, state, "8", shown, path("none/w.raw")), Error);
    EXPECT_TRUE(state.fileMenuEnabled);
    EXPECT_TRUE(state.imageVisible);
    EXPECT_FALSE(state.rawOutputShown);
}

TEST_F(SaveFiles, FailedWriteKeepsTheOldFileWholeAndLeavesNothingBehind) {
    const std::string p = path("keep.raw");
    test::writeFile(p, Bytes(50, 0x42));
    // A file-size limit makes the write fail part-way, like a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_THROW(writeFileReplacing(p, Bytes(100'000, 1)), Error);
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(readBytes(p), Bytes(50, 0x42));
    EXPECT_EQ(filesInDir(), 1u);
}

TEST_F(SaveFiles, ReplacingKeepsTheFilesPermissions) {
    const std::string p = path("mode.bmp");
    test::writeFile(p, Bytes(3, 1));
    fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read, fs::perm_options::replace);
    writeFileReplacing(p, Bytes(5, 2));
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(readBytes(p), Bytes(5, 2));
}

// What a save run in a child process said: "" when it succeeded, else the
// error's message and reason; "exit N" or "signal N" when it ended otherwise.
// As root the child runs as nobody, whom permissions bind.
std::string savedAsUnprivileged(const std::function<void()>& save, bool dropRoot = true) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        if (dropRoot && ::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(90);
        std::string said;
        try {
            save();
        } catch (const Error& e) {
            said = std::string(e.what()) + " (" + e.reason() + ")";
        }
        if (!said.empty() && ::write(pipeEnds[1], said.data(), said.size()) < 0) ::_exit(91);
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    if (WEXITSTATUS(status) != 0) return "exit " + std::to_string(WEXITSTATUS(status));
    return said;
}

bool runningAsRoot() { return ::geteuid() == 0; }

class ReplacingFiles : public SaveFiles {
protected:
    std::vector<std::string> namesIn(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // A folder anyone may write, as a shared one.
    fs::path sharedFolder(const std::string& name, fs::perms extra = fs::perms::none) {
        const fs::path folder = dir_ / name;
        fs::create_directories(folder);
        fs::permissions(dir_, fs::perms::all, fs::perm_options::add);
        fs::permissions(folder, fs::perms::all | extra, fs::perm_options::replace);
        return folder;
    }
    struct stat statOf(const std::string& p) const {
        struct stat st {};
        ::lstat(p.c_str(), &st);
        return st;
    }
};

TEST_F(ReplacingFiles, ReplacedFileKeepsItsModeOwnerAndGroup) {
    if (!runningAsRoot()) GTEST_SKIP() << "making files of other owners needs root";
    struct Case {
        const char* what;
        mode_t mode;
        uid_t uid;
        gid_t gid;
    };
    const Case cases[] = {
        {"root:daemon 0640: daemon's group keeps its access", 0640, 0, 1},
        {"a user's 4755 program stays the user's", 04755, 65534, 65534},
        {"a user's set-group-ID file in another group", 02750, 65534, 1},
        {"another user's plain file", 0604, 1, 65534},
    };
    for (const Case& c : cases) {
        const std::string p = path("kept.bin");
        test::writeFile(p, Bytes(3, 1));
        ASSERT_EQ(::chown(p.c_str(), c.uid, c.gid), 0);
        ASSERT_EQ(::chmod(p.c_str(), c.mode), 0);
        writeFileReplacing(p, Bytes(5, 2));
        const struct stat st = statOf(p);
        EXPECT_EQ(st.st_mode & 07777, c.mode) << c.what;
        EXPECT_EQ(st.st_uid, c.uid) << c.what;
        EXPECT_EQ(st.st_gid, c.gid) << c.what;
        EXPECT_EQ(readBytes(p), Bytes(5, 2)) << c.what;
        fs::remove(p);
    }
}

TEST_F(ReplacingFiles, FilesTheSaverMayNotWriteOrKeepAreRefusedAndStayWhole) {
    const fs::path shared = sharedFolder("shared");
    struct Case {
        const char* what;
        mode_t mode;
        bool othersFile; // root's, in a folder the saver may write; needs root to set up
        const char* said;
    };
    const Case cases[] = {
        {"one's own read-only file", 0444, false, "Permission denied"},
        {"another user's file in a shared folder", 0644, true, "Permission denied"},
        {"another user's file the saver's group may write", 0664, true, "its owner and group cannot be kept"},
    };
    for (const Case& c : cases) {
        if (c.othersFile && !runningAsRoot()) continue;
        const std::string p = (shared / "theirs.bmp").string();
        test::writeFile(p, Bytes(4, 7));
        const uid_t owner = c.othersFile ? 0 : 65534; // as root the saver is nobody
        if (runningAsRoot()) {
            ASSERT_EQ(::chown(p.c_str(), owner, 65534), 0);
        }
        ASSERT_EQ(::chmod(p.c_str(), c.mode), 0);
        const std::string said = savedAsUnprivileged([&] { writeFileReplacing(p, Bytes(9, 1)); });
        EXPECT_EQ(said.rfind("Cannot create file " + p + " (", 0), 0u) << c.what << ": " << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << c.what << ": " << said;
        EXPECT_EQ(readBytes(p), Bytes(4, 7)) << c.what;
        EXPECT_EQ(statOf(p).st_mode & 07777, c.mode) << c.what;
        EXPECT_EQ(namesIn(shared), std::vector<std::string>{"theirs.bmp"}) << c.what;
        fs::remove(p);
    }
    // One's own file in the same folder is replaced.
    const std::string own = (shared / "own.bmp").string();
    EXPECT_EQ(savedAsUnprivileged([&] {
                  test::writeFile(own, Bytes(2, 2));
                  writeFileReplacing(own, Bytes(3, 3));
              }),
              "");
    EXPECT_EQ(readBytes(own), Bytes(3, 3));
}

// A POSIX access or default list as the kernel keeps it in its extended
// attribute: the owner rw-, user `user` rw-, the group r--, mask rw-, others ---.
std::vector<char> accessList(std::uint32_t user) {
    std::vector<char> bytes;
    const auto put = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
    };
    put(2, 4); // the format's version
    for (const auto& [tag, perm, id] : {std::tuple{0x01u, 6u, ~0u}, std::tuple{0x02u, 6u, user}, std::tuple{0x04u, 4u, ~0u},
                                       std::tuple{0x10u, 6u, ~0u}, std::tuple{0x20u, 0u, ~0u}}) {
        put(tag, 2);
        put(perm, 2);
        put(id, 4);
    }
    return bytes;
}

std::map<std::string, std::vector<char>> attributesOf(const std::string& path) {
    std::vector<char> names(65536);
    const ssize_t size = ::llistxattr(path.c_str(), names.data(), names.size());
    std::map<std::string, std::vector<char>> all;
    for (ssize_t at = 0; at < size;) {
        const std::string name(names.data() + at);
        at += static_cast<ssize_t>(name.size()) + 1;
        std::vector<char> value(65536);
        const ssize_t got = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
        value.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
        all[name] = value;
    }
    return all;
}

TEST_F(ReplacingFiles, ExtendedAttributesAndTheAccessListAreKeptAndNoOtherIsAdded) {
    const std::string p = path("tagged.bmp");
    test::writeFile(p, Bytes(4, 7));
    const std::string origin = "scanner 7", big(2000, 'x');
    if (::setxattr(p.c_str(), "user.quorvel.origin", origin.data(), origin.size(), 0) != 0)
        GTEST_SKIP() << "the file system keeps no extended attributes: " << std::strerror(errno);
    ASSERT_EQ(::setxattr(p.c_str(), "user.quorvel.empty", "", 0, 0), 0);
    ASSERT_EQ(::setxattr(p.c_str(), "user.quorvel.big", big.data(), big.size(), 0), 0);
    const std::vector<char> list = accessList(65534);
    const bool lists = ::setxattr(p.c_str(), "system.posix_acl_access", list.data(), list.size(), 0) == 0;
    const auto before = attributesOf(p);
    const mode_t mode = statOf(p).st_mode & 07777;
    if (lists) {
        EXPECT_EQ(mode & 070, 060u) << "the group bits hold the list's mask";
    }
    for (const auto temporary : {ReplacingFile::Temporary::Unnamed, ReplacingFile::Temporary::Named}) {
        ReplacingFile file(p, temporary);
        file.write(Bytes(9, 1));
        file.commit();
        EXPECT_EQ(readBytes(p), Bytes(9, 1));
        EXPECT_EQ(attributesOf(p), before);
        EXPECT_EQ(statOf(p).st_mode & 07777, mode);
    }
    if (!lists) return;
    // A folder whose default list new files take: a new file takes it, a
    // file replaced keeps having none.
    const fs::path folder = dir_ / "listed";
    fs::create_directories(folder);
    ASSERT_EQ(::setxattr(folder.c_str(), "system.posix_acl_default", list.data(), list.size(), 0), 0);
    const std::string plain = (folder / "plain.bmp").string(), fresh = (folder / "fresh.bmp").string();
    test::writeFile(plain, Bytes(2, 2));
    ::removexattr(plain.c_str(), "system.posix_acl_access");
    ASSERT_EQ(::chmod(plain.c_str(), 0644), 0);
    writeFileReplacing(plain, Bytes(3, 3));
    EXPECT_EQ(attributesOf(plain).count("system.posix_acl_access"), 0u);
    EXPECT_EQ(statOf(plain).st_mode & 07777, 0644u);
    writeFileReplacing(fresh, Bytes(3, 3));
    EXPECT_EQ(attributesOf(fresh).count("system.posix_acl_access"), 1u);
}

TEST_F(ReplacingFiles, AnAttributeTheSaverCannotSetIsRefusedAndTheFileStaysWhole) {
    if (!runningAsRoot()) GTEST_SKIP() << "giving a file capabilities needs root";
    const fs::path shared = sharedFolder("shared");
    const std::string p = (shared / "capable.bmp").string();
    test::writeFile(p, Bytes(4, 7));
    ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(p.c_str(), 0755), 0);
    // File capabilities (version 2: effective, permitted CAP_NET_RAW), which
    // only a holder of CAP_SETFCAP may set.
    const std::uint32_t capabilities[5] = {0x02000001u, 1u << 13, 0, 0, 0};
    if (::setxattr(p.c_str(), "security.capability", capabilities, sizeof capabilities, 0) != 0)
        GTEST_SKIP() << "no file capabilities here: " << std::strerror(errno);
    const auto before = attributesOf(p);
    const std::string said = savedAsUnprivileged([&] { writeFileReplacing(p, Bytes(9, 1)); });
    EXPECT_EQ(said, "Cannot create file " + p + " (its extended attribute security.capability cannot be kept: Operation not permitted)");
    EXPECT_EQ(readBytes(p), Bytes(4, 7));
    EXPECT_EQ(attributesOf(p), before);
    EXPECT_EQ(namesIn(shared), std::vector<std::string>{"capable.bmp"});
    // Root may set them: the replaced file keeps its capabilities, which its
    // new bytes would otherwise have taken away.
    writeFileReplacing(p, Bytes(9, 1));
    EXPECT_EQ(attributesOf(p), before);
}

TEST_F(ReplacingFiles, SymbolicLinksAreFollowedAndTheirTargetReplacedInItsFolder) {
    fs::create_directories(dir_ / "assets");
    const std::string target = path("assets/logo.bmp");
    test::writeFile(target, Bytes(3, 1));
    fs::create_symlink("assets/logo.bmp", dir_ / "logo.bmp");
    fs::create_symlink(dir_ / "logo.bmp", dir_ / "absolute.bmp"); // a chain, the first link absolute
    fs::create_symlink("assets/new.bmp", dir_ / "dangling.bmp");
    fs::create_symlink("loop.bmp", dir_ / "loop.bmp");
    writeFileReplacing(path("logo.bmp"), Bytes(4, 2));
    EXPECT_EQ(readBytes(target), Bytes(4, 2));
    writeFileReplacing(path("absolute.bmp"), Bytes(5, 3));
    EXPECT_EQ(readBytes(target), Bytes(5, 3));
    writeFileReplacing(path("dangling.bmp"), Bytes(6, 4));
    EXPECT_EQ(readBytes(path("assets/new.bmp")), Bytes(6, 4));
    for (const char* link : {"logo.bmp", "absolute.bmp", "dangling.bmp"})
        EXPECT_TRUE(fs::is_symlink(dir_ / link)) << link;
    try {
        writeFileReplacing(path("loop.bmp"), Bytes(1, 1));
        ADD_FAILURE() << "a loop of links was written";
    } catch (const Error& e) {
        EXPECT_EQ(e.reason(), "Too many levels of symbolic links");
    }
    EXPECT_EQ(namesIn(dir_ / "assets"), (std::vector<std::string>{"logo.bmp", "new.bmp"}));
    EXPECT_EQ(namesIn(dir_), (std::vector<std::string>{"absolute.bmp", "assets", "dangling.bmp", "logo.bmp", "loop.bmp"}));
}

TEST_F(ReplacingFiles, ALinkOfAnotherUserInAStickySharedFolderIsRefused) {
    if (!runningAsRoot()) GTEST_SKIP() << "a link of another user needs root to make";
    const fs::path sticky = sharedFolder("sticky", fs::perms::sticky_bit);
    const std::string target = path("precious.bmp");
    test::writeFile(target, Bytes(3, 1));
    const std::string theirs = (sticky / "theirs.bmp").string();
    fs::create_symlink(target, theirs);
    ASSERT_EQ(::lchown(theirs.c_str(), 65534, 65534), 0);
    try {
        writeFileReplacing(theirs, Bytes(8, 8));
        ADD_FAILURE() << "the link was followed";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + theirs);
        EXPECT_EQ(e.reason(), "a symbolic link of another user in a shared folder");
    }
    EXPECT_EQ(readBytes(target), Bytes(3, 1));
    // The saver's own link there is followed, as the kernel follows it.
    const std::string mine = (sticky / "mine.bmp").string();
    fs::create_symlink(target, mine);
    writeFileReplacing(mine, Bytes(2, 5));
    EXPECT_EQ(readBytes(target), Bytes(2, 5));
}

TEST_F(ReplacingFiles, NamesUpToTheLongestTheSystemAllowsAreWritten) {
    struct Case {
        const char* what;
        std::string name;
    };
    const std::string polish = "\xC5\xBC"; // a two-byte letter where a temporary name would cut
    const Case cases[] = {
        {"241 bytes", std::string(237, 'a') + ".bmp"},
        {"250 bytes", std::string(246, 'b') + ".raw"},
        {"255 bytes", std::string(251, 'c') + ".jpg"},
        {"letters of two bytes", std::string(1, 'd') + [&] {
             std::string s;
             for (int i = 0; i < 125; ++i) s += polish;
             return s;
         }() + ".bmp"},
    };
    for (const auto temporary : {ReplacingFile::Temporary::Unnamed, ReplacingFile::Temporary::Named})
        for (const Case& c : cases) {
            ASSERT_LE(c.name.size(), std::size_t{NAME_MAX});
            const std::string p = path(c.name);
            test::writeFile(p, Bytes(1, 1));
            ReplacingFile file(p, temporary);
            if (temporary == ReplacingFile::Temporary::Named) {
                EXPECT_LE(file.temporaryName().size(), std::size_t{NAME_MAX}) << c.what;
                EXPECT_TRUE(fs::exists(dir_ / file.temporaryName())) << c.what;
            }
            file.write(Bytes(3, 4));
            file.commit();
            EXPECT_EQ(readBytes(p), Bytes(3, 4)) << c.what;
            EXPECT_EQ(filesInDir(), 1u) << c.what;
            fs::remove(p);
        }
}

// A save interrupted in a child: the child writes, tells the parent and
// waits to be ended by `signal`.
struct Interrupted {
    std::vector<std::string> namesWhileWriting;
    std::string end;
};
Interrupted interruptedSave(const std::string& p, ReplacingFile::Temporary temporary, int signal, const fs::path& folder) {
    int ready[2];
    if (::pipe(ready) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        setUpSaveSignals();
        ReplacingFile file(p, temporary);
        file.write(Bytes(1 << 20, 5));
        if (::write(ready[1], "w", 1) != 1) ::_exit(1);
        for (;;) ::pause();
    }
    char c = 0;
    Interrupted result;
    if (::read(ready[0], &c, 1) == 1)
        for (const auto& e : fs::directory_iterator(folder)) result.namesWhileWriting.push_back(e.path().filename().string());
    ::kill(child, signal);
    int status = 0;
    ::waitpid(child, &status, 0);
    result.end = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status)) : "exit";
    ::close(ready[0]);
    ::close(ready[1]);
    return result;
}

TEST_F(ReplacingFiles, AnInterruptedSaveLeavesTheOldFileAndNoTemporaryFile) {
    struct Case {
        const char* what;
        ReplacingFile::Temporary temporary;
        int signal;
        std::size_t namesWhileWriting; // the old file, and a named temporary file
    };
    const Case cases[] = {
        {"kill -9 with a file of no name", ReplacingFile::Temporary::Unnamed, SIGKILL, 1},
        {"TERM with a file of no name", ReplacingFile::Temporary::Unnamed, SIGTERM, 1},
        {"INT with a named temporary file", ReplacingFile::Temporary::Named, SIGINT, 2},
        {"TERM with a named temporary file", ReplacingFile::Temporary::Named, SIGTERM, 2},
        {"HUP with a named temporary file", ReplacingFile::Temporary::Named, SIGHUP, 2},
    };
    for (const Case& c : cases) {
        const std::string p = path("big.raw");
        test::writeFile(p, Bytes(10, 1));
        const Interrupted result = interruptedSave(p, c.temporary, c.signal, dir_);
        EXPECT_EQ(result.namesWhileWriting.size(), c.namesWhileWriting) << c.what;
        EXPECT_EQ(result.end, "signal " + std::to_string(c.signal)) << c.what;
        EXPECT_EQ(namesIn(dir_), std::vector<std::string>{"big.raw"}) << c.what;
        EXPECT_EQ(readBytes(p), Bytes(10, 1)) << c.what;
    }
}

TEST_F(ReplacingFiles, AWritePastTheFileSizeLimitFailsWithoutEndingTheProgram) {
    const std::string p = path("limited.bmp");
    test::writeFile(p, Bytes(50, 0x42));
    const std::string said = savedAsUnprivileged(
        [&] {
            setUpSaveSignals();
            rlimit small{1000, RLIM_INFINITY};
            ::getrlimit(RLIMIT_FSIZE, &small);
            small.rlim_cur = 1000;
            ::setrlimit(RLIMIT_FSIZE, &small);
            writeFileReplacing(p, Bytes(100'000, 1));
        },
        false);
    EXPECT_EQ(said, "Cannot write file " + p + ": the write failed (File too large) ()");
    EXPECT_EQ(readBytes(p), Bytes(50, 0x42));
    EXPECT_EQ(filesInDir(), 1u);
}

TEST_F(SaveFiles, LargeWritesInStepsKeepEveryByteInOrder) {
    // Pieces small and large around the 8 MiB steps the write goes in: one
    // longer than two steps, one ending just past a step, many small ones.
    Bytes large(17u << 20), edge((8u << 20) + 3), small(4099);
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i * 131 + i / 65537);
    for (std::size_t i = 0; i < edge.size(); ++i) edge[i] = static_cast<std::uint8_t>(i * 7 + 1);
    for (std::size_t i = 0; i < small.size(); ++i) small[i] = static_cast<std::uint8_t>(i);
    std::vector<std::span<const std::uint8_t>> pieces = {large, small, edge};
    for (int i = 0; i < 2000; ++i) pieces.push_back(small);
    pieces.push_back(large);
    Bytes expected;
    for (const auto& piece : pieces) expected.insert(expected.end(), piece.begin(), piece.end());
    const std::string p = path("large.raw");
    writeFileReplacing(p, pieces);
    EXPECT_TRUE(readBytes(p) == expected);
}

} // namespace
} // namespace quorvel

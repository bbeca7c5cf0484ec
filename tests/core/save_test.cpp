/*
 * Checks saving pictures as BMP, JPEG and raw, from the encoders in memory up to the files and
 * window state that a save leaves behind. The encoder tests read the output back through the
 * decoders or look into its bytes. The SaveFiles tests each work in a directory of their own:
 * saveAsConfirmed writes JPEG and BMP at once, while for raw it only starts a wait, which
 * rawOutputDepthChosen ends by writing the file. The last two call writeFileReplacing directly, on
 * a file that already exists.
 */
#include "app/save_as.h"

#include "common/error.h"
#include "files/bmp.h"
#include "files/jpeg.h"
#include "files/raw.h"
#include "files/save.h"
#include "support/bmp_builder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened gives an empty vector, just as an empty file does, so a test that
// must tell the two apart also has to check that the file exists.
Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Fills the bitmap with colours that change along both axes, so swapped or shifted rows and
// columns show up in a comparison. Pixel (7, 5), for example, is asked for as rgb(3, 39, 20),
// since 259, 295 and 276 wrap at 256.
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
    // The odd width of 13 makes rows that need padding: at 24 bits, 39 bytes become 40. The
    // five-colour case has fewer entries than 8 bits can index, and its table must come back with
    // the same length.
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
    // The last byte is the row number, so rows written in the wrong order would differ.
    for (int y = 0; y < 3; ++y) s.rows.push_back({1, 2, 3, 4, static_cast<std::uint8_t>(y)});
    const Bytes file = test::buildBmp(s);
    const Bytes again = encodeBmp(decodeBmp(file));
    // std::equal below reads as many bytes from the new file as the old one has, so a shorter
    // result must stop the test here.
    ASSERT_EQ(again.size(), file.size());
    // Everything but the image-size field, which the writer fills in and this file left 0.
    EXPECT_TRUE(std::equal(file.begin(), file.begin() + 34, again.begin()));
    EXPECT_TRUE(std::equal(file.begin() + 38, file.end(), again.begin() + 38));
}

TEST(BmpSave, JpegPicturesAreWrittenAs24Bits) {
    JpegImage jpeg;
    // No pixel is set, so the white expected below is what a new Bitmap is filled with, here
    // looked up through the gray table.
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
    // Steps byte by byte through the headers. The bound i + 5 keeps the table lookup below inside
    // the file, even for a very short one.
    for (std::size_t i = 0; i + 5 < file.size(); ++i) {
        if (file[i] != 0xFF) continue;
        if (file[i + 1] == 0xC0) baseline = true;
        if (file[i + 1] == 0xC2) progressive = true;
        // In a quantisation table segment, two marker bytes, two length bytes and one
        // precision-and-number byte come before the first value, hence offset 5. Only the first
        // table counts.
        if (file[i + 1] == 0xDB && firstLumaQuant < 0) firstLumaQuant = file[i + 5];
        // Compressed picture data follows the start-of-scan marker, so the header search ends
        // here.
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

// Gives each test an empty directory, a fresh working state and window state, and a 40 x 30
// picture to save. The directory is removed afterwards with whatever the test left in it.
class SaveFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number and the test name keep tests that run at the same time in separate
        // processes out of each other's files.
        dir_ = fs::temp_directory_path() /
               ("quorvel-save-" + std::to_string(::getpid()) + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // Counts the entries directly inside the directory, so a temporary file left behind by a save
    // is counted too.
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
        EXPECT_EQ(readBytes(file), bmpFileBytes(p)) << file;
    }
    // One file per picture and nothing else. This also shows that the empty picture got its file,
    // since readBytes alone would give the same empty result without one.
    EXPECT_EQ(filesInDir(), std::size(pictures));
}

TEST_F(SaveFiles, ExtensionPicksTheFormatInTheOrderJpgBmpRaw) {
    EXPECT_EQ(saveAsConfirmed(state, shown, path("a.JPG")), FileKind::Jpeg);
    // JPEG loses detail, so only the width is compared; the BMP below must match pixel for pixel.
    EXPECT_EQ(decodeJpeg(readBytes(path("a.JPG"))).bitmap.width(), 40);
    // The name holds both raw and jpg, and jpg is the one that counts.
    EXPECT_EQ(saveAsConfirmed(state, shown, path("b.rawjpg")), FileKind::Jpeg);
    EXPECT_EQ(saveAsConfirmed(state, shown, path("c.bmp")), FileKind::Bmp);
    EXPECT_EQ(decodeBmp(readBytes(path("c.bmp"))), *shown.shownBitmap());
    // The letters jpg do not occur in a row in "jpeg", so the format is unknown and nothing is
    // written.
    EXPECT_EQ(saveAsConfirmed(state, shown, path("d.jpeg")), FileKind::Unknown);
    EXPECT_FALSE(fs::exists(path("d.jpeg")));
    EXPECT_EQ(state, startState());
}

TEST_F(SaveFiles, RawSaveWaitsForItsDepthThenWritesThePictureAsItIsThen) {
    // Switched on by hand so that the check below can show the raw request leaves it alone.
    state.editMenusEnabled = true;
    EXPECT_EQ(saveAsConfirmed(state, shown, path("out.raw")), FileKind::Raw);
    EXPECT_FALSE(state.imageVisible);
    EXPECT_TRUE(state.rawOutputShown);
    EXPECT_FALSE(state.fileMenuEnabled);
    EXPECT_TRUE(state.editMenusEnabled);
    EXPECT_FALSE(fs::exists(path("out.raw")));

    EXPECT_EQ(rawOutputDepthChosen(working, state, "4", shown, path("out.raw")), DepthChoice::Invalid);
    EXPECT_EQ(working.settings.RawOutBytesPerPixel, 0);
    // 32 is refused as well, yet it leaves 32 / 8 = 4 in the setting. A refused depth therefore
    // does not mean an unchanged setting.
    EXPECT_EQ(rawOutputDepthChosen(working, state, "32", shown, path("out.raw")), DepthChoice::Invalid);
    EXPECT_EQ(working.settings.RawOutBytesPerPixel, 4);
    EXPECT_TRUE(state.rawOutputShown);
    // This call ends in an exception instead of Invalid, and the 4 stored by the call before
    // stays.
    EXPECT_THROW(rawOutputDepthChosen(working, state, "", shown, path("out.raw")), Error);
    EXPECT_EQ(working.settings.RawOutBytesPerPixel, 4);
    EXPECT_FALSE(fs::exists(path("out.raw")));

    const Picture changed{pattern(10, 10, PixelFormat::Rgb24)}; // a command ran meanwhile
    EXPECT_EQ(rawOutputDepthChosen(working, state, "16", changed, path("out.raw")), DepthChoice::Accepted);
    // 16 bits are 2 bytes a pixel. The bytes must come from the picture passed with the depth, not
    // from the one shown when the save was requested.
    EXPECT_EQ(readBytes(path("out.raw")), encodeRaw(*changed.shownBitmap(), 2));
    EXPECT_TRUE(state.imageVisible);
    EXPECT_FALSE(state.rawOutputShown);
    EXPECT_TRUE(state.fileMenuEnabled);
}

TEST_F(SaveFiles, EmptyPictureLeavesZeroByteFilesInEveryFormat) {
    const Picture nothing;
    saveAsConfirmed(state, nothing, path("e.jpg"));
    saveAsConfirmed(state, nothing, path("e.bmp"));
    // The path travels with the call, so the raw file can be written here without a
    // saveAsConfirmed before it.
    rawOutputDepthChosen(working, state, "24", nothing, path("e.raw"));
    for (const char* name : {"e.jpg", "e.bmp", "e.raw"}) {
        EXPECT_TRUE(fs::exists(path(name))) << name;
        EXPECT_EQ(fs::file_size(path(name)), 0u) << name;
    }
}

TEST_F(SaveFiles, FileThatCannotBeCreatedIsReportedWithItsName) {
    // SetUp creates only the test's own directory, so the missing parent makes creating the file
    // fail.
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
    // The depth is valid and only the path is bad, so the error comes from writing; the window
    // must still leave the raw page.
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
    // Only the soft limit is lowered. The hard one stays, so the process may raise the soft limit
    // again without special rights.
    small.rlim_cur = 1000;
    // SIGXFSZ would by default end the process; ignored, it lets the write past 1000 bytes fail
    // with an error the code can report.
    setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_THROW(writeFileReplacing(p, Bytes(100'000, 1)), Error);
    // EXPECT_THROW does not leave the test when it fails, so the limit is restored either way and
    // does not reach later tests in this process.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(readBytes(p), Bytes(50, 0x42));
    // The single entry is the old file; a half-written temporary one would make it two.
    EXPECT_EQ(filesInDir(), 1u);
}

TEST_F(SaveFiles, ReplacingKeepsTheFilesPermissions) {
    const std::string p = path("mode.bmp");
    test::writeFile(p, Bytes(3, 1));
    // Mode 640, which a newly created file would not usually get, so the replacement has to take
    // it over from the old file.
    fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read, fs::perm_options::replace);
    writeFileReplacing(p, Bytes(5, 2));
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(readBytes(p), Bytes(5, 2));
}

} // namespace
} // namespace quorvel

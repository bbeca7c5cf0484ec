// Saving the shown picture: the bytes of each format, and a write that never
// destroys the file it replaces.
#pragma once

#include "files/picture.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quorvel {

// A file written beside `path` and put in its place only once complete and
// flushed, so a failed or interrupted save leaves any earlier file whole and
// no partial file behind. A symbolic link is followed and its target replaced
// in the target's folder. A replaced file keeps its owner, group and mode
// (the set-user-ID, set-group-ID and sticky bits only with its owner and
// group); a new one gets the usual permissions.
//
// Refused with Error("Cannot create file <path>", reason): a folder that
// cannot be written, a target that is no regular file or that the saver may
// not write, one whose owner and group could not be kept, and a link another
// user owns in a sticky, world-writable folder (the kernel's protected-links
// rule). A failure while writing names the file and the reason.
class ReplacingFile {
public:
    // How the new bytes are kept until commit(): a file with no name
    // (O_TMPFILE, nothing left even after kill -9) where the file system has
    // it, else a named one beside the target, removed on INT, TERM and HUP
    // once setUpSaveSignals() has run. Tests ask for Named to reach the
    // fallback.
    enum class Temporary { Unnamed, Named };

    explicit ReplacingFile(const std::string& path, Temporary preferred = Temporary::Unnamed);
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    // Without commit(): removes the temporary file; the target stays as it was.
    ~ReplacingFile();

    void write(std::span<const std::uint8_t> bytes);
    // Pieces written one after the other, gathered into few system calls.
    void write(std::span<const std::span<const std::uint8_t>> pieces);
    // Flushes the file, puts it in the target's place and flushes the folder.
    void commit();

    // The temporary file's name in the target's folder while it has one.
    const std::string& temporaryName() const { return temporaryName_; }

private:
    void open(Temporary preferred);
    void keepAttributes() const;
    void discard() noexcept;
    [[noreturn]] void writeFailed(const char* what) const;
    std::string path_;
    std::string name_; // the target's own name in its folder
    int folder_ = -1;
    bool folderFlushable_ = false;
    int fd_ = -1;
    bool unnamed_ = false;
    std::string temporaryName_;
    int signalSlot_ = -1;
    unsigned mode_ = 0;
    // The replaced file's extended attributes (its ACL among them): name, value.
    std::vector<std::pair<std::string, std::vector<char>>> attributes_;
    bool committed_ = false;
};

// Writes `bytes` to `path` through a ReplacingFile.
void writeFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes);
// The same for a file made of pieces written one after the other.
void writeFileReplacing(const std::string& path, std::span<const std::span<const std::uint8_t>> pieces);

// For the start of each program: SIGXFSZ is ignored, so a write past the
// file-size limit fails with "File too large" instead of ending the process;
// INT, TERM and HUP (where not ignored already) remove a named temporary file
// and then end the process as they would have.
void setUpSaveSignals();

// Whether a picture is shown that a save or an export can write.
bool hasPictureToSave(const Picture& shown);
// Throws Error(kNoPictureToSave) unless hasPictureToSave: a save with no
// picture would replace a file with nothing.
void requirePictureToSave(const Picture& shown);
inline constexpr const char* kNoPictureToSave = "There is no picture to save";

// What a BMP save writes: the picture's own format, or 24 bits for a JPEG
// image's decoded pixels.
Bitmap bitmapForBmpSave(const Picture& picture);

std::vector<std::uint8_t> jpegFileBytes(const Picture& picture);

// Each save writes through writeFileReplacing. A JPEG file of the shown pixels:
void saveJpegFile(const std::string& path, const Picture& picture);
// A PNG file of the shown pixels (encodePng).
void savePngFile(const std::string& path, const Picture& picture);
// A BMP file of bitmapForBmpSave, its rows written straight from the picture:
void saveBmpFile(const std::string& path, const Picture& picture);
// A raw file of the shown pixels at bytesPerPixel (1, 2 or 3):
void saveRawFile(const std::string& path, const Picture& picture, int bytesPerPixel);

} // namespace quorvel

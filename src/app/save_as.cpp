/*
 * Saves the shown picture in the format its file name calls for. JPEG, BMP and PNG are written at
 * once by saveAsConfirmed; a raw name merely puts the window into its waiting state, and
 * rawOutputDepthChosen later does the writing with the path its caller passes again.
 */
#include "app/save_as.h"

#include "common/error.h"
#include "files/raw.h"
#include "files/save.h"

namespace quorvel {

FileKind saveAsConfirmed(MainWindowState& state, const Picture& shown, const std::string& path) {
    const FileKind kind = fileKindOf(path);
    // An unknown extension skips this test, so its own message is thrown even when no picture is
    // shown.
    if (kind != FileKind::Unknown) requirePictureToSave(shown);
    switch (kind) {
    case FileKind::Jpeg: saveJpegFile(path, shown); break;
    case FileKind::Bmp: saveBmpFile(path, shown); break;
    case FileKind::Png: savePngFile(path, shown); break;
    case FileKind::Raw: rawSaveChosen(state); break;
    case FileKind::Unknown: throw Error(unknownExtensionMessage(path));
    }
    return kind;
}

DepthChoice rawOutputDepthChosen(WorkingState& working, MainWindowState& state, const std::string& text,
                                 const Picture& shown, const std::string& path) {
    working.settings.RawOutBytesPerPixel = depthListNumber(text, state, rawOutputDepthRefused) / 8;
    const int bytesPerPixel = working.settings.RawOutBytesPerPixel;
    if (!validRawBytesPerPixel(bytesPerPixel)) {
        rawOutputDepthRefused(state);
        return DepthChoice::Invalid;
    }
    // The waiting state ends before the two calls that can throw, so a failed write leaves the
    // File menu usable.
    rawSaveDepthChosen(state);
    requirePictureToSave(shown);
    saveRawFile(path, shown, bytesPerPixel);
    return DepthChoice::Accepted;
}

} // namespace quorvel

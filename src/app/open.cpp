#include "app/open.h"

#include "common/error.h"

namespace quorvel {

FileKind openConfirmedFile(MainWindowState& state, Picture& shown, const std::string& path) {
    openConfirmed(state, path);
    shown = Picture();
    const FileKind kind = fileKindOf(path);
    switch (kind) {
    case FileKind::Jpeg:
    case FileKind::Bmp:
        shown = loadPictureByExtension(path);
        pictureLoaded(state);
        break;
    case FileKind::Raw: rawFileChosen(state); break;
    case FileKind::Unknown: throw Error(unknownExtensionMessage(path));
    }
    return kind;
}

Picture loadPictureByExtension(const std::string& path) {
    switch (fileKindOf(path)) {
    case FileKind::Jpeg: return loadJpegPicture(path);
    case FileKind::Bmp: return loadBmpPicture(path);
    case FileKind::Raw: throw Error(path + ": a raw file has no header; give its depth and size to read it");
    case FileKind::Unknown: break;
    }
    throw Error(unknownExtensionMessage(path));
}

} // namespace quorvel

#include "app/open.h"

namespace quorvel {

FileKind openConfirmedFile(MainWindowState& state, Picture& shown, const std::string& path) {
    openConfirmed(state, path);
    shown = Picture();
    const FileKind kind = fileKindOf(path);
    switch (kind) {
    case FileKind::Jpeg:
    case FileKind::Bmp:
    case FileKind::Png:
        shown = loadPictureByExtension(path);
        pictureLoaded(state);
        break;
    case FileKind::Raw: rawFileChosen(state); break;
    case FileKind::Unknown: throw Error(unknownExtensionMessage(path));
    }
    return kind;
}

} // namespace quorvel

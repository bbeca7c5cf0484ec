/*
 * The name is tested first because that needs no file on disk; only then are the two files'
 * identities compared.
 */
#include "export/export_target.h"

#include "common/error.h"
#include "files/extension.h"

#include <sys/stat.h>

namespace quorvel {

void refusePictureAsExportOutput(const std::string& output, const std::string& picturePath) {
    const std::string extension = lowerExtension(output);
    for (const char* picture : {".bmp", ".jpg", ".jpeg", ".jpe", ".jfif", ".raw", ".png"})
        if (extension == picture)
            throw Error("Cannot write " + output + ": the name is a picture's (" + pathExtension(output) +
                        "), and an export writes text or table bytes; choose a name such as image.h");
    if (picturePath.empty()) return;
    struct stat target {}, picture {};
    // Both stat calls must succeed: an output that does not exist yet has no identity to compare,
    // so it passes, as does an unreadable picture path.
    if (::stat(output.c_str(), &target) == 0 && ::stat(picturePath.c_str(), &picture) == 0 &&
        target.st_dev == picture.st_dev && target.st_ino == picture.st_ino)
        throw Error("Cannot write " + output + ": it is the picture being exported (" + picturePath + ")");
}

} // namespace quorvel

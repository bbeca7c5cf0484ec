// Where an export may write: never over a picture.
#pragma once

#include <string>

namespace quorvel {

// Refuses, before anything is written, an export's output that would replace
// a picture: a name with a picture's extension (.bmp, .jpg, .jpeg, .jpe,
// .jfif, .raw, .png, in any case), or the picture file being exported itself
// (the same file by device and inode, through any link). `picturePath` may
// be empty. Throws Error naming `output`.
void refusePictureAsExportOutput(const std::string& output, const std::string& picturePath);

} // namespace quorvel

// The picture commands of the Edit and Tools menus, as the main window and
// quorvel-cli both run them.
#pragma once

#include "files/picture.h"
#include "imaging/filters.h"
#include "imaging/histogram.h"

#include <string>

namespace quorvel {

// Replaces the shown picture with the filtered copy of its working bitmap.
void filterPicture(Picture& shown, FilterKind kind);
// The filtered copy alone; `shown` stays as it is.
Picture filteredPicture(const Picture& shown, FilterKind kind);

// Replaces the shown picture with its equalized copy (same pixel format).
void equalizePicture(GrayLevelBuffers& working, Picture& shown);
// The equalized copy alone; `shown` stays as it is.
Picture equalizedPicture(GrayLevelBuffers& working, const Picture& shown);

// The histogram graph of the shown picture, which stays unchanged.
Bitmap histogramGraphOf(GrayLevelBuffers& working, const Picture& shown);

enum class TableKind { Hex, Bin };

// Writes the table to `path` in pieces, replacing a file only once complete;
// throws Error("Cannot create file <path>") and writes nothing when it
// cannot, and Error(kNoPictureToSave) when no picture is shown. A path with a
// picture's extension, or the picture's own file (`picturePath`, may be
// empty), is refused before anything is written.
void exportTable(GrayLevelBuffers& working, const Picture& shown, TableKind kind, const std::string& path,
                 const std::string& picturePath = {});

} // namespace quorvel

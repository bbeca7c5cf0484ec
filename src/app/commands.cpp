/*
 * Filters, equalizes, charts and exports the shown picture. The commands that change it build the
 * full result first and then assign it, so an error on the way leaves the old picture shown.
 * Equalizing, the histogram and the tables work in buffers the caller passes in.
 */
#include "app/commands.h"

#include "export/export_target.h"
#include "export/table.h"
#include "files/save.h"
#include "imaging/histogram.h"

namespace quorvel {

// The commands read the shown pixels and build their results anew, so the
// result is the one working copy each makes.
Picture filteredPicture(const Picture& shown, FilterKind kind) { return Picture(applyFilter(shownPixels(shown), kind)); }

void filterPicture(Picture& shown, FilterKind kind) { shown = filteredPicture(shown, kind); }

Picture equalizedPicture(GrayLevelBuffers& working, const Picture& shown) {
    return Picture(equalize(working, shownPixels(shown)));
}

void equalizePicture(GrayLevelBuffers& working, Picture& shown) { shown = equalizedPicture(working, shown); }

Bitmap histogramGraphOf(GrayLevelBuffers& working, const Picture& shown) { return histogramOf(working, shownPixels(shown)); }

void exportTable(GrayLevelBuffers& working, const Picture& shown, TableKind kind, const std::string& path,
                 const std::string& picturePath) {
    // Both refusals come before the output file object is made.
    requirePictureToSave(shown);
    refusePictureAsExportOutput(path, picturePath);
    ReplacingFile file(path);
    const TableSink toFile = [&](std::string_view chunk) {
        file.write({reinterpret_cast<const std::uint8_t*>(chunk.data()), chunk.size()});
    };
    const Bitmap& picture = shownPixels(shown);
    if (kind == TableKind::Hex) writeHexTable(working, picture, toFile);
    else writeBinTable(working, picture, toFile);
    // Reached only when every chunk was written: an exception from the table writer or the file
    // skips the commit.
    file.commit();
}

} // namespace quorvel

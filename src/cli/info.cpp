// quorvel-cli info: a picture's size and pixel format, opened as Open does.
#include "cli/command.h"

#include "cli/options.h"

#include <iostream>

namespace quorvel::cli {

namespace {

// An indexed format prints its bit depth and the real length of its colour table, so an 8-bit
// picture with 236 entries gives "indexed8 colours=236", not 256.
std::string formatName(const Bitmap& b) {
    switch (b.format()) {
    case PixelFormat::Indexed1:
    case PixelFormat::Indexed4:
    case PixelFormat::Indexed8:
        return "indexed" + std::to_string(bitsPerPixel(b.format())) + " colours=" + std::to_string(b.colourTable().size());
    case PixelFormat::Rgb555: return "rgb555";
    case PixelFormat::Rgb565: return "rgb565";
    case PixelFormat::Rgb24: return "rgb24";
    case PixelFormat::Rgb32: return "rgb32";
    }
    // Reached only for a value outside the cases above; a new pixel format needs its own case or
    // it prints as unknown.
    return "unknown";
}

// Parses, reads and prints one line; a damaged picture's warning goes to standard error, so
// standard output holds that line alone.
int runInfo(const std::vector<std::string>& args) {
    const Options o = parseOptions(args, {"--in-bits", "--size", "--autosize"});
    if (o.positional.size() != 1) throw UsageError("info takes one file");
    const std::string& path = o.positional[0];
    // Local to this run: a raw input leaves its bytes and settings here, and they are dropped on
    // return.
    WorkingState working;
    const Picture picture = readPicture(working, path, o);
    const Bitmap* b = picture.shownBitmap();
    std::cout << b->width() << 'x' << b->height() << ' ' << formatName(*b) << '\n';
    return kSuccess;
}

} // namespace

// The static is built on the first call and lives until exit, so the list in main can keep its
// address.
const Command& infoCommand() {
    static const Command command{"info", "FILE [--in-bits 8|16|24 (--size WxH | --autosize)]",
                                 "Opens FILE as the program's Open does (by its extension: jpg, bmp, raw, then jpeg,\n"
                                 "jpe, jfif) and prints its width, height and pixel format, e.g. \"640x480 rgb24\"\n"
                                 "or \"256x256 indexed8 colours=236\". A raw FILE takes its depth and size as for convert.",
                                 &runInfo};
    return command;
}

} // namespace quorvel::cli

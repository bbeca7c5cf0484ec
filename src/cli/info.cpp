// quorvel-cli info: a picture's size and pixel format, opened as Open does.
#include "cli/command.h"

#include "app/error.h"
#include "app/open.h"
#include "cli/options.h"

#include <iostream>

namespace quorvel::cli {

namespace {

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
    return "unknown";
}

int runInfo(const std::vector<std::string>& args) {
    if (args.size() != 1) throw UsageError("info takes one file");
    const std::string& path = args[0];
    Picture picture;
    try {
        picture = loadPictureByExtension(path);
    } catch (const Error& e) {
        throw Error(namingFile(path, e.what()));
    }
    if (const JpegImage* jpeg = picture.jpeg(); jpeg && jpeg->endedEarly)
        std::cerr << "quorvel-cli: warning: " << path << ": the JPEG data ends early; the rest of the picture is gray\n";
    const Bitmap* b = picture.shownBitmap();
    std::cout << b->width() << 'x' << b->height() << ' ' << formatName(*b) << '\n';
    return kSuccess;
}

} // namespace

const Command& infoCommand() {
    static const Command command{"info", "FILE",
                                 "Opens FILE as the program's Open does (by its extension: jpg, bmp) and prints\n"
                                 "its width, height and pixel format, e.g. \"640x480 rgb24\" or\n"
                                 "\"256x256 indexed8 colours=236\".",
                                 &runInfo};
    return command;
}

} // namespace quorvel::cli

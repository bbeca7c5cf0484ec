// quorvel-cli import-c: the bytes of a C array drawn back into a picture.
#include "cli/command.h"
#include "cli/options.h"

#include "common/error.h"
#include "export/c_array.h"

#include <tuple>

namespace quorvel::cli {
namespace {

// The options stay as typed here; runImportC turns layout and size into a DisplayLayout and two
// ints, so an empty optional means that the option was not given.
struct ImportOptions {
    std::vector<std::string> positional;
    std::optional<std::string> layout, size, name;
    bool swapBytes = false;
};

// The rules write into o by reference while parseOptionTable runs, so o must outlive that call.
// With singleDash set, "-x" is refused as "import-c does not take -x", while "-" alone counts as a
// file.
ImportOptions importOptionsOf(const std::vector<std::string>& args) {
    ImportOptions o;
    const auto valueInto = [](std::optional<std::string>& option) {
        return [&option](const std::string& v) { option = v; };
    };
    o.positional = parseOptionTable(args,
                                    {{"--layout", true, valueInto(o.layout)},
                                     {"--size", true, valueInto(o.size)},
                                     {"--name", true, valueInto(o.name)},
                                     {"--swap-bytes", false, [&](const std::string&) { o.swapBytes = true; }}},
                                    {OtherArguments::Refused, true, "import-c does not take "});
    return o;
}

int runImportC(const std::vector<std::string>& args) {
    const ImportOptions o = importOptionsOf(args);
    if (o.positional.size() != 2) throw UsageError("import-c takes a C file and an output picture");
    if (!o.layout) throw UsageError("import-c needs --layout: hex, bin or a display layout");
    const std::string& in = o.positional[0];
    const std::string& out = o.positional[1];
    const bool binTable = *o.layout == "bin";
    // hex is read by the gray8 rule. bin is kept apart in binTable, since its picture is drawn
    // from the array's binaryDigits and not from its bytes.
    const std::optional<DisplayLayout> layout = *o.layout == "hex" ? DisplayLayout::Gray8 : displayLayoutNamed(*o.layout);
    if (!layout && !binTable) throw UsageError("--layout takes hex, bin or a display layout, not '" + *o.layout + "'");
    // A layout left empty compares unequal to Rgb565, so that case is refused as well.
    if (o.swapBytes && layout != DisplayLayout::Rgb565) throw UsageError("--swap-bytes is for rgb565");
    // The default Options hold no --out-bits, so checkOutput refuses a raw output and writePicture
    // below never needs a bit depth.
    checkOutput(out, Options{});

    const std::vector<CArray> arrays = readCArrays(in);
    const CArray* chosen = nullptr;
    std::string names;
    for (const CArray& a : arrays) {
        names += (names.empty() ? "" : ", ") + a.name;
        // The first match is kept while the loop runs on, because names must list every array for
        // the messages below.
        if (o.name ? a.name == *o.name : true) chosen = chosen ? chosen : &a;
    }
    if (!chosen) throw Error(in + ": holds no array named " + *o.name + " (it holds " + names + ")");
    if (!o.name && arrays.size() > 1)
        throw Error(in + ": holds several arrays (" + names + "): choose one with --name");
    int width = chosen->width, height = chosen->height;
    // --size replaces both measures that came with the array, so the error below is for an array
    // without a size and no --size given.
    if (o.size) std::tie(width, height) = pixelSizeOption(*o.size, "--size");
    if (width == 0 || height == 0)
        throw UsageError(in + ": no size is defined beside the array: give it with --size WxH");
    Picture picture;
    try {
        // These two functions are given no path, so the catch below adds the C file's name to
        // their errors.
        picture = Picture(binTable ? pictureOfBinaryDigits(width, height, chosen->binaryDigits)
                                   : pictureOfLayoutBytes(*layout, width, height, o.swapBytes, chosen->bytes));
    } catch (const Error& e) {
        throw namingFile(in, e);
    }
    writePicture(picture, out, Options{});
    return kSuccess;
}

} // namespace

const Command& importCCommand() {
    static const Command command{
        "import-c", "FILE.h|FILE.c OUT --layout hex|bin|LAYOUT [--size WxH] [--name ID] [--swap-bytes]",
        "Reads the initialiser of a C array (hex, decimal, octal and binary values; comments,\n"
        "PROGMEM and the like skipped) and draws its bytes by the layout's rule into the picture OUT\n"
        "(lit pixels white). hex and bin read the program's own tables back (hex is gray8, bin one\n"
        "binary digit a pixel). The size is the array's NAME_WIDTH x NAME_HEIGHT (an XBM's name_width\n"
        "x name_height) unless --size gives it; --name picks one of several arrays.",
        &runImportC};
    return command;
}

} // namespace quorvel::cli

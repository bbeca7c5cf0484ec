// quorvel-cli filter, equalize, histogram and export: the Edit and Tools
// menu commands over the same core functions as the program.
#include "cli/command.h"
#include "cli/options.h"
#include "cli/display_export.h"
#include "export/layouts.h"

#include "app/commands.h"
#include "transform/rotate.h"
#include "transform/zoom.h"
#include "common/error.h"
#include "imaging/histogram.h"

#include <functional>
#include <iostream>

namespace quorvel::cli {

namespace {

// What the commands that go through changePicture accept: the first three describe a raw input,
// --out-bits a raw output.
const std::vector<std::string> kPictureOptions = {"--in-bits", "--size", "--autosize", "--out-bits"};

FilterKind filterNamed(const std::string& name) {
    if (name == "lowpass") return FilterKind::LowPass;
    if (name == "highpass") return FilterKind::HighPass;
    if (name == "vertical-edge") return FilterKind::VerticalEdge;
    if (name == "horizontal-edge") return FilterKind::HorizontalEdge;
    if (name == "diagonal-edge") return FilterKind::DiagonalEdge;
    throw UsageError("no filter '" + name + "': lowpass, highpass, vertical-edge, horizontal-edge, diagonal-edge");
}

// Reads IN, changes it and writes OUT, the last two positional arguments:
// the road of every picture-to-picture command.
int changePicture(const Options& o, const char* doing, const std::function<void(WorkingState&, Picture&)>& change) {
    // Counting from the end lets filter, with its filter name in front, share this with the
    // commands that take just two files. The callers have checked the count, without which size()
    // - 2 would wrap round.
    const std::string& in = o.positional[o.positional.size() - 2];
    const std::string& out = o.positional.back();
    // The output is checked first so that a bad name stops the command before the input is read.
    checkOutput(out, o);
    WorkingState working;
    Picture picture = readPicture(working, in, o);
    // The step edits the picture in place or puts a new one in its stead. If it throws,
    // writePicture is not reached and OUT stays as it was.
    reportingFailures(in, doing, [&] { change(working, picture); });
    writePicture(picture, out, o);
    return kSuccess;
}

int runFilter(const std::vector<std::string>& args) {
    const Options o = parseOptions(args, kPictureOptions);
    if (o.positional.size() != 3) throw UsageError("filter takes a filter name, an input and an output file");
    // The name is resolved before a file is touched, so an unknown filter is a usage error even
    // when IN cannot be read.
    const FilterKind kind = filterNamed(o.positional[0]);
    return changePicture(o, "filtering it", [kind](WorkingState&, Picture& picture) { filterPicture(picture, kind); });
}

int runEqualize(const std::vector<std::string>& args) {
    const Options o = parseOptions(args, kPictureOptions);
    if (o.positional.size() != 2) throw UsageError("equalize takes an input and an output file");
    // Unlike filterPicture, equalizePicture works with the working state besides the picture, so
    // the lambda passes both on.
    return changePicture(o, "equalizing it", [](WorkingState& working, Picture& picture) { equalizePicture(working, picture); });
}

int runHistogram(const std::vector<std::string>& args) {
    const Options o = parseOptions(args, {"--in-bits", "--size", "--autosize", "--graph", "--out-bits"});
    if (o.positional.size() != 1) throw UsageError("histogram takes one input file");
    // --out-bits describes the graph file here, so without --graph it has nothing to act on and is
    // refused.
    if (o.graph) checkOutput(*o.graph, o);
    else if (o.outBits) throw UsageError("--out-bits is for a raw --graph");
    WorkingState working;
    const Picture picture = readPicture(working, o.positional[0], o);
    // The graph is made even when no --graph asks for it: the counts printed below are read from
    // working after this call.
    const Bitmap graph = reportingFailures(o.positional[0], "making its histogram", [&] { return histogramGraphOf(working, picture); });
    // Written before the counts are printed, so a failure to save leaves standard output empty.
    if (o.graph) writePicture(Picture(graph), *o.graph, o);
    for (int v = 0; v < 256; ++v) std::cout << v << ' ' << working.Histogram[static_cast<std::size_t>(v)] << '\n';
    return kSuccess;
}

int runExport(const std::vector<std::string>& arguments) {
    // A copy, because takeDisplayOptions removes what it takes. It has to run before parseOptions,
    // which would refuse a display option such as --threshold as unknown.
    std::vector<std::string> args = arguments;
    const DisplayOptions display = takeDisplayOptions(args);
    const Options o = parseOptions(args, {"--in-bits", "--size", "--autosize"});
    // With --output the arguments after the layout are all frames, so the count of three below
    // does not apply: the layout and one frame are enough.
    if (display.output && o.positional.size() >= 2 && displayLayoutNamed(o.positional[0])) return runDisplayExport(o, display);
    if (o.positional.size() != 3) throw UsageError("export takes hex, bin or a display layout, an input and an output file");
    const std::string& form = o.positional[0];
    // The order of these tests decides who answers. A layout's name goes to the display export at
    // once, hex and bin refuse display options, and another name is left to runDisplayExport if a
    // display option came with it; without one it gets the error about hex or bin.
    if (displayLayoutNamed(form)) return runDisplayExport(o, display);
    if (display.any() && (form == "hex" || form == "bin"))
        throw UsageError("the hex and bin tables take no display options: --threshold ... --check are for the layouts");
    if (display.any()) return runDisplayExport(o, display);
    if (form != "hex" && form != "bin") throw UsageError("export writes hex or bin, not '" + form + "'");
    WorkingState working;
    const Picture picture = readPicture(working, o.positional[1], o);
    // Failures here are named after OUT, positional[2]; readPicture above has already named its
    // own after IN.
    try {
        reportingFailures(o.positional[2], "writing the table", [&] {
            exportTable(working, picture, form == "hex" ? TableKind::Hex : TableKind::Bin, o.positional[2], o.positional[1]);
        });
    } catch (const Error& e) {
        throw namingFile(o.positional[2], e);
    }
    return kSuccess;
}

std::vector<std::string> withPictureOptions(std::initializer_list<const char*> own) {
    std::vector<std::string> allowed = kPictureOptions;
    allowed.insert(allowed.end(), own.begin(), own.end());
    return allowed;
}

int runRotate(const std::vector<std::string>& args) {
    const Options o = parseOptions(args, withPictureOptions({"--angle", "--algorithm"}));
    if (o.positional.size() != 2) throw UsageError("rotate takes an input and an output file");
    if (!o.angle) throw UsageError("rotate needs --angle 1..359");
    // parseOptions lets through just veltrin, own or nothing, and an unset option compares unequal
    // to "own", so it gets the default, Forward.
    const RotationAlgorithm algorithm = o.algorithm == "own" ? RotationAlgorithm::Inverse : RotationAlgorithm::Forward;
    return changePicture(o, "turning it", [&](WorkingState& working, Picture& picture) {
        working.settings.Angle = *o.angle;
        // The result replaces the picture, so its size may differ from the input's; changePicture
        // then writes the new one.
        picture = Picture(rotatePicture(shownPixels(picture), working.settings.Angle, algorithm));
    });
}

int runZoom(const std::vector<std::string>& args) {
    const Options o = parseOptions(args, withPictureOptions({"--position", "--interpolation"}));
    if (o.positional.size() != 2) throw UsageError("zoom takes an input and an output file");
    if (!o.position) throw UsageError("zoom needs --position 0..20");
    // As in runRotate, an unset option compares unequal and gives the default, here None.
    const Interpolation interpolation = o.interpolation == "bilinear" ? Interpolation::Bilinear : Interpolation::None;
    return changePicture(o, "zooming it", [&](WorkingState& working, Picture& picture) {
        // parseOptions has held the position to 0..20. By the help text the steps are not even: 0
        // gives 0.1, 10 gives 1 and 20 gives 10.
        working.settings.ZoomFactor = zoomFactorAt(*o.position);
        picture = Picture(zoomPicture(shownPixels(picture), working.settings.ZoomFactor, interpolation));
    });
}

// Added to the help of each command here, after a text that must close with its own newline.
const char* const kInputHelp = "IN is a BMP, JPEG or raw file by its extension; a raw IN takes --in-bits and --size or\n"
                               "--autosize as for convert.";

} // namespace

const Command& filterCommand() {
    // command is built from this string's c_str() pointer, so the text has to exist first and,
    // being static, stays valid if the pointer is kept. The commands below keep the same order.
    static const std::string help = std::string("Applies one of the five 3x3 filters and writes the result to OUT (as convert writes):\n"
                                                "lowpass (\"Low pass (LP2 matrix)\"), highpass (\"High pass (mean removal matrix)\"),\n"
                                                "vertical-edge, horizontal-edge, diagonal-edge (\"Vertical/horizontal edge\").\n") +
                                    kInputHelp;
    static const Command command{"filter", "lowpass|highpass|vertical-edge|horizontal-edge|diagonal-edge IN OUT", help.c_str(),
                                 &runFilter};
    return command;
}

const Command& equalizeCommand() {
    static const std::string help =
        std::string("Equalizes the gray-level histogram of IN (the picture becomes gray) and writes it to OUT.\n") + kInputHelp;
    static const Command command{"equalize", "IN OUT", help.c_str(), &runEqualize};
    return command;
}

const Command& histogramCommand() {
    static const std::string help = std::string("Prints the gray-level histogram of IN, 256 lines \"level count\"; --graph OUT also\n"
                                                "writes the 256 x 234 graph picture the histogram window shows.\n") +
                                    kInputHelp;
    static const Command command{"histogram", "IN [--graph OUT]", help.c_str(), &runHistogram};
    return command;
}

const Command& exportCommand() {
    // displayExportHelp() is called once, when this static is first set up, and its lines follow
    // the input help.
    static const std::string help =
        std::string("Writes IN's gray levels as a C initialiser table: hex gives \"0x%X, \" per pixel, bin\n"
                    "\"0b\" and eight digits per eight pixels (1 from level 128 up). No line breaks.\n") +
        kInputHelp + displayExportHelp();
    static const Command command{"export",
                                 "hex|bin|LAYOUT IN OUT [--threshold N|otsu] [--dither KIND] [--invert] [--name ID] "
                                 "[--progmem|--ram] [--lvgl [--compress rle]] [--swap-bytes] [--mask] [--check] [--verbose] [--rotate DEG] [--flip h|v] "
                                 "[--panel WxH [--fit KIND] [--background C] [--align A] [--resample]]",
                                 help.c_str(), &runExport};
    return command;
}

const Command& rotateCommand() {
    static const std::string help =
        std::string("Turns IN clockwise by --angle whole degrees (1 to 359) into the square its diagonal\n"
                    "fits in, as the rotation window's Accept does, and writes it to OUT. --algorithm veltrin\n"
                    "(the default) carries each pixel forward and leaves white holes; own fetches each result\n"
                    "pixel back and is black outside the picture.\n") +
        kInputHelp;
    static const Command command{"rotate", "IN OUT --angle A [--algorithm veltrin|own]", help.c_str(), &runRotate};
    return command;
}

const Command& zoomCommand() {
    static const std::string help =
        std::string("Scales IN by the factor of zoom track bar --position P (0 gives 0.1, 10 gives 1, 20 gives 10)\n"
                    "as the zoom window's Update does, and writes it to OUT. --interpolation none (the default)\n"
                    "samples the nearest pixel; bilinear blends, for enlargements only.\n") +
        kInputHelp;
    // --position stands outside the brackets because runZoom refuses a call without it, as
    // runRotate does without --angle.
    static const Command command{"zoom", "IN OUT --position P [--interpolation none|bilinear]", help.c_str(), &runZoom};
    return command;
}

} // namespace quorvel::cli

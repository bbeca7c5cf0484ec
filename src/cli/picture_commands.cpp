// quorvel-cli filter, equalize, histogram and export: the Edit and Tools
// menu commands over the same core functions as the program.
#include "cli/command.h"
#include "cli/options.h"

#include "app/commands.h"
#include "app/error.h"
#include "imaging/histogram.h"

#include <functional>
#include <iostream>

namespace quorvel::cli {

namespace {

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
int changePicture(const Options& o, const std::function<void(WorkingState&, Picture&)>& change) {
    const std::string& in = o.positional[o.positional.size() - 2];
    const std::string& out = o.positional.back();
    checkOutput(out, o);
    WorkingState working;
    Picture picture = readPicture(working, in, o);
    change(working, picture);
    writePicture(working, picture, out, o);
    return kSuccess;
}

int runFilter(const std::vector<std::string>& args) {
    const Options o = parseOptions(args, kPictureOptions);
    if (o.positional.size() != 3) throw UsageError("filter takes a filter name, an input and an output file");
    const FilterKind kind = filterNamed(o.positional[0]);
    return changePicture(o, [kind](WorkingState&, Picture& picture) { filterPicture(picture, kind); });
}

int runEqualize(const std::vector<std::string>& args) {
    const Options o = parseOptions(args, kPictureOptions);
    if (o.positional.size() != 2) throw UsageError("equalize takes an input and an output file");
    return changePicture(o, [](WorkingState& working, Picture& picture) { equalizePicture(working, picture); });
}

int runHistogram(const std::vector<std::string>& args) {
    const Options o = parseOptions(args, {"--in-bits", "--size", "--autosize", "--graph", "--out-bits"});
    if (o.positional.size() != 1) throw UsageError("histogram takes one input file");
    if (o.graph) checkOutput(*o.graph, o);
    else if (o.outBits) throw UsageError("--out-bits is for a raw --graph");
    WorkingState working;
    const Picture picture = readPicture(working, o.positional[0], o);
    const Bitmap graph = histogramGraphOf(working, picture);
    if (o.graph) writePicture(working, Picture(graph), *o.graph, o);
    for (int v = 0; v < 256; ++v) std::cout << v << ' ' << working.Histogram[static_cast<std::size_t>(v)] << '\n';
    return kSuccess;
}

int runExport(const std::vector<std::string>& args) {
    const Options o = parseOptions(args, {"--in-bits", "--size", "--autosize"});
    if (o.positional.size() != 3) throw UsageError("export takes hex or bin, an input and an output file");
    const std::string& form = o.positional[0];
    if (form != "hex" && form != "bin") throw UsageError("export writes hex or bin, not '" + form + "'");
    WorkingState working;
    const Picture picture = readPicture(working, o.positional[1], o);
    try {
        exportTable(working, picture, form == "hex" ? TableKind::Hex : TableKind::Bin, o.positional[2]);
    } catch (const Error& e) {
        throw Error(namingFile(o.positional[2], e.what()));
    }
    return kSuccess;
}

const char* const kInputHelp = "IN is a BMP, JPEG or raw file by its extension; a raw IN takes --in-bits and --size or\n"
                               "--autosize as for convert.";

} // namespace

const Command& filterCommand() {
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
    static const std::string help =
        std::string("Writes IN's gray levels as a C initialiser table: hex gives \"0x%X, \" per pixel, bin\n"
                    "\"0b\" and eight digits per eight pixels (1 from level 128 up). No line breaks.\n") +
        kInputHelp;
    static const Command command{"export", "hex|bin IN OUT", help.c_str(), &runExport};
    return command;
}

} // namespace quorvel::cli

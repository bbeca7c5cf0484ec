// quorvel-cli convert and autosize: the converter between every format, and
// the Autosize proposals of a raw file.
#include "cli/command.h"
#include "cli/layout.h"
#include "cli/options.h"

#include "files/raw.h"
#include "files/rawsize.h"

#include <iostream>
#include <map>
#include <tuple>

namespace quorvel::cli {

namespace {

int runConvert(const std::vector<std::string>& args) {
    const Options o = parseOptions(args, {"--in-bits", "--size", "--autosize", "--out-bits", "--layout"});
    if (o.positional.size() != 2) throw UsageError("convert takes an input and an output file");
    if (o.layout && (o.inBits || o.size || o.autosize)) throw UsageError("--layout takes the place of --in-bits, --size and --autosize");
    checkOutput(o.positional[1], o);
    WorkingState working;
    const Picture picture = o.layout ? readLayoutPicture(o.positional[0], *o.layout) : readPicture(working, o.positional[0], o);
    writePicture(picture, o.positional[1], o);
    return kSuccess;
}

int runAutosize(const std::vector<std::string>& args) {
    const Options o = parseOptions(args, {"--in-bits", "--clicks"});
    if (o.positional.size() != 1) throw UsageError("autosize takes one raw file");
    if (!o.inBits) throw UsageError("autosize needs --in-bits 8|16|24");
    const std::string& path = o.positional[0];
    WorkingState working;
    working.settings.RawInBytesPerPixel = *o.inBits / 8;
    reportingFailures(path, "reading it", [&] { LoadRawFile(working, path); });
    // A click's proposal depends only on the one before it, so the clicks run
    // round a cycle: one state per divisor of the pixel count above its root,
    // and a few more (under 1,700 for any count of 32 bits). Each state's
    // successor is worked out once. An empty file has every width as a
    // divisor and never comes round: past kRemembered states the clicks are
    // worked out one by one, so the memory stays bounded.
    constexpr std::size_t kRemembered = 4096;
    using State = std::tuple<int, std::int32_t, std::int32_t, float>;
    const auto stateOf = [](const AutosizeProposal& a) { return State{static_cast<int>(a.kind), a.width, a.height, a.root}; };
    std::map<State, AutosizeProposal> successors;
    AutosizeProposal p;
    for (long click = 0; click < o.clicks.value_or(1); ++click) {
        const auto known = successors.find(stateOf(p));
        if (known != successors.end()) {
            p = known->second;
        } else {
            const AutosizeProposal next = proposeSize(working.RawFileSize, working.settings.RawInBytesPerPixel, p);
            if (successors.size() < kRemembered) successors.emplace(stateOf(p), next);
            p = next;
        }
        const char* kind = p.kind == AutosizeProposal::Kind::InRange      ? "in-range"
                           : p.kind == AutosizeProposal::Kind::OutOfRange ? "out-of-range"
                                                                          : "no-divisor";
        std::cout << p.width << 'x' << p.height << ' ' << kind << '\n';
    }
    return kSuccess;
}

} // namespace

const Command& convertCommand() {
    static const Command command{
        "convert", "IN OUT [--in-bits 8|16|24 (--size WxH | --autosize) | --layout LAYOUT] [--out-bits 8|16|24]",
        "Converts IN to OUT, each a BMP, JPEG or raw file by its extension (jpg, bmp, raw, then\n"
        "jpeg, jpe, jfif, as the program's Open and Save as tell them). A raw input needs its depth\n"
        "(--in-bits) and either its size (--size, which must account for the whole file) or\n"
        "--autosize, which takes the first proposal of the program's Autosize that lies in\n"
        "10x10..1300x1000. A raw output needs --out-bits. JPEG is written at quality 90; BMP in the\n"
        "picture's own pixel format.\n"
        "--layout FORMAT:WxH[+OFFSET][/STRIDE] reads IN, whatever its extension, as a raw dump of that\n"
        "byte layout (e.g. rgb565le:640x480, bgr24:97x61+54/292); --layout guess takes the best\n"
        "candidate of the guess command.\n"
        "Nothing is written when the conversion fails, and an existing OUT is replaced only whole.",
        &runConvert};
    return command;
}

const Command& autosizeCommand() {
    static const Command command{"autosize", "FILE --in-bits 8|16|24 [--clicks K]",
                                 "Prints the proposals of K successive clicks of Autosize (1 without --clicks) for\n"
                                 "the raw FILE read at --in-bits, one line each: \"375x320 in-range\",\n"
                                 "\"1500x80 out-of-range\" or \"120001x1 no-divisor\".",
                                 &runAutosize};
    return command;
}

} // namespace quorvel::cli

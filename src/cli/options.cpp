/*
 * Turns command-line text into checked values and moves pictures between files and memory for the
 * commands. The checks of options and output path need no file, so a command can run them before
 * it reads anything. Reading a raw input goes through a WorkingState, which holds the file's bytes
 * and the size settled for them. Mistakes on the command line are thrown as UsageError, failures
 * with a file as an Error that names it.
 */
#include "cli/options.h"

#include "common/error.h"
#include "cli/command.h"
#include "files/extension.h"
#include "files/raw.h"
#include "files/rawsize.h"
#include "files/save.h"

#include <algorithm>
#include <charconv>
#include <iostream>

namespace quorvel::cli {

namespace {

// from_chars skips no spaces and takes no plus sign, but it does take a minus, so the range is
// left to the callers. The whole text has to be used: "12x" stops at the x and is refused, as are
// empty text and a number too large for long.
long parseNumber(const std::string& text, const std::string& option) {
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) throw UsageError(option + " takes a whole number, not '" + text + "'");
    return value;
}

int parseBits(const std::string& text, const std::string& option) {
    const long bits = parseNumber(text, option);
    if (bits != 8 && bits != 16 && bits != 24) throw UsageError(option + " takes 8, 16 or 24, not '" + text + "'");
    return static_cast<int>(bits);
}

// Splits at the first x: "320x200" gives 320 and 200, while "320x200x3" leaves "200x3", which
// parseNumber refuses. The range is tested on the long values, so the casts to int lose nothing.
std::pair<int, int> parseSize(const std::string& text) {
    const auto x = text.find('x');
    if (x == std::string::npos) throw UsageError("--size takes WIDTHxHEIGHT, not '" + text + "'");
    const long w = parseNumber(text.substr(0, x), "--size");
    const long h = parseNumber(text.substr(x + 1), "--size");
    if (w < 10 || w > kGridColumns || h < 10 || h > kGridRows)
        throw UsageError("--size must lie between 10x10 and 1300x1000, the raw sizes the program shows");
    return {static_cast<int>(w), static_cast<int>(h)};
}

// The range is tested before the cast, so low and high must themselves fit in int. The text in
// what words the range for the message.
int parseWithin(const std::string& text, const std::string& option, long low, long high, const char* what) {
    const long value = parseNumber(text, option);
    if (value < low || value > high) throw UsageError(option + " takes " + what + ", not '" + text + "'");
    return static_cast<int>(value);
}

// A refused value is answered with the whole list, as in "--algorithm takes veltrin or own, not
// 'x'".
std::string parseChoice(const std::string& text, const std::string& option, const std::vector<std::string>& choices) {
    if (std::find(choices.begin(), choices.end(), text) != choices.end()) return text;
    std::string list;
    for (const std::string& c : choices) list += (list.empty() ? "" : " or ") + c;
    throw UsageError(option + " takes " + list + ", not '" + text + "'");
}

} // namespace

Options parseOptions(const std::vector<std::string>& args, const std::vector<std::string>& allowed) {
    Options o;
    // Each rule writes into o by reference, so the rules may only run while this call lasts. An
    // option given twice keeps its last value.
    const std::vector<OptionRule> every = {
        {"--in-bits", true, [&](const std::string& v) { o.inBits = parseBits(v, "--in-bits"); }},
        {"--out-bits", true, [&](const std::string& v) { o.outBits = parseBits(v, "--out-bits"); }},
        {"--size", true, [&](const std::string& v) { o.size = parseSize(v); }},
        {"--autosize", false, [&](const std::string&) { o.autosize = true; }},
        {"--clicks", true,
         [&](const std::string& v) {
             o.clicks = parseNumber(v, "--clicks");
             if (*o.clicks < 1 || *o.clicks > 1'000'000) throw UsageError("--clicks takes 1 to 1000000");
         }},
        {"--graph", true, [&](const std::string& v) { o.graph = v; }},
        {"--angle", true,
         [&](const std::string& v) { o.angle = parseWithin(v, "--angle", 1, 359, "1 to 359 whole degrees, as the window's arrows"); }},
        {"--algorithm", true, [&](const std::string& v) { o.algorithm = parseChoice(v, "--algorithm", {"veltrin", "own"}); }},
        {"--position", true, [&](const std::string& v) { o.position = parseWithin(v, "--position", 0, 20, "a track bar position 0 to 20"); }},
        {"--interpolation", true,
         [&](const std::string& v) { o.interpolation = parseChoice(v, "--interpolation", {"none", "bilinear"}); }},
        {"--layout", true, [&](const std::string& v) { o.layout = v; }},
    };
    // Rules outside allowed are left out, so parseOptionTable treats such an option as unknown. A
    // new option needs both its rule above and its name in the command's list.
    std::vector<OptionRule> taken;
    for (const OptionRule& rule : every)
        if (std::find(allowed.begin(), allowed.end(), rule.name) != allowed.end()) taken.push_back(rule);
    o.positional = parseOptionTable(args, taken);
    return o;
}

// A message that already holds the path comes back unchanged, so nested calls add it once: "bad
// header" for a.bmp becomes "a.bmp: bad header" and stays so.
std::string namingFile(const std::string& path, const std::string& message) {
    return message.find(path) == std::string::npos ? path + ": " + message : message;
}

Error namingFile(const std::string& path, const Error& error) {
    return Error(namingFile(path, std::string(error.what())), error.reason());
}

std::string unexpectedFailureText(const std::string& what) {
    return what.empty() ? std::string("An unexpected failure.") : errorDisplayText(what);
}

std::string failureText(const Error& error) {
    std::string text = error.what();
    if (!error.reason().empty()) text += " (" + error.reason() + ")";
    return text;
}

Picture readRawPicture(WorkingState& working, const std::string& path, const Options& options) {
    if (!options.inBits) throw UsageError("a raw input needs --in-bits 8|16|24");
    // Two equal flags mean that both or neither were given, and both cases are refused.
    if (options.size.has_value() == options.autosize) throw UsageError("a raw input needs either --size WxH or --autosize");
    const int b = *options.inBits / 8;
    working.settings.RawInBytesPerPixel = b;
    LoadRawFile(working, path);
    PictureSettings& s = working.settings;
    if (options.size) {
        s.Width = options.size->first;
        s.Height = options.size->second;
    } else {
        // Click Autosize until a proposal is in range; a search that finds none ends at "no divisor".
        // A length that is no whole number of pixels makes every click start again: no size fits it.
        if (working.RawFileSize / b == 0) throw Error(path + ": the file holds no whole pixel");
        if (working.RawFileSize % b != 0)
            throw Error(path + ": its " + std::to_string(working.RawFileSize) + " bytes are no whole number of " +
                        std::to_string(*options.inBits) + "-bit pixels");
        AutosizeProposal p;
        for (;;) {
            // Each proposal is fed back in, so the search goes on from where it stood; a kind
            // other than the two tested below just asks for the next one.
            p = proposeSize(working.RawFileSize, b, p);
            if (p.kind == AutosizeProposal::Kind::InRange) break;
            if (p.kind == AutosizeProposal::Kind::NoDivisor)
                throw Error(path + ": no size from 10x10 to 1300x1000 accounts for its " + std::to_string(working.RawFileSize) +
                            " bytes at " + std::to_string(*options.inBits) + " bits");
        }
        s.Width = p.width;
        s.Height = p.height;
    }
    // A size from --size meets the file's length for the first time here, before decodeRaw reads
    // the buffer by it.
    if (!rawSizeFits(s.Width, s.Height, b, working.RawFileSize))
        throw Error(path + ": " + std::to_string(s.Width) + "x" + std::to_string(s.Height) + " at " +
                    std::to_string(*options.inBits) + " bits needs " + std::to_string(std::int64_t{s.Width} * s.Height * b) +
                    " bytes, but the file holds " + std::to_string(working.RawFileSize));
    return Picture(decodeRaw(working.RawBuffer, b, s.Width, s.Height));
}

Picture readPicture(WorkingState& working, const std::string& path, const Options& options) {
    const FileKind kind = fileKindOf(path);
    const bool raw = kind == FileKind::Raw;
    if (!raw && (options.inBits || options.size || options.autosize))
        throw UsageError("--in-bits, --size and --autosize are for raw input");
    Picture picture;
    try {
        picture = reportingFailures(path, "reading it", [&] {
            return raw ? readRawPicture(working, path, options) : loadPicture(path, kind);
        });
    } catch (const Error& e) {
        throw namingFile(path, e);
    }
    // A damaged picture is still returned; the warning goes to standard error so that it does not
    // mix with what a command prints.
    if (const std::string warning = damageWarning(picture, path); !warning.empty())
        std::cerr << "quorvel-cli: warning: " << warning << '\n';
    return picture;
}

std::pair<int, int> pixelSizeOption(const std::string& text, const std::string& option) {
    const std::size_t x = text.find('x');
    int w = 0, h = 0;
    const auto number = [](std::string_view digits, int& value) {
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        return error == std::errc() && end == digits.data() + digits.size() && value > 0;
    };
    // The test for a missing x must come first: npos + 1 wraps to 0, and the second part would
    // then be the whole text.
    if (x == std::string::npos || !number(std::string_view(text).substr(0, x), w) ||
        !number(std::string_view(text).substr(x + 1), h))
        throw UsageError(option + " takes WIDTHxHEIGHT in pixels, not '" + text + "'");
    return {w, h};
}

void checkOutput(const std::string& path, const Options& options) {
    const FileKind kind = fileKindOf(path);
    if (kind == FileKind::Unknown) throw UsageError(path + ": " + unknownExtensionMessage(path));
    if (kind == FileKind::Raw && !options.outBits) throw UsageError("a raw output needs --out-bits 8|16|24");
    if (kind != FileKind::Raw && options.outBits) throw UsageError("--out-bits is for raw output");
}

// Counts on checkOutput having passed the same path and options: the raw case reads outBits
// without a test, and an Unknown extension writes nothing and reports nothing.
void writePicture(const Picture& picture, const std::string& path, const Options& options) {
    try {
        reportingFailures(path, "writing it", [&] {
            const FileKind kind = fileKindOf(path);
            if (kind != FileKind::Unknown) requirePictureToSave(picture);
            switch (kind) {
            case FileKind::Jpeg: saveJpegFile(path, picture); break;
            case FileKind::Bmp: saveBmpFile(path, picture); break;
            case FileKind::Png: savePngFile(path, picture); break;
            case FileKind::Raw: saveRawFile(path, picture, *options.outBits / 8); break;
            case FileKind::Unknown: break;
            }
        });
    } catch (const Error& e) {
        throw namingFile(path, e);
    }
}

} // namespace quorvel::cli

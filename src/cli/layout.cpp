// quorvel-cli guess, and convert's --layout: raw dumps in any byte layout.
#include "cli/layout.h"

#include "cli/command.h"
#include "cli/options.h"
#include "rawfinder/rawfinder.h"
#include "files/rawlayout.h"

#include <charconv>
#include <iostream>

namespace quorvel::cli {

namespace {

// Failures of the search leave as an Error naming the file. Both guess and readLayoutPicture rank
// through here and differ only in how many candidates they ask for.
std::vector<RawCandidate> candidatesOf(const std::string& path, const MappedFile& bytes, int top) {
    return reportingFailures(path, "ranking its layouts", [&] { return findRawLayouts(bytes.data(), bytes.size(), path, top); });
}

int runGuess(const std::vector<std::string>& args) {
    int top = 9;
    bool json = false;
    const std::vector<std::string> files = parseOptionTable(
        args, {{"--json", false, [&](const std::string&) { json = true; }},
               {"--top", true, [&](const std::string& value) {
                    // from_chars stops at the first character that is no digit, so "12x" ends
                    // short of the text's end and is refused, as are an empty value and one too
                    // large for int. An accepted value overwrites the default 9.
                    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), top);
                    if (error != std::errc() || end != value.data() + value.size() || top < 1 || top > 100)
                        throw UsageError("--top takes 1 to 100, not '" + value + "'");
                }}});
    if (files.size() != 1) throw UsageError("guess takes one file");
    const std::string& path = files[0];
    // The shared pointer keeps the mapped file alive for as long as bytes refers to it.
    const std::shared_ptr<const MappedFile> file = reportingFailures(path, "reading it", [&] { return readRawLayoutFile(path); });
    const MappedFile& bytes = *file;
    const std::vector<RawCandidate> candidates = candidatesOf(path, bytes, top);
    // An empty ranking is an error and not an empty list, so a script sees a failure in place of
    // "[]".
    if (candidates.empty())
        throw Error(path + ": no layout of " + std::to_string(kFinderMinWidth) + " to " + std::to_string(kFinderMaxWidth) +
                    " pixels a row fits its " + std::to_string(bytes.size()) + " bytes");
    if (json) {
        std::cout << "[";
        // The separator goes before each entry but the first: two candidates A and B print as
        // "[A,", a new line and " B]".
        for (std::size_t i = 0; i < candidates.size(); ++i) std::cout << (i ? ",\n " : "") << rawCandidateJson(candidates[i]);
        std::cout << "]\n";
    } else {
        for (const RawCandidate& c : candidates) std::cout << rawCandidateLine(c) << '\n';
    }
    return kSuccess;
}

} // namespace

// Takes the layout from the text or from the search, then decodes the file by it. The text is
// parsed before the file is opened, so a mistyped layout is a UsageError even when the file does
// not exist.
Picture readLayoutPicture(const std::string& path, const std::string& text) {
    // An empty layout has two causes, guess and text that does not parse, so the test below looks
    // at the text again.
    std::optional<RawLayout> layout = text == "guess" ? std::nullopt : parseRawLayout(text);
    if (!layout && text != "guess")
        throw UsageError("--layout takes guess or FORMAT:WIDTHxHEIGHT[+OFFSET][/STRIDE][,bottom-up] (FORMAT one of gray8, "
                         "gray16le, gray16be, rgb565be-bgr, rgb565le, rgb565be, rgb555le, rgb24, bgr24, rgba32, bgra32, argb32, "
                         "bgrx32, rgbx32, xrgb32, xbgr32), not '" +
                         text + "'");
    const std::shared_ptr<const MappedFile> file = reportingFailures(path, "reading it", [&] { return readRawLayoutFile(path); });
    const MappedFile& bytes = *file;
    // Only a typed layout is checked against the file's size; a guessed one comes from ranking
    // these same bytes.
    if (!layout) {
        const std::vector<RawCandidate> best = candidatesOf(path, bytes, 1);
        if (best.empty()) throw Error(path + ": no raw layout fits its " + std::to_string(bytes.size()) + " bytes");
        layout = rawLayoutShown(best.front().layout);
    } else if (const std::string problem = rawLayoutProblem(*layout, bytes.size()); !problem.empty()) {
        // Named as typed: an offset or stride left out is not shown as one given.
        throw Error(path + ": cannot read it as " + text + ": " + problem);
    }
    return reportingFailures(path, "reading it", [&] { return Picture(decodeRawLayout(bytes.data(), bytes.size(), *layout, path)); });
}

const Command& guessCommand() {
    static const Command command{
        "guess", "FILE [--top N] [--json]",
        "Ranks the byte layouts, widths, strides and header offsets that could make the raw dump FILE\n"
        "a picture, and prints the best N (9 without --top), best first, one line each:\n"
        "\"640x480 rgb565le offset 0 stride 1280 score 0.97 (name hint, rows continue)\". Widths of 8 to\n"
        "4096 pixels are tried; a size (640x480, _w640_h480) or format (rgb565le, gray, bgra) in the\n"
        "file's name raises the candidates it names. A BMP, TGA, PPM, PGM, PAM or XWD file's own header\n"
        "comes first (\"BMP header\"). The score is the chance that the line is right; \"red/blue order\n"
        "uncertain\" marks a reading whose order the bytes hardly tell. --json prints one JSON array instead.\n"
        "Use a line's layout with convert --layout FORMAT:WxH+OFFSET/STRIDE[,bottom-up].",
        &runGuess};
    return command;
}

} // namespace quorvel::cli

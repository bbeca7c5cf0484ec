// What a file name says of its dump's size and format.
#include "rawfinder/rawfinder.h"

#include <algorithm>
#include <map>
#include <string>

namespace quorvel {

namespace {

// Takes one to six plain digits, so the value is at most 999999. Empty text, a sign, any other
// character or a value of zero gives nullopt.
std::optional<std::int64_t> digitsValue(std::string_view text) {
    if (text.empty() || text.size() > 6) return std::nullopt;
    std::int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v > 0 ? std::optional<std::int64_t>(v) : std::nullopt;
}

// A name that leaves the byte order open gives several candidates, in the order listed: "y16"
// gives little-endian, then big-endian. An unknown token gives an empty list.
std::vector<RawFormat> formatsOfToken(std::string_view t) {
    using F = RawFormat;
    // Built once, on the first call. The keys are views of string literals, which last as long as
    // the program.
    static const std::map<std::string_view, std::vector<RawFormat>> tokens = {
        {"gray", {F::Gray8}},          {"grey", {F::Gray8}},         {"gray8", {F::Gray8}},
        {"grey8", {F::Gray8}},         {"y8", {F::Gray8}},           {"l8", {F::Gray8}},
        {"mono", {F::Gray8}},          {"gray16", {F::Gray16le, F::Gray16be}},
        {"y16", {F::Gray16le, F::Gray16be}}, {"gray16le", {F::Gray16le}}, {"gray16be", {F::Gray16be}},
        {"y16le", {F::Gray16le}},      {"y16be", {F::Gray16be}},     {"rgb565", {F::Rgb565le, F::Rgb565be}},
        {"565", {F::Rgb565le, F::Rgb565be, F::Rgb565beBgr}},        {"rgb565le", {F::Rgb565le}},
        {"rgb565be", {F::Rgb565be}},   {"bgr565", {F::Rgb565beBgr}}, {"rgb16", {F::Rgb565le, F::Rgb565be}},
        {"rgb555", {F::Rgb555le}},     {"rgb555le", {F::Rgb555le}},  {"rgb15", {F::Rgb555le}},
        {"rgb", {F::Rgb24}},           {"rgb24", {F::Rgb24}},        {"rgb888", {F::Rgb24}},
        {"bgr", {F::Bgr24}},           {"bgr24", {F::Bgr24}},        {"bgr888", {F::Bgr24}},
        {"rgba", {F::Rgba32}},         {"rgba32", {F::Rgba32}},      {"rgba8888", {F::Rgba32}},
        {"bgra", {F::Bgra32}},         {"bgra32", {F::Bgra32}},      {"bgra8888", {F::Bgra32}},
        {"argb", {F::Argb32}},         {"argb32", {F::Argb32}},      {"argb8888", {F::Argb32}},
        {"bgrx", {F::Bgrx32}},         {"bgrx32", {F::Bgrx32}},      {"bgrx8888", {F::Bgrx32}},
        {"bgr0", {F::Bgrx32}},         {"rgbx", {F::Rgbx32}},        {"rgbx32", {F::Rgbx32}},
        {"rgb0", {F::Rgbx32}},         {"xrgb", {F::Xrgb32}},        {"xrgb32", {F::Xrgb32}},
        {"xrgb8888", {F::Xrgb32}},     {"0rgb", {F::Xrgb32}},        {"xbgr", {F::Xbgr32}},
        {"xbgr32", {F::Xbgr32}},       {"0bgr", {F::Xbgr32}},
    };
    // The keys are in lower case, so "RGBA" has to be lowered in a copy before the lookup.
    std::string lower(t);
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == "rgb565be-bgr") return {F::Rgb565beBgr};
    const auto it = tokens.find(lower);
    return it == tokens.end() ? std::vector<RawFormat>{} : it->second;
}

} // namespace

// Cuts the last path component into tokens, then tries each as a WxH pair, a width, a height and
// finally a format name. The first width found is kept.
RawNameHints rawNameHints(std::string_view fileName) {
    RawNameHints hints;
    const auto slash = fileName.find_last_of('/');
    if (slash != std::string_view::npos) fileName = fileName.substr(slash + 1);
    std::vector<std::string_view> tokens;
    std::size_t start = 0;
    // Runs one step past the last character so that the final token is closed as well; the size
    // test comes first and keeps that index from being read.
    for (std::size_t i = 0; i <= fileName.size(); ++i) {
        // A dash splits tokens except right after "rgb565be", which keeps "rgb565be-bgr" whole for
        // formatsOfToken.
        const bool separator = i == fileName.size() || fileName[i] == '_' || fileName[i] == '.' || fileName[i] == ' ' ||
                               (fileName[i] == '-' && fileName.substr(start, i - start) != "rgb565be");
        if (!separator) continue;
        // Neighbouring separators leave nothing between them, and no empty token is stored.
        if (i > start) tokens.push_back(fileName.substr(start, i - start));
        start = i + 1;
    }
    for (std::string_view t : tokens) {
        const auto x = t.find_first_of("xX");
        // "640x480" splits into 640 and 480. "xrgb" has an x too, but no digits before it, so it
        // falls through to the format names. Both halves must be numbers, and a pair replaces a
        // height taken from an earlier token.
        if (x != std::string_view::npos && !hints.width) {
            const auto w = digitsValue(t.substr(0, x)), h = digitsValue(t.substr(x + 1));
            if (w && h) {
                hints.width = w;
                hints.height = h;
                continue;
            }
        }
        if (t.size() > 1 && (t[0] == 'w' || t[0] == 'W') && !hints.width) {
            if (const auto w = digitsValue(t.substr(1))) {
                hints.width = w;
                continue;
            }
        }
        // Height has its own test, so "w640_h480" fills both fields from two tokens, in either
        // order.
        if (t.size() > 1 && (t[0] == 'h' || t[0] == 'H') && !hints.height) {
            if (const auto h = digitsValue(t.substr(1))) {
                hints.height = h;
                continue;
            }
        }
        // Formats add up over all tokens in order of first mention, each once: "gray_y8" gives a
        // single Gray8.
        for (RawFormat f : formatsOfToken(t))
            if (std::find(hints.formats.begin(), hints.formats.end(), f) == hints.formats.end()) hints.formats.push_back(f);
    }
    return hints;
}

} // namespace quorvel

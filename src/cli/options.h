// quorvel-cli: the options the commands share, and reading a raw input file.
#pragma once

#include "cli/command.h"
#include "cli/option_table.h"
#include "common/error.h"
#include "app/working_state.h"
#include "files/picture.h"

#include <new>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::cli {

struct Options {
    std::vector<std::string> positional;
    std::optional<int> inBits;   // --in-bits 8|16|24
    std::optional<int> outBits;  // --out-bits 8|16|24
    std::optional<std::pair<int, int>> size; // --size WxH
    bool autosize = false;       // --autosize
    std::optional<long> clicks;  // --clicks K
    std::optional<std::string> graph; // --graph OUT
    std::optional<int> angle;         // --angle 1..359
    std::optional<std::string> algorithm;     // --algorithm veltrin|own
    std::optional<int> position;      // --position 0..20
    std::optional<std::string> interpolation; // --interpolation none|bilinear
    std::optional<std::string> layout;        // --layout FORMAT:WxH[+OFFSET][/STRIDE] | guess
};

// Parses the arguments after the command name by parseOptionTable; the
// options each command accepts are listed in `allowed` ("--in-bits", ...);
// after "--" every argument is positional. Throws UsageError.
Options parseOptions(const std::vector<std::string>& args, const std::vector<std::string>& allowed);

// Reads a raw file into `working` at --in-bits, sized by --size (checked
// against the file length as the size check does) or by the first in-range
// Autosize proposal, and returns the picture Refresh shows. Throws Error for
// a file that cannot be read or a size that does not account for it.
Picture readRawPicture(WorkingState& working, const std::string& path, const Options& options);

// Opens an input picture as the program would: BMP and JPEG by Open's rule,
// raw through readRawPicture. The raw options are refused for other inputs.
// A damaged JPEG is read with a warning on standard error.
Picture readPicture(WorkingState& working, const std::string& path, const Options& options);

// Refuses, before any work, an output the program would not write: an
// extension holding none of jpg, bmp, raw, or a raw one without --out-bits.
void checkOutput(const std::string& path, const Options& options);

// Saves as Save as does, by the extension; a raw output at --out-bits.
void writePicture(const Picture& picture, const std::string& path, const Options& options);

// WIDTHxHEIGHT of whole pixels, each above 0, for `option`; throws UsageError.
std::pair<int, int> pixelSizeOption(const std::string& text, const std::string& option);

// An exception's message as a sentence; an empty one (or none) says that the
// step failed unexpectedly.
std::string unexpectedFailureText(const std::string& what);

// Prefixes the message with the path unless it already names the file.
std::string namingFile(const std::string& path, const std::string& message);
// The error, its message naming the file; the reason is kept.
Error namingFile(const std::string& path, const Error& error);
// Runs `step`; a failure in it that is not already an Error (or a usage
// error) becomes one naming the file, with the reason "while <doing>":
// running out of memory "<file>: Out of memory.", any other exception
// "<file>: <its message>", so no exception leaves a command unnamed.
template <class Step>
decltype(auto) reportingFailures(const std::string& file, const char* doing, Step&& step) {
    try {
        return step();
    } catch (const Error&) {
        throw;
    } catch (const UsageError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw Error(file + ": Out of memory.", std::string("while ") + doing);
    } catch (const std::exception& e) {
        throw Error(file + ": " + unexpectedFailureText(e.what()), std::string("while ") + doing);
    } catch (...) {
        throw Error(file + ": " + unexpectedFailureText(""), std::string("while ") + doing);
    }
}

// What standard error shows for an error: the message, then the reason in
// parentheses when there is one.
std::string failureText(const Error& error);

} // namespace quorvel::cli
